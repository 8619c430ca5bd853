#include <opc_ui/recordings/recording_view.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/recording_dirs.hpp>
#include <hvx_core/thread.hpp>
#include <hvx_core/utf8.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <fmt/format.h>

#include <algorithm>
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

namespace {

namespace dt = opc_core::codec::text;

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string recording_slug(std::string_view connection_id) {
    std::string slug;
    slug.reserve(connection_id.size());
    // One "-" per character, so a letter outside ASCII is one "-" whatever its byte count.
    for (std::size_t at = 0; at < connection_id.size();) {
        const auto step = hvx_core::utf8::scalar_at(connection_id, at);
        const char c = connection_id[at];
        at += step.length;
        slug.push_back(step.length == 1 && is_ascii_alnum(c) ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)
                                                             : '-');
    }
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos) return "server";
    slug.erase(slug.find_last_not_of('-') + 1);
    slug.erase(0, first);
    return slug;
}

std::string recording_folder_name(std::string_view connection_id, std::int64_t wall_ms) {
    // A clock past the year 9999 gives zeros rather than no name at all.
    const dt::DateFields f = dt::unix_ms_fields(std::max<std::int64_t>(wall_ms, 0)).value_or(dt::DateFields{});
    std::string slug = recording_slug(connection_id);
    // Room for the time, and for the "-{n}" the recorder adds to a later folder of the same minute,
    // so that its tab name stays a plain one too.
    constexpr std::size_t time_part = 11;   // "-YYMMDDhhmm"
    constexpr std::size_t number_part = 8;  // "-9999999"
    constexpr std::size_t longest_slug = max_recording_name_bytes - time_part - number_part;
    if (slug.size() > longest_slug) slug.resize(longest_slug);
    return fmt::format("{}-{:02}{:02}{:02}{:02}{:02}", slug, f.year % 100, f.month, f.day, f.hour, f.minute);
}

bool is_plain_recording_name(std::string_view name) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    return hvx_core::is_single_folder_name(name) && name.size() <= max_recording_name_bytes &&
           std::none_of(name.begin(), name.end(), control);
}

}  // namespace opc_ui::recordings
