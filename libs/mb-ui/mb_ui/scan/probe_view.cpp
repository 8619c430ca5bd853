#include <mb_ui/scan/probe_view.hpp>

#include <mb_ui/address/address_page.hpp>
#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/scan/probe_model.hpp>
#include <mb_ui/scan/probe_strip.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/views/widgets.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::scan::ranges {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
using mb_engine::engine::Command;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::Ui;

// What the view copies out of the engine's state each frame, so it draws without the lock.
struct ProbeDevice {
    std::string name;
    std::string map_file;
    mb_engine::model::MapPtr engine_map;  // the map the engine attached to the device
    std::uint8_t unit = 0;
    bool backoff = false;  // the poll cycle gave up on it for now
};
struct Live {
    bool known = false;
    std::vector<ProbeDevice> devices;
    std::uint32_t timeout_ms = 0;
    std::optional<std::vector<RangeHit>> findings;  // the report of a probe of the chosen device
    std::uint16_t span = 1;
};

// A device removed or added moves the others in the list: the picker stays on the unit it showed,
// or goes to the first device when that unit is gone.
void follow_device(plugin::ProbeViewState& state, const std::vector<ProbeDevice>& devices) {
    std::vector<std::uint8_t> units;
    units.reserve(devices.size());
    for (const auto& d : devices) units.push_back(d.unit);
    if (units != state.listed_units && state.device_index < state.listed_units.size()) {
        const auto at = std::find(units.begin(), units.end(), state.listed_units[state.device_index]);
        state.device_index = at != units.end() ? std::size_t(at - units.begin()) : 0;
    }
    state.listed_units = std::move(units);
}

Live read_live(const plugin::ViewCtx& view, plugin::ProbeViewState& state, const std::string& connection) {
    return view.read_state([&](const mb_engine::shared::EngineState& s) {
        Live live;
        const auto* c = s.connection(connection);
        if (!c) return live;
        live.known = true;
        live.timeout_ms = c->profile.timeout_ms;
        for (const auto& u : c->units)
            live.devices.push_back({u.name, u.map_file, u.map, u.unit,
                                    std::holds_alternative<mb_engine::model::UnitStatus::NotAnswering>(u.status.value)});
        follow_device(state, live.devices);
        if (state.device_index >= live.devices.size()) state.device_index = 0;
        if (live.devices.empty()) return live;
        if (const auto* report = probe_report(s.scan, connection, live.devices[state.device_index].unit)) {
            live.findings = report->ranges;
            live.span = std::max<std::uint16_t>(std::get<mb_engine::scanner::ScanSettings::Ranges>(report->settings.value).count, 1);
        }
        return live;
    });
}

// The map the rows are counted against: the maps folder's parsed file of the device, else the
// one the engine attached to it.
mb_engine::model::MapPtr probe_map(const store::ConnectionStore& store, const ProbeDevice& device) {
    if (const auto entry = store.maps.find(device.map_file); entry != store.maps.end())
        if (const auto* parsed = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second); parsed && *parsed)
            return *parsed;
    return device.engine_map;
}

void bottom_rule(const Ui& ui, const Rect& rect, const ProbePalette& p) {
    const auto painter = ui.painter();
    painter.hline(rect.min.x, rect.max.x, painter.round_to_pixel_centre(rect.max.y - 0.5f), {1, p.border});
}

w::ButtonSpec probe_button(bool enabled) {
    w::ButtonSpec spec;
    spec.icon = icons::radar;
    spec.label = "Probe";
    spec.icon_size = 14;
    spec.kind = w::ButtonKind::Primary;
    spec.enabled = enabled;
    return spec;
}

// The unit picker, the block-size field, the Probe button and, on a single row, the hint. True
// when Probe was clicked.
bool header_band(Ui& ui, plugin::ProbeViewState& state, std::span<const std::string> labels, std::optional<std::uint16_t> block,
                 const ProbePalette& p) {
    const float width = ui.available_width();
    const auto button = probe_button(block.has_value());
    const float button_width = w::button_width(ui, button);
    const HeaderLayout layout = header_layout(width, button_width);
    bool clicked = false;
    Rect last;
    for (std::size_t r = 0; r < layout.rows; ++r) {
        const auto row = ui.allocate({width, layout.row_height}, Sense::Hover);
        last = row.rect;
        const Rect inner({row.rect.min.x + 12, row.rect.min.y}, {row.rect.max.x - 12, row.rect.max.y});
        ui.child(inner, [&](Ui& area) {
            area.add_space((layout.row_height - 30) / 2);
            area.horizontal([&](Ui& line) {
                line.set_spacing({8, 0});
                if (r == 0) w::select(line, "unit", labels, state.device_index, std::min(inner.width(), 260.0f));
                if (r == layout.field_row) w::labelled_input(line, "step", state.block_text, 86, false);
                if (r != layout.button_row) return;
                const float room = std::max(line.available_width() - button_width - 12, 0.0f);
                if (layout.hint && room > 40) {
                    const auto hint = w::one_line(line.fonts(), hint_text(block), FontId::proportional(12), p.muted, room);
                    const auto at = line.allocate({room, hint->size.y}, Sense::Hover);
                    if (at.visible) line.painter().galley(at.rect.min, *hint, p.muted);
                }
                line.add_space(std::max(line.available_width() - button_width - 8, 0.0f));
                clicked = w::button(line, button).clicked_or_activated();
            });
        });
    }
    bottom_rule(ui, last, p);
    return clicked;
}

