#include "frame/dialogs/import_list.hpp"

#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace halvex::frame {

namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using Status = ImportRowText::Status;

constexpr float import_list_max_height = 288;
constexpr float tick_row = 24;
constexpr float detail_row = 16;
constexpr float detail_inset = 24;
constexpr float row_spacing = 4;

tessel_ui::Colour status_colour(Status status, const tessel_ui::theme::Colours& c) {
    switch (status) {
    case Status::CantImport: return c.bad;
    case Status::NeedsAttention: return c.warn;
    default: return c.text_muted;
    }
}

// One entry: the tick box line and the detail line. True when the tick box was clicked.
bool import_row(Ui& ui, const ImportList& list, std::size_t i) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const ImportRowText text = import_row_text(list, i);
    const bool can_import = !list.entries[i].problem;
    bool clicked = false;
    const tessel_ui::IdScope scope{static_cast<int>(i)};
    ui.horizontal([&](Ui& line) {
        line.set_spacing({8, 0});
        bool ticked = list.selection.contains(i);
        clicked = tessel_ui::widgets::checkbox(line, ticked, text.label, FontId::proportional(12), tick_row, false,
                                               can_import)
                      .changed;
        const std::string_view word = status_word(text.status);
        if (word.empty()) return;
        const tessel_ui::Colour colour = status_colour(text.status, c);
        const tessel_ui::GalleyRef galley = line.fonts().layout(TextJob::simple(word, FontId::proportional(11), colour));
        const tessel_ui::Response at = line.allocate(galley->size, tessel_ui::Sense::Hover);
        line.painter().galley_in(at.rect.min, *galley, colour);
    });
    const float width = std::max(0.0f, ui.available_width() - detail_inset);
    const tessel_ui::GalleyRef detail =
        ui.fonts().layout(TextJob::simple(text.detail, FontId::monospace(11), c.text_muted, width));
    const tessel_ui::Response at =
        ui.allocate({ui.available_width(), std::max(detail_row, detail->size.y)}, tessel_ui::Sense::Hover);
    ui.painter().galley_in({at.rect.min.x + detail_inset, at.rect.min.y}, *detail, c.text_muted);
    return clicked;
}

}  // namespace

ImportRowText import_row_text(const ImportList& list, std::size_t row) {
    const ImportEntry& entry = list.entries[row];
    ImportRowText text;
    if (entry.problem) {
        text.label = "Can't import";
        text.status = Status::CantImport;
        text.detail = *entry.problem;
        return text;
    }
    const std::optional<ImportSource>& source = row < list.sources.size() ? list.sources[row] : std::nullopt;
    text.label = source ? fmt::format("{} · {}", entry.name, protocol_code(source->kind)) : entry.name;
    if (!source) return text;
    if (source->already_saved) text.status = Status::AlreadySaved;
    else if (source->note) text.status = Status::NeedsAttention;
    text.detail = source->note ? *source->note : source->summary;
    return text;
}

std::string_view status_word(Status status) {
    switch (status) {
    case Status::CantImport: return "can't import";
    case Status::AlreadySaved: return "already saved";
    case Status::NeedsAttention: return "needs attention";
    case Status::None: break;
    }
    return {};
}

float import_list_height(const ImportList& list) {
    // Known before the rows are drawn; a longer detail wraps and the area scrolls.
    const float rows = float(list.entries.size()) * (tick_row + detail_row + 2 * row_spacing);
    return std::min(import_list_max_height, rows);
}

void import_list(Ui& ui, ImportList& list) {
    const float height = import_list_height(list);
    std::optional<std::size_t> clicked;
    const tessel_ui::Response area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, "hvx-import-list");
    ui.child(area.rect, [&](Ui& inner) {
        tessel_ui::widgets::scroll_area(inner, "hvx-import-rows", [&](Ui& body) {
            body.set_spacing({8, row_spacing});
            for (std::size_t i = 0; i < list.entries.size(); ++i)
                if (import_row(body, list, i)) clicked = i;  // the last click of the frame counts
        });
    });
    if (!clicked || *clicked >= list.entries.size() || list.entries[*clicked].problem) return;
    if (!list.selection.erase(*clicked)) list.selection.insert(*clicked);
}

}  // namespace halvex::frame
