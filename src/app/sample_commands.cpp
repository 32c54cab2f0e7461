/*
 * Adds two script commands that print the state of the sample gameplay as JSON.
 * `AddSampleCommands` gives the runner two lambdas, which refuse arguments, build a JSON value
 * from the live objects and write it to the script's output. A returned text is an error and an
 * empty one means success. Objects that are absent become JSON null, so a reader finds the same
 * keys in either case.
 */
#include "app/sample_commands.h"

#include <string>

#include <nlohmann/json.hpp>

#include "app/script_runner.h"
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
  // Three numbers in braces make a JSON array, [x, y, z].
  return {v.x, v.y, v.z};
}

ordered_json PathOf(const engine::Object* o) {
  return o ? ordered_json(o->Path()) : ordered_json(nullptr);
}

ordered_json DumpProbe(const DebugPosition& p) {
  // The ordered type prints keys in the order they are assigned, so moving a line below changes
  // the output.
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
    // A braced list whose items are pairs starting with a string becomes a JSON object, not an
    // array; an item of another shape would turn the whole value into nested arrays.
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
  // The camera comes from the voxel world and is converted with `ToScene`, so that it can be
  // compared with the foes' positions. Without a world it is null and the foes are still listed.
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
  // Takes the first match in the order of `All()`. Probes on objects with another name are passed
  // over, so `dump probe` can report none although a `DebugPosition` exists.
  for (const DebugPosition* p : DebugPosition::All()) {
    if (p->Owner().Name() == DebugPosition::kMarkerName) return p;
  }
  return nullptr;
}

}  // namespace

void AddSampleCommands(ScriptRunner& runner) {
  runner.Add("dump probe", [](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!args.empty()) return "dump probe takes no arguments";
    const DebugPosition* probe = FirstProbe();
    if (!probe) return "there is no voxel probe (an object with DebugPosition) in the scene";
    // `std::endl` flushes, so a program reading through a pipe gets the line at once.
    ctx.out << DumpProbe(*probe).dump() << std::endl;
    return {};
  });
  runner.Add("dump foes", [](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!args.empty()) return "dump foes takes no arguments";
    ctx.out << DumpFoes(ctx.runtime).dump() << std::endl;
    return {};
  });
}
