// The trace list's two strips above the grid: the toolbar (service groups, Problems only, Pause
// and Follow), which changes the view state at once, and the status line that counts what is
// listed and kept and tells how the channel is secured. Also how wide one item of a segmented
// filter control is, which the other OPC UA toolbars measure the same way.
#pragma once

#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::trace {

// How the toolbar fits its width: everything labelled; the toggles as glyphs only; and also the
// segmented control compact.
enum class ToolbarFit : std::uint8_t { Full, Glyphs, Compact };

struct ToolbarWidths {
    float seg = 0;       // the segmented control's full width, 0 without one
    float problems = 0;  // the labelled toggles
    float pause = 0;
};

ToolbarFit toolbar_fit(const ToolbarWidths& widths, float available);

void toolbar(tessel_ui::Ui& ui, TraceStore& store, TraceViewState& state, bool has_subscription,
             const std::array<std::uint64_t, 3>& counts);

void status_line(tessel_ui::Ui& ui, const TraceStore& store, const TraceViewState& state,
                 std::optional<opc_engine::SubId> subscription, std::size_t listed);

// How wide one item of a segmented filter control in an OPC UA toolbar is, measured before the
// toolbar chooses its layout: full, or compact with less padding and short labels.
struct FilterItem {
    std::optional<std::string> icon;         // one glyph of the "icons" family
    std::optional<std::string> short_label;  // used when compact
    std::optional<std::string> badge;        // a count or short text after the label
    std::string label;
};

struct ItemLayout {
    tessel_ui::GalleyRef label;
    tessel_ui::GalleyRef badge;  // null without a badge
    float width = 0;
};

// The label at 13 px in the strong text colour and the badge at 13 px in the muted one. Compact:
// 16 px padding instead of 20, and the short label, or no label beside an icon.
ItemLayout item_label_width(tessel_ui::Ui& ui, const FilterItem& item, bool compact, const tessel_ui::theme::Colours& colours);

}  // namespace opc_ui::trace
