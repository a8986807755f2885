#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <span>

// A list with a fixed capacity stored inline: the round's records (cells, powerups, ball order)
// have small known bounds, and keeping them off the heap makes copying a card cheap.
// Appending to a full list is refused (returns false) rather than overflowing.
template <class T, std::size_t Capacity>
class FixedList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    FixedList() = default;
    // Copies only the used slots.
    FixedList(const FixedList& other) : m_size(other.m_size) {
        for (std::size_t i = 0; i < m_size; ++i)
            m_items[i] = other.m_items[i];
    }
    FixedList& operator=(const FixedList& other) {
        if (this != &other) {
            m_size = other.m_size;
            for (std::size_t i = 0; i < m_size; ++i)
                m_items[i] = other.m_items[i];
        }
        return *this;
    }

    static constexpr std::size_t capacity() { return Capacity; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool full() const { return m_size == Capacity; }

    bool push_back(const T& value) {
        if (m_size == Capacity)
            return false;
        m_items[m_size++] = value;
        return true;
    }

    // Removes the element at `index`, keeping the order of the others.
    void erase(std::size_t index) {
        assert(index < m_size);
        for (std::size_t i = index + 1; i < m_size; ++i)
            m_items[i - 1] = m_items[i];
        --m_size;
    }

    void clear() { m_size = 0; }

    T& operator[](std::size_t index) {
        assert(index < m_size);
        return m_items[index];
    }
    const T& operator[](std::size_t index) const {
        assert(index < m_size);
        return m_items[index];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[m_size - 1]; }
    const T& back() const { return (*this)[m_size - 1]; }

    iterator begin() { return m_items.data(); }
    iterator end() { return m_items.data() + m_size; }
    const_iterator begin() const { return m_items.data(); }
    const_iterator end() const { return m_items.data() + m_size; }

    std::span<T> span() { return {m_items.data(), m_size}; }
    std::span<const T> span() const { return {m_items.data(), m_size}; }

private:
    // Not zero-filled: slots beyond m_size are never read, and the round's hot paths build many
    // short-lived lists.
    std::array<T, Capacity> m_items;
    std::size_t m_size = 0;
};
