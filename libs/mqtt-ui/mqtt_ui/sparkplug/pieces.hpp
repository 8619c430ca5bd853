// Small drawing pieces the Sparkplug inspectors, the host application pane and the topic detail
// share: the topic line at the top of a pane, the text of an online state, the Rebirth, Show and
// "Show topic" pills, the caption rows under an inspector's header, and the highlight test of the
// edge node's sequence table.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace mqtt_ui::sparkplug {

// The topic in 12 pt monospace in the secondary colour, wrapped inside 12 points at either side,
// 6 above and 2 below.
tessel_ui::Response topic_line(tessel_ui::Ui& ui, std::string_view topic);

// "● Online" in the success colour, else "☠ Dead" in the warning colour, else "Offline" in the
// secondary colour; 12 pt. Online wins over dead.
tessel_ui::TextJob state_text(bool online, bool dead, const tessel_ui::theme::Colours& colours);

// "Rebirth {node}…" with the repeat glyph; a click sets `flag`.
tessel_ui::Response rebirth_pill(tessel_ui::Ui& ui, std::string_view node, bool& flag);
// "Show" in the dead-device banner; a click sets `flag`.
tessel_ui::Response show_cell(bool& flag, tessel_ui::Ui& ui);

// A caption row under an inspector's header: one line, items 12 apart, inset like the rows below.
void caption_row(tessel_ui::Ui& ui, const std::function<void(tessel_ui::Ui&)>& items);

// The edge node and device inspector's caption: "Sparkplug B · spBv1.0" and `text` (the metric
// count), both 11 pt in the muted colour, the second in monospace.
void namespace_caption(tessel_ui::Ui& ui, std::string_view text);

// Whether row `index` of the sequence table is drawn highlighted: its packet carries a gap mark.
// An index past the rows is not.
bool sequence_row_highlighted(std::span<const mqtt_engine::PacketRecord* const> rows, std::size_t index);

}  // namespace mqtt_ui::sparkplug
