#pragma once

#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

class Texture2D;

// A textured quad. Its content size is the untrimmed picture size, its default anchor the centre.
// A sprite always exists once created: a missing picture or frame logs one line and gives an empty
// sprite (nothing drawn) rather than nullptr, so callers never crash on a missing resource.
class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& rect);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;

    // Shows the whole texture (its size becomes the rect and content size).
    void setTexture(Texture2D* texture);
    Texture2D* texture() const { return m_texture; }
    // Shows part of the texture, upright and untrimmed; the content size follows the rect.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
    const Rect& textureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // The frame last shown through setSpriteFrame (nullptr after setTexture/setTextureRect).
    SpriteFrame* displayFrame() const { return m_frame.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == m_frame.get(); }

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    BlendFunc blendFunc() const { return m_blend; }

    // The quad's corners in content space (bottom-left, bottom-right, top-right, top-left) and their
    // texels; what draw() emits before the world transform.
    void quadCorners(Vec2 positions[4], Vec2 texels[4]) const;

    void draw(DrawList& list, const AffineTransform& world) override;

protected:
    // Text recorded with the quad in the draw list, so tests can find what a label shows.
    virtual std::string_view debugText() const { return {}; }

private:
    Texture2D* m_texture = nullptr;  // retained
    RefPtr<SpriteFrame> m_frame;
    Rect m_rect;
    bool m_rectRotated = false;
    // Offset of the trimmed rect's centre from the content centre (y up).
    Vec2 m_frameOffset;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendFunc m_blend = BlendFunc::normal();
};

}  // namespace engine
