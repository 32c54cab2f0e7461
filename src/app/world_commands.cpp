/*
 * Handlers for the script lines that drive and inspect a running voxel world. AddWorldCommands
 * pairs command texts with functions that take the rest of the line and a ScriptContext, and
 * return an error text, or an empty string on success. The handlers check their arguments first
 * and look up the current world or its UI afterwards, so a malformed line gets its usage text even
 * when no world runs. Breaking, hitting, building and console lines go through ctx.runtime.Input,
 * while looks, moves and settings are written straight to the world's objects. The dumps build one
 * JSON object and print it to ctx.out as a single line.
 */
#include "app/world_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script_runner.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/voxel_world.h"

namespace {

using nlohmann::ordered_json;
using voxel::VoxelWorld;

// The waits divide these by the fixed step to get a limit in steps: at 0.25 s a step, 60 s is 240.
// The timeout messages spell out 60 s and 300 s as text, so a change here must be made there too.
constexpr double kReadyTimeout = 60;      // seconds of game time
constexpr double kStreamedTimeout = 300;  // the same, for a far view on a slow machine

// The returned views point into the caller's text and are valid only as long as it is. Trimming
// the rest after each word swallows a run of blanks, so double spaces give no empty words.
std::vector<std::string_view> Split(std::string_view args) {
  std::vector<std::string_view> out;
  args = Trim(args);
  while (!args.empty()) {
    const size_t end = args.find_first_of(" \t");
    out.push_back(args.substr(0, end));
    if (end == std::string_view::npos) break;
    args = Trim(args.substr(end));
  }
  return out;
}

// Reads exactly `n` numbers; false when there are more, fewer or bad ones.
bool Numbers(std::string_view args, size_t n, double* out) {
  const std::vector<std::string_view> words = Split(args);
  // A wrong word count leaves `out` untouched, but a bad number further on leaves the earlier
  // entries written, so callers must not use the array on false.
  if (words.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!ParseDouble(words[i], out[i])) return false;
  }
  return true;
}

// Reads the first three entries only, so Hit can pass its array of four. The result is empty when
// VoxelAtWorld has no cell for the position; handlers test that before they dereference it.
std::optional<voxel::VoxelPos> Cell(const double* xyz) {
  return voxel::VoxelAtWorld({xyz[0], xyz[1], xyz[2]});
}

std::string NoWorld() {
  return "no voxel world is running";
}

