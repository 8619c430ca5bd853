/*
 * Draws the two bars of a register table: the header with the table strip, the unit and range
 * fields and the polling tools, and the status line with counts, timing, export button and
 * notation picker. Both measure their parts with the current fonts, let a pure function
 * (header_mode, status_level) turn the widths into a level, then draw what that level allows.
 * Clicks on Poll, Read now and Export are returned to the caller, while a new interval or notation
 * leaves through the host's sink. A table choice is written straight into the tab's state.
 */
#include <mb_ui/device/header.hpp>

#include <mb_ui/device/export.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/fields.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/select.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::device {
namespace {

namespace icons = tessel_ui::icons;
using mb_core::RegisterKind;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Room for the unit and range fields with an 8 gap before each: 92 and 140 wide, or 72 and 96 in
// the small form. header_strip draws with the same numbers, so change them together.
constexpr float reserve_large = 8 + 92 + 8 + 140;
constexpr float reserve_small = 8 + 72 + 8 + 96;
constexpr float select_width = 104;

float text_width(Ui& ui, std::string_view text, FontId font) {
    return ui.fonts().layout(TextJob::simple(text, font, ui.colours().text))->size.x;
}

std::string_view table_noun(RegisterKind kind) {
    switch (kind) {
        case RegisterKind::Coil: return "coils";
        case RegisterKind::Discrete: return "discrete inputs";
        default: return "registers";
    }
}

}  // namespace

// Coil has no short label, so the compact strip and its measurement both fall back to "Coils" for
// it.
std::array<KindTab, 4> kind_tabs(const MapFacts& facts) {
    std::array<KindTab, 4> tabs{{
        {RegisterKind::Holding, "HR", "Holding", "Holding registers · FC03", {}},
        {RegisterKind::Input, "IR", "Input", "Input registers · FC04", {}},
        {RegisterKind::Coil, std::nullopt, "Coils", "Coils · FC01", {}},
        {RegisterKind::Discrete, "DI", "Discrete", "Discrete inputs · FC02", {}},
    }};
    for (auto& t : tabs) t.count = std::to_string(facts.count(t.kind));
    return tabs;
}

// Picks the richest layout that fits: 0 has everything labelled, 1 turns the buttons into icons, 2
// shortens the tabs and fields, 3 drops the fields, 4 keeps just the tabs of tables with
// registers, 5 splits the header into two rows. With middle 300 and tools of 308 labelled or 184
// as icons, mode 0 needs 300 + 248 + 308 = 856 and mode 1 needs 732; a page 800 wide leaves 776
// after the side insets, hence mode 1. The tests run from widest to narrowest and the first match
// wins.
HeaderMode header_mode(float page_width, const HeaderWidths& w, bool simulator) {
    const float W = page_width - 24;
    // A simulator has no tools to draw, so their width is not counted and mode 1, which differs
    // from 0 just in the buttons, is never chosen.
    if (simulator) {
        if (W >= w.middle + reserve_large) return 0;
        if (W >= w.compact + reserve_small) return 2;
        if (W >= w.compact) return 3;
        if (W >= w.non_empty) return 4;
        return 5;
    }
    // The 24 is three gaps of 8: two between the tools and one between them and the strip, as
    // header_strip lays them out.
    const float labelled = w.poll_labelled + select_width + w.read_labelled + 24;
    const float icons_only = w.poll_icon + select_width + w.read_icon + 24;
    if (W >= w.middle + reserve_large + labelled) return 0;
    if (W >= w.middle + reserve_large + icons_only) return 1;
    if (W >= w.compact + reserve_small + icons_only) return 2;
    if (W >= w.compact + icons_only) return 3;
    if (W >= w.non_empty + icons_only) return 4;
    return 5;
}

// Each level gives up one more thing: 1 the export button's label, 2 the time, 3 the reply, 4 the
// plan, 5 the notation chip. With count 60, plan 150, reply 50, time 70, chip 80 and a labelled
// button of 110, level 0 needs 544, level 1 needs 458 and level 2 needs 388. A row 500 wide leaves
// 478 after the insets and gets level 1.
std::uint8_t status_level(float row_width, const StatusWidths& w) {
    const float A = row_width - 22;
    const float c = w.count, p = w.plan, r = w.reply, t = w.time, h = w.chip;
    if (A >= w.export_labelled + 8 + (t + r + p + c + 16 + h)) return 0;
    if (A >= t + r + p + c + 16 + h + 32) return 1;
    if (A >= r + p + c + 16 + h + 32) return 2;
    if (A >= p + c + 16 + h + 32) return 3;
    if (A >= c + 16 + h + 32) return 4;
    return 5;
}

