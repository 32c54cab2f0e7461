// Draws the UI sprite atlas (content/atlas/ui.png) and its sprite table (ui.json).
// Shapes are greyscale where content tints them (panels, buttons, bars) and in colour where
// they are icons (coin, gem). Run: make_ui_atlas <content/atlas folder>.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A straight-alpha colour: r, g and b are not multiplied by a. The default is fully clear, so a
// new Image starts as empty ground. Channels are meant to lie in 0..1; they are clamped when main
// turns them into bytes.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

Rgba Grey(float v, float a = 1) {
  return {v, v, v, a};
}
Rgba Hex(unsigned rgb, float a = 1) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
// Blends all four channels, alpha too. t is not clamped; the callers here pass y / s, which stays
// within 0..1 for pixel centres.
Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
// Source-over compositing of straight-alpha colours.
Rgba Over(Rgba dst, Rgba src, float coverage) {
  // Coverage acts as extra transparency. An opaque source at coverage 0.5 over clear ground gives
  // a = 0.5 and outA = 0.5, and each channel comes out as s * 0.5 / 0.5 = s, so soft edges keep
  // their full colour instead of darkening.
  float a = src.a * coverage;
  float outA = a + dst.a * (1 - a);
  // Clear over clear has no colour to recover, and the division below would be by zero.
  if (outA <= 0) return {};
  auto ch = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / outA; };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), outA};
}

// Signed distance to a rounded box centred at (cx, cy) with half sizes (hx, hy).
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  // q measures from the inner box left after shrinking by r. Outside it the corner distance is
  // Euclidean, inside it the nearer side counts, and taking r off rounds the result. With hx = 10
  // and r = 2, a point 10 right of the centre gives qx = 2, then 2 - 2 = 0: on the edge. Keep r no
  // larger than hx and hy, or the inner box turns negative.
  float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Circle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}
float Cover(float d) {  // distance to coverage, one pixel of anti-aliasing
  // The distance must be in pixels: -0.5 or less gives 1, 0 gives 0.5, and 0.5 or more gives 0.
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

struct Image {
  int w, h;
  std::vector<Rgba> px;
  Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_) {}
  // Row-major and without a bounds check, so callers must keep x in 0..w-1 and y in 0..h-1.
  Rgba& At(int x, int y) { return px[size_t(y) * w + x]; }
  // Paints `colour(x, y)` over every pixel with the coverage of the signed distance `shape`.
  void Paint(const std::function<float(float, float)>& shape,
             const std::function<Rgba(float, float)>& colour) {
    // Shapes are sampled at pixel centres. Calls stack in order, later paint over earlier, so the
    // drawing functions below go from the backmost layer to the front. The colour is asked for
    // only where the shape has some coverage.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float fx = x + 0.5f, fy = y + 0.5f;
        float c = Cover(shape(fx, fy));
        if (c > 0) At(x, y) = Over(At(x, y), colour(fx, fy), c);
      }
  }
  // Polygon fill with 4x4 supersampling (for the gem's facets and the icons' strokes).
  void Polygon(const std::vector<std::pair<float, float>>& pts, Rgba colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            float px_ = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            bool in = false;
            // Even-odd test: a ray towards +x flips `in` at each edge it crosses. j trails i and
            // starts at the last point, so the outline closes itself and the first point need not
            // be repeated. The y comparison comes first because it rejects horizontal edges, for
            // which yj - yi would be a zero divisor.
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
              auto [xi, yi] = pts[i];
              auto [xj, yj] = pts[j];
              if ((yi > py) != (yj > py) && px_ < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            inside += in;
          }
        // The count of samples inside becomes the coverage: 8 of 16 gives 0.5.
        if (inside) At(x, y) = Over(At(x, y), colour, inside / 16.0f);
      }
  }
};

// Built in main as {name, image}, so these two must stay the first members. Image has no default
// constructor and so must be supplied.
struct Sprite {
  std::string name;
  Image image;
  int border[4] = {0, 0, 0, 0};  // left, top, right, bottom slices, atlas pixels
  float density = 1;             // atlas pixels per layout unit
  int x = 0, y = 0;              // placed in the atlas
};

