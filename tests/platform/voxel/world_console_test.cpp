// The default in-world UI's console with saving and loading, and a world's save at start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/voxel/save_name.h"
#include "world_runtime_fixture.h"

namespace voxel {
namespace {

using test::kGround;

// A HUD as the game derives it: one command of its own.
class GameUi : public DefaultWorldUi {
 protected:
  // Returning true means the command was handled and `reply` is its answer; false leaves it to the
  // default UI, which still knows Save, Load and Help. `words` must hold at least one word, as the
  // first is read unchecked.
  bool RunCommand(const std::vector<std::string>& words, std::string& reply) override {
    if (words[0] != "ping") return false;
    reply = "pong";
    return true;
  }
};

class WorldConsoleTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    world_.hooks.saveLoading = [this](bool first, std::string_view name) {
      loads.push_back((first ? "first " : "later ") + std::string(name));
    };
  }
  void Plank(int x, int z) {
    ASSERT_TRUE(
        W().PlaceVoxel({x + 0.5, kGround + 0.5, z + 0.5}, Id("plank"), Color32::White(), false));
  }
  size_t SavedFiles() {
    if (!std::filesystem::exists(savesDir_)) return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(savesDir_),
                                             std::filesystem::directory_iterator()));
  }
  std::vector<std::string> loads;
};

TEST_F(WorldConsoleTest, SaveThenLoadPutsTheWorldBackAsItWasSaved) {
  StartReady();
  Plank(5, 5);
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Save slot1"), "World saved as slot1");
  EXPECT_TRUE(std::filesystem::exists(savesDir_ + "/slot1.qworld"));
  EXPECT_TRUE(W().DestroyVoxel({5, kGround, 5}));
  Plank(6, 6);
  EXPECT_EQ(Ui().ExecuteConsoleCommand("load slot1"), "World slot1 loaded");
  EXPECT_EQ(loads, (std::vector<std::string>{"later slot1"}));
  EXPECT_EQ(TypeAt(5, kGround, 5), "plank");
  EXPECT_FALSE(At(6, kGround, 6).HasContent());
  EXPECT_EQ(W().SaveFileName(), "slot1");
  EXPECT_FALSE(W().FirstLoad());
  EXPECT_EQ(Ui().Status(), "World slot1 loaded");
  // The loaded chunks are meshed again around the player, as fast as the machine allows.
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    const Chunk* c = W().world().FindChunk({0, 0, 0});
    if (c && c->rendered && c->sceneHandle) break;
  }
  ASSERT_NE(W().world().FindChunk({0, 0, 0}), nullptr);
  EXPECT_TRUE(W().world().FindChunk({0, 0, 0})->rendered);
  EXPECT_NE(W().world().FindChunk({0, 0, 0})->sceneHandle, nullptr);
  EXPECT_EQ(Ui().ConsoleLog().back(), "World slot1 loaded");
}

TEST_F(WorldConsoleTest, BadNamesAreRefusedBeforeTheyReachTheFileSystem) {
  StartReady();
  const std::string tooLong(kMaxSaveNameLength + 1, 'a');
  for (const std::string& name : {std::string("../escape"), std::string("a.b"), std::string("x/y"),
                                  std::string("C:x"), std::string("\xC3\xA9t\xC3\xA9"), tooLong}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Ui().ExecuteConsoleCommand("Save " + name).rfind("Not saved: save name refused", 0),
              0u);
    EXPECT_EQ(Ui().ExecuteConsoleCommand("Load " + name).rfind("Not loaded: save name refused", 0),
              0u);
  }
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Save two words"), "Save takes one name: Save NAME");
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Load"), "Load takes one name: Load NAME");
  EXPECT_TRUE(loads.empty()) << "the save-load hook never saw them";
  EXPECT_EQ(SavedFiles(), 0u);
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Save " + std::string(kMaxSaveNameLength, 'a')),
            "World saved as " + std::string(kMaxSaveNameLength, 'a'));
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Load missing").rfind("Not loaded: no saved world", 0), 0u);
  EXPECT_EQ(W().SaveFileName(), "sampleWorld") << "a failed load leaves the same world open";
}

