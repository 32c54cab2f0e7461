/*
 * Builds triangles for boxes, spheres and cylinders on the CPU, finds the screen area in which two
 * batches differ, and draws a batch with a single shader. ShapeBatch turns each shape into
 * ShapeVertex triples wound counter-clockwise from outside, which the back-face culling in Draw
 * depends on. The style travels in each vertex and picks the branch of the fragment shader, so one
 * batch can mix styles. The byte layout of ShapeVertex is shared by Vertex, the attribute pointers
 * set in Init and the memcmp in ChangedArea, so a change to it touches all three. Init must have
 * succeeded before Draw is called.
 */
#include "app/desktop/shape_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {
namespace {

// Positions are relative to the camera, so the length of aPos is already the distance the fog
// needs. The normal and style arrive as whole numbers in float form: dividing by 127 restores the
// direction, and adding 0.5 before the cast rounds the style instead of truncating it. The style
// is flat because an integer can't be interpolated; the three corners of a triangle carry the same
// one.
const char* kVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aNormalStyle;  // normal -127..127, style
layout(location = 3) in vec4 aColour;
uniform mat4 uViewProj;
out vec4 vColour;
out vec2 vUv;
out vec3 vNormal;
flat out int vStyle;
out float vDistance;
void main() {
  vColour = aColour;
  vUv = aUv;
  vNormal = aNormalStyle.xyz / 127.0;
  vStyle = int(aNormalStyle.w + 0.5);
  vDistance = length(aPos);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Cracks are the edges of a cell pattern over the face, more of them the deeper the damage.
const char* kFragment = R"(
precision highp float;
in vec4 vColour;
in vec2 vUv;
in vec3 vNormal;
flat in int vStyle;
in float vDistance;
uniform vec3 uSky;
uniform vec2 uFog;  // start and end distance
out vec4 fragColour;

vec2 Hash2(vec2 p) {
  p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
  return fract(sin(p) * 43758.5453);
}

// Distance to the nearest edge between cells of a jittered grid, and a value of that edge's
// own (so that only some edges crack at first).
vec2 CellEdge(vec2 p, vec2 seed) {
  vec2 cell = floor(p), f = fract(p);
  float d1 = 8.0, d2 = 8.0;
  vec2 c1 = vec2(0.0), c2 = vec2(0.0);
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec2 o = vec2(float(x), float(y));
      vec2 r = o + Hash2(cell + o + seed) - f;
      float d = dot(r, r);
      if (d < d1) {
        d2 = d1;
        c2 = c1;
        d1 = d;
        c1 = cell + o;
      } else if (d < d2) {
        d2 = d;
        c2 = cell + o;
      }
    }
  return vec2(sqrt(d2) - sqrt(d1), Hash2(c1 + c2 + seed).x);
}

void main() {
  vec3 n = normalize(vNormal);
  // The chunk faces' shading by direction, blended smoothly for round shapes.
  vec3 n2 = n * n;
  float shade = n2.x * 0.80 + n2.z * 0.68 + n2.y * (n.y > 0.0 ? 1.0 : 0.55);
  float fog = smoothstep(uFog.x, uFog.y, vDistance);
  vec2 edge2 = min(vUv, 1.0 - vUv);
  float edge = min(edge2.x, edge2.y);
  if (vStyle == 1) {
    float amount = vColour.a;
    vec2 seed = n.xy * 7.0 + n.zz * 13.0;
    vec2 e = CellEdge(vUv * (2.0 + 2.0 * amount), seed);
    float w = 0.015 + 0.035 * amount;
    float crack = 1.0 - smoothstep(w, w + fwidth(e.x) + 0.01, e.x);
    crack *= step(e.y, 0.25 + 0.75 * amount);  // more of the web with more damage
    float a = max(crack * (0.55 + 0.4 * amount), 0.12 * amount);
    fragColour = vec4(vec3(0.06), a * (1.0 - fog));
  } else if (vStyle == 2) {
    float rim = 1.0 - smoothstep(0.03, 0.06, edge);
    vec3 c = mix(vColour.rgb * shade, vec3(1.0), rim * 0.7);
    fragColour = vec4(mix(c, uSky, fog), mix(vColour.a, 0.9, rim) * (1.0 - fog));
  } else if (vStyle == 3) {
    if (edge > 0.02) discard;
    fragColour = vec4(vec3(0.05), 0.8 * (1.0 - fog));
  } else {
    fragColour = vec4(mix(vColour.rgb * shade, uSky, fog), vColour.a);
  }
}
)";

