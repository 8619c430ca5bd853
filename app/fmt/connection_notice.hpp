// One line of advice about a connection, as a protocol reports it and the explorer shows it under
// the connection's row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvex {

struct ConnectionNotice {
    std::string text;                    // the sentence ("Not connected")
    std::optional<std::string> label;    // a status word, or the caption of the notice's button
    std::optional<std::string> command;  // what the button hands back to the protocol's run_command
    std::string icon;                    // one icon-font glyph
    std::uint8_t level = 0;              // the tone, 0 to 5; 0 is neutral

    bool operator==(const ConnectionNotice&) const = default;
};

}  // namespace halvex
