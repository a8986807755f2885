/*
 * Implements the scene tree: ownership and order of children, transforms, stage lifecycle,
 * actions, timers and drawing. Children sit in one vector in which a removal leaves an empty slot;
 * sorting and compaction wait until children() or visit needs the order and no loop is walking the
 * list, which m_iterating counts. Enter, exit and cleanup calls pass down the tree and may run
 * code that changes it, so the loops go by index and reread the size. Transforms are cached per
 * node relative to the parent, and visit multiplies them together on the way down while filling
 * the DrawList.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/core/actions/Action.h"
#include "engine/input/Touch.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
// Shared by all nodes, so each add or reorder gets a larger number than any before it, and ties in
// z-order can be settled by comparing two numbers.
uint64_t g_orderOfArrival = 0;
// Counts child slots touched by adds, removals, searches, compaction and sorting; a measure of
// cost that no decision here depends on.
uint64_t g_childListWork = 0;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
}  // namespace

RefPtr<Node> Node::create() {
    return RefPtr<Node>(new Node());
}

Node::Node() = default;

Node::~Node() {
    for (auto& child : m_children) {
        // A child may outlive its parent if something else holds a reference, so its back pointer
        // is cleared before it would dangle.
        if (child)
            child->m_parent = nullptr;
    }
    Director* director = Director::getInstance();
    director->actionManager().forgetTarget(this);
    if (m_hasSchedules)
        director->scheduler().removeTarget(this);
    NotificationCenter::getInstance().removeAllObservers(this);
}

Scheduler& Node::scheduler() {
    return Director::getInstance()->scheduler();
}

ActionManager& Node::actionManager() {
    return Director::getInstance()->actionManager();
}

uint64_t Node::childListWork() {
    return g_childListWork;
}

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) {
        log("Node::addChild: ignored an invalid child");
        return;
    }
    if (child->m_parent) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    // Holds the child through onEnter below, which may remove it again and drop the list's
    // reference.
    RefPtr<Node> keep(child);
    child->m_parent = this;
    child->m_zOrder = zOrder;
    if (tag != kInvalidTag)
        child->m_tag = tag;
    child->m_orderOfArrival = ++g_orderOfArrival;
    if (!m_children.empty()) {
        // Appending keeps the order unless the newcomer sorts below the current last child.
        const Node* last = nullptr;
        // Empty slots at the end are skipped to find the last real child. With z-orders 0 and 5
        // present, adding 3 marks the list dirty; adding another 5 does not, since its later
        // arrival already places it last.
        for (auto it = m_children.rbegin(); it != m_children.rend() && !last; ++it)
            last = it->get();
        if (last && last->m_zOrder > zOrder)
            m_reorderDirty = true;
    }
    child->m_indexInParent = m_children.size();
    m_children.push_back(keep);
    ++g_childListWork;
    // A parent already on the stage brings the newcomer on at once. onEnter may have removed the
    // child or taken it off the stage, hence the second look at its parent and running state
    // before the next call.
    if (m_running) {
        child->onEnter();
        if (m_enteredTransitionDidFinish && child->m_parent == this && child->m_running)
            child->onEnterTransitionDidFinish();
    }
}

// Tries the remembered index first and confirms that the slot really holds this child; only a
// mismatch costs a full scan. SIZE_MAX means there is nothing to remove, which is also the answer
// for a child whose slot detachChild has already emptied.
size_t Node::slotOf(const Node* child) const {
    if (!child || child->m_parent != this)
        return SIZE_MAX;
    size_t index = child->m_indexInParent;
    if (index < m_children.size() && m_children[index].get() == child)
        return index;
    for (size_t i = 0; i < m_children.size(); ++i) {
        ++g_childListWork;
        if (m_children[i].get() == child)
            return i;
    }
    return SIZE_MAX;
}

void Node::detachChild(size_t slot, bool cleanup) {
    // The slot is emptied before any callback runs, so if onExit or cleanup asks for the same
    // removal again, slotOf finds nothing and the child is not detached twice. The local reference
    // keeps the child alive meanwhile, and its parent pointer stays valid until the callbacks are
    // done.
    RefPtr<Node> child = std::move(m_children[slot]);
    ++m_emptySlots;
    ++g_childListWork;
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    child->m_parent = nullptr;
    Director* director = Director::getInstance();
    // During a frame other code may still hold a raw pointer to this node, so its release is put
    // off to the frame's end.
    if (director->isInFrame())
        director->releaseAfterFrame(child.get());
    // Compacting only once half the slots are empty spreads the cost over many removals: with 10
    // slots the first four removals just leave holes and the fifth (5 * 2 >= 10) closes them.
    // During a walk it must wait, because moving children would make the loop skip some.
    if (m_iterating == 0 && m_emptySlots * 2 >= m_children.size())
        compactChildren();
}

void Node::removeChild(Node* child, bool cleanup) {
    size_t slot = slotOf(child);
    if (slot == SIZE_MAX)
        return;
    // The exit callbacks may drop the last outside reference to this node. A node whose count is
    // still zero takes no temporary reference, since letting go of it would be the final release.
    RefPtr<Node> keepSelf(referenceCount() > 0 ? this : nullptr);
    detachChild(slot, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_children.empty())
        return;
    RefPtr<Node> keepSelf(referenceCount() > 0 ? this : nullptr);
    Children removed;
    // The whole list is taken away before the callbacks run. They see a node without children,
    // anything they add lands in the new list and survives, and a loop already walking m_children
    // ends at its next size test.
    removed.swap(m_children);
    m_emptySlots = 0;
    m_reorderDirty = false;
    Director* director = Director::getInstance();
    for (auto& child : removed) {
        ++g_childListWork;
        if (!child)
            continue;
        if (child->m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->m_parent = nullptr;
        if (director->isInFrame())
            director->releaseAfterFrame(child.get());
    }
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : m_children) {
        ++g_childListWork;
        if (child && child->m_tag == tag)
            return child.get();
    }
    return nullptr;
}

// Slides the children down over the holes without changing their order: [A, empty, B, empty, C]
// becomes [A, B, C] with indices 0, 1, 2. Callers must make sure that m_iterating is zero.
void Node::compactChildren() const {
    if (m_emptySlots == 0)
        return;
    size_t out = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        ++g_childListWork;
        if (!m_children[i])
            continue;
        if (out != i)
            m_children[out] = std::move(m_children[i]);
        m_children[out]->m_indexInParent = out;
        ++out;
    }
    m_children.resize(out);
    m_emptySlots = 0;
}

void Node::sortChildren() const {
    if (m_iterating > 0)
        return;
    // Holes have to go first, because the comparison below dereferences both entries.
    compactChildren();
    if (!m_reorderDirty)
        return;
    m_reorderDirty = false;
    // std::sort is not stable, but arrival numbers are unique, so equal z-orders still come out in
    // a fixed order: the latest arrival last, and so drawn on top.
    std::sort(m_children.begin(), m_children.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        return a->m_zOrder != b->m_zOrder ? a->m_zOrder < b->m_zOrder
                                          : a->m_orderOfArrival < b->m_orderOfArrival;
    });
    for (size_t i = 0; i < m_children.size(); ++i) {
        ++g_childListWork;
        m_children[i]->m_indexInParent = i;
    }
}

const Node::Children& Node::children() const {
    // Inside a walk of this node the sort is skipped, so the returned list can then hold empty
    // slots and an outdated order; callers check for null. The reference is to the live vector.
    sortChildren();
    return m_children;
}

size_t Node::childrenCount() const {
    return m_children.size() - m_emptySlots;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (slotOf(child) == SIZE_MAX)
        return;
    if (child->m_zOrder == zOrder)
        return;
    child->m_zOrder = zOrder;
    // A new arrival number puts the child after its siblings of the same z-order. Setting the
    // z-order it already has returns earlier and keeps its place.
    child->m_orderOfArrival = ++g_orderOfArrival;
    m_reorderDirty = true;
}

void Node::setZOrder(int zOrder) {
    if (m_parent)
        m_parent->reorderChild(this, zOrder);
    else
        m_zOrder = zOrder;
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(Vec2 position) {
    m_position = position;
    // Only this node's cache is dropped. Children store transforms relative to their parent, so
    // theirs remain valid when it moves.
    m_transformDirty = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    m_anchorPoint = anchor;
    m_transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchorPointForPosition = ignore;
    m_transformDirty = true;
}

void Node::setContentSize(Size size) {
    m_contentSize = size;
    m_transformDirty = true;
}

void Node::setScale(float scale) {
    m_scaleX = m_scaleY = scale;
    m_transformDirty = true;
}

void Node::setScaleX(float scale) {
    m_scaleX = scale;
    m_transformDirty = true;
}

void Node::setScaleY(float scale) {
    m_scaleY = scale;
    m_transformDirty = true;
}

void Node::setRotation(float degreesClockwise) {
    m_rotation = degreesClockwise;
    m_transformDirty = true;
}

void Node::setSkewX(float degrees) {
    m_skewX = degrees;
    m_transformDirty = true;
}

void Node::setSkewY(float degrees) {
    m_skewY = degrees;
    m_transformDirty = true;
}

void Node::setCameraYRotation(float degrees) {
    m_cameraYRotation = degrees;
    m_transformDirty = true;
}

const AffineTransform& Node::nodeToParentTransform() const {
    if (!m_transformDirty)
        return m_transform;
    m_transformDirty = false;
    const Vec2 anchor = anchorPointInPoints();
    float x = m_position.x;
    float y = m_position.y;
    // Shifting by the anchor makes the position name the node's lower-left corner when it is
    // neither scaled, rotated nor skewed; the anchor remains the pivot.
    if (m_ignoreAnchorPointForPosition) {
        x += anchor.x;
        y += anchor.y;
    }
    float sx = m_scaleX;
    const float sy = m_scaleY;
    // A turn about the vertical axis is imitated by narrowing the width: 60 degrees halves it, and
    // past 90 degrees the cosine turns negative and mirrors the node.
    if (m_cameraYRotation != 0)
        sx *= std::cos(m_cameraYRotation * kDegreesToRadians);
    float cosR = 1, sinR = 0;
    if (m_rotation != 0) {
        // Clockwise on screen is a negative angle in the y-up design space.
        const float radians = -m_rotation * kDegreesToRadians;
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    t.a = cosR * sx;
    t.b = sinR * sx;
    t.c = -sinR * sy;
    t.d = cosR * sy;
    if (m_skewX != 0 || m_skewY != 0) {
        const float kx = std::tan(m_skewX * kDegreesToRadians);
        const float ky = std::tan(m_skewY * kDegreesToRadians);
        // rotation * skew * scale, the skew being [1 kx; ky 1].
        const AffineTransform skew{1, ky, kx, 1, 0, 0};
        const AffineTransform rotation{cosR, sinR, -sinR, cosR, 0, 0};
        const AffineTransform scale{sx, 0, 0, sy, 0, 0};
        t = rotation.concat(skew.concat(scale));
    }
    // The translation is chosen so that the anchor lands exactly on (x, y). With scale 2, anchor
    // (50, 25) and position (100, 100), tx = 100 - 2 * 50 = 0 and ty = 100 - 2 * 25 = 50.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    m_transform = t;
    return m_transform;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor is multiplied in from the left, so the node's own transform applies first and
    // the root's last. Nothing is cached here; the cost grows with depth.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->nodeToParentTransform().concat(t);
    return t;
}

Rect Node::boundingBox() const {
    const AffineTransform& t = nodeToParentTransform();
    // All four corners are needed because rotation can make any of them the extreme one. A 100x50
    // node turned by 90 degrees gives a 50x100 box, in the parent's space and without regard to
    // its children.
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({m_contentSize.width, 0}),
                             t.apply({m_contentSize.width, m_contentSize.height}),
                             t.apply({0, m_contentSize.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->location) : Vec2();
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter() {
    m_running = true;
    resumeSchedulerAndActions();
    RefPtr<Node> keepSelf(referenceCount() > 0 ? this : nullptr);
    ++m_iterating;
    // Children added by a callback are picked up as the size is reread, and those addChild has
    // already entered are skipped by the running test. The loop stops if a callback takes this
    // node off the stage.
    for (size_t i = 0; i < m_children.size() && m_running; ++i) {
        Node* child = m_children[i].get();
        if (child && !child->m_running)
            child->onEnter();
    }
    --m_iterating;
}

void Node::onEnterTransitionDidFinish() {
    m_enteredTransitionDidFinish = true;
    RefPtr<Node> keepSelf(referenceCount() > 0 ? this : nullptr);
    ++m_iterating;
    for (size_t i = 0; i < m_children.size() && m_running; ++i) {
        Node* child = m_children[i].get();
        if (child && child->m_running && !child->m_enteredTransitionDidFinish)
            child->onEnterTransitionDidFinish();
    }
    --m_iterating;
}

void Node::onExitTransitionDidStart() {
    ++m_iterating;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (Node* child = m_children[i].get())
            child->onExitTransitionDidStart();
    }
    --m_iterating;
}

void Node::onExit() {
    // Cleared before the children are told, so a child added by one of their callbacks is not
    // brought onto a stage this node is leaving.
    m_running = false;
    ++m_stageExits;
    m_enteredTransitionDidFinish = false;
    pauseSchedulerAndActions();
    RefPtr<Node> keepSelf(referenceCount() > 0 ? this : nullptr);
    ++m_iterating;
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* child = m_children[i].get();
        if (child && child->m_running)
            child->onExit();
    }
    --m_iterating;
}

void Node::cleanup() {
    // Leaving the stage only pauses actions and timers; this drops them for the whole subtree. A
    // node removed without cleanup therefore carries on where it stopped when it is added again.
    stopAllActions();
    unscheduleAllCallbacks();
    ++m_iterating;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (Node* child = m_children[i].get())
            child->cleanup();
    }
    --m_iterating;
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    RefPtr<Action> run(action);
    if (action->target() != nullptr)
        run = action->clone();  // already running somewhere: give this node its own copy
    // The action starts paused if the node is paused. The result may be the copy rather than the
    // argument, so it is the returned pointer that stopAction must be given later.
    actionManager().addAction(run.get(), this, m_schedulerPaused);
    return run.get();
}

void Node::stopAction(Action* action) {
    if (action && action->target() == this)
        actionManager().removeAction(action);
}

void Node::stopAllActions() {
    actionManager().removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    actionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager().getActionByTag(tag, this);
}

size_t Node::numberOfRunningActions() const {
    return actionManager().numberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- scheduling

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Lets nodes that have never scheduled anything skip the scheduler on pause, resume, cleanup
    // and destruction.
    m_hasSchedules = true;
    scheduler().schedule(this, key, std::move(callback), interval, repeat, delay, m_schedulerPaused);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Zero repeats after the delay means a single call.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (m_hasSchedules)
        scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return m_hasSchedules && scheduler().isScheduled(const_cast<Node*>(this), key);
}

void Node::scheduleUpdate(int priority) {
    m_hasSchedules = true;
    scheduler().scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, m_schedulerPaused);
}

void Node::unscheduleUpdate() {
    if (m_hasSchedules)
        scheduler().unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
    if (m_hasSchedules)
        scheduler().unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    // Remembered as well as passed on, so that actions and timers added while paused start out
    // paused too.
    m_schedulerPaused = true;
    if (m_hasSchedules)
        scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    m_schedulerPaused = false;
    if (m_hasSchedules)
        scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
}

void Node::update(float) {}

// ---------------------------------------------------------------- drawing

void Node::draw(DrawList&, const AffineTransform&) {}

void Node::updateDisplayedValues() {
    // Uses the parent's displayed value, which visit has already updated on its way down. Adding
    // 127 before dividing rounds to nearest: 200 under a parent at 128 gives (25600 + 127) / 255 =
    // 100, and 255 leaves the other factor unchanged.
    if (m_parent && m_parent->m_cascadeOpacity)
        m_displayedOpacity = uint8_t((unsigned(m_opacity) * m_parent->m_displayedOpacity + 127) / 255);
    else
        m_displayedOpacity = m_opacity;
    if (m_parent && m_parent->m_cascadeColor) {
        const Color3B p = m_parent->m_displayedColor;
        m_displayedColor = {uint8_t((unsigned(m_color.r) * p.r + 127) / 255),
                            uint8_t((unsigned(m_color.g) * p.g + 127) / 255),
                            uint8_t((unsigned(m_color.b) * p.b + 127) / 255)};
    } else {
        m_displayedColor = m_color;
    }
}

void Node::visit(DrawList& list, const AffineTransform& parentWorld) {
    if (!m_visible)
        return;
    sortChildren();
    updateDisplayedValues();
    const AffineTransform world = parentWorld.concat(nodeToParentTransform());
    ++m_iterating;
    size_t i = 0;
    // Relies on the sorted order: children with negative z are drawn first, then the node itself,
    // and the second loop resumes at the same index for the rest. Z-orders -1, 0, 2 thus draw as
    // -1, node, 0, 2.
    for (; i < m_children.size(); ++i) {
        Node* child = m_children[i].get();
        if (!child)
            continue;
        if (child->m_zOrder >= 0)
            break;
        child->visit(list, world);
    }
    draw(list, world);
    for (; i < m_children.size(); ++i) {
        if (Node* child = m_children[i].get())
            child->visit(list, world);
    }
    --m_iterating;
}

void forEachNode(Node* root, const std::function<void(Node*)>& visitor) {
    if (!root)
        return;
    // Parents come before their children. The visitor may change the children of the node it is
    // given, as they are fetched afterwards, but it must not add or remove siblings, because the
    // loop one level up is iterating over that list.
    visitor(root);
    for (const auto& child : root->children()) {
        if (child)
            forEachNode(child.get(), visitor);
    }
}

}  // namespace engine
