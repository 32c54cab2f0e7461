#include "app/desktop/model_icon.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/model_boxes.h"
#include "platform/engine/blueprint.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/registry.h"

namespace desktop {
namespace {

constexpr int kSamples = 3;                      // per pixel and axis: edges come out smooth
constexpr int kShapeCube = 0, kShapeSphere = 2;  // a primitive shape's kinds

struct V2 {
  double x = 0, y = 0;
};

// The view from above the (+x, +y, +z) corner: x runs right and towards the viewer, y up.
V2 Project(double x, double y, double z) {
  constexpr double kR = 0.70710678118654752, kU = 0.40824829046386302;
  return {(x - z) * kR, -((2 * y - x - z) * kU)};  // screen y grows downwards
}

struct Face {
  double o[3], u[3], v[3];  // a corner and the two edges; texture u across, v downwards
  float shade;
  int tileGroup;  // 0 top, 1 side
};

// The three faces of a box (its lowest corner and its size) that look towards the viewer.
void FacesOf(const double lo[3], const double size[3], Face out[3]) {
  const double x = lo[0], y = lo[1] + size[1], z = lo[2], sx = size[0], sy = size[1], sz = size[2];
  out[0] = {{x, y, z}, {sx, 0, 0}, {0, 0, sz}, 1.0f, 0};               // +y, the top
  out[1] = {{x + sx, y, z + sz}, {0, 0, -sz}, {0, -sy, 0}, 0.80f, 1};  // +x
  out[2] = {{x, y, z + sz}, {sx, 0, 0}, {0, -sy, 0}, 0.68f, 1};        // +z
}

// One box of an icon: a model's cell, or a part of a custom model.
struct IconBox {
  double lo[3], size[3];
  uint8_t colour[4];
  int tileTop = -1, tileSide = -1;  // none (a white tile where there are tiles) below 0
};

struct Canvas {
  int size;
  std::vector<float> rgba;  // premultiplied, size x size
  void Blend(int px, int py, const float c[4]) {
    float* d = &rgba[(static_cast<size_t>(py) * size + px) * 4];
    const float keep = 1 - c[3];
    for (int i = 0; i < 4; ++i)
      d[i] = c[i] + d[i] * keep;
  }
};

// Fills one face (a parallelogram on screen) over the canvas, from back to front as called.
void FillFace(Canvas& canvas, const Face& f, double scale, V2 offset, const uint8_t colour[4],
              const TileSet* tiles, int tile) {
  auto screen = [&](const double p[3]) {
    const V2 s = Project(p[0], p[1], p[2]);
    return V2{s.x * scale + offset.x, s.y * scale + offset.y};
  };
  const V2 o = screen(f.o);
  const double ue[3] = {f.o[0] + f.u[0], f.o[1] + f.u[1], f.o[2] + f.u[2]};
  const double ve[3] = {f.o[0] + f.v[0], f.o[1] + f.v[1], f.o[2] + f.v[2]};
  const V2 a = screen(ue), b = screen(ve);
  const V2 eu{a.x - o.x, a.y - o.y}, ev{b.x - o.x, b.y - o.y};
  const double det = eu.x * ev.y - eu.y * ev.x;
  if (std::fabs(det) < 1e-9) return;
  const double minX = std::min({o.x, a.x, b.x, a.x + ev.x}),
               maxX = std::max({o.x, a.x, b.x, a.x + ev.x});
  const double minY = std::min({o.y, a.y, b.y, a.y + ev.y}),
               maxY = std::max({o.y, a.y, b.y, a.y + ev.y});
  const int x0 = std::max(0, int(std::floor(minX))),
            x1 = std::min(canvas.size - 1, int(std::ceil(maxX)));
  const int y0 = std::max(0, int(std::floor(minY))),
            y1 = std::min(canvas.size - 1, int(std::ceil(maxY)));
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      const double dx = px + 0.5 - o.x, dy = py + 0.5 - o.y;
      const double s = (dx * ev.y - dy * ev.x) / det, t = (eu.x * dy - eu.y * dx) / det;
      if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
      float texel[4] = {1, 1, 1, 1};
      if (tiles && tiles->size > 0) {
        const int n = tiles->size;
        const uint8_t* p =
            tiles->Pixel(tile, std::min(n - 1, int(s * n)), std::min(n - 1, int(t * n)));
        for (int i = 0; i < 4; ++i)
          texel[i] = p[i] / 255.0f;
      }
      const float alpha = texel[3] * colour[3] / 255.0f;
      float c[4];
      for (int i = 0; i < 3; ++i)
        c[i] = texel[i] * colour[i] / 255.0f * f.shade * alpha;
      c[3] = alpha;
      canvas.Blend(px, py, c);
    }
  }
}

