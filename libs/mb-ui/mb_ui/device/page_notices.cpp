/*
 * Feeds the device page's notices and chart in two steps. take_live_parts reads the engine's state
 * and leaves the unit summary, the chartable registers, the chart buffers and the reference level
 * in PageState. draw_notices and draw_chart then draw from these and the DeviceRef without
 * touching that state. A pressed button on the link notice becomes a command or a call on the
 * sink, or the open_bus flag.
 */
#include <mb_ui/device/page_notices.hpp>

#include <mb_ui/device/chart_view.hpp>
#include <mb_ui/device/notice_band.hpp>

#include <algorithm>

namespace mb_ui::device {
namespace {

using mb_engine::engine::Command;

void press(plugin::ViewSink& sink, PageState& page, const DeviceRef& dev, NoticeButton button) {
    const std::string& id = dev.profile.id;
    switch (button) {
        case NoticeButton::Connect:
        case NoticeButton::Retry: sink.send({Command::Start{id}}); break;
        case NoticeButton::TryNow: sink.send({Command::TryNow{dev.unit.unit, id}}); break;
        case NoticeButton::Bus: page.open_bus = true; break;
        case NoticeButton::EditConnection: sink.edit_connection(id); break;
    }
}

}  // namespace

void take_live_parts(PageState& page, const mb_engine::shared::EngineState& state, std::string_view id,
                     std::uint8_t unit, bool chart) {
    const auto* conn = state.connection(id);
    if (!conn) return;
    const auto u = std::find_if(conn->units.begin(), conn->units.end(), [&](const auto& m) { return m.unit == unit; });
    // Without the unit or its map the parts taken on an earlier frame stay as they were.
    if (u == conn->units.end() || !u->map) return;
    const mb_core::Map& map = *u->map;
    (void)cached_summary(page.summary, state.version, map, *u);
    if (!chart) return;
    // A reloaded map may order its registers otherwise: the selection starts afresh.
    if (page.chart_map != &map) {
        page.chart = {};
        page.chart_map = &map;
    }
    // The map walk and the copies are made again only for a new state or a new selection.
    const bool moved = !page.chart.cache_selection || page.chart.cache_revision != state.version;
    if (moved) page.chartable = chart::chartable_registers(map, *u);
    // The reference level is worked out only when refresh_series returns true, which must imply a
    // selection, since it is dereferenced here.
    if (chart::refresh_series(page.chart, state.version, *u, page.chartable, map))
        page.reference = chart::reference_level(map, *u, *page.chart.selection);
}

void draw_notices(tessel_ui::Ui& ui, plugin::ViewSink& sink, PageState& page, const DeviceRef& dev, bool registers_tab) {
    const NoticeClocks clocks{mb_engine::shared::engine_now_us(), local_day_seconds_now()};
    if (const auto link = link_notice(dev.profile, dev.link, dev.unit, clocks))
        if (const auto pressed = notice_band(ui, *link, "device-link-notice")) press(sink, page, dev, *pressed);
    if (page.summary.valid && page.summary.summary) (void)notice_band(ui, *page.summary.summary, "device-unit-summary");
    if (registers_tab && dev.map.note) (void)notice_band(ui, map_note_notice(*dev.map.note), "device-map-note");
}

void draw_chart(tessel_ui::Ui& ui, PageState& page, const DeviceRef& dev) {
    // The selection indexes the map it was made on. take_live_parts leaves chart_map alone when
    // `chart` is false, so the map is compared again before drawing.
    if (page.chart_map != &dev.map) {
        page.chart = {};
        page.chart_map = &dev.map;
    }
    const chart::ChartFrame frame{dev.map, page.chartable, page.reference, dev.unit.interval_ms, dev.profile.id, dev.unit.unit};
    (void)chart::show(ui, page.chart, frame);
}

}  // namespace mb_ui::device
