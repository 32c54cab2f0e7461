/*
 * Draws the settings as rows that keep just an entry's name: the values live in SettingsRecord and
 * PlayerSettings, and each redraw looks them up again. A button press steps the record, or for a
 * key binding starts a capture that the row's OnFrame finishes in a later frame. Both paths end by
 * reloading the whole popup, or by refreshing the one row when there is no popup.
 */
#include "world/settings_popup.h"

#include <cmath>

#include "economy/pooled_rows.h"
#include "platform/engine/player_settings.h"
#include "platform/engine/runtime.h"

namespace {

// Chunks in the view sphere and a word for what they cost a frame, so a phone player sees
// where the cheap choices end.
std::string ViewCost(int chunks) {
  constexpr double kPi = 3.14159265358979;
  // The volume of a sphere with the view distance as its radius: 3 gives 113 and 6 gives 905. The
  // product starts with doubles, so the three factors are not multiplied as ints.
  const long inView = std::lround(4.0 / 3.0 * kPi * chunks * chunks * chunks);
  const char* cost = chunks <= 3   ? "light, for phones"
                     : chunks <= 6 ? "moderate"
                                   : "heavy, for desktops";
  return "about " + std::to_string(inView) + " chunks in view: " + cost;
}

std::string TimeOfDayHint(int timeOfDay) {
  if (timeOfDay == 0) return "the device clock's time of day";
  if (timeOfDay < 0) return "always day: the sun stays at noon";
  return "a day and a night in " + std::to_string(timeOfDay) + " minutes";
}

}  // namespace

void SettingsPopup::LoadUI() {
  PooledRows rows(Content.Get(), item, "the settings popup");
  rows.HideAll();
  const auto& entries = SettingsRecord::Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Rows are asked for by the entry's index, so a skipped entry leaves its index unused and
    // later entries keep theirs.
    if (entries[i].touchOnly && !engine::Device::touchScreen) continue;
    if (SettingRow* row = rows.Show<SettingRow>(i)) row->LoadUI(entries[i]);
  }
  if (engine::TextLabel* l = txtStatus.Get()) {
    l->text = SettingsRecord::LastChangeStored()
                  ? std::string()
                  : "The change could not be stored: it lasts only until the game ends.";
  }
}

void SettingsPopup::OnReset() {
  // Ends a pending capture first; otherwise the next key pressed could overwrite a binding that
  // was just reset.
  engine::KeyCapture::Stop();
  SettingsRecord::ResetToDefaults(Rt().Prefs());
  LoadUI();
}

void SettingRow::LoadUI(const SettingsRecord::Entry& entry) {
  setting = entry.name;
  Owner().SetName(entry.name);  // "SettingsPopup/viewDistance/BtnMore" names its button
  if (engine::TextLabel* l = txtName.Get()) l->text = entry.label;
  Refresh();
}

void SettingRow::Refresh() {
  const SettingsRecord::Entry* e = SettingsRecord::Find(setting);
  if (!e) return;
  const bool waiting = engine::KeyCapture::WaitingFor() == setting;
  if (engine::TextLabel* l = txtValue.Get())
    l->text = waiting ? "Press a key" : SettingsRecord::Text(*e);
  if (engine::TextLabel* l = txtHint.Get()) {
    const engine::PlayerSettings& s = engine::PlayerSettings::Current();
    l->text = setting == "viewDistance"              ? ViewCost(s.viewDistance)
              : setting == "timeOfDay"               ? TimeOfDayHint(s.timeOfDay)
              : e->kind == SettingsRecord::Kind::Key ? "letters, Space or Shift"
                                                     : std::string();
  }
}

void SettingRow::OnLess() {
  Move(-1);
}
void SettingRow::OnMore() {
  Move(+1);
}

void SettingRow::Move(int direction) {
  const SettingsRecord::Entry* e = SettingsRecord::Find(setting);
  if (!e) return;
  if (e->kind == SettingsRecord::Kind::Key) {
    engine::KeyCapture::Start(setting);
  } else {
    SettingsRecord::Step(Rt().Prefs(), *e, direction);
  }
  // A key swapped with another row's, or any row's text may follow from this one.
  if (SettingsPopup* popup = SettingsPopup::Instance.Get()) {
    popup->LoadUI();
  } else {
    Refresh();
  }
}

void SettingRow::OnFrame() {
  // The capture is shared by the rows, so each compares names and just the waiting one takes the
  // key.
  if (engine::KeyCapture::WaitingFor() != setting) return;
  std::string key;
  if (!engine::KeyCapture::Take(key)) return;
  // A refused key is logged, and the rows are still redrawn from what the record holds.
  if (std::string error = SettingsRecord::Set(Rt().Prefs(), setting, key); !error.empty())
    engine::Log::Warning("key binding: " + error);
  if (SettingsPopup* popup = SettingsPopup::Instance.Get()) {
    popup->LoadUI();
  } else {
    Refresh();
  }
}
