#include <opc_ui/history/csv_export.hpp>

#include <opc_ui/csv/export.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/history/csv_text.hpp>

#include <tessel_ui/icons.hpp>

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
    request.filter = file_dialog::csv_filter();
    return request;
}

void step_export(history::HistoryForm& form, const ExportHost& host, HistoryStore& store) {
    if (std::exchange(form.export_csv, false)) open_dialog(form, host);
    if (!form.export_dialog) return;
    const files::DialogPoll answer = file_dialog::poll(*form.export_dialog);
    if (std::holds_alternative<files::Pending>(answer)) return;
    form.export_dialog.reset();
    std::vector<HistoryPoint> points = std::exchange(form.export_points, {});
    if (const auto* failed = std::get_if<files::Failed>(&answer)) {
        store.notices.push_back({"No file dialog", failed->text, std::string(tessel_ui::icons::alert_triangle),
                                 halvex::Tone::Warning});
        return;
    }
    if (const auto* picked = std::get_if<files::Picked>(&answer)) start_write(std::move(points), picked->path, host, store);
}

void poll_exports(HistoryStore& store) {
    std::erase_if(store.csv_writes, [&](csv::CsvWriteHandle& write) { return !csv::poll_csv_write(store.notices, write); });
}

}  // namespace opc_ui::history
