/*
 * Holds the JSON form of a register map to exact text: what Map::to_json writes, what
 * Map::from_json makes of it, and which message with line and column a refused document gives. The
 * map built by full_map and the literal full_map_text describe the same content and are compared
 * in both directions, so a change to one needs the matching change in the other. Smaller tests
 * cover omitted defaults, positional arrays, skipped keys and values the writer rejects. Refused
 * documents sit in one table that feeds a parameterised test. The last test looks at
 * Register::to_json_value, which orders its keys differently from the file writer.
 */
#include <mb_core/map.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace {

using mb_core::Map;
using mb_core::MapError;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::Scale;
using mb_core::ValueType;
using mb_core::WordOrder;

// Sets the address and name and leaves the rest at the Register defaults, so a comparison with
// reg(7, "x") also checks what the reader fills in for absent keys.
Register reg(std::uint16_t address, std::string name) {
    Register r;
    r.address = address;
    r.name = std::move(name);
    return r;
}

// A map that uses every key of the file form at least once.
Map full_map() {
    // The schema is not set here, so the "schema": 1 in the expected text comes from the default
    // of Map.
    Map m;
    m.title = "Cold room \"A\"";
    m.category = "Refrigeration";
    m.address_base = 1;
    m.max_per_read = 32;
    m.note = "Line 1\nLine 2\t\x01";
    Register temp = reg(0, "temp_room");
    temp.label = "Room temperature";
    temp.kind = RegisterKind::Input;
    temp.type = ValueType::I16;
    // A divisor is written as { "div": 10.0 } and stays a divisor; it is not turned into a
    // multiplication by 0.1.
    temp.scale = Scale::div(10);
    temp.unit = "\u00B0C";
    temp.sentinel = {32767, -32768};
    temp.invalid_when = mb_core::BitRef{20, 3};
    Register setpoint = reg(100, "setpoint");
    // The kind is left at holding, so this register has no "kind" key in the expected text, while
    // the input, coil and discrete registers do.
    setpoint.type = ValueType::F32;
    setpoint.order = WordOrder::CDAB;
    setpoint.offset = -40.0;
    setpoint.writable = true;
    setpoint.min = -30.0;
    setpoint.max = 10.0;
    setpoint.step = 0.5;
    setpoint.accepts = std::pair{-35.0, 12.5};
    setpoint.group = "setpoints";
    setpoint.note = "\\ back";
    Register status = reg(20, "status");
    status.type = ValueType::Bits;
    status.bits = {"run", "defrost", "alarm"};
    Register mode = reg(21, "mode");
    mode.type = ValueType::Enum;
    // Given out of order; the labels are kept sorted by number, so the file lists -1, 2, 10.
    mode.enum_labels = {{10, "ten"}, {-1, "off"}, {2, "two"}};
    mode.scale = Scale::mul(2);
    Register door = reg(3, "door");
    door.kind = RegisterKind::Coil;
    door.type = ValueType::Bool;
    Register id = reg(200, "serial");
    id.kind = RegisterKind::Discrete;
    id.type = ValueType::ascii(20);
    id.order = WordOrder::DCBA;
    // The addresses run 0, 100, 20, 21, 3, 200 and the text keeps that order: registers are
    // written as they stand in the list, not sorted.
    m.registers = {temp, setpoint, status, mode, door, id};
    return m;
}

// Compared character for character, with one register per line and a newline after the last brace.
// The degree sign appears as itself and not as an escape. Fields held as floating point keep a
// decimal part (10.0, -40.0), while integers such as the sentinels have none.
const char* const full_map_text = R"({
  "schema": 1,
  "title": "Cold room \"A\"",
  "category": "Refrigeration",
  "address_base": 1,
  "max_per_read": 32,
  "note": "Line 1\nLine 2\t\u0001",
  "registers": [
    { "address": 0, "name": "temp_room", "label": "Room temperature", "kind": "input", "type": "int16", "scale": { "div": 10.0 }, "unit": "°C", "sentinel": [32767, -32768], "invalid_when": { "address": 20, "bit": 3 } },
    { "address": 100, "name": "setpoint", "type": "float32", "order": "CDAB", "offset": -40.0, "writable": true, "min": -30.0, "max": 10.0, "step": 0.5, "accepts": [-35.0, 12.5], "group": "setpoints", "note": "\\ back" },
    { "address": 20, "name": "status", "type": "bits", "bits": ["run", "defrost", "alarm"] },
    { "address": 21, "name": "mode", "type": "enum", "scale": { "mul": 2.0 }, "enum": { "-1": "off", "2": "two", "10": "ten" } },
    { "address": 3, "name": "door", "kind": "coil", "type": "bool" },
    { "address": 200, "name": "serial", "kind": "discrete", "type": "ascii:20", "order": "DCBA" }
  ]
}
)";

