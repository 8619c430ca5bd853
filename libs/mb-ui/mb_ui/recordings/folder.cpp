/*
 * Finds recording files in a folder and its direct subfolders, pairs the readings and frames files
 * that share a stem, and formats the entries for display. `scan` does the work on a list that
 * keeps its selection and line counts between calls; `scan_recordings_worker` runs it on a fresh
 * list and hands over the result. The connection and start time are worked out from the file name
 * alone.
 */
#include <mb_ui/recordings/folder.hpp>

#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

namespace mb_ui::recordings {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view readings_ending = "-readings.csv";
constexpr std::string_view frames_ending = "-frames.txt";
constexpr std::size_t stamp_size = 15;  // "%Y%m%d-%H%M%S"

struct Found {
    fs::path path;
    struct stat status {};
};

std::optional<FileTime> modified_of(const struct stat& st) {
    if (st.st_mtim.tv_nsec < 0 || st.st_mtim.tv_nsec >= 1'000'000'000) return std::nullopt;
    return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
}

bool ends_with(std::string_view s, std::string_view end) { return s.size() >= end.size() && s.substr(s.size() - end.size()) == end; }

// Empty text gives 0. The callers pass two or four characters of a stamp whose length is already
// checked, so the sum cannot overflow.
std::optional<unsigned> digits(std::string_view s) {
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + unsigned(c - '0');
    }
    return v;
}

// Takes the fields as UTC and gives seconds since 1970: "19700102-000001" is one day and one
// second, 86401. Impossible dates such as 30 February are refused, while a second of 60 is let
// through as a leap second.
std::optional<std::int64_t> parse_stamp(std::string_view s) {
    if (s.size() != stamp_size || s[8] != '-') return std::nullopt;
    const auto y = digits(s.substr(0, 4)), mo = digits(s.substr(4, 2)), d = digits(s.substr(6, 2));
    const auto h = digits(s.substr(9, 2)), mi = digits(s.substr(11, 2)), se = digits(s.substr(13, 2));
    if (!y || !mo || !d || !h || !mi || !se || *h > 23 || *mi > 59 || *se > 60) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(int(*y)), std::chrono::month(*mo), std::chrono::day(*d)};
    if (!date.ok()) return std::nullopt;
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * 86400 + std::int64_t(*h) * 3600 + std::int64_t(*mi) * 60 + *se;
}

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The stamp making up the whole stem or following its last "-".
std::optional<std::int64_t> stamp_at_end(std::string_view stem) {
    // "plant-19700102-000001" yields its stamp, but "plant19700102-000001" does not, because a
    // longer stem needs the dash before it.
    if (stem.size() < stamp_size) return std::nullopt;
    const std::size_t from = stem.size() - stamp_size;
    if (stem.size() > stamp_size && (stem[from - 1] != '-' || utf8_continuation(stem[from]))) return std::nullopt;
    return parse_stamp(stem.substr(from));
}

// With only one file time known, that one is used; with none, the result is empty.
std::optional<FileTime> earlier_time(const RecordingEntry& e) {
    std::optional<FileTime> a = e.readings ? e.readings->modified : std::nullopt;
    std::optional<FileTime> b = e.frames ? e.frames->modified : std::nullopt;
    if (a && b) return std::min(*a, *b);
    return a ? a : b;
}

// Decimal units: 999 gives "999 B", 1500 gives "1.5 KB" and 2,500,000 gives "2.5 MB".
std::string bytes_text(std::uint64_t size) {
    if (size > 999'999) return fmt::format("{:.1f} MB", double(size) / 1'000'000.0);
    if (size > 999) return hvx_core::shortest_decimal::plain(double(size) / 1000.0) + " KB";
    return fmt::format("{} B", size);
}

std::string calendar_text(const std::tm& t) {
    static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{} {}, {:02}:{:02}", months[std::size_t(t.tm_mon) % 12], t.tm_mday, t.tm_hour, t.tm_min);
}

}  // namespace

// Counts a last line without a line break too: "a\nb" has two lines, an empty file none. A file
// that cannot be opened also gives 0.
std::uint64_t count_lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::array<char, 65536> buffer;
    std::uint64_t lines = 0;
    char last = '\n';
    bool any = false;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last block is usually short and sets the stream's fail state, yet its bytes still
        // count, so the amount read is taken from `gcount`.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        lines += std::uint64_t(std::count(buffer.data(), buffer.data() + got, '\n'));
        last = buffer[got - 1];
        any = true;
    }
    if (any && last != '\n') ++lines;
    return lines;
}

// The longest matching id wins: with "plant" and "plant-2" saved, the stem
// "plant-2-19700102-000001" belongs to "plant-2".
std::optional<std::string> connection_of(const std::string& stem, const std::vector<std::string>& ids) {
    const std::string* best = nullptr;
    for (const auto& id : ids) {
        if (id.empty() || id.size() > stem.size() || stem.compare(0, id.size(), id) != 0) continue;
        // An id must end at a "-" or "_" or at the end of the stem, so "plant" does not claim
        // "plant2-…".
        if (id.size() < stem.size() && stem[id.size()] != '-' && stem[id.size()] != '_') continue;
        if (!best || id.size() >= best->size()) best = &id;
    }
    if (!best) return std::nullopt;
    return *best;
}

