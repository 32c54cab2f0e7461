// The player's build action: the selected item used at the aim, by its category.
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/box_motion.h"
#include "platform/voxel/default_world_ui.h"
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
  // An id is only meaningful in the catalogue that issued it, so comparing addresses proves that
  // the definition sits in this one. Without that check, a definition from another catalogue could
  // select an unrelated voxel that happens to share its number; such a definition is matched by
  // name instead.
  if (id != kAir && id < catalogue.Size() && &catalogue.Get(id) == item.voxelType) return id;
  return catalogue.IdOf(item.voxelType->name);  // a definition made against another catalogue
}

// The cells a model spans, relative to its anchor: the box from `lo` to `hi`, both included.
void ModelBox(const ModelDefinition& model, VoxelPos& lo, VoxelPos& hi) {
  // Starting from a real cell keeps the box from stretching to the anchor when no cell lies there:
  // offsets (1,0,0) and (3,2,0) give lo (1,0,0) and hi (3,2,0). A model without cells gets the
  // single cell at the anchor.
  lo = hi = model.cells.empty() ? VoxelPos{} : model.cells.front().offset;
  for (const ModelCell& c : model.cells) {
    lo = {std::min(lo.x, c.offset.x), std::min(lo.y, c.offset.y), std::min(lo.z, c.offset.z)};
    hi = {std::max(hi.x, c.offset.x), std::max(hi.y, c.offset.y), std::max(hi.z, c.offset.z)};
  }
}

engine::Vec3d Corner(VoxelPos p) {  // the cell's lowest corner
  return {double(p.x), double(p.y), double(p.z)};
}

// What placing the item sounds like: its own use sound, else its voxel's.
const std::string& UseSound(const ItemDefinition& item, const VoxelType& type) {
  return item.useSound.empty() ? type.pickupSound : item.useSound;
}

void ShowNotice(std::string text) {
  if (DefaultWorldUi* ui = DefaultWorldUi::Current()) ui->ShowStatus(std::move(text));
}

}  // namespace

// Reads the flags left by the last CheckPreview, so the answer is only as fresh as that check;
// BuildModel calls UpdatePreview first for this reason.
bool ModelPreview::Fits() const {
  if (enclosesPlayer) return false;
  for (uint8_t b : blocked)
    if (b) return false;
  return true;
}

// Both result members are cleared before anything can return, so a press that does nothing never
// leaves the previous outcome or cell behind. The handlers set lastBuildCell_ themselves, and a
// throw leaves it empty.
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
  // A hit with a zero normal has no face to build against, so it counts as no aim at all.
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
  effects_.Sound(UseSound(item, catalogue().Get(*type)), VoxelCentre(aim->adjacent));
  lastBuildCell_ = aim->adjacent;
  return BuildOutcome::VoxelPlaced;
}

BuildOutcome VoxelWorld::AttachTorch(ItemDefinition& item) {
  const std::optional<VoxelRayHit> aim = Aim();
  if (!aim || aim->normal == VoxelPos{}) return BuildOutcome::Nothing;
  std::optional<VoxelTypeId> type = TypeOf(item, catalogue());
  // A torch item whose voxel cannot be resolved falls back to the catalogue's voxel named "torch";
  // a plain voxel item has no such fallback.
  if (!type) type = catalogue().IdOf("torch");
  if (!type) {
    engine::Log::Warning("build: torch item '" + item.name + "' names no voxel of this world");
    return BuildOutcome::Nothing;
  }
  const Voxel there = world().VoxelAt(aim->adjacent);
  // Liquid gives way to a torch, while other content, including another torch, keeps its cell.
  if ((there.HasContent() && !there.IsLiquid()) || player_.Occupies(aim->adjacent)) {
    return BuildOutcome::Nothing;
  }
  if (!world().PlaceVoxel(aim->adjacent, type, Color32::White(), true))
    return BuildOutcome::Nothing;
  // The unit is taken only once the torch stands, so a refused placement costs nothing. Build mode
  // never uses up torches.
  if (!items_.player.buildMode) ConsumeSelectedUnit();
  effects_.Sound(UseSound(item, catalogue().Get(*type)), VoxelCentre(aim->adjacent));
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
  // A template that brings its own body keeps its shape; the small sphere is only for templates
  // without one.
  if (!rb) {
    rb = o->Add<RigidBody>();
    rb->shape = BodyShape::Sphere;
    rb->radius = 0.2f;
  }
  // The lift is added on top of the aimed speed: with throwSpeed 10, a level throw starts at 10
  // forward and 2 up, and one aimed straight up starts at 12.
  rb->velocity = forward * throwSpeed + engine::Vec3{0, kThrowLift, 0};
  effects_.Sound(item.useSound, camera_.position);
  return BuildOutcome::Thrown;
}

