#include "app/desktop/world_view.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/model_boxes.h"
#include "platform/engine/object.h"
#include "platform/engine/player_settings.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"
#include "platform/voxel/nav_agent.h"
#include "platform/voxel/world_view.h"

namespace desktop {
namespace {

// `light` must lie in 0..1, as LightAt gives it: nothing clamps here, and a product above 255
// would not fit the byte. A channel of 170 at light 0.4 becomes 68.
RGBA8 Lit(voxel::Color32 c, float light, uint8_t alpha) {
  auto ch = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * light)); };
  return {ch(c.r), ch(c.g), ch(c.b), alpha};
}

RGBA8 Lit(const engine::Color& c, float light) {
  auto ch = [&](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v * light, 0.f, 1.f) * 255));
  };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

// Adding 127 rounds to the nearest value, so 3 * 128 gives 2 where plain division gives 1. A
// factor of 255 leaves the other channel unchanged.
voxel::Color32 Times(voxel::Color32 a, voxel::Color32 b) {
  auto m = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A fixed pseudo-random value in 0..1 for a particle, so a burst looks the same every frame
// and in every run.
float Hash(uint64_t burst, int particle, int salt) {
  uint64_t x = burst * 0x9E3779B97F4A7C15ull + uint64_t(particle) * 0xBF58476D1CE4E5B9ull +
               uint64_t(salt) * 0x94D049BB133111EBull;
  // The shifts fold high bits into the low ones, since only the lowest 24 bits make the result. 24
  // bits fit a float exactly, and both 0 and 1 can come out.
  x ^= x >> 31;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 32;
  return static_cast<float>(x & 0xFFFFFF) / float(0xFFFFFF);
}

// The local time of day in hours that lights the world.
double WorldHours(const voxel::WorldView& w) {
  const engine::Runtime* rt = engine::Runtime::Current();
  const services::PlatformServices* platform = rt ? services::Of(*rt) : nullptr;
  const services::DeviceClock* clock = platform ? platform->clock : nullptr;
  const std::optional<services::LocalTime> now = clock ? std::optional(clock->Now()) : std::nullopt;
  return desktop::HoursOfDay(w.FixedTimeOfDay(), engine::PlayerSettings::Current().timeOfDay,
                             now ? &*now : nullptr);
}

constexpr voxel::Color32 kFoe{18, 18, 22, 255};
constexpr voxel::Color32 kThrown{72, 94, 56, 255};  // thrown items: olive, as a grenade
constexpr voxel::Color32 kBody{170, 170, 176, 255};
constexpr voxel::Color32 kMarker{255, 236, 120, 255};
constexpr float kModelReach = 64;                     // custom models beyond it are not drawn
constexpr voxel::Color32 kRefused{230, 40, 30, 255};  // a preview's cells that cannot be placed
constexpr float kUnderwaterLight = 0.6f;              // of the water's colour, at midday
constexpr float kUnderwaterFogEnd = 18;               // voxels
constexpr float kUnderwaterFogStart = -0.3f;          // some tint at the eye already

}  // namespace

bool VoxelWorldView::Sync(WorldRenderer& renderer, WorldRenderSettings& settings) {
  const voxel::WorldView* w = voxel::CurrentWorldView();
  if (!w || !w->IsInitialised()) {
    world_ = nullptr;
    return false;
  }
  std::weak_ptr<char> token = w->Life();
  if (!SameLife(token, token_) || data_ != &w->world()) {
    token_ = std::move(token);
    data_ = &w->world();
    meshes_.emplace(w->world());
    renderer.Forget();
  }
  world_ = w;
  const voxel::Camera& eye = w->camera();
  camera_.position = eye.position;
  camera_.yawDegrees = -eye.yawDegrees;  // the engine turns left for positive yaw
  camera_.pitchDegrees = std::clamp(eye.pitchDegrees, -89.0f, 89.0f);
  camera_.fovYDegrees = eye.fovYDegrees;
  camera_.nearZ = eye.nearPlane;
  settings.viewDistance = static_cast<float>(std::max(w->ViewDistance(), 1) * voxel::kChunkSize);
  light_ = DayLightAt(WorldHours(*w));
  settings.sky = light_.sky;
  settings.daylight = light_.daylight;
  settings.tint = light_.tint;
  // Under water the view is the water's colour, and the fog closes in from the eye.
  const WorldRenderSettings plain;
  settings.fogStart = plain.fogStart;
  settings.fogEnd = plain.fogEnd;
  const std::optional<voxel::VoxelPos> eyeCell = voxel::VoxelAtWorld(eye.position);
  const voxel::Voxel v = eyeCell ? w->world().VoxelAt(*eyeCell) : voxel::Voxel{};
  underwater_ = v.IsLiquid();
  if (underwater_) {
    const voxel::Color32 c = w->catalogue().Get(v.type).color;
    const float light = std::max(light_.daylight, 0.15f) * kUnderwaterLight;
    settings.sky = {c.r / 255.f * light, c.g / 255.f * light, c.b / 255.f * light, 1};
    settings.fogStart = kUnderwaterFogStart;
    settings.fogEnd = kUnderwaterFogEnd;
  }
  return true;
}

