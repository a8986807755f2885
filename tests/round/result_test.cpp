/*
 * Checks how finished cards turn into one result of XP, coins, credits, chest keys and collection
 * items. Cards and stage are built by hand and go straight to calcRoundResult, so no round is
 * played and the expected totals can be worked out on paper. The parameterised cases take a single
 * card; the later tests cover what depends on several cards or on a chest draw, which is replaced
 * through the player data to make its keys predictable.
 */
#include <gtest/gtest.h>

#include "round/MemoryRoundPlayerData.h"
#include "round/RoundResult.h"
#include "support/RoundRig.h"

namespace {

// The claimed kinds keep their given order, which the claim-order and chest-key tests rely on.
// xpWon is the daub XP before double payouts.
CardMetaEx cardWith(int index, int bingos, int xpWon, std::vector<POWERUP_ITEM_TYPE> claimed = {}) {
    CardMetaEx card;
    card.m_index = index;
    card.m_bingos = bingos;
    card.m_xp_won = xpWon;
    for (POWERUP_ITEM_TYPE kind : claimed)
        card.m_claimed_powerups.push_back(PowerupEx(kind));
    return card;
}

// Both price fields get the same value, so the expected credits hold whichever one the payout
// reads. At price 4 a credits powerup is expected to pay 4, not the 2 that stageOne sets in
// m_credit_each_credit_powerup.
RoundStage stageWithPrice(int price) {
    RoundStage stage = stageOne();
    stage.m_one_card_credits_need = price;
    stage.m_credits_each_card = price;
    return stage;
}

struct PayoutCase {
    const char* name;
    int price;
    CardMetaEx card;
    int64_t xp, coins, credits;
};

void PrintTo(const PayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class PayoutTest : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(PayoutTest, OneCard) {
    const PayoutCase& c = GetParam();
    MemoryRoundPlayerData data;
    std::vector<CardMetaEx> cards{c.card};
    ResultMetaEx result = round_result::calcRoundResult(cards, stageWithPrice(c.price), data, false);
    EXPECT_EQ(result.m_xp, c.xp) << c.name;
    EXPECT_EQ(result.m_coins, c.coins) << c.name;
    EXPECT_EQ(result.m_credits, c.credits) << c.name;
    // The bingo count is passed through even when it earns nothing: the card with 5 bingos still
    // reports 5 beside 0 coins and 0 credits.
    EXPECT_EQ(result.m_bingo_count, c.card.m_bingos) << c.name;
}

// Stage one: an XP powerup pays 2 XP, a coins powerup 5 coins, a credits powerup the card price.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayoutTest,
    ::testing::Values(PayoutCase{"no bingo pays only the daub XP", 1, cardWith(0, 0, 17), 17, 0, 0},
                      PayoutCase{"one bingo: 20 coins, no credits", 1, cardWith(0, 1, 0), 0, 20, 0},
                      PayoutCase{"two bingos", 2, cardWith(0, 2, 0), 0, 30, 6},
                      PayoutCase{"three bingos", 2, cardWith(0, 3, 0), 0, 50, 10},
                      PayoutCase{"blackout at price 3", 3, cardWith(0, 4, 0), 0, 90, 27},
                      PayoutCase{"count outside 1..4 pays nothing", 3, cardWith(0, 5, 4), 4, 0, 0},
                      PayoutCase{"double payout with no bingo doubles the daub XP", 1,
                                 cardWith(0, 0, 9, {POWERUP_PAYOUT2}), 18, 0, 0},
                      PayoutCase{"two double payouts triple the card", 1,
                                 cardWith(0, 2, 10, {POWERUP_PAYOUT2, POWERUP_PAYOUT2}), 30, 90, 9},
                      PayoutCase{"double payout never doubles the XP powerup", 1,
                                 cardWith(0, 1, 10, {POWERUP_XP, POWERUP_PAYOUT2}), 22, 40, 0},
                      PayoutCase{"claim order does not matter", 1,
                                 cardWith(0, 1, 10, {POWERUP_PAYOUT2, POWERUP_XP}), 22, 40, 0},
                      PayoutCase{"coins and credits powerups", 4,
                                 cardWith(0, 1, 0, {POWERUP_COIN, POWERUP_CREDIT, POWERUP_COIN}), 0, 30, 4},
                      PayoutCase{"free daubs, timer and instant win pay nothing", 1,
                                 cardWith(0, 0, 3,
                                          {POWERUP_FREE1, POWERUP_FREE4, POWERUP_TIMER, POWERUP_INSTANT_WIN}),
                                 3, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RoundResult, SumsCardsAndLeavesThemUnchanged) {
    MemoryRoundPlayerData data;
    // Card 0 gives 5 XP, 20 coins and 0 credits. Card 1 starts from 7 XP, 90 coins and 9 credits,
    // which its double payout turns into 14, 180 and 18 before the sums.
    std::vector<CardMetaEx> cards{cardWith(0, 1, 5), cardWith(1, 4, 7, {POWERUP_PAYOUT2})};
    ResultMetaEx result = round_result::calcRoundResult(cards, stageWithPrice(1), data, false);
    EXPECT_EQ(result.m_xp, 5 + 14);
    EXPECT_EQ(result.m_coins, 20 + 180);
    EXPECT_EQ(result.m_credits, 0 + 18);
    EXPECT_EQ(result.m_bingo_count, 5);
    // Doubled amounts must not be written back to the input cards, or calculating again would turn
    // 7 XP into 28 instead of 14.
    EXPECT_EQ(cards[1].m_coins_won, 0);
    EXPECT_EQ(cards[1].m_xp_won, 7);
}

TEST(RoundResult, ChestKeysComeInCardOrderThenClaimOrder) {
    MemoryRoundPlayerData data;
    int opened = 0;
    std::vector<int> stages;
    // Numbering the keys by draw makes a wrong order visible in the result, and the recorded stage
    // ids show one draw per chest.
    data.chestDraw = [&](int stageId) {
        stages.push_back(stageId);
        return "COINS_" + std::to_string(++opened);
    };
    std::vector<CardMetaEx> cards{cardWith(0, 0, 0, {POWERUP_CHEST, POWERUP_XP, POWERUP_CHEST}),
                                  cardWith(1, 0, 0), cardWith(2, 1, 0, {POWERUP_CHEST})};
    ResultMetaEx result = round_result::calcRoundResult(cards, stageOne(), data, false);
    EXPECT_EQ(result.m_chest_rewards, (std::vector<std::string>{"COINS_1", "COINS_2", "COINS_3"}));
    EXPECT_EQ(stages, (std::vector<int>{1, 1, 1}));
}

TEST(RoundResult, ChestWithoutARewardAddsNoKey) {
    MemoryRoundPlayerData data;
    data.chestDraw = [](int) { return std::string(); };
    std::vector<CardMetaEx> cards{cardWith(0, 0, 0, {POWERUP_CHEST})};
    EXPECT_TRUE(round_result::calcRoundResult(cards, stageOne(), data, false).m_chest_rewards.empty());
}

TEST(RoundResult, CollectionItemOnlyFromCardsWithTwoBingosOrMore) {
    MemoryRoundPlayerData data;
    auto withItem = [](int index, int bingos, int itemId) {
        CardMetaEx card = cardWith(index, bingos, 0);
        CollectionItemEx item;
        item.m_item_id = itemId;
        item.m_stage_id = 1;
        card.m_card_items.push_back(item);
        return card;
    };
    // Item 3 is dropped because its card has one bingo, and the blackout card without an item adds
    // no entry. Items 4 and 9 remain, in card order.
    std::vector<CardMetaEx> cards{withItem(0, 1, 3), withItem(1, 2, 4), cardWith(2, 4, 0), withItem(3, 4, 9)};
    ResultMetaEx result = round_result::calcRoundResult(cards, stageOne(), data, false);
    ASSERT_EQ(result.m_collection_items.size(), 2u);
    EXPECT_EQ(result.m_collection_items[0].m_item_id, 4);
    EXPECT_EQ(result.m_collection_items[1].m_item_id, 9);
}

}  // namespace
