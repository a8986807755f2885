#pragma once

#include "engine/core/Ref.h"
#include "widgets/PopupBox.h"

namespace engine {
class MenuItem;
}

// The payout box: one picture explaining what bingos pay, and a close button. Built hidden; the lobby
// adds it at z-order 1002 and calls show().
class PayoutLayer : public PopupBox {
public:
    static constexpr int kZOrder = 1002;

    static engine::RefPtr<PayoutLayer> create();

    void onTapClose(engine::MenuItem* sender);

    PayoutLayer() = default;

private:
    bool init();
};
