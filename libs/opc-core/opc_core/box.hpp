// A heap-held value with value semantics, for the recursive parts of the OPC UA value model.
#pragma once

#include <memory>
#include <utility>

namespace opc_core {

// Owns one T on the heap and copies it deeply, so that types such as a Variant holding a DataValue
// holding a Variant stay regular values. T may be incomplete where Box<T> is named; it must be
// complete where a Box<T> is created, copied, compared or destroyed. A moved-from Box holds nothing
// and may only be assigned to or destroyed.
template <class T>
class Box {
public:
    Box() : ptr_(std::make_unique<T>()) {}
    Box(const T& value) : ptr_(std::make_unique<T>(value)) {}          // NOLINT: implicit on purpose
    Box(T&& value) : ptr_(std::make_unique<T>(std::move(value))) {}    // NOLINT: implicit on purpose
    Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Box(Box&&) noexcept;
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
        return *this;
    }
    Box& operator=(Box&&) noexcept;
    ~Box();

    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }

    friend bool operator==(const Box& a, const Box& b) { return *a.ptr_ == *b.ptr_; }

private:
    std::unique_ptr<T> ptr_;
};

// Defaulted outside the class so that they are defined only where they are used: a member
// defaulted inside would let a compiler that checks a containing type's traits (clang does, for
// the std::optional<Value> inside DataValue) instantiate the deleter while T is still incomplete.
template <class T>
Box<T>::Box(Box&&) noexcept = default;
template <class T>
Box<T>& Box<T>::operator=(Box&&) noexcept = default;
template <class T>
Box<T>::~Box() = default;

}  // namespace opc_core
