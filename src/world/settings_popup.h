// The settings popup: one row per setting (the touch controls' only on touch screens), each
// changed at once, stored and applied; a button puts everything back to the defaults.
#pragma once

#include <string>

#include "frame/popup.h"
#include "frame/settings_record.h"
#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"

class SettingsPopup : public Popup<SettingsPopup> {
 public:
  static constexpr const char* kResourceName = "SettingsPopup";

  engine::TemplateRef item;                  // the row template, carrying a SettingRow
  engine::Ref<engine::Object> Content;       // the container of the rows
  engine::Ref<engine::TextLabel> txtStatus;  // says when a change could not be stored

  void Init() override {
    BasePopup::Init();
    LoadUI();
  }
  // Fills one row per setting, rows pooled by position, and says whether the last change was
  // stored.
  void LoadUI();
  // Every setting back to its default.
  void OnReset();
};

// One row of the settings popup: the setting's name, its value between a lower and a higher
// button, and a hint. A key binding's row waits for the next key pressed instead.
class SettingRow : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> txtName;
  engine::Ref<engine::TextLabel> txtValue;
  engine::Ref<engine::TextLabel> txtHint;  // the view distance's frame cost; empty otherwise
  std::string setting;                     // the entry's name

  void LoadUI(const SettingsRecord::Entry& entry);
  void OnLess();  // one step down (a toggle flips; a key binding waits for a key)
  void OnMore();  // one step up (likewise)

 protected:
  void OnFrame() override;  // takes the key a binding waits for

 private:
  void Move(int direction);
  void Refresh();
};
