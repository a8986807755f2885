/*
 * Builds the lobby and routes its taps. init puts up the background, the menu, the collect bonus
 * and one cover per stage, hands the covers to a carousel and starts the one-second bonus tick.
 * Tapping an unlocked cover stores the stage in DataCenterEx and moves to the card selection;
 * tapping its collections button turns the cover over to show the book, and a FLIP_OVER
 * notification turns it back. Covers and buttons are kept in vectors by zero-based index, while
 * stages, badges and the book button's user value count from 1, so conversions between the two run
 * through all of it.
 */
#include "lobby/SelectLevelSceneLayer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "engine/ui/SpriteFrameCache.h"
#include "lobby/DialyBonusLayer.h"
#include "lobby/SelectCardSceneLayer.h"
#include "store/SaleDialogLayer.h"
#include "widgets/GameButton.h"
#include "widgets/OptionsLayer.h"
#include "widgets/PayoutLayer.h"
#include "widgets/StageNamePlate.h"
#include "widgets/TipHighlight.h"
#include "widgets/TitleLayer.h"

// Index of the last stage entered, or -1 before the first. It is static, so a lobby built after a
// round opens on the same cover again.
int SelectLevelSceneLayer::m_cover_selected = -1;
// 0 until checkAD has made its first sale offer, then 1. Being static, it is not reset when the
// lobby is rebuilt.
int SelectLevelSceneLayer::SHOW_AD_COUNTER = 0;

namespace {

constexpr const char* kFlipOver = "FLIP_OVER";

// The result is cut to 31 characters, so this suits short patterns with a single %d, such as a
// cover's file name.
std::string format(const char* fmt, int a) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, a);
    return text;
}

std::string formatRange(int low, int high) {
    char text[48];
    std::snprintf(text, sizeof text, "%d~%d", low, high);
    return text;
}

int32_t oneCardPrice(const StageEx& stage) {
    auto level = stage.m_inner_levels.find(1);
    return level == stage.m_inner_levels.end() ? 0 : level->second.m_credits_need;
}

// Uses find because the table is const, and lets a missing key count as 0, so a gap in the data
// shows as a zero on the cover.
int32_t tableValue(const std::map<int, int32_t>& table, int key) {
    auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
}

}  // namespace

engine::RefPtr<engine::Scene> SelectLevelSceneLayer::scene() {
    auto scene = engine::Scene::create();
    if (auto layer = create())
        scene->addChild(layer.get());
    return scene;
}

// The tips object exists before init runs, so the locator must cope with controls that are not
// built yet. It looks them up when called, not now.
SelectLevelSceneLayer::SelectLevelSceneLayer() : m_tips(std::make_unique<LobbyTips>(*this)) {
    m_tips->setControlLocator([this](LobbyTips::Tip tip) { return tipControlBounds(tip); });
}

// Turns a tip into the bounds of the control it explains. Welcome and Cards have no control on the
// lobby, and a control that does not exist yet also gives nullopt, on which the tip falls back to
// its built-in place.
std::optional<engine::Rect> SelectLevelSceneLayer::tipControlBounds(LobbyTips::Tip tip) const {
    const engine::Node* control = nullptr;
    switch (tip) {
        case LobbyTips::Tip::Collection:
            // The collections button of the stage in front.
            if (m_cover_flow && m_cover_flow->currentIndex() >= 0 &&
                size_t(m_cover_flow->currentIndex()) < m_collection_btns.size())
                control = m_collection_btns[size_t(m_cover_flow->currentIndex())];
            break;
        case LobbyTips::Tip::Bonus:
            control = m_collect_bonus_bg;
            break;
        case LobbyTips::Tip::NoPowerup:
            control = m_title ? m_title->powerupLabel() : nullptr;
            break;
        case LobbyTips::Tip::Welcome:
        case LobbyTips::Tip::Cards:
            break;
    }
    if (!control)
        return std::nullopt;
    return TipHighlight::worldBoundsOf(*control);
}

SelectLevelSceneLayer::~SelectLevelSceneLayer() = default;

engine::RefPtr<SelectLevelSceneLayer> SelectLevelSceneLayer::create() {
    auto layer = engine::makeRef<SelectLevelSceneLayer>();
    if (!layer->init())
        return nullptr;
    return layer;
}

