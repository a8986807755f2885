/*
 * Bundles a texture region with its rotation, trim offset and untrimmed size, holding a retain on
 * the texture for the frame's lifetime.
 */
#include "engine/ui/SpriteFrame.h"

#include "engine/ui/TextureAccess.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    // A plain region counts as upright and untrimmed, so its original size equals the rect size.
    return create(texture, rect, false, {}, rect.size);
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                        Size originalSize) {
    return RefPtr<SpriteFrame>(new SpriteFrame(texture, rect, rotated, offset, originalSize));
}

SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize)
    : m_texture(texture), m_rect(rect), m_rotated(rotated), m_offset(offset), m_originalSize(originalSize) {
    uiRetainTexture(m_texture);
}

SpriteFrame::~SpriteFrame() {
    uiReleaseTexture(m_texture);
}

}  // namespace engine
