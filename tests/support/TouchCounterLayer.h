#pragma once

#include "engine/core/Layer.h"

// A full-screen layer for the bottom of a test scene: it claims every touch that reaches it (priority 0)
// and counts them, so a test can tell that nothing under a dialog or panel was touched.
class TouchCounterLayer : public engine::Layer {
public:
    TouchCounterLayer() {
        setTouchMode(engine::TouchMode::OneByOne);
        setTouchPriority(0);
        setTouchEnabled(true);
    }
    bool onTouchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};