TEST_F(WorldConsoleTest, AWorldStartsFromItsSaveAndADamagedSaveGivesAFreshWorld) {
  StartReady();
  Plank(5, 5);
  ASSERT_EQ(Ui().ExecuteConsoleCommand("Save sampleWorld"), "World saved as sampleWorld");
  // The save carries the name a world has when none is given, so the next StartReady finds it
  // without further settings.
  MakeRuntime();  // a new run of the game
  StartReady();
  EXPECT_EQ(loads, (std::vector<std::string>{"first sampleWorld"}));
  EXPECT_TRUE(W().FirstLoad());
  EXPECT_EQ(TypeAt(5, kGround, 5), "plank");
  EXPECT_TRUE(W().Notice().empty());

  // One byte changed in the middle of the file: refused, and the world starts fresh.
  const std::string file = savesDir_ + "/sampleWorld.qworld";
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(0, std::ios::end);
  // Half the file's size, so the change falls inside the stored data and not at either end.
  const std::streamoff middle = f.tellg() / 2;
  f.seekg(middle);
  char byte = 0;
  f.read(&byte, 1);
  // XOR with a value other than zero changes the byte whatever it was, so the file is sure to
  // differ.
  byte = static_cast<char>(byte ^ 0x5A);
  // The read has moved the position on by one, and a file stream needs a seek between reading and
  // writing in any case.
  f.seekp(middle);
  f.write(&byte, 1);
  // Closing writes the changed byte to disk, which must happen before the new world reads the
  // file.
  f.close();
  MakeRuntime();
  StartReady();
  // The hook heard of the second load too: it is called before the file turns out to be damaged.
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_FALSE(At(5, kGround, 5).HasContent());
  EXPECT_NE(W().Notice().find("refused"), std::string::npos) << W().Notice();
  EXPECT_EQ(Ui().Status().rfind("Welcome to sampleWorld. The saved world was refused", 0), 0u)
      << Ui().Status();
}

TEST_F(WorldConsoleTest, ASaveKeepsThePlayersPlaceAndALoadOrARestartPutsThePlayerBack) {
  StartReady();
  Plank(20, 20);
  Stand(20.5, 20.5, 135, -20);                         // on ground level, next to nothing
  W().player().Teleport({20.5, kGround + 1.0, 20.5});  // on top of the plank
  ASSERT_TRUE(W().SelectItem(IndexOfItem("plank")));
  Frames(1);
  ASSERT_EQ(Ui().ExecuteConsoleCommand("Save castle"), "World saved as castle");
  // Place, view and selected item all differ from the saved ones now, so the checks after loading
  // cannot pass by chance.
  Stand(3.5, 3.5, 10, 5);
  ASSERT_TRUE(W().SelectItem(IndexOfItem("stone")));
  ASSERT_EQ(Ui().ExecuteConsoleCommand("Load castle"), "World castle loaded");
  // Used three times: right after the load, after 30 more frames and after a restart. The second
  // use shows that the player does not drop or get pushed off the plank while the chunks around it
  // are built again.
  auto expectPlace = [&] {
    EXPECT_DOUBLE_EQ(W().player().position.x, 20.5);
    EXPECT_DOUBLE_EQ(W().player().position.y, kGround + 1.0) << "still on the plank";
    EXPECT_DOUBLE_EQ(W().player().position.z, 20.5);
    EXPECT_FLOAT_EQ(W().player().yawDegrees, 135);
    EXPECT_FLOAT_EQ(W().player().pitchDegrees, -20);
    EXPECT_EQ(W().playerItems().selectedItemIndex, IndexOfItem("plank"));
  };
  expectPlace();
  Frames(30);
  expectPlace();

  // The world scene's own save as it ends keeps where the player is, even once the world
  // object has gone first.
  Ui().ExecuteConsoleCommand("Save sampleWorld");
  Frames(1);
  rt().Destroy(Find("World"));
  Frames(1);
  // Overwrites the save made while the world object still existed. The restart below reads this
  // one, so the place in it must come from what the UI kept.
  Ui().ExecuteConsoleCommand("Save sampleWorld");
  MakeRuntime();  // a new run of the game
  StartReady();
  expectPlace();
}

TEST_F(WorldConsoleTest, AWorldFromASaveWithoutAPlaceStartsAtTheSpawnPoint) {
  StartReady();
  Stand(3.5, 3.5, 0, 0);
  ASSERT_EQ(Ui().ExecuteConsoleCommand("Save plain"), "World saved as plain");
  Stand(20.5, 20.5, 90, 0);
  // What an older build saved: the same world, no place.
  World& world = W().world();
  // Replaces the file written by the console, this time from the world alone. A result of 3.5
  // would mean that the first save's place was still used, and 20.5 that the player was simply
  // left standing.
  WorldSaves(savesDir_).Save(world, "plain");
  ASSERT_EQ(Ui().ExecuteConsoleCommand("Load plain"), "World plain loaded");
  UntilReady();
  Frames(5);
  EXPECT_NEAR(W().player().position.x, 8.5, 1e-9) << "the spawn point";
  EXPECT_NEAR(W().player().position.z, 8.5, 1e-9);
}

