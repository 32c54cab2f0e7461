/*
 * Picks one of three ways to draw each frame: the UI alone from an opaque full-screen quad
 * upwards, the world with the whole UI over it, or a kept still picture with only the upper UI
 * layers over it. Compose makes the choice and DrawWorld handles the detour through a smaller
 * target. The still picture's keys live from frame to frame and decide whether it can be shown
 * again, so whatever spoils the picture must also clear stillValid_. Init has to succeed first, as
 * it readies the quad that stretches the world.
 */
#include "app/desktop/compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace desktop {

bool Compositor::Init(GlslDialect dialect, std::string& error) {
  return shower_.Init(dialect, error);
}

void Compositor::WorldSize(int width, int height, float scale, int& worldWidth,
                           int& worldHeight) const {
  // At 0.5 a 1280x720 window gives a 640x360 world; a scale of 0.05 is raised to 0.1.
  scale = offscreenRefused_ ? 1.0f : std::clamp(scale, 0.1f, 1.0f);
  // The lower bound of 1 avoids an empty target, and max(width, 1) keeps the clamp's bounds in
  // order when the window has no width.
  worldWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, std::max(width, 1));
  worldHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, std::max(height, 1));
}

long Compositor::CoveringQuad(const UiMesh& ui, int width, int height) {
  const std::vector<UiVertex>& v = ui.Vertices();
  // Counts down from the topmost quad; testing before the decrement ends the loop at 0 without the
  // unsigned index wrapping.
  for (size_t q = ui.QuadCount(); q-- > 0;) {
    const UiVertex& lo = v[q * 4];  // a quad's corners run from its top left
    const UiVertex& hi = v[q * 4 + 2];
    if (lo.x <= 0 && lo.y <= 0 && hi.x >= static_cast<float>(width) &&
        hi.y >= static_cast<float>(height))
      return static_cast<long>(q);
  }
  return -1;
}

bool Compositor::Offscreen(RenderTarget& target, int width, int height, bool smooth) {
  if (offscreenRefused_) return false;
  if (target.Resize(width, height, smooth)) return true;
  // Remembered for good, so the driver is not asked again and the warning is logged once.
  offscreenRefused_ = true;
  engine::Log::Warning("the driver refused an offscreen picture: the world is drawn whole");
  return false;
}

void Compositor::Release() {
  worldTarget_.Release();
  stillTarget_.Release();
  // The pixels are gone, so keys that still match must not bring the picture back.
  stillValid_ = false;
}

void Compositor::DrawWorld(const WorldLayer& world, int worldWidth, int worldHeight, int width,
                           int height, const float backdrop[3], const RenderTarget* into,
                           const PixelRect* area) {
  auto bind = [&] {
    into ? into->Bind() : BindScreen(width, height);
    LimitDrawing(area, height);
  };
  if (!world.shown || !world.draw) {
    bind();
    gl::ClearColor(backdrop[0], backdrop[1], backdrop[2], 1);
    gl::Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
    // The limit is lifted on every way out, or it would cut off whatever is drawn next.
    LimitDrawing(nullptr, height);
    return;
  }
  report_.worldWidth = worldWidth;
  report_.worldHeight = worldHeight;
  report_.worldDrawn = true;
  const bool offscreen = worldWidth != width || worldHeight != height;
  // Where the driver refuses, this frame's world (prepared for the smaller size) shows in a
  // corner; later frames draw it whole. Stretched by its nearest texels, as the tiles are: a
  // software rasteriser reads one texel a pixel then, not four.
  if (!offscreen || !Offscreen(worldTarget_, worldWidth, worldHeight, false)) {
    bind();
    (*world.draw)(area);
    LimitDrawing(nullptr, height);
    return;
  }
  const float sx = static_cast<float>(worldWidth) / static_cast<float>(width);
  const float sy = static_cast<float>(worldHeight) / static_cast<float>(height);
  // A texel more all round, for the rounding of the stretch at the area's edge.
  PixelRect small;
  if (area) {
    small = area->Scaled(sx, sy);
    // At half scale an area from x 100 to 200 becomes 50 to 100, then 49 to 101, held within the
    // target.
    small = {std::max(small.x0 - 1, 0), std::max(small.y0 - 1, 0),
             std::min(small.x1 + 1, worldWidth), std::min(small.y1 + 1, worldHeight)};
  }
  worldTarget_.Bind();
  LimitDrawing(area ? &small : nullptr, worldHeight);
  (*world.draw)(area ? &small : nullptr);
  // Back to the destination, with the area now in its own full-size pixels.
  bind();
  gl::Disable(gl::kDepthTest);
  shower_.Draw(worldTarget_.Texture());
  LimitDrawing(nullptr, height);
  report_.offscreen = true;
}