// Subtracts in double and narrows only the small difference. Near 1,000,000 a float moves in steps
// of 0.0625, which would make shapes jitter.
engine::Vec3 VoxelWorldView::Relative(engine::Vec3d p) const {
  engine::Vec3d r = p - camera_.position;
  return {float(r.x), float(r.y), float(r.z)};
}

float VoxelWorldView::LightAt(engine::Vec3d p) const {
  std::optional<voxel::VoxelPos> cell = voxel::VoxelAtWorld(p);
  if (!cell) return 1;
  const voxel::Voxel v = world_->world().VoxelAt(*cell);
  auto level = [](int l) { return std::pow(0.85f, float(15 - l)); };
  // As the world's shader lights the faces there.
  const float sun = level(v.Sun()) * light_.daylight, torch = v.Torch() > 0 ? level(v.Torch()) : 0;
  return std::max({sun, torch, 0.4f * std::max(light_.daylight, 0.15f)});
}

void VoxelWorldView::AddMoving(const voxel::MovingObject& m) {
  // Foes walk with a navigation agent and are drawn as such below, not as their collider.
  if (m.object && m.object->Get<voxel::NavAgent>()) return;
  const float light = LightAt(m.position);
  const engine::Vec3 at = Relative(m.position);
  if (m.voxelType) {
    solid_->Box(at, m.halfExtents, Lit(m.colour, light, 255));
  } else if (m.sphere) {
    solid_->Sphere(at, m.halfExtents.x, Lit(kThrown, light, 255));
  } else {
    solid_->Box(at, m.halfExtents, Lit(kBody, light, 255));
  }
}

void VoxelWorldView::AddModel(voxel::VoxelPos cell, const voxel::VoxelType& type) {
  const engine::Vec3d centre = voxel::VoxelCentre(cell);
  const engine::Vec3 at = Relative(centre);
  if ((at + type.modelCentre).Length() > kModelReach) return;
  const float light = LightAt(centre);
  ModelBox boxes[2];
  for (int i = 0, n = ModelBoxes(type, boxes); i < n; ++i) {
    const ModelBox& b = boxes[i];
    solid_->Box(at + b.centre, b.half, Lit(b.colour, b.glows ? 1 : light, 255));
  }
}

// Keeps no state per particle: each position follows from the burst's age and from Hash, where
// every property has its own salt so that they vary independently.
void VoxelWorldView::AddParticles(const EffectTracker::Burst& b, double now) {
  const voxel::ParticleBurst& p = b.burst;
  float life = 0.7f, speed = 3.5f, size = 0.16f, spread = 0.6f;
  if (p.style == voxel::BurstStyle::Damage) life = 0.45f, speed = 2.0f, size = 0.11f;
  if (p.style == voxel::BurstStyle::Explosion) {
    life = 1.1f, speed = 9.0f, size = 0.22f, spread = 2.0f;
  }
  speed *= std::clamp(p.intensity, 0.25f, 3.0f);
  const float age = static_cast<float>(now - b.born);
  // Past this check t lies in 0..1, which the colour blend and the shrinking rely on.
  if (age < 0 || age > life) return;
  const float t = age / life;
  const engine::Color c{p.colourStart.r + (p.colourEnd.r - p.colourStart.r) * t,
                        p.colourStart.g + (p.colourEnd.g - p.colourStart.g) * t,
                        p.colourStart.b + (p.colourEnd.b - p.colourStart.b) * t, 1};
  const RGBA8 colour = Lit(c, LightAt(p.position));
  const engine::Vec3 origin = Relative(p.position);
  const int count = std::clamp(p.count, 0, 64);
  constexpr float kGravity = 14;
  for (int i = 0; i < count; ++i) {
    // Mostly outwards and up, as chips fly off a struck block.
    const float yaw = Hash(p.sequence, i, 0) * 6.2831853f;
    // The sideways part shrinks as `up` grows, so directions rise between about 13 and 68 degrees.
    // Normalising then leaves the speed to `v` alone.
    const float up = 0.2f + 0.8f * Hash(p.sequence, i, 1);
    const float v = speed * (0.5f + 0.5f * Hash(p.sequence, i, 2));
    const engine::Vec3 dir =
        engine::Vec3{std::cos(yaw) * (1 - up * 0.6f), up, std::sin(yaw) * (1 - up * 0.6f)}
            .Normalized();
    const engine::Vec3 start{(Hash(p.sequence, i, 3) - 0.5f) * spread,
                             (Hash(p.sequence, i, 4) - 0.5f) * spread,
                             (Hash(p.sequence, i, 5) - 0.5f) * spread};
    engine::Vec3 pos = origin + start + dir * (v * age);
    // The fall is worked out from the age, without collisions: after 0.5 s it is 1.75 voxels.
    pos.y -= 0.5f * kGravity * age * age;
    // A half extent: for a size of 0.16 the largest particle starts 0.32 wide and ends at half
    // that.
    const float s = size * (0.6f + 0.4f * Hash(p.sequence, i, 6)) * (1 - 0.5f * t);
    solid_->Box(pos, {s, s, s}, colour);
  }
}

