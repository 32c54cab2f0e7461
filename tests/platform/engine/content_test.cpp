// Content errors: each names the file, the object's path and what is wrong, and a failed build
// leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook_recorder.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/rect_layout.h"

namespace engine {
namespace {

using engine_test::Recorder;
using engine_test::Seq;
using engine_test::TakeHooks;

// Adds to the shared engine fixture what the error tests need: the path a content file has on
// disk, and the log line that mentions it. The Recorder component, registered by the base fixture,
// shows through its live count and hook list whether anything was built.
class ContentTest : public engine_test::EngineTest {
 protected:
  // File("templates", "Bad/NotJson") gives root_ + "/templates/Bad/NotJson.json". The tests search
  // messages for this exact text, so it has to be spelt as the loader reports it.
  std::string File(const std::string& kind, const std::string& path) const {
    return root_ + "/" + kind + "/" + path + ".json";
  }
  // The first log line naming the file, or empty.
  static std::string LogLineOf(const std::string& file) {
    // The first match wins, so callers clear the log before the action they test; otherwise an
    // older line about the same file could answer for it.
    for (const LogEntry& e : Log::Entries()) {
      if (e.message.find(file) != std::string::npos) return e.message;
    }
    return {};
  }
};

TEST_F(ContentTest, ValuesFromContentReachTheObjectsAndComponents) {
  // The recorder on the root refers to "#Face/Icon", a grandchild that appears later in the file,
  // so the reference can be resolved only once the whole tree is known.
  WriteTemplate("Card", R"({"name": "Card", "position": [1, 2, 3], "scale": [2, 2, 1],
      "rotation": [0, 0, 1, 0],
      "components": [{"type": "Recorder", "tag": "card", "count": -7, "target": "#Face/Icon"}],
      "children": [{"name": "Face", "active": false,
                    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "size": [-10, 4]},
                    "components": [{"type": "ImageView", "color": "#FF800080"}],
                    "children": [{"name": "Icon",
                                  "components": [{"type": "ImageView", "color": [0, 1, 0]}]}]}]})");
  Object* card = rt().Spawn("Card", nullptr);
  ASSERT_NE(card, nullptr) << rt().LastSceneError();
  EXPECT_EQ(card->transform.localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(card->transform.localScale, (Vec3{2, 2, 1}));
  EXPECT_EQ(card->transform.localRotation, (Quat{0, 0, 1, 0}));
  auto* rec = card->Get<Recorder>();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->tag, "card");
  EXPECT_EQ(rec->count, -7);
  Object* face = card->FindChild("Face");
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->IsActive());
  // The reference resolves although Face is inactive: being inactive does not hide an object from
  // a path lookup.
  EXPECT_EQ(rec->target.Get(), face->FindChild("Icon"));
  auto* layout = face->Get<RectLayout>();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->anchorMax, (Vec2{1, 0.5f}));
  EXPECT_EQ(layout->sizeDelta, (Vec2{-10, 4}));
  // The text is read as red, green, blue, alpha: FF is 1, 80 is 128 of 255, 00 is 0 and the last
  // 80 is 128 of 255 again. The three-number colour below gets an alpha of 1.
  EXPECT_EQ(face->Get<ImageView>()->color, (Color{1, 128 / 255.0f, 0, 128 / 255.0f}));
  EXPECT_EQ(face->FindChild("Icon")->Get<ImageView>()->color, (Color{0, 1, 0, 1}));
}

// One broken file and what its error must say. Both texts are matched as parts of the log line, so
// a row needs only the words that identify the object and the cause.
struct BadTemplate {
  // Also the file's name under "Bad/", so it must differ from row to row.
  const char* name;
  const char* json;
  const char* objectPath;  // empty when the file has no object to name
  const char* what;
};

