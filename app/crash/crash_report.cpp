/*
 * Turns a crash into a text file and limits how many such files stay. The caller cuts the message,
 * formats the report, writes it and then prunes, so the new report counts among those kept. The
 * file name carries the time: write_crash_report() builds it and report_seconds() reads it back,
 * so the two must change together.
 */
#include "crash_report.hpp"

#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvex::crash {
namespace {

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Moves the origin to 1 March of year 0, so that a leap day falls at the end of a counted
    // year. Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that
    // year, which comes out as 1970-01-01.
    z += 719468;
    // Division rounds towards zero, so a negative day is shifted first to land in the era below.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the counted year that began the March before, so the calendar
    // year is one higher.
    y += m <= 2;
}

// Replaces from left to right without scanning the inserted text again. `from` must not be empty:
// find() would then hit at the same position forever.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0;;) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

}  // namespace

std::string utc_date_time(std::uint64_t unix_seconds) {
    std::int64_t days = std::int64_t(unix_seconds / 86400);
    // The seconds within the day. 90061 is day 1 with 3661 left over, which gives 1970-01-02
    // 01:01:01.
    std::uint64_t rest = unix_seconds % 86400;
    std::int64_t y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", y, m, d, rest / 3600, rest / 60 % 60, rest % 60);
}

std::string cut_message(std::string_view message) {
    return std::string(hvx_core::utf8::take_scalars(message, max_message_scalars));
}

std::string format_crash_report(const CrashReport& report, std::uint64_t unix_seconds,
                                const std::optional<std::string>& home) {
    std::string text = fmt::format(
        "Halvex crash report\n"
        "version: 0.2.0\n"
        "time: {} UTC (unix {})\n"
        "os: linux x86_64\n"
        "thread: {}\n"
        "location: {}\n"
        "message: {}\n"
        "\n"
        "backtrace:\n"
        "{}\n",
        utc_date_time(unix_seconds), unix_seconds, report.thread, report.location, report.message, report.backtrace);
    // A home of "/" would turn every slash of the report into "~", hence the minimum of two bytes.
    if (home && home->size() >= 2) return replace_all(text, *home, "~");
    return text;
}

std::optional<std::uint64_t> report_seconds(std::string_view name) {
    // 11 is "crash-" (6) plus ".txt" (4) plus at least one digit. In "crash-12.txt", 12 bytes
    // long, the digits are the 2 bytes from position 6.
    if (name.size() < 11 || !name.starts_with("crash-") || !name.ends_with(".txt")) return std::nullopt;
    std::string_view digits = name.substr(6, name.size() - 10);
    // from_chars() accepts no "+", so a single one is taken off by hand.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Rejects numbers too large for 64 bits as well as names with something after the digits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::vector<std::pair<std::uint64_t, std::filesystem::path>> list_crash_reports(const std::filesystem::path& folder) {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> out;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A folder that is missing or cannot be read sets `ec`, and the list comes back empty.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!hvx_core::utf8::valid(name)) continue;
        if (auto secs = report_seconds(name)) out.emplace_back(*secs, it->path());
    }
    return out;
}

void prune_crash_reports(const std::filesystem::path& folder, std::size_t keep) {
    auto reports = list_crash_reports(folder);
    if (reports.size() <= keep) return;
    // Sorts by the number, not the name's text, so crash-9.txt counts as older than crash-10.txt.
    std::sort(reports.begin(), reports.end());
    // With 12 reports and `keep` 10 this removes indexes 0 and 1, the two oldest.
    for (std::size_t i = 0; i + keep < reports.size(); ++i) {
        std::error_code ec;
        std::filesystem::remove(reports[i].second, ec);
    }
}

bool write_crash_report(const std::filesystem::path& folder, std::uint64_t unix_seconds, const std::string& text) {
    auto path = folder / fmt::format("crash-{}.txt", unix_seconds);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st{};
    // A formatted report ends in a newline, so one more in front of the next makes the blank line
    // between them.
    std::string out = (::fstat(fd, &st) == 0 && st.st_size > 0) ? "\n" + text : text;
    const char* data = out.data();
    std::size_t left = out.size();
    bool ok = true;
    // write() may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated. After any other error the part already written stays in
    // the file.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data += n;
        left -= std::size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    return ok;
}

}  // namespace halvex::crash
