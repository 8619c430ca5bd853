#include <mb_ui/recordings/model.hpp>

#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace mb_ui::recordings {

std::uint64_t readings_count(const RecordingEntry& entry) {
    return entry.readings && entry.readings->lines > 0 ? entry.readings->lines - 1 : 0;
}

std::uint64_t frames_count(const RecordingEntry& entry) { return entry.frames ? entry.frames->lines : 0; }

std::uint64_t total_size(const RecordingEntry& entry) {
    return (entry.readings ? entry.readings->size : 0) + (entry.frames ? entry.frames->size : 0);
}

std::uint32_t file_count(const RecordingEntry& entry) { return (entry.readings ? 1u : 0u) + (entry.frames ? 1u : 0u); }

std::string size_text(std::uint64_t bytes) {
    if (bytes < 1000) return fmt::format("{} B", bytes);
    if (bytes < 1'000'000) return fmt::format("{:.0f} KB", double(bytes) / 1000.0);
    return fmt::format("{:.1f} MB", double(bytes) / 1'000'000.0);
}

Names connection_names(std::span<const mb_engine::model::ConnectionModel> live,
                       std::span<const mb_engine::ConnectionProfile> saved) {
    Names out;
    out.reserve(live.size() + saved.size());
    for (const auto& c : live) out.emplace_back(c.profile.id, c.profile.name);
    for (const auto& c : saved) out.emplace_back(c.id, c.name);
    return out;
}

std::string display_name(const std::optional<std::string>& id, const Names& names) {
    if (!id) return "\u2014";
    for (const auto& [known, name] : names)
        if (known == *id) return name;
    return *id;
}

Cell table_cell(std::span<const RecordingEntry> entries, std::size_t row, std::size_t column, const Names& names,
                const tessel_ui::theme::Colours& colours) {
    if (row >= entries.size()) return {};
    const RecordingEntry& e = entries[row];
    switch (column) {
    case 0: return {std::to_string(row + 1), colours.text_muted};
    case 1: return {e.stem, std::nullopt};
    case 2:
        if (!e.connection) return {"\u2014", colours.text_muted};
        return {display_name(e.connection, names), std::nullopt};
    case 3: return {mb_ui::recordings::format_started(e).value_or(""), colours.code_function};
    case 4: return {hvx_core::thousands::grouped(readings_count(e)), colours.code_number};
    case 5: return {hvx_core::thousands::grouped(frames_count(e)), colours.code_number};
    case 6: return {size_text(total_size(e)), colours.code_number};
    default: return {};
    }
}

namespace {

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The byte length of the separator (a Unicode white-space character or ",") at `at`; 0 for none.
std::size_t separator_at(std::string_view s, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 == ',' || b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    auto byte = [&](std::size_t k) { return at + k < s.size() ? static_cast<unsigned char>(s[at + k]) : 0u; };
    if (b0 == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (b0 == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;    // U+1680
    if (b0 == 0xE2 && byte(1) == 0x80) {
        const unsigned c = byte(2);
        if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;  // U+2000-200A, 2028, 2029, 202F
    }
    if (b0 == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
    return 0;
}

// The longest run of two-digit hex tokens in `line` (the first of equal runs), joined by blanks.
std::optional<std::string> best_run(std::string_view line) {
    std::vector<std::string_view> run, best;
    auto close = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    std::size_t i = 0;
    while (i < line.size()) {
        if (const std::size_t n = separator_at(line, i)) {
            i += n;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && separator_at(line, i) == 0) ++i;
        const std::string_view token = line.substr(start, i - start);
        if (token.size() == 2 && hex_digit(token[0]) && hex_digit(token[1])) run.push_back(token);
        else close();
    }
    close();
    if (best.size() < 4) return std::nullopt;
    std::string out;
    for (const auto token : best) {
        if (!out.empty()) out += ' ';
        out += token;
    }
    return out;
}

}  // namespace

std::optional<std::string> frame_hex(std::string_view text) {
    std::optional<std::string> kept;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = last ? text.size() : end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t mark = line.find('<');
        const bool reply = mark != std::string_view::npos;
        auto frame = best_run(reply ? line.substr(mark + 1) : line);
        if (!frame) continue;
        if (reply) return frame;
        if (!kept) kept = std::move(frame);
    }
    return kept;
}

namespace {

std::optional<std::string> remove_one(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::remove(path, ec)) return std::nullopt;
    // A file that is already gone is reported too: the user asked for it to be removed and it was
    // not this program that did.
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return fmt::format("{}: {}", path.filename().string(), ec.message());
}

}  // namespace

std::optional<std::string> remove_files(const RecordingEntry& entry) {
    std::optional<std::string> first;
    if (entry.readings) first = remove_one(entry.readings->path);
    if (entry.frames) {
        auto second = remove_one(entry.frames->path);
        if (!first) first = std::move(second);
    }
    return first;
}

std::filesystem::path folder_of(const RecordingEntry& entry, const std::filesystem::path& recordings_dir) {
    const auto& file = entry.readings ? entry.readings : entry.frames;
    if (file && file->path.has_parent_path()) return file->path.parent_path();
    return recordings_dir;
}

std::expected<pid_t, std::string> spawn_program(const char* program, const std::string& argument) {
    std::string name(program);
    std::string arg(argument);
    char* argv[] = {name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) return std::unexpected(std::string(std::strerror(error)));
    return pid;
}

std::optional<std::string> launch_detached(const char* program, const std::string& argument) {
    auto pid = spawn_program(program, argument);
    if (!pid) return pid.error();
    // The opener may run for as long as the desktop keeps it; only its exit status is collected.
    std::thread([child = *pid] {
        ::pthread_setname_np(::pthread_self(), "mb-opener-wait");
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return std::nullopt;
}

}  // namespace mb_ui::recordings
