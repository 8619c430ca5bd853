/*
 * Translates side sections to and from their settings texts and holds which section the panel has
 * and whether it is visible. User choices change both fields and then copy them into the settings.
 * A temporary layout changes the fields alone, so the stored choice survives it.
 */
#include "frame/side/side_state.hpp"

#include <array>
#include <string>
#include <utility>

namespace halvex::frame {

namespace {
// Both conversions use the position here as the enum's value, so texts and enumerators must change
// together.
constexpr std::array<std::string_view, 6> section_texts{"explorer", "browse", "project", "certs", "recordings",
                                                        "problems"};
}

SideSection side_section_from_text(std::string_view text) {
    for (std::size_t i = 0; i < section_texts.size(); ++i)
        if (section_texts[i] == text) return SideSection(i);
    return SideSection::Explorer;
}

std::string_view side_section_text(SideSection section) {
    // A value past the known sections (a newer version's) counts as the problems section.
    const auto index = std::to_underlying(section);
    return index < section_texts.size() ? section_texts[index] : section_texts.back();
}

SidePanelState::SidePanelState(const Settings& settings)
    : section_(side_section_from_text(settings.side)), visible_(settings.side_visible) {}

void SidePanelState::show(SideSection section, bool toggle, Settings& settings) {
    // Hiding leaves section_ as it was, so the settings still name the last section beside
    // side_visible = false.
    if (toggle && shows(section)) {
        visible_ = false;
    } else {
        section_ = section;
        visible_ = true;
    }
    remember(settings);
}

void SidePanelState::hide(Settings& settings) {
    visible_ = false;
    remember(settings);
}

void SidePanelState::set_layout(SideSection section, bool visible) {
    section_ = section;
    visible_ = visible;
}

void SidePanelState::remember(Settings& settings) const {
    settings.side = std::string(side_section_text(section_));
    settings.side_visible = visible_;
}

}  // namespace halvex::frame
