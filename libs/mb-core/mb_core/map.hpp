// The register map model: which addresses of which Modbus table hold what, how raw words become
// an engineering value, what may be written, and when a reading is not valid. Plain values,
// copied and compared as values; a parsed map may be shared read-only.
#pragma once

#include <hvx_core/result.hpp>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mb_core {

// The Modbus table of a register.
enum class RegisterKind : std::uint8_t { Coil, Discrete, Input, Holding };

// The function code that reads the table: 1, 2, 4, 3 for coil, discrete, input, holding.
std::uint8_t read_function(RegisterKind kind);
// "coil", "discrete", "input", "holding".
std::string_view kind_text(RegisterKind kind);

// How the raw words of a register are read.
struct ValueType {
    enum class Tag : std::uint8_t { Bool, I16, U16, I32, U32, F32, I64, U64, F64, Bits, Enum, TimeOfDay, Bcd16, Ascii };
    using enum Tag;

    Tag tag = U16;
    std::uint8_t len = 0;  // characters of an Ascii value; 0 for every other tag

    constexpr ValueType() = default;
    constexpr ValueType(Tag t) : tag(t) {}  // NOLINT(google-explicit-constructor): ValueType::F32 reads as a type
    static constexpr ValueType ascii(std::uint8_t characters) {
        ValueType v(Ascii);
        v.len = characters;
        return v;
    }

    // Words of the value: 1, 2 or 4, and (len + 1) / 2 but at least 1 for Ascii.
    unsigned word_count() const;
    // "int16", "float32", "ascii:20".
    std::string fmt() const;
    // The texts above and their aliases, ignoring case and surrounding white space ("u16", "Float",
    // "ascii: 8"). The error carries the trimmed text as typed.
    static std::expected<ValueType, std::string> parse(std::string_view text);

    friend bool operator==(const ValueType& a, const ValueType& b) {
        return a.tag == b.tag && (a.tag != Ascii || a.len == b.len);
    }
};

// "unknown data type "x" (int16, uint16, ...)": the message for a type text `ValueType::parse`
// refused, given that text.
std::string value_type_error(std::string_view text);

// Order of the words and bytes of a multi-word value; A is the most significant byte.
enum class WordOrder : std::uint8_t { ABCD, CDAB, BADC, DCBA };
std::string_view order_text(WordOrder order);

// Scale applied to the raw number: multiply by a factor or divide by a divisor.
struct Scale {
    enum class Op : std::uint8_t { Mul, Div };
    Op op = Op::Mul;
    double value = 1.0;  // the factor of Mul, the divisor of Div

    static Scale mul(double factor) { return {Op::Mul, factor}; }
    static Scale div(double divisor) { return {Op::Div, divisor}; }

    // The factor, or 1 / divisor. Exactly 1.0 counts as no scale.
    double factor() const;
    // "×0.1", "÷10": the number in its shortest plain decimal form.
    std::string fmt() const;

    friend bool operator==(const Scale&, const Scale&) = default;
};

// One bit of a register: bit 0 is the least significant bit of the 16-bit word.
struct BitRef {
    std::uint16_t address = 0;
    std::uint8_t bit = 0;

    // Bit numbers of 16 and more never read as set.
    bool is_set(std::uint16_t word) const { return bit < 16 && ((word >> bit) & 1) != 0; }

    friend bool operator==(const BitRef&, const BitRef&) = default;
};

struct Register {
    std::uint16_t address = 0;  // protocol address of the first bit or word
    std::string name;
    std::string label;
    RegisterKind kind = RegisterKind::Holding;
    ValueType type;
    WordOrder order = WordOrder::ABCD;
    Scale scale;
    double offset = 0.0;  // engineering value = raw × factor + offset
    std::string unit;
    bool writable = false;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    std::optional<std::pair<double, double>> accepts;  // low, high
    std::vector<std::string> bits;                     // entry i names bit i
    std::map<std::int64_t, std::string> enum_labels;   // the "enum" labels, by value
    std::vector<std::int64_t> sentinel;                // raw values that mean "no valid reading"
    std::optional<BitRef> invalid_when;
    std::optional<std::string> group;
    std::optional<std::string> note;

