/*
 * Checks how managers come into being, replace one another and leave, and how GameManager switches
 * scenes. Instance creates the game manager on demand in the runtime's kept scene, so it outlives
 * scene loads, while a second placed copy takes its whole object down with it. Destruction is
 * delayed to the end of the frame, which is why the tests look both before and after Frames(1).
 * The log test works on the static ILog::IsDebug flag and turns it off again, as the flag outlives
 * the test.
 */
#include <gtest/gtest.h>

#include "common/runtime_fixture.h"
#include "frame/base_manager.h"
#include "frame/frame_types.h"
#include "frame/game_manager.h"
#include "frame/ilog.h"

namespace {

class Managers : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
  }
  size_t CountNamed(const std::string& name) { return rt().FindByPath(name, false).size(); }
};

TEST_F(Managers, InstanceMakesOneSurvivingManagerOnFirstUse) {
  GameManager* first = GameManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Owner().Name(), "GameManager_Singleton");
  // The object made on demand carries nothing besides the manager.
  EXPECT_EQ(first->Owner().Components().size(), 1u);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_EQ(CountNamed("GameManager_Singleton"), 1u);
  EXPECT_EQ(first->Owner().OwnerScene(), &rt().KeptScene());
}

TEST_F(Managers, InstanceAfterDestructionMakesANewOne) {
  GameManager* first = GameManager::Instance();
  rt().Destroy(&first->Owner());
  EXPECT_EQ(GameManager::Instance(), first) << "destruction completes at the end of the frame";
  // Until this frame ends the dying manager is still the instance; after it the next Instance call
  // has to build another. The two pointers are not compared, since a new object may land on a
  // freed address.
  Frames(1);
  GameManager* second = GameManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CountNamed("GameManager_Singleton"), 1u);
}

TEST_F(Managers, SecondPlacedManagerIsDestroyedWithItsObject) {
  // B also holds a BaseManager, so its disappearance shows that the whole object is destroyed and
  // not just the surplus GameManager.
  LoadScene(R"([{"name": "A", "components": [{"type": "GameManager"}]},
                {"name": "B", "components": [{"type": "GameManager"}, {"type": "BaseManager"}]}])");
  GameManager* first = Find("A")->Get<GameManager>();
  EXPECT_EQ(GameManager::Instance(), first);
  Frames(1);
  EXPECT_EQ(Find("B"), nullptr);
  EXPECT_EQ(GameManager::Instance(), first);
  // Loading a scene that places another copy keeps the first.
  LoadScene(R"([{"name": "C", "components": [{"type": "GameManager"}]}])");
  Frames(1);
  EXPECT_EQ(Find("C"), nullptr);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_NE(Find("A"), nullptr) << "kept across the scene load";
}

TEST_F(Managers, BaseManagerClearsItsChildrenAndDefaultsGroup) {
  // M starts inactive so that its children can be seen to leave at the moment SetActive(true)
  // wakes the manager.
  LoadScene(R"([{"name": "M", "active": false, "components": [{"type": "BaseManager"}],
                 "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}]}])");
  engine::Object* m = Find("M");
  m->SetActive(true);
  EXPECT_EQ(m->ChildCount(), 0u) << "children leave at once";
  // The scene sets no Group, so the manager falls back to its own object.
  EXPECT_EQ(m->Get<BaseManager>()->Group.Get(), m);
  EXPECT_NE(Find("a"), nullptr) << "still reachable until the end of the frame";
  Frames(1);
  EXPECT_EQ(Find("a"), nullptr);
  EXPECT_EQ(Find("c"), nullptr);
}

TEST_F(Managers, LoadSceneSwitchesByValue) {
  WriteContent("scenes", "Cubelore/Demos/Demo5_HQForest/HQForest_Scene",
               R"({"scene": "Cubelore/Demos/Demo5_HQForest/HQForest_Scene",
                   "roots": [{"name": "Forest"}]})");
  LoadScene(R"([{"name": "Old"}])", "FirstLoading");
  GameManager* gm = GameManager::Instance();
  // 7 has no scene to switch to, so the call must leave the active scene and its objects alone.
  gm->LoadScene(static_cast<SCENE>(7));
  Frames(1);
  EXPECT_EQ(rt().ActiveScene().name, "FirstLoading");
  EXPECT_NE(Find("Old"), nullptr);

  // The same call made from inside an input step; the switch is looked for after the following
  // frame.
  rt().Input([&] { gm->LoadScene(SCENE::WORLD2); });
  Frames(1);
  EXPECT_EQ(rt().ActiveScene().name, "Cubelore/Demos/Demo5_HQForest/HQForest_Scene");
  EXPECT_EQ(Find("Old"), nullptr);
  EXPECT_NE(Find("Forest"), nullptr);
  EXPECT_EQ(GameManager::Instance(), gm);
}

TEST_F(Managers, LogWritesOnlyWhenDebugIsOn) {
  // Five calls give four entries when debugging is on: the assertion adds none, so the exception
  // follows directly after the error at index 3.
  auto all = [] {
    ILog::LogDebug("d");
    ILog::LogWarning("w");
    ILog::LogError("e");
    ILog::LogAssertion("a");
    ILog::LogException(std::runtime_error("x"));
  };
  // The silent pass runs first, so the count of zero also shows that the log starts empty and that
  // the later four entries come from the second pass alone.
  ILog::IsDebug = false;
  all();
  EXPECT_EQ(engine::Log::Count(), 0u);
  ILog::IsDebug = true;
  all();
  ILog::IsDebug = false;
  auto lines = engine::Log::Entries();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[2].level, engine::LogLevel::Error);
  EXPECT_EQ(lines[3].level, engine::LogLevel::Exception);
  EXPECT_EQ(lines[3].message, "x");
}

}  // namespace
