// The running voxel world as a component of the world scene: it owns the world data, streams
// chunks around the player within a per-frame budget, keeps one scene object per chunk, moves
// the floating origin with the player, runs the player, light physics and navigation, and
// offers the operations the game calls (voxels, damage, loose voxels, placeholders, items and
// the build action, effects, saving and loading).
//
// Start-up: the world is built when the component is created (catalogue, items, the save of
// the world's name when there is one); `initialised` is raised in its first frame; the
// start-up wait ends once the chunks within `startRadius` of the player are meshed, and then
// `ready` is raised and the worldReady hook runs.
#pragma once

#include <cassert>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/voxel/camera.h"
#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/placeholder.h"
#include "platform/voxel/player.h"
#include "platform/voxel/rigid_body.h"
#include "platform/voxel/voxel_damage.h"
#include "platform/voxel/voxel_model.h"
#include "platform/voxel/voxel_ray.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_effects.h"
#include "platform/voxel/world_hooks.h"
#include "platform/voxel/world_items.h"
#include "platform/voxel/world_saves.h"
#include "platform/voxel/world_services.h"
#include "platform/voxel/world_session.h"
#include "platform/voxel/world_view.h"

namespace voxel {

class NavAgent;

// A chunk's scene object; the chunk's sceneHandle points at the object.
class ChunkObject : public engine::Component {
 public:
  ChunkPos position;
};

class VoxelWorld final : public engine::Component, public WorldControls {
 public:
  // --- Content fields
  int seed = 1;
  std::string worldName = "sampleWorld";
  // Placing voxels and torches consumes nothing. Read at start; playerItems().buildMode is the
  // setting from then on.
  bool buildMode = false;
  int viewDistance = 4;                // chunks around the player that are generated and meshed
  int startRadius = 2;                 // chunks that must be meshed before the start-up wait ends
  std::string voxelFolder = "voxels";  // under the content root
  std::string terrain = "hills";       // "hills", or "flat": level ground up to flatHeight
  int flatHeight = 32;                 // the first cell of air above flat ground
  // Hills only: level ground whose top cell is at levelTop over the columns from levelFrom to
  // levelTo (x and z, both included), easing into the hills over levelBlend columns around it.
  // None while levelTo lies below levelFrom.
  int levelTop = 0;
  engine::Vec2 levelFrom{0, 0};
  engine::Vec2 levelTo{-1, -1};
  int levelBlend = 16;
  float frameBudgetMs = 1.5f;  // generation and meshing per frame while playing
  float startupBudgetMs = 8;   // the same while the start area loads, before play
  std::string placeholderTemplate = "World/Placeholder";
  engine::Vec3 spawn;           // near the spawn column's x and z (the nearest dry one); y is found
  bool loadSaveAtStart = true;  // load the save named like the world when there is one
  float reach = 8;              // how far the player aims, in voxels
  float damageDuration = 2;     // seconds without a hit before a damaged voxel heals
  float looseDuration = 5;      // seconds before a voxel that a collapse loosened may go back
  float gravity = 20;           // voxels per second squared
  float throwSpeed = 14;        // of thrown items, voxels per second
  float startingQuantity = 50;  // items' quantity when no hook seeds them
  // Hours (0 to 24) that fix the time of day the world is lit for; negative: the device
  // clock's local time.
  float timeOfDay = -1;
  // Sounds of the player's own doings: falling or jumping into water, a model's preview
  // opening, a placement refused. Footsteps are the ground's voxel type's.
  std::string splashSound = "splash";
  std::string previewSound = "preview_show";
  std::string refusedSound = "build_refused";

  // The current runtime's running world (the most recently created), or nullptr.
  static VoxelWorld* Current() {
    WorldServices* services = WorldServices::OfCurrent();
    return services ? services->world.Get() : nullptr;
  }

  engine::Event initialised;  // the world exists: in its first frame
  engine::Event ready;        // the start-up wait has ended
  bool IsInitialised() const override { return initialisedRaised_; }
  bool IsReady() const override { return ready_; }
  std::weak_ptr<char> Life() const override { return Watch(); }
  double StartupSeconds() const { return startupSeconds_; }  // game time of the wait

  // Changes how far chunks are built and drawn around the player, from the next frame on
  // (cut to 0..32); the chunks beyond it are let go as the player moves.
  void SetViewDistance(int chunks);

