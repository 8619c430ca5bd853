#include <mb_ui/recordings/scan.hpp>

#include <hvx_core/thread.hpp>

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace mb_ui::recordings {

// The answer slot of one scan, shared by its thread and the plug-in. The plug-in drops its end when
// it goes; the thread still finishes and its answer is lost.
class RecordingsScan::Reply {
public:
    void deliver(std::vector<RecordingEntry> entries, std::optional<std::string> error) {
        std::lock_guard lock(mutex_);
        entries_ = std::move(entries);
        error_ = std::move(error);
    }
    // The thread has ended (with or without an answer).
    void finish() {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    struct Poll {
        std::optional<std::vector<RecordingEntry>> entries;
        std::optional<std::string> error;
        bool ended = false;
    };
    // Looks without waiting.
    Poll poll() {
        std::lock_guard lock(mutex_);
        Poll out{std::move(entries_), std::move(error_), ended_};
        entries_.reset();
        error_.reset();
        return out;
    }

private:
    std::mutex mutex_;
    std::optional<std::vector<RecordingEntry>> entries_;
    std::optional<std::string> error_;
    bool ended_ = false;
};

RecordingsScan::Spawn RecordingsScan::default_spawn() {
    return [](std::function<void()> body) {
        try {
            std::thread([body = std::move(body)] {
                hvx_core::set_current_thread_name(recordings_scan_thread);
                body();
            }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    };
}

RecordingsScan::RecordingsScan(Spawn spawn) : spawn_(spawn ? std::move(spawn) : default_spawn()) {}
RecordingsScan::~RecordingsScan() = default;
RecordingsScan::RecordingsScan(RecordingsScan&&) noexcept = default;
RecordingsScan& RecordingsScan::operator=(RecordingsScan&&) noexcept = default;

void RecordingsScan::follow(bool recording_active, const std::filesystem::path& folder,
                            const std::function<std::vector<std::string>()>& ids, std::function<void()> wake) {
    if ((!scanned_ || requested_ || (stale_ && !recording_active)) && !running_) {
        scanned_ = true;
        stale_ = false;
        requested_ = false;
        auto reply = std::make_shared<Reply>();
        auto body = [reply, folder, ids = ids(), wake = std::move(wake)] {
            recordings::scan_recordings_worker(
                folder, ids,
                [&](std::vector<RecordingEntry> entries, std::optional<std::string> error) {
                    reply->deliver(std::move(entries), std::move(error));
                },
                wake);
            reply->finish();
        };
        if (spawn_(std::move(body))) running_ = std::move(reply);
    }
    if (!running_) return;
    auto polled = running_->poll();
    if (polled.entries) {
        entries_ = std::move(*polled.entries);
        error_ = std::move(polled.error);
        ++answers_;
        running_.reset();
    } else if (polled.ended) {
        running_.reset();
    }
}

}  // namespace mb_ui::recordings
