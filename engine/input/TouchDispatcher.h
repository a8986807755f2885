#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

class Node;
class Scene;

// Menus register at this priority; modal boxes use a lower number (for example -129) to come first.
constexpr int kMenuHandlerPriority = -128;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// A touch event as it arrives, already in design points (bottom-left origin).
struct TouchPoint {
    int id = 0;
    Vec2 location;
};

// Delivers touches to handlers in the classic order:
//  1. targeted handlers, lower priority number first; at equal priority the one whose node is drawn on top
//     first (so a z-order change after registration counts), and otherwise the later registration first.
//     A handler that claims a touch at "began" gets its moved/ended/cancelled; a swallowing claimer hides
//     the touch from everyone after it.
//  2. standard (multi-touch) handlers, in the same order, with the touches nobody swallowed.
// Handlers added or removed while dispatching take effect after the dispatch, except that a removed
// handler gets no further calls. A handler's node is kept alive while it is being called.
class TouchDispatcher {
public:
    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches,
                             Node* node = nullptr);
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority, Node* node = nullptr);
    void removeDelegate(TargetedTouchDelegate* delegate) { removeKey(delegate); }
    void removeDelegate(StandardTouchDelegate* delegate) { removeKey(delegate); }
    void removeAllDelegates();
    bool hasDelegate(const TargetedTouchDelegate* delegate) const { return hasKey(delegate); }
    bool hasDelegate(const StandardTouchDelegate* delegate) const { return hasKey(delegate); }
    void setPriority(TargetedTouchDelegate* delegate, int priority) { setKeyPriority(delegate, priority); }
    void setPriority(StandardTouchDelegate* delegate, int priority) { setKeyPriority(delegate, priority); }

    // Global switch; while off, events are dropped. Switching it off ends the touches in progress with
    // "cancelled" (after the dispatch under way, when switched from inside a handler), so that a handler
    // holding a touch, such as a pressed menu, is not left waiting for an end that will never come.
    void setDispatchEvents(bool on);
    bool isDispatchEvents() const { return m_dispatchEvents; }

    // The scene whose draw order breaks priority ties (the director sets the running scene).
    void setOrderingRoot(Node* root) { m_orderingRoot = root; }

    void dispatch(TouchPhase phase, const std::vector<TouchPoint>& points, float designHeight);
    // Ends every touch in progress with "cancelled" (used when a scene goes away or the app pauses).
    // Called from inside a handler, it waits for the dispatch under way to finish.
    void cancelAll(float designHeight);

    size_t handlerCount() const;
    size_t activeTouchCount() const { return m_touches.size(); }

private:
    struct Handler {
        const void* key = nullptr;
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        Node* node = nullptr;
        int priority = 0;
        bool swallows = false;
        uint64_t sequence = 0;
        bool removed = false;
        std::vector<int> claimed;  // touch ids this targeted handler claimed
        int64_t drawRank = -1;
    };
    void removeKey(const void* key);
    bool hasKey(const void* key) const;
    void setKeyPriority(const void* key, int priority);
    void add(Handler handler);
    void applyPending();
    void sortForDispatch();
    bool claims(const Handler& h, int touchId) const;
    void unclaim(Handler& h, int touchId);

    std::vector<Handler> m_handlers;
    std::vector<Handler> m_pending;
    std::vector<size_t> m_order;
    std::unordered_map<int, Touch> m_touches;
    Node* m_orderingRoot = nullptr;
    uint64_t m_nextSequence = 0;
    float m_designHeight = 640;  // of the last dispatch, for touches cancelled outside one
    bool m_dispatchEvents = true;
    bool m_cancelAfterDispatch = false;
    int m_dispatching = 0;
};

// Back/menu key delivery to the registered handlers (the latest registration first).
class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* delegate, Node* node = nullptr);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    void dispatchBack();
    void dispatchMenu();
    size_t handlerCount() const;

private:
    struct Handler {
        KeypadDelegate* delegate = nullptr;
        Node* node = nullptr;
        bool removed = false;
    };
    void dispatch(bool back);
    std::vector<Handler> m_handlers;
    std::vector<Handler> m_added;
    int m_dispatching = 0;
};

}  // namespace engine