// Goes map to text, text to map and map to text again. The map comparison shows that no field is
// lost on reading, and the second text shows that a map that came from a file is written the same
// way as one built in code.
TEST(MapJson, WritesTheExactLayoutAndReadsItBack) {
    const Map m = full_map();
    auto text = m.to_json();
    // Stops the test before the dereference below, since a failed result has no value. The
    // writer's error can be streamed as it is, while the reader's is a MapError that needs
    // message().
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, full_map_text);
    auto back = Map::from_json(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, m);
    auto again = back->to_json();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *text);
}

TEST(MapJson, EmptyMapAndDefaults) {
    const Map empty;
    auto text = empty.to_json();
    ASSERT_TRUE(text);
    // The title, address base and register list are written even when empty or zero. The category,
    // the note and the default max_per_read of 64 are left out.
    EXPECT_EQ(*text, "{\n  \"schema\": 1,\n  \"title\": \"\",\n  \"address_base\": 0,\n  \"registers\": []\n}\n");
    // Comparing the result with a plain Map holds only if reading succeeded and the value matches,
    // so a failed read also fails here.
    EXPECT_EQ(Map::from_json(*text), empty);

    // Only address and name: a holding uint16, ABCD, no scale, no offset.
    auto sparse = Map::from_json(R"({"registers": [{"address": 7, "name": "x"}]})");
    ASSERT_TRUE(sparse) << sparse.error().message();
    EXPECT_EQ(sparse->schema, 1u);
    EXPECT_EQ(sparse->max_per_read, 64);
    ASSERT_EQ(sparse->registers.size(), 1u);
    EXPECT_EQ(sparse->registers[0], reg(7, "x"));
    // Even the registers key may be absent; an empty object gives the default map.
    EXPECT_EQ(Map::from_json("{}"), Map{});
}

// The input spells out defaults, and null where a value may be absent. Null is accepted here for
// min, max, step, note, group, accepts and invalid_when, but the refusal table below rejects it
// for title, registers, offset and writable. The type " Float " also shows that type names are
// read without regard to case or outer blanks.
TEST(MapJson, DefaultsWrittenOutReadAndAreLeftOutAgain) {
    auto m = Map::from_json(
        R"({"schema": 0, "title": "t", "max_per_read": 64, "registers": [{"address": 1, "name": "a", "kind": "holding",)"
        R"( "order": "ABCD", "scale": {"div": 1.0}, "offset": 0, "writable": false, "min": null, "note": null,)"
        R"( "invalid_when": null, "accepts": null, "group": null, "step": null, "max": null, "type": " Float "}]})");
    ASSERT_TRUE(m) << m.error().message();
    // An older schema number is kept as read and written back as 0, not raised to 1.
    EXPECT_EQ(m->schema, 0u);
    // Scale equality looks at the form as well as the number, so this shows that div 1.0 was not
    // folded into the default mul 1.0 on reading.
    EXPECT_EQ(m->registers[0].scale, Scale::div(1.0));
    EXPECT_EQ(m->registers[0].type, ValueType::F32);
    auto text = m->to_json();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n  \"schema\": 0,\n  \"title\": \"t\",\n  \"address_base\": 0,\n  \"registers\": [\n"
                     "    { \"address\": 1, \"name\": \"a\", \"type\": \"float32\" }\n  ]\n}\n");
    // The div 1.0 is gone: it reads back as mul 1.0.
    EXPECT_EQ(Map::from_json(*text)->registers[0].scale, Scale{});
}

// Zero differs from the default of 64, so it has to be written. If the writer took it for "not
// set", the map would read back with 64.
TEST(MapJson, MaxPerReadZeroIsKept) {
    Map m;
    m.max_per_read = 0;
    auto text = m.to_json();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"max_per_read\": 0,"), std::string::npos);
    EXPECT_EQ(Map::from_json(*text)->max_per_read, 0);
}

