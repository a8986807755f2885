#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ConnectErrorDlgLayer.h"
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "lobby/LevelBackLayer.h"
#include "lobby/LobbyTips.h"
#include "widgets/CoverFlow.h"

namespace engine {
class LabelBMFont;
class Menu;
class MenuItem;
class MenuItemSprite;
class Sprite;
struct HttpResponse;
}  // namespace engine

class LayerDialog;
class TitleLayer;

// The lobby: the twelve stages in a carousel (lock, star rating, cost and payouts, bonus-pool
// countdown and collections button on each picture), the title bar, the settings, mail and payout
// buttons, the free-credits and advert buttons, and the timed collect bonus with its countdown.
// Tapping the centred, unlocked stage leads to the card-count selection.
class SelectLevelSceneLayer : public engine::Layer,
                              public CoverFlowDelegate,
                              public MConnectErrorDlgObserver,
                              public CollectionsBookOwner {
public:
    static constexpr int kStageCount = 12;
    static constexpr int kTitleZOrder = 1000;
    static constexpr int kDialogZOrder = 1002;
    static constexpr int kTipZOrder = 1001;
    static constexpr int kErrorDialogZOrder = 2000;
    static constexpr int kRatingBadgeTag = 10;
    static constexpr int kBadgeLabelTag = 100;
    static constexpr int kWelcomeTipTag = LobbyTips::kWelcomeTag;
    static constexpr int kBonusInterval = 10800;  // 3 hours of network time
    static constexpr int kPoolLifetime = 43200;   // 12 hours of network time
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kBonusTickKey = "lobby_bonus_tick";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SelectLevelSceneLayer> create();

    // Index (0-11) of the stage last started from the lobby in this process; -1 before the first.
    static int m_cover_selected;
    // Sale offers forced so far in this process (0 or 1).
    static int SHOW_AD_COUNTER;

    SelectLevelSceneLayer();
    ~SelectLevelSceneLayer() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // --- carousel ---
    void onCoverSeleted(int index) override;
    void onCoverTapped(int index) override;
    void disalbeFlowUpdate();
    void enableFlowUpdate();
    void go2CardScene();
    void setMenuEnable(engine::MenuItem* item);

    // --- collections book ---
    void onTapLevel(engine::MenuItem* sender);
    void onShowBack(engine::Node* node);
    void onHideBack(engine::Ref* object);
    void updateCmpRate(int index, int owned) override;
    // What the collections book asks of the title bar.
    void showCoinCount(int64_t coins) override;
    void countCreditsUpBy(int64_t credits) override;
    void openStore(int page) override;

    // --- buttons ---
    void checkAndShowADS();
    void onTapADSSlots();
    void onTapADSPoker();
    void onTapFCButton();
    void onMailCallback(engine::MenuItem* sender);
    void onTapOptionButton();
    void onTapPayoutButton();
    void checkAD();
    void checkDailyBonus();
    void checkPowerupTips();

    // --- timed collect bonus and bonus-pool badges ---
    void bonusCalSchedule(float dt);
    void calBonusCoins();
    void updateBonusPoolTimer();
    void onBonusBtnCallback(engine::MenuItem* sender);
    void addCreditsWhileBonus(long credits);

    // --- network time ---
    void onTryAgainClick() override;
    void repsonedCallBack(engine::Node* node, const engine::HttpResponse& response);

    // --- what tests and the autoplay bot look at ---
    CoverFlow* carousel() const { return m_cover_flow; }
    TitleLayer* titleBar() const { return m_title; }
    LobbyTips* tips() const { return m_tips.get(); }
    LevelBackLayer* collectionsBook() const { return m_book; }
    const std::vector<engine::Sprite*>& covers() const { return m_covers; }
    const std::vector<engine::MenuItemSprite*>& collectionButtons() const { return m_collection_btns; }
    engine::LabelBMFont* bonusLabel() const { return m_bonus_label; }
    engine::MenuItemSprite* collectButton() const { return m_collect_btn; }
    ConnectErrorDlgLayer* errorDialog() const { return m_error_dlg; }
    engine::Sprite* timerBadge(int stageId) const;
    engine::MenuItemSprite* slotsAdvert() const { return m_ads_slots; }
    engine::MenuItemSprite* pokerAdvert() const { return m_ads_poker; }
    engine::MenuItemSprite* freeCreditsButton() const { return m_free_credits; }
    bool isFetchingTime() const { return m_time_request_in_flight; }
    int timeRequestCount() const { return m_time_requests; }

    // Stage s (1-12) is open to a player with this much XP.
    static bool isStageUnlocked(int stageId, long long xp);
    // The player's displayed level (1-based).
    static int displayedLevel();
    // The cover the carousel starts on: the stage last started, else the last unlocked one.
    static int startingCover(long long xp);
    // "0h:mm:ss" of the collect bonus; "hh:mm:ss" of a bonus pool.
    static std::string bonusCountdownText(int remainingSeconds);
    static std::string poolCountdownText(int remainingSeconds);

private:
    bool init();
    void buildBackground();
    void buildMainMenu();
    void buildCollectBonus();
    // Where the lobby's tips find the controls they explain.
    std::optional<engine::Rect> tipControlBounds(LobbyTips::Tip tip) const;
    engine::RefPtr<engine::Sprite> buildCover(int index, long long xp);
    void buildCarousel();
    void requestNetworkTime();
    void startBonusTick();

    TitleLayer* m_title = nullptr;
    std::vector<engine::Sprite*> m_covers;
    std::vector<engine::MenuItemSprite*> m_collection_btns;
    CoverFlow* m_cover_flow = nullptr;
    engine::Sprite* m_flipped_cover = nullptr;
    engine::LabelBMFont* m_bonus_label = nullptr;
    engine::MenuItemSprite* m_collect_btn = nullptr;
    engine::Sprite* m_collect_bonus_bg = nullptr;
    // The first-run tips (welcome, collection, no powerup, bonus) while they are shown.
    std::unique_ptr<LobbyTips> m_tips;
    engine::Menu* m_main_menu = nullptr;
    engine::MenuItemSprite* m_ads_slots = nullptr;
    engine::MenuItemSprite* m_ads_poker = nullptr;
    engine::MenuItemSprite* m_free_credits = nullptr;
    ConnectErrorDlgLayer* m_error_dlg = nullptr;
    LevelBackLayer* m_book = nullptr;
    std::map<int, engine::Sprite*> m_timer_badges;
    bool m_time_request_in_flight = false;
    int m_time_requests = 0;
};
