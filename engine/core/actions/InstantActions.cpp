/*
 * Performs one-shot node changes and function calls as actions. The work sits in update(), which
 * ignores its progress argument and acts each time it is called; the node actions do nothing
 * without a target. clone() builds a fresh action from the stored function or position and does
 * not carry the target over.
 */
#include "engine/core/actions/InstantActions.h"

#include "engine/core/Node.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    return RefPtr<CallFunc>(new CallFunc(std::move(function)));
}
void CallFunc::update(float) {
    if (m_function)
        m_function();
}
RefPtr<Action> CallFunc::clone() const {
    // Copies the std::function with its captures, so captured pointers in the copy still lead to
    // the same objects.
    return create(m_function);
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> function) {
    return RefPtr<CallFuncN>(new CallFuncN(std::move(function)));
}
void CallFuncN::update(float) {
    // Unlike the node actions below, this passes m_target on even when it is null.
    if (m_function)
        m_function(m_target);
}
RefPtr<Action> CallFuncN::clone() const {
    return create(m_function);
}

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show());
}
void Show::update(float) {
    if (m_target)
        m_target->setVisible(true);
}
RefPtr<Action> Show::clone() const {
    return create();
}

RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide());
}
void Hide::update(float) {
    if (m_target)
        m_target->setVisible(false);
}
RefPtr<Action> Hide::clone() const {
    return create();
}

RefPtr<Place> Place::create(Vec2 position) {
    return RefPtr<Place>(new Place(position));
}
void Place::update(float) {
    if (m_target)
        m_target->setPosition(m_position);
}
RefPtr<Action> Place::clone() const {
    return create(m_position);
}

RefPtr<RemoveSelf> RemoveSelf::create() {
    return RefPtr<RemoveSelf>(new RemoveSelf());
}
void RemoveSelf::update(float) {
    if (m_target)
        m_target->removeFromParent();
}
RefPtr<Action> RemoveSelf::clone() const {
    return create();
}

}  // namespace engine