// Arrays give the values by position, in the key order of the written file: schema, title,
// category, address base, max per read, note, registers. A register starts with address, name,
// label, kind, type, order. Values missing at the end take their defaults, and array and object
// forms may be mixed in one list.
TEST(MapJson, ArrayForms) {
    auto m = Map::from_json(R"([1, "T", "", 0, 16, null, [[5, "a", "", "input", "u32", "CDAB"],)"
                            R"( {"address": 6, "name": "b", "invalid_when": [9, 15]}]])");
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(m->title, "T");
    EXPECT_EQ(m->max_per_read, 16);
    ASSERT_EQ(m->registers.size(), 2u);
    EXPECT_EQ(m->registers[0].kind, RegisterKind::Input);
    EXPECT_EQ(m->registers[0].type, ValueType::U32);
    EXPECT_EQ(m->registers[0].order, WordOrder::CDAB);
    // The pair is the address first, then the bit.
    EXPECT_EQ(m->registers[1].invalid_when, (mb_core::BitRef{9, 15}));
    EXPECT_EQ(Map::from_json("[]"), Map{});
}

// Enum keys are compared as numbers after parsing, so "-0" and "0" are the same key and the later
// "nil" wins, as "b" does for 1. This differs from repeated field names such as title, which are
// refused.
TEST(MapJson, LaterEnumEntryReplacesEarlier) {
    // The register has neither address nor name and is still read, so the reader requires neither
    // key.
    auto m = Map::from_json(R"({"registers": [{"enum": {"1": "a", "-0": "zero", "1": "b", "0": "nil"}}]})");
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(m->registers[0].enum_labels, (std::map<std::int64_t, std::string>{{0, "nil"}, {1, "b"}}));
}

// A schema above 1 is refused, while the test above reads schema 0. The message carries no line
// and column, unlike the refusals below.
TEST(MapJson, SchemaNewerThanKnown) {
    auto m = Map::from_json(R"({"schema": 2})");
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), (MapError{MapError::Schema{2}}));
    EXPECT_EQ(m.error().message(), "map schema 2 is newer than this version understands (1)");
}

// Documents the reader refuses: the text names the problem, then its line and column.
struct RefusalCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* json;
    // Compared as a whole, so a change in wording, in a list of accepted names or in a position
    // breaks the row.
    const char* message;
};

