/*
 * Turns the rows on screen into CSV text and carries one save through the file services.
 * start_export builds the whole text up front and leaves a job in the PageState; poll_export,
 * called until the job ends, clears it and turns the outcome into a toast. While that job is set
 * no second export starts, so polling has to follow a start.
 */
#include <mb_ui/device/export.hpp>

#include <mb_ui/plugin/actions.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/csv_field.hpp>

#include <fmt/format.h>

#include <ctime>

namespace mb_ui::device {

std::string readings_csv(std::span<const RegisterRow> rows, const mb_core::Map& map, mb_core::RegisterKind kind) {
    const bool bits = kind == mb_core::RegisterKind::Coil || kind == mb_core::RegisterKind::Discrete;
    std::string out = "address,name,raw_hex,value,unit\n";
    for (const auto& row : rows) {
        // A row names its register by position in the map, so one whose index lies past the end is
        // left out.
        if (row.index >= map.registers.size()) continue;
        const auto& reg = map.registers[row.index];
        const std::string value = bits ? std::string(row.on ? "ON" : "OFF") : row.value + row.suffix;
        // Names and units are the user's, value texts may be the device's: none may become a formula.
        out += hvx_core::csv_field(row.address);
        out += ',';
        hvx_core::append_text_field(out, reg.name);
        out += ',';
        hvx_core::append_csv_field(out, row.raw);
        out += ',';
        hvx_core::append_value_field(out, value);
        out += ',';
        hvx_core::append_text_field(out, reg.unit);
        out += '\n';
    }
    return out;
}

std::string export_file_name(std::string_view connection, std::uint8_t unit, std::int64_t local_secs) {
    return fmt::format("{}-unit{}-{}.csv", connection, unit, local_secs);
}

std::int64_t local_now_secs() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // With the clock at 1000 and an offset of two hours this gives 8200, so the remainder by 86400
    // is the local time of day.
    return std::int64_t(now) + local.tm_gmtoff;
}

void start_export(PageState& page, const plugin::files::Host& host, const std::filesystem::path& folder,
                  std::string_view connection, std::uint8_t unit, const mb_core::Map& map, mb_core::RegisterKind kind) {
    if (page.export_job) return;
    std::string content = readings_csv(page.rows.rows, map, kind);
    const auto path = folder / export_file_name(connection, unit, local_now_secs());
    // Kept now because the toast is made in a later call, when page.rows may hold other rows.
    page.exported_rows = page.rows.rows.size();
    page.export_job = plugin::files::start_save_export(host, "Export readings", path, plugin::files::FileFilter{"CSV", {"csv"}},
                                                       std::move(content));
}

std::optional<halvex::request::ShowToast> poll_export(PageState& page) {
    if (!page.export_job) return std::nullopt;
    const auto outcome = plugin::files::finish_save_export(*page.export_job);
    if (std::holds_alternative<plugin::files::Pending>(outcome)) return std::nullopt;
    // Clearing the job lets the next start_export through whatever the outcome; one that is
    // neither Failed nor Saved ends without a toast.
    page.export_job.reset();
    namespace icons = tessel_ui::icons;
    if (const auto* failed = std::get_if<plugin::files::Failed>(&outcome))
        return halvex::request::ShowToast{"Export failed", failed->text, std::string(icons::x_circle)};
    if (const auto* saved = std::get_if<plugin::files::Saved>(&outcome))
        return halvex::request::ShowToast{fmt::format("Exported {} readings", page.exported_rows), saved->path.string(),
                            std::string(icons::download)};
    return std::nullopt;
}

}  // namespace mb_ui::device
