#include <mb_engine/recorder_lines.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <ctime>

namespace mb_engine::recorder {

std::string file_slug(std::string_view id) {
    std::string slug;
    slug.reserve(id.size());
    for (std::size_t at = 0; at < id.size();) {
        const hvx_core::utf8::Scalar s = hvx_core::utf8::scalar_at(id, at);
        const bool keep = s.valid && (s.value == U'_' || hvx_core::unicode::is_letter_or_digit(s.value));
        if (keep) slug.append(id.substr(at, s.length));
        else slug.push_back('-');
        at += s.length;
    }
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos) return "connection";
    const auto last = slug.find_last_not_of('-');
    return slug.substr(first, last - first + 1);
}

std::string file_stem(std::string_view id, const std::tm& local) {
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return fmt::format("{}-{}", file_slug(id), std::string_view(stamp, n));
}

void push_utc_time(std::string& out, WallTime time) {
    using namespace std::chrono;
    const auto since = time < WallTime{} ? WallTime::duration::zero() : time.time_since_epoch();
    const auto ms = duration_cast<milliseconds>(since).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
}

WallTime wall_time(WallTime start_wall, std::uint64_t start_us, std::uint64_t time_us) {
    const std::uint64_t after = time_us > start_us ? time_us - start_us : 0;
    return start_wall + std::chrono::duration_cast<WallTime::duration>(std::chrono::microseconds(after));
}

void push_raw_words(std::string& out, std::span<const std::uint16_t> words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out.push_back(' ');
        fmt::format_to(std::back_inserter(out), "{:04X}", words[i]);
    }
}

void push_frame_line(std::string& out, WallTime time, std::string_view direction, std::uint8_t unit, std::uint8_t fc,
                     std::span<const std::uint8_t> bytes, std::optional<std::string_view> note) {
    push_utc_time(out, time);
    fmt::format_to(std::back_inserter(out), " {} unit={} fc={:02} ", direction, unit, fc);
    if (bytes.empty()) out.push_back('-');
    else out.append(hvx_core::hex::spaced(bytes));
    if (note) {
        out.push_back(' ');
        out.append(*note);
    }
    out.push_back('\n');
}

std::string outcome_note(const FrameOutcome& outcome) {
    struct Note {
        std::string operator()(const FrameOutcome::Ok&) const { return "ok"; }
        std::string operator()(const FrameOutcome::Exception& e) const {
            return fmt::format("exception {:02X} ({})", e.code, exception_display_name(e.code));
        }
        std::string operator()(const FrameOutcome::Timeout&) const { return "timeout"; }
        std::string operator()(const FrameOutcome::CrcMismatch& c) const {
            return fmt::format("crc computed {:04X} received {:04X}", c.computed, c.received);
        }
        std::string operator()(const FrameOutcome::Malformed& m) const { return "malformed: " + m.text; }
    };
    return std::visit(Note{}, outcome.value);
}

void push_frame_record(std::string& out, const FrameRecord& record, WallTime start_wall, std::uint64_t start_us) {
    const bool served = record.purpose == purpose::served;
    push_frame_line(out, wall_time(start_wall, start_us, record.start_us), served ? "RX" : "TX", record.unit, record.fc,
                    record.request, std::nullopt);
    const std::string note = outcome_note(record.outcome);
    push_frame_line(out, wall_time(start_wall, start_us, record.end_us), served ? "TX" : "RX", record.unit, record.fc,
                    record.response, note);
}

}  // namespace mb_engine::recorder
