// What the unit scan's page says about a scan, worked out from the engine's scan section without
// drawing: which report belongs to the tab, the status line, the present count, the worst-case
// note, the connection's one-line description and how the toolbar's items wrap into rows.
#pragma once

#include <mb_ui/views/serial_adapter.hpp>

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>
#include <mb_engine/shared.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::scan {

// The engine keeps one scan section for all connections: it is this tab's report only while it
// belongs to `connection` and is a unit scan.
const mb_engine::model::ScanState* unit_report(const std::optional<mb_engine::model::ScanState>& scan, std::string_view connection);
// A scan of either kind runs on `connection`.
bool scan_running(const std::optional<mb_engine::model::ScanState>& scan, std::string_view connection);

// "Not run yet", "Probing unit 12 of 1–247", "Stopped after 40 of 247" or "Finished 3 s ago", the
// age counted from the scan's start to `now_us` on the engine clock.
std::string status_text(const mb_engine::model::ScanState* report, std::uint64_t now_us);
// The units that answered, exceptions only when the scan was started counting them, and never a
// gateway's word that the unit behind it is silent.
std::size_t present_count(const mb_engine::model::ScanState& report);

// Each probe of a TCP link (or of a simulator without a serial side) is a socket transaction of
// its own, so no shared line limits the scan's speed.
bool per_socket_probes(const mb_engine::ConnectionProfile& profile);
// "worst case 12.4 s": the estimate's part after its "≈ ", or "—" when it has none.
std::string worst_case_note(std::string_view estimate);

// The header's description: "FTDI FT232R · 9600 8N1", "host:502", "host:502 · 19200 8E1", or the
// simulator's endpoint with its line when it has one.
std::string connection_description(const mb_engine::ConnectionProfile& profile,
                                   const std::optional<mb_ui::views::SerialAdapter>& adapter);

// The toolbar's seven items: from, to, timeout, probe, the exception switch, the estimate, Start.
inline constexpr std::size_t toolbar_items = 7;
inline constexpr std::size_t switch_item = 4;
struct ToolbarSlot {
    std::size_t row = 0;
    float x = 0;  // from the row's inset content edge
    float width = 0;
};
struct ToolbarLayout {
    std::array<ToolbarSlot, toolbar_items> slots{};
    std::vector<float> row_heights;
    float content_width = 0;  // the panel less its insets
};
// Items go left to right 8 apart and wrap, in order, where one would pass the content width; one
// row is 46 high, several 40 each, except that the switch's row is 54 when the content is narrower
// than the switch.
ToolbarLayout toolbar_layout(const std::array<float, toolbar_items>& widths, float panel_width);

}  // namespace mb_ui::scan
