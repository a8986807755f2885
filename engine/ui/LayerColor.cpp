/*
 * Fills its content rectangle with one colour. The fill is kept as the node's own colour and
 * opacity and the extent as its content size, so the resize methods only set that size and draw()
 * picks up the values on each call.
 */
#include "engine/ui/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/DrawList.h"

namespace engine {

RefPtr<LayerColor> LayerColor::create() {
    return create(Color4B{0, 0, 0, 0});
}

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    // The window size is read once, at creation.
    Size design = Director::getInstance()->getWinSize();
    return create(color, design.width, design.height);
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    RefPtr<LayerColor> layer(new LayerColor());
    layer->initWithColor(color, width, height);
    return layer;
}

// Splits the RGBA value: {255, 0, 0, 128} becomes colour (255, 0, 0) with opacity 128.
void LayerColor::initWithColor(Color4B color, float width, float height) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
}

void LayerColor::changeWidth(float width) {
    setContentSize({width, contentSize().height});
}

void LayerColor::changeHeight(float height) {
    setContentSize({contentSize().width, height});
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize({width, height});
}

void LayerColor::draw(DrawList& list, const AffineTransform& world) {
    Size size = contentSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    Color3B color = displayedColor();
    list.addSolidRect(Rect(0, 0, size.width, size.height), world,
                      {color.r, color.g, color.b, displayedOpacity()}, this, m_blend);
}

}  // namespace engine
