#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <span>

// The balls not yet drawn, in draw order: taken from the front, withheld balls go to the back.
// A ring of fixed size, so drawing and withholding never allocate.
class BallOrder {
public:
    static constexpr std::size_t kCapacity = 75;

    BallOrder() = default;
    explicit BallOrder(std::span<const int> balls) { assign(balls); }

    // Replaces the content; balls beyond the capacity are dropped.
    void assign(std::span<const int> balls) {
        m_head = 0;
        m_size = 0;
        for (int ball : balls)
            pushBack(ball);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    int front() const {
        assert(m_size > 0);
        return m_ring[m_head];
    }
    int popFront() {
        int ball = front();
        m_head = (m_head + 1) % kCapacity;
        --m_size;
        return ball;
    }
    bool pushBack(int ball) {
        if (m_size == kCapacity)
            return false;
        m_ring[(m_head + m_size) % kCapacity] = ball;
        ++m_size;
        return true;
    }

    // Position 0 is the next ball to be drawn.
    int operator[](std::size_t position) const { return m_ring[slot(position)]; }
    void swap(std::size_t a, std::size_t b) {
        int& first = m_ring[slot(a)];
        int& second = m_ring[slot(b)];
        int kept = first;
        first = second;
        second = kept;
    }
    // Position of `ball`, or -1 when it is not in the order.
    int positionOf(int ball) const {
        for (std::size_t i = 0; i < m_size; ++i)
            if ((*this)[i] == ball)
                return static_cast<int>(i);
        return -1;
    }

private:
    std::size_t slot(std::size_t position) const {
        assert(position < m_size);
        return (m_head + position) % kCapacity;
    }

    std::array<int, kCapacity> m_ring{};
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};
