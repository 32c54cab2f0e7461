// The world component's life: building the world, the frame (player, camera, origin,
// streaming, start-up wait, physics, navigation), chunk objects, saving and loading.
#include "platform/voxel/voxel_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/rect_layout.h"
#include "platform/engine/ui/ui_root.h"
#include "platform/voxel/box_motion.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/flat_terrain.h"
#include "platform/voxel/nav_agent.h"
#include "platform/voxel/rigid_body.h"
#include "platform/voxel/save_name.h"

namespace voxel {

namespace {

// The calling thread's processor time: what a step cost itself, without the time a loaded
// machine gave to other threads meanwhile. 0 where there is no such clock.
double ThreadCpuMilliseconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
#endif
  return 0;
}

constexpr int kUnloadEveryFrames = 120;
constexpr int kUnloadMargin = 2;          // chunks kept beyond the view distance
constexpr int64_t kSpawnSearch = 64;      // columns around the spawn searched for dry land
constexpr int kMaxViewDistance = 32;      // chunks; the view sphere then holds some 137000
constexpr float kFootstepVolume = 0.45f;  // below the actions', which the player means to hear

SaveResult Refused(std::string message) {
  return {false, std::move(message)};
}

}  // namespace

// --- Life

WorldControls* CurrentWorldControls() {
  return VoxelWorld::Current();
}

const WorldView* CurrentWorldView() {
  return VoxelWorld::Current();
}

void VoxelWorld::OnCreate() {
  services_ = WorldServices::Of(Rt());
  if (!Needs(services_, "world services")) return;
  services_->world.Reset(this);
  startTime_ = Rt().Time().time;
  BuildWorld();
  services_->items = &items_.player;
}

void VoxelWorld::BuildWorld() {
  session_ = std::make_shared<WorldSession>();
  session_->worldName = worldName;
  session_->saves = WorldSaves(services_->savesFolder);
  session_->saveFileName = OpenWorldAtStart();
  session_->services = services_;
  LoadCatalogue();
  MakeTerrain();
  LoadItems();
  LoadStartSave();
  PlaceAtSpawn();
  StartStreaming();
  if (session_->saveLoaded) session_->MarkSaved();
}

std::string VoxelWorld::OpenWorldAtStart() const {
  const engine::PreferenceStore* prefs = Rt().Prefs();
  const std::string open = prefs ? prefs->GetString(OpenWorldKey()) : std::string();
  std::error_code ec;
  if (!IsValidSaveName(open) || session_->saves.folder().empty()) return worldName;
  // A world whose save has gone (removed by hand) leaves the world's own save open instead.
  if (!std::filesystem::exists(session_->saves.PathOf(open), ec)) {
    engine::Log::Warning("voxel world: the world open last, " + open + ", has no save; " +
                         worldName + " opens instead");
    return worldName;
  }
  return open;
}

void VoxelWorld::RecordOpenWorld() {
  engine::PreferenceStore* prefs = Rt().Prefs();
  if (!prefs || prefs->GetString(OpenWorldKey()) == session_->saveFileName) return;
  if (!prefs->SetString(OpenWorldKey(), session_->saveFileName)) {
    notice_ =
        "Which world is open could not be stored: the next start opens " +
        (prefs->GetString(OpenWorldKey()).empty() ? worldName : prefs->GetString(OpenWorldKey())) +
        ".";
    engine::Log::Error("voxel world: " + notice_);
  }
}

std::string VoxelWorld::SaveBeforeLeaving() {
  const SaveResult r = session_->SaveOpen();
  return r ? std::string()
           : "the open world " + session_->saveFileName + " could not be saved first (" + r.error +
                 ")";
}

void VoxelWorld::LoadCatalogue() {
  std::string error;
  const std::filesystem::path folder =
      std::filesystem::path(Rt().GetContent().Root()) / voxelFolder;
  if (std::optional<VoxelCatalogue> c = VoxelCatalogue::LoadFolder(folder, &error)) {
    session_->catalogue = std::move(*c);
  } else {
    // The session keeps its default catalogue, and start-up goes on without an exception.
    engine::Log::Error("voxel world: " + error + "; the world holds air only");
  }
}

