#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "widgets/LayerDialog.h"

// Off the phone there is no platform store: the desktop build asks in the game itself whether to go
// on with a real-money purchase ("Buy 110 credits?"). No money is involved; yes completes the purchase
// the way the phone's store callback would.
class PurchaseConfirmLayer : public LayerDialog {
public:
    static constexpr int kZOrder = 5000;
    static constexpr int kTag = 5000;

    // `onYes` runs after the box has closed on yes; no just closes it.
    static engine::RefPtr<PurchaseConfirmLayer> create(int index, std::function<void()> onYes);
    PurchaseConfirmLayer(int index, std::function<void()> onYes);

    // "Buy 110 credits?", or "Buy this item?" for an index that sells nothing.
    static std::string questionFor(int index);

    int index() const { return m_index; }
    void answer(bool yes);

protected:
    bool init() override;

private:
    int m_index;
    std::function<void()> m_onYes;
    bool m_answered = false;
};
