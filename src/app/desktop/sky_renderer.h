// The sky behind the world: a colour that grades from the horizon to the zenith, the low sun's
// glow on its side of the horizon, the sun's disc by day, and the moon and the stars by night.
// One full-screen triangle at the far plane, drawn where the world left the depth cleared.
#pragma once

#include <string>

#include "app/desktop/day_light.h"
#include "app/desktop/first_person_camera.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_program.h"

namespace desktop {

class SkyRenderer {
 public:
  SkyRenderer() = default;
  ~SkyRenderer();
  SkyRenderer(const SkyRenderer&) = delete;
  SkyRenderer& operator=(const SkyRenderer&) = delete;

  // Builds the shader; false with `error` on failure.
  bool Init(GlslDialect dialect, std::string& error);
  // Draws the sky of `light` seen through `camera` over a `width` by `height` framebuffer,
  // behind everything drawn so far (it writes no depth, and tests it).
  void Draw(const DayLight& light, const FirstPersonCamera& camera, int width, int height);

 private:
  gl::Uint program_ = 0, vao_ = 0;
  gl::Int forwardLoc_ = -1, rightLoc_ = -1, upLoc_ = -1, horizonLoc_ = -1, zenithLoc_ = -1,
          glowLoc_ = -1, sunLoc_ = -1, starsLoc_ = -1, daylightLoc_ = -1, turnLoc_ = -1;
};

}  // namespace desktop
