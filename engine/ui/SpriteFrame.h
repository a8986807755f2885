#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Texture2D;

// A picture inside a texture: what a sprite shows. Rectangles are in texture pixels (origin top-left).
// The rect's size is the picture's upright size; a rotated frame lies in the texture turned a quarter
// clockwise. Trimmed frames remember their offset and untrimmed size so the sprite keeps its layout.
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rect);
    static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                      Size originalSize);
    ~SpriteFrame() override;

    Texture2D* texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    Vec2 offset() const { return m_offset; }
    Size originalSize() const { return m_originalSize; }

private:
    SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);

    Texture2D* m_texture;  // retained
    Rect m_rect;
    bool m_rotated;
    Vec2 m_offset;
    Size m_originalSize;
};

}  // namespace engine
