#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "widgets/CoverFlowDelegate.h"

namespace engine {
class Sprite;
}

// A horizontal, endlessly wrapping carousel of covers. The cover nearest the centre is drawn largest
// and brightest; covers further out shrink and darken with their distance. The row follows the finger,
// keeps flinging with the last speed, slows by 5 points per frame and snaps to a whole cover.
class CoverFlow : public engine::Layer {
public:
    enum MotionState : int32_t { kStill = 0, kFling = 1, kSnapping = 2 };
    // A cover's child with this tag (its name) shows on the cover in front only: it fades out as the
    // cover moves half a spacing away from the centre, so the side covers' names never crowd the row.
    static constexpr int kFrontOnlyTag = 7001;

    // The stage carousel: spacing 450, row at y 300, centre scale 1.2, touches in (0, 80, 960, 480).
    static engine::RefPtr<CoverFlow> layerWithCovers(std::vector<engine::Sprite*> covers);

    CoverFlow() = default;

    // Lays the covers out (they become this layer's children) and starts the per-frame update.
    bool initWithCovers(std::vector<engine::Sprite*> covers);
    // Which cover sits in the centre while the scroll offset is 0; the offset itself is kept.
    void setCoverSelected(int index);

    void setDelegate(CoverFlowDelegate* delegate) { m_pDelegate = delegate; }
    CoverFlowDelegate* delegate() const { return m_pDelegate; }

    void update(float dt) override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    void onTouchesCancelled(const engine::TouchSet& touches) override;

    // --- state, for the owner and for tests ---
    int centreIndex() const { return m_centre_index; }
    int currentIndex() const { return m_current_index; }
    int tappedIndex() const { return m_tapped_index; }
    float scrollOffset() const { return m_offset; }
    float snapTarget() const { return m_snap_target; }
    float velocity() const { return m_velocity; }
    int motionState() const { return m_state; }
    int spacing() const { return m_spacing; }
    float rowY() const { return m_row_y; }
    float baseScale() const { return m_base_scale; }
    int firstX() const { return m_first_x; }
    const engine::Rect& touchRect() const { return m_touch_rect; }
    const std::vector<engine::Sprite*>& covers() const { return m_covers; }
    int coverCount() const { return m_count; }

protected:
    struct Layout {
        int32_t spacing;
        float rowY;
        float baseScale;
        engine::Rect touchRect;  // view coordinates: origin top-left, y downwards
    };
    void setLayout(const Layout& layout);

private:
    bool inTouchRect(engine::Vec2 viewPoint) const;
    void chooseSnapTarget();
    void placeCovers();
    void moveRow();

    int32_t m_centre_index = 0;
    CoverFlowDelegate* m_pDelegate = nullptr;
    int32_t m_first_x = 0;
    float m_offset = 0;
    float m_snap_target = 0;
    bool m_dragged = false;
    engine::Vec2 m_touch_start;
    float m_velocity = 0;
    int32_t m_tapped_index = -1;
    int32_t m_side_step = 0;
    int32_t m_state = kStill;
    std::vector<engine::Sprite*> m_covers;
    int32_t m_count = 0;
    int32_t m_current_index = 0;
    int32_t m_spacing = 0;
    float m_row_y = 0;
    engine::Rect m_touch_rect;
    float m_base_scale = 1;
};

// The collections book's carousel: tighter (spacing 280, row at y 340, centre scale 1.0, touches in
// (0, 150, 960, 400)) and drawn only inside the window (225, 150, 495, 400).
class CoverFlowEx : public CoverFlow {
public:
    static engine::RefPtr<CoverFlowEx> layerWithCovers(std::vector<engine::Sprite*> covers);
    static constexpr engine::Rect kClipRect{225, 150, 495, 400};

    void visit(engine::DrawList& list, const engine::AffineTransform& parentWorld) override;
};
