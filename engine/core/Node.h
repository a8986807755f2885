#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class DrawList;
class Scheduler;
class ActionManager;
struct Touch;

// The scene-graph element. A parent owns its children (retained while attached); every other link
// (delegates, observers, the parent pointer) is a plain pointer.
//
// Geometry: `position` is where the anchor point sits in the parent's space (for nodes that ignore the
// anchor for positioning, such as layers and scenes, it is where the bottom-left corner sits). Scale,
// rotation (degrees, clockwise) and skew are applied around the anchor point.
//
// Lifetime rules while callbacks run: a node may remove itself or any other node from an action,
// a scheduled callback, a touch handler or a notification. Removal during a director frame hands the
// removed node to the director, which releases it after the frame.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    using Children = std::vector<RefPtr<Node>>;

    static RefPtr<Node> create();
    Node();
    ~Node() override;

    // --- hierarchy ---
    void addChild(Node* child, int zOrder = 0, int tag = kInvalidTag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    // Children in drawing order (z-order, then order of arrival).
    const Children& children() const;
    size_t childrenCount() const;
    Node* parent() const { return m_parent; }
    void reorderChild(Node* child, int zOrder);

    // --- geometry ---
    void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 position() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    void setAnchorPoint(Vec2 anchor);
    Vec2 anchorPoint() const { return m_anchorPoint; }
    Vec2 anchorPointInPoints() const {
        return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
    }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(Size size);
    Size contentSize() const { return m_contentSize; }
    void setScale(float scale);
    void setScaleX(float scale);
    void setScaleY(float scale);
    float scale() const { return m_scaleX; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    void setRotation(float degreesClockwise);
    float rotation() const { return m_rotation; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float skewX() const { return m_skewX; }
    float skewY() const { return m_skewY; }
    // A 2D stand-in for rotating the node about the vertical (Y) axis in front of a camera: the node is
    // squeezed horizontally by cos(angle). Used by OrbitCamera for card flips.
    void setCameraYRotation(float degrees);
    float cameraYRotation() const { return m_cameraYRotation; }

    // Bounds of the content rectangle in the parent's space.
    Rect boundingBox() const;
    const AffineTransform& nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- appearance ---
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setZOrder(int zOrder);
    int zOrder() const { return m_zOrder; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& name() const { return m_name; }
    virtual void setColor(Color3B color) { m_color = color; }
    Color3B color() const { return m_color; }
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t opacity() const { return m_opacity; }
    // With cascading on, children's displayed opacity/colour are multiplied by this node's displayed ones.
    void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool on) { m_cascadeColor = on; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    // The values actually drawn (after cascading); valid during and after a traversal.
    uint8_t displayedOpacity() const { return m_displayedOpacity; }
    Color3B displayedColor() const { return m_displayedColor; }
    // Opaque per-node integer for the game's own use.
    void setUserValue(int value) { m_userValue = value; }
    int userValue() const { return m_userValue; }

    // --- stage lifecycle ---
    bool isRunning() const { return m_running; }
    // How many times the node has left the stage; tells work started earlier that it has gone since.
    unsigned stageExitCount() const { return m_stageExits; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its children (called on removal).
    virtual void cleanup();

    // --- actions ---
    // Runs `action` on this node; an action already running elsewhere runs as a fresh copy.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- scheduling ---
    // `repeat` = calls after the first (Scheduler::kRepeatForever by default); interval 0 = every frame.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, const std::string& key) {
        schedule(std::move(callback), 0, key);
    }
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame; lower priority runs first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    virtual void update(float dt);

    // --- drawing ---
    // Draws this node's own content (not its children). `world` maps content space to design space.
    virtual void draw(DrawList& list, const AffineTransform& world);
    // Draws this node and its subtree in z-order: children below zero, itself, the rest.
    virtual void visit(DrawList& list, const AffineTransform& parentWorld);

    // Work counter of the child-list bookkeeping (slots scanned, moved or compacted). Lets tests check
    // that removals stay linear without timing anything.
    static uint64_t childListWork();

protected:
    // Called by visit before draw: fills displayedOpacity/displayedColor from the parent.
    void updateDisplayedValues();
    void markTransformDirty() { m_transformDirty = true; }
    // Where the running scheduler/action manager live (the director's).
    static Scheduler& scheduler();
    static ActionManager& actionManager();

private:
    friend class ActionManager;
    void detachChild(size_t slot, bool cleanup);
    void sortChildren() const;
    void compactChildren() const;
    size_t slotOf(const Node* child) const;

    Node* m_parent = nullptr;
    mutable Children m_children;  // may hold empty slots until compacted
    mutable size_t m_emptySlots = 0;
    mutable bool m_reorderDirty = false;
    mutable size_t m_indexInParent = 0;
    int m_iterating = 0;  // >0 while this node walks its own children; compaction waits
    uint64_t m_orderOfArrival = 0;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    float m_skewX = 0, m_skewY = 0;
    float m_cameraYRotation = 0;
    bool m_ignoreAnchorPointForPosition = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;

    bool m_visible = true;
    int m_zOrder = 0;
    int m_tag = kInvalidTag;
    int m_userValue = 0;
    std::string m_name;
    Color3B m_color;
    Color3B m_displayedColor;
    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

    bool m_running = false;
    unsigned m_stageExits = 0;
    bool m_enteredTransitionDidFinish = false;
    // Paused until the node enters the stage (or while paused explicitly).
    bool m_schedulerPaused = true;
    // Set once the node has scheduled anything, so that nodes without timers never scan the scheduler.
    bool m_hasSchedules = false;

    // Actions running on this node (driven by the ActionManager, which keeps a list of nodes with actions).
    std::vector<RefPtr<Action>> m_actions;
    size_t m_actionSlot = SIZE_MAX;
    bool m_actionsPaused = false;
};

// Runs the given function on every node of a subtree (pre-order, drawing order of children).
void forEachNode(Node* root, const std::function<void(Node*)>& visitor);

}  // namespace engine