// Two lookups: the stage gives its minimum level, and m_xp_levels gives the experience that level
// needs. Reaching the exact amount unlocks, and a gap in either table counts as locked.
bool SelectLevelSceneLayer::isStageUnlocked(int stageId, long long xp) {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    auto stage = center.m_stages.find(stageId);
    if (stage == center.m_stages.end())
        return false;
    auto needed = center.m_xp_levels.find(stage->second.m_min_xp_level);
    return needed != center.m_xp_levels.end() && xp >= needed->second;
}

// One more than getLevel returns. The free-credits threshold and the collect bonus both use this
// number, so they must not mix it with the raw level.
int SelectLevelSceneLayer::displayedLevel() {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    return center.getLevel(center.getXpCount()) + 1;
}

int SelectLevelSceneLayer::startingCover(long long xp) {
    if (m_cover_selected >= 0)
        return m_cover_selected;
    // Zero-based index of the first locked stage; it keeps kStageCount when none is locked, which
    // makes the last cover the start.
    int firstLocked = kStageCount;
    for (int s = 1; s <= kStageCount; ++s) {
        if (!isStageUnlocked(s, xp)) {
            firstLocked = s - 1;
            break;
        }
    }
    // The cover before the first locked one: with stages 1 to 3 open, the loop stops at s = 4 with
    // firstLocked 3 and the answer is 2, the cover of stage 3. If stage 1 itself is locked, the
    // result is held at 0.
    return firstLocked - 1 < 0 ? 0 : firstLocked - 1;
}

// The order matters. Covers must exist before the carousel and the badge update, and the title bar
// before the powerup tip, which points at the title's label.
bool SelectLevelSceneLayer::init() {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const long long xp = center.getXpCount();

    // The collections book shows its items in the game's clipped carousel.
    LevelBackLayer::setCarouselFactory([](std::vector<engine::Sprite*> cards, CoverFlowDelegate* delegate) {
        // The lambda captures nothing of this lobby, so the factory can go on being used after the
        // lobby is gone. A null carousel is passed on as a null node.
        engine::RefPtr<CoverFlowEx> flow = CoverFlowEx::layerWithCovers(std::move(cards));
        if (flow)
            flow->setDelegate(delegate);
        return engine::RefPtr<engine::Node>(flow.get());
    });

    Util::playBackgroudMusic("music/bg", true);
    buildBackground();
    buildMainMenu();
    // The delay is cancelled by onExit if the player leaves sooner. checkAndShowADS uses both
    // advert buttons without a null check, so buildMainMenu has to come first.
    scheduleOnce([this](float) { checkAndShowADS(); }, 2.0f, "lobby_ads");
    buildCollectBonus();

    // Held here until the carousel owns them.
    std::vector<engine::RefPtr<engine::Sprite>> covers;
    for (int i = 0; i < kStageCount; ++i) {
        // buildCover expects m_covers to hold exactly the earlier covers, so each one is appended
        // before the next is built.
        covers.push_back(buildCover(i, xp));
        m_covers.push_back(covers.back().get());
    }
    buildCarousel();

    int enabled = 0;
    if (m_cover_selected >= 0) {
        m_cover_flow->setCoverSelected(m_cover_selected);
        enabled = m_cover_selected;
    } else {
        m_cover_flow->setCoverSelected(startingCover(xp));
    }

    // Run once by hand so that badges of pools with no claims are hidden at once instead of a
    // second later, at the first tick.
    updateBonusPoolTimer();
    startBonusTick();

    for (int i = 0; i < kStageCount; ++i)
        m_collection_btns[static_cast<size_t>(i)]->setEnabled(i == enabled);

    auto title = TitleLayer::create();
    addChild(title.get(), kTitleZOrder);
    m_title = title.get();

    PlatformAPI::showRateDlg(DataCenterEx::need_rate);
    setKeypadEnabled(true);
    // Needs m_title: the no-powerup tip takes its spotlight from the title bar's powerup label.
    checkPowerupTips();

    // The network-time reply and its retry use m_error_dlg without a null check, so the dialog has
    // to be in place before the first tick can ask for the time.
    auto dialog = ConnectErrorDlgLayer::create(this);
    addChild(dialog.get(), kErrorDialogZOrder);
    m_error_dlg = dialog.get();
    return true;
}

