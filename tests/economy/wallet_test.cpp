/*
 * Checks that assigning a balance stores the value before raising that currency's event, and that
 * balance labels follow these events. The fixture registers the component types and resets the
 * shared wallet before each test. Tests then build label scenes from JSON, assign balances and
 * read back the text the labels hold.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "common/runtime_fixture.h"
#include "economy/balance_text.h"
#include "economy/economy_types.h"
#include "economy/money.h"
#include "platform/engine/ui/text_label.h"

namespace {

class Wallet : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterEconomyTypes();
    // The events outlive a test, and handlers of an earlier one capture its locals by reference,
    // so they must be dropped before the assignments below raise the events again.
    Money::OnChangeGold.Clear();
    Money::OnChangeGem.Clear();
    Money::SetGold(0);
    Money::SetGem(0);
  }
  // One label per entry of `types` (a BalanceType value each), named L0, L1, ... under "Hud".
  void Labels(const std::vector<int>& types) {
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 0; i < types.size(); ++i) {
      children.push_back({{"name", "L" + std::to_string(i)},
                          {"components",
                           {{{"type", "TextLabel"}, {"text", "layout"}},
                            {{"type", "BalanceText"}, {"balanceType", types[i]}}}}});
    }
    LoadScene(nlohmann::json::array({{{"name", "Hud"}, {"children", children}}}).dump());
  }
  std::string Text(const std::string& name) { return Find(name)->Get<engine::TextLabel>()->text; }
};

TEST_F(Wallet, EveryAssignmentRaisesItsEventOnceAfterStoringTheValue) {
  std::vector<std::string> seen;
  Money::OnChangeGold.Subscribe(
      std::function<void()>([&] { seen.push_back("a" + std::to_string(Money::gold())); }));
  Money::OnChangeGold.Subscribe(
      std::function<void()>([&] { seen.push_back("b" + std::to_string(Money::gold())); }));
  Money::OnChangeGem.Subscribe(
      std::function<void()>([&] { seen.push_back("gem" + std::to_string(Money::gem())); }));
  Money::SetGold(5);
  Money::SetGold(5);  // the same value again still notifies
  Money::SetGem(-3);
  EXPECT_EQ(seen, (std::vector<std::string>{"a5", "b5", "a5", "b5", "gem-3"}));
  EXPECT_EQ(Money::gold(), 5);
  EXPECT_EQ(Money::gem(), -3);
}

TEST_F(Wallet, LabelsShowPlainDecimalDigits) {
  Labels({1});
  struct Case {
    int32_t value;
    const char* shown;
  } cases[] = {
      {0, "0"}, {7, "7"}, {1234567, "1234567"}, {-250, "-250"}, {INT32_MIN, "-2147483648"}};
  // INT32_MIN is the edge case: its magnitude does not fit in an int32_t, so formatting by
  // negating the value first would fail here.
  for (const Case& c : cases) {
    Money::SetGold(c.value);
    EXPECT_EQ(Text("L0"), c.shown);
  }
}

TEST_F(Wallet, NewLabelsShowTheCurrentBalanceAndNoneKeepsItsText) {
  Money::SetGold(77);
  Money::SetGem(12);
  Labels({1, 2, 0});
  EXPECT_EQ(Text("L0"), "77");
  EXPECT_EQ(Text("L1"), "12");
  EXPECT_EQ(Text("L2"), "layout");
  Money::SetGold(1);
  Money::SetGem(2);
  EXPECT_EQ(Text("L2"), "layout");
  EXPECT_EQ(Text("L1"), "2");
}

TEST_F(Wallet, EqualAssignmentRedrawsEveryLabel) {
  Labels({1, 1});
  Money::SetGold(40);
  // Text planted by hand, so that only a redraw on the equal assignment can bring 40 back.
  Find("L0")->Get<engine::TextLabel>()->text = "stale";
  Find("L1")->Get<engine::TextLabel>()->text = "stale";
  Money::SetGold(40);
  EXPECT_EQ(Text("L0"), "40");
  EXPECT_EQ(Text("L1"), "40");
}

TEST_F(Wallet, GoneLabelsDoNotStopTheOthers) {
  Labels({1, 1, 1, 1});
  rt().Destroy(Find("L1"));                                       // a whole label
  rt().RemoveComponentNow(Find("L2")->Get<engine::TextLabel>());  // only its text
  // Destroy completes with the frame, while RemoveComponentNow has already taken effect.
  Frames(1);
  Money::SetGold(9);
  EXPECT_EQ(Text("L0"), "9");
  EXPECT_EQ(Text("L3"), "9");
  // Four labels subscribed and L1 has left, which makes 3. L2 still counts: it lost its TextLabel
  // but kept its BalanceText, so its handler ran above with no text to write to.
  EXPECT_EQ(Money::OnChangeGold.Count(), 3u) << "a destroyed label leaves the event";
}

TEST_F(Wallet, LabelWithoutTextIsReportedAndIgnoresChanges) {
  // The object has no TextLabel, and the log has to name it so that the faulty layout can be
  // found.
  LoadScene(R"([{"name": "Bare", "components": [{"type": "BalanceText", "balanceType": 2}]}])");
  EXPECT_TRUE(engine::Log::Contains("Bare"));
  Money::SetGem(3);  // nothing to draw into, nothing breaks
  EXPECT_EQ(Money::gem(), 3);
}

}  // namespace