// A world that content starts as far out as it may (its spawn at the limit, each way) can be
// saved and loaded again: its chunks and the player's place lie inside the world. At the world's
// very edge the save was refused on the next load and the world lost.
TEST_F(WorldConsoleTest, AWorldStartedAtTheFurthestSpawnSavesAndLoadsAgain) {
  for (double at : {8589934592.0, -8589934592.0}) {
    SCOPED_TRACE(at);
    MakeRuntime();
    StartReady({{"spawn", {at, 0, at}}});
    const double x = W().player().position.x;
    ASSERT_TRUE(
        W().PlaceVoxel({at + 0.5, kGround + 0.5, at + 0.5}, Id("plank"), Color32::White(), false));
    ASSERT_EQ(Ui().ExecuteConsoleCommand("Save far"), "World saved as far");
    ASSERT_EQ(Ui().ExecuteConsoleCommand("Load far"), "World far loaded");
    UntilReady();
    EXPECT_EQ(TypeAt(static_cast<int64_t>(at), kGround, static_cast<int64_t>(at)), "plank");
    EXPECT_NEAR(W().player().position.x, x, 1);
  }
}

// A blast, a loose voxel and a placement at the world's very edge touch only chunks inside it:
// the chunks beyond were streamed in and marked edited, and the next load refused the save.
TEST_F(WorldConsoleTest, EditsAtTheWorldsEdgeStayInsideItAndTheSaveLoadsBack) {
  constexpr double kEdge = 17179869184.0;  // 2^34, the first coordinate outside the world
  for (double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    MakeRuntime();
    StartReady();
    // The last cell inside on this side, and the player standing on it.
    const double x = side > 0 ? kEdge - 1 : -kEdge;
    W().player().gravity = false;
    W().player().Teleport({x + 0.5, double(kGround), 8.5});
    for (int i = 0; i < 600 && !W().world().FindChunk(ChunkOf({int64_t(x), 0, 8})); ++i)
      Frames(1);
    for (int i = 0; i < 60; ++i)
      Frames(1);
    AreaDamageOptions blast;
    blast.damage = 1000;
    blast.radius = 5;
    W().AreaDamage({x + 0.5, kGround - 0.5, 8.5}, blast);
    W().MakeLoose({int64_t(x), kGround - 3, 8}, 1);
    W().PlaceVoxel({x + side * 3 + 0.5, kGround + 0.5, 8.5}, Id("plank"), Color32::White(), true);
    Frames(30);
    W().world().chunks().ForEach([](const Chunk& c) {
      EXPECT_TRUE(InWorld(c.position()))
          << "chunk " << c.position().x << " " << c.position().y << " " << c.position().z;
    });
    ASSERT_EQ(Ui().ExecuteConsoleCommand("Save edge"), "World saved as edge");
    ASSERT_EQ(Ui().ExecuteConsoleCommand("Load edge"), "World edge loaded");
    EXPECT_FALSE(At(int64_t(x), kGround - 1, 8).HasContent()) << "the blast's hole was saved";
  }
}

TEST_F(WorldConsoleTest, TheConsoleStillSavesWhenTheWorldObjectWentFirst) {
  StartReady();
  Plank(7, 7);
  // Saving needs this frame before the world object is destroyed: that is when the UI takes hold
  // of the data.
  Frames(1);  // the UI holds on to what saving needs
  rt().Destroy(Find("World"));
  Frames(1);
  ASSERT_EQ(VoxelWorld::Current(), nullptr);
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Save after"), "World saved as after");
  // Saving works from what the UI holds, but loading needs a living world to put the data into.
  EXPECT_EQ(Ui().ExecuteConsoleCommand("Load after"), "There is no world to load into.");
  MakeRuntime();
  StartReady({{"worldName", "after"}});
  EXPECT_EQ(TypeAt(7, kGround, 7), "plank");
}

TEST_F(WorldConsoleTest, ADerivedUiAddsItsOwnCommands) {
  engine::Registry::Get().Add<GameUi>("GameUi").Base<DefaultWorldUi>();
  StartWorld();
  engine::Object* hud = rt().CreateObject("Hud");
  hud->Add<GameUi>();
  ASSERT_EQ(DefaultWorldUi::Current(), hud->Get<GameUi>()) << "the latest UI is the world's";
  EXPECT_EQ(Ui().ExecuteConsoleCommand("ping"), "pong");
  // The derived class returns false for this word, so the default UI answers. Its list names its
  // own commands and leaves out "ping".
  EXPECT_EQ(Ui().ExecuteConsoleCommand("HELP"), "Commands: Save NAME, Load NAME, Help");
  EXPECT_EQ(Ui().ExecuteConsoleCommand("fly"), "Unknown command 'fly'. Try Help.");
  // The log keeps each command with "> " in front, before its reply, and its first entry is the
  // first command typed.
  EXPECT_EQ(Ui().ConsoleLog().front(), "> ping");
}

}  // namespace
}  // namespace voxel
