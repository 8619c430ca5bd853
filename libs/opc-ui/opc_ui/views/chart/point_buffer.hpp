// The points of one chart series, oldest first, in one run of memory that the plot reads as a
// span. A window that slides drops points at the front and adds them at the back: dropping moves
// the start instead of the points behind it, and the room left in front is given back once it
// outgrows the points themselves, so each point is moved a bounded number of times.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace opc_ui::views::chart {

class PointBuffer {
public:
    using value_type = float;
    using iterator = const float*;
    using const_iterator = const float*;

    PointBuffer() = default;
    explicit PointBuffer(std::vector<float> points) : points_(std::move(points)) {}

    std::size_t size() const { return points_.size() - start_; }
    bool empty() const { return size() == 0; }
    const float* data() const { return points_.data() + start_; }
    const float* begin() const { return data(); }
    const float* end() const { return data() + size(); }
    float operator[](std::size_t i) const { return data()[i]; }
    float back() const { return points_.back(); }
    std::span<const float> span() const { return {data(), size()}; }

    void push_back(float point) { points_.push_back(point); }

    // Drops the first `count` points (at most all of them).
    void drop_front(std::size_t count) {
        start_ += std::min(count, size());
        if (start_ > size()) {
            points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
    }

    // Keeps the first `count` points (all of them when there are fewer).
    void keep_first(std::size_t count) {
        if (count < size()) points_.resize(start_ + count);
    }

    friend bool operator==(const PointBuffer& a, const std::vector<float>& b) { return std::ranges::equal(a, b); }
    friend bool operator==(const PointBuffer& a, const PointBuffer& b) { return std::ranges::equal(a, b); }

private:
    std::vector<float> points_;
    std::size_t start_ = 0;  // the first point's place in `points_`
};

}  // namespace opc_ui::views::chart