void SelectLevelSceneLayer::buildBackground() {
    auto background = engine::Sprite::create("UI/main_bg.png");
    background->setPosition(480, 320);
    addChild(background.get());

    auto shadow = engine::Sprite::create("UI/img_shadow.png");
    shadow->setPosition(485.5f, 320);
    shadow->setScale(1.2f);
    shadow->setBlendFunc(engine::BlendFunc::additive());
    // A turn of 360 degrees ends where it began, so the endless repeat shows no jump; one turn
    // takes 6 s.
    shadow->runAction(engine::RepeatForever::create(engine::RotateBy::create(6.0f, 360).get()).get());
    addChild(shadow.get());
}

void SelectLevelSceneLayer::buildMainMenu() {
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);

    auto settings =
        GameButton::createQuiet("UI/btn_settings.png", [this](engine::MenuItem*) { onTapOptionButton(); });
    settings->setPosition(925.5f, 604);
    menu->addChild(settings.get());

    auto mail =
        GameButton::createQuiet("UI/btn_mail.png", [this](engine::MenuItem* item) { onMailCallback(item); });
    mail->setPosition(901, 43.5f);
    menu->addChild(mail.get());

    auto payout = GameButton::createQuiet("UI/btn_payout_dialog.png",
                                          [this](engine::MenuItem*) { onTapPayoutButton(); });
    payout->setPosition(769.5f, 41.5f);
    menu->addChild(payout.get());

    auto slots = GameButton::createQuiet("UI/ads_slots.png", [this](engine::MenuItem*) { onTapADSSlots(); });
    slots->setScale(0.8f);
    slots->setPosition(890, 497);
    // Both advert buttons share one place and start hidden and fully transparent. checkAndShowADS
    // later reveals at most one of them and fades it in.
    slots->setVisible(false);
    slots->setOpacity(0);
    menu->addChild(slots.get());
    m_ads_slots = slots.get();

    auto poker = GameButton::createQuiet("UI/ads_poker.png", [this](engine::MenuItem*) { onTapADSPoker(); });
    poker->setScale(0.8f);
    poker->setPosition(890, 497);
    poker->setVisible(false);
    poker->setOpacity(0);
    menu->addChild(poker.get());
    m_ads_poker = poker.get();

    auto freeCredits =
        GameButton::createQuiet("UI/btn_freecoin.png", [this](engine::MenuItem*) { onTapFCButton(); });
    freeCredits->setPosition(119, 547.5f);
    // Compared when the menu is built, with the displayed level and not the raw one: a minimum of
    // 5 is met when getLevel returns 4.
    freeCredits->setVisible(displayedLevel() >= DataCenterEx::tapjoy_min_level);
    menu->addChild(freeCredits.get());
    m_free_credits = freeCredits.get();

    addChild(menu.get());
    m_main_menu = menu.get();
}

void SelectLevelSceneLayer::buildCollectBonus() {
    auto background = engine::Sprite::create("UI/img_collect_bonus_bg.png");
    background->setPosition(109.5f, 53);
    addChild(background.get());
    m_collect_bonus_bg = background.get();

    auto button = GameButton::createQuiet("UI/btn_collect_bonus.png",
                                          [this](engine::MenuItem* item) { onBonusBtnCallback(item); });
    button->setPosition(109.5f, 41.5f);
    // Neither usable nor visible until calBonusCoins finds that the wait is over; until then the
    // label in the same place shows the loading text or the countdown.
    button->setEnabled(false);
    button->setVisible(false);
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    menu->addChild(button.get());
    addChild(menu.get());
    m_collect_btn = button.get();

    auto label = engine::LabelBMFont::create(kLoadingText, "UI/coolFont7.fnt");
    label->setPosition(109.89f, 47.23f);
    label->setScale(0.43f);
    addChild(label.get());
    m_bonus_label = label.get();
}