// An unknown terrain name falls through to the hills branch. When the catalogue lacks the needed
// types, the generator stays null and the world is still created, so the rest of start-up has
// something to work on.
void VoxelWorld::MakeTerrain() {
  std::string error;
  std::unique_ptr<ChunkGenerator> generator;
  if (terrain != "hills" && terrain != "flat") {
    engine::Log::Error("voxel world: unknown terrain '" + terrain + "'; hills are made instead");
  }
  if (std::optional<TerrainTypes> types = TerrainTypes::From(session_->catalogue, &error)) {
    if (terrain == "flat") {
      generator = std::make_unique<FlatTerrain>(*types, flatHeight);
      flat_ = true;
    } else {
      auto hills = std::make_unique<PerlinTerrain>(
          *types, LevelArea::Spanning(levelTop, levelFrom.x, levelFrom.y, levelTo.x, levelTo.y,
                                      levelBlend));
      // The plain pointer is taken before the move hands ownership to the world; SpawnPoint asks
      // it for surface heights.
      hills_ = hills.get();
      generator = std::move(hills);
    }
  } else {
    engine::Log::Error("voxel world: no terrain (" + error + ")");
  }
  // Going through 32 bits keeps a negative seed from being sign-extended: -1 becomes 4294967295,
  // not the largest 64-bit value.
  session_->world = std::make_unique<World>(session_->catalogue, std::move(generator),
                                            static_cast<uint64_t>(static_cast<uint32_t>(seed)));
  damage_ = std::make_unique<VoxelDamage>(world());
  WireWorld();
  // The session can outlive this component, so this callback holds a pointer that OnDestroying has
  // to clear.
  session_->readPlace = [this](PlayerPlace& place) { ReadPlace(place); };
}

void VoxelWorld::LoadItems() {
  items_.defaultQuantity = startingQuantity;
  items_.player.buildMode = buildMode;
  items_.Load(catalogue(), worldName, Hooks());
}

void VoxelWorld::LoadStartSave() {
  const std::string& open = session_->saveFileName;
  if (!loadSaveAtStart || !IsValidSaveName(open) || session_->saves.folder().empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(session_->saves.PathOf(open), ec)) return;
  if (SaveResult r = Load(open, true); !r) {
    notice_ = "The saved world was refused (" + r.error + "); a fresh world starts instead.";
    engine::Log::Error("voxel world: " + notice_);
  }
}

void VoxelWorld::PlaceAtSpawn() {
  if (!RestorePlace(startPlace_)) player_.Teleport(SpawnPoint());
  origin().SetPivot(player_.position);
  camera_.position = player_.Eye();
}

void VoxelWorld::StartStreaming() {
  if (services_->viewDistance > 0) viewDistance = services_->viewDistance;
  if (services_->fieldOfView > 0) camera_.fovYDegrees = services_->fieldOfView;
  if (viewDistance > kMaxViewDistance || viewDistance < 0) {
    engine::Log::Warning("voxel world: view distance " + std::to_string(viewDistance) +
                         " is cut to 0.." + std::to_string(kMaxViewDistance));
    viewDistance = std::clamp(viewDistance, 0, kMaxViewDistance);
  }
  StartStreamer();
  // Chunks beyond the view are never meshed, so the wait covers at most the view.
  const int r = std::clamp(startRadius, 0, viewDistance);
  for (int cy = -r; cy <= r; ++cy)
    for (int cz = -r; cz <= r; ++cz)
      for (int cx = -r; cx <= r; ++cx)
        if (cx * cx + cy * cy + cz * cz <= r * r) startOffsets_.push_back({cx, cy, cz});
}

engine::Vec3d VoxelWorld::SpawnPoint() const {
  const int64_t x0 = static_cast<int64_t>(std::floor(spawn.x));
  const int64_t z0 = static_cast<int64_t>(std::floor(spawn.z));
  // flatHeight is the first cell of air, so it is also the height of the feet.
  if (flat_) return {spawn.x, double(flatHeight), spawn.z};
  if (!hills_) return {spawn.x, 1.0, spawn.z};
  // The nearest dry column, ring by ring, so the player does not start under water.
  for (int64_t r = 0; r <= kSpawnSearch; ++r) {
    for (int64_t dz = -r; dz <= r; ++dz) {
      for (int64_t dx = -r; dx <= r; ++dx) {
        // Cells inside the ring were tried at a smaller r. For r = 1 this skips the middle cell
        // and leaves eight.
        if (std::max(std::llabs(dx), std::llabs(dz)) != r) continue;
        const int h = hills_->SurfaceHeight(world().seed(), x0 + dx, z0 + dz);
        if (h >= hills_->SeaLevel()) {
          // The fraction of the spawn position is kept: x = 10.25 with dx = 3 gives 13.25. The
          // feet go one above the surface cell.
          return {double(x0 + dx) + (spawn.x - double(x0)), h + 1.0,
                  double(z0 + dz) + (spawn.z - double(z0))};
        }
      }
    }
  }
  // No dry column within the search: the player starts on the ground of the spawn column, even if
  // that lies under water.
  return {spawn.x, hills_->SurfaceHeight(world().seed(), x0, z0) + 1.0, spawn.z};
}