// The buffer holds the hash, eight digits and the terminator. Red 255, green 128, blue 0, alpha
// 255 gives #FF8000FF.
std::string Hex(voxel::Color32 c) {
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

// Needs no world at the time of the call: the condition looks the current one up afresh on each
// test, so a script may wait for a world that has yet to start.
std::string WaitReady(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "wait ready takes no other argument";
  auto ready = [] {
    const VoxelWorld* w = VoxelWorld::Current();
    return w && w->IsReady();
  };
  const int limit = static_cast<int>(std::ceil(kReadyTimeout / ctx.fixedStep));
  // Supplies the error text for a wait that failed; it is empty when the script is quitting, so
  // that is not reported as a timeout. It holds ctx by reference, so the context must live until
  // the wait ends.
  ctx.WaitUntil(ready, limit, [&ctx] {
    if (ctx.quit) return std::string();
    return std::string(VoxelWorld::Current() ? "the world did not end its start-up wait within 60 s"
                                             : "no voxel world started within 60 s");
  });
  return {};
}

// Unlike `wait ready`, this needs a world that is already running.
std::string WaitStreamed(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "wait streamed takes no other argument";
  if (!VoxelWorld::Current()) return NoWorld();
  // One frame first: what the script changed just now (a teleport) streams in that frame.
  auto streamed = [framed = false]() mutable {
    const VoxelWorld* w = VoxelWorld::Current();
    if (!std::exchange(framed, true)) return false;
    // With no world left the condition holds as well, so the wait does not run on to its limit.
    return !w || w->Streamed();
  };
  const int limit = static_cast<int>(std::ceil(kStreamedTimeout / ctx.fixedStep));
  ctx.WaitUntil(streamed, limit, [&ctx] {
    if (ctx.quit) return std::string();
    return std::string(VoxelWorld::Current() ? "the world's view was not streamed within 300 s"
                                             : "the voxel world ended while it streamed");
  });
  return {};
}

ordered_json DumpVoxel(VoxelWorld& w, voxel::VoxelPos p) {
  const voxel::ChunkPos cp = voxel::ChunkOf(p);
  const int index = voxel::LocalIndexOf(p);
  // Null for a chunk that does not exist. The flags below then read false, and chunkExists tells
  // that case from a chunk whose flags are really off.
  const voxel::Chunk* chunk = w.world().FindChunk(cp);
  const voxel::Voxel v = w.world().VoxelAt(p);
  ordered_json j;
  j["x"] = p.x;
  j["y"] = p.y;
  j["z"] = p.z;
  j["chunk"] = {cp.x, cp.y, cp.z};
  j["index"] = index;
  j["px"] = voxel::IndexX(index);
  j["py"] = voxel::IndexY(index);
  j["pz"] = voxel::IndexZ(index);
  j["type"] = w.catalogue().Get(v.type).name;
  j["hasContent"] = v.HasContent();
  j["content"] = static_cast<int>(v.Content());
  j["opacity"] = v.Opacity();
  j["sun"] = v.Sun();
  j["torch"] = v.Torch();
  j["water"] = v.WaterLevel();
  j["tint"] = Hex(w.world().TintAt(p));
  j["chunkExists"] = chunk != nullptr;
  j["populated"] = chunk && chunk->populated;
  j["rendered"] = chunk && chunk->rendered;
  j["modified"] = chunk && chunk->modified;
  j["aboveSurface"] = chunk && chunk->aboveSurface;
  j["navReady"] = chunk && chunk->navReady;
  const voxel::ChunkMesh* mesh = w.world().MeshOf(cp);
  // Reads 0 when the chunk has no mesh.
  j["meshVersion"] = mesh ? mesh->version : 0;
  j["placeholder"] = w.GetPlaceholder(cp, index, false) != nullptr;
  return j;
}

// The highest voxel with content in the column, among the chunks that exist.
ordered_json DumpSurface(VoxelWorld& w, int64_t x, int64_t z) {
  // Only the x and z of this chunk position are used; the height 0 is a filler.
  const voxel::ChunkPos column = voxel::ChunkOf({x, 0, z});
  int32_t top = 0;
  bool any = false;
  w.world().chunks().ForEach([&](const voxel::Chunk& c) {
    if (c.position().x != column.x || c.position().z != column.z) return;
    // The first match is taken as it is, because the initial 0 would win over a column that lies
    // wholly below: chunks at -3 and -2 must give -2.
    top = any ? std::max(top, c.position().y) : c.position().y;
    any = true;
  });
  ordered_json j;
  j["x"] = x;
  j["z"] = z;
  // Stays null, with no type beside it, when the column has no voxel with content.
  j["y"] = nullptr;
  // Starts at the top voxel of the highest chunk: if chunks were 16 high and top were 2, that is 2
  // * 16 + 15 = 47. Widening top first keeps the product in 64 bits. When no chunk matched, `any`
  // keeps the loop from starting.
  for (int64_t y = int64_t{top} * voxel::kChunkSize + voxel::kChunkSize - 1; any; --y) {
    // This is also what ends the walk in a column without content, as the loop has no lower limit
    // of its own.
    if (!w.world().FindChunk(voxel::ChunkOf({x, y, z}))) break;
    const voxel::Voxel v = w.world().VoxelAt({x, y, z});
    if (v.HasContent()) {
      j["y"] = y;
      j["type"] = w.catalogue().Get(v.type).name;
      break;
    }
  }
  return j;
}

// Parts that may be absent (aim, preview, last build cell) are written as null, so a reader finds
// the same keys every time.
ordered_json DumpWorld(VoxelWorld& w) {
  ordered_json j;
  j["name"] = w.worldName;
  j["seed"] = w.world().seed();
  j["initialised"] = w.IsInitialised();
  j["ready"] = w.IsReady();
  j["startupSeconds"] = w.StartupSeconds();
  j["maxStreamMs"] = w.MaxStreamMilliseconds();
  j["maxStreamCpuMs"] = w.MaxStreamCpuMilliseconds();
  j["streamed"] = w.Streamed();
  j["chunks"] = w.world().chunks().Size();
  j["viewDistance"] = w.viewDistance;
  j["timeOfDay"] = w.timeOfDay;
  j["saveFileName"] = w.SaveFileName();
  j["notice"] = w.Notice();
  const voxel::Player& p = w.player();
  j["player"] = {{"position", {p.position.x, p.position.y, p.position.z}},
                 {"yaw", p.yawDegrees},
                 {"pitch", p.pitchDegrees},
                 {"onGround", p.onGround},
                 {"inWater", p.inWater},
                 {"swimming", p.swimming},
                 {"flying", p.flying}};
  voxel::PlayerItems& items = w.playerItems();
  j["buildMode"] = items.buildMode;
  j["selected"] = items.selectedItemIndex;
  ordered_json list = ordered_json::array();
  for (const voxel::InventoryItem& e : items.Items()) {
    // An entry without an item keeps its place under an empty name, so a position in this list
    // stays the number that `select` takes.
    list.push_back({{"name", e.item ? e.item->name : ""}, {"quantity", e.quantity}});
  }
  j["items"] = std::move(list);
  if (const std::optional<voxel::VoxelRayHit> aim = w.Aim()) {
    j["aim"] = {aim->voxel.x, aim->voxel.y, aim->voxel.z};
  } else {
    j["aim"] = nullptr;
  }
  j["aimRay"] = w.AimingRay().ToString("F3");
  if (const std::optional<voxel::ModelPreview>& preview = w.Preview()) {
    size_t blocked = 0;
    // The sum is the number of blocked cells, which relies on each entry being 0 or 1.
    for (uint8_t b : preview->blocked)
      blocked += b;
    j["preview"] = {{"anchor", {preview->anchor.x, preview->anchor.y, preview->anchor.z}},
                    {"cells", preview->model.cells.size()},
                    {"blocked", blocked},
                    {"enclosesPlayer", preview->enclosesPlayer}};
  } else {
    j["preview"] = nullptr;
  }
  j["lastBuild"] = voxel::BuildOutcomeName(w.LastBuild());
  if (const auto& c = w.LastBuildCell()) {
    j["lastBuildCell"] = {c->x, c->y, c->z};
  } else {
    j["lastBuildCell"] = nullptr;
  }
  return j;
}

std::string DumpVoxelCommand(std::string_view args, ScriptContext& ctx) {
  double xyz[3];
  if (!Numbers(args, 3, xyz) || !Cell(xyz)) return "dump voxel takes X Y Z";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  // endl flushes, so a program reading the output gets the line at once.
  ctx.out << DumpVoxel(*w, *Cell(xyz)).dump() << std::endl;
  return {};
}

std::string DumpSurfaceCommand(std::string_view args, ScriptContext& ctx) {
  double xz[2];
  // A column has no height of its own, so 0 stands in to get x and z checked and converted.
  if (!Numbers(args, 2, xz) || !voxel::VoxelAtWorld({xz[0], 0, xz[1]})) {
    return "dump surface takes X Z";
  }
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  const voxel::VoxelPos c = *voxel::VoxelAtWorld({xz[0], 0, xz[1]});
  ctx.out << DumpSurface(*w, c.x, c.z).dump() << std::endl;
  return {};
}

std::string DumpWorldCommand(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "dump world takes no arguments";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  ctx.out << DumpWorld(*w).dump() << std::endl;
  return {};
}

std::string Teleport(std::string_view args, ScriptContext&) {
  double xyz[3];
  if (!Numbers(args, 3, xyz) || !Cell(xyz)) return "teleport takes X Y Z";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  // The player gets the exact coordinates; Cell above served only to reject positions without a
  // voxel.
  w->player().Teleport({xyz[0], xyz[1], xyz[2]});
  return {};
}

// `daytime HH:MM` fixes the running world's time of day (its scene setting); `daytime clock`
// gives it back to the device clock.
std::string Daytime(std::string_view args, ScriptContext&) {
  args = Trim(args);
  // The value that `clock` leaves in timeOfDay; valid times are never negative.
  float hours = -1;
  if (args != "clock") {
    const size_t colon = args.find(':');
    double h = 0, m = 0;
    // The length test asks for exactly two characters after the colon, while the hour may have
    // one: 7:30 passes and 7:5 does not. The floor tests turn away fractions such as 7.5:30.
    if (colon == std::string_view::npos || colon == 0 || args.size() - colon != 3 ||
        !ParseDouble(args.substr(0, colon), h) || !ParseDouble(args.substr(colon + 1), m) ||
        h != std::floor(h) || m != std::floor(m) || h < 0 || h > 23 || m < 0 || m > 59) {
      return "daytime takes HH:MM (00:00 to 23:59) or clock";
    }
    // Hours with the minutes as a fraction: 18:45 becomes 18.75.
    hours = static_cast<float>(h + m / 60);
  }
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  w->timeOfDay = hours;
  return {};
}

std::string Look(std::string_view args, ScriptContext&) {
  double yp[2];
  if (!Numbers(args, 2, yp)) return "look takes YAW PITCH in degrees";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  w->player().Look(static_cast<float>(yp[0]), static_cast<float>(yp[1]));
  // Copied from the player after Look, not from the arguments, so the camera has the angles the
  // player ended up with, and a `use` in the same frame aims along them.
  w->camera().yawDegrees = w->player().yawDegrees;
  w->camera().pitchDegrees = w->player().pitchDegrees;
  return {};
}

// `walk FORWARD RIGHT` (each -1..1) keeps the player walking until told otherwise; `walk 0 0`
// stops.
std::string Walk(std::string_view args, ScriptContext&) {
  double fr[2];
  if (!Numbers(args, 2, fr) || std::fabs(fr[0]) > 1 || std::fabs(fr[1]) > 1) {
    return "walk takes FORWARD RIGHT, each -1 to 1";
  }
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  // The order is swapped here: moveInput takes right first, then forward, so `walk 1 0` stores {0,
  // 1}.
  w->player().moveInput = {static_cast<float>(fr[1]), static_cast<float>(fr[0])};
  return {};
}

// `hold jump on`, `hold sink off`: the control stays held until let go.
std::string Hold(std::string_view args, ScriptContext&) {
  const std::vector<std::string_view> words = Split(args);
  // All four words must be checked here, as the assignment below takes anything but jump for sink
  // and anything but on for off.
  if (words.size() != 2 || (words[0] != "jump" && words[0] != "sink") ||
      (words[1] != "on" && words[1] != "off")) {
    return "hold takes jump or sink, then on or off";
  }
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  (words[0] == "jump" ? w->player().jump : w->player().sink) = words[1] == "on";
  return {};
}

std::string Break(std::string_view args, ScriptContext& ctx) {
  double xyz[3];
  if (!Numbers(args, 3, xyz) || !Cell(xyz)) return "break takes X Y Z";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  // The lambda borrows locals by reference, so Input has to run it before it returns; Console
  // depends on the same when it prints its reply.
  ctx.runtime.Input([&] { w->DestroyVoxel(*Cell(xyz)); });
  return {};
}

std::string Hit(std::string_view args, ScriptContext& ctx) {
  double v[4];
  // The upper bound keeps the damage well within an int for the cast below, and the floor test
  // refuses fractions such as 2.5.
  if (!Numbers(args, 4, v) || !Cell(v) || v[3] != std::floor(v[3]) || v[3] < 1 || v[3] > 1e6) {
    return "hit takes X Y Z DAMAGE (a whole number of points, at least 1)";
  }
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  ctx.runtime.Input([&] { w->HitVoxel(*Cell(v), static_cast<int>(v[3])); });
  return {};
}

std::string Use(std::string_view args, ScriptContext& ctx) {
  if (!Trim(args).empty()) return "use takes no arguments";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  // The camera follows the player each frame; a look in this frame already counts.
  w->camera().position = w->player().Eye();
  // The outcome is not reported here; `dump world` shows it as lastBuild and lastBuildCell.
  ctx.runtime.Input([&] { w->Build(); });
  return {};
}

std::string Select(std::string_view args, ScriptContext&) {
  long long n = 0;
  if (!ParseInt(args, n)) return "select takes the index of an item";
  VoxelWorld* w = VoxelWorld::Current();
  if (!w) return NoWorld();
  const size_t count = w->playerItems().Items().size();
  // The count is made signed so that -1 does not compare as a huge number, and the range test
  // comes before the cast to int. With five items, -1 to 4 go on to SelectItem, which can still
  // refuse.
  if (n < -1 || n >= static_cast<long long>(count) || !w->SelectItem(static_cast<int>(n))) {
    return "select takes -1 or an index below " + std::to_string(count);
  }
  return {};
}

std::string Console(std::string_view args, ScriptContext& ctx) {
  if (Trim(args).empty()) return "console takes a line for the console";
  // Depends on the default UI and not on VoxelWorld::Current(), hence an error text of its own.
  voxel::DefaultWorldUi* ui = voxel::DefaultWorldUi::Current();
  if (!ui) return "there is no in-world console";
  std::string reply;
  ctx.runtime.Input([&] { reply = ui->ExecuteConsoleCommand(Trim(args)); });
  ctx.out << "console: " << reply << std::endl;
  return {};
}

}  // namespace

// Handlers receive only what follows the command words: `wait ready` must arrive with nothing
// left, and `hold jump on` arrives as `jump on`. Moving a word between the two parts therefore
// means changing the handler's parsing too.
void AddWorldCommands(ScriptRunner& runner) {
  runner.Add("wait ready", WaitReady);
  runner.Add("wait streamed", WaitStreamed);
  runner.Add("teleport X Y Z", Teleport);
  runner.Add("look YAW PITCH", Look);
  runner.Add("walk FORWARD RIGHT", Walk);
  runner.Add("hold jump|sink on|off", Hold);
  runner.Add("daytime HH:MM|clock", Daytime);
  runner.Add("break X Y Z", Break);
  runner.Add("hit X Y Z DAMAGE", Hit);
  runner.Add("select N", Select);
  runner.Add("use", Use);
  runner.Add("console TEXT", Console);
  runner.Add("dump voxel X Y Z", DumpVoxelCommand);
  runner.Add("dump surface X Z", DumpSurfaceCommand);
  runner.Add("dump world", DumpWorldCommand);
}