// A root with a recorder comes first in each, so a half-built copy would show.
const BadTemplate kBadTemplates[] = {
    {"NotJson", R"({"name": "Popup", "children": [)", "", "not valid JSON"},
    {"UnknownType",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "components": [{"type": "Sparkle"}]}]})",
     "object '#Panel'", "unknown component type 'Sparkle'"},
    {"UnknownField",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "components": [{"type": "Recorder", "colour": 3}]}]})",
     "object '#Panel'", "no field 'colour'"},
    {"UnknownKey",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "colour": 3}]})",
     "object '#Panel'", "unknown key 'colour'"},
    {"UnknownReference",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "children": [
           {"name": "Close", "components": [{"type": "Recorder", "target": "#Panel/Gone"}]}]}]})",
     "object '#Panel/Close'", "no object '#Panel/Gone'"},
    {"WrongFieldType",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "components": [{"type": "Recorder", "count": "three"}]}]})",
     "object '#Panel'", "Recorder.count: expected a whole number"},
    {"WrongActiveType",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "active": "yes"}]})",
     "object '#Panel'", "\"active\" must be true or false"},
    {"WrongRotationType",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "rotation": [0, "half", 0, 1]}]})",
     "object '#Panel'", "\"rotation\": expected [x, y, z, w]"},
    // Past int64 a whole number arrives unsigned and would read back as -1; past uint64, as a
    // float.
    {"CountBeyondInt64",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel",
                       "components": [{"type": "Recorder", "count": 18446744073709551615}]}]})",
     "object '#Panel'", "Recorder.count: 18446744073709551615 is out of range"},
    {"CountBeyondUint64",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel",
                       "components": [{"type": "Recorder", "count": 99999999999999999999}]}]})",
     "object '#Panel'", "Recorder.count: 1e+20 is out of range"},
    {"CountBeyondInt",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel",
                       "components": [{"type": "Recorder", "count": -2147483649}]}]})",
     "object '#Panel'", "Recorder.count: -2147483649 is out of range"},
    {"PositionBeyondFloat",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "position": [0, 1e300, 0]}]})",
     "object '#Panel'", "\"position\": item 1: 1e+300 is out of range"},
    {"SizeBeyondFloat",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel", "rect": {"size": [-1e39, 4]}}]})",
     "object '#Panel'", "RectLayout.size: item 0: -1e+39 is out of range"},
    {"WrongColourText",
     R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
         "children": [{"name": "Panel",
                       "components": [{"type": "ImageView", "color": "#12G456"}]}]})",
     "object '#Panel'", "ImageView.color: expected \"#RRGGBB[AA]\""},
};

// Runs each row of the table through a spawn. A refused template must give null, one log line with
// file, object and cause, and no trace in the runtime.
TEST_F(ContentTest, BrokenTemplateIsReportedWithFilePathAndCauseAndNothingIsBuilt) {
  for (const BadTemplate& c : kBadTemplates) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("Bad/") + c.name;
    WriteTemplate(path, c.json);
    // Without this a line from an earlier row would stay in the log that LogLineOf searches.
    Log::Clear();
    EXPECT_EQ(rt().Spawn(path, nullptr), nullptr);
    std::string line = LogLineOf(File("templates", path));
    EXPECT_NE(line, "") << "no log line names the file";
    // A row with no object path passes here by itself, because a search for an empty text succeeds
    // at position 0.
    EXPECT_NE(line.find(c.objectPath), std::string::npos) << line;
    EXPECT_NE(line.find(c.what), std::string::npos) << line;
    // Three separate signs of a half-built copy: a root left in the runtime, a recorder still
    // alive, or a hook that ran. The roots in the table carry a recorder for the last two.
    EXPECT_TRUE(rt().RootObjects().empty());
    EXPECT_EQ(Recorder::Live(), 0);
    // TakeHooks also empties the list, so each row starts with none recorded.
    EXPECT_EQ(TakeHooks(), Seq{});
  }
}

