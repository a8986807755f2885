#pragma once

#include <cassert>
#include <utility>

namespace engine {

// Intrusive reference count. Objects start at zero; RefPtr and owning containers
// (a parent's child list, an action's target) retain them. Game-thread only.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++m_referenceCount; }
    void release() {
        assert(m_referenceCount > 0);
        if (--m_referenceCount == 0) {
            delete this;
        }
    }
    int referenceCount() const { return m_referenceCount; }

    // References held by background work waiting to report to this object. They keep it alive but
    // do not mean anyone still wants the result.
    void retainForWaiting() {
        retain();
        ++m_waitingReferences;
    }
    void releaseForWaiting() {
        assert(m_waitingReferences > 0);
        --m_waitingReferences;
        release();
    }
    int waitingReferenceCount() const { return m_waitingReferences; }

private:
    int m_referenceCount = 0;
    int m_waitingReferences = 0;
};

// Owning smart pointer for Ref-derived objects.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : m_object(object) {
        if (m_object)
            m_object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(static_cast<T*>(other.get())) {}
    ~RefPtr() {
        if (m_object)
            m_object->release();
    }
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    operator T*() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Retains an object for the duration of a call (a callback may drop the last outside reference),
// unless it is not reference-managed (count 0: owned on the stack or by a test).
class KeepAlive {
public:
    explicit KeepAlive(Ref* object) : m_object(object && object->referenceCount() > 0 ? object : nullptr) {
        if (m_object)
            m_object->retain();
    }
    ~KeepAlive() {
        if (m_object)
            m_object->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* m_object;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace engine
