#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// Named broadcast on the game thread. Observers are (target, name) pairs; a target that is a node is
// forgotten automatically when the node is destroyed. Observers may add or remove observers (themselves
// included) and post further notifications from inside a callback: a removed observer is not called again,
// one added during a post hears only later posts.
class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;
    using PostHook = std::function<void(const std::string& name, Ref* object)>;

    static NotificationCenter& getInstance();

    // The same (target, name) pair is registered only once.
    void addObserver(Ref* target, const std::string& name, Callback callback);
    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);
    void removeEverything();
    void postNotification(const std::string& name, Ref* object = nullptr);

    bool isObserving(Ref* target, const std::string& name) const;
    size_t observerCount() const;

    // Called for every post before the observers (the headless harness records notifications with it).
    void setPostHook(PostHook hook) { m_hook = std::move(hook); }

private:
    struct Observer {
        Ref* target = nullptr;
        std::string name;
        Callback callback;
        bool removed = false;
    };
    void collect();

    std::vector<Observer> m_observers;
    std::vector<Observer> m_added;
    PostHook m_hook;
    int m_posting = 0;
    bool m_dirty = false;
};

}  // namespace engine