// Assembles one stage's cover with all its badges, prices and the collections button. It must be
// called in index order, because it appends to m_collection_btns and relies on the length of
// m_covers. The caller has to keep the returned reference until the carousel holds the cover.
engine::RefPtr<engine::Sprite> SelectLevelSceneLayer::buildCover(int index, long long xp) {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int stageId = index + 1;
    const bool unlocked = isStageUnlocked(stageId, xp);
    const StageEx& stage = center.m_stages[stageId];

    auto cover = engine::Sprite::create(format("UI/level%d.png", stageId));
    // Zero-based here, and passed on to LevelBackLayer::create by onShowBack; the book button
    // below carries the stage number instead.
    cover->setUserValue(index);
    const float w = cover->contentSize().width;
    const float h = cover->contentSize().height;

    // The stage's name on its plate, at the foot of the cover; the carousel shows it on the front cover.
    auto name = engine::Sprite::create(StageNamePlate::path(stageId));
    name->setPosition(w / 2, StageNamePlate::kY);
    cover->addChild(name.get(), 0, CoverFlow::kFrontOnlyTag);

    if (!unlocked) {
        auto lock = engine::Sprite::create("UI/level_lock.png");
        lock->setPosition(w / 2, h / 2);
        cover->addChild(lock.get());
        auto level = engine::Label::create(format("%d", stage.m_min_xp_level), "Arial", 30);
        level->setPosition(w / 2, h / 2 - 25);
        cover->addChild(level.get());
    }

    int owned = 0;
    for (const auto& [itemId, item] : center.getCollection(stageId)) {
        // Ids outside 1 to 10 are left out, so owned cannot exceed the ten halves that five stars
        // can show.
        if (itemId >= 1 && itemId <= 10 && item.m_claimed)
            ++owned;
    }

    auto badge = engine::Sprite::create("UI/img_collection_cmp.png");
    const float bw = badge->contentSize().width;
    const float bh = badge->contentSize().height;
    badge->setPosition(w - bw + 40 - 6, h - bh - 15);
    // The frames must be loaded before updateCmpRate runs at the end, since it finds the star
    // pictures by frame name.
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("UI/cmp.plist");
    auto stars = engine::SpriteBatchNode::create("UI/cmp.png");
    // Must stay the badge's first child: updateCmpRate takes children().front() as the star batch
    // and draws nothing if it is of another type.
    badge->addChild(stars.get());
    cover->addChild(badge.get(), 10, kRatingBadgeTag);
    badge->setVisible(unlocked);

    auto timer = engine::Sprite::create("UI/img_bonus_pool_timer.png");
    const float tw = timer->contentSize().width;
    const float th = timer->contentSize().height;
    timer->setPosition(tw / 2 + 40, 130);
    auto timerLabel = engine::LabelBMFont::create(kLoadingText, "UI/coolFont7.fnt");
    timerLabel->setPosition(tw / 2 + 10, th / 3);
    timerLabel->setScale(0.3f);
    timerLabel->setColor({0, 0, 0});
    // updateBonusPoolTimer finds the label by this tag to write the countdown into it.
    timer->addChild(timerLabel.get(), 0, kBadgeLabelTag);
    cover->addChild(timer.get());
    m_timer_badges[stageId] = timer.get();

    auto prices = engine::Sprite::create("UI/cost_and_pays.png");
    prices->setPosition(w / 2 - 8, 78);
    prices->setScale(0.85f);
    cover->addChild(prices.get());

    const int32_t cost = oneCardPrice(stage);
    auto costLabel = engine::Label::create(format("%d", cost), "Arial", 15);
    costLabel->setPosition(w * 0.3f + 2, 75);
    // The range runs from the table's entry 1 to its entry 4, times the one-card price: a price of
    // 10 with multipliers 2 and 20 reads "20~200". The coins beside it are plain table values,
    // independent of the price.
    auto credits = engine::Label::create(formatRange(cost * tableValue(center.m_bingo_credit_multipliers, 1),
                                                     cost * tableValue(center.m_bingo_credit_multipliers, 4)),
                                         "Arial", 15);
    credits->setPosition(w * 0.6f + 4, 75);
    auto coins = engine::Label::create(
        formatRange(tableValue(center.m_bingo_coins, 1), tableValue(center.m_bingo_coins, 4)), "Arial", 15);
    coins->setPosition(w * 0.8f + 1, 75);
    cover->addChild(costLabel.get());
    cover->addChild(coins.get());
    cover->addChild(credits.get());

    // The extra picture is the disabled state, which onCoverSeleted fades against the normal one
    // when a cover comes to the front.
    auto book = GameButton::createQuiet(
        "UI/level_btn_ci.png", [this](engine::MenuItem* item) { onTapLevel(item); },
        "UI/level_btn_ci_diable.png");
    book->setUserValue(stageId);
    book->setAnchorPoint({0, 1});
    book->setPosition(26, h - 40);
    auto bookMenu = engine::Menu::create();
    bookMenu->setPosition(0, 0);
    bookMenu->addChild(book.get());
    cover->addChild(bookMenu.get());
    m_collection_btns.push_back(book.get());

    // The rating badge is on the cover now; its stars can be drawn.
    m_covers.push_back(cover.get());
    // The cover is in m_covers just for this call, because updateCmpRate finds it by index there.
    updateCmpRate(index, owned);
    // Taken out again because init appends the returned cover itself; otherwise it would be listed
    // twice and later indexes would shift.
    m_covers.pop_back();
    return cover;
}

