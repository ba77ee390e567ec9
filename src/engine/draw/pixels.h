#pragma once
// A picture in memory that owns its pixels: ARGB8888 words (straight alpha, as pixel_blend.h
// draws them), rows one after the other. What the decoders, the fonts and the software
// drawing hand each other, with no window library involved. Move-only; empty when
// default-made or moved from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/draw/pixel_blend.h"

namespace engine {

class Pixels {
public:
    Pixels() = default;
    // width x height pixels, all 0 (transparent black); empty when a side is not positive or
    // the memory cannot be had.
    Pixels(int width, int height) {
        if (width <= 0 || height <= 0) return;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        m_data = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
        if (!m_data) return;
        m_width = width;
        m_height = height;
    }
    ~Pixels() { std::free(m_data); }
    Pixels(Pixels&& other) noexcept { *this = std::move(other); }
    Pixels& operator=(Pixels&& other) noexcept {
        if (this != &other) {
            std::free(m_data);
            m_data = std::exchange(other.m_data, nullptr);
            m_width = std::exchange(other.m_width, 0);
            m_height = std::exchange(other.m_height, 0);
        }
        return *this;
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    bool empty() const { return m_data == nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t bytes() const { return static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * sizeof(uint32_t); }
    uint32_t* data() { return m_data; }
    const uint32_t* data() const { return m_data; }
    uint32_t* row(int y) { return m_data + static_cast<size_t>(y) * static_cast<size_t>(m_width); }
    const uint32_t* row(int y) const { return m_data + static_cast<size_t>(y) * static_cast<size_t>(m_width); }

    // As a target of pixel_blend.h's loops (no clip), and as a source.
    PixelBuffer target() { return PixelBuffer{m_data, m_width, m_height, m_width}; }
    ConstPixelBuffer source() const { return ConstPixelBuffer{m_data, m_width, m_height, m_width}; }

    // Takes the first width x height pixels, row after row, as the whole picture (a copy
    // written over its own pixels, such as a shrink), giving the rest of the memory back. Not
    // more pixels than it has: nothing changes then.
    void reshape(int width, int height) {
        if (width <= 0 || height <= 0) {
            *this = Pixels();
            return;
        }
        if (static_cast<size_t>(width) * static_cast<size_t>(height) >
            static_cast<size_t>(m_width) * static_cast<size_t>(m_height))
            return;
        m_width = width;
        m_height = height;
        if (void* smaller = std::realloc(m_data, bytes())) m_data = static_cast<uint32_t*>(smaller);
    }

private:
    uint32_t* m_data = nullptr;
    int m_width = 0, m_height = 0;
};

// A colour as bytes (straight alpha): what a draw is tinted or filled with.
struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba8&) const = default;
    bool white() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

}  // namespace engine
