/*
 * Moves bodies through the voxel world in short substeps, first against voxels and then against
 * each other, and tells components about contacts that have just begun. Enabled bodies join the
 * world services' list and disabled ones leave it; the step works on its own copy, where one index
 * serves a body, its terrain flag and its touch list. New contacts are those absent from the
 * records of the step before, so a lasting touch is reported once. Components are told only after
 * positions, velocities and touch records are settled.
 */
#include "platform/voxel/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/runtime.h"
#include "platform/voxel/box_motion.h"
#include "platform/voxel/world_services.h"

namespace voxel {

namespace {

// Upper limit of a substep in seconds: a step of 0.02 s gives 2.4, rounded up to 3 substeps of
// 0.00667 s.
constexpr double kMaxSubstep = 1.0 / 120;
constexpr float kRestSpeed = 0.5f;  // slower impacts stop instead of bouncing

float& At(engine::Vec3& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
float At(const engine::Vec3& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Overlap of two bodies: the normal points from a to b. False when they do not touch.
bool Overlap(const RigidBody& a, engine::Vec3 pa, const RigidBody& b, engine::Vec3 pb,
             engine::Vec3& normal, float& depth) {
  if (a.shape == BodyShape::Sphere && b.shape == BodyShape::Sphere) {
    const engine::Vec3 d = pb - pa;
    const float dist = d.Length(), reach = a.radius + b.radius;
    if (dist >= reach) return false;
    // Centres that coincide give no direction, so the pair is parted along y instead of dividing
    // by zero.
    normal = dist > 1e-6f ? d / dist : engine::Vec3{0, 1, 0};
    depth = reach - dist;
    return true;
  }
  if (a.shape == BodyShape::Box && b.shape == BodyShape::Box) {
    const engine::Vec3 ha = a.HalfExtents(), hb = b.HalfExtents(), d = pb - pa;
    float best = 1e30f;
    for (int axis = 0; axis < 3; ++axis) {
      // The boxes overlap only if they do so on all three axes, and the shallowest axis gives the
      // shortest way out. With half sizes of 0.5 and d = (0.9, 0.2, 0) the overlaps are 0.1, 0.8
      // and 1.0, so the normal is +x and the depth 0.1.
      const float pen = At(ha, axis) + At(hb, axis) - std::fabs(At(d, axis));
      if (pen <= 0) return false;
      if (pen < best) {
        best = pen;
        normal = {};
        At(normal, axis) = At(d, axis) >= 0 ? 1.0f : -1.0f;
      }
    }
    depth = best;
    return true;
  }
  // A sphere and a box: the box's point nearest the sphere's centre.
  const bool sphereFirst = a.shape == BodyShape::Sphere;
  const RigidBody& box = sphereFirst ? b : a;
  const engine::Vec3 bc = sphereFirst ? pb : pa, sc = sphereFirst ? pa : pb;
  const float r = (sphereFirst ? a : b).radius;
  const engine::Vec3 h = box.HalfExtents();
  const engine::Vec3 nearest{std::clamp(sc.x, bc.x - h.x, bc.x + h.x),
                             std::clamp(sc.y, bc.y - h.y, bc.y + h.y),
                             std::clamp(sc.z, bc.z - h.z, bc.z + h.z)};
  engine::Vec3 out = sc - nearest;  // from the box towards the sphere
  float dist = out.Length();
  if (dist >= r) return false;
  if (dist > 1e-6f) {
    out = out / dist;
    depth = r - dist;
  } else {  // the centre is inside the box: leave by the nearest face
    const engine::Vec3 d = sc - bc;
    float best = 1e30f;
    for (int axis = 0; axis < 3; ++axis) {
      const float pen = At(h, axis) - std::fabs(At(d, axis));
      if (pen < best) {
        best = pen;
        out = {};
        At(out, axis) = At(d, axis) >= 0 ? 1.0f : -1.0f;
      }
    }
    // The sphere must travel to the face and then its whole radius beyond. With a half size of
    // 0.5, a centre 0.4 along x and a radius of 0.3, that is 0.1 + 0.3 = 0.4.
    depth = best + r;
  }
  normal = sphereFirst ? -out : out;  // from a to b
  return true;
}

void Notify(engine::Object& object, const engine::Contact& contact) {
  // The components are copied to references first, since a handler may change the object's
  // component list; each is tested again just before its call.
  std::vector<engine::Ref<engine::Component>> list;
  for (const auto& c : object.Components())
    list.emplace_back(c.get());
  for (const engine::Ref<engine::Component>& c : list) {
    if (c && c->IsEnabled()) c->NotifyFirstContact(contact);
  }
}

}  // namespace

engine::Vec3 RigidBody::HalfExtents() const {
  if (shape == BodyShape::Sphere) return {radius, radius, radius};
  // A negative size still yields positive extents.
  return {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
}

const std::vector<RigidBody*>& RigidBody::All() {
  static const std::vector<RigidBody*> kNone;
  const WorldServices* services = WorldServices::OfCurrent();
  return services ? services->bodies : kNone;
}

void RigidBody::OnCreate() {
  WorldServices* services = WorldServices::Of(Rt());
  if (Needs(services, "world services")) all_ = &services->bodies;
}

void RigidBody::OnEnabled() {
  if (all_) all_->push_back(this);
}

void RigidBody::OnDisabled() {
  if (all_) std::erase(*all_, this);
  // Forgetting the touches makes a body that is enabled again report its contacts as new.
  touching_.clear();
  touchingTerrain_ = false;
}

void Physics::Step(const std::vector<RigidBody*>& all, const ChunkMap& chunks,
                   const FloatingOrigin& origin, double dt, double gravity) {
  // Written as a negation so that a NaN dt is rejected too.
  if (!(dt > 0) || all.empty()) return;
  std::vector<RigidBody*>& bodies = bodies_;
  bodies.assign(all.begin(), all.end());
  // Filtered before the per-body arrays are sized, so that indices stay matched for the whole
  // step.
  std::erase_if(bodies, [](RigidBody* b) { return b->Owner().IsDestroyPending(); });
  const int substeps = static_cast<int>(std::ceil(dt / kMaxSubstep));
  const double h = dt / substeps;

  std::vector<char>& terrain = terrain_;
  terrain.assign(bodies.size(), 0);
  // Resized, never shrunk: each inner list keeps its room for the next step.
  std::vector<std::vector<const engine::Object*>>& touched = touched_;
  if (touched.size() < bodies.size()) touched.resize(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i)
    touched[i].clear();
  std::vector<Began>& began = began_;
  began.clear();

  for (int s = 0; s < substeps; ++s) {
    // Bodies against voxels.
    for (size_t i = 0; i < bodies.size(); ++i) {
      RigidBody& b = *bodies[i];
      if (b.isKinematic) continue;
      engine::Object& o = b.Owner();
      const engine::Vec3 scene = o.WorldPosition();
      const engine::Vec3d world = origin.ToWorld(scene);
      const std::optional<VoxelPos> cell = VoxelAtWorld(world);
      const Chunk* chunk = cell ? chunks.Find(ChunkOf(*cell)) : nullptr;
      // A body waits, without gathering speed from gravity, while its chunk is missing or not
      // populated. This is decided anew in each substep.
      b.frozen_ = !chunk || !chunk->populated;
      if (b.frozen_) continue;
      if (b.useGravity) b.velocity.y -= static_cast<float>(gravity * h);
      const engine::Vec3 half = b.HalfExtents();
      const BoxMove m =
          MoveBox(chunks, world, half, {b.velocity.x * h, b.velocity.y * h, b.velocity.z * h});
      bool grounded = StandsOnSolid(chunks, m.centre, half);
      for (int axis = 0; axis < 3; ++axis) {
        if (!m.blocked[axis]) continue;
        float& v = At(b.velocity, axis);
        // An impact at -4 with bounciness 0.5 leaves at 2, while one at -0.4 stops dead, so a
        // resting body does not jitter on the small speed gravity adds.
        v = std::fabs(v) > kRestSpeed ? -v * b.bounciness : 0.0f;
        if (axis == 1 && m.direction[1] < 0) grounded = true;
      }
      if (grounded) {
        // Friction damps horizontal speed only: friction 0.5 over 1/120 s keeps about 0.967 of it.
        // The floor of zero stops a large friction from reversing the motion.
        const float keep = static_cast<float>(std::max(0.0, 1.0 - b.friction * 8.0 * h));
        b.velocity.x *= keep;
        b.velocity.z *= keep;
      }
      if (m.Blocked() || grounded) {
        // The flag set below limits this to one report per step, and the record from the last step
        // suppresses it while the touch lasts.
        if (!terrain[i] && !b.touchingTerrain_) {
          engine::Vec3 n{float(-m.direction[0]), float(-m.direction[1]), float(-m.direction[2])};
          // Standing without a blocked move leaves no direction to derive a normal from, so it
          // points up.
          if (grounded && !m.Blocked()) n = {0, 1, 0};
          began.push_back({&o, nullptr, origin.ToScene(m.centre), n.Normalized()});
        }
        terrain[i] = 1;
      }
      o.transform.localPosition += origin.ToScene(m.centre) - scene;
    }
    // Bodies against each other.
    for (size_t i = 0; i < bodies.size(); ++i) {
      for (size_t j = i + 1; j < bodies.size(); ++j) {
        RigidBody& a = *bodies[i];
        RigidBody& b = *bodies[j];
        // Inverse masses: zero makes a body immovable, which covers kinematic bodies and those
        // without a positive mass. Two such bodies are skipped, which also avoids dividing by zero
        // below.
        const float wa = a.isKinematic || a.mass <= 0 ? 0 : 1 / a.mass;
        const float wb = b.isKinematic || b.mass <= 0 ? 0 : 1 / b.mass;
        if (wa + wb == 0) continue;
        const engine::Vec3 pa = a.Owner().WorldPosition(), pb = b.Owner().WorldPosition();
        engine::Vec3 n;
        float depth = 0;
        if (!Overlap(a, pa, b, pb, n, depth)) continue;
        // The lighter body gives way more: masses 1 and 3 with a depth of 0.4 give a push of 0.3,
        // moving a by 0.3 and b by 0.1.
        const float push = depth / (wa + wb);
        a.Owner().transform.localPosition -= n * (push * wa);
        b.Owner().transform.localPosition += n * (push * wb);
        const float vn = (b.velocity - a.velocity).Dot(n);
        // Negative means the bodies are approaching; separating ones keep their velocities. With
        // masses of 1, vn = -2 and e = 0.5 the impulse is 1.5, which turns vn into +1.
        if (vn < 0) {
          const float e = vn < -kRestSpeed ? std::max(a.bounciness, b.bounciness) : 0.0f;
          const float impulse = -(1 + e) * vn / (wa + wb);
          a.velocity -= n * (impulse * wa);
          b.velocity += n * (impulse * wb);
        }
        const engine::Vec3 point = pa + n * (depth * 0.5f);
        auto seen = [](const std::vector<engine::Ref<engine::Object>>& list,
                       const engine::Object* o) {
          return std::any_of(list.begin(), list.end(), [&](auto& r) { return r.Get() == o; });
        };
        auto fresh = [](const std::vector<const engine::Object*>& list, const engine::Object* o) {
          return std::find(list.begin(), list.end(), o) == list.end();
        };
        engine::Object* oa = &a.Owner();
        engine::Object* ob = &b.Owner();
        // The first test drops repeats from earlier substeps, the second drops touches lasting
        // from the step before. Each side checks its own record, as one body's may have been
        // cleared while the other's was not.
        if (fresh(touched[i], ob)) {
          if (!seen(a.touching_, ob)) began.push_back({oa, ob, point, n});
          touched[i].push_back(ob);
        }
        if (fresh(touched[j], oa)) {
          if (!seen(b.touching_, oa)) began.push_back({ob, oa, point, -n});
          touched[j].push_back(oa);
        }
      }
    }
  }

  for (size_t i = 0; i < bodies.size(); ++i) {
    RigidBody& b = *bodies[i];
    // Keeping the record means that contacts still present after the wait are not reported as new.
    if (b.frozen_) continue;  // a frozen body keeps what it touched
    b.touchingTerrain_ = terrain[i] != 0;
    b.touching_.clear();
    for (const engine::Object* o : touched[i])
      b.touching_.emplace_back(const_cast<engine::Object*>(o));
  }
  // Reported last: a component may destroy its object or others when told.
  for (const Began& c : began) {
    engine::Object* body = c.body.Get();
    if (!body || body->IsDestroyPending()) continue;
    if (c.other && c.other->IsDestroyPending()) continue;
    Notify(*body, {c.other.Get(), c.point, c.normal});
  }
  began.clear();
}

}  // namespace voxel