  // --- Data (a world built without its services is inert: none of this may be called)
  World& world() { return *session().world; }
  const World& world() const override { return *session().world; }
  const VoxelCatalogue& catalogue() const override { return session().catalogue; }
  FloatingOrigin& origin() { return world().origin(); }
  const FloatingOrigin& origin() const { return world().origin(); }
  Player& player() override { return player_; }
  const Player& player() const override { return player_; }
  Camera& camera() override { return camera_; }  // a renderer sets its aspect
  const Camera& camera() const override { return camera_; }
  WorldItems& items() { return items_; }
  PlayerItems& playerItems() { return items_.player; }
  const PlayerItems& playerItems() const override { return items_.player; }
  int ViewDistance() const override { return viewDistance; }
  float FixedTimeOfDay() const override { return timeOfDay; }
  float Reach() const override { return reach; }
  VoxelDamage& damage() { return *damage_; }
  WorldEffects& effects() { return effects_; }
  const WorldEffects& effects() const override { return effects_; }
  std::shared_ptr<WorldSession> Session() const { return session_; }
  const std::string& SaveFileName() const { return session().saveFileName; }
  bool FirstLoad() const { return session().firstLoad; }
  // Why the world did not start as saved (a refused save), or empty.
  const std::string& Notice() const { return notice_; }
  // The largest time in milliseconds one frame spent streaming since the start-up wait ended.
  double MaxStreamMilliseconds() const { return maxStreamMs_; }
  // The same in the main thread's own processor time (0 where it cannot be read).
  double MaxStreamCpuMilliseconds() const { return maxStreamCpuMs_; }
  // Every chunk in view is generated and meshed, and no rebuild is waiting (as of the last
  // frame's streaming).
  bool Streamed() const { return streamed_; }

  // --- Positions and the camera
  Mat4 ViewProjection() const { return camera_.ViewProjection(origin()); }
  Frustum ViewFrustum() const { return Frustum::FromMatrix(ViewProjection()); }
  bool InView(ChunkPos chunk) const { return ViewFrustum().IntersectsChunk(chunk, origin()); }
  // x and y in 0..1 across the viewport (y up), z the distance in front of the camera
  // (negative behind it).
  engine::Vec3 WorldToViewport(engine::Vec3d world) const;
  // The camera's aiming ray, a scene-space ray from the eye along the view, in world
  // coordinates. Made afresh for every aim; AimingRay() is the one of this frame.
  Rayd AimRay() const;
  const Rayd& AimingRay() const { return aimRay_; }
  // The voxel the camera looks at, within reach. A custom model's cell is hit only where the
  // ray meets its placeholder's box.
  std::optional<VoxelRayHit> Aim() const override;

  // --- Chunks
  Chunk* GetChunk(engine::Vec3d world, bool create) { return this->world().ChunkAt(world, create); }
  // The chunk and voxel index at a world position; false (chunk null) when there is none.
  bool GetVoxelIndex(engine::Vec3d world, Chunk*& chunk, int& index, bool create);
  engine::Object* ChunkSceneObject(const Chunk& chunk) const;
  void Redraw(ChunkPos chunk, RedrawOptions options = {}) { world().Redraw(chunk, options); }

  // --- Voxels
  // Places a voxel (the catalogue's default type when none) with a tint; with `sound` the
  // type's sound plays there.
  bool PlaceVoxel(engine::Vec3d world, std::optional<VoxelTypeId> type, Color32 tint, bool sound,
                  bool refreshMesh = true);
  // The player's destroy: the removal routine, with the destruction burst and sound.
  bool DestroyVoxel(VoxelPos pos) override;
  HitResult HitVoxel(VoxelPos pos, int damagePoints) override;
  std::vector<RemovedVoxel> AreaDamage(engine::Vec3d centre, const AreaDamageOptions& options);