    // Addresses the register occupies in its table: 1 for coils and discrete inputs, else the
    // type's word count.
    unsigned word_count() const;

    // The register as a JSON object with alphabetically ordered keys, with the omissions and value
    // forms of the map file; a number that is not finite becomes null.
    nlohmann::json to_json_value() const;

    friend bool operator==(const Register&, const Register&) = default;
};

// The error of reading a map document.
struct MapError {
    struct Json {
        std::string text;  // what is wrong and where: "... at line 3 column 18"
        friend bool operator==(const Json&, const Json&) = default;
    };
    struct Schema {
        std::uint32_t schema = 0;
        friend bool operator==(const Schema&, const Schema&) = default;
    };
    std::variant<Json, Schema> value;

    std::string message() const;
    friend bool operator==(const MapError&, const MapError&) = default;
};

// One planned read request: `count` bits or words of table `kind` from `start`; its function code
// is `read_function(kind)`. Always start + count <= 65536 and 1 <= count <= 125.
struct ReadBlock {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    RegisterKind kind = RegisterKind::Holding;

    friend bool operator==(const ReadBlock&, const ReadBlock&) = default;
};

// One difference between two versions of a map, as a reviewer reads it.
struct MapChange {
    // A header field ("schema", "title", "category", "address_base", "max_per_read", "note") as
    // text; an absent note is the empty text.
    struct Header {
        std::string field;
        std::string before;
        std::string after;
        friend bool operator==(const Header&, const Header&) = default;
    };
    // A register whose name only the later map has.
    struct Added {
        Register reg;
        friend bool operator==(const Added&, const Added&) = default;
    };
    // A register whose name only the earlier map has.
    struct Removed {
        Register reg;
        friend bool operator==(const Removed&, const Removed&) = default;
    };
    // One key of a register's JSON form that differs; the values as compact JSON, the empty text
    // where a side lacks the key.
    struct Changed {
        std::string name;
        std::string key;
        std::string before;
        std::string after;
        friend bool operator==(const Changed&, const Changed&) = default;
    };

    std::variant<Header, Added, Removed, Changed> value;

    friend bool operator==(const MapChange&, const MapChange&) = default;
};

struct Map {
    // The map format this program writes and understands; it also reads 0.
    static constexpr std::uint32_t current_schema = 1;

    std::uint32_t schema = current_schema;
    std::string title;
    std::string category;
    std::uint8_t address_base = 0;
    std::uint16_t max_per_read = 64;
    std::optional<std::string> note;
    std::vector<Register> registers;  // in file order

    // The ".mbmap.json" text, ending in a line feed. Refuses a register whose offset, scale or
    // accepts bounds are not finite numbers: the file would not read back.
    hvx_core::Result<std::string> to_json() const;
    // A whole document; absent keys take their defaults.
    static std::expected<Map, MapError> from_json(std::string_view text);

    // The whole read plan: the blocks of every table present, coils first, then discrete inputs,
    // holding registers and input registers (read function codes 1, 2, 3, 4).
    std::vector<ReadBlock> read_blocks() const;

    // What changed from `before` to `after`: header fields, then per register of `after` in its
    // order its addition or its changed keys (registers are matched by name), then the removals.
    static std::vector<MapChange> diff(const Map& before, const Map& after);

    friend bool operator==(const Map&, const Map&) = default;
};

// The registers of table `kind` in ascending address order; equal addresses keep map order.
std::vector<const Register*> registers_of_kind(std::span<const Register> registers, RegisterKind kind);

// The blocks that read every register of table `kind`, in ascending start order. Nearby registers
// share a block (up to 8 unused addresses are read along) up to the map's largest read, which is
// taken as 1..125 whatever the map says.
std::vector<ReadBlock> plan_read_blocks(const Map& map, RegisterKind kind);
// The same under another largest read than the map's (also taken as 1..125).
std::vector<ReadBlock> plan_read_blocks(std::span<const Register> registers, RegisterKind kind, std::uint16_t max_per_read);

// The tables present, ordered by read function code: coil, discrete, holding, input.
std::vector<RegisterKind> map_kinds(std::span<const Register> registers);

}  // namespace mb_core
