#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;

// Steps the actions of every node that has some. Each node keeps its own action list; the manager keeps
// the list of such nodes so that a frame touches only nodes with work. Removing actions or nodes while
// stepping is safe: slots are cleared and compacted after the pass, and the node being stepped is kept
// alive until its step returns.
class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Called by a node's destructor: stops its actions and forgets it at once.
    void forgetTarget(Node* target);
    // Drops every node (used when the director resets).
    void removeAllActions();

    void update(float dt);

    size_t targetCount() const;

private:
    void removeActionAt(Node* target, size_t index);
    void untrack(Node* target);
    void compactTarget(Node* target);

    std::vector<Node*> m_targets;  // may hold nulls while stepping
    bool m_stepping = false;
    bool m_targetsDirty = false;
};

}  // namespace engine
