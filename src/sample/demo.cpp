#include "sample/demo.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/callback.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/nav_agent.h"
#include "platform/voxel/voxel_world.h"
#include "sample/chunk_handle.h"
#include "sample/primitive_shape.h"

namespace sample {

namespace {

constexpr int kWalls = 30;
constexpr float kSquare = 50;  // walls start inside a square of this side around the origin
constexpr float kWallHeight = 50.5f;
constexpr int kMinLength = 5, kMaxLength = 10;  // voxels, the maximum excluded
constexpr float kFoeHeight = 51, kFoeZ = 70;
constexpr float kRetarget = 0.99f;  // a draw above this retargets the camera
// A foe stops this far from the camera (horizontally), so it never fills the view; keeps this
// far from the other foes, so they never stack; and looks for the camera again at once when
// its goal is this far from where the camera now is (the player ran or was moved away).
constexpr float kStoppingDistance = 3;
constexpr float kSeparation = 1.5f;
constexpr float kStaleGoal = 8;

}  // namespace

void Demo::OnFirstFrame() {
  env = voxel::VoxelWorld::Current();
  voxel::VoxelWorld* world = env.Get();
  if (!world) return;
  world->initialised.Subscribe(engine::Callback::Bind<&Demo::InitializeGame>(this));
  // A Demo that starts after the world raised the event would otherwise never act.
  if (world->IsInitialised()) InitializeGame();
}

void Demo::OnDestroying() {
  if (voxel::VoxelWorld* world = env.Get())
    world->initialised.Unsubscribe(engine::Callback::Bind<&Demo::InitializeGame>(this));
}

void Demo::InitializeGame() {
  voxel::VoxelWorld* world = env.Get();
  if (!world) return;
  engine::Random& random = Rt().GetRandom();
  voxel::EditBatch batch(world->world());  // each chunk is rebuilt once, after the last wall
  for (int wall = 0; wall < kWalls; ++wall) {
    // The draws in exactly this order: r1, r2, length, r3, r4.
    const float r1 = random.Value();
    const float r2 = random.Value();
    engine::Vec3 at{r1 * kSquare - kSquare / 2, kWallHeight, r2 * kSquare - kSquare / 2};
    const int length = random.Range(kMinLength, kMaxLength);
    const engine::Vec3 step =
        random.Value() < 0.5f ? engine::Vec3{1, 0, 0} : engine::Vec3{0, 0, -1};
    const bool twoHigh = random.Value() < 0.5f;
    for (int i = 0; i < length; ++i) {
      world->PlaceVoxel(world->ToWorld(at), std::nullopt, voxel::Color32::White(), false, true);
      if (twoHigh) {
        world->PlaceVoxel(world->ToWorld(at + engine::Vec3{0, 1, 0}), std::nullopt,
                          voxel::Color32::White(), false, true);
      }
      at += step;
    }
  }
  RunRoutine(CreateFoes());
}

engine::Routine Demo::CreateFoes() {
  const engine::WaitSeconds wait{1};  // reused for every wait
  for (int k = 0; k < numberOfFoes; ++k) {
    const float r = Rt().GetRandom().Value();
    const engine::Vec3 start{r * kSquare - kSquare / 2, kFoeHeight, kFoeZ};
    ChunkHandle chunk;  // by position: the chunk may be unloaded while we wait
    while (!chunk.Get() || !chunk.Get()->navReady) {
      voxel::VoxelWorld* world = env.Get();
      if (!world) co_return;  // the world went; there is nothing to walk on
      chunk.Reset(world->GetChunk(world->ToWorld(start), true));
      co_await wait;
    }
    engine::Object* foe =
        CreatePrimitive(Rt(), PrimitiveKind::Cylinder, "Enemy " + std::to_string(k + 1));
    foe->transform.localPosition = start;
    foe->Get<PrimitiveShape>()->colour = {0, 0, 0, 1};
    foe->Add<FoeController>();
  }
}

void FoeController::OnEnabled() {
  all_.push_back(this);
}

void FoeController::OnDisabled() {
  std::erase(all_, this);
}

void FoeController::OnFirstFrame() {
  voxel::NavAgent* a = Owner().Add<voxel::NavAgent>();
  a->stoppingDistance = kStoppingDistance;
  a->separation = kSeparation;
  agent = a;
}

void FoeController::OnFrame() {
  const bool draw = Rt().GetRandom().Value() > kRetarget;  // drawn every frame, as ever
  voxel::NavAgent* a = agent.Get();
  const voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  if (!a || !world) return;
  const engine::Vec3 camera = world->ToScene(world->camera().position);
  const engine::Vec3 goal = a->Destination();
  const bool stale =
      a->HasDestination() && std::hypot(goal.x - camera.x, goal.z - camera.z) > kStaleGoal;
  if (draw || stale) a->SetDestination(camera);
}

}  // namespace sample
