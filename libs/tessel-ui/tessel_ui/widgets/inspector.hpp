// The inspector: a panel docked at the right edge of a view (at the bottom in a narrow window)
// with a resize handle on its inner edge, and the frame inside it (header, scrolling body, footer).
// Its width is one value for the whole application, kept in the context's widget memory.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace tessel_ui::widgets::inspector {

inline constexpr float default_width = 380;
inline constexpr float min_width = 280;
inline constexpr float max_width = 640;
// Window content widths up to this use the narrow layout (docked at the bottom).
inline constexpr float narrow_max_window_width = 960;

// The stored width, or nothing when none is stored.
std::optional<float> stored_width(Context& ctx);
// Stores `requested` (non-finite: 380; else clamped to 280..640 and rounded to a whole point) when
// it differs from the current width, and asks for a repaint then. Returns the resulting width.
float width(Context& ctx, float requested);
// The width to use this frame: during a drag of the handle the dragged width (not stored), else
// the stored width, else 380.
float drag_handle(Context& ctx);
// Whether the window is narrow enough for the inspector to dock at the bottom.
bool is_narrow(const Context& ctx);

// The docked panel with its handle, drawn in the ui's available rectangle; `content` draws into
// the panel (usually through `frame`). Returns the rectangle left for the view.
Rect panel(Ui& ui, Id panel_id, const std::function<void(Ui&)>& content);

struct Header {
    std::string_view title;
    std::optional<std::string_view> subtitle;
    std::optional<std::string_view> copy_text;  // shows the copy button
};

struct FrameOutput {
    bool copied = false;  // the copy button put the copy text on the clipboard
};

// The header, the scrolling body and the optional footer inside the panel `panel_id` gave.
FrameOutput frame(Ui& ui, Id panel_id, const Header& header, const std::function<void(Ui&)>& body,
                  const std::function<void(Ui&)>& footer = nullptr);

}  // namespace tessel_ui::widgets::inspector
