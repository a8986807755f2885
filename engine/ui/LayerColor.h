#pragma once

#include "engine/core/Layer.h"

namespace engine {

// A layer filled with one colour; the colour's alpha is the layer's opacity. Without a size it covers
// the design area.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create();
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    BlendFunc blendFunc() const { return m_blend; }

    void draw(DrawList& list, const AffineTransform& world) override;

protected:
    LayerColor() = default;
    void initWithColor(Color4B color, float width, float height);

private:
    BlendFunc m_blend = BlendFunc::normal();
};

}  // namespace engine
