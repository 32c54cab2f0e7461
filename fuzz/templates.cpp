// A template or scene file: parsed, compiled and built (no hooks run) with every game type
// registered, against the shipped content, which its "@..." references may name.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/register_types.h"
#include "fuzz_support.h"
#include "platform/engine/blueprint.h"
#include "platform/engine/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Runtime& runtime = [] {
    fuzz::QuietLog();
    RegisterAllTypes();
    engine::RuntimeOptions options;
    options.contentRoot = QUARRIMO_CONTENT_DIR;
    return std::ref(*new engine::Runtime(options));
  }();
  fuzz::QuietLog();
  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  std::string error;
  const std::unique_ptr<engine::Blueprint> blueprint =
      engine::Blueprint::Compile("fuzz.json", doc, error);
  if (!blueprint) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const engine::BuildResult built = blueprint->Build(runtime, runtime.GetContent());
  FUZZ_CHECK(built.error.empty() != built.roots.empty());
  return 0;
}