// The canvas down to the icon's pixels, back to straight alpha.
void ToIcon(const Canvas& canvas, IconImage& icon) {
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float* p = &canvas.rgba[(static_cast<size_t>(y * kSamples + sy) * canvas.size +
                                         x * kSamples + sx) *
                                        4];
          for (int i = 0; i < 4; ++i)
            sum[i] += p[i];
        }
      uint8_t* out = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
      const float a = sum[3] / (kSamples * kSamples);
      for (int i = 0; i < 3; ++i)
        out[i] = a > 0 ? uint8_t(std::lround(std::clamp(sum[i] / sum[3], 0.0f, 1.0f) * 255)) : 0;
      out[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
  }
}

IconImage Blank(int size) {
  IconImage icon;
  icon.width = icon.height = std::max(1, size);
  icon.rgba.assign(static_cast<size_t>(icon.width) * icon.height * 4, 0);
  return icon;
}

// A ball of one colour lit from the upper left, with a glint where the light meets it.
IconImage DrawBall(engine::Color colour, int size) {
  IconImage icon = Blank(size);
  Canvas canvas{icon.width * kSamples, {}};
  canvas.rgba.assign(static_cast<size_t>(canvas.size) * canvas.size * 4, 0.0f);
  const double c = canvas.size / 2.0, r = canvas.size * 0.44;
  const double light[3] = {-0.45, 0.55, 0.70};  // x right, y up, z towards the viewer
  for (int py = 0; py < canvas.size; ++py)
    for (int px = 0; px < canvas.size; ++px) {
      const double x = (px + 0.5 - c) / r, y = (c - py - 0.5) / r, rr = x * x + y * y;
      if (rr >= 1) continue;
      const double z = std::sqrt(1 - rr);
      const double lit = std::max(0.0, x * light[0] + y * light[1] + z * light[2]);
      const float shade = float(0.35 + 0.65 * lit), glint = float(std::pow(lit, 24) * 0.5);
      const float a = colour.a;
      const float p[4] = {std::min(1.0f, colour.r * shade + glint) * a,
                          std::min(1.0f, colour.g * shade + glint) * a,
                          std::min(1.0f, colour.b * shade + glint) * a, a};
      canvas.Blend(px, py, p);
    }
  ToIcon(canvas, icon);
  return icon;
}

// Sets fields from content values that refer to nothing.
class NoReferences : public engine::BuildContext {
 public:
  engine::Object* ResolveObject(std::string_view, std::string& err) override {
    err = "an icon's shape refers to no object";
    return nullptr;
  }
  const engine::Blueprint* ResolveTemplate(std::string_view, std::string& err) override {
    err = "an icon's shape refers to no template";
    return nullptr;
  }
};

// Fits the boxes into a `size` by `size` icon with a margin and paints them back to front.
IconImage DrawBoxes(std::vector<IconBox>& boxes, const TileSet* tiles, int size) {
  IconImage icon = Blank(size);
  if (boxes.empty()) return icon;

  // Where the boxes' corners fall on screen, to fit them into the icon with a margin.
  V2 lo{1e300, 1e300}, hi{-1e300, -1e300};
  for (const IconBox& b : boxes) {
    for (int corner = 0; corner < 8; ++corner) {
      const V2 p =
          Project(b.lo[0] + (corner & 1) * b.size[0], b.lo[1] + ((corner >> 1) & 1) * b.size[1],
                  b.lo[2] + ((corner >> 2) & 1) * b.size[2]);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  }
  Canvas canvas{icon.width * kSamples, {}};
  canvas.rgba.assign(static_cast<size_t>(canvas.size) * canvas.size * 4, 0.0f);
  const double margin = 0.06 * canvas.size;
  const double span = std::max(hi.x - lo.x, hi.y - lo.y);
  const double scale = (canvas.size - 2 * margin) / span;
  const V2 offset{(canvas.size - (hi.x - lo.x) * scale) / 2 - lo.x * scale,
                  (canvas.size - (hi.y - lo.y) * scale) / 2 - lo.y * scale};

  // Back to front: a box nearer the viewer has the larger x + y + z at its middle.
  auto depth = [](const IconBox& b) {
    return b.lo[0] + b.lo[1] + b.lo[2] + (b.size[0] + b.size[1] + b.size[2]) / 2;
  };
  std::stable_sort(boxes.begin(), boxes.end(),
                   [&](const IconBox& a, const IconBox& b) { return depth(a) < depth(b); });
  for (const IconBox& b : boxes) {
    Face faces[3];
    FacesOf(b.lo, b.size, faces);
    for (const Face& f : faces) {
      int tile = f.tileGroup == 0 ? b.tileTop : b.tileSide;
      if (tiles && (tile < 0 || tile >= tiles->count)) tile = tiles->WhiteTile();
      FillFace(canvas, f, scale, offset, b.colour, tiles, tile);
    }
  }
  ToIcon(canvas, icon);
  return icon;
}

}  // namespace

