// The last values of one chart series in a ring of fixed capacity: one block, taken with the first
// value and kept from then on, so that a reply's value neither allocates nor frees once the ring
// is full. Read oldest first, by index or iterator, as a chart draws it.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>

namespace mb_engine::model {

template <std::size_t Capacity>
class ValueRing {
    static_assert(Capacity > 0);

public:
    class iterator;
    using const_iterator = iterator;
    using value_type = float;
    using size_type = std::size_t;

    ValueRing() = default;
    ValueRing(const ValueRing& other) { *this = other; }
    ValueRing(ValueRing&& other) noexcept
        : data_(std::move(other.data_)), head_(std::exchange(other.head_, 0)), size_(std::exchange(other.size_, 0)) {}
    // A copy holds only what was pushed, oldest first from its start; an empty one holds no block.
    ValueRing& operator=(const ValueRing& other) {
        if (this == &other) return *this;
        if (other.size_ == 0) {
            clear();
            return *this;
        }
        if (!data_) data_ = std::make_unique_for_overwrite<float[]>(Capacity);
        std::copy(other.begin(), other.end(), data_.get());
        head_ = 0;
        size_ = other.size_;
        return *this;
    }
    ValueRing& operator=(ValueRing&& other) noexcept {
        data_ = std::move(other.data_);
        head_ = std::exchange(other.head_, 0);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    static constexpr std::size_t capacity() { return Capacity; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Oldest first: 0 is the oldest value kept, size() - 1 the newest.
    float operator[](std::size_t i) const {
        std::size_t k = head_ + i;
        if (k >= Capacity) k -= Capacity;
        return data_[k];
    }
    float front() const { return (*this)[0]; }
    float back() const { return (*this)[size_ - 1]; }

    // Appends `value`; once full, it takes the place of the oldest. Inline: every reply pushes
    // one value for each of its registers.
    void push(float value) {
        if (!data_) [[unlikely]]
            data_ = std::make_unique_for_overwrite<float[]>(Capacity);
        if (size_ < Capacity) {
            data_[size_++] = value;  // not full yet: the oldest is still at the start
            return;
        }
        data_[head_] = value;
        if (++head_ == Capacity) head_ = 0;
    }
    void clear() {
        head_ = 0;
        size_ = 0;
    }

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size_); }

    friend bool operator==(const ValueRing& a, const ValueRing& b) { return std::ranges::equal(a, b); }
    // Against any list of values, oldest first (a test's expected values, say).
    template <std::ranges::input_range R>
        requires(!std::same_as<std::remove_cvref_t<R>, ValueRing> &&
                 std::equality_comparable_with<std::ranges::range_reference_t<const R&>, float>)
    friend bool operator==(const ValueRing& a, const R& b) {
        return std::ranges::equal(a, b);
    }

    // Random access over the values, oldest first.
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = float;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = float;

        iterator() = default;
        float operator*() const { return (*ring_)[i_]; }
        float operator[](difference_type n) const { return (*ring_)[std::size_t(difference_type(i_) + n)]; }
        iterator& operator++() { return ++i_, *this; }
        iterator operator++(int) { return iterator(ring_, i_++); }
        iterator& operator--() { return --i_, *this; }
        iterator operator--(int) { return iterator(ring_, i_--); }
        iterator& operator+=(difference_type n) { return i_ = std::size_t(difference_type(i_) + n), *this; }
        iterator& operator-=(difference_type n) { return *this += -n; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return difference_type(a.i_) - difference_type(b.i_);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.i_ <=> b.i_; }

    private:
        friend class ValueRing;
        iterator(const ValueRing* ring, std::size_t i) : ring_(ring), i_(i) {}
        const ValueRing* ring_ = nullptr;
        std::size_t i_ = 0;
    };

private:
    std::unique_ptr<float[]> data_;  // Capacity values once the first is pushed
    std::uint32_t head_ = 0;         // where the oldest value is once the ring is full; 0 before
    std::uint32_t size_ = 0;
};

}  // namespace mb_engine::model