// Microseconds are rounded up, so 1200 shows as 2 ms and a reply faster than a millisecond shows
// as 1 ms, not 0. The cast widens the value before 999 is added.
std::string reply_text(const mb_engine::model::UnitModel& unit) {
    if (std::holds_alternative<mb_engine::model::UnitStatus::NotAnswering>(unit.status.value)) return "no reply";
    return fmt::format("{} ms", (std::uint64_t(unit.latency_last) + 999) / 1000);
}

// The reading carries an engine timestamp, not a wall-clock one, so its age is taken on the
// engine's clock and subtracted from local time. At local second 100000 an age of 20000 leaves
// 80000, shown as 22:13:20.
std::string reading_clock(std::int64_t local_now_secs, std::uint64_t engine_now_us, std::uint64_t reading_us) {
    // A reading stamped later than the given engine time counts as age 0; the unsigned subtraction
    // would otherwise wrap to a huge age.
    const std::int64_t age = engine_now_us > reading_us ? std::int64_t((engine_now_us - reading_us) / 1'000'000) : 0;
    std::int64_t t = (local_now_secs - age) % 86400;
    // The remainder of a negative number is negative in C++, so -20 becomes 86380, which is
    // 23:59:40.
    if (t < 0) t += 86400;
    return fmt::format("{:02}:{:02}:{:02}", t / 3600, t / 60 % 60, t % 60);
}

std::string_view notation_name(mb_core::Notation notation) { return views::notation_name(notation); }

// An interval outside the four presets is appended as a fifth entry and selected, so the select
// can show what is really set: 10000 adds "10 s" and 1500 adds "1500 ms". texts and ms must stay
// parallel, since the picked index is looked up in ms.
IntervalChoices interval_choices(std::uint32_t interval_ms) {
    IntervalChoices c{{"250 ms", "1 s", "2 s", "5 s"}, {250, 1000, 2000, 5000}, 1};
    const auto at = std::find(c.ms.begin(), c.ms.end(), interval_ms);
    if (at != c.ms.end()) {
        c.selected = std::size_t(at - c.ms.begin());
        return c;
    }
    c.texts.push_back(interval_ms % 1000 == 0 ? fmt::format("{} s", interval_ms / 1000) : fmt::format("{} ms", interval_ms));
    c.ms.push_back(interval_ms);
    c.selected = 4;
    return c;
}

// The saved profile wins over the engine's value: first the unit's own interval, then its
// connection's. The engine's value is used when the connection is not saved or has no such unit.
std::uint32_t saved_interval(const plugin::ViewCtx& host, std::string_view connection, std::uint8_t unit,
                             std::uint32_t engine_interval_ms) {
    const auto* saved = host.saved(connection);
    if (!saved) return engine_interval_ms;
    for (const auto& d : saved->devices)
        if (d.unit == unit) return d.interval_ms.value_or(saved->interval_ms);
    return engine_interval_ms;
}

// Saves first and tells the running engine only once the save has succeeded, so a failed save
// leaves the engine's interval as it was and shows a toast. A unit missing from the profile ends
// the call with nothing saved or sent.
void pick_interval(plugin::ViewCtx& host, const mb_engine::ConnectionProfile& running, std::uint8_t unit, std::uint32_t ms) {
    const auto* saved = host.saved(running.id);
    // Starts from the saved profile where there is one, so that the save does not overwrite it
    // with the running one.
    mb_engine::ConnectionProfile copy = saved ? *saved : running;
    auto device = std::find_if(copy.devices.begin(), copy.devices.end(), [&](const auto& d) { return d.unit == unit; });
    if (device == copy.devices.end()) return;
    device->interval_ms = ms;
    // The callback holds its own copies of id, unit and ms and uses the view context it is handed,
    // so it does not depend on this call's locals.
    host.sink.save_connection(copy, [id = copy.id, unit, ms](const hvx_core::Status& stored, plugin::ViewCtx& view) {
        if (!stored) return view.sink.toast("Interval not saved", stored.error(), icons::x_circle);
        view.sink.send({mb_engine::engine::Command::SetUnitInterval{unit, ms, id}});
    });
}

