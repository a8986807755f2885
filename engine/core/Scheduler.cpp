/*
 * Drives per-frame updates and keyed timers from a single update call: updates run first, in
 * priority order, then timers accumulate scaled time and fire when due. During that walk entries
 * are only flagged dead and new ones wait in a pending list, so references to the running entry
 * stay valid. The outermost update then purges the dead and files the pending. Paused targets are
 * also remembered in a set, so that entries added later start paused.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Intervals and delays are compared with this slack so that a 0.5 s timer fires on the 30th frame of
// 1/60 s rather than on the 31st because of rounding.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

Scheduler::Entry* Scheduler::find(Ref* target, const std::string& key, bool isUpdate) {
    return const_cast<Entry*>(static_cast<const Scheduler*>(this)->find(target, key, isUpdate));
}

const Scheduler::Entry* Scheduler::find(Ref* target, const std::string& key, bool isUpdate) const {
    // Dead entries are invisible here, so a key can be scheduled again before its old entry is
    // purged. The kind is compared as well because the pending list mixes updates and timers.
    auto matches = [&](const Entry& e) {
        return !e.dead && e.target == target && e.isUpdate == isUpdate && (isUpdate || e.key == key);
    };
    for (const auto* list : {isUpdate ? &m_updates : &m_timers, &m_pending}) {
        for (const Entry& e : *list) {
            if (matches(e))
                return &e;
        }
    }
    return nullptr;
}

void Scheduler::add(Entry entry) {
    entry.paused = entry.paused || m_pausedTargets.count(entry.target) > 0;
    if (m_dispatchDepth > 0) {
        m_pending.push_back(std::move(entry));
        m_needsCollect = true;
        return;
    }
    if (entry.isUpdate) {
        // Stable by priority: after every entry of the same or lower priority.
        auto at = std::upper_bound(m_updates.begin(), m_updates.end(), entry.priority,
                                   [](int priority, const Entry& e) { return priority < e.priority; });
        m_updates.insert(at, std::move(entry));
    } else {
        m_timers.push_back(std::move(entry));
    }
}

void Scheduler::schedule(Ref* target, const std::string& key, Callback callback, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !callback)
        return;
    Entry* existing = find(target, key, false);
    if (existing && m_dispatchDepth > 0) {
        // The entry may be the one running right now: retire it instead of replacing its callback.
        existing->dead = true;
        m_needsCollect = true;
        existing = nullptr;
    }
    if (existing) {
        existing->callback = std::move(callback);
        existing->interval = std::max(0.0f, interval);
        existing->repeat = repeat;
        existing->delay = std::max(0.0f, delay);
        existing->delayDone = existing->delay <= 0;
        existing->elapsed = 0;
        existing->timesRun = 0;
        return;
    }
    Entry entry;
    entry.target = target;
    entry.key = key;
    entry.callback = std::move(callback);
    entry.interval = std::max(0.0f, interval);
    entry.repeat = repeat;
    entry.delay = std::max(0.0f, delay);
    // Without a delay the first call comes after one full interval; with one, it comes as soon as
    // the delay ends.
    entry.delayDone = entry.delay <= 0;
    entry.paused = paused;
    add(std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, Callback callback, bool paused) {
    if (!target || !callback)
        return;
    if (Entry* existing = find(target, {}, true)) {
        // An unchanged priority needs no move, so the callback is swapped in place. During a
        // dispatch that callback may be the one executing, so the entry is retired instead.
        if (existing->priority == priority && m_dispatchDepth == 0) {
            existing->callback = std::move(callback);
            return;
        }
        existing->dead = true;  // re-added below at the new priority
        m_needsCollect = true;
    }
    Entry entry;
    entry.target = target;
    entry.callback = std::move(callback);
    entry.isUpdate = true;
    entry.priority = priority;
    entry.paused = paused;
    add(std::move(entry));
    // Purges the retired entry, which could stay until now because a dead entry keeps its sorted
    // place and does not disturb the insertion.
    if (m_dispatchDepth == 0)
        collect();
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Entry* e = find(target, key, false)) {
        e->dead = true;
        m_needsCollect = true;
        if (m_dispatchDepth == 0)
            collect();
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (Entry* e = find(target, {}, true)) {
        e->dead = true;
        m_needsCollect = true;
        if (m_dispatchDepth == 0)
            collect();
    }
}

// Leaves the target's pause mark alone, so anything it schedules later still starts paused;
// removeTarget clears the mark too.
void Scheduler::unscheduleAllForTarget(Ref* target) {
    bool any = false;
    for (auto* list : {&m_updates, &m_timers, &m_pending}) {
        for (Entry& e : *list) {
            if (e.target == target && !e.dead) {
                e.dead = true;
                any = true;
            }
        }
    }
    if (any) {
        m_needsCollect = true;
        if (m_dispatchDepth == 0)
            collect();
    }
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&m_updates, &m_timers, &m_pending}) {
        for (Entry& e : *list)
            e.dead = true;
    }
    m_needsCollect = true;
    m_pausedTargets.clear();
    if (m_dispatchDepth == 0)
        collect();
}

void Scheduler::removeTarget(Ref* target) {
    unscheduleAllForTarget(target);
    // The set holds plain addresses, so a stale mark would pause a new object allocated at the
    // same place.
    m_pausedTargets.erase(target);
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    return find(target, key, false) != nullptr;
}

bool Scheduler::isUpdateScheduled(Ref* target) const {
    return find(target, {}, true) != nullptr;
}

void Scheduler::pauseTarget(Ref* target) {
    if (!target)
        return;
    m_pausedTargets.insert(target);
    for (auto* list : {&m_updates, &m_timers, &m_pending}) {
        for (Entry& e : *list) {
            if (e.target == target)
                e.paused = true;
        }
    }
}

void Scheduler::resumeTarget(Ref* target) {
    if (!target)
        return;
    // Entries scheduled before the target entered the stage carry their own paused flag: clear them all.
    m_pausedTargets.erase(target);
    for (auto* list : {&m_updates, &m_timers, &m_pending}) {
        for (Entry& e : *list) {
            if (e.target == target)
                e.paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(Ref* target) const {
    return m_pausedTargets.count(target) > 0;
}

// Advances one timer and calls it when due. Each path updates the count, elapsed time and dead
// flag before the callback, which may reschedule or unschedule this very key.
void Scheduler::runTimer(Entry& entry, double dt) {
    entry.elapsed += dt;
    if (!entry.delayDone) {
        if (entry.elapsed + kTimeEpsilon < entry.delay)
            return;
        entry.delayDone = true;
        // Time past the delay counts towards the next call: with delay 0.5 and interval 0.2, a
        // frame that brings elapsed to 0.6 fires now and keeps 0.1, so only 0.1 more is needed.
        const double overshoot = entry.elapsed - entry.delay;
        entry.elapsed = std::max(0.0, overshoot);
        ++entry.timesRun;
        // The first call is not part of `repeat`: with 2, timesRun reaches 3 on the third call,
        // which is the last.
        const bool last = entry.repeat != kRepeatForever && entry.timesRun > entry.repeat;
        if (last)
            entry.dead = true;  // before the call: it may schedule the same key again
        entry.callback(float(entry.delay));
        return;
    }
    // A zero interval fires once per frame and passes the time accumulated since the last call,
    // including any overshoot left by the delay.
    if (entry.interval <= 0) {
        ++entry.timesRun;
        const double delta = entry.elapsed;
        entry.elapsed = 0;
        if (entry.repeat != kRepeatForever && entry.timesRun > entry.repeat)
            entry.dead = true;
        entry.callback(float(delta));
        return;
    }
    // A frame longer than the interval owes several calls; they are made in a row so that the timer keeps
    // its count over time (the director's delta clamp bounds how many).
    while (!entry.dead && !entry.paused && entry.elapsed + kTimeEpsilon >= entry.interval) {
        // With interval 0.1 and a frame of 0.25 this runs twice and keeps 0.05. The clamp covers a
        // call made up to kTimeEpsilon early, which would otherwise leave a negative remainder.
        entry.elapsed = std::max(0.0, entry.elapsed - entry.interval);
        ++entry.timesRun;
        if (entry.repeat != kRepeatForever && entry.timesRun > entry.repeat)
            entry.dead = true;
        entry.callback(float(entry.interval));
    }
}

void Scheduler::update(float rawDt) {
    const double dt = double(rawDt) * m_timeScale;
    ++m_dispatchDepth;
    // Indices, not iterators: the vectors do not grow during dispatch (additions go to m_pending), but
    // their entries may be marked dead by any callback.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        Entry& e = m_updates[i];
        if (e.dead || e.paused)
            continue;
        // Goes out of scope before the depth drops: if it holds the last reference, the target is
        // destroyed here, and entries unscheduled by that must only be flagged while the loop
        // runs.
        KeepAlive keep(e.target);
        e.callback(float(dt));
    }
    for (size_t i = 0; i < m_timers.size(); ++i) {
        Entry& e = m_timers[i];
        if (e.dead || e.paused)
            continue;
        KeepAlive keep(e.target);
        runTimer(e, dt);
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0 && m_needsCollect)
        collect();
}

// Called only at depth 0, since it erases and moves entries that a running callback may belong to.
void Scheduler::collect() {
    m_needsCollect = false;
    auto isDead = [](const Entry& e) { return e.dead; };
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), isDead), m_updates.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), isDead), m_timers.end());
    std::vector<Entry> pending;
    pending.swap(m_pending);
    for (Entry& e : pending) {
        if (!e.dead)
            add(std::move(e));
    }
}

size_t Scheduler::entryCount() const {
    // Pending entries count too, so a timer added during a dispatch shows up at once.
    size_t n = 0;
    for (const auto* list : {&m_updates, &m_timers, &m_pending})
        n += size_t(std::count_if(list->begin(), list->end(), [](const Entry& e) { return !e.dead; }));
    return n;
}

}  // namespace engine
