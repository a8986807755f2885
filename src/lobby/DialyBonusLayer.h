#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "lobby/DialyBonusDelegate.h"
#include "widgets/PopupBox.h"

class DataCenterEx;

namespace engine {
class MenuItem;
class Node;
}  // namespace engine

// The daily bonus: six closed chests hide three prizes, each twice. The first chest that shows a prize
// already seen wins it: every chest opens, the pair is highlighted, the delegate books the prize, and
// the box closes by itself 3.5 s later. There is no other way to close it.
class DialyBonusLayer : public PopupBox {
public:
    static constexpr int kChests = 6;
    // The lobby holds at most one, under this tag, at this z-order.
    static constexpr int kTag = 100;
    static constexpr int kZOrder = 2000;
    static constexpr int32_t kSecondsBetweenBonuses = 24 * 3600;
    static constexpr float kCloseDelay = 3.5f;

    // Six prizes drawn from the game's daily pool; the box starts hidden.
    static engine::RefPtr<DialyBonusLayer> create();
    static engine::RefPtr<DialyBonusLayer> create(DataCenterEx& center);
    // The box over given prizes (six reward keys); nullptr for any other count.
    static engine::RefPtr<DialyBonusLayer> createWithPrizes(std::vector<std::string> prizes);

    // The lobby's rule, run on each entry and after each fresh network time: on the first visit ever
    // it only starts the 24 hours; afterwards, once 24 hours of network time have passed since the
    // last bonus and the time is fresh, it adds one box to `lobby` and shows it. Returns the box shown,
    // if any.
    static DialyBonusLayer* checkDailyBonus(engine::Node& lobby, DialyBonusDelegate* delegate,
                                            DataCenterEx& center);
    // Whether 24 hours have passed at `now` since the last bonus; on the first visit ever it starts
    // them instead (and the bonus is not due).
    static bool isBonusDue(DataCenterEx& center, int32_t now);

    void setDelegate(DialyBonusDelegate* delegate) { m_delegate = delegate; }
    void show() override;

    void onTapChest(engine::MenuItem* sender);
    void openChest(int index, bool withSound);
    void onTapCloseBtn();

    const std::vector<std::string>& prizes() const { return m_prizes; }
    engine::MenuItem* chest(int index) const { return m_chests[static_cast<size_t>(index)]; }
    bool isOpened(int index) const;
    bool isMatched() const { return m_matched; }
    // The prize picture of a revealed chest (tag 100 + index), else nullptr.
    engine::Node* prizePicture(int index) const;

    explicit DialyBonusLayer(std::vector<std::string> prizes);

private:
    bool init();
    void highlightPair(int winner, const std::string& key);

    std::vector<std::string> m_prizes;
    std::set<std::string> m_revealed;
    std::array<engine::MenuItem*, kChests> m_chests{};
    std::map<int, bool> m_opened;
    DialyBonusDelegate* m_delegate = nullptr;
    bool m_matched = false;
};
