// A list that takes values at its back and lets them go at its front, for a topic's last arrivals
// and samples: one vector whose front part is given up lazily. Taking a value off the front only
// moves a start index; the dropped values are moved out once they are as many as the live ones, so
// each value is moved at most once on average, and the memory grows with use (a million quiet
// topics hold one small block each, where a deque takes half a kilobyte even empty). The live
// values are contiguous, oldest first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace mqtt_engine {

template <class T>
class SlidingList {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SlidingList() = default;
    SlidingList(std::initializer_list<T> values) : values_(values) {}
    SlidingList& operator=(std::initializer_list<T> values) {
        values_ = values;
        start_ = 0;
        return *this;
    }
    // A copy holds the live values only.
    SlidingList(const SlidingList& other) : values_(other.begin(), other.end()) {}
    SlidingList& operator=(const SlidingList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    SlidingList(SlidingList&&) noexcept = default;
    SlidingList& operator=(SlidingList&&) noexcept = default;

    template <class It>
    void assign(It first, It last) {
        values_.assign(first, last);
        start_ = 0;
    }

    std::size_t size() const { return values_.size() - start_; }
    bool empty() const { return size() == 0; }
    void clear() {
        values_.clear();
        start_ = 0;
    }

    iterator begin() { return values_.begin() + static_cast<std::ptrdiff_t>(start_); }
    iterator end() { return values_.end(); }
    const_iterator begin() const { return values_.begin() + static_cast<std::ptrdiff_t>(start_); }
    const_iterator end() const { return values_.end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const T* data() const { return values_.data() + start_; }

    // Oldest first: 0 is the oldest value kept.
    T& operator[](std::size_t i) { return values_[start_ + i]; }
    const T& operator[](std::size_t i) const { return values_[start_ + i]; }
    T& front() { return values_[start_]; }
    const T& front() const { return values_[start_]; }
    T& back() { return values_.back(); }
    const T& back() const { return values_.back(); }

    void push_back(const T& value) { values_.push_back(value); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return values_.emplace_back(std::forward<Args>(args)...);
    }
    // Lets the oldest value go; the list must not be empty.
    void pop_front() {
        ++start_;
        if (start_ < size()) return;
        values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }

    friend bool operator==(const SlidingList& a, const SlidingList& b) { return std::ranges::equal(a, b); }

private:
    std::vector<T> values_;  // the dropped values first, then the live ones
    std::size_t start_ = 0;  // the first live value
};

}  // namespace mqtt_engine
