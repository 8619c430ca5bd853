// How wide one item of a segmented filter control in an OPC UA toolbar is, measured before the
// toolbar chooses its layout: full, or compact with less padding and short labels.
#pragma once

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>

namespace opc_ui::trace {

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
