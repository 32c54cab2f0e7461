// The missions popup: one row per mission of the catalogue, filled from DataManager.
#pragma once

#include "frame/popup.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/tracked.h"

class MissionPopup : public Popup<MissionPopup> {
 public:
  static constexpr const char* kResourceName = "MissionPopup";

  engine::TemplateRef item;             // the row template, carrying an ItemMission
  engine::Ref<engine::Object> Content;  // the container of the rows

  void Init() override {
    BasePopup::Init();
    LoadUI();
  }
  // Fills one row per mission, rows pooled by position.
  void LoadUI();
};