// A rounded box that is white on top and shaded below, with a darker lip: buttons.
Image Button(int w, int h, float radius) {
  Image img(w, h);
  float cx = w / 2.0f, cy = h / 2.0f;
  float lip = 6;
  // The darker base sits lower than the face and shows beneath it as the lip. For h = 96 the base
  // spans y 3 to 95 and the face 2 to 90, which leaves 5 pixels of lip.
  img.Paint([&](float x, float y) { return RoundedBox(x, y, cx, cy + 1, cx - 1, cy - 2, radius); },
            [&](float, float) { return Grey(0.62f); });
  img.Paint(
      [&](float x, float y) {
        return RoundedBox(x, y, cx, cy - lip / 2 + 1, cx - 1, cy - lip / 2 - 1, radius);
      },
      [&](float, float y) { return Grey(1.0f - 0.12f * (y / h)); });
  // A soft highlight along the top edge.
  img.Paint(
      [&](float x, float y) {
        return std::max(
            RoundedBox(x, y, cx, cy - lip / 2 + 1, cx - 5, cy - lip / 2 - 5, radius - 4),
            -(y - (h * 0.36f)));
      },
      [&](float, float) { return Grey(1.0f, 0.18f); });
  return img;
}

Image Panel(int w, int h, float radius) {
  Image img(w, h);
  float cx = w / 2.0f, cy = h / 2.0f;
  // Drop shadow, then a thin darker rim, then the face.
  img.Paint(
      [&](float x, float y) { return RoundedBox(x, y, cx, cy + 3, cx - 2, cy - 4, radius) - 2; },
      [&](float x, float y) {
        // The painted shape is the box grown by 2 pixels, and this ramp reaches zero right there:
        // d = 2 gives 0, d = 0 gives half of 0.35, and d = -2 or deeper gives the full 0.35. The
        // shadow therefore fades out over 4 pixels without a hard edge.
        float d = RoundedBox(x, y, cx, cy + 3, cx - 2, cy - 4, radius);
        return Grey(0, 0.35f * std::clamp(-d / 4 + 0.5f, 0.0f, 1.0f));
      });
  img.Paint([&](float x, float y) { return RoundedBox(x, y, cx, cy, cx - 4, cy - 5, radius); },
            [&](float, float) { return Grey(0.78f); });
  // The face is 3 pixels smaller on each side than the rim and its radius is 3 less, so both share
  // the same corner centres and the rim is equally thick around the bends.
  img.Paint([&](float x, float y) { return RoundedBox(x, y, cx, cy, cx - 7, cy - 8, radius - 3); },
            [&](float, float y) { return Grey(1.0f - 0.07f * (y / h)); });
  return img;
}

Image Outline(int w, int h, float radius, float thickness) {
  Image img(w, h);
  float cx = w / 2.0f, cy = h / 2.0f;
  img.Paint(
      [&](float x, float y) {
        // The maximum of two distances is an intersection: inside the box, yet no deeper than
        // `thickness`. With thickness 5, d = -2 gives max(-2, -3) = -2, which is painted, while d
        // = -8 gives max(-8, 3) = 3, which is not.
        float d = RoundedBox(x, y, cx, cy, cx - 1, cy - 1, radius);
        return std::max(d, -(d + thickness));
      },
      [&](float, float) { return Grey(1); });
  return img;
}

Image Pill(int w, int h, bool fill) {
  Image img(w, h);
  // The radius equals the half height of the box, so the ends are half circles. This needs w to be
  // at least h.
  float cx = w / 2.0f, cy = h / 2.0f, r = cy - 1;
  img.Paint([&](float x, float y) { return RoundedBox(x, y, cx, cy, cx - 1, cy - 1, r); },
            [&](float, float y) {
              if (fill) return y < h * 0.45f ? Grey(1.0f) : Grey(0.84f);
              return Grey(0.80f + 0.20f * (y / h));  // a sunken track: darker on top
            });
  if (fill) {
    img.Paint(
        [&](float x, float y) {
          // The inset pill is cut by the half-plane y < 0.4h, so the shine stays on the upper
          // part. The radius shrinks by the same 4 pixels as the half sizes to keep the ends
          // round.
          return std::max(RoundedBox(x, y, cx, cy, cx - 5, cy - 5, r - 4), y - h * 0.40f);
        },
        [&](float, float) { return Grey(1, 0.35f); });
  }
  return img;
}

