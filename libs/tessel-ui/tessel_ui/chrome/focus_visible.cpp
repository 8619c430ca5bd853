/*
 * Reads the flag from the context's memory and returns a copy, keeping a stored false apart from
 * no flag at all.
 */
#include <tessel_ui/chrome/focus_visible.hpp>

namespace tessel_ui::chrome {

std::optional<bool> focus_visible(Context& ctx) {
    const bool* flag = ctx.memory().get<bool>(Id::global(focus_visible_key));
    if (!flag) return std::nullopt;
    return *flag;
}

}  // namespace tessel_ui::chrome
