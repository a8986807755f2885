/*
 * Builds the back side of a stage picture and runs its purchases and its one-time reward.
 * Construction goes in stages: init() puts up the frame and a spinner, a delayed call requests
 * twenty pictures, and the last one to arrive replaces the spinner with the row of cards. The
 * cards, buttons and price labels sit in parallel vectors of plain pointers in item order, so item
 * id n is at index n - 1, while the node tree owns the objects. Purchases and claims go through
 * PlayerActions, after which the figures here and in the owner are refreshed. Once m_closing is
 * set, late pictures and further taps change nothing.
 */
#include "lobby/LevelBackLayer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "data/PlayerActions.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/services/Log.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/CollectionShelf.h"
#include "widgets/GameButton.h"

namespace {

// A function-local static is built on first use and shared by all books. While it is empty,
// addCoverFlowLazy() falls back to CollectionShelf.
LevelBackLayer::CarouselFactory& carouselFactory() {
    static LevelBackLayer::CarouselFactory factory;
    return factory;
}

// The "u" suffix marks the picture of an item not owned: stage 3, item 7 gives
// "Theme/3/cis/ci7.png" when owned and "Theme/3/cis/ci7u.png" when not.
std::string itemPicture(int stageId, int itemId, bool owned) {
    char path[64];
    std::snprintf(path, sizeof path, owned ? "Theme/%d/cis/ci%d.png" : "Theme/%d/cis/ci%du.png", stageId,
                  itemId);
    return path;
}

// The cast matches %lld on platforms where int64_t is not long long. The longest value takes 20
// characters with its sign, so 32 bytes suffice.
std::string number(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

// A buy button's face: the picture with the price on its right.
engine::RefPtr<engine::Sprite> buyFace(int64_t price, bool pressed, engine::Label** priceLabel) {
    auto face = engine::Sprite::create("UI/btn_ci_buy.png");
    const engine::Size size = face->contentSize();
    auto label = engine::Label::create(number(price), "Arial", 20);
    label->setPosition(size.width * 4 / 5, size.height / 2);
    // Dark on the light green button (white did not read), darker still when pressed.
    constexpr engine::Color3B kPriceInk{0, 20, 5};
    label->setColor(kPriceInk);
    face->addChild(label.get());
    if (pressed) {
        face->setColor(GameButton::kPressedTint);
        // Each channel of the ink is multiplied by the tint and scaled back to 0-255, rounding
        // down: a tint channel of 128 turns the green 20 into 20 * 128 / 255 = 10.
        label->setColor({uint8_t(kPriceInk.r * GameButton::kPressedTint.r / 255),
                         uint8_t(kPriceInk.g * GameButton::kPressedTint.g / 255),
                         uint8_t(kPriceInk.b * GameButton::kPressedTint.b / 255)});
    }
    // The label is handed out as a plain pointer that stays valid only while the face holds it as
    // a child. The pressed face passes nullptr because nobody needs its label later.
    if (priceLabel) {
        *priceLabel = label.get();
    }
    return face;
}

// Returns a new action on each call, so each node runs its own. The fade is complete 0.8 s after
// it starts.
engine::RefPtr<engine::Action> fadeInLater() {
    return engine::Sequence::create(
        {engine::DelayTime::create(0.5f).get(), engine::FadeIn::create(0.3f).get()});
}

}  // namespace

void LevelBackLayer::setCarouselFactory(CarouselFactory factory) {
    // Affects only books that build their row afterwards; a carousel already made stays as it is.
    carouselFactory() = std::move(factory);
}

engine::RefPtr<LevelBackLayer> LevelBackLayer::create(int stageIndex, CollectionsBookOwner* owner) {
    return create(stageIndex, owner, *DataCenterEx::sharedCenter());
}

engine::RefPtr<LevelBackLayer> LevelBackLayer::create(int stageIndex, CollectionsBookOwner* owner,
                                                      DataCenterEx& center) {
    // The index is zero-based while stageId() is one higher, so 0-11 maps to stages 1-12. Callers
    // have to expect nullptr for anything else.
    if (stageIndex < 0 || stageIndex >= 12) {
        engine::log("collections book: no stage index %d", stageIndex);
        return nullptr;
    }
    auto layer = engine::makeRef<LevelBackLayer>(stageIndex, owner, center);
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

LevelBackLayer::LevelBackLayer(int stageIndex, CollectionsBookOwner* owner, DataCenterEx& center)
    : m_owner(owner), m_stageIndex(stageIndex), m_center(center) {
    // Both carry the zero-based index, not stageId().
    setTag(stageIndex);
    setUserValue(stageIndex);
}

bool LevelBackLayer::init() {
    auto back = engine::Sprite::create("UI/img_back.png");
    back->setPosition(480, 320);
    back->setScale(1.2f);
    addChild(back.get());

    // Looked up with find() so that a stage without an entry shows 0 and no entry is added to the
    // data center's map.
    const auto reward = m_center.m_collection_rewards.find(stageId());
    const int64_t rewardCredits = reward == m_center.m_collection_rewards.end() ? 0 : reward->second;
    auto rewardLabel = engine::Label::create(number(rewardCredits), "Arial", 25);
    rewardLabel->setPosition(666, 160.5f);
    addChild(rewardLabel.get());

    auto close =
        GameButton::create("UI/btn_back_close.png", [this](engine::MenuItem* sender) { onTapBack(sender); });
    // Anchored at its top left corner and placed in the coordinates of the back picture, so the
    // button takes on that picture's 1.2 scale.
    close->setAnchorPoint({0, 1});
    close->setPosition(26, back->contentSize().height - 40);
    auto closeMenu = engine::Menu::create({close.get()});
    closeMenu->setPosition(0, 0);
    back->addChild(closeMenu.get());
    m_close_button = close.get();

    auto spinner = engine::Sprite::create("UI/icon_loading_yellow.png");
    spinner->setPosition(480, 320);
    spinner->setScale(2.0f);
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360).get()).get());
    addChild(spinner.get(), 0, kSpinnerTag);

    // If the player closes the book within this delay, beginAsyncLoading() finds m_closing set and
    // requests nothing.
    scheduleOnce([this](float) { beginAsyncLoading(); }, kLoadingDelay, "collections_loading");
    return true;
}