  // --- Placeholders and loose voxels
  // The placeholder of (chunk, voxel index), made from the placeholder template when there is
  // none and `create` is set. None for a missing chunk or a bad index.
  Placeholder* GetPlaceholder(ChunkPos chunk, int voxelIndex, bool create);
  const Placeholder* FindPlaceholder(ChunkPos chunk, int voxelIndex) const;  // none: no creation
  size_t PlaceholderCount() const;
  // Frees the voxel as a loose body that returns to the grid after `duration` seconds (plus
  // up to one) when positive; nullptr when the cell holds nothing solid.
  Placeholder* MakeLoose(VoxelPos pos, float duration);
  // Puts a loose voxel back at the first free cell at or above where it lies, and drops its
  // placeholder; false when it is not loose or no cell was free.
  bool ReturnLoose(Placeholder& placeholder);
  void ForEachMovingObject(const std::function<void(const MovingObject&)>& visit) const override;
  // Voxels showing a crack overlay, with the share of their resistance lost (0..1).
  void ForEachCrackedVoxel(const std::function<void(VoxelPos, float amount)>& visit) const override;
  void ForEachModelVoxel(
      const std::function<void(VoxelPos, const VoxelType&)>& visit) const override;

  // --- Items and the build action
  bool AddInventoryItem(ItemDefinition* item, float quantity);
  std::optional<InventoryItem> ConsumeSelectedUnit();
  bool ConsumeItem(ItemDefinition& item, float amount = 1);
  // Selects entry `index` (-1: none) and tells the in-world UI (LoadInventory, UpdateSelect).
  bool SelectItem(int index) override;
  // The player's use of the selected item at the aim, by the item's category.
  BuildOutcome Build() override;
  BuildOutcome LastBuild() const { return lastBuild_; }
  // The cell the last build action worked on (placed, attached, preview anchor), if any.
  const std::optional<VoxelPos>& LastBuildCell() const { return lastBuildCell_; }
  const std::optional<ModelPreview>& Preview() const override { return preview_; }
  bool TimedBuildRunning() const { return timedBuild_.has_value(); }

  // --- Effects
  void EmitBurst(const ParticleBurst& burst) { effects_.Burst(burst); }
  void PlayDestructionSound(std::string_view sound, engine::Vec3 scenePosition);

  // --- Saving and loading
  // The world that is open is SaveFileName(): at start the one open when the game last ran
  // (else the save named like the world); the closing save and the autosave write it.
  // Saves the world as `name`; under another name than the open world's, a copy.
  SaveResult SaveWorld(std::string_view name) { return session().Save(name); }
  // Saves the open world under its own name, then replaces it with the save `name`, which
  // becomes the open world; the save-load hook runs first. A refused save leaves the world,
  // and which world is open, as they were.
  SaveResult LoadWorld(std::string_view name) { return Load(name, false); }
  // Saves the open world under its own name, then starts over with a fresh world from `seed`,
  // the player at its spawn point, open and saved as `name`.
  SaveResult StartNew(uint64_t seed, std::string_view name);
  // The preference key that keeps the open world's name for the next start.
  std::string OpenWorldKey() const { return "open_world_" + worldName; }

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroying() override;

 private:
  struct PlaceholderKey {
    ChunkPos chunk;
    int index;
    friend bool operator==(const PlaceholderKey&, const PlaceholderKey&) = default;
  };
  struct PlaceholderKeyHash {
    size_t operator()(const PlaceholderKey& k) const {
      return ChunkPosHash{}(k.chunk) * 31 + static_cast<size_t>(k.index);
    }
  };
  struct TimedBuild {
    ItemDefinition* item;
    VoxelPos anchor;
    ModelDefinition model;
    double start, duration;
    size_t placed = 0;
    VoxelPos lo, hi;  // the cells the model spans, from its anchor
  };

  // Building the world at creation, in this order.
  WorldSession& session() const {
    assert(session_ && "the world was used while inert (no world services at creation)");
    return *session_;
  }
  const WorldHooks& Hooks() const { return services_->hooks; }

