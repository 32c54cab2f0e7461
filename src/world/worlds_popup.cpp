/*
 * Lists the saved worlds and lets the player save, start, load or delete one. Saving and loading
 * go through the console command, while listing, deleting and picture lookup use the saves folder
 * directly. Starting a world and deleting one take two steps, a question and a confirmation, and
 * the second step checks the conditions again because the game runs on in between. After a change
 * the list is read anew and the pooled rows are refilled, so a row may then stand for another
 * world.
 */
#include "world/worlds_popup.h"

#include <ctime>
#include <random>

#include "economy/pooled_rows.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/save_name.h"
#include "platform/voxel/voxel_world.h"
#include "platform/voxel/world_picture.h"

namespace {

// The profile's worlds; none (every save refused) without world services.
voxel::WorldSaves Saves() {
  const voxel::WorldServices* world = voxel::WorldServices::OfCurrent();
  return voxel::WorldSaves(world ? world->savesFolder : "");
}

// The console's own command, so the popup and the console save and load alike.
std::string Console(const std::string& line) {
  voxel::DefaultWorldUi* ui = voxel::DefaultWorldUi::Current();
  return ui ? ui->ExecuteConsoleCommand(line) : "There is no world to save or load.";
}

std::string SizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // Adding 512 rounds to the nearest KB: 1535 bytes show as 1 KB and 1536 as 2 KB.
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
  return buf;
}

std::string TimeText(int64_t savedAt) {
  const std::time_t t = static_cast<std::time_t>(savedAt);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "saved at an unknown time";
  char buf[48];
  std::strftime(buf, sizeof buf, "saved %Y-%m-%d %H:%M", &local);
  return buf;
}

}  // namespace

void WorldsPopup::Init() {
  BasePopup::Init();
  ShowStatus("");
  // Puts away a question left open from an earlier showing.
  AskNewWorld(false);
  if (engine::TextField* f = fldSeed.Get()) f->text.clear();  // the placeholder asks for one
  LoadUI();
}

void WorldsPopup::LoadUI() {
  PooledRows rows(Content.Get(), item, "the worlds popup");
  rows.HideAll();
  const std::vector<voxel::SaveInfo> saves = Saves().List();
  for (size_t i = 0; i < saves.size(); ++i) {
    if (WorldRow* row = rows.Show<WorldRow>(i))
      row->LoadUI(saves[i].name, saves[i].savedAt, saves[i].bytes, saves[i].picture.string());
  }
  if (engine::Object* empty = objEmpty.Get()) empty->SetActive(saves.empty());
}

void WorldsPopup::ShowSeed() {
  if (engine::TextField* f = fldSeed.Get()) f->text = std::to_string(seed);
}

void WorldsPopup::ReadSeed() {
  const engine::TextField* f = fldSeed.Get();
  // An empty field keeps the seed as it was, so the callers go on with the last one.
  if (!f || f->text.empty()) return;
  // Typed digits only; a number past the seed's range wraps as any seed would.
  uint64_t v = 0;
  // The mask after each digit keeps the low 32 bits, so v cannot overflow however long the text
  // is: 4294967297 becomes 1.
  for (char c : f->text)
    v = (v * 10 + static_cast<uint64_t>(c - '0')) & 0xFFFFFFFFu;
  seed = static_cast<uint32_t>(v);
}

std::string WorldsPopup::NameToSave() const {
  const engine::TextField* f = fldName.Get();
  return f && !f->text.empty() ? f->text : FreeName();
}

void WorldsPopup::ShowStatus(const std::string& text) {
  if (engine::TextLabel* l = txtStatus.Get()) l->text = text;
}

std::string WorldsPopup::FreeName() const {
  const voxel::WorldSaves saves = Saves();
  std::error_code ec;
  // Takes the lowest free number, so gaps are filled: with world-1 and world-3 saved the name is
  // world-2. The error-code form of exists does not throw and gives false on an error, which also
  // ends the loop.
  for (int n = 1;; ++n) {
    std::string name = "world-" + std::to_string(n);
    if (!std::filesystem::exists(saves.PathOf(name), ec)) return name;
  }
}

void WorldsPopup::OnSaveAsNew() {
  engine::TextField::Unfocus();
  const std::string name = NameToSave();
  if (Taken(name)) return;
  ShowStatus(Console("Save " + name));
  // With the field emptied, the next save picks a free name instead of meeting the one just used.
  if (engine::TextField* f = fldName.Get()) f->text.clear();
  LoadUI();
}

bool WorldsPopup::Taken(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::exists(Saves().PathOf(name), ec)) return false;
  // A new name never overwrites a save: deleting one is asked for first.
  ShowStatus("There is a world named " + name + " already: choose another name.");
  return true;
}

void WorldsPopup::OnNewSeed() {
  seed = static_cast<uint32_t>(Rt().GetRandom().Range(1, 1 << 30));
  ShowSeed();
}

void WorldsPopup::OnSeedUp() {
  // Reads the field first, so the step starts from what the player typed and not from the last
  // seed shown.
  ReadSeed();
  ++seed;
  ShowSeed();
}

void WorldsPopup::OnSeedDown() {
  ReadSeed();
  // Stops at 1: the seed is unsigned, and going down from 0 would wrap to 4294967295.
  seed = seed > 1 ? seed - 1 : 1;
  ShowSeed();
}