// Lines and columns count from 1, and columns count characters: in unicode_column the three
// umlauts take one column each, which puts the stray x at 18, where counting bytes would give 21.
// A wrong value is reported where it starts and a repeated key at its second appearance. A missing
// member or wrong length points to the start of the enclosing object or array, as in
// bit_ref_missing_bit at column 33. Input that ends early is reported one past its end, so "{"
// gives column 2.
const RefusalCase refusal_cases[] = {
    {"not_json", "{", "map JSON: EOF while parsing an object at line 1 column 2"},
    {"second_value", "{} {}", "map JSON: trailing characters at line 1 column 4"},
    {"text_after", "{}\n x", "map JSON: trailing characters at line 2 column 2"},
    {"not_an_object", "5", "map JSON: invalid type: integer `5`, expected a register map at line 1 column 1"},
    {"duplicate_key", "{\"title\": \"a\",\n \"title\": \"b\"}", "map JSON: duplicate field `title` at line 2 column 2"},
    {"duplicate_register_key", R"({"registers": [{"name": "a", "name": "b"}]})",
     "map JSON: duplicate field `name` at line 1 column 30"},
    {"title_null", R"({"title": null})", "map JSON: invalid type: null, expected a string at line 1 column 11"},
    {"registers_null", R"({"registers": null})",
     "map JSON: invalid type: null, expected a list of registers at line 1 column 15"},
    {"address_range", R"({"registers": [{"address": 65536}]})",
     "map JSON: invalid value: integer `65536`, expected an integer 0..=65535 at line 1 column 28"},
    {"address_negative", R"({"registers": [{"address": -1}]})",
     "map JSON: invalid value: integer `-1`, expected an integer 0..=65535 at line 1 column 28"},
    {"address_float", R"({"registers": [{"address": 1.0}]})",
     "map JSON: invalid type: floating point `1.0`, expected an integer 0..=65535 at line 1 column 28"},
    {"address_base_range", R"({"address_base": 256})",
     "map JSON: invalid value: integer `256`, expected an integer 0..=255 at line 1 column 18"},
    {"schema_range", R"({"schema": 4294967296})",
     "map JSON: invalid value: integer `4294967296`, expected an integer 0..=4294967295 at line 1 column 12"},
    {"kind_case", R"({"registers": [{"kind": "Holding"}]})",
     "map JSON: unknown variant `Holding`, expected one of `coil`, `discrete`, `input`, `holding` at line 1 column 25"},
    {"order_case", R"({"registers": [{"order": "abcd"}]})",
     "map JSON: unknown variant `abcd`, expected one of `ABCD`, `CDAB`, `BADC`, `DCBA` at line 1 column 26"},
    {"type_ascii_zero", R"({"registers": [{"type": "ascii:0"}]})",
     "map JSON: unknown data type \"ascii:0\" (int16, uint16, int32, uint32, float32, int64, uint64, float64, bits, "
     "enum, time_of_day, bcd16, bool, ascii:N) at line 1 column 25"},
    {"scale_two_keys", R"({"registers": [{"scale": {"mul": 2, "div": 3}}]})",
     "map JSON: invalid length 2, expected a scale with exactly one key, mul or div at line 1 column 26"},
    {"scale_unknown_key", R"({"registers": [{"scale": {"times": 2}}]})",
     "map JSON: unknown variant `times`, expected `mul` or `div` at line 1 column 27"},
    {"scale_null", R"({"registers": [{"scale": {"mul": null}}]})",
     "map JSON: invalid type: null, expected a number at line 1 column 34"},
    {"offset_null", R"({"registers": [{"offset": null}]})",
     "map JSON: invalid type: null, expected a number at line 1 column 27"},
    {"accepts_null_bound", R"({"registers": [{"accepts": [0.0, null]}]})",
     "map JSON: invalid type: null, expected a number at line 1 column 34"},
    {"accepts_one", R"({"registers": [{"accepts": [0.0]}]})",
     "map JSON: invalid length 1, expected a pair of numbers [low, high] at line 1 column 28"},
    {"writable_null", R"({"registers": [{"writable": null}]})",
     "map JSON: invalid type: null, expected true or false at line 1 column 29"},
    {"enum_key", R"({"registers": [{"enum": {"+1": "a"}}]})",
     "map JSON: invalid value: string \"+1\", expected a whole number in decimal at line 1 column 26"},
    {"sentinel_float", R"({"registers": [{"sentinel": [1.5]}]})",
     "map JSON: invalid type: floating point `1.5`, expected a signed 64-bit integer at line 1 column 30"},
    {"sentinel_too_large", R"({"registers": [{"sentinel": [9223372036854775808]}]})",
     "map JSON: invalid value: integer `9223372036854775808`, expected a signed 64-bit integer at line 1 column 30"},
    {"bit_ref_missing_bit", R"({"registers": [{"invalid_when": {"address": 1}}]})",
     "map JSON: missing field `bit` at line 1 column 33"},
    {"bit_ref_short_array", R"({"registers": [{"invalid_when": [1]}]})",
     "map JSON: invalid length 1, expected a status bit reference with exactly 2 values at line 1 column 33"},
    {"bit_range", R"({"registers": [{"invalid_when": {"address": 1, "bit": 256}}]})",
     "map JSON: invalid value: integer `256`, expected an integer 0..=255 at line 1 column 55"},
    {"register_array_too_long",
     R"({"registers": [[0, "", "", "holding", "uint16", "ABCD", {"mul": 1}, 0, "", false, null, null, null, null,)"
     R"( [], {}, [], null, null, null, 1]]})",
     "map JSON: invalid length 21, expected a register with at most 20 values at line 1 column 16"},
    {"bits_not_strings", R"({"registers": [{"bits": [1]}]})",
     "map JSON: invalid type: integer `1`, expected a string at line 1 column 26"},
    {"bom", "\xEF\xBB\xBF{}", "map JSON: byte order mark at line 1 column 1"},
    {"unicode_column", "{\"title\": \"\u00E4\u00F6\u00FC\", x}", "map JSON: key must be a string at line 1 column 18"},
};

// An empty fixture that ties the row type of the table to TEST_P.
class MapRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(MapRefusal, NamesProblemAndPosition) {
    const auto& c = GetParam();
    auto got = Map::from_json(c.json);
    ASSERT_FALSE(got) << "read a map that should fail";
    EXPECT_EQ(got.error().message(), c.message);
}

