/*
 * Puts up a frame with the picture of the found item and reports when its time is up. setUp does
 * all the work at creation and schedules _notifyCollectionOver, which only posts the notice and
 * leaves the layer in place.
 */
#include "results/GameResultCollectionLayer.h"

#include <cstdio>

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/Sprite.h"

engine::RefPtr<GameResultCollectionLayer> GameResultCollectionLayer::create(ResultMetaEx result) {
    auto layer = engine::makeRef<GameResultCollectionLayer>(std::move(result));
    layer->setUp();
    return layer;
}

GameResultCollectionLayer::GameResultCollectionLayer(ResultMetaEx result) : m_result(std::move(result)) {}

void GameResultCollectionLayer::setUp() {
    Util::playEffect("music/ci_claimed");
    auto frame = engine::Sprite::create("UI/img_rt_ci.png");
    frame->setPosition(472, 258);
    addChild(frame.get());

    // Without an item the frame stands alone, and the notice still comes after the same time.
    if (!m_result.m_collection_items.empty()) {
        // Only the first item is shown, as only the first is booked.
        const CollectionItemEx& item = m_result.m_collection_items.front();
        char path[64];
        // Even two 11-character numbers make a path of only 38 characters, well within the buffer.
        std::snprintf(path, sizeof path, "Theme/%d/ci/ci%d.png", item.m_stage_id, item.m_item_id);
        auto picture = engine::Sprite::create(path);
        picture->setPosition(599.5f, 258);
        // Starts unseen at eight times its size, then shrinks to 0.3 while it fades in.
        picture->setScale(8);
        picture->setOpacity(0);
        addChild(picture.get());
        picture->runAction(engine::Spawn::create({engine::FadeIn::create(0.3f).get(),
                                                  engine::ScaleTo::create(0.3f, 0.3f).get()})
                               .get());
    }
    scheduleOnce([this](float) { _notifyCollectionOver(); }, kShowSeconds, "collection_over");
}

void GameResultCollectionLayer::_notifyCollectionOver() {
    engine::NotificationCenter::getInstance().postNotification("COLLECTION_OVER");
}
