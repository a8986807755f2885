#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/ResultMetaEx.h"

// Shows the first collection item the round found, then posts "COLLECTION_OVER" after 2.3 s.
class GameResultCollectionLayer : public engine::Layer {
public:
    static constexpr float kShowSeconds = 2.3f;

    static engine::RefPtr<GameResultCollectionLayer> create(ResultMetaEx result);
    explicit GameResultCollectionLayer(ResultMetaEx result);

    void _notifyCollectionOver();

private:
    void setUp();

    ResultMetaEx m_result;
};
