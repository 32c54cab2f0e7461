#include "app/sample_commands.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/profile.h"
#include "app/script_runner.h"
#include "app/world_commands.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/nav_agent.h"
#include "platform/voxel/voxel_type.h"
#include "platform/voxel/voxel_world.h"
#include "sample/debug_position.h"
#include "sample/demo.h"
#include "sample/voxel_placeholder.h"

namespace {

using nlohmann::ordered_json;
using sample::DebugPosition;

ordered_json Vector(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}

ordered_json PathOf(const engine::Object* o) {
  return o ? ordered_json(o->Path()) : ordered_json(nullptr);
}

ordered_json DumpProbe(const DebugPosition& p) {
  ordered_json j;
  j["position"] = Vector(p.position);
  j["chunkPosition"] = Vector(p.chunkPosition);
  j["py"] = p.py;
  j["pz"] = p.pz;
  j["px"] = p.px;
  j["voxelIndex"] = p.voxelIndex;
  j["type"] = p.type ? ordered_json(p.type->name) : ordered_json(nullptr);
  j["opaque"] = p.opaque;
  j["hasContent"] = p.hasContent;
  j["voxelLight"] = p.voxelLight;
  j["torchLight"] = p.torchLight;
  j["waterLevel"] = p.waterLevel;
  j["chunkAboveSurface"] = p.chunkAboveSurface;
  j["chunkPopulated"] = p.chunkPopulated;
  j["chunkRendered"] = p.chunkRendered;
  j["chunkIsDirty"] = p.chunkIsDirty;
  j["chunkRefresh"] = p.chunkRefresh;
  j["chunkObject"] = PathOf(p.chunkObject.Get());
  if (const sample::VoxelPlaceholder* h = p.placeholder.Get()) {
    j["placeholder"] = {{"path", h->Owner().Path()},
                        {"resistancePointsLeft", h->resistancePointsLeft},
                        {"recoveryTime", h->recoveryTime},
                        {"cracked", h->crackVisible}};
  } else {
    j["placeholder"] = nullptr;
  }
  j["modelInstance"] = PathOf(p.modelInstance.Get());
  return j;
}

// The foes with their positions and destinations, and the camera they walk to, all in scene
// coordinates.
ordered_json DumpFoes(engine::Runtime& rt) {
  ordered_json j;
  j["time"] = rt.Time().time;
  const voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  j["camera"] = world ? Vector(world->ToScene(world->camera().position)) : ordered_json(nullptr);
  ordered_json foes = ordered_json::array();
  for (const sample::FoeController* f : sample::FoeController::All()) {
    const voxel::NavAgent* agent = f->agent.Get();
    foes.push_back({{"name", f->Owner().Name()},
                    {"position", Vector(f->Owner().WorldPosition())},
                    {"destination", agent && agent->HasDestination() ? Vector(agent->Destination())
                                                                     : ordered_json(nullptr)}});
  }
  j["foes"] = std::move(foes);
  return j;
}

const DebugPosition* FirstProbe() {
  for (const DebugPosition* p : DebugPosition::All()) {
    if (p->Owner().Name() == DebugPosition::kMarkerName) return p;
  }
  return nullptr;
}

}  // namespace

void AddSampleCommands(ScriptRunner& runner, const Profile& profile) {
  // The runner keeps one command per name, so the world's `dump` lives on in a runner of its
  // own and takes every subject but the probe and the foes.
  auto world = std::make_shared<ScriptRunner>();
  AddWorldCommands(*world, profile);
  runner.Add("dump", [world](std::string_view args, ScriptContext& ctx) -> std::string {
    const std::string_view trimmed = Trim(args);
    const std::string_view what = trimmed.substr(0, trimmed.find_first_of(" \t"));
    if (what != "probe" && what != "foes") return world->RunLine("dump " + std::string(args), ctx);
    if (trimmed != what) return "dump " + std::string(what) + " takes no arguments";
    if (what == "foes") {
      ctx.out << DumpFoes(ctx.runtime).dump() << std::endl;
      return {};
    }
    const DebugPosition* probe = FirstProbe();
    if (!probe) return "there is no voxel probe (an object with DebugPosition) in the scene";
    ctx.out << DumpProbe(*probe).dump() << std::endl;
    return {};
  });
}