std::optional<std::int64_t> started_of(const std::string& stem) {
    // The plain stamp is tried first, because its own time part looks like a numeric suffix and
    // would be cut off below.
    if (auto started = stamp_at_end(stem)) return started;
    // The recorder names a recording whose stem is taken "{stem}-2", "{stem}-3", …
    const std::size_t dash = stem.find_last_not_of("0123456789");
    if (dash == std::string::npos || dash + 1 == stem.size() || stem[dash] != '-') return std::nullopt;
    return stamp_at_end(std::string_view(stem).substr(0, dash));
}

// Walks the folders with a stack, fills a new list of entries and swaps it in at the end. Returns
// the number of entries.
std::size_t scan(RecordingsList& list, const fs::path& folder, const std::vector<std::string>& ids) {
    list.error.reset();
    std::vector<RecordingEntry> entries;
    std::vector<fs::path> stack{folder};
    while (!stack.empty()) {
        const fs::path dir = std::move(stack.back());
        stack.pop_back();
        const bool top = dir == folder;
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) {
            // Only a failure to open the recordings folder itself is reported; a subfolder that
            // cannot be opened is skipped.
            if (top) list.error = ec.message();
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path path = it->path();
            struct stat st {};
            // `lstat` does not follow links, so a link to a folder is not entered and cannot lead
            // the walk in a circle.
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                // Subfolders are taken from the top level only, which limits the walk to one level
                // down.
                if (top) stack.push_back(path);
                continue;
            }
            const std::string name = path.filename().string();
            const bool is_readings = ends_with(name, readings_ending);
            const bool is_frames = !is_readings && ends_with(name, frames_ending);
            if (!is_readings && !is_frames) continue;
            RecordingFile file{path, modified_of(st), static_cast<std::uint64_t>(st.st_size), 0};
            // Size and modification time are part of the key, so a file that has grown is counted
            // again and an unchanged one is not read.
            const RecordingsList::CacheKey key{path.string(), file.size, file.modified};
            if (auto hit = list.line_cache.find(key); hit != list.line_cache.end()) file.lines = hit->second;
            else file.lines = list.line_cache[key] = count_lines(path);
            std::string stem = name.substr(0, name.size() - (is_readings ? readings_ending : frames_ending).size());
            auto same = std::find_if(entries.begin(), entries.end(), [&](const RecordingEntry& e) {
                // Files pair up only within one folder; the same stem in two folders makes two
                // entries.
                if (e.stem != stem) return false;
                for (const auto* f : {&e.readings, &e.frames})
                    if (*f && (*f)->path.parent_path() != path.parent_path()) return false;
                return true;
            });
            if (same == entries.end()) {
                RecordingEntry fresh;
                fresh.connection = connection_of(stem, ids);
                fresh.started = started_of(stem);
                // The stem is moved only after the two lines above have read it.
                fresh.stem = std::move(stem);
                entries.push_back(std::move(fresh));
                // `push_back` may move the entries in memory, so the iterator is taken anew.
                same = entries.end() - 1;
            }
            (is_readings ? same->readings : same->frames) = std::move(file);
        }
    }
    // Newest first by the earlier of the two file times, entries without a time last, and equal
    // times by stem.
    std::stable_sort(entries.begin(), entries.end(), [](const RecordingEntry& a, const RecordingEntry& b) {
        const auto ka = earlier_time(a), kb = earlier_time(b);
        if (ka.has_value() != kb.has_value()) return ka.has_value();
        if (ka && *ka != *kb) return *ka > *kb;
        return a.stem < b.stem;
    });
    list.entries = std::move(entries);
    // The selection is a position, not a recording: 5 in a list now holding three becomes 2.
    list.selected = list.entries.empty() ? 0 : std::min(list.selected, list.entries.size() - 1);
    list.scanned = true;
    return list.entries.size();
}

std::optional<std::string> format_started(const RecordingEntry& entry) {
    std::tm t{};
    // A stamp was parsed as if in UTC, so formatting it as UTC shows the same clock time as the
    // file name. A file time is a real instant and is shown in local time.
    if (entry.started) {
        const std::time_t s = static_cast<std::time_t>(*entry.started);
        if (!::gmtime_r(&s, &t)) return std::nullopt;
        return calendar_text(t);
    }
    const auto at = earlier_time(entry);
    if (!at) return std::nullopt;
    const std::time_t s = static_cast<std::time_t>(at->seconds);
    if (!::localtime_r(&s, &t)) return std::nullopt;
    return calendar_text(t);
}

std::string recording_detail(const RecordingEntry& entry) {
    const std::uint64_t size = (entry.frames ? entry.frames->size : 0) + (entry.readings ? entry.readings->size : 0);
    // The first line is not counted as a read, so 101 lines show as "100 reads". With fewer than
    // two lines the text falls back to frame lines.
    if (entry.readings && entry.readings->lines >= 2)
        return fmt::format("{} reads · {}", hvx_core::thousands::grouped(entry.readings->lines - 1), bytes_text(size));
    return fmt::format("{} frame lines · {}", hvx_core::thousands::grouped(entry.frames ? entry.frames->lines : 0), bytes_text(size));
}

void scan_recordings_worker(fs::path folder, std::vector<std::string> ids,
                            std::function<void(std::vector<RecordingEntry>, std::optional<std::string>)> reply,
                            std::function<void()> repaint) {
    // The fresh list has an empty line cache, so each matching file is read in full.
    RecordingsList fresh;
    recordings::scan(fresh, folder, ids);
    // The result is handed over before the repaint is asked for, so the new frame can find it.
    reply(std::move(fresh.entries), std::move(fresh.error));
    if (repaint) repaint();
}

}  // namespace mb_ui::recordings
