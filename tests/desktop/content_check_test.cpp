/*
 * Damages a copy of the shipped content in known ways and checks that the content checker reports
 * each one precisely. The table from Faults holds the edits and the fragments a message must
 * contain; Apply makes one edit in the scratch copy, and Naming picks the errors that contain all
 * the fragments. The shipped content must pass as it is, each fault alone must give exactly one
 * error, and all faults together must still be named in a single run.
 */
#include "app/content_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_game.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// One fault put into a copy of the shipped content: `from` (which must occur in the file) is
// replaced by `to`; an empty `from` removes the file. The error must name each of `expect`.
struct Fault {
  const char* name;
  // Relative to the content root, with forward slashes.
  const char* file;
  // Only the first occurrence in the file is replaced, so the text has to be specific enough to
  // hit the intended entry first.
  const char* from;
  const char* to;
  // All of these have to be found in the same error, not spread over several.
  std::vector<std::string> expect;
};

// The combined test applies these in order to one copy, and several share a file, such as
// World_Scene.json. An edit must therefore not remove the text a later one looks for, nor keep
// another's error from being reported. The comma that ends some `from` texts stops a match inside
// a longer number: "target": 10, does not match "target": 100,.
const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"UnknownComponentType",
       "templates/Popups/PausePopup.json",
       "\"type\": \"TextLabel\"",
       "\"type\": \"TextLable\"",
       {"templates/Popups/PausePopup.json", "object '#Panel/Title'", "'TextLable'"}},
      {"UnknownField",
       "scenes/Cubelore/Demos/Demo1_World/World_Scene.json",
       "\"levelBlend\"",
       "\"levelBlnd\"",
       {"World_Scene.json", "object '#World'", "'VoxelWorld' has no field 'levelBlnd'"}},
      {"FieldOutOfRange",
       "scenes/Cubelore/Demos/Demo1_World/World_Scene.json",
       "\"levelTop\": 49",
       "\"levelTop\": 99999",
       {"World_Scene.json", "object '#World'", "VoxelWorld.levelTop"}},
      {"ReferenceToNoObject",
       "scenes/Cubelore/Demos/Demo1_World/World_Scene.json",
       "\"objLoadingAds\": \"#Hud/LoadingAds\"",
       "\"objLoadingAds\": \"#Hud/LoadingAdz\"",
       {"World_Scene.json", "object '#Hud'", "WorldHud.objLoadingAds", "'#Hud/LoadingAdz'"}},
      {"UnknownSprite",
       "scenes/Cubelore/Demos/Demo1_World/World_Scene.json",
       "\"sprite\": \"crosshair\"",
       "\"sprite\": \"crosshare\"",
       {"World_Scene.json", "object '#Hud/Crosshair'", "ImageView.sprite", "\"crosshare\""}},
      {"BrokenJson", "templates/Popups/Mask.json", "{", "{{", {"templates/Popups/Mask.json"}},
      {"MissingScene",
       "scenes/FirstLoading.json",
       "",
       "",
       {"scenes/FirstLoading.json", "\"FirstLoading\""}},
      {"VoxelColour",
       "voxels/base.json",
       "\"name\": \"clay\", \"color\": \"#A9A3B8\"",
       "\"name\": \"clay\", \"color\": \"#A9A3\"",
       {"voxels/base.json", "entry 17 \"clay\"", "'color'", "\"#RRGGBB\""}},
      {"VoxelTilePastTheSet",
       "voxels/base.json",
       "\"tile\": 4,",
       "\"tile\": 40,",
       {"voxels/base.json", "entry 3 \"sand\"", "'tile'", "40"}},
      {"VoxelSound",
       "voxels/base.json",
       "\"pickupSound\": \"dig_snow\"",
       "\"pickupSound\": \"dig_snw\"",
       {"voxels/base.json", "\"snow\"", "\"pickupSound\"", "sounds/dig_snw.wav"}},
      {"VoxelReplacement",
       "voxels/base.json",
       "\"replacement\": \"water\"",
       "\"replacement\": \"lava\"",
       {"voxels/base.json", "\"ice\"", "'replacement'", "\"lava\""}},
      {"ItemVoxel",
       "items/Cubelore/Defaults.json",
       "\"voxel\": \"torch\"",
       "\"voxel\": \"torc\"",
       {"items/Cubelore/Defaults.json", "item 0 (\"Torch\")", "\"torc\""}},
      {"ItemModel",
       "items/Cubelore/Defaults.json",
       "\"model\": \"Models/garden_shed\"",
       "\"model\": \"Models/garden_she\"",
       {"items/Cubelore/Defaults.json", "item 2 (\"GardenShed\")", "\"model\"",
        "templates/Models/garden_she.json"}},
      {"ItemIconSprite",
       "items/Cubelore/Defaults.json",
       "\"icon\": \"model/Models/small_hut\"",
       "\"icon\": \"hut\"",
       {"items/Cubelore/Defaults.json", "(\"SmallHut\")", "\"icon\"", "\"hut\" is not a sprite"}},
      {"ItemIconShape",
       "items/Cubelore/Defaults.json",
       "\"icon\": \"shape/Items/Grenade\"",
       "\"icon\": \"shape/Items/Grenad\"",
       {"items/Cubelore/Defaults.json", "(\"Grenade\")", "\"icon\"",
        "templates/Items/Grenad.json"}},
      {"ItemSound",
       "items/Cubelore/Defaults.json",
       "\"useSound\": \"throw\"",
       "\"useSound\": \"thro\"",
       {"items/Cubelore/Defaults.json", "(\"Grenade\")", "\"useSound\"", "sounds/thro.wav"}},
      {"ModelCell",
       "templates/Models/small_hut.json",
       "[0, 1, -1, \"glass\"]",
       "[0, 1, -1, \"glas\"]",
       {"items/Cubelore/Defaults.json", "(\"SmallHut\")", "\"model\"", "cell 8",
        "unknown voxel type \"glas\""}},
      {"MissingFont", "fonts/DejaVuSans.ttf", "", "", {"fonts/DejaVuSans.ttf"}},
      {"MissionTarget",
       "missions/base.json",
       "\"target\": 10,",
       "\"target\": 0,",
       {"missions/base.json", "mission 1 (\"Spin 10 times\")", "\"target\"", "from 1"}},
      {"MissionProgress",
       "missions/base.json",
       "\"progress\": \"modelBuilt\"",
       "\"progress\": \"modelBuild\"",
       {"missions/base.json", "mission 2 (\"Build 1 small project\")", "\"progress\"",
        "\"voxelRemoved\" or \"modelBuilt\""}},
      {"MissionVoxel",
       "missions/base.json",
       "\"progress\": \"voxelRemoved\"}",
       "\"progress\": \"voxelRemoved\", \"voxel\": \"oak\"}",
       {"missions", "mission 0 (\"Collect 20 tree\")", "\"voxel\"", "\"oak\""}},
  };
  return faults;
}

class ContentCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder below the scratch one, so that a test can delete and copy the content again while
    // the TempDir stays in place.
    root_ = scratch_.path + "/content";
    fs::copy(QUARRIMO_CONTENT_DIR, root_, fs::copy_options::recursive);
  }

  // A failed ASSERT here ends Apply alone, with the file unchanged; the calling test is marked as
  // failed but carries on.
  void Apply(const Fault& f) {
    const fs::path file = fs::path(root_) / f.file;
    ASSERT_TRUE(fs::exists(file)) << f.file;
    if (!*f.from) {
      fs::remove(file);
      return;
    }
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string s = text.str();
    const size_t at = s.find(f.from);
    ASSERT_NE(at, std::string::npos) << f.name << ": " << f.from << " is not in " << f.file;
    // For BrokenJson the first "{" becomes "{{", so a second brace stands where the parser expects
    // a key or the end of the object.
    s.replace(at, std::string(f.from).size(), f.to);
    // Truncates and rewrites the whole file. The unnamed stream closes at the end of the
    // statement, so the checker that runs next reads the complete text.
    std::ofstream(file, std::ios::trunc) << s;
  }

  // The errors that name every fragment of `expect`.
  static std::vector<std::string> Naming(const std::vector<std::string>& errors,
                                         const std::vector<std::string>& expect) {
    std::vector<std::string> hits;
    for (const std::string& e : errors) {
      // Starts true and falls on the first missing fragment. For VoxelColour, a message with the
      // file and the entry but without 'color' is no hit.
      bool all = true;
      for (const std::string& part : expect)
        all = all && e.find(part) != std::string::npos;
      if (all) hits.push_back(e);
    }
    return hits;
  }

  static std::string Lines(const std::vector<std::string>& errors) {
    std::string out;
    for (const std::string& e : errors)
      out += "\n  " + e;
    return out;
  }

  // Its destructor removes the damaged copy when the test ends, whether it passed or failed.
  TempDir scratch_;
  std::string root_;
};