namespace {

tessel_ui::widgets::ButtonSpec poll_spec(bool polling, bool icon_only) {
    tessel_ui::widgets::ButtonSpec s;
    s.icon = polling ? icons::pause : icons::play;
    s.label = polling ? "Pause" : "Poll";
    s.kind = polling ? tessel_ui::widgets::ButtonKind::Default : tessel_ui::widgets::ButtonKind::Primary;
    s.icon_only = icon_only;
    return s;
}

tessel_ui::widgets::ButtonSpec read_spec(bool icon_only) {
    tessel_ui::widgets::ButtonSpec s;
    s.icon = icons::refresh_cw;
    s.shortcut = "⏎";
    s.label = "Read now";
    s.kind = tessel_ui::widgets::ButtonKind::Primary;
    s.icon_only = icon_only;
    return s;
}

struct Strip {
    std::span<const KindTab> tabs;
    bool compact = false;
};

// A new choice goes to `table`, so the caller sees it at once, and to page.table, so it is
// remembered. The selection goes back to 0 because the old one belonged to the table just left.
void kind_strip(Ui& ui, const Strip& strip, RegisterKind& table, DeviceTab& tab) {
    std::vector<tessel_ui::widgets::seg::Segment<RegisterKind>> segments;
    for (const auto& t : strip.tabs) {
        tessel_ui::widgets::seg::Segment<RegisterKind> s;
        s.label = strip.compact ? t.short_label.value_or(t.middle_label) : t.middle_label;
        s.count = t.count;
        s.tooltip = t.full_label;
        s.value = t.kind;
        segments.push_back(std::move(s));
    }
    RegisterKind chosen = table;
    tessel_ui::widgets::seg::show<RegisterKind>(ui, segments, chosen);
    if (chosen != table) {
        table = chosen;
        tab.page.table = chosen;
        tab.view.selected = 0;
    }
}

}  // namespace

// One header row's content: the kind strip with the unit and range chips on the left, the interval
// select and the two buttons at the right end.
void header_strip(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind& table,
                  const Strip& strip, HeaderMode mode, bool draw_strip, bool draw_tools, HeaderClicks& out) {
    const bool simulator = dev.profile.transport.is_simulator();
    const bool icon_only = mode != 0;
    const auto poll = poll_spec(ctx.host.polling(), icon_only);
    const auto read = read_spec(icon_only);
    const float tools_width =
        simulator ? 0 : select_width + tessel_ui::widgets::button_width(ui, poll) + tessel_ui::widgets::button_width(ui, read) + 16;
    const Rect area = ui.max_rect();
    if (draw_strip) {
        // Clamped so that tools wider than the row leave an empty strip area instead of one with a
        // negative width.
        const Rect left(area.min, {std::max(area.min.x, area.max.x - (draw_tools ? tools_width + 8 : 0)), area.max.y});
        ui.child(left, ui.make_id("strip"), [&](Ui& inner) {
            inner.horizontal([&](Ui& row) {
                row.set_spacing({8, 0});
                kind_strip(row, strip, table, tab);
                if (mode > 2) return;
                const bool small = mode == 2;
                views::caption_field(row, "unit", std::to_string(dev.unit.unit), small ? 72 : 92, true);
                // The tools have their own part of the row, so the range takes what is left of this one.
                const float width = std::max(small ? 96.0f : 140.0f, row.available_width());
                views::caption_field(row, "range", tab.page.rows.ranges_text, width, false);
            });
        });
    }
    if (!draw_tools || simulator) return;
    const Rect right({std::max(area.min.x, area.max.x - tools_width), area.min.y}, area.max);
    ui.child(right, ui.make_id("tools"), [&](Ui& inner) {
        // Laid out from the right edge, so the code order is the reverse of what is seen: Read now
        // is rightmost, then Poll, then the interval select.
        inner.right_to_left([&](Ui& row) {
            row.set_spacing({8, 0});
            out.read = tessel_ui::widgets::button(row, read).clicked || out.read;
            out.poll = tessel_ui::widgets::button(row, poll).clicked || out.poll;
            const std::uint32_t current =
                saved_interval(ctx.host, dev.profile.id, dev.unit.unit, dev.unit.interval_ms);
            auto choices = interval_choices(current);
            std::size_t selected = choices.selected;
            // Choosing the interval already in force does nothing, which spares a save and an
            // engine command.
            if (tessel_ui::widgets::select(row, "every", std::span<const std::string>(choices.texts), selected, select_width) &&
                selected < choices.ms.size() && choices.ms[selected] != current)
                pick_interval(ctx.host, dev.profile, dev.unit.unit, choices.ms[selected]);
        });
    });
}

