// A part of an object that most of its instances never need (the buffers of an idle client, the
// message flows of a quiet session): made on first use, given back once it holds nothing again, a
// pointer's size in between. The broker keeps thousands of idle clients, and every byte inline in
// each of them counts.
#pragma once

#include <memory>

namespace mqtt_engine::sim {

// `T` tells when it holds nothing with `bool empty() const`.
template <class T>
class OnDemand {
public:
    // The part, made now if there was none.
    T& get() {
        if (!part_) part_ = std::make_unique<T>();
        return *part_;
    }
    // The part, or null when there is none.
    T* find() { return part_.get(); }
    const T* find() const { return part_.get(); }
    // Gives the part back when it holds nothing.
    void release_if_empty() {
        if (part_ && part_->empty()) part_.reset();
    }

private:
    std::unique_ptr<T> part_;
};

}  // namespace mqtt_engine::sim