Image Coin(int s) {
  Image img(s, s);
  float c = s / 2.0f, r = c - 2;
  // The dark disc is shifted down by 1.5 pixels so that it shows as a thicker edge below the face.
  // At s = 96 its bottom is 48 + 1.5 + 46 = 95.5, still inside the image.
  img.Paint([&](float x, float y) { return Circle(x, y, c, c + 1.5f, r); },
            [&](float, float) { return Hex(0x9A5B06); });
  img.Paint([&](float x, float y) { return Circle(x, y, c, c, r - 1); },
            [&](float, float y) { return Mix(Hex(0xFFC933), Hex(0xE08E0B), y / s); });
  // This gradient runs dark to light, against the light-to-dark one of the disc around it, which
  // makes the ring look sunken.
  img.Paint([&](float x, float y) { return Circle(x, y, c, c, r * 0.72f); },
            [&](float, float y) { return Mix(Hex(0xE39A12), Hex(0xFFD85A), y / s); });
  img.Paint([&](float x, float y) { return Circle(x, y, c, c, r * 0.62f); },
            [&](float, float y) { return Mix(Hex(0xFFE27A), Hex(0xF2B324), y / s); });
  // An embossed star on the face.
  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 10; ++i) {
    // y grows downwards, so -pi/2 puts the first point at the top. Ten points 36 degrees apart
    // alternate between outer radius (even i) and inner radius (odd i).
    float a = -3.14159265f / 2 + i * 3.14159265f / 5;
    float rr = (i % 2 ? 0.17f : 0.40f) * r;
    star.push_back({c + rr * std::cos(a), c + 0.5f + rr * std::sin(a)});
  }
  // The darker star goes first; the same points are then raised by 1.2 pixels and filled in a
  // light colour, leaving a dark edge below that reads as relief.
  img.Polygon(star, Hex(0xD98A0A));
  for (auto& p : star)
    p.second -= 1.2f;
  img.Polygon(star, Hex(0xFFF1B0));
  // Shine on the upper left of the rim.
  img.Paint(
      [&](float x, float y) {
        // A band from 0.81r to 0.91r, cut by a diagonal line so that just the upper left part is
        // left. The diagonal term is not a true distance, but its sign is what selects the side.
        float ring = std::fabs(Circle(x, y, c, c, r * 0.86f)) - r * 0.05f;
        return std::max(ring, (x - c) + (y - c) + r * 0.25f);
      },
      [&](float, float) { return Grey(1, 0.55f); });
  return img;
}

Image Gem(int s) {
  Image img(s, s);
  // The points are laid out on a 64-unit square and scaled to the image: at s = 96, k is 1.5 and
  // P(32, 58) lands at (48, 87).
  float k = s / 64.0f;
  auto P = [&](float x, float y) { return std::make_pair(x * k, y * k); };
  // Outline first (a darker edge), then the facets.
  img.Polygon({P(14, 10), P(50, 10), P(61, 24), P(32, 58), P(3, 24)}, Hex(0x1B5E8C));
  // A full body lies under the facets because neighbours are anti-aliased separately. Where two
  // each cover half a pixel, a quarter of what lies below still shows, and this blue hides the
  // dark outline there.
  img.Polygon({P(16, 12), P(48, 12), P(58, 24), P(32, 55), P(6, 24)}, Hex(0x2E9BE0));
  img.Polygon({P(16, 12), P(24, 24), P(6, 24)}, Hex(0x7FD3FF));               // crown left
  img.Polygon({P(16, 12), P(48, 12), P(40, 24), P(24, 24)}, Hex(0xB8EBFF));   // table
  img.Polygon({P(48, 12), P(58, 24), P(40, 24)}, Hex(0x55B8F0));              // crown right
  img.Polygon({P(6, 24), P(24, 24), P(32, 55)}, Hex(0x3FAAE8));               // pavilion left
  img.Polygon({P(24, 24), P(40, 24), P(32, 55)}, Hex(0x6CC7F7));              // pavilion middle
  img.Polygon({P(40, 24), P(58, 24), P(32, 55)}, Hex(0x2388CC));              // pavilion right
  img.Polygon({P(20, 15), P(30, 15), P(27, 19), P(22, 19)}, Grey(1, 0.85f));  // glint
  return img;
}

