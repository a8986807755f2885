/*
 * Stacks the given layers downwards and shows a page by raising the whole layer. Swipes and the
 * move methods end in a new position, a new m_current_page and a call to the delegate, in that
 * order, so the delegate can already read the new page.
 */
#include "widgets/ScrollLayer.h"

#include "engine/core/Director.h"

engine::RefPtr<ScrollLayer> ScrollLayer::layerWithLayers(const std::vector<engine::Layer*>& layers,
                                                         int offset) {
    return engine::RefPtr<ScrollLayer>(new ScrollLayer(layers, offset));
}

ScrollLayer::ScrollLayer(const std::vector<engine::Layer*>& layers, int offset) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_page_width = static_cast<int>(win.width) - offset;
    m_page_height = 640.0f - static_cast<float>(offset);
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(false);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        engine::Layer* page = layers[i];
        // A null entry is skipped but keeps its slot: later pages are placed by index, and the
        // page count includes it.
        if (!page)
            continue;
        const int tag = static_cast<int>(i);
        page->setAnchorPoint({0, 0});
        page->setPosition(0, -m_page_height * static_cast<float>(i));
        page->setTag(tag);
        addChild(page, 1, tag);
    }
    m_current_page = 1;
    m_page_count = static_cast<int>(layers.size());
}

void ScrollLayer::moved() {
    if (m_delegate)
        m_delegate->onMove2Page(m_current_page);
}

void ScrollLayer::moveToPage(int page) {
    // With pages 640 high, page 3 puts the stack at y = 1280, which brings the page placed at
    // -1280 to 0.
    setPosition(0, static_cast<float>(page - 1) * m_page_height);
    m_current_page = page;
    moved();
}

void ScrollLayer::moveToNextPage() {
    // The 1-based number of the current page is the 0-based index of the next, so it needs no
    // adjustment here.
    setPosition(0, static_cast<float>(m_current_page) * m_page_height);
    m_current_page += 1;
    moved();
}

void ScrollLayer::moveToPreviousPage() {
    setPosition(0, static_cast<float>(m_current_page - 2) * m_page_height);
    m_current_page -= 1;
    moved();
}

void ScrollLayer::onExit() {
    unregisterFromTouchDispatcher();
    engine::Layer::onExit();
}

bool ScrollLayer::onTouchBegan(engine::Touch* touch) {
    m_touch_start_y = touch->location.y;
    return true;
}

void ScrollLayer::onTouchEnded(engine::Touch* touch) {
    const float dy = touch->location.y - m_touch_start_y;
    // Pushing the stack up brings the next page into view.
    if (dy >= kSwipeDistance && m_current_page < m_page_count)
        moveToNextPage();
    else if (dy <= -kSwipeDistance && m_current_page > 1)
        moveToPreviousPage();
}