// "Unit 3 · meter.mbmap.json", the file name cut to the row, and the notation at the right when
// the whole name leaves room for it.
void result_line(Ui& ui, const ProbeDevice& device, mb_core::Notation notation, const ProbePalette& p) {
    const auto row = ui.allocate({ui.available_width(), 32}, Sense::Hover);
    bottom_rule(ui, row.rect, p);
    if (!row.visible) return;
    const auto painter = ui.painter();
    auto& fonts = ui.fonts();
    const float cy = row.rect.centre().y;
    const float left = row.rect.min.x + 12;
    const float right = row.rect.max.x - 12;
    tessel_ui::TextJob job;
    job.append(fmt::format("Unit {} · ", device.unit), 0, tessel_ui::TextFormat::simple(FontId::proportional(12), p.strong));
    job.append(device.map_file, 0, tessel_ui::TextFormat::simple(FontId::monospace(12), p.strong));
    const float whole = fonts.layout(job)->size.x;
    job.wrap.max_width = std::max(right - left, 0.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const auto line = fonts.layout(job);
    painter.galley({left, cy - line->size.y / 2}, *line, p.strong);
    const std::string_view notation_text = notation == mb_core::Notation::ZeroBased ? "protocol addresses"
                                           : notation == mb_core::Notation::OneBased ? "1-based"
                                                                                     : "4xxxx notation";
    const float notation_width = fonts.layout(tessel_ui::TextJob::simple(notation_text, FontId::proportional(12), p.muted))->size.x;
    if (right - left >= whole + 12 + notation_width)
        views::paint_text_at(painter, 2, notation_text, FontId::proportional(12), p.muted, right, cy);
}

constexpr std::size_t column_count = 6;

std::array<w::GridColumn, column_count> grid_columns() {
    std::array<w::GridColumn, column_count> c{};
    c[0] = {"kind", std::nullopt, 170};
    c[1] = {"range", std::nullopt, 160};
    c[2] = {"count", std::nullopt, 80, true};
    c[3] = {"FC", std::nullopt, 70};
    c[4] = {"map", std::nullopt, 300, false, true};
    c[5] = {"", std::nullopt, 140};
    return c;
}

// The findings table; a row's "Add to map" leaves its range in `add`.
void findings_table(Ui& ui, const std::vector<ProbeRow>& rows, const std::string& connection, std::uint8_t unit,
                    mb_core::Notation notation, const ProbePalette& p, std::optional<ProbeRow>& add) {
    const auto columns = grid_columns();
    const tessel_ui::Id id = views::grid_id("scan-ranges", connection, unit);
    const tessel_ui::Colour tint = tessel_ui::chrome::mix(p.amber, p.page, 0.07f);
    const FontId mono = FontId::monospace(12.5f);
    const Rect rest({ui.cursor().x, ui.cursor().y}, {ui.max_rect().max.x, ui.max_rect().max.y});
    tessel_ui::Response area;
    area.rect = rest;
    ui.ctx().record("scan-ranges", area);  // for tests: the grid's rows have no text ids
    ui.child(rest, id.value(), [&](Ui& grid) { w::rich_grid::show(
        grid, id, id.with("scroll"), columns, rows.size(), std::nullopt, std::nullopt,
        [&](std::size_t r) -> std::optional<tessel_ui::Colour> {
            if (r < rows.size() && rows[r].kind == ProbeRow::Kind::Range && rows[r].missing > 0) return tint;
            return std::nullopt;
        },
        [&](Ui& body, const w::rich_grid::CellContext& cell) {
            if (cell.row >= rows.size()) return;
            const ProbeRow& row = rows[cell.row];
            const bool range = row.kind == ProbeRow::Kind::Range;
            auto& fonts = body.fonts();
            switch (cell.column) {
                case 0: w::rich_grid::cell_text(cell, fonts, table_info(row.table).name, FontId::proportional(13), p.strong); break;
                case 1:
                    if (range) w::rich_grid::cell_text(cell, fonts, range_text(row.first, row.last, row.table, notation), mono, p.teal);
                    else w::rich_grid::cell_text(cell, fonts, "nothing answers", mono, p.muted);
                    break;
                case 2:
                    if (range) w::rich_grid::cell_text(cell, fonts, std::to_string(std::uint32_t{row.last} - row.first + 1), mono, p.teal);
                    break;
                case 3: w::rich_grid::cell_text(cell, fonts, function_text(row.table), mono, p.function); break;
                case 4:
                    if (!range) {
                        if (row.exception) w::rich_grid::cell_text(cell, fonts, map_text(row, notation), FontId::proportional(12), p.muted);
                    } else if (row.missing == 0) {
                        w::rich_grid::icon_cell(cell, fonts, icons::check_circle_2, p.green, map_text(row, notation), p.strong);
                    } else {
                        w::rich_grid::icon_cell(cell, fonts, icons::alert_triangle, p.amber, map_text(row, notation), p.strong);
                    }
                    break;
                default:
                    if (range && row.missing > 0 && w::rich_grid::button_cell(body, cell, "Add to map", icons::plus).clicked_or_activated())
                        add = row;
                    break;
            }
        }); });
}

// Appends the row's uncovered addresses to the device's map file; the outcome is a toast.
void add_to_map(plugin::ViewCtx& view, const ProbeDevice& device, const ProbeRow& row, mb_core::Notation notation) {
    const auto base = probe_map(view.store(), device);
    if (!base) return view.sink.toast("No map to add to", device.map_file, icons::x_circle);
    mb_core::Map copy = *base;
    const std::size_t added = add_missing(copy, row.table, row.first, row.last);
    address::save_map_and_reload(view.sink, device.map_file, std::move(copy),
                                 {fmt::format("Added {} registers to the map", added),
                                  fmt::format("{} · {} {}", device.map_file, table_info(row.table).name,
                                              range_text(row.first, row.last, row.table, notation)),
                                  std::string(icons::plus)});
}

}  // namespace