// The widths are measured with the same labels, counts and button specs that are drawn later; a
// change to one side without the other makes header_mode choose a layout that does not fit.
HeaderClicks draw_header(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind& table) {
    if (tab.page.facts.map != &dev.map) tab.page.facts = MapFacts::of(dev.map);
    const auto tabs = kind_tabs(tab.page.facts);
    auto& fonts = ui.fonts();
    const auto& c = ui.colours();
    HeaderWidths w;
    float sum_middle = 0, sum_compact = 0, sum_non_empty = 0;
    std::size_t non_empty = 0;
    for (const auto& t : tabs) {
        tessel_ui::widgets::seg::Segment<RegisterKind> s;
        s.count = t.count;
        s.label = t.middle_label;
        sum_middle += tessel_ui::widgets::seg::chip_layout(fonts, s, c.text, c.text_muted).width;
        s.label = t.short_label.value_or(t.middle_label);
        const float compact = tessel_ui::widgets::seg::chip_layout(fonts, s, c.text, c.text_muted).width;
        sum_compact += compact;
        if (t.non_empty()) {
            sum_non_empty += compact;
            ++non_empty;
        }
    }
    w.middle = sum_middle + 10;
    w.compact = sum_compact + 10;
    // A gap of 2 between neighbouring chips plus 4 around them; for four chips that is 6 + 4, the
    // 10 added above. The test keeps the unsigned subtraction from wrapping when no table has
    // registers.
    w.non_empty = sum_non_empty + 2 * float(non_empty > 0 ? non_empty - 1 : 0) + 4;
    w.poll_labelled = tessel_ui::widgets::button_width(ui, poll_spec(ctx.host.polling(), false));
    w.read_labelled = tessel_ui::widgets::button_width(ui, read_spec(false));
    w.poll_icon = tessel_ui::widgets::button_width(ui, poll_spec(ctx.host.polling(), true));
    w.read_icon = tessel_ui::widgets::button_width(ui, read_spec(true));
    const bool simulator = dev.profile.transport.is_simulator();
    const float page_width = ui.available_width();
    const HeaderMode mode = header_mode(page_width, w, simulator);

    std::vector<KindTab> shown;
    // In mode 5 the strip has a row to itself, so the empty tables come back as long as the
    // compact strip fits that row.
    const bool only_non_empty = mode == 4 || (mode == 5 && w.compact > page_width - 24);
    for (const auto& t : tabs)
        if (!only_non_empty || t.non_empty()) shown.push_back(t);
    const Strip strip{shown, mode >= 2};

    HeaderClicks out;
    const auto draw_row = [&](float height, bool draw_strip, bool draw_tools, std::string_view id) {
        const auto r = ui.allocate({page_width, height}, tessel_ui::Sense::Hover, id);
        const Rect content({r.rect.min.x + 12, r.rect.min.y}, {r.rect.max.x - 12, r.rect.max.y - 1});
        const Rect band({content.min.x, content.centre().y - 15}, {content.max.x, content.centre().y + 15});
        ui.child(band, ui.make_id(id), [&](Ui& inner) {
            header_strip(inner, ctx, dev, tab, table, strip, mode, draw_strip, draw_tools, out);
        });
        ui.painter().hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, {1, c.border});
    };
    if (mode < 5) {
        draw_row(46, true, true, "device-header");
    } else {
        draw_row(40, true, false, "device-header");
        draw_row(40, false, true, "device-header-tools");
    }
    return out;
}

