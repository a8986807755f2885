#pragma once

#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

class CoverFlowDelegate;

namespace engine {
class Sprite;
}

// The collections book's row of item cards when no cover flow is installed for it: the cards 280 points
// apart at y 340, clipped to the book's window, the centre one largest and brightest; a tap beside the
// centre brings the neighbour on that side in, a tap on the centre card is reported.
class CollectionShelf : public engine::Layer {
public:
    static constexpr float kSpacing = 280;
    static constexpr float kRowY = 340;

    static engine::RefPtr<CollectionShelf> create(std::vector<engine::Sprite*> cards,
                                                  CoverFlowDelegate* delegate);

    int centreIndex() const { return m_centre; }
    void moveTo(int index);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void update(float dt) override;

    CollectionShelf(std::vector<engine::Sprite*> cards, CoverFlowDelegate* delegate);

private:
    void layOut();

    std::vector<engine::Sprite*> m_cards;
    CoverFlowDelegate* m_delegate;
    engine::Node* m_clip = nullptr;
    int m_centre;
    // The card last reported as centred; the first rest reports the starting card unless it is card 0.
    int m_reported = 0;
    // Where the row is drawn, in cards from the centre card (eases towards m_centre).
    float m_shown;
};
