// A secret store for the tests of the secret worker and the dialogs above it.
#pragma once

#include <hvx_core/secret_store.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui_test {

// A store in memory that records every call in order, refuses the calls it is told to, and, while
// `hold` is on, keeps each write waiting inside the store until the test lets go. Shared with the
// worker, which may still be inside it when a test's checks are done.
class HeldSecrets final : public hvx_core::SecretStore {
public:
    void fmt(std::string& out) const override { out += "HeldSecrets"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override {
        if (note("read " + std::string(name))) return hvx_core::fail(std::string("the keyring is locked"));
        return inner_.read(name);
    }
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override {
        const bool refused = note("write " + std::string(name));
        std::unique_lock lock(mutex_);
        ++inside_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !hold_; });
        --inside_;
        lock.unlock();
        if (refused) return hvx_core::fail(std::string("the keyring is locked"));
        return inner_.write(name, value);
    }
    hvx_core::Status erase(std::string_view name) override {
        if (note("erase " + std::string(name))) return hvx_core::fail("cannot erase " + std::string(name));
        return inner_.erase(name);
    }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }

    void refuse(std::string call) {
        std::lock_guard lock(mutex_);
        refused_.insert(std::move(call));
    }
    void hold() {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    void let_go() {
        {
            std::lock_guard lock(mutex_);
            hold_ = false;
        }
        changed_.notify_all();
    }
    bool wait_until_inside() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inside_ > 0; });
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void save(std::string_view name, std::string value) { ASSERT_TRUE(inner_.write(name, hvx_core::Secret(std::move(value)))); }
    std::optional<std::string> value(std::string_view name) {
        auto read = inner_.read(name);
        if (!read || !*read) return std::nullopt;
        return (*read)->reveal();
    }

private:
    bool note(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        return refused_.contains(call);
    }
    hvx_core::MemorySecrets inner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::set<std::string> refused_;
    bool hold_ = false;
    int inside_ = 0;
};

}  // namespace opc_ui_test
