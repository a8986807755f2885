#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "widgets/CoverFlowDelegate.h"

class DataCenterEx;

namespace engine {
class Label;
class MenuItem;
class MenuItemSprite;
class Sprite;
class Texture2D;
}  // namespace engine

// What the collections book asks of the lobby it lies on: the star rating of the stage picture, and the
// title bar's coin figure, credit count-up and store.
class CollectionsBookOwner {
public:
    // SelectLevelSceneLayer::updateCmpRate.
    virtual void updateCmpRate(int index, int owned) = 0;
    // The title bar's coin figure shows `coins` at once (no count-up).
    virtual void showCoinCount(int64_t coins) = 0;
    // The title bar counts its credit figure up by `credits` (TitleLayer::updateCoinsBy).
    virtual void countCreditsUpBy(int64_t credits) = 0;
    // The title bar's store opens on a tab (StoreLayer::open): 2 is the coins tab.
    virtual void openStore(int page) = 0;

protected:
    ~CollectionsBookOwner() = default;
};

// The collections book: the back of a stage picture in the lobby, showing the stage's ten items (owned,
// buyable for coins, or only to be found), the owned count, and once all ten are owned the one-time
// collection reward in credits. Closing it flips it away and posts "FLIP_OVER".
class LevelBackLayer : public engine::Layer, public CoverFlowDelegate {
public:
    static constexpr int kItems = 10;
    static constexpr int kStoreCoinsPage = 2;
    static constexpr int kSpinnerTag = 102;
    static constexpr int kLockTag = 101;
    static constexpr float kLoadingDelay = 0.6f;

    // Builds the carousel of the cards (the clipped cover flow of the game); the book is its delegate.
    using CarouselFactory = std::function<engine::RefPtr<engine::Node>(std::vector<engine::Sprite*> cards,
                                                                       CoverFlowDelegate* delegate)>;
    // nullptr restores the book's own shelf (CollectionShelf).
    static void setCarouselFactory(CarouselFactory factory);

    // The book of stage index `stageIndex` (0-11) over the game's data. `owner` is not owned; it is the
    // lobby the book is added to, and may be null (then nothing outside the book is updated).
    static engine::RefPtr<LevelBackLayer> create(int stageIndex, CollectionsBookOwner* owner);
    static engine::RefPtr<LevelBackLayer> create(int stageIndex, CollectionsBookOwner* owner,
                                                 DataCenterEx& center);
    LevelBackLayer(int stageIndex, CollectionsBookOwner* owner, DataCenterEx& center);

    void beginAsyncLoading();
    void onAsyncLoaded(engine::Texture2D* texture);
    void addCoverFlowLazy();

    void onCoverSeleted(int index) override;
    void onCoverTapped(int index) override;

    void onTapBuyButton(engine::MenuItem* sender);
    void onTapRewardButton(engine::MenuItem* sender);
    void _updateCollectionSummyLable(int stageId);
    void _updateCollectionsClaimedCount(int n);
    void hideRewardButton();
    void showRewardButton();
    void showCmpIndicator();
    void onTapBack(engine::MenuItem* sender);
    void onFlippingOver(engine::Ref* object);

    // --- for tests and the tour ---
    int stageId() const { return m_stageIndex + 1; }
    bool isBuilt() const { return m_carousel != nullptr; }
    int loadedCount() const { return m_loaded_count; }
    int centredIndex() const { return m_centred_index; }
    engine::Node* carousel() const { return m_carousel; }
    engine::Sprite* card(int index) const { return m_item_cards[static_cast<size_t>(index)]; }
    engine::MenuItemSprite* buyButton(int index) const { return m_buy_buttons[static_cast<size_t>(index)]; }
    engine::Label* priceLabel(int index) const { return m_price_labels[static_cast<size_t>(index)]; }
    engine::Label* summaryLabel() const { return m_summary_label; }
    engine::MenuItemSprite* rewardButton() const { return m_reward_button; }
    engine::Sprite* completionBadge() const { return m_completion_badge; }
    engine::MenuItem* closeButton() const { return m_close_button; }

private:
    bool init();
    engine::RefPtr<engine::Sprite> addBookCard(int itemId, bool owned, int64_t price);

    std::vector<engine::Sprite*> m_item_cards;
    std::vector<engine::MenuItemSprite*> m_buy_buttons;
    std::vector<engine::Label*> m_price_labels;
    std::vector<engine::Sprite*> m_locks;
    int m_centred_index = 0;
    CollectionsBookOwner* m_owner;
    engine::Label* m_summary_label = nullptr;
    engine::MenuItemSprite* m_reward_button = nullptr;
    engine::Sprite* m_completion_badge = nullptr;
    int m_loaded_count = 0;

    int m_stageIndex;
    DataCenterEx& m_center;
    engine::Node* m_carousel = nullptr;
    engine::MenuItem* m_close_button = nullptr;
    bool m_closing = false;
};
