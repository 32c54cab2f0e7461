// The shop popup: a page of gold offers bought with gems. Its offers are content.
#pragma once

#include "frame/popup.h"

class ShopPopup : public Popup<ShopPopup> {
 public:
  static constexpr const char* kResourceName = "ShopPopup";
};
