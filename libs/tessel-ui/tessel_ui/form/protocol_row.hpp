// The row that picks a connection's protocol: the word "Protocol" (12 points, secondary text) in a
// box at least `label_min_width` wide, 10 points, the toolkit's segmented control with one segment
// per protocol and, while the connection is fixed (saved already), "fixed once saved" in 11 point
// muted text. The control is recorded as "protocol-row", the note as "protocol-fixed".
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace tessel_ui::form {

// One protocol as the caller offers it; which may be picked is the caller's decision.
struct ProtocolSegment {
    std::string_view label{};
    std::string_view glyph{};  // empty: a label alone
    std::uint8_t kind = 0;
    bool enabled = true;
};

struct ProtocolRowLook {
    float label_min_width = 84;
};

// `choice` becomes the kind of an enabled segment other than the current one clicked this frame.
void protocol_row(Ui& ui, std::span<const ProtocolSegment> segments, std::uint8_t& choice, bool fixed,
                  ProtocolRowLook look = {});

}  // namespace tessel_ui::form
