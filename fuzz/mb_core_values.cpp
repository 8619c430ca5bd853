// Register words as a device sends them, read as every value type in every word order: decoding
// never fails, display text never holds a NUL, and a number that encodes reads back the same words.
#include <mb_core/value.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    mb_core::Register reg;
    const auto tag = static_cast<mb_core::ValueType::Tag>(data[0] % 14);
    reg.type = tag == mb_core::ValueType::Ascii ? mb_core::ValueType::ascii(data[1]) : mb_core::ValueType(tag);
    reg.order = static_cast<mb_core::WordOrder>(data[2] % 4);
    if (data[2] & 0x10) reg.scale = mb_core::Scale::mul(0.1);
    if (data[2] & 0x20) reg.bits = {"run", "", "alarm"};
    if (data[2] & 0x40) reg.enum_labels = {{0, "off"}, {1, "on"}};
    std::vector<std::uint16_t> words;
    for (std::size_t i = 3; i + 1 < size; i += 2) words.push_back(static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]));

    const auto shown = mb_core::value::format_value(reg, words);
    if (shown.text.find('\0') != std::string::npos) std::abort();
    (void)shown.raw.fmt();

    // Whole raw words of the unscaled integer types come back exactly.
    if (reg.scale.factor() == 1.0 && tag != mb_core::ValueType::F32 && tag != mb_core::ValueType::F64 &&
        tag != mb_core::ValueType::Bool && words.size() >= reg.word_count())
        if (const auto v = shown.eng.numeric(); v && std::fabs(*v) < 9007199254740992.0) {
            const auto again = mb_core::value::encode_value(reg, *v);
            if (!again) return 0;  // enum and bits of signed words may lie outside the encodable range
            const auto back = mb_core::value::format_value(reg, *again);
            if (back.eng.numeric() != v) std::abort();
        }
    return 0;
}