void VoxelWorld::WireWorld() {
  World& w = world();
  w.events.chunkAdded = [this](Chunk& c) { OnChunkAdded(c); };
  w.events.chunkMeshed = [](Chunk& c) { c.navReady = true; };
  w.events.chunkRemoved = [this](Chunk& c) { OnChunkRemoved(c); };
  w.events.voxelWritten = [this](VoxelPos p, Voxel before, Voxel after) {
    OnVoxelWritten(p, before, after);
  };
  w.removal.beforeRemoval = [this](const RemovedVoxel& r) { OnBeforeRemoval(r); };
  w.removal.afterRemoval = [this](const RemovedVoxel& r) {
    auto it = placeholders_.find({ChunkOf(r.pos), LocalIndexOf(r.pos)});
    if (it == placeholders_.end()) return;
    if (Placeholder* p = it->second.Get(); p && !p->dynamic) Rt().Destroy(&p->Owner());
    placeholders_.erase(it);
  };
  w.removal.loosened = [this](const RemovedVoxel& r) { OnLoosened(r); };
  w.removal.removed = [&hooks = Hooks()](const RemovedVoxel& r) {
    if (hooks.voxelRemoved) hooks.voxelRemoved(r);
  };
  damage_->damaged = [this](VoxelPos p, const HitResult& h, const AreaDamageOptions& o) {
    OnDamaged(p, h, o);
  };
}

void VoxelWorld::OnDestroying() {
  if (!services_) return;  // inert
  // The session may outlive this component (the UI saves with it); nothing may call back here.
  World& w = world();
  w.events = {};
  w.removal = {};
  ReadPlace(session_->place);  // the world scene's closing save still knows where the player was
  session_->readPlace = nullptr;
  if (damage_) damage_->damaged = nullptr;
  if (services_->items == &items_.player) services_->items = nullptr;
  if (services_->world.Get() == this) services_->world.Reset();
}

// --- The frame

