// Whether keyboard focus is shown: focus rings are drawn only after the user navigated with the
// keyboard (arrow keys or Tab) and are hidden again by the next pointer press. The application shell
// keeps the flag in the context's widget memory at the start of every frame; widgets only read it.
#pragma once

#include <tessel_ui/context.hpp>

#include <optional>
#include <string_view>

namespace tessel_ui::chrome {

// The memory id text the flag is stored under.
inline constexpr std::string_view focus_visible_key = "tessel-ui-focus-visible";

// The stored flag, or nothing when none is stored (callers treat nothing as false).
std::optional<bool> focus_visible(Context& ctx);

}  // namespace tessel_ui::chrome