void WorldsPopup::OnNewWorld() {
  if (!voxel::VoxelWorld::Current()) {
    ShowStatus("There is no world to start over.");
    return;
  }
  engine::TextField::Unfocus();
  ReadSeed();
  const std::string name = NameToSave();
  if (Taken(name)) return;
  // The world in play gives way to another: asked first, as a delete is.
  newSeed = seed;
  // Name and seed are kept apart from the fields, which may be edited while the question is open:
  // the confirmation starts exactly what the question named.
  newName = name;
  if (engine::TextLabel* l = txtNewConfirm.Get())
    l->text = "Start a new world from seed " + std::to_string(seed) + ", saved as " + name + "?";
  AskNewWorld(true);
}

void WorldsPopup::OnCancelNewWorld() {
  AskNewWorld(false);
}

void WorldsPopup::OnConfirmNewWorld() {
  // Closed before the checks, so the question is gone on each of the early returns too.
  AskNewWorld(false);
  voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  if (!world) {
    ShowStatus("There is no world to start over.");
    return;
  }
  if (Taken(newName)) return;  // saved under that name since the question
  const voxel::SaveResult r = world->StartNew(newSeed, newName);
  if (engine::TextField* f = fldName.Get()) f->text.clear();
  ShowStatus(r ? "New world " + newName + " from seed " + std::to_string(newSeed) + "."
               : "No new world: " + r.error);
  LoadUI();
}

void WorldsPopup::AskNewWorld(bool ask) {
  if (engine::Object* o = objNewConfirm.Get()) o->SetActive(ask);
}

std::string WorldsPopup::OpenWorld() {
  const voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  return world ? world->SaveFileName() : std::string();
}

void WorldRow::LoadUI(const std::string& name, int64_t savedAt, uint64_t bytes,
                      const std::string& picture) {
  // Kept for the buttons, which act on this name long after the row was filled.
  world = name;
  Owner().SetName(name);  // "WorldsPopup/castle/BtnLoad" names its button
  if (engine::TextLabel* l = txtName.Get()) l->text = name;
  if (engine::TextLabel* l = txtInfo.Get()) l->text = TimeText(savedAt) + "  " + SizeText(bytes);
  ShowPicture(picture);
  // A pooled row may come back with another world's delete question still open, so both parts are
  // set again.
  if (engine::Object* o = objActions.Get()) o->SetActive(true);
  if (engine::Object* o = objConfirm.Get()) o->SetActive(false);
  const bool open = name == WorldsPopup::OpenWorld();
  if (engine::Object* o = objOpen.Get()) o->SetActive(open);
  // The world in play is saved again as the game goes on: it cannot be deleted under it.
  if (engine::TextLabel* l = txtDelete.Get()) l->text = open ? "In play" : "Delete";
}

void WorldRow::ShowPicture(const std::string& picture) {
  if (engine::ImageView* img = imgPicture.Get()) {
    img->picture = picture;
    // Hides the image's own object and not the row, whose OnFrame has to go on looking for the
    // picture.
    img->Owner().SetActive(!picture.empty());
  }
  if (engine::Object* o = objNoPicture.Get()) o->SetActive(picture.empty());
}

void WorldRow::OnFrame() {
  const engine::ImageView* img = imgPicture.Get();
  // The counter runs just while the picture is missing. Set to 30, it reaches zero on the 30th
  // frame after a look, and the file is tried again.
  if (!img || !img->picture.empty() || --framesToLook > 0) return;
  constexpr int kLookEvery = 30;  // frames: a file read twice a second at most
  framesToLook = kLookEvery;
  const std::filesystem::path path = Saves().PictureOf(world);
  voxel::WorldPicture picture;
  // The loaded picture itself is dropped: loading it only proves that the file can be read, and
  // the view is given the path.
  if (voxel::LoadPicture(path, picture, nullptr)) ShowPicture(path.string());
}

void WorldRow::OnLoad() {
  const std::string reply = Console("Load " + world);
  if (WorldsPopup* popup = WorldsPopup::Instance.Get()) {
    popup->ShowStatus(reply);
    popup->LoadUI();  // the world left was saved, and another is in play
  }
}

void WorldRow::OnDelete() {
  // Asked again at the press, since another world may have come into play after the row was
  // filled.
  if (world == WorldsPopup::OpenWorld()) {
    if (WorldsPopup* popup = WorldsPopup::Instance.Get()) {
      popup->ShowStatus(world + " is the world in play and cannot be deleted: load another first.");
    }
    return;
  }
  if (engine::Object* o = objActions.Get()) o->SetActive(false);
  if (engine::Object* o = objConfirm.Get()) o->SetActive(true);
}

void WorldRow::OnCancelDelete() {
  if (engine::Object* o = objActions.Get()) o->SetActive(true);
  if (engine::Object* o = objConfirm.Get()) o->SetActive(false);
}

void WorldRow::OnConfirmDelete() {
  WorldsPopup* popup = WorldsPopup::Instance.Get();
  // The open world may have become this one since Delete asked.
  const voxel::SaveResult r =
      world == WorldsPopup::OpenWorld()
          ? voxel::SaveResult{false, world + " is the world in play: load another first"}
          : Saves().Delete(world);
  // The delete has already been tried by now; without a popup there is just nowhere to report it.
  if (!popup) return;
  popup->ShowStatus(r ? "Deleted " + world : "Not deleted: " + r.error);
  // Has to follow the status text: the reload may give this row another world's name, and the
  // message needs the old one.
  popup->LoadUI();
}