// Text is painted from the left with a moving x, while the button and chip are laid out from the
// right in a child area. Nothing stops the two from overlapping except the level, so a new item
// has to be added to status_level as well. Returns whether Export was clicked.
bool draw_status_line(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, const RegisterRows& rows, RegisterKind table) {
    const auto& c = ui.colours();
    auto& fonts = ui.fonts();
    const FontId body = FontId::proportional(12);
    const FontId semibold{12, FontFamily::InterSemibold};
    const FontId mono = FontId::monospace(12);

    const std::string count = std::to_string(rows.rows.size());
    const std::string_view noun = table_noun(table);
    const std::string plan = fmt::format("{} · limit {}", rows.plan_text, dev.map.max_per_read);
    const std::string reply = reply_text(dev.unit);
    const std::string time =
        rows.newest ? reading_clock(local_now_secs(), mb_engine::shared::engine_now_us(), rows.newest) : std::string();
    const std::string_view notation = notation_name(ctx.host.notation());

    tessel_ui::widgets::ButtonSpec exp;
    exp.icon = icons::download;
    exp.label = "Export CSV";
    exp.small = true;
    StatusWidths w;
    w.count = text_width(ui, count, semibold) + 4 + text_width(ui, noun, body);
    w.plan = text_width(ui, plan, body) + 12;
    w.reply = text_width(ui, reply, body) + 12;
    // With no reading yet the time is empty and takes no width, so it cannot push the line to a
    // lower level.
    w.time = time.empty() ? 0 : text_width(ui, time, mono) + 12;
    const float name_width = text_width(ui, notation, FontId::proportional(11));
    w.chip = name_width + 16 + 30;
    w.export_labelled = tessel_ui::widgets::button_width(ui, exp);

    const float width = ui.available_width();
    const std::uint8_t level = status_level(width, w);
    const auto r = ui.allocate({width, 32}, tessel_ui::Sense::Hover, "device-status");
    const Rect content({r.rect.min.x + 12, r.rect.min.y}, {r.rect.max.x - 10, r.rect.max.y - 1});
    const auto painter = ui.painter();
    const float mid = content.centre().y;
    float x = content.min.x;
    const auto put = [&](std::string_view text, FontId font, tessel_ui::Colour colour, float gap_after) {
        const auto g = fonts.layout(TextJob::simple(text, font, colour));
        painter.galley({x, mid - g->size.y / 2}, *g, colour);
        x += g->size.x + gap_after;
    };
    put(count, semibold, c.text, 4);
    put(noun, body, c.text_secondary, 12);
    if (level <= 3) put(plan, body, c.text_secondary, 12);
    if (level <= 2) put(reply, body, c.text_secondary, 12);
    if (level <= 1 && !time.empty()) put(time, mono, c.text_muted, 12);

    bool clicked = false;
    // Set after the measuring above, which needs the labelled width.
    exp.icon_only = level != 0;
    ui.child(content, ui.make_id("status-right"), [&](Ui& inner) {
        inner.right_to_left([&](Ui& row) {
            row.set_spacing({8, 0});
            clicked = tessel_ui::widgets::button(row, exp).clicked;
            if (level >= 5) return;
            const float chip_w = name_width + 30;
            const auto chip = row.allocate({chip_w, 22}, tessel_ui::Sense::Click, "notation-chip");
            const auto p = row.painter();
            p.rect(chip.rect, 4, c.panel, {1, chip.hovered ? c.field_border : c.border});
            const auto name = fonts.layout(TextJob::simple(notation, FontId::proportional(11), c.text_secondary));
            p.galley({chip.rect.min.x + 7, chip.rect.centre().y - name->size.y / 2}, *name, c.text_secondary);
            p.glyph({chip.rect.max.x - 11, chip.rect.centre().y}, 12, icons::chevron_down, c.text_secondary);
            const ImGuiID popup_id = row.make_id("notation-popup");
            tessel_ui::popup::toggle(row, chip, popup_id);
            const auto current = std::uint8_t(ctx.host.notation());
            // Moves the popup up by 28 for each option before the current one, to bring the
            // current option over the chip; for the third option the top sits 75 above the chip's
            // centre.
            const ImVec2 at{chip.rect.min.x - 1, chip.rect.centre().y - 19 - 28.0f * current};
            tessel_ui::popup::show_at(row, popup_id, at, tessel_ui::popup::frame(c), [&](Ui& menu) {
                // The loop relies on Notation having the values 0 to 2; a further notation would
                // need a higher bound to appear in the menu.
                for (std::uint8_t n = 0; n < 3; ++n) {
                    const auto option = mb_core::Notation(n);
                    const auto pick = tessel_ui::widgets::select_option(menu, notation_name(option), n == current);
                    if (tessel_ui::popup::chosen(pick) && n != current)
                        ctx.host.sink.queue({plugin::ModbusAction::SetNotation{option}});
                }
            });
        });
    });
    painter.hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, {1, c.border});
    return clicked;
}

}  // namespace mb_ui::device
