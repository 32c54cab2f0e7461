// Simple shapes in the world: boxes, spheres and upright cylinders in flat colours, for what
// moves (foes, thrown items, loose voxels, particles) and for the overlays on voxels (cracks,
// the placement preview, the aimed voxel's outline). A batch collects one frame's shapes with
// positions relative to the camera; the renderer draws a batch in one call, shaded by face
// direction and fogged like the chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/desktop/first_person_camera.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/render_target.h"
#include "app/desktop/ui_mesh.h"
#include "app/desktop/world_renderer.h"
#include "platform/engine/math.h"

namespace desktop {

enum class ShapeStyle : uint8_t {
  Solid = 0,    // lit by its face direction
  Crack = 1,    // dark cracks over a voxel; the colour's alpha is how damaged it is
  Ghost = 2,    // see-through with bright edges: the placement preview
  Outline = 3,  // only the edges: the aimed voxel
};

struct ShapeVertex {
  float x, y, z;       // relative to the camera
  float u, v;          // across the face, 0..1
  int8_t nx, ny, nz;   // the face's direction
  uint8_t style;       // ShapeStyle
  uint8_t r, g, b, a;  // colour, with the light already applied
};
static_assert(sizeof(ShapeVertex) == 28);

class ShapeBatch {
 public:
  void Clear() { vertices_.clear(); }
  // `centre` and the other positions are relative to the camera.
  void Box(engine::Vec3 centre, engine::Vec3 halfExtents, RGBA8 colour,
           ShapeStyle style = ShapeStyle::Solid);
  void Sphere(engine::Vec3 centre, float radius, RGBA8 colour);
  // Stands on `base`, the middle of its bottom face.
  void Cylinder(engine::Vec3 base, float radius, float height, RGBA8 colour);

  const std::vector<ShapeVertex>& Vertices() const { return vertices_; }
  bool Empty() const { return vertices_.empty(); }

 private:
  void Vertex(engine::Vec3 p, float u, float v, engine::Vec3 n, RGBA8 colour, ShapeStyle style);
  std::vector<ShapeVertex> vertices_;  // triangles, counter-clockwise from outside
};

// Where the shapes of `now` differ from those of `before` (same camera, `viewProj`), in the
// pixels of a `width` x `height` framebuffer: every triangle that changed, where it was and
// where it is. Empty when nothing changed; false when a changed triangle reaches behind the
// eye, which no rect on screen bounds.
bool ChangedArea(const ShapeBatch& before, const ShapeBatch& now, const Mat4& viewProj, int width,
                 int height, PixelRect& area);

class ShapeRenderer {
 public:
  ShapeRenderer() = default;
  ~ShapeRenderer();
  ShapeRenderer(const ShapeRenderer&) = delete;
  ShapeRenderer& operator=(const ShapeRenderer&) = delete;

  bool Init(GlslDialect dialect, std::string& error);  // false with `error` on failure
  // Draws the batch into the depth the world left: solid batches write depth, blended ones
  // (`blended`) only test against it. `viewProj` has the camera at the origin.
  void Draw(const ShapeBatch& batch, bool blended, const Mat4& viewProj,
            const WorldRenderSettings& settings);

 private:
  gl::Uint program_ = 0, vao_ = 0, vbo_ = 0;
  gl::Int viewProjLoc_ = -1, skyLoc_ = -1, fogLoc_ = -1;
  size_t capacity_ = 0;  // vertices the buffer holds
};

}  // namespace desktop