void LevelBackLayer::beginAsyncLoading() {
    if (m_closing) {
        return;
    }
    // Reset before the first request, so that a callback that comes at once is still counted.
    m_loaded_count = 0;
    for (int n = 1; n <= kItems; ++n) {
        // Both versions of each of the ten items are requested, 20 pictures in all. The owned
        // version is needed even for an item not owned yet, because a purchase swaps it in on the
        // spot.
        for (bool owned : {false, true}) {
            // Aimed at this layer: pictures that arrive after the book has closed are dropped.
            engine::TextureCache::shared().addImageAsync(
                itemPicture(stageId(), n, owned), this,
                [this](engine::Texture2D* texture) { onAsyncLoaded(texture); });
        }
    }
}

void LevelBackLayer::onAsyncLoaded(engine::Texture2D* /*texture*/) {
    // The second condition keeps a surplus callback from pushing the count past 20 and starting
    // the build again.
    if (m_closing || m_loaded_count >= 2 * kItems) {
        return;
    }
    ++m_loaded_count;
    // The order of arrival does not matter; only the twentieth picture triggers the build, so no
    // card is made before all the callbacks have come in.
    if (m_loaded_count == 2 * kItems) {
        removeChildByTag(kSpinnerTag);
        addCoverFlowLazy();
    }
}

