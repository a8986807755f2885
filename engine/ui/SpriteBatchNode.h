#pragma once

#include <string>

#include "engine/core/Node.h"

namespace engine {

class Texture2D;

// A parent for sprites that share one texture. Our renderer batches consecutive quads of the same
// texture by itself, so this node only carries the texture and draws its children like any parent.
class SpriteBatchNode : public Node {
public:
    static RefPtr<SpriteBatchNode> create(const std::string& textureFile);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture2D* texture);
    ~SpriteBatchNode() override;

    Texture2D* texture() const { return m_texture; }

private:
    SpriteBatchNode() = default;
    Texture2D* m_texture = nullptr;  // retained
};

}  // namespace engine
