/*
 * Keeps one retain on a shared texture from creation to destruction, while drawing stays with the
 * base node.
 */
#include "engine/ui/SpriteBatchNode.h"

#include "engine/ui/TextureAccess.h"

namespace engine {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& textureFile) {
    return createWithTexture(uiLoadTexture(textureFile));
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture2D* texture) {
    RefPtr<SpriteBatchNode> batch(new SpriteBatchNode());
    // Balanced by the release in the destructor, so m_texture must not be replaced without moving
    // the retain.
    uiRetainTexture(texture);
    batch->m_texture = texture;
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() {
    uiReleaseTexture(m_texture);
}

}  // namespace engine