// Compiling, building and destroying a tree recurse per level, and so does copying a value:
// a file nested without bound must be refused, not crash.
TEST_F(ContentTest, DeeplyNestedFilesAreRefusedWithTheFileAndTheDepth) {
  // Wraps `levels` objects named "A" between the root and one leaf, which makes levels + 2 objects
  // in a single line of descent. Each object costs two levels of JSON, its own braces and the
  // "children" array around the next.
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += R"({"name": "A", "children": [)";
      close += "]}";
    }
    return R"({"name": "Popup", "components": [{"type": "Recorder", "tag": "root"}],
               "children": [)" +
           open + R"({"name": "Leaf"})" + close + "]}";
  };
  // Here the object tree is shallow and the depth is all in one field's value, 100000 arrays
  // inside each other, so the limit on objects cannot catch it and the limit on JSON nesting has
  // to.
  std::string deepValue = R"({"name": "Popup", "components": [{"type": "Recorder",
      "tag": "root"}], "children": [{"name": "Panel", "components": [{"type": "Recorder",
      "tag": )" + std::string(100000, '[') +
                          std::string(100000, ']') + "}]}]}";
  const struct {
    const char* name;
    std::string json;
    const char* what;
  } cases[] = {
      {"Objects70", nested(70), "objects are nested deeper than 64 levels"},
      {"Objects50000", nested(50000), "nested deeper than 256 levels"},
      {"Value100000", deepValue, "nested deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("Deep/") + c.name;
    WriteTemplate(path, c.json);
    Log::Clear();
    EXPECT_EQ(rt().Spawn(path, nullptr), nullptr);
    std::string line = LogLineOf(File("templates", path));
    // The message is cut to 300 characters on failure, in case the line carries part of a very
    // long file.
    EXPECT_NE(line.find(c.what), std::string::npos) << line.substr(0, 300);
    EXPECT_TRUE(rt().RootObjects().empty());
    EXPECT_EQ(Recorder::Live(), 0);
  }
  // As deep as allowed still builds.
  WriteTemplate("Deep/Objects60", nested(60));
  // 60 wrapped objects make 62 in all, which stays within the 64 levels allowed.
  Object* popup = rt().Spawn("Deep/Objects60", nullptr);
  ASSERT_NE(popup, nullptr) << rt().LastSceneError();
  int depth = 0;
  // Follows the first child down and counts steps, not objects: 60 steps reach the last "A" and
  // one more reaches the leaf, so 61.
  for (Object* o = popup; o->ChildCount() > 0; o = o->Child(0))
    ++depth;
  EXPECT_EQ(depth, 61);
}

TEST_F(ContentTest, BrokenSceneFailsToLoadAndLeavesTheCurrentSceneAlone) {
  WriteContent("scenes", "Good", R"({"scene": "Good", "roots": [
      {"name": "Hud", "components": [{"type": "Recorder", "tag": "hud"}]}]})");
  // The first root is valid and holds a recorder, so a scene built up to the bad reference and
  // then dropped carelessly would show in the live count or the hooks.
  WriteContent("scenes", "Broken", R"({"scene": "Broken", "roots": [
      {"name": "Ok", "components": [{"type": "Recorder", "tag": "ok"}]},
      {"name": "Bad", "components": [{"type": "Recorder", "target": "#Nowhere"}]}]})");
  // Fails for a different cause than "Broken": the component type is unknown, while there the
  // types are known and a reference has no object.
  WriteContent("scenes", "Uncompiled", R"({"scene": "Uncompiled", "roots": [
      {"name": "Bad", "components": [{"type": "Sparkle"}]}]})");
  ASSERT_TRUE(rt().LoadScene("Good"));
  // Drops the hooks of the good scene's own start, so the comparison inside the loop sees only
  // what a failed load caused.
  TakeHooks();

  for (const char* name : {"Broken", "Uncompiled"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(rt().LoadScene(name));
    const std::string& error = rt().LastSceneError();
    EXPECT_NE(error.find(File("scenes", name)), std::string::npos) << error;
    EXPECT_NE(error.find("object '#Bad'"), std::string::npos) << error;
    // The root and the single live recorder are those of "Good". The empty hook list adds that its
    // object was not disabled or destroyed on the way.
    EXPECT_EQ(rt().RootObjects().size(), 1u);
    EXPECT_EQ(rt().ActiveScene().name, "Good");
    EXPECT_EQ(Recorder::Live(), 1);
    EXPECT_EQ(TakeHooks(), Seq{});
  }

  // Asked for inside a frame, the failure at the frame's end keeps the scene as well.
  Find("Hud")->Get<Recorder>()->on = [&](std::string_view hook) {
    // Runs from the recorder's OnFrame, so the request comes while a frame is in progress. The
    // result is judged after Frames(1) returns, by the scene that is still active.
    if (hook == "frame") rt().LoadScene("Broken");
  };
  Frames(1);
  EXPECT_EQ(rt().ActiveScene().name, "Good");
  EXPECT_NE(Find("Hud"), nullptr);
  EXPECT_EQ(Recorder::Live(), 1);
}

// Two sound files and two broken ones, a template and a scene. Checking must find both faults
// without a spawn or a scene load.
TEST_F(ContentTest, ValidateAllReportsEachBrokenFileAndBuildsNothing) {
  WriteTemplate("Fine", R"({"name": "Fine", "components": [{"type": "Recorder"}]})");
  // Lies in a subfolder, so the check has to go below the top folder of templates, and its fault
  // is a reference, so it has to resolve those too.
  WriteTemplate("Popups/BadRef", R"({"name": "BadRef",
      "components": [{"type": "Recorder", "target": "#Gone"}]})");
  WriteContent("scenes", "Fine", R"({"scene": "Fine", "roots": [{"name": "A"}]})");
  WriteContent("scenes", "BadType", R"({"scene": "BadType", "roots": [
      {"name": "A", "components": [{"type": "Sparkle"}]}]})");

  std::vector<std::string> errors = rt().GetContent().ValidateAll();
  // The order matters to the indexes below: the template's error comes first, then the scene's.
  // The sound files add no entry.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(File("templates", "Popups/BadRef")), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("no object '#Gone'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find(File("scenes", "BadType")), std::string::npos) << errors[1];
  EXPECT_TRUE(rt().RootObjects().empty());
  EXPECT_EQ(Recorder::Live(), 0);
  EXPECT_EQ(TakeHooks(), Seq{});
}

}  // namespace
}  // namespace engine
