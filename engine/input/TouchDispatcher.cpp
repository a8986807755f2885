/*
 * Hands touches and key presses to registered delegates. dispatch() updates the known touches,
 * sorts the handlers, offers each touch to the targeted ones in that order, and passes the touches
 * nobody swallowed to the standard ones as a set. Callbacks may add or remove handlers, so while
 * m_dispatching is above zero the handler list keeps its size: additions wait in a second list and
 * removals set a flag, both settled when the outermost dispatch ends. A cancel requested meanwhile
 * is put off too. The keypad part keeps the same list rule but has no claiming.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Node.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

// Numbers the nodes of a subtree in drawing order (later = drawn above).
void rankInDrawOrder(const Node* node, int64_t& next, std::unordered_map<const Node*, int64_t>& ranks) {
    // Relies on the children being sorted by z-order, as the first loop stops at the first one
    // that is not negative. Children before that point are drawn beneath the node and so are
    // numbered first: with one child at -1 and one at 0, the ranks are 0 for the first child, 1
    // for the node and 2 for the second child.
    const auto& children = node->children();
    size_t i = 0;
    for (; i < children.size() && children[i]->zOrder() < 0; ++i)
        rankInDrawOrder(children[i].get(), next, ranks);
    auto it = ranks.find(node);
    if (it != ranks.end())
        it->second = next;
    // Each visited node uses up a number, but only nodes that own a handler have an entry to store
    // it in.
    ++next;
    for (; i < children.size(); ++i)
        rankInDrawOrder(children[i].get(), next, ranks);
}
}  // namespace

void TouchDispatcher::add(Handler handler) {
    // hasKey() skips flagged entries, so a delegate that was removed and is added again during one
    // dispatch is accepted.
    if (hasKey(handler.key)) {
        log("TouchDispatcher: a handler registered twice was ignored");
        return;
    }
    handler.sequence = ++m_nextSequence;
    // Growing m_handlers now could move its elements and leave dispatch() with a dangling Handler
    // reference, so the new handler waits until that dispatch is over.
    if (m_dispatching > 0)
        m_pending.push_back(std::move(handler));
    else
        m_handlers.push_back(std::move(handler));
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches,
                                          Node* node) {
    if (!delegate)
        return;
    Handler h;
    // The key is the address of this interface within the object. An object that is also a
    // StandardTouchDelegate has a different address for that part, so it can be registered once as
    // each.
    h.key = delegate;
    h.targeted = delegate;
    h.node = node;
    h.priority = priority;
    h.swallows = swallowsTouches;
    add(std::move(h));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority, Node* node) {
    if (!delegate)
        return;
    Handler h;
    h.key = delegate;
    h.standard = delegate;
    h.node = node;
    h.priority = priority;
    add(std::move(h));
}

void TouchDispatcher::removeKey(const void* key) {
    if (!key)
        return;
    for (Handler& h : m_handlers) {
        // Flagged first, because a running dispatch() holds indexes into this list and erasing
        // would shift them.
        if (h.key == key)
            h.removed = true;
    }
    std::erase_if(m_pending, [key](const Handler& h) { return h.key == key; });
    if (m_dispatching == 0)
        std::erase_if(m_handlers, [](const Handler& h) { return h.removed; });
}

void TouchDispatcher::removeAllDelegates() {
    for (Handler& h : m_handlers)
        h.removed = true;
    m_pending.clear();
    if (m_dispatching == 0)
        m_handlers.clear();
}

bool TouchDispatcher::hasKey(const void* key) const {
    for (const auto* list : {&m_handlers, &m_pending}) {
        for (const Handler& h : *list) {
            if (h.key == key && !h.removed)
                return true;
        }
    }
    return false;
}

void TouchDispatcher::setKeyPriority(const void* key, int priority) {
    for (auto* list : {&m_handlers, &m_pending}) {
        for (Handler& h : *list) {
            // Counts from the next sortForDispatch(); the order already held in m_order is not
            // changed here.
            if (h.key == key && !h.removed)
                h.priority = priority;
        }
    }
}

size_t TouchDispatcher::handlerCount() const {
    size_t n = 0;
    for (const auto* list : {&m_handlers, &m_pending})
        n += size_t(std::count_if(list->begin(), list->end(), [](const Handler& h) { return !h.removed; }));
    return n;
}

void TouchDispatcher::applyPending() {
    std::erase_if(m_handlers, [](const Handler& h) { return h.removed; });
    for (Handler& h : m_pending)
        m_handlers.push_back(std::move(h));
    m_pending.clear();
}

void TouchDispatcher::sortForDispatch() {
    // Draw order is read now, not at registration, so z-order changes made since then count.
    std::unordered_map<const Node*, int64_t> ranks;
    // A node not found under m_orderingRoot keeps -1. It then ranks with the handlers that have no
    // node, behind the drawn nodes of the same priority.
    for (const Handler& h : m_handlers) {
        if (h.node)
            ranks.emplace(h.node, -1);
    }
    if (m_orderingRoot && !ranks.empty()) {
        int64_t next = 0;
        rankInDrawOrder(m_orderingRoot, next, ranks);
    }
    for (Handler& h : m_handlers)
        h.drawRank = h.node ? ranks[h.node] : -1;
    m_order.resize(m_handlers.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    std::sort(m_order.begin(), m_order.end(), [this](size_t a, size_t b) {
        const Handler& x = m_handlers[a];
        const Handler& y = m_handlers[b];
        // Lower numbers go first, so -1 is asked before 0. Within a priority the node drawn on top
        // comes first, and at equal rank the handler registered last.
        if (x.priority != y.priority)
            return x.priority < y.priority;
        if (x.drawRank != y.drawRank)
            return x.drawRank > y.drawRank;
        return x.sequence > y.sequence;
    });
}

bool TouchDispatcher::claims(const Handler& h, int touchId) const {
    return std::find(h.claimed.begin(), h.claimed.end(), touchId) != h.claimed.end();
}

void TouchDispatcher::unclaim(Handler& h, int touchId) {
    std::erase(h.claimed, touchId);
}

void TouchDispatcher::setDispatchEvents(bool on) {
    m_dispatchEvents = on;
    // Turning events off cancels the touches in progress, so a claimer is not left waiting for an
    // end that would not be delivered.
    if (on || m_touches.empty())
        return;
    if (m_dispatching > 0)
        m_cancelAfterDispatch = true;  // the touches of the dispatch under way are still in use
    else
        cancelAll(m_designHeight);
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<TouchPoint>& points, float designHeight) {
    m_designHeight = designHeight;
    if (!m_dispatchEvents) {
        // While events are off, begins and moves are ignored, but finished ids are still forgotten
        // so that the table keeps no touch whose finger is gone.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            for (const TouchPoint& p : points)
                m_touches.erase(p.id);
        }
        return;
    }
    if (points.empty())
        return;
    ++m_dispatching;

    std::vector<Touch*> touches;
    touches.reserve(points.size());
    for (const TouchPoint& p : points) {
        if (phase == TouchPhase::Began) {
            // A new touch with an id still known (its end was dropped) starts afresh.
            for (Handler& h : m_handlers)
                unclaim(h, p.id);
            Touch& t = m_touches[p.id];
            // All three points are equal at first, so delta() is zero during the began event.
            t = Touch{p.id, p.location, p.location, p.location, designHeight};
            touches.push_back(&t);
        } else {
            auto it = m_touches.find(p.id);
            if (it == m_touches.end())
                continue;  // never began (or began while dispatch was off)
            // The old location has to be saved before it is overwritten: moving from x = 10 to x =
            // 14 makes delta() give 4.
            it->second.previousLocation = it->second.location;
            it->second.location = p.location;
            it->second.designHeight = designHeight;
            touches.push_back(&it->second);
        }
    }

    sortForDispatch();
    std::vector<Touch*> unswallowed;
    unswallowed.reserve(touches.size());
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (size_t index : m_order) {
            Handler& h = m_handlers[index];
            if (!h.targeted || h.removed)
                continue;
            if (phase == TouchPhase::Began) {
                KeepAlive keep(h.node);
                const bool claimed = h.targeted->onTouchBegan(touch);
                // A handler that removed itself inside the callback gets no claim and swallows
                // nothing, even if it returned true.
                if (claimed && !h.removed) {
                    h.claimed.push_back(touch->id);
                    if (h.swallows) {
                        swallowed = true;
                        break;
                    }
                }
            } else if (claims(h, touch->id)) {
                KeepAlive keep(h.node);
                if (phase == TouchPhase::Moved) {
                    h.targeted->onTouchMoved(touch);
                } else {
                    // Released before the callback, so the handler no longer holds the touch while
                    // its own end or cancel code runs.
                    unclaim(h, touch->id);
                    if (phase == TouchPhase::Ended)
                        h.targeted->onTouchEnded(touch);
                    else
                        h.targeted->onTouchCancelled(touch);
                }
                // Swallowing covers the later phases too, so standard delegates do not get moves
                // or an end for a touch whose beginning was kept from them. h.removed is not
                // tested here: a handler that removes itself in the callback still swallows this
                // event.
                if (h.swallows) {
                    swallowed = true;
                    break;
                }
            }
        }
        if (!swallowed)
            unswallowed.push_back(touch);
    }

    if (!unswallowed.empty()) {
        for (size_t index : m_order) {
            Handler& h = m_handlers[index];
            if (!h.standard || h.removed)
                continue;
            KeepAlive keep(h.node);
            switch (phase) {
                case TouchPhase::Began:
                    h.standard->onTouchesBegan(unswallowed);
                    break;
                case TouchPhase::Moved:
                    h.standard->onTouchesMoved(unswallowed);
                    break;
                case TouchPhase::Ended:
                    h.standard->onTouchesEnded(unswallowed);
                    break;
                case TouchPhase::Cancelled:
                    h.standard->onTouchesCancelled(unswallowed);
                    break;
            }
        }
    }

    --m_dispatching;
    // Touches are forgotten only after the callbacks, because the Touch pointers passed to them
    // lead into m_touches.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const Touch* touch : touches)
            m_touches.erase(touch->id);
    }
    if (m_dispatching == 0) {
        applyPending();
        if (m_cancelAfterDispatch) {
            // Cleared before the call, since cancelAll() comes back through dispatch(), which
            // tests the flag again.
            m_cancelAfterDispatch = false;
            cancelAll(m_designHeight);
        }
    }
}

void TouchDispatcher::cancelAll(float designHeight) {
    if (m_touches.empty())
        return;
    if (m_dispatching > 0) {
        m_cancelAfterDispatch = true;  // cancelled once the dispatch under way is done with them
        return;
    }
    std::vector<TouchPoint> points;
    for (const auto& [id, touch] : m_touches)
        points.push_back({id, touch.location});
    // Sorting by id makes the cancel order independent of how m_touches is arranged.
    std::sort(points.begin(), points.end(),
              [](const TouchPoint& a, const TouchPoint& b) { return a.id < b.id; });
    const bool wasOn = m_dispatchEvents;
    // With events off, dispatch() would drop the points without telling the delegates, and that is
    // the state when setDispatchEvents(false) leads here.
    m_dispatchEvents = true;
    dispatch(TouchPhase::Cancelled, points, designHeight);
    m_dispatchEvents = wasOn;
    m_touches.clear();
}

// ---------------------------------------------------------------- keypad

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate, Node* node) {
    if (!delegate)
        return;
    for (const auto* list : {&m_handlers, &m_added}) {
        for (const Handler& h : *list) {
            if (h.delegate == delegate && !h.removed)
                return;
        }
    }
    if (m_dispatching > 0)
        m_added.push_back({delegate, node, false});
    else
        m_handlers.push_back({delegate, node, false});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (Handler& h : m_handlers) {
        if (h.delegate == delegate)
            h.removed = true;
    }
    std::erase_if(m_added, [delegate](const Handler& h) { return h.delegate == delegate; });
    if (m_dispatching == 0)
        std::erase_if(m_handlers, [](const Handler& h) { return h.removed; });
}

void KeypadDispatcher::removeAllDelegates() {
    for (Handler& h : m_handlers)
        h.removed = true;
    m_added.clear();
    if (m_dispatching == 0)
        m_handlers.clear();
}

size_t KeypadDispatcher::handlerCount() const {
    // m_added needs no flag check, because removal erases from it outright.
    return size_t(std::count_if(m_handlers.begin(), m_handlers.end(),
                                [](const Handler& h) { return !h.removed; })) +
           m_added.size();
}

void KeypadDispatcher::dispatch(bool back) {
    ++m_dispatching;
    // Runs from the newest handler to the oldest, and none of them can stop the rest. Index and
    // reference stay valid when a callback adds or removes a delegate, as the list keeps its size
    // until the loop is done.
    for (size_t i = m_handlers.size(); i-- > 0;) {
        Handler& h = m_handlers[i];
        if (h.removed)
            continue;
        KeepAlive keep(h.node);
        if (back)
            h.delegate->keyBackClicked();
        else
            h.delegate->keyMenuClicked();
    }
    --m_dispatching;
    if (m_dispatching == 0) {
        std::erase_if(m_handlers, [](const Handler& h) { return h.removed; });
        for (Handler& h : m_added)
            m_handlers.push_back(h);
        m_added.clear();
    }
}

void KeypadDispatcher::dispatchBack() {
    dispatch(true);
}

void KeypadDispatcher::dispatchMenu() {
    dispatch(false);
}

}  // namespace engine
