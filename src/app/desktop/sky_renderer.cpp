/*
 * Paints the sky by working out a view direction for each pixel and colouring it from the day's
 * light. Draw turns the camera into three axes scaled to the screen's edges, hands them and the
 * light to the shader, and draws one triangle without vertex data. The triangle sits at the far
 * plane and passes the depth test only where nothing nearer was drawn, so the world has to be
 * drawn first. Init must have succeeded before Draw.
 */
#include "app/desktop/sky_renderer.h"

#include <cmath>

namespace desktop {
namespace {

// A triangle that covers the screen, at the far plane: it shows only where the depth is clear.
const char* kVertex = R"(
precision highp float;
out vec2 vScreen;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vScreen = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Layers go on in order: gradient, horizon glow, sun, stars, then the moon over them. Stars turns
// the ray back by the sky's angle and looks up one cell of a grid 90 units out. About 3.5% of
// cells hold a star, centred 0.3 to 0.7 of the way across with a radius of at most 0.32, so
// neighbouring cells needn't be searched. The moon's edge lies about 0.04 radians from its centre,
// and the 0.998 test reaches about 0.063, so it doesn't cut the disc. uSun and the axis in uTurn
// must have length 1.
const char* kFragment = R"(
precision highp float;
precision highp int;
in vec2 vScreen;
uniform vec3 uForward;  // the view's axes; right and up reach the screen's edges
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec4 uGlow;  // colour, strength
uniform vec3 uSun;   // towards the sun; the moon is opposite
uniform float uStars;
uniform float uDaylight;
uniform vec4 uTurn;  // the axis the sky turns about, and the angle it has turned
out vec4 fragColour;

// A fixed value in 0..1 for a cell of the star field.
float Hash(ivec3 c, uint salt) {
  uvec3 u = uvec3(c + 4096);
  uint h = (u.x * 0x8da6b343u) ^ (u.y * 0xd8163841u) ^ (u.z * 0xcb1ab31fu) ^ (salt * 0x9e3779b9u);
  h ^= h >> 16u;
  h *= 0x7feb352du;
  h ^= h >> 15u;
  h *= 0x846ca68bu;
  h ^= h >> 16u;
  return float(h >> 8u) / 16777216.0;
}

// The stars stay where they are in the turning sky, so they wheel with the night.
float Stars(vec3 d) {
  vec3 k = uTurn.xyz;
  float c = cos(-uTurn.w), s = sin(-uTurn.w);
  vec3 r = d * c + cross(k, d) * s + k * dot(k, d) * (1.0 - c);
  vec3 p = r * 90.0;
  ivec3 cell = ivec3(floor(p));
  if (Hash(cell, 1u) > 0.035) return 0.0;
  vec3 at = vec3(cell) + 0.3 + 0.4 * vec3(Hash(cell, 2u), Hash(cell, 3u), Hash(cell, 4u));
  float bright = Hash(cell, 5u);
  float radius = 0.12 + 0.2 * bright;
  return (1.0 - smoothstep(radius * 0.3, radius, length(p - at))) * (0.35 + 0.65 * bright);
}

void main() {
  vec3 d = normalize(uForward + vScreen.x * uRight + vScreen.y * uUp);
  float up = max(d.y, 0.0);
  vec3 colour = mix(uHorizon, uZenith, sqrt(up));
  // The low sun warms the horizon, most on its own side.
  vec2 across = normalize(d.xz + vec2(1e-5, 0.0)), sunAcross = normalize(uSun.xz + vec2(1e-5, 0.0));
  float toward = max(dot(across, sunAcross), 0.0);
  float low = 1.0 - smoothstep(0.0, 0.5, up);
  colour = mix(colour, uGlow.rgb, uGlow.a * low * (0.3 + 0.7 * toward * toward));
  float above = smoothstep(-0.02, 0.03, d.y);  // nothing shows below the horizon

  float toSun = dot(d, uSun);
  float sun = smoothstep(0.99955, 0.9997, toSun) * above;
  colour += vec3(1.0, 0.85, 0.6) * pow(max(toSun, 0.0), 300.0) * 0.45 * above;
  colour = mix(colour, vec3(1.0, 0.97, 0.88), sun);

  // The moon, its glow and the stars only where they can show: the branches are the same
  // across the screen but for the moon's few pixels.
  vec3 moon = -uSun;
  float toMoon = dot(d, moon);
  float disc = 0.0;
  vec3 face = vec3(0.0);
  if (toMoon > 0.998 && above > 0.0) {
    vec3 mu = normalize(cross(moon, vec3(0.0, 1.0, 0.0)) + vec3(1e-4, 0.0, 0.0));
    vec3 mv = cross(mu, moon);
    vec2 m = vec2(dot(d, mu), dot(d, mv)) / 0.04;
    float r = length(m);
    disc = (1.0 - smoothstep(0.9, 1.0, r)) * above;
    // Darker seas on its face, lit a little less towards the rim.
    float seas = smoothstep(0.32, 0.22, length(m - vec2(0.28, 0.18))) +
                 smoothstep(0.28, 0.18, length(m - vec2(-0.30, -0.22))) +
                 smoothstep(0.20, 0.12, length(m - vec2(-0.12, 0.40)));
    face = vec3(0.94, 0.95, 0.88) * (1.0 - 0.16 * min(seas, 1.0)) * (1.0 - 0.12 * r * r);
  }
  if (uStars > 0.0) {
    colour += vec3(0.45, 0.5, 0.65) * pow(max(toMoon, 0.0), 600.0) * 0.3 * uStars * above;
    colour += vec3(0.9, 0.93, 1.0) * Stars(d) * uStars * above * (1.0 - disc);
  }
  colour = mix(colour, face, disc * (1.0 - 0.7 * smoothstep(0.45, 1.0, uDaylight)));
  fragColour = vec4(colour, 1.0);
}
)";

constexpr float kRadians = 3.14159265358979f / 180.0f;

}  // namespace