void VoxelWorld::OnFrame() {
  if (!services_) return;  // inert
  ++frames_;
  const engine::FrameTime& time = Rt().Time();
  if (!initialisedRaised_) {
    initialisedRaised_ = true;
    initialised.Invoke();
  }
  if (settlePlayer_) {
    if (const Chunk* c = world().ChunkAt(player_.Centre(), false); c && c->populated) {
      // A load may have put voxels where the player stands: rise to the first free space.
      engine::Vec3d centre = player_.Centre();
      for (int i = 0; i < 256 && BoxOverlapsSolid(world().chunks(), centre, Player::kHalfSize); ++i)
        centre.y = std::floor(centre.y - Player::kHalfSize.y) + 1 + Player::kHalfSize.y;
      player_.Teleport({centre.x, centre.y - Player::kHalfSize.y, centre.z});
      settlePlayer_ = false;
    }
  }
  if (ready_) {
    player_.canFly = items_.player.buildMode;
    player_.Step(world().chunks(), time.deltaTime, gravity);
    PlayerSounds();
  }
  camera_.position = player_.Eye();
  camera_.yawDegrees = player_.yawDegrees;
  camera_.pitchDegrees = player_.pitchDegrees;
  aimRay_ = AimRay();
  // A custom model in the aim gets its placeholder, whose box the aim is tested against.
  if (const std::optional<VoxelRayHit> aim = ready_ ? Aim() : std::nullopt;
      aim && aim->value.Content() == VoxelContent::Model) {
    GetPlaceholder(ChunkOf(aim->voxel), LocalIndexOf(aim->voxel), true);
  }
  // The sounds of the last frame's actions, heard from where the player now stands.
  engine::SoundPlayer& sound = Rt().Sound();
  sound.SetListener(camera_.position, camera_.Forward(), camera_.Rotation().Rotate({0, 1, 0}));
  effects_.PlayNewSounds(sound, soundsHeard_);
  if (const engine::Vec3 shift = origin().Follow(player_.position); !(shift == engine::Vec3{})) {
    ApplyShift(shift);
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  // Generation runs on a worker. A frame loop that keeps running ahead of real time (headless,
  // scripted: its frames come sooner than the game time they step) has time to spare and waits
  // for it within the budget; play in real time, whose frames last their game time, never does.
  const bool quick =
      std::chrono::duration<double>(t0 - lastStream_).count() < 0.75 * time.deltaTime;
  quickFrames_ = quick ? quickFrames_ + 1 : 0;
  lastStream_ = t0;
  const bool ahead = quickFrames_ >= kQuickFramesAhead;
  StreamBudget budget;
  budget.milliseconds = std::max(0.1f, ready_ ? frameBudgetMs : startupBudgetMs);
  budget.waitForGeneration = !ready_ || ahead;
  const double cpu0 = ThreadCpuMilliseconds();
  streamed_ = streamer_->Update(player_.position, budget).complete;
  // While playing: the start-up wait has a budget of its own.
  if (ready_) {
    maxStreamMs_ = std::max(maxStreamMs_,
                            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    maxStreamCpuMs_ = std::max(maxStreamCpuMs_, ThreadCpuMilliseconds() - cpu0);
  }
  if (!ready_ && StartAreaMeshed()) EndStartupWait();

  physics_.Step(services_->bodies, world().chunks(), origin(), time.deltaTime, gravity);
  // A snapshot, kept between frames so that stepping the agents allocates nothing.
  agentSnapshot_.assign(services_->agents.begin(), services_->agents.end());
  for (NavAgent* agent : agentSnapshot_)
    agent->Step(world().chunks(), origin(), time.deltaTime);
  AdvanceTimedBuild();
  if (ready_) UpdatePreview();
  damage_->damageDuration = damageDuration;
  damage_->Recover(time.time);

  if (frames_ % kUnloadEveryFrames == 0) {
    if (const std::optional<VoxelPos> cell = VoxelAtWorld(player_.position)) {
      world().UnloadBeyond(ChunkOf(*cell), std::max(0, viewDistance) + kUnloadMargin);
    }
  }
}

void VoxelWorld::PlayerSounds() {
  if (player_.splashes != splashesHeard_) {
    splashesHeard_ = player_.splashes;
    effects_.Sound(splashSound, player_.position);
  }
  if (player_.footsteps == footstepsHeard_) return;
  footstepsHeard_ = player_.footsteps;
  const engine::Vec3d& feet = player_.position;
  if (const std::optional<VoxelPos> ground = VoxelAtWorld({feet.x, feet.y - 0.05, feet.z})) {
    const VoxelType& type = catalogue().Get(world().VoxelAt(*ground).type);
    if (!type.stepSound.empty()) effects_.Sound(type.stepSound, feet, kFootstepVolume);
  }
}

bool VoxelWorld::StartAreaMeshed() const {
  const std::optional<VoxelPos> cell = VoxelAtWorld(player_.position);
  if (!cell) return true;  // nowhere to wait for
  const ChunkPos centre = ChunkOf(*cell);
  for (const ChunkPos& off : startOffsets_) {
    const Chunk* c = world().FindChunk(centre + off);
    if ((!c || !c->rendered) && InWorld(centre + off)) return false;
  }
  return true;
}

void VoxelWorld::EndStartupWait() {
  // A player put back where a save left it may stand on a roof or in a tunnel: no drop to
  // the top of the column then.
  if (!startPlace_) PutPlayerOnGround();
  ready_ = true;
  startupSeconds_ = Rt().Time().time - startTime_;
  engine::Log::Info("voxel world '" + worldName + "' is ready");
  // The engine's own steps first: its UI hides the initialisation panel and greets the player.
  if (auto* ui = dynamic_cast<DefaultWorldUi*>(WorldUi::Current())) ui->OnWorldReady();
  ready.Invoke();
  if (Hooks().worldReady) Hooks().worldReady();
}

void VoxelWorld::PutPlayerOnGround() {
  const std::optional<VoxelPos> feet = VoxelAtWorld(player_.position);
  if (!feet) return;
  // The highest loaded chunk of the column, then down to its first solid cell.
  constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
  int32_t top = kNone;
  // This walks all loaded chunks, which is acceptable for something done once at the end of the
  // wait.
  world().chunks().ForEach([&](const Chunk& c) {
    const ChunkPos p = c.position();
    if (p.x == ChunkOf(*feet).x && p.z == ChunkOf(*feet).z) top = std::max(top, p.y);
  });
  if (top == kNone) return;
  // Starts at the top cell of the highest chunk and goes down at most 4096 cells below that
  // chunk's base. The 64-bit y keeps the product from overflowing.
  for (int64_t y = int64_t{top} * kChunkSize + kChunkSize - 1; y > int64_t{top} * kChunkSize - 4096;
       --y) {
    const ChunkPos cp = ChunkOf({feet->x, y, feet->z});
    // A gap in the loaded column ends the search and leaves the player where he is, as the ground
    // below the gap is unknown.
    if (!world().FindChunk(cp)) break;
    if (BlocksMovement(world().VoxelAt({feet->x, y, feet->z}))) {
      player_.Teleport({player_.position.x, double(y + 1), player_.position.z});
      return;
    }
  }
}

void VoxelWorld::SetViewDistance(int chunks) {
  chunks = std::clamp(chunks, 0, kMaxViewDistance);
  if (chunks == viewDistance && streamer_) return;
  viewDistance = chunks;
  streamed_ = false;
  if (streamer_) StartStreamer();
}

void VoxelWorld::StartStreamer() {
  streamer_ = std::make_unique<ChunkStreamer>(world(), viewDistance);
  // The columns the unloading keeps, as deep as the view and its border: the maps that find
  // chunks never rehash all of them in one frame while the view fills.
  const double r = viewDistance + kUnloadMargin, kPi = 3.14159265358979;
  const auto held = static_cast<size_t>(kPi * r * r * (2 * viewDistance + 3));
  world().Reserve(held);
  chunkObjects_.reserve(held);
}

// --- Chunk objects and the floating origin

void VoxelWorld::OnChunkAdded(Chunk& chunk) {
  const ChunkPos p = chunk.position();
  engine::Object* o = Rt().CreateObject(
      "Chunk " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z),
      &Owner());
  o->transform.localPosition = ToScene(ChunkOrigin(p)) - Owner().WorldPosition();
  o->Add<ChunkObject>()->position = p;
  chunk.sceneHandle = o;
  chunkObjects_[p] = o;
  std::vector<uint16_t> models;
  if (chunk.IsUniform()) {
    if (chunk.UniformValue().Content() == VoxelContent::Model) {
      for (int i = 0; i < kChunkVolume; ++i)
        models.push_back(static_cast<uint16_t>(i));
    }
  } else {
    const Voxel* v = chunk.Data();
    for (int i = 0; i < kChunkVolume; ++i)
      if (v[i].Content() == VoxelContent::Model) models.push_back(static_cast<uint16_t>(i));
  }
  if (models.empty()) {
    modelCells_.erase(p);
  } else {
    modelCells_[p] = std::move(models);
  }
}

void VoxelWorld::OnVoxelWritten(VoxelPos pos, Voxel before, Voxel after) {
  const bool was = before.Content() == VoxelContent::Model;
  const bool is = after.Content() == VoxelContent::Model;
  if (was == is) return;
  const auto index = static_cast<uint16_t>(LocalIndexOf(pos));
  if (is) {
    modelCells_[ChunkOf(pos)].push_back(index);
    return;
  }
  auto it = modelCells_.find(ChunkOf(pos));
  if (it == modelCells_.end()) return;
  std::erase(it->second, index);
  if (it->second.empty()) modelCells_.erase(it);
}

void VoxelWorld::OnChunkRemoved(Chunk& chunk) {
  const ChunkPos p = chunk.position();
  if (auto it = chunkObjects_.find(p); it != chunkObjects_.end()) {
    if (engine::Object* o = it->second.Get()) Rt().Destroy(o);
    chunkObjects_.erase(it);
  }
  chunk.sceneHandle = nullptr;
  std::erase_if(placeholders_, [&](const auto& e) { return e.first.chunk == p; });
  modelCells_.erase(p);
}

engine::Object* VoxelWorld::ChunkSceneObject(const Chunk& chunk) const {
  auto it = chunkObjects_.find(chunk.position());
  return it == chunkObjects_.end() ? nullptr : it->second.Get();
}

void VoxelWorld::ApplyShift(engine::Vec3 shift) {
  const engine::Vec3 base = Owner().WorldPosition();
  for (auto& [pos, ref] : chunkObjects_) {
    if (engine::Object* o = ref.Get())
      o->transform.localPosition = ToScene(ChunkOrigin(pos)) - base;
  }
  // Everything else placed in scene space: the roots of the scene other than UI trees.
  engine::Object* own = &Owner();
  while (own->Parent())
    own = own->Parent();
  for (const auto& root : Rt().ActiveScene().roots) {
    engine::Object* o = root.get();
    if (o == own || o->Get<engine::UiRoot>() || o->Get<engine::RectLayout>()) continue;
    o->transform.localPosition += shift;
  }
  for (NavAgent* agent : services_->agents)
    agent->OriginShifted(shift);
}

// --- Saving and loading

SaveResult VoxelWorld::Load(std::string_view name, bool atStart) {
  if (!IsValidSaveName(name)) {
    return Refused("save name refused: use 1 to 64 letters, digits, '-' or '_'");
  }
  if (session_->saves.folder().empty())
    return Refused("world load failed: no worlds folder is set");
  // The work in the open world is kept before another replaces it.
  if (!atStart) {
    if (std::string why = SaveBeforeLeaving(); !why.empty()) return Refused(why);
  }
  session_->firstLoad = atStart;
  session_->saveLoaded = false;
  if (Hooks().saveLoading) Hooks().saveLoading(atStart, name);
  std::optional<PlayerPlace> place;
  SaveResult r = session_->saves.Load(world(), name, &place);
  if (!r) return r;
  session_->saveLoaded = true;
  session_->saveFileName = std::string(name);
  if (atStart) {
    startPlace_ = std::move(place);  // the items and the player are set up after this
  } else {
    AfterLoad();
    if (!RestorePlace(place)) player_.Teleport(SpawnPoint());
    session_->MarkSaved();
    RecordOpenWorld();
  }
  return r;
}

void VoxelWorld::ReadPlace(PlayerPlace& place) const {
  place.position = player_.position;
  place.yawDegrees = player_.yawDegrees;
  place.pitchDegrees = player_.pitchDegrees;
  place.flying = player_.flying;
  const InventoryItem* selected = items_.player.Selected();
  place.selectedItem = selected && selected->item ? selected->item->name : std::string();
}

bool VoxelWorld::RestorePlace(const std::optional<PlayerPlace>& place) {
  if (!place) return false;
  player_.Teleport(place->position);
  player_.Look(place->yawDegrees, place->pitchDegrees);
  player_.flying = place->flying && items_.player.buildMode;
  camera_.position = player_.Eye();
  camera_.yawDegrees = player_.yawDegrees;
  camera_.pitchDegrees = player_.pitchDegrees;
  if (place->selectedItem.empty()) return true;
  const std::vector<InventoryItem>& list = items_.player.Items();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].item || list[i].item->name != place->selectedItem) continue;
    // At start the in-world UI is not there yet; it reads the selection when it fills its bar.
    if (ready_) {
      SelectItem(static_cast<int>(i));
    } else {
      items_.player.selectedItemIndex = static_cast<int>(i);
    }
    break;
  }
  return true;
}

SaveResult VoxelWorld::StartNew(uint64_t newSeed, std::string_view name) {
  if (!IsValidSaveName(name)) {
    return Refused("save name refused: use 1 to 64 letters, digits, '-' or '_'");
  }
  if (std::string why = SaveBeforeLeaving(); !why.empty()) return Refused(why);
  world().Reset(newSeed);
  startPlace_.reset();
  AfterLoad();
  player_.Teleport(SpawnPoint());
  session_->saveFileName = std::string(name);
  SaveResult r = session_->SaveOpen();
  RecordOpenWorld();
  return r;
}

void VoxelWorld::AfterLoad() {
  // The chunk objects, and the placeholders under them, went with the old chunks.
  placeholders_.clear();
  for (engine::Ref<Placeholder>& p : loose_) {
    if (p) Rt().Destroy(&p->Owner());
  }
  loose_.clear();
  preview_.reset();
  timedBuild_.reset();
  damage_ = std::make_unique<VoxelDamage>(world());
  damage_->damaged = [this](VoxelPos p, const HitResult& h, const AreaDamageOptions& o) {
    OnDamaged(p, h, o);
  };
  if (streamer_) StartStreamer();
  settlePlayer_ = true;
}

}  // namespace voxel