TEST_F(ContentCheck, TheShippedContentHasNoErrors) {
  // Checks the shipped folder itself, not the copy. CheckContent gives the list of errors, while
  // RunCheckContent is tested for its exit code and printed summary.
  const std::vector<std::string> errors = CheckContent(QUARRIMO_CONTENT_DIR);
  EXPECT_TRUE(errors.empty()) << Lines(errors);
  std::ostringstream out, err;
  EXPECT_EQ(RunCheckContent(QUARRIMO_CONTENT_DIR, out, err), 0);
  EXPECT_NE(out.str().find("no errors"), std::string::npos) << out.str();
}

// Each fault alone: the one error names the file, the object or entry, the field and what was
// expected, and the run fails.
TEST_F(ContentCheck, EachFaultIsNamedWithItsFileObjectAndField) {
  for (const Fault& f : Faults()) {
    SCOPED_TRACE(f.name);
    // Undoes the previous fault; otherwise errors would pile up and the count of one below would
    // fail from the second fault on. The old copy has to go first, because fs::copy without an
    // overwrite option fails on files that already exist.
    fs::remove_all(root_);
    fs::copy(QUARRIMO_CONTENT_DIR, root_, fs::copy_options::recursive);
    Apply(f);
    const std::vector<std::string> errors = CheckContent(root_);
    // Exactly one error means that a fault sets off no follow-on errors; the next check makes sure
    // that this one is the right one.
    EXPECT_EQ(errors.size(), 1u) << Lines(errors);
    EXPECT_EQ(Naming(errors, f.expect).size(), 1u) << Lines(errors);
    std::ostringstream out, err;
    EXPECT_EQ(RunCheckContent(root_, out, err), 1);
  }
}

// All at once: one run names every one of them, not only the first it meets.
TEST_F(ContentCheck, OneRunNamesEveryFault) {
  size_t applied = 0;
  for (const Fault& f : Faults()) {
    // Nothing is restored between faults, so the copy gathers all of them.
    Apply(f);
    ++applied;
  }
  const std::vector<std::string> errors = CheckContent(root_);
  // Asks for at least one match instead of exactly one, as short `expect` lists can fit several
  // messages: BrokenJson's holds just the file path.
  for (const Fault& f : Faults())
    EXPECT_FALSE(Naming(errors, f.expect).empty()) << f.name << Lines(errors);
  // One message could satisfy two faults above, so the total is compared as well. More errors than
  // faults are allowed here.
  EXPECT_GE(errors.size(), applied);
  std::ostringstream out, err;
  EXPECT_EQ(RunCheckContent(root_, out, err), 1);
  // The printed summary must give the same number as the list returned for the same folder.
  EXPECT_NE(out.str().find(std::to_string(errors.size()) + " errors"), std::string::npos);
}

}  // namespace
