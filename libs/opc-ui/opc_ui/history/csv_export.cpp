/*
 * Turns a history result into a CSV file in two stages spread over frames. `step_export` takes the
 * page's export flag, opens the Save dialog and copies the result's points into the form, then
 * polls the dialog each frame until it answers. A picked path hands those points to a worker,
 * which builds the text through `history_csv`; `poll_exports` later collects the finished writes.
 * The remaining functions format one line, field by field, and derive the proposed file name from
 * the node text.
 */
#include <opc_ui/history/flow.hpp>

#include <opc_ui/csv/export.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>

#include <hvx_core/csv_field.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/number.hpp>
#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_ui::history {
namespace {

namespace files = halvex::files;

void open_dialog(history::HistoryForm& form, const ExportHost& host) {
    if (form.export_dialog || !form.result || form.result->points.empty()) return;
    form.export_dialog = host.open_dialog(export_request(form.result->node_text));
    // The window stays live while the dialog is open: a query started meanwhile replaces the
    // result, and the file is still the one named after this result.
    form.export_points = form.result->points;
}

void start_write(std::vector<HistoryPoint> points, const std::filesystem::path& chosen, const ExportHost& host,
                 HistoryStore& store) {
    // Counted before the call, because the lambda's capture empties `points` by moving it and the
    // arguments have no fixed left-to-right order.
    const std::uint64_t rows = points.size();
    store.csv_writes.push_back(csv::start_built_export(
        csv::with_csv_extension(chosen), [points = std::move(points)] { return history_csv(points); }, rows,
        host.repaint, host.spawn));
}

}  // namespace

halvex::FileRequest export_request(std::string_view node_text) {
    halvex::FileRequest request;
    request.title = "Export CSV";
    request.file_name = suggested_csv_name(node_text);
    request.filter = dialogs::file::csv_filter();
    return request;
}

void step_export(history::HistoryForm& form, const ExportHost& host, HistoryStore& store) {
    // The flag is cleared even when `open_dialog` declines, so a click made while a dialog is open
    // is dropped, not queued for later.
    if (std::exchange(form.export_csv, false)) open_dialog(form, host);
    if (!form.export_dialog) return;
    const files::DialogPoll answer = dialogs::file::poll(*form.export_dialog);
    if (std::holds_alternative<files::Pending>(answer)) return;
    // Reset on every final answer, failure and cancel included; otherwise `open_dialog` would
    // refuse the next export.
    form.export_dialog.reset();
    // Taken out before the answer is examined, so a failed or cancelled dialog also frees the
    // copied points.
    std::vector<HistoryPoint> points = std::exchange(form.export_points, {});
    if (const auto* failed = std::get_if<files::Failed>(&answer)) {
        store.notices.push_back({"No file dialog", failed->text, std::string(tessel_ui::icons::alert_triangle),
                                 halvex::Tone::Warning});
        return;
    }
    if (const auto* picked = std::get_if<files::Picked>(&answer)) start_write(std::move(points), picked->path, host, store);
}

void poll_exports(HistoryStore& store) {
    // A write stays in the list as long as `poll_csv_write` returns true; false drops its handle.
    std::erase_if(store.csv_writes, [&](csv::CsvWriteHandle& write) { return !csv::poll_csv_write(store.notices, write); });
}

namespace {

namespace text = opc_core::codec::text;

std::string number_field(const HistoryPoint& point) {
    // The exact integer goes first: a double is exact only up to 2^53, so 9007199254740993 read
    // from `value` would come out as 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(&point.wide)) return fmt::format("{}", *i);
    if (const auto* u = std::get_if<std::uint64_t>(&point.wide)) return fmt::format("{}", *u);
    if (std::isnan(point.value)) return "NaN";
    if (std::isinf(point.value)) return point.value > 0 ? "inf" : "-inf";
    return text::format_double_plain(point.value);
}

void append_line(std::string& out, const HistoryPoint& point) {
    out += csv_time(point.time_ms);
    out += ',';
    // Only text the server sent is guarded; a number written here is never a formula.
    if (point.numeric) out += number_field(point);
    else hvx_core::append_text_field(out, point.text);
    // Both commas belong to this format, closing the value field and opening the status name. A
    // status of 0 gives ",0x00000000,".
    out += fmt::format(",0x{:08X},", point.status);
    hvx_core::append_csv_field(out, text::fmt_status_code(point.status));
    out += '\n';
}

bool kept_in_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

}  // namespace

std::string csv_time(std::int64_t time_ms) { return text::format_unix_ms(time_ms).value_or(std::string()); }

std::string history_csv(std::span<const HistoryPoint> points) {
    std::string out(csv_header);
    for (const HistoryPoint& point : points) append_line(out, point);
    return out;
}

std::string suggested_csv_name(std::string_view node_text) {
    while (node_text.starts_with("ns=")) node_text.remove_prefix(3);
    std::string name;
    // Bytes of a character past ASCII become one "-" together.
    for (std::size_t i = 0; i < node_text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(node_text[i]);
        // Skips a UTF-8 continuation byte that follows another non-ASCII byte: "é" (C3 A9) gives
        // one "-", "éé" gives two.
        if (byte >= 0x80 && byte < 0xC0 && i > 0 && static_cast<unsigned char>(node_text[i - 1]) >= 0x80) continue;
        name += kept_in_name(node_text[i]) ? node_text[i] : '-';
    }
    const auto first = name.find_first_not_of('-');
    // Reached for an empty text and for one made only of replaced characters, such as "ns=" or
    // "//".
    if (first == std::string::npos) return "history-node.csv";
    // Dashes are trimmed at both ends only: "ns=2;s=Tank/" has become "2-s-Tank-" here and ends as
    // "history-2-s-Tank.csv".
    name = name.substr(first, name.find_last_not_of('-') - first + 1);
    return "history-" + name + ".csv";
}

}  // namespace opc_ui::history
