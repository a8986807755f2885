/*
 * Runs actions on nodes, one step per frame. Each node owns its action list and stores its index
 * in m_targets, with SIZE_MAX meaning it is not tracked. While update() walks the lists, removals
 * only set entries to null so that indices stay valid, and a sweep after the walk closes the gaps.
 * Outside the walk, removals take effect at once. An action's pending-removal flag makes sure that
 * one removal calls stop() once.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/actions/Action.h"
#include "engine/services/Log.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target)
        return;
    // The paused argument counts only for a node not yet tracked; a tracked node keeps its present
    // state.
    if (target->m_actionSlot == SIZE_MAX) {
        target->m_actionSlot = m_targets.size();
        m_targets.push_back(target);
        target->m_actionsPaused = paused;
    }
    // An action that ran before still has the flag set, and update() would skip it.
    action->m_pendingRemoval = false;
    target->m_actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAt(Node* target, size_t index) {
    // This reference keeps the action alive after its list entry is gone, until stop() has
    // returned.
    RefPtr<Action> action = target->m_actions[index];
    if (!action || action->m_pendingRemoval)
        return;
    // Set before stop(), so that a nested removal of the same action returns early.
    action->m_pendingRemoval = true;
    if (m_stepping) {
        // The slot is emptied now and compacted after the pass (the pass may be stepping this very
        // action; `action` and the pass hold it). Emptied, so that running the same action again from a
        // callback gives it one entry, not two.
        target->m_actions[index] = nullptr;
        m_targetsDirty = true;
    } else {
        target->m_actions.erase(target->m_actions.begin() + std::ptrdiff_t(index));
    }
    action->stop();
    // During the walk an empty node stays tracked, and the sweep in update() drops it.
    if (!m_stepping && target->m_actions.empty())
        untrack(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    Node* target = action->target();
    if (!target)
        return;
    auto& list = target->m_actions;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == action) {
            removeActionAt(target, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target || target->m_actionSlot == SIZE_MAX)
        return;
    if (m_stepping) {
        // Entries are set to null, not erased, so the index can keep counting up.
        for (size_t i = 0; i < target->m_actions.size(); ++i)
            removeActionAt(target, i);
        return;
    }
    std::vector<RefPtr<Action>> actions;
    // The list is emptied and the node untracked before any stop() runs, so a callback that adds
    // an action starts a fresh list and is not undone by this loop.
    actions.swap(target->m_actions);
    untrack(target);
    for (auto& action : actions) {
        if (action && !action->m_pendingRemoval) {
            action->m_pendingRemoval = true;
            action->stop();
        }
    }
}

void ActionManager::forgetTarget(Node* target) {
    if (!target || target->m_actionSlot == SIZE_MAX)
        return;
    std::vector<RefPtr<Action>> actions;
    // The list is taken away even during the walk, unlike in removeAllActionsFromTarget: the node
    // is being destroyed, and m_targets holds plain pointers that would dangle.
    actions.swap(target->m_actions);
    untrack(target);
    for (auto& action : actions) {
        if (action && !action->m_pendingRemoval) {
            action->m_pendingRemoval = true;
            action->stop();
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target)
        return;
    for (size_t i = 0; i < target->m_actions.size(); ++i) {
        const auto& action = target->m_actions[i];
        if (action && !action->m_pendingRemoval && action->tag() == tag) {
            // Only the first match is removed; others with the same tag keep running.
            removeActionAt(target, i);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target)
        return nullptr;
    for (const auto& action : target->m_actions) {
        // Actions already marked for removal count as gone. The pointer returned is owned by the
        // node's list, so the caller must hold it to keep it.
        if (action && !action->m_pendingRemoval && action->tag() == tag)
            return action.get();
    }
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    if (!target)
        return 0;
    return size_t(std::count_if(target->m_actions.begin(), target->m_actions.end(),
                                [](const RefPtr<Action>& a) { return a && !a->m_pendingRemoval; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (target)
        target->m_actionsPaused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (target)
        target->m_actionsPaused = false;
}

void ActionManager::untrack(Node* target) {
    size_t slot = target->m_actionSlot;
    if (slot == SIZE_MAX)
        return;
    target->m_actionSlot = SIZE_MAX;
    if (m_stepping) {
        // Moving entries now would make update() skip a node or step one twice.
        m_targets[slot] = nullptr;
        m_targetsDirty = true;
        return;
    }
    // Swap-remove keeps untracking O(1).
    Node* last = m_targets.back();
    m_targets.pop_back();
    // With nodes A, B, C, untracking A moves C to slot 0 and sets its m_actionSlot to 0. If the
    // target was last, the pop was enough.
    if (last != target) {
        m_targets[slot] = last;
        last->m_actionSlot = slot;
    }
}

void ActionManager::removeAllActions() {
    while (!m_targets.empty()) {
        // Taking nodes from the back lets untrack() simply pop them.
        Node* target = m_targets.back();
        if (!target) {
            m_targets.pop_back();
            continue;
        }
        removeAllActionsFromTarget(target);
    }
}

void ActionManager::compactTarget(Node* target) {
    auto& list = target->m_actions;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const RefPtr<Action>& a) { return !a || a->m_pendingRemoval; }),
               list.end());
}

void ActionManager::update(float dt) {
    if (m_stepping)
        return;  // no re-entrant frames
    m_stepping = true;
    const size_t targetCount = m_targets.size();  // nodes given actions during the pass start next frame
    for (size_t t = 0; t < targetCount; ++t) {
        Node* target = m_targets[t];
        if (!target || target->m_actionsPaused)
            continue;
        KeepAlive keep(target);
        const size_t actionCount = target->m_actions.size();
        // The count is fixed up front, so actions added by a callback wait for the next frame. The
        // second test is needed because forgetTarget can empty the list in the middle of the loop.
        for (size_t i = 0; i < actionCount && i < target->m_actions.size(); ++i) {
            Action* action = target->m_actions[i].get();
            if (!action || action->m_pendingRemoval)
                continue;
            RefPtr<Action> hold(action);  // its own callback may stop it
            action->step(dt);
            // The callback may have stopped this action and run it again (a new entry further on).
            if (i < target->m_actions.size() && target->m_actions[i].get() == action && action->isDone()) {
                // The same order as in removeActionAt: mark, empty the entry, then stop. A
                // callback from stop() can then run the action again under a new entry.
                action->m_pendingRemoval = true;
                target->m_actions[i] = nullptr;
                m_targetsDirty = true;
                action->stop();
            }
            if (target->m_actionSlot == SIZE_MAX || target->m_actionsPaused)
                break;  // the node lost its actions or was paused by the callback
        }
    }
    m_stepping = false;
    if (m_targetsDirty) {
        m_targetsDirty = false;
        for (size_t t = 0; t < m_targets.size();) {
            Node* target = m_targets[t];
            if (target) {
                compactTarget(target);
                if (!target->m_actions.empty()) {
                    // The node may have been moved here from the end, so its stored index is
                    // written again.
                    target->m_actionSlot = t;
                    ++t;
                    continue;
                }
                target->m_actionSlot = SIZE_MAX;
            }
            // The last entry fills the gap and t stays put, so that entry is examined next. With
            // A, null, C, C moves to slot 1 and is then checked there.
            m_targets[t] = m_targets.back();
            m_targets.pop_back();
        }
    }
}

size_t ActionManager::targetCount() const {
    // Entries set to null during the walk are not counted.
    return size_t(std::count_if(m_targets.begin(), m_targets.end(), [](Node* n) { return n != nullptr; }));
}

}  // namespace engine
