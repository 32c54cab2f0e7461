// The worlds popup: the profile's saved worlds, the latest first, each with its name, last
// save time, size and picture, to load or delete (asking first); the world in play saved
// under a new name; a new world from a seed. Loading and saving go through the in-world
// console's own Save and Load, so both share one path.
#pragma once

#include <cstdint>
#include <string>

#include "frame/popup.h"
#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/text_field.h"
#include "platform/engine/ui/text_label.h"

class WorldsPopup : public Popup<WorldsPopup> {
 public:
  static constexpr const char* kResourceName = "WorldsPopup";

  engine::TemplateRef item;                      // the row template, carrying a WorldRow
  engine::Ref<engine::Object> Content;           // the container of the rows
  engine::Ref<engine::TextField> fldName;        // the name to save the world in play as
  engine::Ref<engine::TextField> fldSeed;        // the seed of the next new world
  engine::Ref<engine::TextLabel> txtStatus;      // what the last action did
  engine::Ref<engine::Object> objEmpty;          // shown when there is no save
  engine::Ref<engine::Object> objNewConfirm;     // "Start a new world?" with Yes and No
  engine::Ref<engine::TextLabel> txtNewConfirm;  // its question

  void Init() override;
  // Lists the saves, rows pooled by position.
  void LoadUI();
  void OnSaveAsNew();  // saves the world in play as the typed name, else the first free "world-N"
  void OnNewSeed();    // picks another seed for the next new world
  void OnNewWorld();   // asks first: a new world from the seed, saved as above
  void OnConfirmNewWorld();  // starts it
  void OnCancelNewWorld();
  void OnSeedUp();  // the seed one higher, or lower: a seed of the player's choosing
  void OnSeedDown();
  // The reply of a save, load or delete, shown in the popup.
  void ShowStatus(const std::string& text);
  // The name of the world in play (its save), empty without a world.
  static std::string OpenWorld();

  uint32_t seed = 1;

 private:
  std::string FreeName() const;
  std::string NameToSave() const;       // the typed name, else the first free one
  void ReadSeed();                      // the typed seed, when there is one
  bool Taken(const std::string& name);  // true, and says so, when a save has the name
  void ShowSeed();
  void AskNewWorld(bool ask);  // shows or hides the question

  // What the question asked about: the seed and the name then typed.
  uint32_t newSeed = 1;
  std::string newName;
};

// One saved world in the worlds popup.
class WorldRow : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> txtName;
  engine::Ref<engine::TextLabel> txtInfo;     // last save time and size
  engine::Ref<engine::ImageView> imgPicture;  // the save's picture
  engine::Ref<engine::Object> objNoPicture;   // shown instead where the save has none
  engine::Ref<engine::Object> objActions;     // Load and Delete
  engine::Ref<engine::Object> objConfirm;     // "Delete?" with Yes and No
  engine::Ref<engine::Object> objOpen;        // marks the world in play
  engine::Ref<engine::TextLabel> txtDelete;   // the Delete button's label: why not, when not
  std::string world;                          // the save's name

  // `picture` is the file of the save's picture, empty when there is none.
  void LoadUI(const std::string& name, int64_t savedAt, uint64_t bytes, const std::string& picture);
  void OnLoad();
  void OnDelete();         // asks first; the world in play is refused
  void OnConfirmDelete();  // deletes
  void OnCancelDelete();

 protected:
  // A picture that comes after the list was made (a new world's waits for its ground) shows
  // once it is there.
  void OnFrame() override;

 private:
  void ShowPicture(const std::string& picture);
  int framesToLook = 0;  // until the next look for a picture that was not there
};