void LevelBackLayer::addCoverFlowLazy() {
    // The row is built once per book; a second run would append another ten entries to the
    // parallel vectors and break the id - 1 indexing.
    if (m_carousel) {
        return;
    }
    // A local snapshot of the stage's items. The at() calls below throw if an id from 1 to 10 is
    // absent, so the data must hold all ten.
    const std::map<int, CollectionItemEx> items = m_center.getCollection(stageId());
    for (int n = 1; n <= kItems; ++n) {
        engine::log("is claimd;%d", items.at(n).m_claimed ? 1 : 0);
    }
    int owned = 0;
    // Held here until the carousel has taken them as its children.
    std::vector<engine::RefPtr<engine::Sprite>> cards;
    // Runs in id order because addBookCard() appends to the vectors, and a purchase later finds
    // its card at itemId - 1.
    for (int n = 1; n <= kItems; ++n) {
        const CollectionItemEx& item = items.at(n);
        owned += item.m_claimed ? 1 : 0;
        cards.push_back(addBookCard(n, item.m_claimed, item.m_price));
    }

    const CarouselFactory& factory = carouselFactory();
    // Either carousel receives the same cards in the same order and reports back through
    // onCoverSeleted() and onCoverTapped().
    engine::RefPtr<engine::Node> carousel =
        factory ? factory(m_item_cards, this)
                : engine::RefPtr<engine::Node>(CollectionShelf::create(m_item_cards, this));
    addChild(carousel.get());
    m_carousel = carousel.get();

    // Cards, buttons, price labels and locks were each created with opacity 0, so each needs a
    // fade of its own; a node left out of these loops would stay invisible.
    for (engine::Sprite* card : m_item_cards) {
        card->runAction(fadeInLater().get());
    }
    for (engine::MenuItemSprite* button : m_buy_buttons) {
        button->runAction(fadeInLater().get());
    }
    for (engine::Label* label : m_price_labels) {
        label->runAction(fadeInLater().get());
    }
    for (engine::Sprite* lock : m_locks) {
        lock->runAction(fadeInLater().get());
    }

    auto summary = engine::Label::create("", "Arial", 30);
    summary->setPosition(679, 491.5f);
    addChild(summary.get());
    m_summary_label = summary.get();

    auto rewardButton = GameButton::createQuiet(
        "UI/btn_get_reward.png", [this](engine::MenuItem* sender) { onTapRewardButton(sender); },
        "UI/btn_get_reward_dis.png");
    rewardButton->setPosition(640, 491.5f);
    auto rewardMenu = engine::Menu::create({rewardButton.get()});
    rewardMenu->setPosition(0, 0);
    addChild(rewardMenu.get());
    m_reward_button = rewardButton.get();

    auto badge = engine::Sprite::create("UI/img_ci_cmp.png");
    badge->setPosition(670, 440);
    addChild(badge.get());
    m_completion_badge = badge.get();

    // Comes last because it switches between the summary label, the reward button and the badge,
    // and all three must exist by then.
    _updateCollectionsClaimedCount(owned);
}

// Returns the only owning reference to the card and records plain pointers to its parts. The
// caller must keep the reference until the carousel has adopted the card.
engine::RefPtr<engine::Sprite> LevelBackLayer::addBookCard(int itemId, bool owned, int64_t price) {
    if (owned) {
        engine::log("%d, price:%lld", itemId, static_cast<long long>(price));
    } else {
        engine::log("%d, is shadow card or  not claimed", itemId);
    }
    auto card = engine::Sprite::create(itemPicture(stageId(), itemId, owned));
    card->setOpacity(0);
    const engine::Size size = card->contentSize();

    engine::Label* priceLabel = nullptr;
    auto normal = buyFace(price, false, &priceLabel);
    auto pressed = buyFace(price, true, nullptr);
    // The disabled face tells why nothing can be bought. An item with price -1 that is not owned
    // shows the "find" picture; an owned one shows "owned". An item for sale also gets the "owned"
    // picture, which appears once a purchase disables the button.
    auto disabledPicture =
        engine::Sprite::create(owned || price >= 0 ? "UI/btn_ci_owned.png" : "UI/btn_ci_find.png");
    auto button =
        engine::MenuItemSprite::create(normal.get(), pressed.get(), disabledPicture.get(),
                                       [this](engine::MenuItem* sender) { onTapBuyButton(sender); });
    button->setPosition(size.width / 2, -20);
    // The id travels with the button; onTapBuyButton() reads it back to know which item was
    // tapped.
    button->setUserValue(itemId);
    button->setOpacity(0);
    priceLabel->setOpacity(0);
    if (!owned) {
        auto lock = engine::Sprite::create("UI/img_collection_lock.png");
        lock->setPosition(size.width / 2, size.height / 2);
        lock->setOpacity(0);
        // The tag lets a purchase remove the lock from the card without knowing its index in
        // m_locks.
        card->addChild(lock.get(), 0, kLockTag);
        m_locks.push_back(lock.get());
    }
    // A negative price means the item cannot be bought, while a price of 0 still can.
    button->setEnabled(!owned && price >= 0);

    auto menu = engine::Menu::create({button.get()});
    menu->setPosition(0, 0);
    card->addChild(menu.get());
    m_item_cards.push_back(card.get());
    m_buy_buttons.push_back(button.get());
    m_price_labels.push_back(priceLabel);
    return card;
}

