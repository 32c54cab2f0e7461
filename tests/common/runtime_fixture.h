// A runtime over a temporary content folder, for tests that need the frame loop: write
// templates and scenes as JSON, build a scene from a snippet, step frames.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/blueprint.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace testing_support {

class RuntimeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    char pattern[] = "/tmp/quarrimo-test-XXXXXX";
    root_ = mkdtemp(pattern);
    MakeRuntime();
  }
  void TearDown() override {
    rt_.reset();
    std::filesystem::remove_all(root_);
    engine::Log::SetEcho(true);
  }

  // Recreates the runtime (after writing content, or to start over).
  void MakeRuntime() {
    rt_.reset();
    engine::RuntimeOptions options;
    options.contentRoot = root_;
    rt_ = std::make_unique<engine::Runtime>(options);
    HandServices(*rt_);
  }
  // A fixture of a higher layer gives each new runtime the services it owns, as a program does.
  virtual void HandServices(engine::Runtime&) {}

  // Copies a real template (e.g. "Popups/DailyRewardPopup") into the test's content folder.
  void UseRealTemplate(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path from = fs::path(QUARRIMO_SOURCE_DIR) / "content" / "templates" / (path + ".json");
    fs::path to = fs::path(root_) / "templates" / (path + ".json");
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }

  // Writes content/<kind>/<path>.json; kind is "templates" or "scenes".
  void WriteContent(const std::string& kind, const std::string& path, const std::string& json) {
    std::filesystem::path file = std::filesystem::path(root_) / kind / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  void WriteTemplate(const std::string& path, const std::string& json) {
    WriteContent("templates", path, json);
  }

  // Builds a scene from a JSON snippet of roots: [{"name": ...}, ...]. Fails the test on error.
  void LoadScene(const std::string& rootsJson, const std::string& name = "TestScene") {
    std::string error;
    nlohmann::json doc = {{"scene", name}, {"roots", nlohmann::json::parse(rootsJson)}};
    auto bp = engine::Blueprint::Compile("test-scene", doc, error);
    ASSERT_TRUE(bp) << error;
    rt_->LoadSceneNow(*bp);
    scenes_.push_back(std::move(bp));
  }

  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i)
      rt_->Step(dt);
  }
  void Seconds(double s, double dt = 1.0 / 60) { Frames(static_cast<int>(s / dt + 0.5), dt); }

  engine::Object* Find(const std::string& path, bool activeOnly = false) {
    auto found = rt_->FindByPath(path, activeOnly);
    return found.empty() ? nullptr : found.front();
  }

  engine::Runtime& rt() { return *rt_; }

  std::string root_;
  std::unique_ptr<engine::Runtime> rt_;
  std::vector<std::unique_ptr<engine::Blueprint>> scenes_;
};

}  // namespace testing_support
