#include "app/desktop/sprite_atlas.h"

#include <stb_image.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace desktop {
namespace {

using nlohmann::json;

bool ReadSprite(const json& j, int width, int height, Sprite& out, std::string& error) {
  const json& rect = j.value("rect", json());
  if (!rect.is_array() || rect.size() != 4) {
    error = "\"rect\" must be [x, y, width, height]";
    return false;
  }
  float x = rect[0].get<float>(), y = rect[1].get<float>();
  out.width = rect[2].get<float>();
  out.height = rect[3].get<float>();
  if (x < 0 || y < 0 || out.width <= 0 || out.height <= 0 || x + out.width > width ||
      y + out.height > height) {
    error = "\"rect\" lies outside the image";
    return false;
  }
  out.u0 = x / width;
  out.v0 = y / height;
  out.u1 = (x + out.width) / width;
  out.v1 = (y + out.height) / height;
  if (j.contains("border")) {
    const json& b = j["border"];
    if (!b.is_array() || b.size() != 4) {
      error = "\"border\" must be [left, top, right, bottom]";
      return false;
    }
    for (int i = 0; i < 4; ++i)
      out.border[i] = b[i].get<float>();
  }
  out.density = j.value("density", 1.0f);
  if (out.density <= 0) {
    error = "\"density\" must be positive";
    return false;
  }
  return true;
}

}  // namespace

std::optional<SpriteAtlas> SpriteAtlas::Load(const std::string& folder, std::string& error) {
  std::string tablePath = folder + "/ui.json";
  std::ifstream in(tablePath);
  if (!in) {
    error = "cannot read " + tablePath;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") ||
      !doc["sprites"].is_object()) {
    error = tablePath + ": not a sprite table ({\"image\", \"sprites\": {...}})";
    return std::nullopt;
  }
  SpriteAtlas atlas;
  std::string imagePath = folder + "/" + doc.value("image", std::string("ui.png"));
  int channels = 0;
  unsigned char* pixels = stbi_load(imagePath.c_str(), &atlas.width_, &atlas.height_, &channels, 4);
  if (!pixels) {
    error = "cannot read the image " + imagePath + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  atlas.rgba_.assign(pixels, pixels + size_t(atlas.width_) * atlas.height_ * 4);
  stbi_image_free(pixels);

  try {
    for (const auto& [name, entry] : doc["sprites"].items()) {
      Sprite s;
      if (!ReadSprite(entry, atlas.width_, atlas.height_, s, error)) {
        error = tablePath + ": sprite \"" + name + "\": " + error;
        return std::nullopt;
      }
      atlas.sprites_[name] = s;
    }
    const json aliases = doc.value("aliases", json::object());
    for (const auto& [alias, target] : aliases.items()) {
      auto it = atlas.sprites_.find(target.get<std::string>());
      if (it == atlas.sprites_.end()) {
        error = tablePath + ": alias \"" + alias + "\" names no sprite";
        return std::nullopt;
      }
      atlas.sprites_[alias] = it->second;
    }
    auto plain = atlas.sprites_.find(doc.value("plain", std::string("white")));
    if (plain == atlas.sprites_.end()) {
      error = tablePath + ": \"plain\" names no sprite";
      return std::nullopt;
    }
    // Sample the middle of the plain sprite only, so filtering never reaches its edge.
    atlas.plain_ = plain->second;
    float cu = (atlas.plain_.u0 + atlas.plain_.u1) / 2,
          cv = (atlas.plain_.v0 + atlas.plain_.v1) / 2;
    atlas.plain_.u0 = atlas.plain_.u1 = cu;
    atlas.plain_.v0 = atlas.plain_.v1 = cv;
    atlas.plain_.plain = true;
    const json inlineNames = doc.value("inline", json::array());
    for (const json& name : inlineNames) {
      auto it = atlas.sprites_.find(name.get<std::string>());
      if (it == atlas.sprites_.end()) {
        error = tablePath + ": inline sprite \"" + name.get<std::string>() + "\" is missing";
        return std::nullopt;
      }
      atlas.inline_.push_back(it->second);
    }
  } catch (const json::exception& e) {
    error = tablePath + ": " + e.what();
    return std::nullopt;
  }
  return atlas;
}

const Sprite& SpriteAtlas::Find(const std::string& name) const {
  if (name.empty()) return plain_;
  auto it = sprites_.find(name);
  return it == sprites_.end() ? plain_ : it->second;
}

const Sprite* SpriteAtlas::Inline(int index) const {
  if (index < 0 || index >= static_cast<int>(inline_.size())) return nullptr;
  return &inline_[static_cast<size_t>(index)];
}

}  // namespace desktop