Image Disc(int s) {
  Image img(s, s);
  float c = s / 2.0f;
  img.Paint([&](float x, float y) { return Circle(x, y, c, c, c - 1); },
            [&](float, float) { return Grey(1); });
  return img;
}

// Distance to a segment, for stroked icons.
float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  // t is the nearest point's position along the segment; clamping it to 0..1 gives the stroke
  // round ends. The two ends must differ, since their squared distance is the divisor.
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

Image Cross(int s) {
  Image img(s, s);
  float m = s * 0.25f, w = s * 0.085f;
  img.Paint(
      [&](float x, float y) {
        // The minimum of two distances is their union, so both strokes are painted as one shape
        // and their crossing is not blended twice.
        return std::min(Segment(x, y, m, m, s - m, s - m, w), Segment(x, y, s - m, m, m, s - m, w));
      },
      [&](float, float) { return Grey(1); });
  return img;
}

Image Check(int s) {
  Image img(s, s);
  float w = s * 0.085f;
  img.Paint(
      [&](float x, float y) {
        // Both strokes share the point (0.42, 0.72), where their round ends form a smooth corner.
        return std::min(Segment(x, y, s * 0.22f, s * 0.52f, s * 0.42f, s * 0.72f, w),
                        Segment(x, y, s * 0.42f, s * 0.72f, s * 0.80f, s * 0.30f, w));
      },
      [&](float, float) { return Grey(1); });
  return img;
}

Image Play(int s) {
  Image img(s, s);
  img.Polygon({{s * 0.32f, s * 0.22f}, {s * 0.80f, s * 0.5f}, {s * 0.32f, s * 0.78f}}, Grey(1));
  return img;
}

Image PauseIcon(int s) {
  Image img(s, s);
  img.Paint(
      [&](float x, float y) {
        return std::min(RoundedBox(x, y, s * 0.36f, s * 0.5f, s * 0.09f, s * 0.28f, s * 0.03f),
                        RoundedBox(x, y, s * 0.64f, s * 0.5f, s * 0.09f, s * 0.28f, s * 0.03f));
      },
      [&](float, float) { return Grey(1); });
  return img;
}

Image Star(int s) {
  Image img(s, s);
  std::vector<std::pair<float, float>> star;
  float c = s / 2.0f;
  for (int i = 0; i < 10; ++i) {
    float a = -3.14159265f / 2 + i * 3.14159265f / 5;
    // The centre is lowered by 0.04 s because a five-pointed star reaches 0.47 s up but only about
    // 0.38 s down. The result spans roughly 0.07 s to 0.92 s, close to centred.
    float rr = (i % 2 ? 0.21f : 0.47f) * s;
    star.push_back({c + rr * std::cos(a), c + 0.04f * s + rr * std::sin(a)});
  }
  img.Polygon(star, Grey(1));
  return img;
}

// The popups' mask: one shade, so it draws as a flat colour (a full-screen texture costs a
// software rasteriser several milliseconds a frame). Its darkness is a vignette's average.
Image Mask(int s) {
  Image img(s, s);
  for (Rgba& p : img.px)
    p = Grey(0, 0.88f);
  return img;
}

Image Gradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // t is squared so that the darkening gathers towards the bottom: the grey is near 1.0 at the
      // top, about 0.89 halfway and 0.55 at the foot.
      float t = (y + 0.5f) / h;
      img.At(x, y) = Grey(1.0f - 0.45f * t * t);
    }
  return img;
}

Image Plain(int s) {
  Image img(s, s);
  for (Rgba& p : img.px)
    p = Grey(1);
  return img;
}

// A solid pill (or rounded box) in white: the balance panels behind the coin and gem counts.
Image Capsule(int w, int h) {
  Image img(w, h);
  float cx = w / 2.0f, cy = h / 2.0f;
  img.Paint([&](float x, float y) { return RoundedBox(x, y, cx, cy, cx - 1, cy - 1, cy - 1); },
            [&](float, float) { return Grey(1); });
  return img;
}

