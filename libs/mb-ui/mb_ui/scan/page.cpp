#include <mb_ui/scan/page.hpp>

#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/scan/probe_view.hpp>
#include <mb_ui/scan/status.hpp>
#include <mb_ui/scan/units_view.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/views/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace mb_ui::scan {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
using tessel_ui::Rect;
using tessel_ui::Ui;

// The two tools as chips: full labels when they fit beside the description's minimum room,
// glyphs with their labels as tooltips otherwise.
void header(Ui& ui, plugin::ScanViewState& state, const std::string& description) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    std::array<w::seg::Segment<plugin::ScanTool>, 2> tabs;
    tabs[0].label = "Unit IDs";
    tabs[0].icon = std::string(icons::hash);
    tabs[0].value = plugin::ScanTool::UnitIds;
    tabs[1].label = "Address ranges";
    tabs[1].icon = std::string(icons::list_ordered);
    tabs[1].value = plugin::ScanTool::AddressRanges;
    float tabs_width = 4 + 2;
    for (const auto& t : tabs) tabs_width += w::seg::chip_layout(ui.fonts(), t, c.text, c.text_muted).width;
    const float row_width = width - 8 - 12;
    if (tabs_width + 80 > row_width) {
        tabs_width = 4 + 2;
        for (auto& t : tabs) {
            t.tooltip = t.label;
            t.label.clear();
            tabs_width += w::seg::chip_layout(ui.fonts(), t, c.text, c.text_muted).width;
        }
    }
    const auto strip = ui.allocate({width, 36}, tessel_ui::Sense::Hover, "scan-page-header");
    const Rect band({strip.rect.min.x + 8, strip.rect.min.y + 3}, {strip.rect.max.x - 12, strip.rect.max.y - 3});
    ui.child(band, ui.make_id("scan-page-tabs"), [&](Ui& inner) {
        inner.horizontal([&](Ui& row) { w::seg::show<plugin::ScanTool>(row, tabs, state.tool); });
    });
    const float left = band.min.x + tabs_width + 12;
    if (band.max.x - left > 40) {
        const auto text = ui.fonts().layout(
            tessel_ui::TextJob::simple(description, tessel_ui::FontId::proportional(12), c.text_muted, band.max.x - left));
        ui.painter().galley({left, std::round(strip.rect.centre().y - text->size.y / 2)}, *text, c.text_muted);
    }
    ui.painter().hline(strip.rect.min.x, strip.rect.max.x, strip.rect.max.y - 0.5f, {1, c.border});
}

void add_device(plugin::ViewCtx& view, std::string_view connection, std::uint8_t unit, const std::string& map_file) {
    const auto* saved = view.saved(connection);
    if (!saved || std::ranges::any_of(saved->devices, [&](const auto& d) { return d.unit == unit; })) return;
    auto copy = *saved;
    mb_engine::DeviceProfile device;
    device.name = fmt::format("Unit {}", unit);
    device.map_file = map_file;
    device.unit = unit;
    copy.devices.push_back(std::move(device));
    std::ranges::stable_sort(copy.devices, {}, &mb_engine::DeviceProfile::unit);
    view.sink.save_connection(copy, [copy, unit](const hvx_core::Status& stored, plugin::ViewCtx& view) {
        if (!stored) return view.sink.toast(fmt::format("unit {} not added", unit), stored.error(), icons::x_circle);
        view.sink.send(mb_engine::engine::Command{mb_engine::engine::Command::Upsert{copy}});
        view.sink.toast(fmt::format("unit {} added", unit), "Saved with the connection", icons::plus);
    });
}

}  // namespace

void show_scan(Ui& ui, plugin::ViewCtx& view, plugin::ScanViewState& state, std::string_view connection) {
    const std::uint64_t now = mb_engine::shared::engine_now_us();
    bool edit = false;
    // The lock is held for the copy only; the page draws from the copy.
    view.read_state([&](const mb_engine::shared::EngineState& live) {
        plugin::take_copy(state.copy, live, connection, plugin::WithFrames::No);
        state.scan = live.scan && live.scan->owner == connection ? live.scan : std::nullopt;
    });
    if (!state.copy.present) return;  // the tab host shows the missing connection
    const auto& c = state.copy.connection;
    if (views::connection_banner(ui, view.sink, c.profile, c.state, now, edit)) {
        if (edit) view.sink.edit_connection(connection);
        return;
    }
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&c.profile.transport.value)) state.adapter.follow(rtu->path);
    header(ui, state, connection_description(c.profile, state.adapter.adapter));
    const Rect rest(ui.cursor(), ui.max_rect().max);
    ui.child(rest, ui.make_id("scan-tool"), [&](Ui& tool) {
        tool.set_spacing({0, 0});
        // The probe takes its own copy of what it draws.
        if (state.tool == plugin::ScanTool::AddressRanges) ranges::show_probe(tool, view, state.probe, std::string(connection));
        else show_units(tool, view, state.copy, state.scan, state);
    });
}

void take_requests(plugin::ViewCtx& view, plugin::ScanViewState& state, std::string_view connection,
                   std::vector<halvex::PluginRequest>& requests) {
    if (const auto unit = std::exchange(state.open_request, std::nullopt))
        halvex::open_tab(requests, proto::tab_key(proto::Device{*unit}, connection));
    if (const auto add = std::exchange(state.add_request, std::nullopt)) {
        add_device(view, connection, add->first, add->second);
        halvex::open_tab(requests, proto::tab_key(proto::Device{add->first}, connection));
    }
}

}  // namespace mb_ui::scan
