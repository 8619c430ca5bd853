/*
 * Turns the frames that pass a filter into CSV or aligned text, and builds a file name from a
 * connection and a local time. The filter yields row indices, which are walked backwards; each
 * frame is then formatted by the same helpers for both formats, and only the final line layout
 * differs. Times arrive as microseconds that the caller has shifted, or gives an offset to shift,
 * to local time.
 */
#include <mb_ui/traffic/export.hpp>

#include <hvx_core/csv_field.hpp>

#include <fmt/format.h>

#include <chrono>

namespace mb_ui::traffic {

ExportText export_frames(const mb_engine::model::ConnectionModel& connection, const FrameFilter& filter,
                         std::int64_t local_offset_us, mb_core::Notation notation, ExportFormat format) {
    std::vector<std::uint32_t> rows;
    filter_frames(connection.frames, filter, rows);
    ExportText out;
    // A guess at the size, about 120 characters per row plus the header, to spare reallocations;
    // longer rows still fit, as the string grows.
    out.text.reserve(rows.size() * 120 + 100);
    if (format == ExportFormat::Csv) out.text += "time,unit,fc,summary,request,response,request_bytes,response_bytes,ms,result\n";
    // Declared outside the loop and cleared per frame so that their buffers are reused.
    std::string summary, result, request, response;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= connection.frames.size()) continue;
        const auto& f = connection.frames[*it];
        // Unit 0 is the Modbus broadcast address, which no device answers, so a missing reply must
        // not read as a failure.
        const bool reply_expected = f.unit != 0;
        summary.clear();
        result.clear();
        request.clear();
        response.clear();
        const auto layout = frame_layout(connection.profile, f);
        // Plain `fmt` here is the project's own namespace; the library is reached as `::fmt`.
        fmt::request_summary(f.request, reply_expected, layout, notation, unit_map(connection, f.unit), summary);
        fmt::result_text(f.outcome, reply_expected, result);
        fmt::hex_bytes(f.request, request);
        fmt::hex_bytes(f.response, response);
        const std::string time = fmt::time_of_day(std::int64_t(f.start_us) + local_offset_us);
        // The timestamps are subtracted only when the end is later, so the difference cannot wrap;
        // otherwise the duration is 0. A start of 1000 and an end of 3500 give 2.5 ms.
        const double ms = double(f.end_us > f.start_us ? f.end_us - f.start_us : 0) / 1000.0;
        if (format == ExportFormat::Csv) {
            ::fmt::format_to(std::back_inserter(out.text), "{},{},{},", time, f.unit, f.fc);
            // The summary names registers from the user's map and the result may carry the device's
            // words: neither may become a formula.
            hvx_core::append_text_field(out.text, summary);
            ::fmt::format_to(std::back_inserter(out.text), ",{},{},{},{},{:.1f},", request, response, f.request.size(),
                             f.response.size(), ms);
            hvx_core::append_text_field(out.text, result);
        } else {
            ::fmt::format_to(std::back_inserter(out.text), "{}  unit {:<3} FC{:02}  {:<28} TX {}  RX {}  {:.1f} ms  {}", time,
                             f.unit, f.fc, summary, request, response.empty() ? std::string("-") : response, ms, result);
        }
        out.text += '\n';
        ++out.frames;
    }
    return out;
}

std::string export_file_name(std::string_view connection, std::int64_t local_micros, ExportFormat format) {
    using namespace std::chrono;
    // `floor` rounds towards the past, so the time of day stays non-negative even before 1970. An
    // input of 0 gives "19700101-000000".
    const sys_seconds at{floor<seconds>(microseconds(local_micros))};
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    return ::fmt::format("traffic-{}-{:04}{:02}{:02}-{:02}{:02}{:02}.{}", connection, int(date.year()), unsigned(date.month()),
                         unsigned(date.day()), time.hours().count(), time.minutes().count(), time.seconds().count(),
                         format == ExportFormat::Csv ? "csv" : "txt");
}

}  // namespace mb_ui::traffic
