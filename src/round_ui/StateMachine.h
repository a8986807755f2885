#pragma once

// A state of an owner's small display state machine. Enter and Exit are kept for the shape of the
// interface; the cells only use Execute.
template <class Owner>
class State {
public:
    virtual ~State() = default;
    virtual void Enter(Owner* owner) = 0;
    virtual void Execute(Owner* owner) = 0;
    virtual void Exit(Owner* owner) = 0;
};

// Holds an owner's current state. Changing the state calls neither Exit nor Enter; Update() runs
// the global state (if any), then the current one.
template <class Owner>
class StateMachine {
public:
    explicit StateMachine(Owner* owner) : m_owner(owner) {}

    void SetCurrentState(State<Owner>* state) { m_current = state; }
    void SetPreviousState(State<Owner>* state) { m_previous = state; }
    void SetGlobalState(State<Owner>* state) { m_global = state; }
    State<Owner>* CurrentState() const { return m_current; }
    State<Owner>* PreviousState() const { return m_previous; }
    State<Owner>* GlobalState() const { return m_global; }

    void Update() {
        if (m_global)
            m_global->Execute(m_owner);
        if (m_current)
            m_current->Execute(m_owner);
    }

private:
    Owner* m_owner;
    State<Owner>* m_current = nullptr;
    State<Owner>* m_previous = nullptr;
    State<Owner>* m_global = nullptr;
};