void VoxelWorldView::CollectShapes(engine::Runtime& runtime, const EffectTracker& effects,
                                   ShapeBatch& solid, ShapeBatch& blended) {
  solid.Clear();
  blended.Clear();
  if (!world_) return;
  const voxel::WorldView& w = *world_;
  solid_ = &solid;
  blended_ = &blended;
  // The lambdas capture only `this`, so the function objects need no heap.
  w.ForEachMovingObject([this](const voxel::MovingObject& m) { AddMoving(m); });
  w.ForEachModelVoxel(
      [this](voxel::VoxelPos cell, const voxel::VoxelType& type) { AddModel(cell, type); });

  for (const voxel::NavAgent* agent : voxel::NavAgent::All()) {
    const engine::Object& o = agent->Owner();
    if (&o.Rt() != &runtime || !o.ActiveInHierarchy()) continue;
    const engine::Vec3d at = w.ToWorld(o.WorldPosition());
    const engine::Vec3 scale = o.WorldScale();
    const float height = 2 * scale.y;  // a unit cylinder is two high, centred on its object
    const engine::Vec3d feet{at.x, at.y - height / 2, at.z};
    solid.Cylinder(Relative(feet), 0.5f * scale.x, height, Lit(kFoe, LightAt(at), 255));
  }
  // The probe puts a small cube named "DEBUG" at the root of the scene.
  for (const auto& root : runtime.ActiveScene().roots) {
    if (root->Name() != "DEBUG" || !root->ActiveInHierarchy()) continue;
    const engine::Vec3d at = w.ToWorld(root->WorldPosition());
    solid.Box(Relative(at), root->WorldScale() * 0.5f, Lit(kMarker, LightAt(at), 255));
  }
  const double now = effects.Now();
  for (const EffectTracker::Burst& b : effects.Bursts())
    AddParticles(b, now);

  // Overlays sit a hair outside the voxel so they never fight with its faces.
  w.ForEachCrackedVoxel([this](voxel::VoxelPos pos, float amount) {
    const auto a = static_cast<uint8_t>(std::lround(std::clamp(amount, 0.0f, 1.0f) * 255));
    blended_->Box(Relative(voxel::VoxelCentre(pos)), {0.503f, 0.503f, 0.503f}, {0, 0, 0, a},
                  ShapeStyle::Crack);
  });
  solid_ = blended_ = nullptr;
  if (const std::optional<voxel::ModelPreview>& preview = w.Preview()) {
    const voxel::VoxelCatalogue& types = w.catalogue();
    // Free cells a little inside, so that the ghost never fights with the faces around it;
    // blocked ones red and a little outside, over what is in the way (all of them when the
    // model would close the player in).
    for (size_t i = 0; i < preview->model.cells.size(); ++i) {
      const voxel::ModelCell& cell = preview->model.cells[i];
      if (cell.type >= types.Size()) continue;
      const voxel::VoxelPos at = preview->anchor + cell.offset;
      const bool red =
          preview->enclosesPlayer || (i < preview->blocked.size() && preview->blocked[i]);
      const voxel::Color32 c = red ? kRefused : Times(types.Get(cell.type).color, cell.tint);
      const float half = red ? 0.515f : 0.48f;
      blended.Box(Relative(voxel::VoxelCentre(at)), {half, half, half},
                  {c.r, c.g, c.b, uint8_t(red ? 170 : 110)}, ShapeStyle::Ghost);
    }
  }
  if (w.IsReady()) {
    if (const std::optional<voxel::VoxelRayHit> aim = w.Aim()) {
      blended.Box(Relative(voxel::VoxelCentre(aim->voxel)), {0.505f, 0.505f, 0.505f},
                  {0, 0, 0, 200}, ShapeStyle::Outline);
    }
  }
}

}  // namespace desktop
