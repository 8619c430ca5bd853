/*
 * Turns a connection's colour text into an avatar colour and passes it, with the initials of the
 * connection's name, to the shared confirm field, whose match result and text-field response go
 * back to the caller unchanged.
 */
#include <mb_ui/writes/live_plant.hpp>

#include <hvx_core/initials.hpp>

#include <tessel_ui/widgets/confirm_field.hpp>

#include <charconv>

namespace mb_ui::writes {

tessel_ui::Colour avatar_colour(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return tessel_ui::Colour::rgb(0x6e7380);
    std::uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        const std::string_view pair = text.substr(static_cast<std::size_t>(i) * 2, 2);
        // The standard unsigned parse takes a leading "+"; from_chars does not, so it is skipped here.
        const std::string_view digits = pair.front() == '+' ? pair.substr(1) : pair;
        unsigned v = 0;
        // The whole pair has to parse: from_chars stops at the first character that is no digit,
        // so "4G" would pass as 4 without the end-pointer check. With it, "#2F4G+7" gives 0x2F,
        // 0x6E and 0x07.
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        channel[i] = (ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty()) ? static_cast<std::uint8_t>(v) : 0x6E;
    }
    return tessel_ui::Colour::from_unmultiplied(channel[0], channel[1], channel[2], 255);
}

LivePlantConfirm confirm_live_plant(tessel_ui::Ui& ui, std::string_view name, std::string_view colour_text,
                                    std::string_view expected, std::string& typed, bool take_focus) {
    auto [matches, field] = tessel_ui::widgets::confirm_field(ui, avatar_colour(colour_text), hvx_core::initials::initials(name),
                                                              name, "is a live plant", expected, typed, take_focus);
    return {matches, field};
}

}  // namespace mb_ui::writes