// The lambda names each test after its row; without it gtest would number the rows, and adding one
// in the middle would shift the names after it.
INSTANTIATE_TEST_SUITE_P(MapJson, MapRefusal, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unknown keys are skipped at three levels: the map, a register and a bit reference. The nested
// value of "vendor" has to be consumed whole, or reading would not resume at "registers". A scale
// is stricter: scale_unknown_key above shows that an unknown key there is refused.
TEST(MapJson, UnknownKeysAreSkipped) {
    auto m = Map::from_json(R"({"vendor": {"deep": [1, {"x": null}]}, "registers": [{"name": "a", "colour": "red",)"
                            R"( "invalid_when": {"address": 1, "bit": 2, "why": "door"}}]})");
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(m->registers[0].name, "a");
    EXPECT_EQ(m->registers[0].invalid_when, (mb_core::BitRef{1, 2}));
}

// Non-finite values: min, max and step become null and read back absent; an offset, a scale or an
// accepts bound would make the file unreadable, so the writer refuses them.
TEST(MapJson, NonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    Map m;
    Register r = reg(1, "a");
    r.min = inf;
    r.max = std::nan("");
    r.step = -inf;
    m.registers = {r};
    auto text = m.to_json();
    ASSERT_TRUE(text) << text.error();
    // The keys are written as null and not left out, because the fields are set even though JSON
    // has no number for them.
    EXPECT_NE(text->find("\"min\": null, \"max\": null, \"step\": null"), std::string::npos) << *text;
    auto back = Map::from_json(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_FALSE(back->registers[0].min || back->registers[0].max || back->registers[0].step);

    // Each row spoils one field of an otherwise valid register, so the expected error can come
    // only from that field. The lambdas capture nothing, which lets them convert to a plain
    // function pointer.
    struct {
        void (*spoil)(Register&);
        const char* error;
    } refused[] = {
        {[](Register& x) { x.offset = std::nan(""); }, "register \"a\" at address 1: the offset is not a finite number"},
        {[](Register& x) { x.scale = Scale::mul(std::numeric_limits<double>::infinity()); },
         "register \"a\" at address 1: the scale is not a finite number"},
        {[](Register& x) { x.scale = Scale::div(std::numeric_limits<double>::infinity()); },
         "register \"a\" at address 1: the scale is not a finite number"},
        {[](Register& x) { x.accepts = std::pair{0.0, std::numeric_limits<double>::infinity()}; },
         "register \"a\" at address 1: the accepted range is not a finite number"},
    };
    for (const auto& f : refused) {
        // A new map and register for each row, so that a bad value from an earlier row cannot
        // cause the error.
        Map bad;
        Register x = reg(1, "a");
        f.spoil(x);
        bad.registers = {x};
        auto got = bad.to_json();
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), f.error);
    }
}

TEST(MapJson, InvalidUtf8IsWrittenAsReplacement) {
    Map m;
    // The byte 0xFF cannot occur in UTF-8, so it is replaced by U+FFFD and the title does not
    // survive the round trip unchanged. The space after \xFF ends the escape; without it the b of
    // "byte" would count as another hex digit.
    m.title = "bad \xFF byte";
    auto text = m.to_json();
    ASSERT_TRUE(text);
    auto back = Map::from_json(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->title, "bad \uFFFD byte");
}

// Keys come out in alphabetical order here, not in the order of the file, but fields at their
// default, such as the holding kind, are left out in the same way.
TEST(RegisterJsonValue, SortedKeysSameOmissions) {
    const Register setpoint = full_map().registers[1];
    EXPECT_EQ(setpoint.to_json_value().dump(),
              R"({"accepts":[-35.0,12.5],"address":100,"group":"setpoints","max":10.0,"min":-30.0,"name":"setpoint",)"
              R"("note":"\\ back","offset":-40.0,"order":"CDAB","step":0.5,"type":"float32","writable":true})");
    Register r = full_map().registers[3];
    // Map::to_json refuses a NaN offset, but this form has no refusal and the dump shows null. The
    // enum keys are sorted as text, so "10" comes before "2", while the file writer sorts them by
    // number.
    r.offset = std::nan("");
    EXPECT_EQ(r.to_json_value().dump(),
              R"({"address":21,"enum":{"-1":"off","10":"ten","2":"two"},"name":"mode","offset":null,)"
              R"("scale":{"mul":2.0},"type":"enum"})");
    // The address, name and type are present even when they hold their defaults.
    EXPECT_EQ(reg(0, "").to_json_value().dump(), R"({"address":0,"name":"","type":"uint16"})");
}

}  // namespace
