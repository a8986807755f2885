// The collections book over a plain scene: its three display states, buying, the collection reward and
// closing, with a recording lobby.
#include "lobby/LevelBackLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/TextureCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "support/LobbyDialogFixture.h"

namespace {

// Stands in for the lobby the book reports to. Each call is appended to a vector, so a test can
// check the values as well as how often and in what order they came.
class RecordingLobby final : public CollectionsBookOwner {
public:
    void updateCmpRate(int index, int owned) override { rates.push_back({index, owned}); }
    void showCoinCount(int64_t coins) override { coinFigures.push_back(coins); }
    void countCreditsUpBy(int64_t credits) override { creditCountUps.push_back(credits); }
    void openStore(int page) override { storePages.push_back(page); }

    // The defaulted comparison lets a whole vector of rates be compared in a single EXPECT_EQ.
    struct Rate {
        int index, owned;
        bool operator==(const Rate&) const = default;
    };
    std::vector<Rate> rates;
    std::vector<int64_t> coinFigures;
    std::vector<int64_t> creditCountUps;
    std::vector<int> storePages;
};

class CollectionsBookTest : public LobbyDialogFixture {
protected:
    // Takes a zero-based stage index, while prices and collections go by the one-based stage id,
    // so openBook(0) shows stage 1. It pumps until the pictures are loaded and the cards built,
    // because the card, button and label accessors are used right after it returns. m_book keeps a
    // reference, so the book can still be examined once it has left the scene.
    LevelBackLayer& openBook(int stageIndex) {
        m_book = LevelBackLayer::create(stageIndex, &m_lobby, center());
        scene().addChild(m_book.get());
        harness().runSeconds(0.7);
        EXPECT_TRUE(pumpUntil([&] { return m_book->isBuilt(); }));
        harness().runSeconds(1.0);
        return *m_book;
    }
    // Both ids are one-based. A negative price marks an item that cannot be bought.
    int64_t price(int stageId, int itemId) { return center().m_collection_prices[stageId][itemId]; }
    void setCoins(int64_t coins) {
        // Taking away the whole balance first makes the result exactly the given number, whatever
        // the player had before.
        center().subCoins(center().getCoinsCount());
        center().addCoins(coins);
    }
    bool hasLock(int index) const {
        return m_book->card(index)->getChildByTag(LevelBackLayer::kLockTag) != nullptr;
    }
    bool shows(int index, const std::string& path) const {
        // Compares the texture object itself with the cached one, so the path must be the very key
        // the picture was loaded under.
        return m_book->card(index)->texture() == engine::TextureCache::shared().textureForKey(path);
    }
    // The summary label, reward button and completion badge, as the player sees them.
    std::vector<bool> stateShown() const {
        return {m_book->summaryLabel()->isVisible(), m_book->rewardButton()->isVisible(),
                m_book->completionBadge()->isVisible()};
    }