// A rounded tile with a soft glow around it: the reward cell that can be claimed.
Image Glow(int s, float radius) {
  Image img(s, s);
  float c = s / 2.0f, spread = 8;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // The box is inset by `spread`, which leaves that margin for the glow. Pixels are set
      // directly, since Paint would stop half a pixel outside the shape.
      float d = RoundedBox(x + 0.5f, y + 0.5f, c, c, c - spread, c - spread, radius);
      // The tile itself is opaque; outside, the alpha starts near 0.6 and falls with the square of
      // the distance. At d = 4 it is 0.5 * 0.5 * 0.6 = 0.15, and at 8 it is zero.
      float a = d <= 0 ? 1.0f : std::pow(std::clamp(1 - d / spread, 0.0f, 1.0f), 2.0f) * 0.6f;
      img.At(x, y) = Grey(1, a);
    }
  return img;
}

// The aim mark: a white cross inside a dark outline of its own, so it reads on sky, snow,
// leaves and at night alike.
Image Crosshair(int s) {
  Image img(s, s);
  // arm leaves room for the outline: at s = 40, rim is 2.8 and arm 16.2, so the grown arm reaches
  // 19 of the 20 pixels from centre to edge.
  float c = s / 2.0f, rim = s * 0.07f, arm = c - rim - 1, w = s * 0.06f;
  auto cross = [&](float x, float y, float grow) {
    // Growing the half sizes and the radius together moves the outline out evenly, so the dark
    // cross surrounds the white one by `rim` on every side.
    return std::min(RoundedBox(x, y, c, c, arm + grow, w + grow, w + grow),
                    RoundedBox(x, y, c, c, w + grow, arm + grow, w + grow));
  };
  img.Paint([&](float x, float y) { return cross(x, y, rim); },
            [&](float, float) { return Grey(0.04f, 0.85f); });
  img.Paint([&](float x, float y) { return cross(x, y, 0); },
            [&](float, float) { return Grey(1); });
  return img;
}

// The light rim around a balance pill, drawn over it, so the dark pill keeps its edge against
// a night sky.
Image CapsuleRim(int w, int h, float thickness) {
  Image img(w, h);
  float cx = w / 2.0f, cy = h / 2.0f;
  img.Paint(
      [&](float x, float y) {
        // This is the same box as in Capsule, so at equal image sizes the rim lies exactly on the
        // pill's edge. Change both together.
        float d = RoundedBox(x, y, cx, cy, cx - 1, cy - 1, cy - 1);
        return std::max(d, -(d + thickness));
      },
      [&](float, float) { return Grey(1); });
  return img;
}

// A round button with a plus on it.
Image PlusButton(int s) {
  Image img(s, s);
  float c = s / 2.0f, arm = s * 0.24f, w = s * 0.07f;
  img.Paint([&](float x, float y) { return Circle(x, y, c, c + 1.5f, c - 2); },
            [&](float, float) { return Grey(0.72f); });
  img.Paint([&](float x, float y) { return Circle(x, y, c, c, c - 2); },
            [&](float, float y) { return Grey(1.0f - 0.1f * (y / s)); });
  img.Paint(
      [&](float x, float y) {
        return std::min(RoundedBox(x, y, c, c, arm, w, w), RoundedBox(x, y, c, c, w, arm, w));
      },
      [&](float, float) { return Grey(0.16f, 0.9f); });
  return img;
}

// The HUD's square buttons: a rounded face with a lip, and a dark glyph that the layout's
// colour tints along with the face. `glyph` is a signed distance in the 0..1 square.
Image HudButton(int s, const std::function<float(float, float)>& glyph) {
  Image img(s, s);
  float c = s / 2.0f, r = s * 0.22f;
  // As in Button, the base shows below the face: at s = 112 the base ends at y = 111 and the face
  // at 106.
  img.Paint([&](float x, float y) { return RoundedBox(x, y, c, c + 1, c - 1, c - 2, r); },
            [&](float, float) { return Grey(0.66f); });
  img.Paint([&](float x, float y) { return RoundedBox(x, y, c, c - 2, c - 1, c - 4, r); },
            [&](float, float y) { return Grey(1.0f - 0.10f * (y / s)); });
  // Pixels become unit coordinates for the glyph, and its result is multiplied by s because Cover
  // expects pixels. Without that, a distance of 0.01 would count as a hundredth of a pixel rather
  // than 1.12 at s = 112, and the edges would smear. The y + 2 lifts the glyph to the face's
  // centre, which is 2 pixels above the image's.
  img.Paint([&](float x, float y) { return glyph(x / s, (y + 2) / s) * s; },
            [&](float, float) { return Grey(0.16f, 0.88f); });
  return img;
}

