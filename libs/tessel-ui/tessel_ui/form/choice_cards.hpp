// A framed, radio-style list of cards from which the user picks one: a radio mark, a title, a
// description under it and an optional small tag at the right. A disabled card is dimmed and
// cannot be picked. The caller owns the selection and applies a pick.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tessel_ui::form {

struct Choice {
    std::string description{};
    std::optional<std::string> note{};  // the tag at the card's right
    bool note_warning = false;        // the tag in the danger colours
    std::string title{};
    bool title_monospace = false;
    bool enabled = true;
};

// The index of the card picked this frame: an enabled card other than `selected`, clicked or
// activated from the keyboard. Cards are recorded as "choice-card:{index}".
std::optional<std::size_t> choice_cards(Ui& ui, std::span<const Choice> choices, std::optional<std::size_t> selected);

}  // namespace tessel_ui::form
