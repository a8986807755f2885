/*
 * Broadcasts named events to observers in the order they registered. While a post runs, new
 * registrations go to a waiting list and removals only set a flag, so the list being walked
 * neither grows nor shrinks. Posts may nest: a depth counter tracks them, and when the outermost
 * one ends, flagged entries are dropped and waiting ones merged.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter* instance = new NotificationCenter();  // outlives every node
    return *instance;
}

void NotificationCenter::addObserver(Ref* target, const std::string& name, Callback callback) {
    // An entry flagged as removed does not count as observing, so a callback can remove its own
    // pair and add it back; the new entry then waits until the outermost post ends.
    if (!callback || isObserving(target, name))
        return;
    Observer observer{target, name, std::move(callback), false};
    if (m_posting > 0)
        m_added.push_back(std::move(observer));
    else
        m_observers.push_back(std::move(observer));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    // The waiting list is searched too: an observer added and removed within one post must not be
    // merged afterwards.
    for (auto* list : {&m_observers, &m_added}) {
        for (Observer& o : *list) {
            if (!o.removed && o.target == target && o.name == name) {
                o.removed = true;
                m_dirty = true;
            }
        }
    }
    if (m_posting == 0)
        collect();
}

void NotificationCenter::removeAllObservers(Ref* target) {
    for (auto* list : {&m_observers, &m_added}) {
        for (Observer& o : *list) {
            if (!o.removed && o.target == target) {
                o.removed = true;
                m_dirty = true;
            }
        }
    }
    if (m_posting == 0 && m_dirty)
        collect();
}

void NotificationCenter::removeEverything() {
    for (auto* list : {&m_observers, &m_added}) {
        for (Observer& o : *list)
            o.removed = true;
    }
    m_dirty = true;
    if (m_posting == 0)
        collect();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    if (m_hook)
        m_hook(name, object);
    ++m_posting;
    // Indices: m_observers does not grow while posting (additions wait in m_added).
    const size_t count = m_observers.size();
    for (size_t i = 0; i < count; ++i) {
        Observer& o = m_observers[i];
        if (o.removed || o.name != name)
            continue;
        // A target with no references is left alone: taking and dropping one would bring its count
        // back to 0 and delete it. Others are held, so the callback can drop the last outside
        // reference without destroying the target mid-call.
        Ref* target = o.target && o.target->referenceCount() > 0 ? o.target : nullptr;
        RefPtr<Ref> keep(target);
        o.callback(object);
    }
    --m_posting;
    if (m_posting == 0)
        collect();
}

bool NotificationCenter::isObserving(Ref* target, const std::string& name) const {
    for (const auto* list : {&m_observers, &m_added}) {
        for (const Observer& o : *list) {
            if (!o.removed && o.target == target && o.name == name)
                return true;
        }
    }
    return false;
}

size_t NotificationCenter::observerCount() const {
    size_t n = 0;
    for (const auto* list : {&m_observers, &m_added})
        n += size_t(std::count_if(list->begin(), list->end(), [](const Observer& o) { return !o.removed; }));
    return n;
}

void NotificationCenter::collect() {
    if (m_dirty) {
        m_dirty = false;
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                         [](const Observer& o) { return o.removed; }),
                          m_observers.end());
    }
    for (Observer& o : m_added) {
        if (!o.removed)
            m_observers.push_back(std::move(o));
    }
    m_added.clear();
}

}  // namespace engine