void SelectLevelSceneLayer::buildCarousel() {
    auto flow = CoverFlow::layerWithCovers(m_covers);
    // As the delegate, the lobby is told through onCoverSeleted which cover is in front and
    // through onCoverTapped when one is tapped.
    flow->setDelegate(this);
    addChild(flow.get());
    m_cover_flow = flow.get();
}

void SelectLevelSceneLayer::updateCmpRate(int index, int owned) {
    if (index < 0 || index >= static_cast<int>(m_covers.size()))
        return;
    engine::Node* badge = m_covers[static_cast<size_t>(index)]->getChildByTag(kRatingBadgeTag);
    if (!badge || badge->children().empty())
        return;
    auto* stars = dynamic_cast<engine::SpriteBatchNode*>(badge->children().front().get());
    if (!stars)
        return;
    // Clearing first lets the rating be drawn again with a new count without stacking stars on the
    // old ones.
    stars->removeAllChildren();
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::shared();
    const float bw = badge->contentSize().width;
    const float bh = badge->contentSize().height;
    for (int j = 0; j < 5; ++j) {
        auto star = engine::Sprite::createWithSpriteFrameName("img_cmp_no2.png");
        const float sw = star->contentSize().width;
        star->setPosition(bw * 0.28f + static_cast<float>(j) * sw, bh * 0.55f);
        // Each star stands for two items. With 7 owned, stars 0 to 2 are full, star 3 is the half
        // one because 7 is odd, and star 4 keeps its empty frame.
        if (j < owned / 2)
            star->setSpriteFrame(frames.spriteFrameByName("img_cmp_yes.png"));
        else if (j == owned / 2 && owned % 2 == 1)
            star->setSpriteFrame(frames.spriteFrameByName("img_cmp_no1.png"));
        stars->addChild(star.get());
    }
}

void SelectLevelSceneLayer::onEnter() {
    engine::Layer::onEnter();
    // The key is paired with the removal in onExit; the callback captures this, so it must not
    // stay registered once the lobby has left.
    engine::NotificationCenter::getInstance().addObserver(
        this, kFlipOver, [this](engine::Ref* object) { onHideBack(object); });
    checkDailyBonus();
    checkAD();
}

void SelectLevelSceneLayer::onExit() {
    // Pending timers such as the advert delay, the bonus tick and the step to the card screen hold
    // this in their callbacks, so they end here.
    stopAllActions();
    unscheduleAllCallbacks();
    engine::NotificationCenter::getInstance().removeObserver(this, kFlipOver);
    engine::Layer::onExit();
}

void SelectLevelSceneLayer::keyBackClicked() {
    engine::Director::getInstance()->end();
}

// Keeps just the front cover's collections button usable. An index outside the list disables all
// of them.
void SelectLevelSceneLayer::onCoverSeleted(int index) {
    for (int j = 0; j < static_cast<int>(m_collection_btns.size()); ++j) {
        engine::MenuItemSprite* button = m_collection_btns[static_cast<size_t>(j)];
        if (j != index) {
            button->setEnabled(false);
            // An earlier turn in front has faded this picture out to 0, so it is made opaque again
            // or the disabled button would be invisible.
            if (button->disabledImage())
                button->disabledImage()->setOpacity(255);
            continue;
        }
        button->setEnabled(true);
        // Both pictures are made visible together so that one can fade out while the other fades
        // in over the same 0.2 s.
        engine::Node* normal = button->normalImage();
        engine::Node* disabled = button->disabledImage();
        if (normal)
            normal->setVisible(true);
        if (disabled) {
            disabled->setVisible(true);
            disabled->runAction(engine::FadeOut::create(0.2f).get());
        }
        if (normal) {
            normal->setOpacity(0);
            normal->runAction(engine::FadeIn::create(0.2f).get());
        }
        // Runs when the cross-fade is over. The node handed to the callback is the button itself,
        // since the action runs on it, which makes the downcast valid.
        button->runAction(engine::Sequence::create({engine::DelayTime::create(0.2f).get(),
                                                    engine::CallFuncN::create([this](engine::Node* node) {
                                                        setMenuEnable(static_cast<engine::MenuItem*>(node));
                                                    }).get()})
                              .get());
    }
}

