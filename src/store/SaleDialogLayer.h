#pragma once

#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

class LayerDialog;

// The lobby's sale offer: one of two credit packs (1600 credits, index 1111, or 420, index 1112),
// chosen at random when the offer is built. Buying goes to the Java host; the offer stays open until
// closed.
class SaleDialogLayer : public engine::Layer {
public:
    static constexpr int kOfferBig = 1111;
    static constexpr int kOfferSmall = 1112;

    static engine::RefPtr<SaleDialogLayer> create();
    SaleDialogLayer();

    void show();
    // The close button: closes with a shrink and leaves the parent.
    void dismiss();
    void onTapBuy();

    int32_t offerIndex() const { return m_offer_index; }
    LayerDialog* dialog() const { return m_dialog; }

private:
    int32_t m_offer_index;
    LayerDialog* m_dialog = nullptr;
    bool m_closing = false;
};
