// The player's build action: the selected item used at the aim, by its category.
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/rigid_body.h"
#include "platform/voxel/voxel_world.h"

namespace voxel {

namespace {

constexpr float kThrowStart = 0.8f;  // in front of the eye, so the item clears the player
constexpr float kThrowLift = 2.0f;   // upwards, so a throw arcs

// The item's voxel type in this world's catalogue; none when the item names none of it.
std::optional<VoxelTypeId> TypeOf(const ItemDefinition& item, const VoxelCatalogue& catalogue) {
  if (!item.voxelType) return std::nullopt;
  const VoxelTypeId id = item.voxelType->id;
  if (id != kAir && id < catalogue.Size() && &catalogue.Get(id) == item.voxelType) return id;
  return catalogue.IdOf(item.voxelType->name);  // a definition made against another catalogue
}

}  // namespace

BuildOutcome VoxelWorld::Build() {
  lastBuildCell_.reset();
  lastBuild_ = BuildOutcome::Nothing;
  InventoryItem* entry = items_.player.Selected();
  if (!entry || !entry->item || !(entry->quantity > 0)) return lastBuild_;
  ItemDefinition& item = *entry->item;
  switch (item.category) {
    case ItemCategory::Voxel:
      lastBuild_ = PlaceVoxelItem(item);
      break;
    case ItemCategory::Torch:
      lastBuild_ = AttachTorch(item);
      break;
    case ItemCategory::General:
      lastBuild_ = Throw(item);
      break;
    case ItemCategory::Model:
      lastBuild_ = BuildModel(item);
      break;
  }
  return lastBuild_;
}

BuildOutcome VoxelWorld::PlaceVoxelItem(ItemDefinition& item) {
  const std::optional<VoxelRayHit> aim = Aim();
  if (!aim || aim->normal == VoxelPos{}) return BuildOutcome::Nothing;
  const std::optional<VoxelTypeId> type = TypeOf(item, catalogue());
  if (!type) {
    engine::Log::Warning("build: voxel item '" + item.name + "' names no voxel of this world");
    return BuildOutcome::Nothing;
  }
  if (player_.Occupies(aim->adjacent)) return BuildOutcome::Nothing;  // not inside the player
  if (!items_.player.buildMode) ConsumeSelectedUnit();
  if (!world().PlaceVoxel(aim->adjacent, type, Color32::White(), true))
    return BuildOutcome::Nothing;
  effects_.Sound(item.useSound.empty() ? catalogue().Get(*type).pickupSound : item.useSound,
                 VoxelCentre(aim->adjacent));
  lastBuildCell_ = aim->adjacent;
  return BuildOutcome::VoxelPlaced;
}

BuildOutcome VoxelWorld::AttachTorch(ItemDefinition& item) {
  const std::optional<VoxelRayHit> aim = Aim();
  if (!aim || aim->normal == VoxelPos{}) return BuildOutcome::Nothing;
  std::optional<VoxelTypeId> type = TypeOf(item, catalogue());
  if (!type) type = catalogue().IdOf("torch");
  if (!type) {
    engine::Log::Warning("build: torch item '" + item.name + "' names no voxel of this world");
    return BuildOutcome::Nothing;
  }
  const Voxel there = world().VoxelAt(aim->adjacent);
  if ((there.HasContent() && !there.IsLiquid()) || player_.Occupies(aim->adjacent)) {
    return BuildOutcome::Nothing;
  }
  if (!world().PlaceVoxel(aim->adjacent, type, Color32::White(), true))
    return BuildOutcome::Nothing;
  if (!items_.player.buildMode) ConsumeSelectedUnit();
  effects_.Sound(item.useSound, VoxelCentre(aim->adjacent));
  lastBuildCell_ = aim->adjacent;
  return BuildOutcome::TorchAttached;
}

BuildOutcome VoxelWorld::Throw(ItemDefinition& item) {
  const engine::Blueprint* bp =
      item.itemTemplate.empty() ? nullptr : Rt().GetContent().Template(item.itemTemplate);
  if (!bp) {
    engine::Log::Warning("throw: item '" + item.name + "' has no object template to throw");
    return BuildOutcome::Nothing;
  }
  ConsumeSelectedUnit();
  engine::Object* o = Rt().Spawn(*bp, nullptr);
  if (!o) return BuildOutcome::Nothing;  // Spawn logged why
  const engine::Vec3 forward = camera_.Forward();
  o->transform.localPosition = ToScene(camera_.position) + forward * kThrowStart;
  RigidBody* rb = o->Get<RigidBody>();
  if (!rb) {
    rb = o->Add<RigidBody>();
    rb->shape = BodyShape::Sphere;
    rb->radius = 0.2f;
  }
  rb->velocity = forward * throwSpeed + engine::Vec3{0, kThrowLift, 0};
  effects_.Sound(item.useSound, camera_.position);
  return BuildOutcome::Thrown;
}

BuildOutcome VoxelWorld::BuildModel(ItemDefinition& item) {
  if (timedBuild_) return BuildOutcome::Nothing;
  if (preview_ && preview_->item != &item) preview_.reset();  // another model was chosen
  if (!preview_) {
    const std::optional<VoxelRayHit> aim = Aim();
    if (!aim || aim->normal == VoxelPos{}) return BuildOutcome::Nothing;
    std::string error;
    std::optional<ModelDefinition> model =
        LoadModel(Rt().GetContent(), item.model, catalogue(), &error);
    if (!model) {
      engine::Log::Warning("build: item '" + item.name + "': " + error);
      return BuildOutcome::Nothing;
    }
    preview_ = ModelPreview{&item, aim->adjacent, std::move(*model)};
    lastBuildCell_ = aim->adjacent;
    if (Hooks().modelBuild) Hooks().modelBuild(item);
    return BuildOutcome::PreviewShown;
  }
  ModelPreview shown = std::move(*preview_);
  preview_.reset();
  lastBuildCell_ = shown.anchor;
  const engine::Vec3 vp = WorldToViewport(VoxelCentre(shown.anchor));
  if (!(vp.z > 0) || vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1) {
    return BuildOutcome::PreviewRefused;
  }
  BuildOutcome outcome;
  if (item.buildDuration <= 0) {
    PlaceModelCells(shown.model, shown.anchor, 0, shown.model.cells.size());
    outcome = BuildOutcome::ModelPlaced;
  } else {
    timedBuild_ = TimedBuild{&item, shown.anchor, std::move(shown.model), Rt().Time().time,
                             double(item.buildDuration)};
    outcome = BuildOutcome::ModelBuildStarted;
  }
  ConsumeSelectedUnit();
  effects_.Sound(item.useSound, VoxelCentre(shown.anchor));
  if (Hooks().modelBuild) Hooks().modelBuild(item);
  return outcome;
}

void VoxelWorld::PlaceModelCells(const ModelDefinition& model, VoxelPos anchor, size_t from,
                                 size_t to) {
  EditBatch batch(world());  // each chunk is rebuilt once for the whole group
  for (size_t i = from; i < to && i < model.cells.size(); ++i) {
    const ModelCell& c = model.cells[i];
    world().PlaceVoxel(anchor + c.offset, c.type, c.tint, true);
  }
}

void VoxelWorld::AdvanceTimedBuild() {
  if (!timedBuild_) return;
  TimedBuild& b = *timedBuild_;
  const size_t n = b.model.cells.size();
  const double t = (Rt().Time().time - b.start) / b.duration;
  const size_t target = t >= 1 ? n : std::min(n, static_cast<size_t>(double(n) * t));
  if (target > b.placed) {
    PlaceModelCells(b.model, b.anchor, b.placed, target);
    b.placed = target;
  }
  if (b.placed < n) return;
  ItemDefinition* item = b.item;
  const VoxelPos anchor = b.anchor;
  timedBuild_.reset();
  if (Hooks().modelBuildFinished) Hooks().modelBuildFinished(*item, anchor);
}

}  // namespace voxel
