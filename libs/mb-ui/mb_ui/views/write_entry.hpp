// The Write section at the foot of the decode panel: whether this register can be written on this
// connection (and the notice that says why not), the "new value" field checked live as it is
// typed, the words and the exact RTU frame the write will send, and "Write…". Asking to write only
// sets the caller's flag; the device view confirms and sends.
#pragma once

#include <mb_ui/views/write_parse.hpp>

#include <mb_engine/profile.hpp>

#include <mb_core/map.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui::views::device {

// What the write entry keeps in the device view's state between frames. A map loaded again may put
// another register at an index: its field then starts afresh, so no text typed for one register
// (nor its parse) is shown or written for another.
struct WriteEntryMemory {
    std::map<std::size_t, std::string> edit_texts;  // register index -> the field's text
    std::set<std::size_t> edited;                   // indices whose text the user changed
    std::map<std::size_t, mb_core::Register> kept_for;  // register index -> the register its text is for
    struct ParseCache {
        std::size_t index = 0;
        std::string text;
        std::expected<ParsedWrite, std::string> result;
    };
    std::optional<ParseCache> parse_cache;
    std::optional<std::pair<std::string, std::size_t>> open_map_request;  // (map file, register index)
    bool open_simulator = false;
    bool field_focused = false;  // the field held the keyboard focus in the last frame
};

struct WriteEntryInput {
    const mb_engine::ConnectionProfile* profile = nullptr;
    std::uint8_t unit = 0;
    std::size_t register_index = 0;
    std::string_view map_file;
    WriteEntryMemory* memory = nullptr;  // none: the section is not drawn
    bool* write_requested = nullptr;     // set when the user asks to write
};

// Which Write section a register gets.
enum class WriteSection : std::uint8_t { None, ReadOnlyInMap, ReadOnlyConnection, Simulator, Entry };
WriteSection write_section(const mb_core::Register& reg, const mb_engine::ConnectionProfile& profile);

// The section header's caption: "FC05 · single coil", "FC06 · single register", "FC16 · 2 registers".
std::string write_caption(const mb_core::Register& reg, const std::expected<ParsedWrite, std::string>& parsed);

// The field's text this frame (filled once from the reading, then the user's) and the parse result,
// from the cache when register and text are unchanged. A text kept at this index for another
// register is dropped first.
const std::expected<ParsedWrite, std::string>& entry_parse(const mb_core::Register& reg, const WriteEntryInput& in,
                                                            std::span<const std::uint16_t> words);

// The preview line under the field, "raw -2 two's complement → 0xFFFE (65534)", in its pieces.
struct RawPiece {
    enum class Look : std::uint8_t { Caption, Value, Note, Words };  // secondary, strong mono, muted, hex mono
    std::string text;
    Look look = Look::Caption;
};
std::vector<RawPiece> raw_line(const ParsedWrite& parsed);

// Draws the section for `reg` with its last reading `words` (empty: none yet).
void write_entry(tessel_ui::Ui& ui, const mb_core::Register& reg, std::span<const std::uint16_t> words,
                 const WriteEntryInput& in);

}  // namespace mb_ui::views::device
