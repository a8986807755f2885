#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/RoundDelegates.h"

class LayerDialog;
namespace engine {
class LayerColor;
}

// The short countdown after bought time: "ready?", "go", then the round resumes (prepareEnd) and
// the overlay leaves. Every touch under it is dead meanwhile.
class BuyTimeAndReadyGoLayer : public engine::Layer {
public:
    static engine::RefPtr<BuyTimeAndReadyGoLayer> create();
    BuyTimeAndReadyGoLayer();

    void setDelegate(BuyTimeAndReadyGoLayerDelegate* delegate) { m_delegate = delegate; }
    engine::LayerColor* shade() const { return m_shade; }

private:
    BuyTimeAndReadyGoLayerDelegate* m_delegate = nullptr;
    LayerDialog* m_blocker = nullptr;
    engine::LayerColor* m_shade = nullptr;
};