// A point of a unit shape and its normal, before the shape is scaled and moved into place.
struct UnitVertex {
  engine::Vec3 p, n;
};

// Appends a triangle wound counter-clockwise seen from outside (`outward`).
void Triangle(std::vector<UnitVertex>& out, UnitVertex a, UnitVertex b, UnitVertex c,
              engine::Vec3 outward) {
  // A negative dot product means the corners run clockwise seen from outside, and swapping two of
  // them reverses that. With a (0,0,0), b (1,0,0), c (0,0,1) and outward (0,1,0), the cross
  // product is (0,-1,0) and the dot is -1, so b and c trade places. Callers can therefore pass
  // corners in either order.
  if ((b.p - a.p).Cross(c.p - a.p).Dot(outward) < 0) std::swap(b, c);
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

constexpr float kPi = 3.14159265358979f;

// A sphere of radius 1, made once.
const std::vector<UnitVertex>& UnitSphere() {
  // The lambda runs on the first call and the result lives until the program ends, so the returned
  // reference stays valid.
  static const std::vector<UnitVertex> sphere = [] {
    constexpr int kRings = 8, kSegments = 14;
    std::vector<UnitVertex> v;
    auto at = [](int ring, int seg) {
      // The ring sets the latitude, from -90 degrees at ring 0 through the equator at ring 4 to
      // +90 at ring 8; the segment sets the angle round the y axis. On a unit sphere a point is
      // its own normal, so d serves as both.
      float t = -kPi / 2 + kPi * ring / kRings, p = 2 * kPi * seg / kSegments;
      engine::Vec3 d{std::cos(t) * std::cos(p), std::sin(t), std::cos(t) * std::sin(p)};
      return UnitVertex{d, d};
    };
    for (int r = 0; r < kRings; ++r)
      for (int s = 0; s < kSegments; ++s) {
        UnitVertex a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
        // The direction from the centre through the middle of the patch is enough to tell Triangle
        // which side is outside.
        engine::Vec3 mid = (a.p + b.p + c.p + d.p).Normalized();
        // At ring 0 the corners a and b meet at the bottom pole, and at the last ring c and d meet
        // at the top one, so one triangle of each such patch has no area and is left out. That
        // leaves 2 * 7 * 14 = 196 triangles, or 588 vertices.
        if (r > 0) Triangle(v, a, b, c, mid);
        if (r < kRings - 1) Triangle(v, a, c, d, mid);
      }
    return v;
  }();
  return sphere;
}

// An upright cylinder of radius 1 from y 0 to y 1, made once.
const std::vector<UnitVertex>& UnitCylinder() {
  // Each of the 16 segments gives two side triangles and one for each cap, so 16 * 4 * 3 = 192
  // vertices.
  static const std::vector<UnitVertex> cylinder = [] {
    constexpr int kSegments = 16;
    std::vector<UnitVertex> v;
    const engine::Vec3 up{0, 1, 0}, down{0, -1, 0};
    for (int s = 0; s < kSegments; ++s) {
      float p0 = 2 * kPi * s / kSegments, p1 = 2 * kPi * (s + 1) / kSegments;
      engine::Vec3 d0{std::cos(p0), 0, std::sin(p0)}, d1{std::cos(p1), 0, std::sin(p1)};
      // The side's corners take the radial direction as normal, which neighbouring segments share,
      // so the shading runs smoothly round. The caps below use their own vertices with up or down
      // as normal, which keeps the rim sharp.
      UnitVertex a{d0, d0}, b{d1, d1}, c{d1 + up, d1}, d{d0 + up, d0};
      engine::Vec3 side = (d0 + d1).Normalized();
      Triangle(v, a, b, c, side);
      Triangle(v, a, c, d, side);
      // Each cap is a fan about the axis. The corner order differs in effect between top and
      // bottom, and Triangle sorts out the winding from the direction given last.
      Triangle(v, {up, up}, {d0 + up, up}, {d1 + up, up}, up);
      Triangle(v, {{0, 0, 0}, down}, {d0, down}, {d1, down}, down);
    }
    return v;
  }();
  return cylinder;
}

// Packs a normal's component into a signed byte. The clamp keeps slight overshoot from wrapping
// round, and the result stays within -127..127, matching the division by 127 in the vertex shader.
// For example 0.5 becomes 63.5, rounds to 64 and is read back as about 0.504.
int8_t Normal(float c) {
  return static_cast<int8_t>(std::lround(std::clamp(c, -1.0f, 1.0f) * 127));
}

}  // namespace

