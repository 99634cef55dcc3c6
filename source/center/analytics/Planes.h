// Grey and signed 16-bit planes of the detectors: allocated on first use with the size asked for
// then, reused for every later picture, released by Free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T> class CPlane {
public:
    // Allocates the plane when it is empty; an allocated plane keeps its size.
    void Allocate(int width, int height) {
        if (!m_data.empty() || width <= 0 || height <= 0)
            return;
        m_width = width;
        m_height = height;
        m_data.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), T{});
    }
    void Free() {
        m_data.clear();
        m_data.shrink_to_fit();
        m_width = m_height = 0;
    }
    bool IsEmpty() const { return m_data.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    T* Row(int y) { return m_data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width); }
    const T* Row(int y) const {
        return m_data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    }
    // An element outside the plane yields nothing.
    T* At(int x, int y) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return nullptr;
        return Row(y) + x;
    }
    T* Data() { return m_data.data(); }
    std::size_t Size() const { return m_data.size(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<T> m_data;
};

using CBytePlane = CPlane<uint8_t>;
using CShortPlane = CPlane<int16_t>;
