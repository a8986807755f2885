/*
 * Turns a region of a texture into one quad in the draw list. The factories build an empty sprite
 * and then use the setters; setTexture and setSpriteFrame both pass through the three-argument
 * setTextureRect, which fixes region, rotation and content size. At draw time quadCorners combines
 * these with the trim offset and the flips, and draw adds the world transform, colour and blend.
 * The sprite holds one retain on its current texture, given up when the texture changes or the
 * sprite is destroyed.
 */
#include "engine/ui/Sprite.h"

#include <utility>

#include "engine/render/DrawList.h"
#include "engine/services/Log.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureAccess.h"

namespace engine {

RefPtr<Sprite> Sprite::create() {
    return makeRef<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    return createWithTexture(uiLoadTexture(file));
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    return createWithTexture(uiLoadTexture(file), rect);
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    auto sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto sprite = create();
    sprite->setTexture(texture);
    sprite->setTextureRect(rect);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    // The cache logs the miss; the sprite stays empty.
    return createWithSpriteFrame(SpriteFrameCache::shared().spriteFrameByName(name));
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() {
    uiReleaseTexture(m_texture);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != m_texture) {
        uiRetainTexture(texture);
        uiReleaseTexture(m_texture);
        m_texture = texture;
    }
    // Runs even when the texture is unchanged: the shown frame is forgotten and the region returns
    // to the whole picture.
    m_frame = nullptr;
    Size size = uiTextureSize(texture);
    setTextureRect(Rect(0, 0, size.width, size.height));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    // Clears any earlier trim offset, which is why setSpriteFrame stores its own only after this
    // call.
    m_frameOffset = {};
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("sprite given no frame; it stays as it was");
        return;
    }
    // Holds the frame through the steps below until the reference moves into m_frame.
    RefPtr<SpriteFrame> keep(frame);
    if (frame->texture() != m_texture) {
        uiRetainTexture(frame->texture());
        uiReleaseTexture(m_texture);
        m_texture = frame->texture();
    }
    setTextureRect(frame->rect(), frame->isRotated(), frame->originalSize());
    m_frameOffset = frame->offset();
    m_frame = std::move(keep);
}

void Sprite::quadCorners(Vec2 positions[4], Vec2 texels[4]) const {
    Size content = contentSize();
    float width = m_rect.size.width;
    float height = m_rect.size.height;
    // A mirrored sprite mirrors its trim offset too, so the visible pixels stay where the artist put
    // them relative to the mirrored whole picture.
    float offsetX = m_flipX ? -m_frameOffset.x : m_frameOffset.x;
    float offsetY = m_flipY ? -m_frameOffset.y : m_frameOffset.y;
    // Centres the trimmed rect in the content, then shifts it. With content 100x80, rect 60x40 and
    // offset (5, -3), left is 20 + 5 = 25 and bottom is 20 - 3 = 17; with flipX, left becomes 15.
    float left = (content.width - width) / 2 + offsetX;
    float bottom = (content.height - height) / 2 + offsetY;
    positions[0] = {left, bottom};
    positions[1] = {left + width, bottom};
    positions[2] = {left + width, bottom + height};
    positions[3] = {left, bottom + height};

    float x = m_rect.origin.x;
    float y = m_rect.origin.y;
    if (!m_rectRotated) {
        // Texture y grows downward, so the quad's bottom edge takes the larger y.
        texels[0] = {x, y + height};
        texels[1] = {x + width, y + height};
        texels[2] = {x + width, y};
        texels[3] = {x, y};
    } else {
        // Stored a quarter turn clockwise: the picture's bottom-left is the region's top-left.
        texels[0] = {x, y};
        // The region is height wide and width tall here: rect (10, 20) sized 30x50 gives (10, 20),
        // (10, 50), (60, 50), (60, 20).
        texels[1] = {x, y + width};
        texels[2] = {x + height, y + width};
        texels[3] = {x + height, y};
    }
    // Flips swap texels and leave the corner positions alone, so both can apply, to rotated
    // regions too.
    if (m_flipX) {
        std::swap(texels[0], texels[1]);
        std::swap(texels[3], texels[2]);
    }
    if (m_flipY) {
        std::swap(texels[0], texels[3]);
        std::swap(texels[1], texels[2]);
    }
}

void Sprite::draw(DrawList& list, const AffineTransform& world) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0)
        return;
    Vec2 positions[4];
    Vec2 texels[4];
    quadCorners(positions, texels);
    DrawQuad quad;
    quad.texture = m_texture;
    for (int i = 0; i < 4; ++i)
        quad.vertices[i] = {world.apply(positions[i]), texels[i]};
    Color3B color = displayedColor();
    quad.color = {color.r, color.g, color.b, displayedOpacity()};
    quad.blend = m_blend;
    quad.node = this;
    list.addQuad(quad, debugText());
}

}  // namespace engine
