/*
 * Checks the gold offers of the shop: what they show, and what a purchase does to the wallet, the
 * stored balances and the labels. The fixture opens the shop before each test, so balances are set
 * while it is already on screen. Some tests click the buy button, others call OnBuy() directly to
 * reach the handler's own checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/item_shop_gold.h"
#include "economy/shop_popup.h"
#include "economy_fixture.h"

namespace {

class Shop : public economy_test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    OpenWorld();
    ShopPopup::Show();
  }
  ItemShopGold* Offer(int n) {
    // Offers are numbered from 1 in their object names, hence expected[n - 1] below.
    engine::Object* o = Find("ShopPopup/Panel/Offer" + std::to_string(n), true);
    return o ? o->Get<ItemShopGold>() : nullptr;
  }
};

TEST_F(Shop, TheOffersAreContentAndShowTheirOwnNumbers) {
  struct Case {
    int gem, gold;
  } expected[] = {{10, 500}, {50, 3000}, {100, 7000}};
  for (int n = 1; n <= 3; ++n) {
    ItemShopGold* offer = Offer(n);
    ASSERT_TRUE(offer) << n;
    EXPECT_EQ(offer->gem, expected[n - 1].gem);
    EXPECT_EQ(offer->gold, expected[n - 1].gold);
    EXPECT_EQ(offer->txtGem->text, std::to_string(expected[n - 1].gem));
    EXPECT_EQ(offer->txtGold->text, std::to_string(expected[n - 1].gold));
  }
}

TEST_F(Shop, AnExactGemBalanceBuysGemsFirstThenGold) {
  SetBalances(40, 50);
  std::vector<std::string> order;
  Money::OnChangeGem.Subscribe([&] { order.push_back("gem " + std::to_string(Money::gem())); });
  Money::OnChangeGold.Subscribe([&] { order.push_back("gold " + std::to_string(Money::gold())); });
  ASSERT_TRUE(Click("ShopPopup/Panel/Offer2/BtnBuy"));
  // 50 - 50 gems, then 40 + 3000 gold. Each entry holds the balance at the moment of its event, so
  // the order of the changes is tested too.
  EXPECT_EQ(order, (std::vector<std::string>{"gem 0", "gold 3040"}));
  EXPECT_EQ(prefs_->GetInt("gem"), 0);
  EXPECT_EQ(prefs_->GetInt("gold"), 3040);
  EXPECT_EQ(Text("ShopPopup/Panel/GoldBalance/Amount"), "3040");
  EXPECT_EQ(Text("ShopPopup/Panel/GemBalance/Amount"), "0");
}

TEST_F(Shop, TooFewGemsChangeNothingAndReplayTheOpenShop) {
  SetBalances(40, 99);
  Seconds(1);  // the scale-in has ended
  engine::Object* panel = Find("ShopPopup/Panel", true);
  ASSERT_EQ(panel->transform.localScale.x, 1.0f);
  // One gem short of the price of 100.
  Offer(3)->OnBuy();
  EXPECT_EQ(Money::gem(), 99);
  EXPECT_EQ(Money::gold(), 40);
  EXPECT_EQ(prefs_->GetInt("gem"), 99);
  EXPECT_EQ(prefs_->GetInt("gold"), 40);
  EXPECT_LT(panel->transform.localScale.x, 1.0f);  // its opening runs again
  EXPECT_EQ(Find("Popups")->ChildCount(), 1u);     // on the same shop
}

TEST_F(Shop, AFreeOfferIsSoldWhileTheGemBalanceIsNotNegative) {
  struct Case {
    int gems;
    // A price of 0 is covered by 0 gems but not by -1.
    bool sold;
  } cases[] = {{0, true}, {7, true}, {-1, false}};
  for (const Case& c : cases) {
    SetBalances(40, c.gems);
    ItemShopGold* offer = Offer(1);
    offer->gem = 0;
    offer->OnBuy();
    // The offer keeps its 500 gold: 40 + 500.
    EXPECT_EQ(prefs_->GetInt("gold"), c.sold ? 540 : 40) << c.gems;
    EXPECT_EQ(prefs_->GetInt("gem"), c.gems) << c.gems;
    EXPECT_EQ(Money::gold(), c.sold ? 540 : 40) << c.gems;
  }
}

TEST_F(Shop, AnOfferWithANegativeNumberIsNotSold) {
  SetBalances(40, 50);
  // Taken as plain arithmetic, a price of -10 would add gems and a gain of -100 would take gold.
  Offer(1)->gem = -10;
  Offer(2)->gold = -100;
  Offer(1)->OnBuy();
  Offer(2)->OnBuy();
  EXPECT_EQ(prefs_->GetInt("gem"), 50);
  EXPECT_EQ(prefs_->GetInt("gold"), 40);
}

}  // namespace
