// Puts a frame together: the world at the render scale and the UI at the framebuffer's whole
// resolution. At a scale under one the world is drawn offscreen and shown larger, so text and
// controls stay sharp. While a full-screen layer of the UI (a popup's backdrop) covers the
// world, the world and what lies under that layer are drawn once into a still picture, which
// later frames show until the world's picture or those layers change; over the picture the
// rest of the UI paints no pixel twice where it is opaque. Under an opaque full-screen layer
// the world is not drawn at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/desktop/gl_program.h"
#include "app/desktop/render_target.h"
#include "app/desktop/ui_drawer.h"
#include "app/desktop/ui_mesh.h"

namespace desktop {

// The world of one frame, as the compositor draws it.
struct WorldLayer {
  bool shown = false;  // false: the backdrop colour instead
  // Equal for two frames whose world would look the same (see WorldRenderer::FrameKey); the
  // same without what moves in it (foes, particles).
  uint64_t key = 0, sceneKey = 0;
  // Where the world's picture differs from the last frame's (framebuffer pixels), when only
  // what moves in it changed and that could be bounded.
  bool changeBounded = false;
  PixelRect changed;
  // Draws the world into the framebuffer bound, its viewport the size WorldSize gave, which
  // the world was prepared for; only what may show in `area` (of those pixels) when there is
  // one, where the drawing is limited to it.
  const std::function<void(const PixelRect* area)>* draw = nullptr;
};

class Compositor {
 public:
  bool Init(GlslDialect dialect, std::string& error);  // false with `error` on failure

  // The world's size in pixels for a framebuffer of `width` x `height` at `scale` (0..1]: the
  // whole size where the driver refused an offscreen picture.
  void WorldSize(int width, int height, float scale, int& worldWidth, int& worldHeight) const;
  // Draws the frame into the window's framebuffer, `width` x `height` pixels: the world at
  // `scale` and `ui` over it. `backdrop` is the clear colour where no world is shown.
  void Compose(const WorldLayer& world, const UiMesh& ui, UiDrawer& drawer, int width, int height,
               float scale, const float backdrop[3]);
  // Lets go of the offscreen pictures (their memory); the next frame that needs one makes it.
  void Release();

  // What the last Compose did, for tests and the debug text.
  struct Report {
    int worldWidth = 0, worldHeight = 0;  // the world's pixels in the picture; 0: none shows
    bool worldDrawn = false;              // this frame (not a still picture's copy)
    bool offscreen = false;               // drawn offscreen and shown larger
    bool still = false;                   // a still picture was shown under the UI
    size_t stillDraws = 0;                // still pictures drawn (or redrawn in part) since Init
    size_t stillPartDraws = 0;            // of those, redrawn only where things moved
  };
  const Report& Last() const { return report_; }

  // The last quad of `ui` that covers the whole `width` x `height` framebuffer, or -1.
  static long CoveringQuad(const UiMesh& ui, int width, int height);

 private:
  // The world (or the backdrop colour) into `into` (the window's framebuffer when null), which
  // is `width` x `height` pixels; the world `worldWidth` x `worldHeight` of them. Only `area`
  // of it (framebuffer pixels) when there is one.
  void DrawWorld(const WorldLayer& world, int worldWidth, int worldHeight, int width, int height,
                 const float backdrop[3], const RenderTarget* into, const PixelRect* area);

  // Makes `target` that size; false from the first refusal on.
  bool Offscreen(RenderTarget& target, int width, int height, bool smooth);

  RenderTarget worldTarget_, stillTarget_;
  TextureQuad shower_;
  uint64_t stillKey_ = 0, stillUiKey_ = 0, stillSceneKey_ = 0;  // what the still picture shows
  bool stillValid_ = false;
  bool offscreenRefused_ = false;  // by the driver: everything is drawn straight to the window
  Report report_;
};

}  // namespace desktop