    RecordingLobby m_lobby;
    engine::RefPtr<LevelBackLayer> m_book;
};

// The flags follow the order of stateShown(): summary label, reward button, completion badge. Just
// one of the three is visible in each state.
const std::vector<bool> kCounting{true, false, false};
const std::vector<bool> kRewardReady{false, true, false};
const std::vector<bool> kCompleted{false, false, true};

TEST_F(CollectionsBookTest, ABookWithNothingOwnedShowsShadowsLocksPricesAndFindOnlyItems) {
    LevelBackLayer& book = openBook(0);
    EXPECT_EQ(book.summaryLabel()->string(), "0/10");
    EXPECT_EQ(stateShown(), kCounting);
    EXPECT_EQ(book.getChildByTag(LevelBackLayer::kSpinnerTag), nullptr);
    EXPECT_EQ(book.loadedCount(), 20);
    // The carousel starts on item 6.
    EXPECT_EQ(book.centredIndex(), 5);
    for (int i = 0; i < LevelBackLayer::kItems; ++i) {
        SCOPED_TRACE(i);
        // Cards count from 0 and items from 1: card 0 is item 1 and shows "Theme/1/cis/ci1u.png"
        // while it is missing.
        const int item = i + 1;
        EXPECT_TRUE(shows(i, "Theme/1/cis/ci" + std::to_string(item) + "u.png"));
        EXPECT_TRUE(hasLock(i));
        EXPECT_EQ(book.card(i)->opacity(), 255);
        // These two items of stage 1 have negative prices. Their buttons are disabled, yet the
        // label still prints the raw number.
        const bool findOnly = item == 7 || item == 10;
        EXPECT_EQ(price(1, item) < 0, findOnly);
        EXPECT_EQ(book.buyButton(i)->isEnabled(), !findOnly);
        EXPECT_EQ(book.priceLabel(i)->string(), std::to_string(price(1, item)));
        EXPECT_EQ(book.buyButton(i)->userValue(), item);
    }
}

// Both sides of the price limit are tried on one open book, so the refused tap must also leave the
// button and lock ready for the second try.
TEST_F(CollectionsBookTest, BuyingWithExactlyThePriceSucceedsAndOneCoinLessOpensTheCoinStore) {
    const int64_t itemPrice = price(2, 6);
    // A negative price would make the coin amounts below meaningless, so the test stops here
    // instead of going on.
    ASSERT_GT(itemPrice, 0);
    setCoins(itemPrice - 1);
    LevelBackLayer& book = openBook(1);
    engine::MenuItemSprite* button = book.buyButton(5);
    tapNode(button);  // item 6 is in the centre
    EXPECT_EQ(m_lobby.storePages, (std::vector<int>{LevelBackLayer::kStoreCoinsPage}));
    EXPECT_EQ(m_harness.playedEffects().back(), "music/no-money-voice.ogg");
    EXPECT_EQ(center().getCoinsCount(), itemPrice - 1);
    EXPECT_FALSE(center().getCollection(2).at(6).m_claimed);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(hasLock(5));

    setCoins(itemPrice);
    const uint64_t flushesBefore = flushes();
    tapNode(button);
    // The spent coins and the claimed item go out in a single flush, so the save cannot hold one
    // without the other.
    EXPECT_EQ(flushes(), flushesBefore + 1);
    EXPECT_EQ(m_harness.playedEffects().back(), "music/cash.ogg");
    EXPECT_EQ(center().getCoinsCount(), 0);
    EXPECT_TRUE(center().getCollection(2).at(6).m_claimed);
    EXPECT_EQ(m_lobby.coinFigures, (std::vector<int64_t>{0}));
    // The rate carries the zero-based stage index and the number owned: stage 2 is index 1, with
    // one item.
    EXPECT_EQ(m_lobby.rates, (std::vector<RecordingLobby::Rate>{{1, 1}}));
    EXPECT_EQ(book.summaryLabel()->string(), "1/10");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(hasLock(5));
    EXPECT_TRUE(shows(5, "Theme/2/cis/ci6.png"));
    // Still the one page from the refused tap; the purchase opened none.
    EXPECT_EQ(m_lobby.storePages.size(), 1u);

    // Kept by the save store.
    relaunchCenter();
    EXPECT_TRUE(center().getCollection(2).at(6).m_claimed);
    EXPECT_EQ(center().getCoinsCount(), 0);
}

TEST_F(CollectionsBookTest, TheTenthItemShowsTheRewardWhichPaysOnceAndStaysClaimed) {
    constexpr int kStage = 12;
    // The tenth item has to be bought with coins, so the test looks for an item with a price and
    // claims the other nine directly, including those that can only be found.
    int lastBuyable = 0;
    for (int item = 1; item <= 10; ++item) {
        if (price(kStage, item) >= 0)
            lastBuyable = item;
    }
    ASSERT_GT(lastBuyable, 0);
    for (int item = 1; item <= 10; ++item) {
        if (item != lastBuyable)
            center().setCollectionClaimed(kStage, item);
    }
    setCoins(price(kStage, lastBuyable) + 5);
    LevelBackLayer& book = openBook(kStage - 1);
    EXPECT_EQ(book.summaryLabel()->string(), "9/10");
    EXPECT_EQ(stateShown(), kCounting);

    // The handler is called directly because this card need not be the centred one. The button
    // index is one less than the item id.
    book.onTapBuyButton(book.buyButton(lastBuyable - 1));
    EXPECT_EQ(book.summaryLabel()->string(), "10/10");
    EXPECT_EQ(stateShown(), kRewardReady);
    EXPECT_EQ(m_lobby.rates.back(), (RecordingLobby::Rate{kStage - 1, 10}));

    const int64_t credits = center().getCreditCount();
    const uint64_t flushesBefore = flushes();
    tapNode(book.rewardButton());
    EXPECT_EQ(flushes(), flushesBefore + 1);
    EXPECT_EQ(center().getCreditCount(), credits + 300);
    EXPECT_EQ(center().getCollectionRewardStatus(kStage), 1);
    EXPECT_EQ(m_lobby.creditCountUps, (std::vector<int64_t>{300}));
    EXPECT_EQ(stateShown(), kCompleted);
    const auto played = m_harness.playedEffects();
    // The next check reads the entry before the last, so the list must hold at least two sounds.
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[played.size() - 2], "music/cash.ogg");
    EXPECT_EQ(played.back(), "music/reward.ogg");