// The values must follow the field order of ShapeVertex, since this is a plain aggregate. The
// style sits right after the normal so that both can be fetched as one four-part attribute.
void ShapeBatch::Vertex(engine::Vec3 p, float u, float v, engine::Vec3 n, RGBA8 colour,
                        ShapeStyle style) {
  vertices_.push_back({p.x, p.y, p.z, u, v, Normal(n.x), Normal(n.y), Normal(n.z),
                       static_cast<uint8_t>(style), colour.r, colour.g, colour.b, colour.a});
}

void ShapeBatch::Box(engine::Vec3 c, engine::Vec3 h, RGBA8 colour, ShapeStyle style) {
  // Each face as (normal, u axis, v axis) with u x v = normal, so the corners below run
  // counter-clockwise seen from outside.
  static constexpr float kFaces[6][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  // Stretches a unit axis by the half extents. Applied to a face's normal it leads from the centre
  // to the middle of the face; applied to the other two axes it leads from there to the edges.
  auto scaled = [&](const float* a) { return engine::Vec3{a[0] * h.x, a[1] * h.y, a[2] * h.z}; };
  for (const auto& f : kFaces) {
    const engine::Vec3 n{f[0][0], f[0][1], f[0][2]};
    const engine::Vec3 mid = c + scaled(f[0]), u = scaled(f[1]), v = scaled(f[2]);
    // The corners go round the face and line up with the uv table below, so uv runs from 0 to 1
    // across a face whatever its size. The Ghost and Outline styles measure their edges in that
    // range, so their lines widen with the box. Corners 0, 1, 2 and 0, 2, 3 make the two
    // triangles, 36 vertices for the whole box.
    const engine::Vec3 p[4] = {mid - u - v, mid + u - v, mid + u + v, mid - u + v};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : {0, 1, 2, 0, 2, 3})
      Vertex(p[i], uv[i][0], uv[i][1], n, colour, style);
  }
}

// Moves and scales the shared unit sphere. Scaling evenly leaves the normals as they are, and the
// uv is a constant because the Solid branch takes nothing from it.
void ShapeBatch::Sphere(engine::Vec3 centre, float radius, RGBA8 colour) {
  for (const UnitVertex& v : UnitSphere())
    Vertex(centre + v.p * radius, 0.5f, 0.5f, v.n, colour, ShapeStyle::Solid);
}

void ShapeBatch::Cylinder(engine::Vec3 base, float radius, float height, RGBA8 colour) {
  for (const UnitVertex& v : UnitCylinder()) {
    // Radius and height scale different axes, yet the normals need no correction: each is either
    // level or straight up or down, and this stretch doesn't tilt such directions.
    engine::Vec3 p{v.p.x * radius, v.p.y * height, v.p.z * radius};
    Vertex(base + p, 0.5f, 0.5f, v.n, colour, ShapeStyle::Solid);
  }
}

