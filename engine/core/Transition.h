#pragma once

#include "engine/core/Scene.h"

namespace engine {

// A scene that stands on the stage while the director changes scenes: it draws the outgoing scene, then
// the incoming one, with an effect over them. The incoming scene enters the stage when the transition
// starts and gets onEnterTransitionDidFinish when it ends; the outgoing scene leaves at the end. Touch
// dispatch is off while a transition runs and switched on when it finishes.
class TransitionScene : public Scene {
public:
    bool isTransition() const override { return true; }
    Scene* inScene() const { return m_in.get(); }
    Scene* outScene() const { return m_out.get(); }
    float duration() const { return m_duration; }
    // 0 at the start, 1 at the end.
    float progress() const;
    bool isFinished() const { return m_finished; }

    // Set by the director just before the transition enters the stage.
    void setOutScene(Scene* out) { m_out = out; }
    // Ends the transition at once (another scene change arrived first).
    void finishNow();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(DrawList& list, const AffineTransform& parentWorld) override;

protected:
    TransitionScene(float duration, Scene* incoming);
    // Draws the effect for progress t in [0, 1]; the default draws the outgoing scene for t < 0.5, then the
    // incoming one.
    virtual void drawTransition(DrawList& list, const AffineTransform& world, float t);
    void drawScenes(DrawList& list, const AffineTransform& world, float t);

private:
    void tick(float dt);
    void finish();

    RefPtr<Scene> m_in;
    RefPtr<Scene> m_out;
    float m_duration;
    double m_elapsed = 0;
    bool m_finished = false;
};

// Fades the outgoing scene to a colour (black by default), then the incoming scene out of it.
class TransitionFade : public TransitionScene {
public:
    static RefPtr<TransitionFade> create(float duration, Scene* scene, Color3B color = {0, 0, 0});
    Color3B fadeColor() const { return m_color; }

protected:
    TransitionFade(float duration, Scene* scene, Color3B color);
    void drawTransition(DrawList& list, const AffineTransform& world, float t) override;

private:
    Color3B m_color;
};

enum class TileCorner { BottomLeft, TopRight };

// Covers the outgoing scene with black tiles in a diagonal wave running toward `corner`, then uncovers
// the incoming scene with the same wave.
class TransitionFadeTiles : public TransitionScene {
public:
    // A tile this far closed is drawn whole, one this little closed not at all.
    static constexpr float kSolidCoverage = 0.9f;
    static constexpr float kNoCoverage = 0.1f;
    static constexpr int kColumns = 12;
    static constexpr int kRows = 8;

    static RefPtr<TransitionFadeTiles> create(float duration, Scene* scene, TileCorner corner);
    TileCorner corner() const { return m_corner; }
    // How much of tile (column, row) is covered at progress t, in [0, 1]; column 0 is the left, row 0 the
    // bottom.
    float tileCoverage(int column, int row, float t) const;

protected:
    TransitionFadeTiles(float duration, Scene* scene, TileCorner corner);
    void drawTransition(DrawList& list, const AffineTransform& world, float t) override;

private:
    TileCorner m_corner;
};

// Short names for the two tiled fades the game uses.
struct TransitionFadeBL {
    static RefPtr<TransitionFadeTiles> create(float duration, Scene* scene) {
        return TransitionFadeTiles::create(duration, scene, TileCorner::BottomLeft);
    }
};
struct TransitionFadeTR {
    static RefPtr<TransitionFadeTiles> create(float duration, Scene* scene) {
        return TransitionFadeTiles::create(duration, scene, TileCorner::TopRight);
    }
};

}  // namespace engine
