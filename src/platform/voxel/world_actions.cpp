// What the game asks of the running world: voxel edits, damage, placeholders, loose voxels,
// effects and the player's items.
#include "platform/voxel/voxel_world.h"

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/box_motion.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/rigid_body.h"

namespace voxel {

namespace {

engine::Color ToColor(Color32 c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Each channel is multiplied in int, so 255 * 255 cannot overflow, and the added 127 rounds to
// nearest. White leaves a colour as it is: (200 * 255 + 127) / 255 = 200, while 128 with 128 gives
// 64.
Color32 Multiply(Color32 a, Color32 b) {
  auto m = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

constexpr float kLooseSize = 0.9f;  // a loose voxel's box: a little smaller than its cell

}  // namespace

// --- Positions

engine::Vec3 VoxelWorld::WorldToViewport(engine::Vec3d world) const {
  // The matrix works in scene space, so the world position is brought there first. After division
  // by w the range -1 to 1 becomes 0 to 1: x = 0 lands at 0.5. The undivided w is returned as z,
  // and its sign matters to callers because a negative w mirrors x and y.
  const std::array<float, 4> clip = ViewProjection().Transform(ToScene(world));
  const float w = clip[3];
  // Dividing by a w this close to zero would give huge or infinite coordinates, so the middle of
  // the view with depth 0 stands in.
  if (std::fabs(w) < 1e-6f) return {0.5f, 0.5f, 0};
  return {(clip[0] / w + 1) * 0.5f, (clip[1] / w + 1) * 0.5f, w};
}

Rayd VoxelWorld::AimRay() const {
  return Rayd::FromSceneRay(ToScene(camera_.position), camera_.Forward(), origin().pivot());
}

std::optional<VoxelRayHit> VoxelWorld::Aim() const {
  RayOptions options;
  // The ray caster calls back through a plain function pointer, which cannot capture anything. The
  // world therefore travels as the untyped context, and the callback casts it back to exactly this
  // type.
  options.maxDistance = reach;
  options.models.context = this;
  options.models.hits = [](const void* world, const Rayd& ray, VoxelPos cell) {
    return static_cast<const VoxelWorld*>(world)->RayHitsModel(ray, cell);
  };
  return CastRay(world().chunks(), AimRay(), options);
}

bool VoxelWorld::RayHitsModel(const Rayd& ray, VoxelPos cell) const {
  SceneBounds box;
  if (const Placeholder* p = FindPlaceholder(ChunkOf(cell), LocalIndexOf(cell))) {
    box = p->GetWorldSpaceBounds();
  } else {  // what its placeholder will say, before it has one
    // The box is built from the same modelCentre and modelSize that GetPlaceholder copies into the
    // bounds, so aiming at a model gives the same answer before and after its placeholder is made.
    const VoxelType& type = catalogue().Get(world().VoxelAt(cell).type);
    box = {ToScene(VoxelCentre(cell)) + type.modelCentre, type.modelSize};
  }
  // The box is in scene space, so the ray is taken there too.
  const Rayd scene(ray.origin() - origin().pivot(), ray.direction());
  return scene.Intersects(Bounds::FromCenterSize(box.centre, box.size));
}

// On failure `chunk` is null and `index` keeps its old value, so callers must test the result
// before using either. With `create` a missing chunk is generated, lit and announced, which makes
// the call far dearer than a plain lookup.
bool VoxelWorld::GetVoxelIndex(engine::Vec3d at, Chunk*& chunk, int& index, bool create) {
  chunk = nullptr;
  const std::optional<VoxelPos> cell = VoxelAtWorld(at);
  if (!cell) return false;
  chunk = create ? &world().GetChunk(ChunkOf(*cell)) : world().FindChunk(ChunkOf(*cell));
  if (!chunk) return false;
  index = LocalIndexOf(*cell);
  return true;
}

// --- Voxels

bool VoxelWorld::PlaceVoxel(engine::Vec3d at, std::optional<VoxelTypeId> type, Color32 tint,
                            bool sound, bool refreshMesh) {
  const std::optional<VoxelPos> cell = VoxelAtWorld(at);
  if (!cell) {
    engine::Log::Warning("place voxel refused: the position is outside the world");
    return false;
  }
  if (!world().PlaceVoxel(*cell, type, tint, refreshMesh)) return false;
  // The type is read back from the world because `type` may be empty, in which case the world
  // chose the catalogue's default.
  if (sound)
    effects_.Sound(catalogue().Get(world().VoxelAt(*cell).type).pickupSound, VoxelCentre(*cell));
  return true;
}

bool VoxelWorld::DestroyVoxel(VoxelPos pos) {
  return RemoveVoxel(world(), pos, RemovalCause::Direct);
}

HitResult VoxelWorld::HitVoxel(VoxelPos pos, int damagePoints) {
  damage_->damageDuration = damageDuration;
  return damage_->Hit(pos, damagePoints, Rt().Time().time, true);
}

std::vector<RemovedVoxel> VoxelWorld::AreaDamage(engine::Vec3d centre,
                                                 const AreaDamageOptions& options) {
  damage_->damageDuration = damageDuration;
  // OnBeforeRemoval receives only the removed voxel, not the options, so these two flags carry the
  // caller's choice to it for the length of this call. They are cleared afterwards, or later
  // single removals would stay silent and without particles.
  quietBursts_ = !options.particles;
  quietSounds_ = !options.sound;
  std::vector<RemovedVoxel> removed = damage_->AreaDamage(centre, options, Rt().Time().time);
  quietBursts_ = quietSounds_ = false;
  return removed;
}

void VoxelWorld::OnBeforeRemoval(const RemovedVoxel& r) {
  // Loosened voxels fly off as bodies rather than breaking.
  if (r.cause == RemovalCause::Loose || r.cause == RemovalCause::Collapse) return;
  const VoxelType& type = catalogue().Get(r.voxel.type);
  const engine::Vec3d centre = VoxelCentre(r.pos);
  if (!quietBursts_) {
    ParticleBurst b;
    b.position = centre;
    b.style = BurstStyle::Destruction;
    b.count = 20;
    b.voxelType = r.voxel.type;
    // The tint comes from the removal record, so the burst has the voxel's own colour whatever the
    // cell holds by now.
    b.colourStart = b.colourEnd = ToColor(Multiply(type.color, r.tint));
    effects_.Burst(b);
  }
  if (!quietSounds_) effects_.Sound(type.pickupSound, centre);
}

void VoxelWorld::OnDamaged(VoxelPos pos, const HitResult& hit, const AreaDamageOptions& options) {
  const Voxel v = world().VoxelAt(pos);
  const VoxelType& type = catalogue().Get(v.type);
  if (options.cracks || options.recover) {
    const ChunkPos cp = ChunkOf(pos);
    const int index = LocalIndexOf(pos);
    // Both cracks and recovery keep their state on the placeholder, so it is created on the first
    // such hit. It is null when the chunk is missing, and then only the particles and the sound
    // remain.
    if (Placeholder* p = GetPlaceholder(cp, index, true)) {
      p->resistancePointsLeft = hit.pointsLeft;
      if (options.cracks) {
        p->crackVisible = true;
        // The share of resistance already lost: 4 points left of 10 gives 1 - 0.4 = 0.6. A
        // resistance of zero or less would make the division meaningless and shows no crack.
        p->crackAmount = hit.resistance > 0 ? 1.0f - float(hit.pointsLeft) / hit.resistance : 0;
      }
      if (options.recover) p->StartHealthRecovery(world().FindChunk(cp), index, damageDuration);
    }
  }
  if (options.particles) {
    ParticleBurst b;
    b.position = VoxelCentre(pos);
    b.style = BurstStyle::Damage;
    b.count = 6;
    b.intensity = 0.5f;
    b.voxelType = v.type;
    b.colourStart = b.colourEnd = ToColor(Multiply(type.color, world().TintAt(pos)));
    effects_.Burst(b);
  }
  if (options.sound) effects_.Sound(type.pickupSound, VoxelCentre(pos));
}

// --- Placeholders and loose voxels

Placeholder* VoxelWorld::GetPlaceholder(ChunkPos chunkPos, int index, bool create) {
  if (index < 0 || index >= kChunkVolume) return nullptr;
  const PlaceholderKey key{chunkPos, index};
  if (auto it = placeholders_.find(key); it != placeholders_.end()) {
    Placeholder* p = it->second.Get();
    // An object waiting for destruction still resolves through its reference but must not be
    // handed out again. Its entry is dropped, and a fresh placeholder is made below if the caller
    // asked for one.
    if (p && !p->Owner().IsDestroyPending()) return p;
    placeholders_.erase(it);
  }
  if (!create) return nullptr;
  Chunk* chunk = world().FindChunk(chunkPos);
  if (!chunk) return nullptr;
  engine::Object* parent = ChunkSceneObject(*chunk);
  engine::Object* o = nullptr;
  // One failed spawn sets the flag, so later calls go straight to the plain object instead of
  // trying, and logging, the same template for every placeholder.
  if (!placeholderTemplateMissing_) {
    o = Rt().Spawn(placeholderTemplate, parent);  // logs what is wrong when it fails
    placeholderTemplateMissing_ = o == nullptr;
  }
  if (!o) o = Rt().CreateObject("Placeholder", parent);
  Placeholder* p = o->Get<Placeholder>();
  if (!p) {
    engine::Log::Error("placeholder template '" + placeholderTemplate +
                       "' carries no Placeholder component; a plain one is added");
    p = o->Add<Placeholder>();
  }
  const VoxelPos cell = VoxelOfChunk(chunkPos, index);
  const engine::Vec3 base = parent ? parent->WorldPosition() : engine::Vec3{};
  // The local position is the cell's centre relative to the parent: a centre at 20.5 under a
  // parent at 16 gives 4.5. Only the parent's position is taken off, so this relies on a parent
  // without rotation or scale.
  o->transform.localPosition = ToScene(VoxelCentre(cell)) - base;
  p->hasChunk = true;
  p->chunkPosition = chunkPos;
  p->voxelIndex = index;
  const Voxel v = chunk->Get(index);
  p->resistancePointsLeft = v.HasContent() ? catalogue().Get(v.type).resistance : 0;
  if (v.Content() == VoxelContent::Model) {
    const VoxelType& type = catalogue().Get(v.type);
    p->bounds = {type.modelCentre, type.modelSize};
  }
  placeholders_[key] = p;
  return p;
}

// Unlike GetPlaceholder this neither creates nor erases, so const code such as the ray test can
// call it for any cell.
const Placeholder* VoxelWorld::FindPlaceholder(ChunkPos chunkPos, int index) const {
  const auto it = placeholders_.find(PlaceholderKey{chunkPos, index});
  if (it == placeholders_.end()) return nullptr;
  const Placeholder* p = it->second.Get();
  return p && !p->Owner().IsDestroyPending() ? p : nullptr;
}

size_t VoxelWorld::PlaceholderCount() const {
  size_t n = 0;
  // An entry can outlive its placeholder until GetPlaceholder next asks for that cell, so the
  // map's size could be too high.
  for (const auto& [key, ref] : placeholders_)
    n += ref ? 1 : 0;
  return n;
}

Placeholder* VoxelWorld::MakeLoose(VoxelPos pos, float duration) {
  if (!BlocksMovement(world().VoxelAt(pos))) return nullptr;
  // The duration and the result pass through members because OnLoosened gets only the removal
  // record. lastLoose_ is emptied first so that an earlier loose voxel is never returned for this
  // call, and the duration goes back to 0 afterwards so it cannot leak into a later one.
  pendingLooseDuration_ = duration;
  lastLoose_.Reset();
  const bool ok = voxel::MakeLoose(world(), pos);
  pendingLooseDuration_ = 0;
  return ok ? lastLoose_.Get() : nullptr;
}

void VoxelWorld::OnLoosened(const RemovedVoxel& r) {
  const PlaceholderKey key{ChunkOf(r.pos), LocalIndexOf(r.pos)};
  Placeholder* p = GetPlaceholder(key.chunk, key.index, true);
  if (!p) return;
  // Without this the flying body would still be found as the placeholder of its old cell, and a
  // voxel placed there later would share it.
  placeholders_.erase(key);  // it leaves its cell
  p->dynamic = true;
  p->looseVoxel = r.voxel;
  p->looseTint = r.tint;
  p->crackVisible = false;
  engine::Object& o = p->Owner();
  // The position is read while the object still has its parent. Once it is a root, its local
  // position is its scene position, so writing the value back keeps it from jumping.
  const engine::Vec3 at = o.WorldPosition();
  o.SetParent(nullptr);  // a root, so the floating origin moves it with the rest
  o.transform.localPosition = at;
  RigidBody* rb = o.Get<RigidBody>();
  if (!rb) rb = o.Add<RigidBody>();
  rb->shape = BodyShape::Box;
  rb->size = {kLooseSize, kLooseSize, kLooseSize};
  p->rb = rb;
  // A collapse uses the world's own looseDuration, other causes the value MakeLoose left. Zero or
  // less sets no timer.
  const float duration = r.cause == RemovalCause::Collapse ? looseDuration : pendingLooseDuration_;
  if (duration > 0) p->SetCancelDynamic(duration);
  std::erase_if(loose_, [](const engine::Ref<Placeholder>& l) { return !l; });
  loose_.push_back(p);
  lastLoose_ = p;
}

bool VoxelWorld::ReturnLoose(Placeholder& p) {
  if (!p.dynamic) return false;
  const engine::Vec3d where = ToWorld(p.Owner().WorldPosition());
  // The voxel is written back before anything is torn down, so when the world refuses it the body
  // stays loose and the call can be repeated.
  if (!voxel::ReturnLoose(world(), where, p.looseVoxel, p.looseTint)) return false;
  // Cleared before the destruction so that a second call on the same placeholder stops at the
  // first test and cannot place the voxel twice.
  p.dynamic = false;
  std::erase_if(loose_, [&](const engine::Ref<Placeholder>& l) { return !l || l.Get() == &p; });
  Rt().Destroy(&p.Owner());
  return true;
}

void VoxelWorld::ForEachMovingObject(const std::function<void(const MovingObject&)>& visit) const {
  for (const RigidBody* b : RigidBody::All()) {
    const engine::Object& o = b->Owner();
    // The list of bodies is shared by all runtimes in the process; those of another runtime are
    // skipped.
    if (&o.Rt() != &Rt()) continue;
    MovingObject m;
    m.object = &o;
    m.position = ToWorld(o.WorldPosition());
    m.halfExtents = b->HalfExtents();
    m.sphere = b->shape == BodyShape::Sphere;
    if (const Placeholder* p = o.Get<Placeholder>(); p && p->dynamic) {
      m.colour = Multiply(catalogue().Get(p->looseVoxel.type).color, p->looseTint);
      m.voxelType = p->looseVoxel.type;
    }
    visit(m);
  }
}

void VoxelWorld::ForEachCrackedVoxel(const std::function<void(VoxelPos, float)>& visit) const {
  for (const auto& [key, ref] : placeholders_) {
    if (const Placeholder* p = ref.Get(); p && p->crackVisible) {
      visit(VoxelOfChunk(key.chunk, key.index), p->crackAmount);
    }
  }
}

void VoxelWorld::ForEachModelVoxel(
    const std::function<void(VoxelPos, const VoxelType&)>& visit) const {
  for (const auto& [chunk, cells] : modelCells_) {
    const Chunk* c = world().FindChunk(chunk);
    // The list of model cells may name a chunk that is not present, and its types could not be
    // read.
    if (!c) continue;
    for (uint16_t index : cells)
      visit(VoxelOfChunk(chunk, index), catalogue().Get(c->Get(index).type));
  }
}

void VoxelWorld::PlayDestructionSound(std::string_view sound, engine::Vec3 scenePosition) {
  effects_.Sound(std::string(sound), ToWorld(scenePosition));
}

// --- Items

void VoxelWorld::ItemsChanged() {
  // The cast gives null both when there is no UI and when the game uses one of its own, so only
  // the default UI is refreshed here.
  if (auto* ui = dynamic_cast<DefaultWorldUi*>(WorldUi::Current())) ui->RefreshItemLine();
}

bool VoxelWorld::AddInventoryItem(ItemDefinition* item, float quantity) {
  const bool ok = items_.AddInventoryItem(item, quantity);
  if (ok) ItemsChanged();
  return ok;
}

std::optional<InventoryItem> VoxelWorld::ConsumeSelectedUnit() {
  // The refresh is passed in rather than called afterwards, so the item line already shows the
  // lowered quantity when the unitConsumed hook runs.
  return items_.ConsumeSelectedUnit(Hooks(), [this] { ItemsChanged(); });
}

bool VoxelWorld::ConsumeItem(ItemDefinition& item, float amount) {
  const bool ok = items_.ConsumeItem(item, amount, Hooks());
  if (ok) ItemsChanged();
  return ok;
}

bool VoxelWorld::SelectItem(int index) {
  if (!items_.Select(index)) return false;
  ItemsChanged();
  if (WorldUi* ui = WorldUi::Current()) {
    ui->LoadInventory();
    ui->UpdateSelect();
  }
  return true;
}

}  // namespace voxel
