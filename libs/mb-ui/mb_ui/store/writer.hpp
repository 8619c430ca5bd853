// The plug-in's file writes off the window thread: one "mb-store" worker writes the files handed to
// it one at a time, in the order handed, and wakes the window after each write so that the frame
// that follows takes the outcome. A frame hands a write over and goes on; nothing here waits but
// `write_and_wait`, for the callers that must answer at once (a contract call that returns the
// save's result), which keeps their write in the same order as the others.
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/job_worker.hpp>
#include <hvx_core/result.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::store {

inline constexpr std::string_view writer_thread = "mb-store";

class Writer {
public:
    // One write of a whole file; the error is the system's.
    using Write = std::function<hvx_core::Status(const std::filesystem::path& file, std::string_view text)>;

    // `write` runs on the worker (tests hand in one that blocks or fails); `wake` asks the window
    // for a frame once a write ended.
    Writer(Write write, std::function<void()> wake);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // Lets the writes already handed over run on (see `finish` for the exit).
    ~Writer() = default;

    // Hands `text` for `file` to the worker behind the writes handed over before it. When no worker
    // could be started the write fails with that reason; its outcome comes out of `take` all the same.
    void post(std::filesystem::path file, std::string text);
    // The outcomes of the writes that ended since the last call, in the order they were handed over.
    std::vector<hvx_core::Status> take();
    // Writes behind the writes handed over and waits for it, then gives its outcome.
    hvx_core::Status write_and_wait(std::filesystem::path file, std::string text);
    // At exit: waits up to `bound` for the writes handed over to end.
    void finish(std::chrono::milliseconds bound) { worker_.stop(bound); }

private:
    Write write_;
    std::function<void()> wake_;
    hvx_core::JobWorker worker_{std::string(writer_thread)};
    hvx_core::Sender<hvx_core::Status> done_tx_;
    hvx_core::Receiver<hvx_core::Status> done_rx_;
    std::vector<hvx_core::Status> refused_;  // writes that found no worker, given by the next `take`
};

}  // namespace mb_ui::store
