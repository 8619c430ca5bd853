// A desktop keyring that is locked, for the tests of what waits on it: every call blocks until the
// test answers its unlock prompt.
#pragma once

#include <hvx_core/secret_store.hpp>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mb_ui_test {

// A desktop keyring that is locked: every call waits until the test answers its unlock prompt,
// which either lets the calls through to the entries it keeps or refuses them.
class LockedKeyring final : public hvx_core::SecretStore {
public:
    void fmt(std::string& out) const override { out += "LockedKeyring"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override {
        if (auto refused = wait_for_prompt()) return hvx_core::fail(*refused);
        return entries_.read(name);
    }
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& secret) override {
        if (auto refused = wait_for_prompt()) return hvx_core::fail(*refused);
        return entries_.write(name, secret);
    }
    hvx_core::Status erase(std::string_view name) override {
        if (auto refused = wait_for_prompt()) return hvx_core::fail(*refused);
        return entries_.erase(name);
    }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }

    // Answers the prompt: unlocked, or refused with `refusal` as the keyring's error text.
    void answer(std::optional<std::string> refusal = std::nullopt) {
        {
            std::lock_guard lock(mutex_);
            answered_ = true;
            refusal_ = std::move(refusal);
        }
        answered_cv_.notify_all();
    }
    // Puts `value` under `name` without a prompt (what was stored before it locked).
    void seed(std::string_view name, std::string_view value) { (void)entries_.write(name, hvx_core::Secret(std::string(value))); }
    // What the keyring holds under `name`, without a prompt.
    std::optional<std::string> entry(std::string_view name) {
        auto got = entries_.read(name);
        if (!got || !*got) return std::nullopt;
        return std::string((*got)->reveal());
    }

private:
    std::optional<std::string> wait_for_prompt() {
        std::unique_lock lock(mutex_);
        answered_cv_.wait(lock, [&] { return answered_; });
        return refusal_;
    }
    hvx_core::MemorySecrets entries_;
    std::mutex mutex_;
    std::condition_variable answered_cv_;
    bool answered_ = false;
    std::optional<std::string> refusal_;
};

}  // namespace mb_ui_test
