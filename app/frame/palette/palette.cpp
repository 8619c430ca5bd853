// The command palette: its entries, a snapshot taken each time it opens, and the palette drawn by
// the dialog layer from that snapshot with the widget library's palette.
#include "frame/app.hpp"
#include "frame/palette/palette_entries.hpp"
#include "frame/slots.hpp"

#include "model/lookups.hpp"

#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/palette.hpp>

namespace halvex::frame {

namespace widget = tessel_ui::widgets::palette;

void refresh_palette(PaletteState& state, const App& app) {
    PaletteInputs in;
    in.registry = &app.registry();
    in.project = &app.project();
    in.active = model::active_connection(app.registry(), app.strip());
    in.recording = app.recording().has_value();
    in.dark = app.dark();
    PaletteEntries entries = palette_entries(in);
    state.rows = std::move(entries.rows);
    state.actions = std::move(entries.actions);
}

namespace {

// The widget's record lives in the toolkit's memory from one opening to the next.
const tessel_ui::Id palette_memory = tessel_ui::Id::global("hvx-palette");

widget::Palette configured() {
    widget::Palette p;
    p.hint = "Devices, registers, nodes, topics, tags, actions";
    p.idle_sections = {"Actions", "Problems", "Connections"};
    p.inline_sections = {"Actions"};
    p.empty_text = "Nothing matches \u201c{}\u201d in this project.";
    p.per_section = 6;
    return p;
}

// The widget's items from the snapshot; a connection's entry shows the connection's letter tile.
std::vector<widget::PaletteItem> items_of(const PaletteState& state, const Registry& registry) {
    std::vector<widget::PaletteItem> items;
    items.reserve(state.rows.size());
    for (std::size_t i = 0; i < state.rows.size(); ++i) {
        const PaletteRow& row = state.rows[i];
        widget::PaletteItem item(std::string(row.group), std::string(row.glyph), row.title, row.subtitle,
                                 row.shortcut ? std::string(*row.shortcut) : std::string());
        if (row.swatch) item.dot = tessel_ui::Colour::argb(*row.swatch);
        item.mono = row.title_flag;
        if (i < state.actions.size())
            if (const std::optional<ConnectionChip> chip = entry_chip(registry, state.actions[i]))
                item.marker = widget::Marker{tessel_ui::Colour::argb(chip->colour), chip->initials};
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

void palette(PaletteState& state, const Registry& registry, std::vector<AppAction>& out, tessel_ui::Ui& ui) {
    tessel_ui::Context& ctx = ui.ctx();
    tessel_ui::Memory& memory = ctx.memory();
    widget::Palette* record = memory.get<widget::Palette>(palette_memory);
    if (!record) {
        memory.put(palette_memory, configured());
        record = memory.get<widget::Palette>(palette_memory);
    }
    if (state.focus || !record->open) {
        // A fresh opening: the new snapshot, the query it opened with, the first row.
        record->open_with(items_of(state, registry), state.query);
        state.focus = false;
    }
    const std::optional<std::size_t> chosen = widget::show(ctx, *record);
    state.query = record->query;
    state.selected = record->selected;
    if (!record->open) out.push_back(act::TogglePalette{});  // closed by Escape, the backdrop or a choice
    if (chosen && *chosen < state.actions.size()) out.push_back(state.actions[*chosen]);
}

}  // namespace halvex::frame
