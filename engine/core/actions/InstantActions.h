#pragma once

#include <functional>

#include "engine/core/Geometry.h"
#include "engine/core/actions/Action.h"

namespace engine {

// Calls a function (on the game thread, from the action step). The target may be removed inside it.
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit CallFunc(std::function<void()> function) : m_function(std::move(function)) {}
    std::function<void()> m_function;
};

// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> function);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit CallFuncN(std::function<void(Node*)> function) : m_function(std::move(function)) {}
    std::function<void(Node*)> m_function;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 position);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit Place(Vec2 position) : m_position(position) {}
    Vec2 m_position;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
};

}  // namespace engine