void LevelBackLayer::onCoverSeleted(int index) {
    // Remembered for closing, when only the centred card stays visible.
    m_centred_index = index;
}

void LevelBackLayer::onCoverTapped(int index) {
    engine::log("on cover tapped:%d", index);
}

void LevelBackLayer::onTapBuyButton(engine::MenuItem* sender) {
    Util::playEffect(GameButton::kClickSound);
    const int itemId = sender->userValue();
    const std::map<int, CollectionItemEx> items = m_center.getCollection(stageId());
    const auto found = items.find(itemId);
    // Checked before any coins are touched, so a tap during the closing flip buys nothing.
    if (found == items.end() || m_closing) {
        return;
    }
    const CollectionItemEx& item = found->second;
    engine::log("stage id:%d, id:%d", item.m_stage_id, item.m_item_id);
    // The coins and the item land together or not at all.
    const PlayerActions::ItemPurchase purchase =
        PlayerActions::buyCollectionItem(m_center, stageId(), itemId);
    if (purchase == PlayerActions::ItemPurchase::NotForSale) {
        return;
    }
    // Nothing has been bought in this case, so the card and its button stay as they are and the
    // player can try again after a visit to the store.
    if (purchase == PlayerActions::ItemPurchase::TooFewCoins) {
        Util::playEffect("music/no-money-voice");
        if (m_owner) {
            m_owner->openStore(kStoreCoinsPage);
        }
        return;
    }
    Util::playEffect("music/cash");
    // Must follow the purchase, since it counts the items afresh from the data center. With the
    // tenth item it also brings up the reward button.
    _updateCollectionSummyLable(stageId());
    if (m_owner) {
        m_owner->showCoinCount(m_center.getCoinsCount());
    }
    // Ids start at 1 and the vector at 0: item 4 is card 3.
    engine::Sprite* card = m_item_cards[static_cast<size_t>(itemId - 1)];
    card->setTexture(engine::TextureCache::shared().addImage(itemPicture(stageId(), itemId, true)));
    auto* button = static_cast<engine::MenuItemSprite*>(sender);
    button->setEnabled(false);
    card->removeChildByTag(kLockTag);
}

// Takes the one-based stage id, but the owner expects the zero-based index, hence stage - 1: stage
// 3 updates the rating at index 2.
void LevelBackLayer::_updateCollectionSummyLable(int stage) {
    int owned = 0;
    for (const auto& [id, item] : m_center.getCollection(stage)) {
        owned += item.m_claimed ? 1 : 0;
    }
    _updateCollectionsClaimedCount(owned);
    if (m_owner) {
        m_owner->updateCmpRate(stage - 1, owned);
    }
}

// With 9 items the label reads "9/10". With 10 the reward button comes up first, and the badge
// replaces it if the reward status is already 1, so a claimed reward is not offered again.
void LevelBackLayer::_updateCollectionsClaimedCount(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d/10", n);
    m_summary_label->setString(text);
    if (n == kItems) {
        showRewardButton();
        if (m_center.getCollectionRewardStatus(stageId()) == 1) {
            showCmpIndicator();
        }
    } else {
        hideRewardButton();
    }
}