// Glyph shapes in the unit square (signed distances, negative inside).
float Box(float x, float y, float cx, float cy, float hx, float hy, float r = 0.02f) {
  return RoundedBox(x, y, cx, cy, hx, hy, r);
}
float Line(float x, float y, float ax, float ay, float bx, float by, float w = 0.045f) {
  return Segment(x, y, ax, ay, bx, by, w);
}
float Ring(float x, float y, float cx, float cy, float r, float w = 0.045f) {
  // w is half the stroke's width: the ring covers radii from r - w to r + w.
  return std::fabs(Circle(x, y, cx, cy, r)) - w;
}
float Union(std::initializer_list<float> parts) {
  // The list must not be empty, as std::min needs at least one value.
  return std::min(parts);
}
float Cut(float shape, float hole) {
  // Argument order matters: what lies inside `hole` is taken away from `shape`.
  return std::max(shape, -hole);
}

float GiftGlyph(float x, float y) {
  // The cutting boxes are taller than the parts they cut (0.2 against 0.16 here), so the ribbon's
  // slot runs right through. Box and lid use the same x range, 0.45 to 0.55, so the slots line up.
  float box = Cut(Box(x, y, 0.5f, 0.6f, 0.22f, 0.16f), Box(x, y, 0.5f, 0.6f, 0.05f, 0.2f, 0));
  float lid = Cut(Box(x, y, 0.5f, 0.39f, 0.26f, 0.05f), Box(x, y, 0.5f, 0.39f, 0.05f, 0.1f, 0));
  float bow =
      Union({Ring(x, y, 0.42f, 0.27f, 0.06f, 0.03f), Ring(x, y, 0.58f, 0.27f, 0.06f, 0.03f)});
  return Union({box, lid, bow});
}

float MissionGlyph(float x, float y) {
  float board =
      Cut(Box(x, y, 0.5f, 0.52f, 0.22f, 0.27f, 0.05f), Box(x, y, 0.5f, 0.54f, 0.17f, 0.21f, 0.02f));
  float clip = Box(x, y, 0.5f, 0.25f, 0.09f, 0.04f);
  float rows = Union(
      {Line(x, y, 0.44f, 0.44f, 0.62f, 0.44f, 0.03f), Line(x, y, 0.44f, 0.56f, 0.62f, 0.56f, 0.03f),
       Line(x, y, 0.44f, 0.68f, 0.62f, 0.68f, 0.03f), Circle(x, y, 0.38f, 0.44f, 0.03f),
       Circle(x, y, 0.38f, 0.56f, 0.03f), Circle(x, y, 0.38f, 0.68f, 0.03f)});
  return Union({board, clip, rows});
}

float SpinGlyph(float x, float y) {
  float wheel = Ring(x, y, 0.5f, 0.55f, 0.22f, 0.04f);
  // The spokes reach about 0.19 from the hub and the ring begins at 0.18, so their ends merge into
  // the rim.
  float spokes = Union({Line(x, y, 0.5f, 0.36f, 0.5f, 0.74f, 0.028f),
                        Line(x, y, 0.31f, 0.55f, 0.69f, 0.55f, 0.028f),
                        Line(x, y, 0.37f, 0.42f, 0.63f, 0.68f, 0.028f),
                        Line(x, y, 0.63f, 0.42f, 0.37f, 0.68f, 0.028f)});
  // The pointer at the top, a small downward wedge.
  float pointer =
      std::max({(y - 0.34f), -(y - 0.2f) - 0.0f, std::fabs(x - 0.5f) - (0.34f - y) * 0.55f});
  return Union({wheel, spokes, Circle(x, y, 0.5f, 0.55f, 0.05f), pointer});
}

// The play wedge is an intersection of half-planes: x between 0.43 and 0.6, with a half height of
// (0.6 - x) * 0.62. That is about 0.105 at the left side and zero at the tip.
float VideoGlyph(float x, float y) {
  float frame =
      Cut(Box(x, y, 0.5f, 0.52f, 0.26f, 0.19f, 0.06f), Box(x, y, 0.5f, 0.52f, 0.21f, 0.14f, 0.03f));
  // A play wedge pointing right.
  float play = std::max({x - 0.6f, -(x - 0.43f), std::fabs(y - 0.52f) - (0.6f - x) * 0.62f});
  return Union({frame, play});
}

