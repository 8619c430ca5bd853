// The trace list's two strips above the grid: the toolbar (service groups, Problems only, Pause
// and Follow), which changes the view state at once, and the status line that counts what is
// listed and kept and tells how the channel is secured.
#pragma once

#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>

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

}  // namespace opc_ui::trace