void SelectLevelSceneLayer::setMenuEnable(engine::MenuItem* item) {
    if (item)
        item->setEnabled(true);
}

void SelectLevelSceneLayer::onCoverTapped(int index) {
    if (index < 0 || index >= static_cast<int>(m_covers.size()))
        return;
    Util::playEffect(GameButton::kClickSound);
    // Holds the carousel still for both outcomes. A locked cover starts it again after its shake;
    // an unlocked one leaves it stopped, as the scene is about to change.
    m_cover_flow->unscheduleUpdate();
    engine::Sprite* cover = m_covers[static_cast<size_t>(index)];
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    if (!isStageUnlocked(index + 1, center.getXpCount())) {
        const engine::Vec2 p = cover->position();
        // The targets are absolute, ten points either side of where the cover stood when tapped.
        // One pair takes 0.16 s, so six pairs last about a second.
        auto shake = engine::Sequence::create({engine::MoveTo::create(0.08f, {p.x + 10, p.y}).get(),
                                               engine::MoveTo::create(0.08f, {p.x - 10, p.y}).get()});
        cover->runAction(
            engine::Sequence::create({engine::CallFunc::create([this] { disalbeFlowUpdate(); }).get(),
                                      engine::Repeat::create(shake.get(), 6).get(),
                                      engine::CallFunc::create([this] { enableFlowUpdate(); }).get()})
                .get());
        return;
    }
    cover->setColor(GameButton::kPressedTint);
    m_cover_selected = index;
    // Has to be set before go2CardScene runs, because the card selection reads its music,
    // background and prices from the current stage while it is being built.
    center.m_current_stage = index + 1;
    PlatformAPI::eventLog("BTN_SELECT_STAGE_" + std::to_string(index + 1));
    // The short wait lets the pressed tint be seen before the scene changes.
    scheduleOnce([this](float) { go2CardScene(); }, 0.1f, "lobby_go_card");
}

void SelectLevelSceneLayer::disalbeFlowUpdate() {
    m_cover_flow->unscheduleUpdate();
}

void SelectLevelSceneLayer::enableFlowUpdate() {
    m_cover_flow->scheduleUpdate();
}

void SelectLevelSceneLayer::go2CardScene() {
    auto next = SelectCardSceneLayer::scene();
    engine::Director::getInstance()->replaceScene(engine::TransitionFadeBL::create(0.6f, next.get()).get());
}

void SelectLevelSceneLayer::onTapLevel(engine::MenuItem* sender) {
    Util::playEffect(GameButton::kClickSound);
    // A null sender becomes stage 0, which the range check turns away together with locked stages.
    const int stageId = sender ? sender->userValue() : 0;
    if (stageId < 1 || stageId > kStageCount ||
        !isStageUnlocked(stageId, DataCenterEx::sharedCenter()->getXpCount()))
        return;
    // No swiping while a cover is turned over; onHideBack is the counterpart that allows it again.
    m_cover_flow->setTouchEnabled(false);
    m_flipped_cover = m_covers[static_cast<size_t>(stageId - 1)];
    for (int item = 1; item <= 10; ++item) {
        char path[48];
        std::snprintf(path, sizeof path, "Theme/%d/ci/ci%d.png", stageId, item);
        // No target or callback is given: the ten item pictures are merely requested early, so
        // that loading can proceed during the half-second flip.
        engine::TextureCache::shared().addImageAsync(path, nullptr, {});
    }
    // First half of the flip: the cover turns from 0 to 90 degrees, where it is edge-on, and
    // onShowBack then swaps in the book.
    m_flipped_cover->runAction(
        engine::Sequence::create(
            {engine::OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 1).get(),
             engine::CallFuncN::create([this](engine::Node* node) { onShowBack(node); }).get()})
            .get());
}

void SelectLevelSceneLayer::onShowBack(engine::Node* /*node*/) {
    if (!m_flipped_cover)
        return;
    auto book = LevelBackLayer::create(m_flipped_cover->userValue(), this);
    if (!book) {
        // Without a book the flip is undone: touches come back and the cover turns to the front
        // again.
        onHideBack(nullptr);
        return;
    }
    addChild(book.get());
    m_book = book.get();
    // Second half of the flip: starting edge-on at 270 degrees and turning 90 more, the book ends
    // facing the player at 360.
    book->runAction(engine::OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 1).get());
    m_flipped_cover->setVisible(false);
}