// Compares the batches by position in the list, triangle t against triangle t. If a shape is added
// or dropped early in the batch, those after it shift and count as changed too, which makes the
// area larger but misses nothing.
bool ChangedArea(const ShapeBatch& before, const ShapeBatch& now, const Mat4& viewProj, int width,
                 int height, PixelRect& area) {
  // The area grows as triangles are added, so on a false return it may hold just part of the
  // change and must not be used.
  area = {};
  const std::vector<ShapeVertex>& a = before.Vertices();
  const std::vector<ShapeVertex>& b = now.Vertices();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Mat4& m = viewProj;
  // A triangle's pixels lie within the box of its corners on screen when all are before the
  // eye; one wholly outside a side of the view shows nowhere.
  auto add = [&](const ShapeVertex* t) {
    float clip[3][4];
    uint32_t outside = ~0u;
    for (int i = 0; i < 3; ++i) {
      const float x = t[i].x, y = t[i].y, z = t[i].z;
      float* c = clip[i];
      // The matrix is stored by columns, with the translation in 12 to 14, the same layout Draw
      // uploads without transposing.
      for (int r = 0; r < 4; ++r)
        c[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
      // One bit for each side of the view the corner lies beyond: left, right, bottom, top and
      // near. The AND keeps a bit only if the three corners share it. Corners with bits 1, 5 and 1
      // leave 1, so the triangle can't be seen; 1, 2 and 1 leave 0, as it may cross the view.
      outside &= (c[0] < -c[3] ? 1u : 0u) | (c[0] > c[3] ? 2u : 0u) | (c[1] < -c[3] ? 4u : 0u) |
                 (c[1] > c[3] ? 8u : 0u) | (c[2] < -c[3] ? 16u : 0u);
    }
    // This comes before the test of w below, so a triangle wholly beyond one side is skipped even
    // when it has corners behind the eye.
    if (outside) return true;
    for (const float* c : clip) {
      // Dividing by a w near zero or below it would throw the corner far off or mirror it, so no
      // box can be trusted and the caller is told so.
      if (c[3] < 1e-3f) return false;
      // Clip space has y upwards while the rect counts rows from the top, hence the flipped sign.
      // At a height of 600, a y of 0.5 after the division gives (0.5 - 0.25) * 600 = 150. With the
      // margin below, a px of 10.4 covers x from 9 up to but not including 13.
      const float px = (c[0] / c[3] * 0.5f + 0.5f) * w, py = (0.5f - c[1] / c[3] * 0.5f) * h;
      // A pixel's margin all round for the rasteriser's rounding.
      area.Add({static_cast<int>(std::floor(px)) - 1, static_cast<int>(std::floor(py)) - 1,
                static_cast<int>(std::ceil(px)) + 2, static_cast<int>(std::ceil(py)) + 2});
    }
    return true;
  };
  for (size_t t = 0; t + 3 <= std::max(a.size(), b.size()); t += 3) {
    const bool inA = t + 3 <= a.size(), inB = t + 3 <= b.size();
    // ShapeVertex is 28 bytes with no padding (the header asserts the size), so comparing raw
    // bytes sees just real fields.
    if (inA && inB && std::memcmp(&a[t], &b[t], 3 * sizeof(ShapeVertex)) == 0) continue;
    // Both the old and the new place are added: the old one has to be repainted without the shape,
    // the new one with it. Past the end of the shorter batch just one of them exists.
    if ((inA && !add(&a[t])) || (inB && !add(&b[t]))) return false;
  }
  area = {std::max(area.x0, 0), std::max(area.y0, 0), std::min(area.x1, width),
          std::min(area.y1, height)};
  // Clamping can leave a rect wholly off screen with its ends crossed, so it is reset to the plain
  // empty one.
  if (area.Empty()) area = {};
  return true;
}

// Init makes the vertex array and buffer only after the program, so without a program there is
// nothing to free and no GL call is made. Otherwise the GL context must still be current.
ShapeRenderer::~ShapeRenderer() {
  if (!program_) return;
  gl::DeleteProgram(program_);
  gl::DeleteVertexArrays(1, &vao_);
  gl::DeleteBuffers(1, &vbo_);
}

bool ShapeRenderer::Init(GlslDialect dialect, std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, dialect, error);
  if (!program_) {
    error = "shape shader: " + error;
    return false;
  }
  viewProjLoc_ = gl::GetUniformLocation(program_, "uViewProj");
  skyLoc_ = gl::GetUniformLocation(program_, "uSky");
  fogLoc_ = gl::GetUniformLocation(program_, "uFog");
  gl::GenVertexArrays(1, &vao_);
  gl::GenBuffers(1, &vbo_);
  // The vertex array records the attribute setup together with the buffer bound at the time of
  // each pointer call, so both must be bound before the calls below.
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  const auto stride = static_cast<gl::Sizei>(sizeof(ShapeVertex));
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, gl::kFloat, 0, stride,
                          reinterpret_cast<void*>(offsetof(ShapeVertex, x)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, gl::kFloat, 0, stride,
                          reinterpret_cast<void*>(offsetof(ShapeVertex, u)));
  gl::EnableVertexAttribArray(2);
  // Four signed bytes from nx on take in the style as the fourth. They are not normalised, so the
  // shader receives the style as a whole number.
  gl::VertexAttribPointer(2, 4, gl::kByte, 0, stride,
                          reinterpret_cast<void*>(offsetof(ShapeVertex, nx)));
  gl::EnableVertexAttribArray(3);
  // Normalised, so 0..255 reaches the shader as 0..1; an alpha of 128 arrives as about 0.502.
  gl::VertexAttribPointer(3, 4, gl::kUnsignedByte, 1, stride,
                          reinterpret_cast<void*>(offsetof(ShapeVertex, r)));
  gl::BindVertexArray(0);
  return true;
}

