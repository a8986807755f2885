/*
 * Builds frame lists, keeps them by name, and plays them on a sprite. An Animation gathers its
 * frames from ready frames, from the frame cache or from whole picture files; AnimationCache holds
 * a reference to each one registered. Animate turns the progress it is given in update into a
 * frame index and puts that frame on its target, after startWithTarget has noted the frame to put
 * back. One Animation can serve several Animate actions, because the running state sits in the
 * action.
 */
#include "engine/ui/Animation.h"

#include <cmath>

#include "engine/services/Log.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureAccess.h"

namespace engine {

RefPtr<Animation> Animation::create() {
    return RefPtr<Animation>(new Animation());
}

RefPtr<Animation> Animation::create(const std::vector<RefPtr<SpriteFrame>>& frames, float delayPerUnit,
                                    unsigned loops) {
    auto animation = create();
    for (const auto& frame : frames)
        animation->addSpriteFrame(frame.get());
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame)
        m_frames.emplace_back(frame);
}

void Animation::addSpriteFrameWithName(const std::string& frameName) {
    addSpriteFrame(SpriteFrameCache::shared().spriteFrameByName(frameName));
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture2D* texture = uiLoadTexture(file);
    if (!texture) {
        log("animation frame %s not loaded", file.c_str());
        return;
    }
    Size size = uiTextureSize(texture);
    addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, size.width, size.height)).get());
}

AnimationCache& AnimationCache::shared() {
    static AnimationCache cache;
    return cache;
}

// An existing entry of the same name is replaced, while a null animation leaves it as it was.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation)
        m_animations[name] = animation;
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    m_animations.erase(name);
}

// A null animation becomes an empty one, so m_animation can be used without a check; update then
// returns early because there are no frames.
RefPtr<Animate> Animate::create(Animation* animation) {
    return RefPtr<Animate>(new Animate(animation ? animation : Animation::create().get()));
}

// The duration is taken once, here. Frames added to the animation afterwards are shown by update
// but squeezed into the length computed now.
Animate::Animate(Animation* animation) : ActionInterval(animation->duration()), m_animation(animation) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update of each run sets its frame even if the previous
    // run ended on the same one.
    m_lastIndex = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_originalFrame = sprite ? sprite->displayFrame() : nullptr;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target());
    const auto& frames = m_animation->frames();
    if (!sprite || frames.empty())
        return;
    // Frame k of each loop covers [k, k+1) delays; the very end shows the last frame.
    size_t total = frames.size() * std::max(1u, m_animation->loops());
    // A hair of slack so that frame-exact times (6 frames of 1/60 s = 0.1 s) switch on that frame.
    size_t step = static_cast<size_t>(std::floor(static_cast<double>(t) * static_cast<double>(total) + 1e-4));
    // At t = 1 the step equals total, and the modulo below would wrap to the first frame. With 4
    // frames and 2 loops, step 8 becomes 7, which gives index 3, the last frame.
    if (step >= total)
        step = total - 1;
    int index = static_cast<int>(step % frames.size());
    if (index != m_lastIndex) {
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)].get());
        m_lastIndex = index;
    }
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target());
    if (sprite && m_animation->restoreOriginalFrame() && m_originalFrame)
        sprite->setSpriteFrame(m_originalFrame.get());
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

RefPtr<Action> Animate::clone() const {
    // The copy shares the same Animation but starts with its own frame index and saved frame.
    return create(m_animation.get());
}

}  // namespace engine