float BagGlyph(float x, float y) {
  float body = Box(x, y, 0.5f, 0.6f, 0.23f, 0.17f, 0.07f);
  // Cutting with y < 0.42, the ring's own centre, keeps just its upper half as the handle.
  float handle = std::max(Ring(x, y, 0.5f, 0.42f, 0.11f, 0.035f), y - 0.42f);
  float strap = Line(x, y, 0.3f, 0.56f, 0.7f, 0.56f, 0.025f);
  // The strap is cut from the finished union, so it appears as a gap through which the button's
  // face shows.
  return Cut(Union({body, handle}), strap);
}

float PauseGlyph(float x, float y) {
  return Union({Box(x, y, 0.41f, 0.5f, 0.06f, 0.19f), Box(x, y, 0.59f, 0.5f, 0.06f, 0.19f)});
}

float BackGlyph(float x, float y) {
  // The shaft and both barbs start at (0.3, 0.5), which makes the arrow's tip.
  return Union({Line(x, y, 0.3f, 0.5f, 0.7f, 0.5f, 0.05f),
                Line(x, y, 0.3f, 0.5f, 0.47f, 0.33f, 0.05f),
                Line(x, y, 0.3f, 0.5f, 0.47f, 0.67f, 0.05f)});
}

// Shelf packing with a gutter; each sprite's edge pixels are repeated into the gutter so
// linear filtering never reads a neighbour.
void Pack(std::vector<Sprite>& sprites, int atlasW, int& atlasH) {
  // main fills a border of 2 pixels around each sprite, so this value and the -2 and + 2 in its
  // loops must change together.
  const int gutter = 2;
  int x = gutter, y = gutter, shelf = 0;
  for (Sprite& s : sprites) {
    // Sprites keep their order and are not sorted. With main's list, the first six reach x = 482
    // on the first shelf; the next, 64 wide, would need 548 of 512, so it starts a shelf at y = 2
    // + 128 + 4 = 134. No sprite may be wider than atlasW - 2 * gutter, because a fresh shelf
    // offers no more.
    if (x + s.image.w + gutter > atlasW) {
      x = gutter;
      y += shelf + 2 * gutter;
      shelf = 0;
    }
    s.x = x;
    s.y = y;
    x += s.image.w + 2 * gutter;
    shelf = std::max(shelf, s.image.h);
  }
  atlasH = 1;
  // The height is rounded up to a power of two: 600 used rows would give 1024.
  while (atlasH < y + shelf + gutter)
    atlasH *= 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_ui_atlas <output folder>\n");
    return 2;
  }
  std::string out = argv[1];
  std::vector<Sprite> sprites;
  auto add = [&](std::string name, Image img, int border, float density) {
    Sprite s{std::move(name), std::move(img)};
    // One value serves all four sides. Twice the border must stay below the sprite's size for a
    // middle strip to remain: the panel keeps 128 - 80 = 48 pixels, the 52-high pill just 2.
    for (int& b : s.border)
      b = border;
    s.density = density;
    sprites.push_back(std::move(s));
  };
  // The names are keys: "white" is also named in the JSON's "plain" entry and in the gutter test
  // below, and the alias targets must match names added here.
  add("white", Plain(8), 0, 1);
  add("panel", Panel(128, 128, 26), 40, 2);
  add("button", Button(128, 96, 22), 34, 2);
  add("bar_back", Pill(64, 32, false), 15, 1);
  add("bar_fill", Pill(64, 32, true), 15, 1);
  add("outline", Outline(64, 64, 18, 5), 24, 2);
  // A thickness of 64 is more than the deepest point of this box (31 pixels inside), so the inner
  // cut never applies and Outline yields a solid rounded box.
  add("round", Outline(64, 64, 18, 64), 24, 2);
  add("mask", Mask(64), 0, 1);
  add("loading_bg", Gradient(16, 256), 0, 1);
  add("coin", Coin(96), 0, 2);
  add("gem", Gem(96), 0, 2);
  add("circle", Disc(96), 0, 2);
  add("close", Cross(96), 0, 2);
  add("check", Check(96), 0, 2);
  add("play", Play(96), 0, 2);
  add("pause", PauseIcon(96), 0, 2);
  add("star", Star(96), 0, 2);
  add("pill", Capsule(104, 52), 25, 1);
  add("pill_rim", CapsuleRim(104, 52, 2.5f), 25, 1);
  add("cell_glow", Glow(64, 14), 24, 2);
  add("crosshair", Crosshair(40), 0, 2);
  add("plus", PlusButton(80), 0, 2);
  add("gift", HudButton(112, GiftGlyph), 0, 2);
  add("mission", HudButton(112, MissionGlyph), 0, 2);
  add("spin", HudButton(112, SpinGlyph), 0, 2);
  add("video", HudButton(112, VideoGlyph), 0, 2);
  add("bag", HudButton(112, BagGlyph), 0, 2);
  add("back", HudButton(112, BackGlyph), 0, 2);
  add("pause_button", HudButton(112, PauseGlyph), 0, 2);
  // Rounded panels and buttons are greyscale; the layout's colour gives them their colour.

  const int atlasW = 512;
  int atlasH = 0;
  // Pack sets the sprites' positions and atlasH, so it has to run before the pixel buffer is
  // sized.
  Pack(sprites, atlasW, atlasH);
  std::vector<unsigned char> rgba(size_t(atlasW) * atlasH * 4, 0);
  auto put = [&](int x, int y, Rgba c) {
    unsigned char* p = &rgba[(size_t(y) * atlasW + x) * 4];
    p[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.f, 1.f) * 255));
    p[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.f, 1.f) * 255));
    p[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.f, 1.f) * 255));
    p[3] = static_cast<unsigned char>(std::lround(std::clamp(c.a, 0.f, 1.f) * 255));
  };
  for (Sprite& s : sprites) {
    for (int y = -2; y < s.image.h + 2; ++y)
      for (int x = -2; x < s.image.w + 2; ++x) {
        // Positions in the gutter are clamped to the nearest edge pixel of the sprite.
        int sx = std::clamp(x, 0, s.image.w - 1), sy = std::clamp(y, 0, s.image.h - 1);
        Rgba c = s.image.At(sx, sy);
        // Gutter pixels keep the edge colour, so filtering does not pull a foreign colour into the
        // border. Their alpha is zero except for two sprites that are opaque up to their edges,
        // where a clear gutter would make filtered edges fade. Renaming either of them in the list
        // above means changing it here.
        if (x != sx || y != sy) c.a = s.name == "white" || s.name == "loading_bg" ? c.a : 0;
        put(s.x + x, s.y + y, c);
      }
  }
  // The last argument is the row stride in bytes. The image is written first, so a failure here
  // leaves ui.json untouched.
  if (!stbi_write_png((out + "/ui.png").c_str(), atlasW, atlasH, 4, rgba.data(), atlasW * 4)) {
    std::fprintf(stderr, "make_ui_atlas: cannot write %s/ui.png\n", out.c_str());
    return 1;
  }
  std::ofstream json(out + "/ui.json");
  // The JSON is put together by hand and names are not escaped, so sprite names must not contain
  // quotes or backslashes.
  json << "{\n  \"image\": \"ui.png\",\n  \"plain\": \"white\",\n"
       << "  \"inline\": [\"coin\", \"gem\"],\n"
       << "  \"aliases\": {\"button_green\": \"button\", \"button_blue\": \"button\", "
          "\"button_red\": \"button\", \"button_yellow\": \"button\", \"button_grey\": "
          "\"button\", \"bar\": \"bar_fill\", \"gold\": \"coin\", \"select\": \"outline\", "
          "\"cell\": \"round\"},\n"
       << "  \"sprites\": {\n";
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Sprite& s = sprites[i];
    // The rect is the sprite without its gutter, in atlas pixels. The comma is left out after the
    // last entry, as JSON allows no trailing one.
    json << "    \"" << s.name << "\": {\"rect\": [" << s.x << ", " << s.y << ", " << s.image.w
         << ", " << s.image.h << "], \"border\": [" << s.border[0] << ", " << s.border[1] << ", "
         << s.border[2] << ", " << s.border[3] << "], \"density\": " << s.density << "}"
         << (i + 1 < sprites.size() ? ",\n" : "\n");
  }
  json << "  }\n}\n";
  // A stream that failed to open or write stays failed, so this one test covers the writes above.
  return json ? 0 : 1;
}
