// Serial line settings and register address texts as users type them and profiles hold them:
// read or refused without a crash; what is read is written as a text that reads back the same.
#include <mb_core/line_settings.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto line = mb_core::LineSettings::parse(9600, text)) {
        auto again = mb_core::LineSettings::parse(9600, line->fmt());
        if (!again || !(*again == *line)) std::abort();
    }
    using mb_core::Notation;
    using mb_core::RegisterKind;
    (void)mb_core::kind_from_modicon_digit(text);
    for (auto table : {RegisterKind::Coil, RegisterKind::Discrete, RegisterKind::Input, RegisterKind::Holding})
        for (auto notation : {Notation::ZeroBased, Notation::OneBased, Notation::Modicon}) {
            auto address = mb_core::parse_address(text, table, notation);
            if (!address) {
                (void)address.error().fmt();
                continue;
            }
            if (mb_core::parse_address(mb_core::format_address(*address, table, notation), table, notation) != address)
                std::abort();
        }
    return 0;
}