  void BuildWorld();
  void LoadCatalogue();   // the voxel types from the content folder
  void MakeTerrain();     // the generator and the world data
  void LoadItems();       // the player's items, seeded by the hooks
  void LoadStartSave();   // the save named like the world, when there is one
  void PlaceAtSpawn();    // the player, the floating origin and the camera
  void StartStreaming();  // the chunk streamer and the start area
  void StartStreamer();   // for the view distance
  engine::Vec3d SpawnPoint() const;
  void WireWorld();
  SaveResult Load(std::string_view name, bool atStart);
  std::string OpenWorldAtStart() const;
  // Saves the open world before another replaces it; empty, else why it could not.
  std::string SaveBeforeLeaving();
  void RecordOpenWorld();
  void AfterLoad();
  void OnChunkAdded(Chunk& chunk);
  void OnChunkRemoved(Chunk& chunk);
  void OnVoxelWritten(VoxelPos pos, Voxel before, Voxel after);
  void ApplyShift(engine::Vec3 shift);
  bool StartAreaMeshed() const;
  void EndStartupWait();
  void PutPlayerOnGround();
  void PlayerSounds();  // footsteps on the ground walked on, a splash
  void ReadPlace(PlayerPlace& place) const;
  // Puts the player where the save left it; false when the save holds no place.
  bool RestorePlace(const std::optional<PlayerPlace>& place);
  void OnDamaged(VoxelPos pos, const HitResult& hit, const AreaDamageOptions& options);
  void OnBeforeRemoval(const RemovedVoxel& removed);
  void OnLoosened(const RemovedVoxel& removed);
  void AdvanceTimedBuild();
  bool RayHitsModel(const Rayd& ray, VoxelPos cell) const;
  // The preview at the aimed cell, pushed in front of the player when it would take the
  // player in; then which of its cells are blocked.
  void FitPreview(ModelPreview& preview, VoxelPos aimed) const;
  void CheckPreview(ModelPreview& preview) const;
  bool PreviewInView(const ModelPreview& preview) const;  // some of its box is on screen
  void UpdatePreview();                                   // follows the aim
  // Puts the player just outside the box of cells, on the nearest free side; false when no
  // side is free.
  bool MoveOutOfSite(VoxelPos lo, VoxelPos hi);
  void PlaceModelCells(const ModelDefinition& model, VoxelPos anchor, size_t from, size_t to);
  void ItemsChanged();

  BuildOutcome PlaceVoxelItem(ItemDefinition& item);
  BuildOutcome AttachTorch(ItemDefinition& item);
  BuildOutcome Throw(ItemDefinition& item);
  BuildOutcome BuildModel(ItemDefinition& item);

  std::vector<NavAgent*> agentSnapshot_;
  Physics physics_;

  WorldServices* services_ = nullptr;  // the program's, checked at creation; null while inert
  std::shared_ptr<WorldSession> session_;
  PerlinTerrain* hills_ = nullptr;  // owned by the world; null for other terrain
  bool flat_ = false;
  std::unique_ptr<ChunkStreamer> streamer_;
  std::unique_ptr<VoxelDamage> damage_;
  WorldItems items_;
  Player player_;
  Camera camera_;
  Rayd aimRay_;
  WorldEffects effects_;
  uint64_t soundsHeard_ = 0;  // the last effect sequence handed to the sound player
  int footstepsHeard_ = 0;    // the player's counts that have been sounded
  int splashesHeard_ = 0;
  std::unordered_map<ChunkPos, engine::Ref<engine::Object>, ChunkPosHash> chunkObjects_;
  std::unordered_map<PlaceholderKey, engine::Ref<Placeholder>, PlaceholderKeyHash> placeholders_;
  std::vector<engine::Ref<Placeholder>> loose_;
  // The cells of each loaded chunk that show a custom model, by local index.
  std::unordered_map<ChunkPos, std::vector<uint16_t>, ChunkPosHash> modelCells_;
  std::vector<ChunkPos> startOffsets_;
  std::optional<ModelPreview> preview_;
  std::optional<TimedBuild> timedBuild_;
  BuildOutcome lastBuild_ = BuildOutcome::Nothing;
  std::optional<VoxelPos> lastBuildCell_;
  float pendingLooseDuration_ = 0;  // for the voxel that MakeLoose is freeing
  engine::Ref<Placeholder> lastLoose_;
  std::string notice_;
  bool placeholderTemplateMissing_ = false;  // logged once, then plain objects stand in
  bool quietBursts_ = false;                 // area damage without particles
  bool quietSounds_ = false;                 // area damage without sound
  bool initialisedRaised_ = false;
  bool ready_ = false;
  bool settlePlayer_ = false;              // put the player on the ground once its column exists
  std::optional<PlayerPlace> startPlace_;  // from the save loaded at start, if it had one
  double startTime_ = 0;
  double startupSeconds_ = 0;
  double maxStreamMs_ = 0;
  double maxStreamCpuMs_ = 0;
  bool streamed_ = false;
  std::chrono::steady_clock::time_point lastStream_;  // when the last frame's streaming began
  int quickFrames_ = 0;  // frames in a row that came sooner than the game time they step
  static constexpr int kQuickFramesAhead = 2;
  uint64_t frames_ = 0;
};

}  // namespace voxel