void Compositor::Compose(const WorldLayer& world, const UiMesh& ui, UiDrawer& drawer, int width,
                         int height, float scale, const float backdrop[3]) {
  // Everything starts afresh except the two counters, which run on across frames.
  report_ = {0, 0, false, false, false, report_.stillDraws, report_.stillPartDraws};
  const long cover = CoveringQuad(ui, width, height);
  if (cover >= 0 && UiDrawer::Opaque(ui, static_cast<size_t>(cover))) {
    // Nothing under it shows.
    stillValid_ = false;
    BindScreen(width, height);
    drawer.Draw(ui, static_cast<size_t>(cover), ui.QuadCount(), width, height);
    return;
  }
  int worldWidth = width, worldHeight = height;
  WorldSize(width, height, scale, worldWidth, worldHeight);
  if (cover < 0 || !Offscreen(stillTarget_, width, height, false)) {
    stillValid_ = false;
    DrawWorld(world, worldWidth, worldHeight, width, height, backdrop, nullptr, nullptr);
    drawer.Draw(ui, width, height);
    return;
  }
  // What the still picture holds: the world's picture and the layers up to the covering one.
  const size_t under = static_cast<size_t>(cover) + 1;
  // With the sizes in the key, a resized window or another render scale forces a full redraw.
  const int32_t sizes[4] = {width, height, worldWidth, worldHeight};
  uint64_t uiKey = HashValue(world.shown ? 1 : 0, sizes);
  uiKey = HashValue(uiKey, drawer.AtlasVersion());
  // Only the quads up to the cover count: with the cover at quad 2, under is 3 and 12 vertices are
  // hashed. Layers above it may move without a redraw.
  uiKey = HashBytes(uiKey, ui.Vertices().data(), under * 4 * sizeof(UiVertex));
  for (const std::string& picture : ui.Pictures())
    uiKey = HashBytes(uiKey, picture.data(), picture.size());
  const uint64_t key = world.shown ? world.key : 0;
  if (!stillValid_ || uiKey != stillUiKey_ || key != stillKey_) {
    // Where only what moves in the world changed, the picture is drawn again there alone.
    const bool part = stillValid_ && uiKey == stillUiKey_ && world.shown &&
                      world.sceneKey == stillSceneKey_ && world.changeBounded;
    // A partial change with an empty area draws nothing, yet the keys below still move on, so the
    // next frame compares with this one.
    if (!part || !world.changed.Empty()) {
      const PixelRect* area = part ? &world.changed : nullptr;
      DrawWorld(world, worldWidth, worldHeight, width, height, backdrop, &stillTarget_, area);
      // DrawWorld has lifted its limit, so it is set again for the layers over the world.
      LimitDrawing(area, height);
      drawer.Draw(ui, 0, under, width, height);
      LimitDrawing(nullptr, height);
      ++report_.stillDraws;
      report_.stillPartDraws += part;
    }
    stillKey_ = key;
    stillUiKey_ = uiKey;
    stillSceneKey_ = world.sceneKey;
    stillValid_ = true;
  }
  // When the still picture is reused, DrawWorld has not filled these in; they describe the world
  // it already holds.
  if (world.shown && !report_.worldDrawn) {
    report_.worldWidth = worldWidth;
    report_.worldHeight = worldHeight;
    report_.offscreen = worldWidth != width || worldHeight != height;
  }
  report_.still = true;
  BindScreen(width, height);
  drawer.DrawOver(ui, under, width, height, shower_, stillTarget_.Texture());
}

}  // namespace desktop
