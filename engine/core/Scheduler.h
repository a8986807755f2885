#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// Runs timed callbacks on the game thread. Two kinds of entries:
//  - per-frame updates, ordered by priority (lower first; equal priority in scheduling order);
//  - keyed timers with an interval (0 = every frame), a repeat count and an initial delay.
// Entries belong to a target; a target can be paused and resumed as a whole. Callbacks may schedule and
// unschedule anything (themselves included) while the scheduler dispatches: removals take effect at once
// (a removed entry is never called again), additions start with the next frame.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = ~0u;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `repeat` counts the calls after the first one (0: once; kRepeatForever: until unscheduled).
    // Scheduling an existing key of the target again updates its timing instead of adding another entry.
    void schedule(Ref* target, const std::string& key, Callback callback, float interval, unsigned repeat,
                  float delay, bool paused);
    void scheduleUpdate(Ref* target, int priority, Callback callback, bool paused);

    void unschedule(Ref* target, const std::string& key);
    void unscheduleUpdate(Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    // Forgets everything about a target that is going away (entries and pause state).
    void removeTarget(Ref* target);

    bool isScheduled(Ref* target, const std::string& key) const;
    bool isUpdateScheduled(Ref* target) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // Scales every delta handed to callbacks (1 = real time).
    void setTimeScale(float scale) { m_timeScale = scale; }
    float timeScale() const { return m_timeScale; }

    void update(float dt);

    size_t entryCount() const;

private:
    struct Entry {
        Ref* target = nullptr;
        std::string key;  // empty for per-frame updates
        Callback callback;
        bool isUpdate = false;
        int priority = 0;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesRun = 0;
        bool paused = false;
        bool dead = false;
        bool delayDone = false;
    };

    Entry* find(Ref* target, const std::string& key, bool isUpdate);
    const Entry* find(Ref* target, const std::string& key, bool isUpdate) const;
    void add(Entry entry);
    void runTimer(Entry& entry, double dt);
    void collect();

    // Per-frame updates first (kept sorted by priority), then timers. Never reallocated during dispatch:
    // entries added while dispatching wait in m_pending.
    std::vector<Entry> m_updates;
    std::vector<Entry> m_timers;
    std::vector<Entry> m_pending;
    std::unordered_set<Ref*> m_pausedTargets;
    float m_timeScale = 1;
    int m_dispatchDepth = 0;
    bool m_needsCollect = false;
};

}  // namespace engine
