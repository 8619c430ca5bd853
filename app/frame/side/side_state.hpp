// The side panel's live state: the section it shows and whether it is shown. The settings remember
// both as the user leaves them ("side", "side_visible"): `show` and `hide` are the user's choices
// and keep those in step; `set_layout` is a layout the settings do not remember (a window too
// narrow to keep the panel, a start scene). Nothing else writes it, so the panel and the settings
// cannot drift apart.
#pragma once

#include "settings.hpp"

#include <halvex/records.hpp>

#include <string_view>

namespace halvex::frame {

// The side sections, as the settings store them: 0 "explorer", 1 "browse", 2 "project", 3 "certs",
// 4 "recordings", 5 "problems"; any other value counts as the problems section. A text the list does
// not hold reads as the explorer.
SideSection side_section_from_text(std::string_view text);
std::string_view side_section_text(SideSection section);

class SidePanelState {
public:
    SidePanelState() = default;
    // As the settings left it.
    explicit SidePanelState(const Settings& settings);

    SideSection section() const { return section_; }
    bool visible() const { return visible_; }
    bool shows(SideSection section) const { return visible_ && section_ == section; }

    // With `toggle`, the section already shown hides the panel; otherwise the section shows.
    void show(SideSection section, bool toggle, Settings& settings);
    void hide(Settings& settings);
    void set_layout(SideSection section, bool visible);

private:
    void remember(Settings& settings) const;

    SideSection section_ = SideSection::Explorer;
    bool visible_ = true;
};

}  // namespace halvex::frame
