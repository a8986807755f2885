#pragma once

#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {
class MenuItem;
class MenuItemSprite;
}  // namespace engine

class LayerDialog;
class TitleLayer;

// The card-count selection: one to six cards at the current stage, each count at its own credit
// price. An affordable count is paid and starts the round; one the player cannot pay for plays a voice
// line and opens the store on its credits page. The result scene comes back here after each round.
class SelectCardSceneLayer : public engine::Layer {
public:
    static constexpr int kMaxCards = 6;
    static constexpr int kTitleZOrder = 5;
    static constexpr int kTipZOrder = 1001;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SelectCardSceneLayer> create();

    SelectCardSceneLayer() = default;

    void onTapCard(engine::MenuItem* item);
    void onTapHomeBtn();
    void checkTipsCard();
    void showTipsCard();
    void onTapTipsCard();
    void onExit() override;

    // The price of k cards at the current stage (0 for a count the stage does not offer).
    static int32_t priceOf(int cards);
    // Where the item of k cards (1-6) stands.
    static engine::Vec2 itemPosition(int cards);

    const std::vector<engine::MenuItemSprite*>& cardItems() const { return m_card_items; }
    engine::MenuItemSprite* homeItem() const { return m_home_item; }
    LayerDialog* tipDialog() const { return m_tip; }
    TitleLayer* titleBar() const { return m_title; }

private:
    bool init();

    TitleLayer* m_title = nullptr;
    std::vector<engine::MenuItemSprite*> m_card_items;
    engine::MenuItemSprite* m_home_item = nullptr;
    LayerDialog* m_tip = nullptr;
    bool m_leaving = false;
};