void ShapeRenderer::Draw(const ShapeBatch& batch, bool blended, const Mat4& viewProj,
                         const WorldRenderSettings& settings) {
  const std::vector<ShapeVertex>& v = batch.Vertices();
  if (v.empty()) return;
  gl::BindVertexArray(vao_);
  // The array buffer binding isn't part of the vertex array, so the uploads below need it bound
  // here.
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  const auto bytes = static_cast<gl::Sizeiptr>(v.size() * sizeof(ShapeVertex));
  // Growing to at least double keeps reallocations rare: with room for 100, a batch of 120 makes
  // it 200, and a later one of 500 makes it 500. The old contents are lost, which doesn't matter
  // because the whole batch is uploaded next.
  if (v.size() > capacity_) {
    capacity_ = std::max(v.size(), capacity_ * 2);
    gl::BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(capacity_ * sizeof(ShapeVertex)),
                   nullptr, gl::kStreamDraw);
  }
  gl::BufferSubData(gl::kArrayBuffer, 0, bytes, v.data());

  gl::UseProgram(program_);
  gl::UniformMatrix4fv(viewProjLoc_, 1, 0, viewProj.data());
  gl::Uniform3f(skyLoc_, settings.sky.r, settings.sky.g, settings.sky.b);
  // The start must lie below the end, as smoothstep in the shader is undefined otherwise.
  const engine::Vec2 fog = FogRange(settings);
  gl::Uniform2f(fogLoc_, fog.x, fog.y);
  gl::Enable(gl::kDepthTest);
  gl::DepthFunc(gl::kLequal);
  // Every shape is closed, so back faces are never needed; blended ones would double up.
  gl::Enable(gl::kCullFaceCap);
  gl::CullFace(gl::kBack);
  gl::FrontFace(gl::kCcw);
  if (blended) {
    gl::Enable(gl::kBlend);
    // Colour is mixed by the source alpha, while the alpha channel takes source + target * (1 -
    // source). A target alpha of 1 thus stays 1: 0.5 + 1 * 0.5.
    gl::BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    gl::DepthMask(0);
  } else {
    gl::Disable(gl::kBlend);
    gl::DepthMask(1);
  }
  gl::DrawArrays(gl::kTriangles, 0, static_cast<gl::Sizei>(v.size()));
  // Depth writes have to be back on before the next clear, since the mask also blocks clearing the
  // depth buffer.
  gl::DepthMask(1);
  gl::Disable(gl::kBlend);
  gl::Disable(gl::kCullFaceCap);
  gl::Disable(gl::kDepthTest);
  gl::BindVertexArray(0);
}

}  // namespace desktop