IconImage DrawModelIcon(const voxel::ModelDefinition& model, const voxel::VoxelCatalogue& types,
                        const TileSet* tiles, int size) {
  std::vector<IconBox> boxes;
  for (const voxel::ModelCell& c : model.cells) {
    if (c.type == voxel::kAir || c.type >= types.Size()) continue;
    const voxel::VoxelType& type = types.Get(c.type);
    // As the world draws it: a tile carries the type's colours itself, so a tiled face takes
    // only the tint and the type's alpha (how clear glass is).
    const bool tiled = tiles && (type.tileTop >= 0 || type.tileSide >= 0 || type.tileBottom >= 0);
    const voxel::Color32 own = tiled ? voxel::Color32{255, 255, 255, type.color.a} : type.color;
    boxes.push_back(
        {{double(c.offset.x), double(c.offset.y), double(c.offset.z)},
         {1, 1, 1},
         {uint8_t((own.r * c.tint.r + 127) / 255), uint8_t((own.g * c.tint.g + 127) / 255),
          uint8_t((own.b * c.tint.b + 127) / 255), uint8_t((own.a * c.tint.a + 127) / 255)},
         type.tileTop,
         type.tileSide});
  }
  return DrawBoxes(boxes, tiles, size);
}

IconImage DrawVoxelIcon(const voxel::VoxelCatalogue& types, voxel::VoxelTypeId type,
                        const TileSet* tiles, int size) {
  if (type < types.Size() && !types.Get(type).model.empty()) {
    // A custom model, as the world draws it, flat coloured.
    ModelBox parts[2];
    std::vector<IconBox> boxes;
    for (int i = 0, n = ModelBoxes(types.Get(type), parts); i < n; ++i) {
      const ModelBox& b = parts[i];
      const engine::Vec3 lo = b.centre - b.half;
      boxes.push_back({{lo.x + 0.5, lo.y + 0.5, lo.z + 0.5},
                       {2.0 * b.half.x, 2.0 * b.half.y, 2.0 * b.half.z},
                       {b.colour.r, b.colour.g, b.colour.b, b.colour.a}});
    }
    return DrawBoxes(boxes, tiles, size);
  }
  voxel::ModelDefinition cube;
  cube.cells.push_back({{0, 0, 0}, type, {}});
  return DrawModelIcon(cube, types, tiles, size);
}

std::optional<IconImage> DrawShapeIcon(const engine::Blueprint& shape, int size,
                                       std::string& error) {
  for (const engine::BlueprintNode& node : shape.Nodes()) {
    for (const engine::ComponentPlan& plan : node.components) {
      if (!plan.type || plan.type->name != "PrimitiveShape") continue;
      int kind = 0;  // a cube, unless it says otherwise
      engine::Color colour{1, 1, 1, 1};
      NoReferences none;
      for (const auto& [field, value] : plan.fields) {
        std::string bad;
        if (field->name == "kind") bad = engine::ReadField(value, kind, none);
        if (field->name == "colour") bad = engine::ReadField(value, colour, none);
        if (!bad.empty()) {
          error = field->name + ": " + bad;
          return std::nullopt;
        }
      }
      if (kind == kShapeSphere) return DrawBall(colour, size);
      if (kind != kShapeCube) {
        error = "no icon is drawn for a shape of kind " + std::to_string(kind);
        return std::nullopt;
      }
      auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      std::vector<IconBox> cube{
          {{0, 0, 0}, {1, 1, 1}, {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a)}}};
      return DrawBoxes(cube, nullptr, size);
    }
  }
  error = "the template has no primitive shape";
  return std::nullopt;
}

}  // namespace desktop
