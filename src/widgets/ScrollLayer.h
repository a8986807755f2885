#pragma once

#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

// Told the new current page (1-based) after every move of a ScrollLayer.
class ScrollLayerDelegate {
public:
    virtual ~ScrollLayerDelegate() = default;
    virtual void onMove2Page(int page) = 0;
};

// Equally sized layers stacked as vertical pages, one shown at a time: page i (0-based) sits
// page height * i below the first, and moving to page p lifts the whole stack by (p - 1) pages.
// Moves are instant and unchecked (callers keep the page within 1 .. count). With touches on, a
// vertical swipe moves one page (within bounds); the round switches them off and pages from its
// card switcher.
class ScrollLayer : public engine::Layer {
public:
    static constexpr float kSwipeDistance = 60.0f;

    static engine::RefPtr<ScrollLayer> layerWithLayers(const std::vector<engine::Layer*>& layers, int offset);

    void setDelegate(ScrollLayerDelegate* delegate) { m_delegate = delegate; }
    void moveToPage(int page);
    void moveToNextPage();
    void moveToPreviousPage();

    int currentPage() const { return m_current_page; }
    int pageCount() const { return m_page_count; }
    int pageWidth() const { return m_page_width; }
    float pageHeight() const { return m_page_height; }

    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

protected:
    ScrollLayer(const std::vector<engine::Layer*>& layers, int offset);

private:
    void moved();

    ScrollLayerDelegate* m_delegate = nullptr;
    int m_page_width = 0;
    float m_page_height = 0;
    int m_current_page = 1;
    int m_page_count = 0;
    float m_touch_start_y = 0;
};