// Each handle is tested by itself; both are 0 when Init failed or never ran. The GL context must
// still be current.
SkyRenderer::~SkyRenderer() {
  if (program_) gl::DeleteProgram(program_);
  if (vao_) gl::DeleteVertexArrays(1, &vao_);
}

// On failure no vertex array is made and `error` gains a prefix that tells which shader it was.
bool SkyRenderer::Init(GlslDialect dialect, std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, dialect, error);
  if (!program_) {
    error = "sky shader: " + error;
    return false;
  }
  // Locations are fixed once the program is linked, so looking them up here saves doing it for
  // each frame. GL ignores a write to location -1.
  forwardLoc_ = gl::GetUniformLocation(program_, "uForward");
  rightLoc_ = gl::GetUniformLocation(program_, "uRight");
  upLoc_ = gl::GetUniformLocation(program_, "uUp");
  horizonLoc_ = gl::GetUniformLocation(program_, "uHorizon");
  zenithLoc_ = gl::GetUniformLocation(program_, "uZenith");
  glowLoc_ = gl::GetUniformLocation(program_, "uGlow");
  sunLoc_ = gl::GetUniformLocation(program_, "uSun");
  starsLoc_ = gl::GetUniformLocation(program_, "uStars");
  daylightLoc_ = gl::GetUniformLocation(program_, "uDaylight");
  turnLoc_ = gl::GetUniformLocation(program_, "uTurn");
  gl::GenVertexArrays(1, &vao_);  // with no attributes: a draw needs one bound all the same
  return true;
}

void SkyRenderer::Draw(const DayLight& light, const FirstPersonCamera& camera, int width,
                       int height) {
  // Half the view's height at distance 1: a field of view of 90 degrees gives tan 45 = 1.
  const float tanY = std::tan(camera.fovYDegrees * kRadians / 2);
  // The width follows from the aspect ratio, so 1600 by 900 gives 1.78 times tanY. A height of 0
  // is taken as 1 to avoid dividing by zero.
  const float tanX = tanY * float(width) / float(std::max(height, 1));
  const engine::Vec3 forward = camera.Forward(), right = camera.Right();
  // Taken from the camera's own axes and not the world's up, so it stays square to the view when
  // the camera looks up or down. Normalised first, then scaled so that vScreen.y = 1 lands on the
  // top edge.
  const engine::Vec3 up = right.Cross(forward).Normalized() * tanY;
  gl::UseProgram(program_);
  gl::Uniform3f(forwardLoc_, forward.x, forward.y, forward.z);
  // The scaling reaches the right edge exactly only if camera.Right() has length 1.
  gl::Uniform3f(rightLoc_, right.x * tanX, right.y * tanX, right.z * tanX);
  gl::Uniform3f(upLoc_, up.x, up.y, up.z);
  gl::Uniform3f(horizonLoc_, light.sky.r, light.sky.g, light.sky.b);
  gl::Uniform3f(zenithLoc_, light.zenith.r, light.zenith.g, light.zenith.b);
  gl::Uniform4f(glowLoc_, light.glow.r, light.glow.g, light.glow.b, light.glow.a);
  gl::Uniform3f(sunLoc_, light.sun.x, light.sun.y, light.sun.z);
  gl::Uniform1f(starsLoc_, light.stars);
  gl::Uniform1f(daylightLoc_, light.daylight);
  // The angle goes straight into sin and cos, so it is in radians.
  gl::Uniform4f(turnLoc_, light.pole.x, light.pole.y, light.pole.z, light.turn);
  gl::BindVertexArray(vao_);
  gl::Enable(gl::kDepthTest);
  // The triangle's depth is exactly 1, the same as a depth buffer cleared to 1. A strict less-than
  // test would reject it everywhere.
  gl::DepthFunc(gl::kLequal);
  // With writes off the depth buffer stays as the world left it, so what is drawn later is tested
  // against the world alone.
  gl::DepthMask(0);
  gl::Disable(gl::kBlend);
  gl::Disable(gl::kCullFaceCap);
  // The shader makes the corners (-1,-1), (3,-1) and (-1,3) from the vertex number, which cover
  // the whole -1..1 square.
  gl::DrawArrays(gl::kTriangles, 0, 3);
  // Writes go back on, as a depth clear would otherwise do nothing. The depth test itself is left
  // enabled.
  gl::DepthMask(1);
  gl::BindVertexArray(0);
}

}  // namespace desktop
