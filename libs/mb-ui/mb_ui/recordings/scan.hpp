// The list of recordings that the side panel, the palette, the shell's recording rows and the
// Recordings tab show: read on a worker thread the first time it is needed, again once a recording
// ended or one was deleted, and whenever the tab asks. At most one scan runs at a time; its answer
// is taken on the window's thread.
#pragma once

#include <mb_ui/recordings/folder.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::recordings {

// The name of the recordings-scan thread (kernel names hold 15 bytes).
inline constexpr std::string_view recordings_scan_thread = "mb-rec-scan";

class RecordingsScan {
public:
    // Starts a worker thread with `body`; false when the system refuses one.
    using Spawn = std::function<bool(std::function<void()> body)>;

    // A detached thread named `recordings_scan_thread`.
    static Spawn default_spawn();

    explicit RecordingsScan(Spawn spawn);
    ~RecordingsScan();
    RecordingsScan(RecordingsScan&&) noexcept;
    RecordingsScan& operator=(RecordingsScan&&) noexcept;

    // Newest first, from the last finished scan.
    const std::vector<RecordingEntry>& entries() const { return entries_; }
    // Why the last finished scan could not read the recordings folder itself.
    const std::optional<std::string>& error() const { return error_; }
    // How many answers were taken so far: a page that copies the list sees a new one by this.
    std::uint64_t answers() const { return answers_; }
    // Whether a scan was ever started, and whether the list is known to be out of date.
    bool scanned() const { return scanned_; }
    bool stale() const { return stale_; }
    // A scan is under way.
    bool running() const { return running_ != nullptr; }
    // The folder changed on disk (a recording ended or was deleted): scanned again when nothing records.
    void mark_stale() { stale_ = true; }
    // The user asked for the folder to be read again: scanned as soon as no scan runs, also while
    // something records.
    void request() { requested_ = true; }
    // A scan runs or is waiting to start: the list may be about to change.
    bool busy() const { return running() || requested_ || !scanned_; }

    // Starts the scan of `folder` for the connection ids that `ids` gives when one is due (never
    // scanned, requested, or stale while no recording runs), and takes the answer of a finished
    // one. `wake` asks the window for a frame when the worker has answered.
    void follow(bool recording_active, const std::filesystem::path& folder,
                const std::function<std::vector<std::string>()>& ids, std::function<void()> wake);

private:
    class Reply;

    Spawn spawn_;
    std::vector<RecordingEntry> entries_;
    std::optional<std::string> error_;
    std::uint64_t answers_ = 0;
    bool scanned_ = false;
    bool stale_ = false;
    bool requested_ = false;
    std::shared_ptr<Reply> running_;  // the running scan's answer slot, if any
};

}  // namespace mb_ui::recordings
