#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/actions/Action.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

// A frame-by-frame animation: frames shown for `delayPerUnit` seconds each, `loops` times.
class Animation : public Ref {
public:
    static RefPtr<Animation> create();
    static RefPtr<Animation> create(const std::vector<RefPtr<SpriteFrame>>& frames, float delayPerUnit,
                                    unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // Adds the named frame of the frame cache; an unknown name logs and adds nothing.
    void addSpriteFrameWithName(const std::string& frameName);
    // Adds a whole picture file as a frame.
    void addSpriteFrameWithFileName(const std::string& file);

    const std::vector<RefPtr<SpriteFrame>>& frames() const { return m_frames; }
    void setDelayPerUnit(float delay) { m_delayPerUnit = delay < 0 ? 0 : delay; }
    float delayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned loops) { m_loops = loops; }
    unsigned loops() const { return m_loops; }
    // Put the sprite's frame from before the animation back when it ends.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool restoreOriginalFrame() const { return m_restoreOriginalFrame; }
    float duration() const { return m_delayPerUnit * static_cast<float>(m_frames.size() * m_loops); }

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delayPerUnit = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

// Process-wide registry of named animations. Game thread only.
class AnimationCache {
public:
    static AnimationCache& shared();
    void addAnimation(Animation* animation, const std::string& name);
    // nullptr when unknown.
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    void removeAll() { m_animations.clear(); }

private:
    std::unordered_map<std::string, RefPtr<Animation>> m_animations;
};

// Runs an Animation on a Sprite target (other targets are left alone).
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(Animation* animation);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

    Animation* animation() const { return m_animation.get(); }
    // Index of the frame last shown, or -1 before the first.
    int currentFrameIndex() const { return m_lastIndex; }

private:
    explicit Animate(Animation* animation);
    RefPtr<Animation> m_animation;
    RefPtr<SpriteFrame> m_originalFrame;
    int m_lastIndex = -1;
};

}  // namespace engine