// Building a model takes two presses. The first puts up the preview and costs nothing; a later one
// places the model if it fits and is in view, or else refuses and keeps the preview. While a timed
// build is running every press is ignored, because timedBuild_ holds a single site.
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
    // The empty list and the false flag are placeholders; FitPreview fills them and may also move
    // the anchor, which is why the lines below read the anchor back from the preview.
    preview_ = ModelPreview{&item, aim->adjacent, std::move(*model), {}, false};
    FitPreview(*preview_, aim->adjacent);
    lastBuildCell_ = preview_->anchor;
    effects_.Sound(previewSound, VoxelCentre(preview_->anchor));
    if (Hooks().modelBuild) Hooks().modelBuild(item);
    return BuildOutcome::PreviewShown;
  }
  UpdatePreview();  // where the player aims now
  if (!preview_->Fits()) {
    // The preview stays up, so the player can look for a place where it fits.
    lastBuildCell_ = preview_->anchor;
    ShowNotice(preview_->enclosesPlayer ? "Step back: the model would close you in"
                                        : "The model does not fit here");
    effects_.Sound(refusedSound, camera_.position);
    return BuildOutcome::PreviewRefused;
  }
  lastBuildCell_ = preview_->anchor;
  // Only a preview the player can see is placed: any part of its box in view will do, as its
  // anchor (a corner, or the cell pushed beside the feet) is often off screen when the player
  // looks steeply down at it.
  if (!PreviewInView(*preview_)) {
    ShowNotice("Look at the model to place it");
    effects_.Sound(refusedSound, camera_.position);
    return BuildOutcome::PreviewRefused;
  }
  // Moving the value out does not empty the optional, so the reset is what ends the preview.
  // Without it the next press would find a preview with a moved-from model.
  ModelPreview shown = std::move(*preview_);
  preview_.reset();
  BuildOutcome outcome;
  // Handling zero and negative durations here also keeps AdvanceTimedBuild from dividing by them.
  if (item.buildDuration <= 0) {
    PlaceModelCells(shown.model, shown.anchor, 0, shown.model.cells.size());
    outcome = BuildOutcome::ModelPlaced;
  } else {
    VoxelPos lo, hi;
    // The box must be measured before the model is moved into the timed build below. The anchor
    // stays readable in shown afterwards, and the sound still needs it.
    ModelBox(shown.model, lo, hi);
    timedBuild_ = TimedBuild{&item,
                             shown.anchor,
                             std::move(shown.model),
                             Rt().Time().time,
                             double(item.buildDuration),
                             0,
                             lo,
                             hi};
    outcome = BuildOutcome::ModelBuildStarted;
  }
  ConsumeSelectedUnit();
  effects_.Sound(item.useSound, VoxelCentre(shown.anchor));
  // The same hook already ran when the preview appeared, so one completed purchase of a model
  // calls it twice.
  if (Hooks().modelBuild) Hooks().modelBuild(item);
  return outcome;
}

bool VoxelWorld::PreviewInView(const ModelPreview& preview) const {
  VoxelPos lo, hi;
  ModelBox(preview.model, lo, hi);
  const engine::Vec3 min = ToScene(Corner(preview.anchor + lo));
  // hi names the last cell itself, so one is added to reach its far side: cells 0 to 2 span 0 to
  // 3.
  const engine::Vec3 max = ToScene(Corner(preview.anchor + hi + VoxelPos{1, 1, 1}));
  return ViewFrustum().IntersectsBox(min, max);
}

void VoxelWorld::FitPreview(ModelPreview& preview, VoxelPos aimed) const {
  VoxelPos lo, hi;
  ModelBox(preview.model, lo, hi);
  VoxelPos a = aimed;
  if (player_.Overlaps(a + lo, a + hi)) {
    // Pushed away along the way the player looks, until its box clears the player's.
    const engine::Vec3 f = camera_.Forward();
    const engine::Vec3d c = player_.Centre();
    auto first = [](double v) { return static_cast<int64_t>(std::floor(v)); };
    // The last cell is found with ceil minus one so that merely touching a boundary does not
    // count: an edge at 11.0 gives cell 10, where floor would give 11.
    auto last = [](double v) { return static_cast<int64_t>(std::ceil(v)) - 1; };
    // Only the horizontal axis the player faces more is changed, and the height stays as aimed.
    // With the player's centre at x 10.5 and a half width of 0.4, he fills cell 10: facing +x, a
    // model with lo.x 0 is anchored at 11; facing -x, one with hi.x 2 is anchored at 7 and covers
    // 7 to 9.
    if (std::fabs(f.x) >= std::fabs(f.z)) {
      a.x = f.x >= 0 ? last(c.x + Player::kHalfSize.x) + 1 - lo.x
                     : first(c.x - Player::kHalfSize.x) - 1 - hi.x;
    } else {
      a.z = f.z >= 0 ? last(c.z + Player::kHalfSize.z) + 1 - lo.z
                     : first(c.z - Player::kHalfSize.z) - 1 - hi.z;
    }
  }
  preview.anchor = a;
  // The check has to follow the push, since the new anchor may lie among solid cells.
  CheckPreview(preview);
}

