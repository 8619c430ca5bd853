#include <opc_ui/recordings/recording_loads.hpp>

#include <opc_ui/recordings/folder_name.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>

#include <fmt/format.h>

#include <exception>
#include <system_error>
#include <utility>

namespace opc_ui::recordings {

void load(RecordingLoads& recordings, const std::string& name) {
    if (recordings.loads.contains(name)) return;
    // A name from a tab key may come from anywhere (a restored tab, the palette): joined as it is,
    // "../x" or "a/b" would read outside the recordings folder.
    // Without a recordings folder (refused at start) a name would be read from the working folder.
    if (!is_plain_recording_name(name) || recordings.dir.empty()) {
        recordings.loads.emplace(name, Failed{std::string(not_a_recording_text)});
        return;
    }
    auto [send, answer] = hvx_core::channel<LoadResult>();
    try {
        // The thread owns its inputs; a read that throws (no memory for a huge recording) ends
        // without sending, which the view shows, rather than ending the program.
        hvx_core::spawn_named("opc-recording-load",
                              [folder = recordings.dir / name, send = std::move(send), repaint = recordings.repaint]() mutable {
                                  try {
                                      // The only sender goes with the call, so the window sees the
                                      // channel end before it is woken.
                                      load_thread(folder, std::move(send), repaint);
                                  } catch (const std::exception& e) {
                                      HVX_WARN("opc_ui::recordings", "a recording could not be read",
                                               {"folder", folder.string()}, {"error", std::string(e.what())});
                                      repaint.request();
                                  }
                              })
            .detach();
    } catch (const std::system_error& e) {
        recordings.loads.emplace(name, Failed{fmt::format("the reader did not start: {}", e.code().message())});
        return;
    }
    recordings.loads.emplace(name, Loading{std::move(answer)});
}

void collect(RecordingLoads& recordings) {
    for (auto& [name, load] : recordings.loads) {
        auto* loading = std::get_if<Loading>(&load);
        if (!loading) continue;
        auto answer = hvx_core::take_reply(loading->answer, [] { return std::string(reader_stopped_text); });
        if (!answer) continue;
        if (auto* view = std::get_if<std::shared_ptr<const RecordingView>>(&*answer))
            load = Loaded{.view = std::move(*view)};
        else
            load = Failed{std::move(std::get<std::string>(*answer))};
    }
}

void release(RecordingLoads& recordings, const std::function<bool(std::string_view name)>& shown) {
    std::erase_if(recordings.loads, [&](const auto& entry) { return !shown(entry.first); });
}

}  // namespace opc_ui::recordings