// Reached through the FLIP_OVER notification, or directly when no book could be made. Touches are
// restored even if no cover was ever turned. m_flipped_cover is kept until the next flip replaces
// it.
void SelectLevelSceneLayer::onHideBack(engine::Ref* /*object*/) {
    m_book = nullptr;
    m_cover_flow->setTouchEnabled(true);
    if (!m_flipped_cover)
        return;
    m_flipped_cover->setVisible(true);
    m_flipped_cover->runAction(engine::OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 1).get());
}

void SelectLevelSceneLayer::checkAndShowADS() {
    engine::MenuItemSprite* chosen = nullptr;
    switch (DataCenterEx::show_ads) {
        case 1:
            // Value 1 picks either advert at random, 2 and 3 name one, and any other value returns
            // with both buttons still hidden.
            chosen = Util::nextRandom() % 2 == 0 ? m_ads_slots : m_ads_poker;
            break;
        case 2:
            chosen = m_ads_slots;
            break;
        case 3:
            chosen = m_ads_poker;
            break;
        default:
            return;
    }
    m_ads_slots->setVisible(false);
    m_ads_poker->setVisible(false);
    chosen->setVisible(true);
    chosen->runAction(engine::FadeIn::create(1.0f).get());
}

void SelectLevelSceneLayer::onTapADSSlots() {
    PlatformAPI::onClickSlotADS();
}

void SelectLevelSceneLayer::onTapADSPoker() {
    PlatformAPI::onClickPokerADS();
}

void SelectLevelSceneLayer::onTapFCButton() {
    PlatformAPI::onClickFreeCredit();
}

void SelectLevelSceneLayer::onMailCallback(engine::MenuItem*) {
    Util::playEffect(GameButton::kClickSound);
    PlatformAPI::feedback();
}

void SelectLevelSceneLayer::onTapOptionButton() {
    Util::playEffect(GameButton::kClickSound);
    auto box = OptionsLayer::create();
    addChild(box.get(), kDialogZOrder);
    box->show();
}

void SelectLevelSceneLayer::onTapPayoutButton() {
    Util::playEffect(GameButton::kClickSound);
    auto box = PayoutLayer::create();
    addChild(box.get(), kDialogZOrder);
    box->show();
}

void SelectLevelSceneLayer::checkAD() {
    // Leaves before the counter is touched, so the guaranteed first offer is not used up while the
    // welcome tip is showing and comes on a later entry.
    if (getChildByTag(kWelcomeTipTag))
        return;
    bool offer = false;
    if (SHOW_AD_COUNTER == 0) {
        SHOW_AD_COUNTER = 1;
        offer = true;
    } else {
        // After the first offer, about every second entry shows the sale again.
        offer = Util::nextRandom() % 2 == 0;
    }
    if (offer) {
        auto sale = SaleDialogLayer::create();
        addChild(sale.get(), kErrorDialogZOrder);
        sale->show();
    }
}

void SelectLevelSceneLayer::checkDailyBonus() {
    // Called on entering the lobby and again after each time reply with status 200, since the
    // network time may have changed by then.
    DialyBonusLayer::checkDailyBonus(*this, m_title, *DataCenterEx::sharedCenter());
}

void SelectLevelSceneLayer::checkPowerupTips() {
    m_tips->checkPowerupTips(DataCenterEx::sharedCenter()->getPowerupCount());
}

// Writes the number straight into the title's label, whereas countCreditsUpBy passes an increase
// on to the title bar. Both do nothing while there is no title.
void SelectLevelSceneLayer::showCoinCount(int64_t coins) {
    if (m_title && m_title->coinLabel())
        m_title->coinLabel()->setString(std::to_string(coins));
}

void SelectLevelSceneLayer::countCreditsUpBy(int64_t credits) {
    if (m_title && credits > 0)
        m_title->updateCoinsBy(credits);
}

void SelectLevelSceneLayer::openStore(int page) {
    if (m_title)
        m_title->openStore(page);
}

// Looks the badge up without adding an entry; updateBonusPoolTimer skips a stage for which this
// returns null.
engine::Sprite* SelectLevelSceneLayer::timerBadge(int stageId) const {
    auto it = m_timer_badges.find(stageId);
    return it == m_timer_badges.end() ? nullptr : it->second;
}
