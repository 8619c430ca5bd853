/*
 * Draws the fetched server's summary as two texts on one row, the endpoint count standing out from
 * the muted server texts.
 */
#include <opc_ui/dialogs/new_conn/sections/server_summary.hpp>

#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/theme.hpp>

#include <fmt/format.h>

namespace opc_ui::dialogs::new_conn::sections {

std::string endpoint_count_text(std::size_t count) {
    // Only a count of exactly 1 takes the singular.
    return fmt::format("{} {}", count, count == 1 ? "endpoint" : "endpoints");
}

void server_summary(tessel_ui::Ui& ui, std::span<const EndpointRow> rows, std::string_view first,
                    std::string_view second) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({8, 0});
        ui::line_text(row, endpoint_count_text(rows.size()), tessel_ui::theme::medium(12), c.text);
        // The parameters appear in reverse: `first` "A" and `second` "B" are drawn as "B · A".
        ui::line_text(row, fmt::format("{} · {}", second, first), tessel_ui::FontId::proportional(12), c.text_muted);
    }, tessel_ui::CrossAlign::Start);
}

}  // namespace opc_ui::dialogs::new_conn::sections
