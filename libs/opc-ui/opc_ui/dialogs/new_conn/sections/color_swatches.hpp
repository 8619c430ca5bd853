// The General section's colour swatches: the eight colours a connection may take, the form's colour
// ringed when it is one of them.
#pragma once

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>

namespace opc_ui::dialogs::new_conn::sections {

// `picked` becomes the palette text (form.hpp's `palette`) of the swatch clicked this frame; it is
// left alone otherwise. `current` is the form's colour text.
void color_swatches(tessel_ui::Ui& ui, std::string_view current, std::optional<std::string_view>& picked);

}  // namespace opc_ui::dialogs::new_conn::sections
