// A secret store whose reads wait until the test releases them, for lookups left running when
// their owners go. What the store sees is kept by the test in a probe, so the test never reads the
// store's own fields once it may be gone.
#pragma once

#include <hvx_core/secret_store.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace hvx_test {

struct StoreProbe {
    std::mutex mutex;
    std::condition_variable changed;
    int reading = 0;
    bool released = false;
    bool destroyed = false;
    bool destroyed_while_reading = false;

    // Whether a read is waiting in the store within 10 s.
    bool wait_until_reading() { return wait_until([this] { return reading == 1; }); }
    // Whether the store is gone within 10 s.
    bool wait_until_destroyed() { return wait_until([this] { return destroyed; }); }
    bool is_destroyed() {
        std::lock_guard lock(mutex);
        return destroyed;
    }
    bool was_destroyed_while_reading() {
        std::lock_guard lock(mutex);
        return destroyed_while_reading;
    }
    // Lets the waiting reads go on.
    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

private:
    template <class Pred>
    bool wait_until(Pred pred) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), pred);
    }
};

class BlockingSecrets final : public hvx_core::SecretStore {
public:
    explicit BlockingSecrets(std::shared_ptr<StoreProbe> probe) : probe_(std::move(probe)) {}
    ~BlockingSecrets() override {
        {
            std::lock_guard lock(probe_->mutex);
            probe_->destroyed = true;
            probe_->destroyed_while_reading = probe_->reading > 0;
        }
        probe_->changed.notify_all();
    }
    void fmt(std::string& out) const override { out += "BlockingSecrets"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view) override {
        const std::shared_ptr<StoreProbe> probe = probe_;
        std::unique_lock lock(probe->mutex);
        ++probe->reading;
        probe->changed.notify_all();
        probe->changed.wait(lock, [&] { return probe->released; });
        --probe->reading;
        return std::optional<hvx_core::Secret>(hvx_core::Secret("pw"));
    }
    hvx_core::Status write(std::string_view, const hvx_core::Secret&) override { return hvx_core::ok(); }
    hvx_core::Status erase(std::string_view) override { return hvx_core::ok(); }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }

private:
    std::shared_ptr<StoreProbe> probe_;
};

}  // namespace hvx_test
