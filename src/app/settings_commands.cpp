/*
 * Registers the script commands that change a setting, type into the focused field, or print
 * settings and saved worlds as JSON. Each handler checks its arguments first and returns an error
 * text, which is empty on success. Dumps go to the context's output, one line each.
 */
#include "app/settings_commands.h"

#include <nlohmann/json.hpp>

#include "app/script_runner.h"
#include "frame/settings_record.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/text_field.h"
#include "platform/voxel/world_saves.h"
#include "platform/voxel/world_services.h"

namespace {

std::string Setting(std::string_view args, ScriptContext& ctx) {
  args = Trim(args);
  // With no blank in args the name is the whole text and the value is empty, which is refused
  // below. Only the first blank run splits: "name My World" gives "name" and "My World".
  const std::string_view name = args.substr(0, args.find_first_of(" \t"));
  const std::string_view value = Trim(args.substr(name.size()));
  if (name.empty() || value.empty()) return "setting takes KEY VALUE (dump settings lists them)";
  return SettingsRecord::Set(ctx.runtime.Prefs(), name, value);
}

nlohmann::ordered_json Worlds(ScriptContext& ctx) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  const voxel::WorldServices* world = voxel::WorldServices::Of(ctx.runtime);
  // Without world services the list is asked for with an empty folder name.
  for (const voxel::SaveInfo& s : voxel::WorldSaves(world ? world->savesFolder : "").List()) {
    // The picture field says only whether the save has one.
    list.push_back({{"name", s.name},
                    {"savedAt", s.savedAt},
                    {"bytes", s.bytes},
                    {"picture", !s.picture.empty()}});
  }
  return list;
}

}  // namespace

void AddSettingsCommands(ScriptRunner& runner) {
  runner.Add("setting KEY VALUE", Setting);
  runner.Add("dump settings", [](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!Trim(args).empty()) return "dump settings takes no arguments";
    // endl also flushes, so a program reading the output gets the line at once.
    ctx.out << SettingsRecord::ToJson().dump() << std::endl;
    return {};
  });
  runner.Add("type TEXT", [](std::string_view args, ScriptContext& ctx) -> std::string {
    engine::TextField* field = engine::TextField::Focused();
    if (!field) return "type: no text field has the focus (click one first)";
    // Blanks around the text are trimmed off; those inside it are typed.
    ctx.runtime.Input([&] { field->Type(Trim(args)); });
    return {};
  });
  runner.Add("dump worlds", [](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!Trim(args).empty()) return "dump worlds takes no arguments";
    ctx.out << Worlds(ctx).dump() << std::endl;
    return {};
  });
}