// This method and the next two each set all three nodes, so exactly one is visible afterwards,
// whatever was shown before.
void LevelBackLayer::hideRewardButton() {
    m_summary_label->setVisible(true);
    m_reward_button->setVisible(false);
    m_completion_badge->setVisible(false);
}

void LevelBackLayer::showRewardButton() {
    m_summary_label->setVisible(false);
    m_reward_button->setVisible(true);
    m_completion_badge->setVisible(false);
}

void LevelBackLayer::showCmpIndicator() {
    m_summary_label->setVisible(false);
    m_reward_button->setVisible(false);
    m_completion_badge->setVisible(true);
}

void LevelBackLayer::onTapRewardButton(engine::MenuItem* /*sender*/) {
    // Once only, and only for a complete collection.
    if (m_closing) {
        return;
    }
    // The mark and the credits land together or not at all.
    const std::optional<int64_t> claimed = PlayerActions::claimCollectionReward(m_center, stageId());
    // An empty result means no reward was granted, so there is no sound, no count-up and no change
    // of display.
    if (!claimed) {
        return;
    }
    const int64_t reward = *claimed;
    Util::playEffect("music/cash");
    Util::playEffect("music/reward");
    if (m_owner) {
        m_owner->countCreditsUpBy(reward);
    }
    // The badge takes the button's place at once, without waiting for the animation below.
    showCmpIndicator();

    auto credits = engine::Sprite::create("comm/poweup_coin.png");
    credits->setPosition(640, 491.5f);
    credits->setScale(0.7f);
    credits->setOpacity(0);
    const engine::Size size = credits->contentSize();
    auto label = engine::LabelBMFont::create("X " + number(reward), "UI/addCreditFont.fnt");
    // Centred at one and a half picture widths, which puts the text to the right of the coin: x
    // 120 for a picture 80 wide.
    label->setPosition(size.width * 6 / 4, size.height / 2);
    label->setOpacity(0);
    credits->addChild(label.get());
    addChild(credits.get(), 1002);
    // The picture rises 10 points during the first second, while the fades below last 4 s in all:
    // 1 s in, 2 s held, 1 s out. The label is a separate node with its own opacity and gets its
    // own sequence.
    credits->runAction(engine::MoveTo::create(1.0f, {640, 501.5f}).get());
    for (engine::Node* node :
         {static_cast<engine::Node*>(credits.get()), static_cast<engine::Node*>(label.get())}) {
        node->runAction(engine::Sequence::create({engine::FadeIn::create(1.0f).get(),
                                                  engine::DelayTime::create(2.0f).get(),
                                                  engine::FadeOut::create(1.0f).get()})
                            .get());
    }
}

void LevelBackLayer::onTapBack(engine::MenuItem* /*sender*/) {
    // The button has played the click.
    if (m_closing) {
        return;
    }
    // Set before the animation starts and not cleared again, so a second tap cannot start another
    // flip or post a second notification.
    m_closing = true;
    // Hides every card but the centred one for the flip. If the book closes before the row is
    // built, the vector is empty and the loop does nothing.
    for (size_t i = 0; i < m_item_cards.size(); ++i) {
        m_item_cards[i]->setVisible(static_cast<int>(i) == m_centred_index);
    }
    // A quarter turn brings the book edge-on in 0.5 s. The notification goes out next, while the
    // layer still exists, and removal comes last because it may release the object the callback
    // captured.
    runAction(engine::Sequence::create({engine::OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 1).get(),
                                        engine::CallFunc::create([this] { onFlippingOver(this); }).get(),
                                        engine::RemoveSelf::create().get()})
                  .get());
}

void LevelBackLayer::onFlippingOver(engine::Ref* /*object*/) {
    engine::NotificationCenter::getInstance().postNotification("FLIP_OVER");
}
