// What the Modbus engine reaches of the user-interface side: the window's repaint handle and the
// application's secret store. Both exist only once the first frame has run, while the engine starts
// before it, so each sits in a cell that the plug-in fills once and never empties.
#pragma once

#include <mb_engine/environment.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/secret_store.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mb_ui {

// A value set at most once, readable from any thread; `wait_for` blocks until it is set or the time
// is up.
template <class T>
class SetOnce {
public:
    // False (and nothing changes) when a value is already there.
    bool set(T value) {
        {
            std::lock_guard lock(mutex_);
            if (value_) return false;
            value_ = std::move(value);
        }
        filled_.notify_all();
        return true;
    }
    std::optional<T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    std::optional<T> wait_for(std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        filled_.wait_for(lock, limit, [&] { return value_.has_value(); });
        return value_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable filled_;
    std::optional<T> value_;
};

using RepaintCell = SetOnce<hvx_core::RepaintHandle>;
// The application's store lives for the whole process; the cell only points at it.
using SecretCell = SetOnce<hvx_core::SecretStore*>;

// The engine's wake-up callback: asks the window for a frame once the cell holds its handle, and
// does nothing before.
std::function<void()> repaint_waker(std::shared_ptr<const RepaintCell> cell);

// "modbus/{id}/ssh-password", or "modbus/{id}/ssh-key-passphrase" for a key's passphrase.
std::string ssh_secret_name(std::string_view id, bool key_passphrase);

// The engine's SSH secret lookup over the cell: waits until the cell is filled (the engine's own
// limit bounds how long a connection attempt waits for it), then asks the store, every time anew.
// `limit` keeps a worker from waiting past the engine's interest.
mb_engine::transport::SecretLookup ssh_secret_source(std::shared_ptr<const SecretCell> cell,
                                                     std::chrono::milliseconds limit);

}  // namespace mb_ui