    // The hidden button cannot pay again, and a book opened later starts completed.
    tapNode(book.rewardButton());
    // A direct call gets past the hidden button, so the handler itself has to refuse a second
    // payment.
    book.onTapRewardButton(book.rewardButton());
    EXPECT_EQ(center().getCreditCount(), credits + 300);
    book.removeFromParent();
    m_harness.runFrame();
    // Opening again replaces the book held by m_book, so from here on the checks go through m_book
    // and no longer through the earlier reference.
    openBook(kStage - 1);
    EXPECT_EQ(stateShown(), kCompleted);
    EXPECT_EQ(m_book->summaryLabel()->string(), "10/10");
}

// A balance of 1,000,000 is more than any negative price, so comparing coins with price would not
// stop the purchase, and subtracting such a price would add coins. The unchanged balance rules out
// both.
TEST_F(CollectionsBookTest, AnItemThatCanOnlyBeFoundCannotBeBought) {
    setCoins(1'000'000);
    LevelBackLayer& book = openBook(0);
    // Index 6 is item 7. Its button is disabled, so the handler is called directly.
    book.onTapBuyButton(book.buyButton(6));
    EXPECT_FALSE(center().getCollection(1).at(7).m_claimed);
    EXPECT_EQ(center().getCoinsCount(), 1'000'000);
}

TEST_F(CollectionsBookTest, ClosingWhileThePicturesLoadFlipsBackAndLeavesNothing) {
    // openBook() would wait until the book is built, so the book is added by hand and given a
    // single frame, which leaves it still loading when the close button is tapped.
    m_book = LevelBackLayer::create(4, &m_lobby, center());
    scene().addChild(m_book.get());
    m_harness.runFrame();
    const size_t sceneChildren = scene().childrenCount();
    tapNode(m_book->closeButton());
    m_harness.runSeconds(0.4);
    EXPECT_EQ(m_harness.notificationCount("FLIP_OVER"), 0u);
    // The notice is due between 0.4 and 0.6 seconds after the tap, which the two checks around
    // this step pin down.
    m_harness.runSeconds(0.2);
    EXPECT_EQ(m_harness.notificationCount("FLIP_OVER"), 1u);
    EXPECT_EQ(m_book->parent(), nullptr);
    EXPECT_EQ(scene().childrenCount(), sceneChildren - 1);
    // Time for late pictures to arrive: they must neither build the closed book nor post the
    // notice again.
    m_harness.runSeconds(2);
    EXPECT_FALSE(m_book->isBuilt());
    EXPECT_EQ(m_harness.notificationCount("FLIP_OVER"), 1u);
}

TEST_F(CollectionsBookTest, ClosingABuiltBookKeepsOnlyTheCentredCardAndPostsFlipOverOnce) {
    LevelBackLayer& book = openBook(0);
    // A tap beside the centre brings the next item in.
    m_harness.tap(700, 340);
    m_harness.runSeconds(1.0);
    EXPECT_EQ(book.centredIndex(), 6);
    tapNode(book.closeButton());
    // The second tap lands while the book is already closing and must not start another close; the
    // single FLIP_OVER below shows that.
    tapNode(book.closeButton());
    for (int i = 0; i < LevelBackLayer::kItems; ++i) {
        EXPECT_EQ(book.card(i)->isVisible(), i == 6) << i;
    }
    m_harness.runSeconds(0.6);
    EXPECT_EQ(m_harness.notificationCount("FLIP_OVER"), 1u);
    EXPECT_EQ(book.parent(), nullptr);
}

}  // namespace