void VoxelWorld::CheckPreview(ModelPreview& preview) const {
  VoxelPos lo, hi;
  ModelBox(preview.model, lo, hi);
  // This tests the whole box, gaps included, so a hollow model around the player is refused even
  // if none of its cells touches him.
  preview.enclosesPlayer = player_.Overlaps(preview.anchor + lo, preview.anchor + hi);
  // Entries run parallel to the model's cells, by index, and are cleared on each check.
  preview.blocked.assign(preview.model.cells.size(), 0);
  for (size_t i = 0; i < preview.model.cells.size(); ++i) {
    const VoxelPos cell = preview.anchor + preview.model.cells[i].offset;
    const Voxel v = world().VoxelAt(cell);
    preview.blocked[i] = (v.HasContent() && !v.IsLiquid()) || player_.Occupies(cell);
  }
}

void VoxelWorld::UpdatePreview() {
  if (!preview_) return;
  const std::optional<VoxelRayHit> aim = Aim();
  if (aim && !(aim->normal == VoxelPos{})) {
    FitPreview(*preview_, aim->adjacent);
  } else {
    CheckPreview(*preview_);  // it stays, but the player may have moved
  }
}

// Tries one exit beyond each side of the site at the player's present height and takes the nearest
// that is free of solid cells. Returns false, without moving the player, when all four are
// obstructed.
bool VoxelWorld::MoveOutOfSite(VoxelPos lo, VoxelPos hi) {
  const engine::Vec3d c = player_.Centre();
  const engine::Vec3 half = Player::kHalfSize;
  // The gap leaves the player clear of the site instead of flush with it: for lo.x 4 and a half
  // width of 0.3 the centre goes to 3.65 and the near edge to 3.95.
  constexpr double kGap = 0.05;
  const engine::Vec3d exits[4] = {{double(lo.x) - half.x - kGap, c.y, c.z},
                                  {double(hi.x + 1) + half.x + kGap, c.y, c.z},
                                  {c.x, c.y, double(lo.z) - half.z - kGap},
                                  {c.x, c.y, double(hi.z + 1) + half.z + kGap}};
  const engine::Vec3d* best = nullptr;
  double bestDistance = 0;
  for (const engine::Vec3d& e : exits) {
    if (BoxOverlapsSolid(world().chunks(), e, half)) continue;
    // Each exit differs from the centre along one axis only, so this sum is the true distance. On
    // a tie the earlier exit wins.
    const double d = std::fabs(e.x - c.x) + std::fabs(e.z - c.z);
    if (!best || d < bestDistance) best = &e, bestDistance = d;
  }
  if (!best) return false;
  // The exits are box centres, while Teleport is given the bottom of the box, hence the half
  // height taken off.
  player_.Teleport({best->x, best->y - half.y, best->z});
  ShowNotice("You were moved out of the building site");
  return true;
}

void VoxelWorld::PlaceModelCells(const ModelDefinition& model, VoxelPos anchor, size_t from,
                                 size_t to) {
  EditBatch batch(world());  // each chunk is rebuilt once for the whole group
  // The range excludes `to` and is cut off at the model's last cell.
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
  // Cells appear in list order in proportion to elapsed time: 10 cells over 4 seconds give 2 after
  // 1 second. From t = 1 on the full count is used directly, so rounding cannot hold back the last
  // cell.
  const size_t target = t >= 1 ? n : std::min(n, static_cast<size_t>(double(n) * t));
  if (target > b.placed) {
    // A player who walked into the site is put outside it first; with no way out the build
    // waits.
    if (player_.Overlaps(b.anchor + b.lo, b.anchor + b.hi) &&
        !MoveOutOfSite(b.anchor + b.lo, b.anchor + b.hi)) {
      // b.placed is unchanged and the clock keeps running, so once the site is clear the next call
      // places everything that fell due meanwhile.
      return;
    }
    PlaceModelCells(b.model, b.anchor, b.placed, target);
    b.placed = target;
  }
  if (b.placed < n) return;
  // b refers into timedBuild_, so the item and anchor are copied out before the reset destroys
  // them. Resetting before the hook means that it already finds the build finished.
  ItemDefinition* item = b.item;
  const VoxelPos anchor = b.anchor;
  timedBuild_.reset();
  if (Hooks().modelBuildFinished) Hooks().modelBuildFinished(*item, anchor);
}

}  // namespace voxel