void show_probe(Ui& ui, plugin::ViewCtx& view, plugin::ProbeViewState& state, const std::string& connection) {
    Live live = read_live(view, state, connection);
    if (!live.known) return;
    if (live.devices.empty())
        return views::empty_notice(ui, icons::radar, "No devices", "Add a device to this connection, or find one with Unit IDs.");
    const ProbePalette p = ProbePalette::of(ui.colours());
    const mb_core::Notation notation = view.notation();
    const std::size_t shown = state.device_index;
    const ProbeDevice& device = live.devices[shown];
    std::vector<std::string> labels;
    for (const auto& d : live.devices) labels.push_back(fmt::format("{} · {}", d.unit, d.name));

    ui.set_spacing({0, 0});
    const auto block = block_size(state.block_text);
    const bool clicked = header_band(ui, state, labels, block, p);
    if (state.device_index >= live.devices.size()) state.device_index = 0;
    if (clicked && block) {
        mb_engine::scanner::ScanSettings request{
            mb_engine::scanner::RangeScan{live.devices[state.device_index].unit, probe_span, *block}};
        view.sink.send(Command{Command::StartScan{std::move(request), connection}});
    }
    // A device picked this frame shows its own report from the next frame on.
    if (state.device_index != shown) return ui.ctx().request_repaint();
    if (device.backoff)
        return views::empty_notice(ui, icons::timer, fmt::format("Unit {} does not answer", device.unit),
                                   fmt::format("Every probe would cost {} ms of bus time. Bring it back first; the Bus "
                                               "tab shows its backoff.",
                                               live.timeout_ms));
    if (!live.findings)
        return views::empty_notice(ui, icons::list_ordered, "No probe yet",
                                   "Probe reads each table of this unit in blocks, so you see what the device "
                                   "really answers and what its map is missing.");
    const auto map = probe_map(view.store(), device);

    const auto frame = ui.allocate({ui.available_width(), 10 + strip::height + 4}, Sense::Hover);
    ui.child(Rect({frame.rect.min.x + 12, frame.rect.min.y + 10}, {frame.rect.max.x - 12, frame.rect.max.y - 4}),
             [&](Ui& area) { paint_strip(area, *live.findings, p, live.span, map.get(), notation); });
    bottom_rule(ui, frame.rect, p);
    result_line(ui, device, notation, p);

    const auto rows = probe_rows(*live.findings, map.get());
    std::optional<ProbeRow> add;
    findings_table(ui, rows, connection, device.unit, notation, p, add);
    if (add) add_to_map(view, device, *add, notation);
}

}  // namespace mb_ui::scan::ranges
