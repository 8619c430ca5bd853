// The unit scan's rows: configured units under their device name, and the map guessed for the
// others from the exception or from the value of holding register 0.
#include <mb_ui/scan/rows.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::scanner::UnitFinding;
using namespace mb_ui::scan;

// Each register gets the name "temp", which is why the expected notes end in "like temp".
mb_core::Register reg(RegisterKind kind, std::uint16_t address, ValueType::Tag type, std::string unit = {}) {
    mb_core::Register r;
    r.kind = kind;
    r.address = address;
    r.type = ValueType(type);
    r.unit = std::move(unit);
    r.name = "temp";
    return r;
}

// An entry holds either a shared, read-only map, as added here, or a string in place of the map,
// as the broken file in the first test does.
void add(LoadedMaps& maps, std::string file, std::vector<mb_core::Register> registers) {
    auto map = std::make_shared<mb_core::Map>();
    map->registers = std::move(registers);
    maps.emplace(std::move(file), std::shared_ptr<const mb_core::Map>(std::move(map)));
}

// An empty value still means that the unit answered, only without a register value to guess from.
UnitFinding value_hit(std::uint8_t unit, std::optional<std::uint16_t> value) {
    return UnitFinding{.unit = unit, .round_trip_us = 1200, .answer = UnitFinding::Value{value}};
}

TEST(ScanRows, ExceptionTwoGuessesTheFirstCoilOnlyMap) {
    LoadedMaps maps;
    EXPECT_EQ(guess_from_exception(2, maps), std::nullopt);  // nothing loaded
    // None of the next four entries may match: a holding register, a coil mixed with an input
    // register, no registers at all, and a string instead of a map. The empty one matters because
    // "every register is a coil" holds trivially for it, so at least one coil is needed.
    add(maps, "a-meter.json", {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "V")});
    add(maps, "b-mixed.json", {reg(RegisterKind::Coil, 0, ValueType::Tag::Bool), reg(RegisterKind::Input, 0, ValueType::Tag::U16)});
    add(maps, "c-empty.json", {});
    maps.emplace("d-broken.json", std::string("not a map"));
    EXPECT_EQ(guess_from_exception(2, maps), std::nullopt);  // no coil-only map yet
    // Both relay maps qualify; the guess takes e-relays.json, the first by name.
    add(maps, "e-relays.json", {reg(RegisterKind::Coil, 0, ValueType::Tag::Bool), reg(RegisterKind::Coil, 1, ValueType::Tag::Bool)});
    add(maps, "f-relays.json", {reg(RegisterKind::Coil, 0, ValueType::Tag::Bool)});
    const auto guess = guess_from_exception(2, maps);
    ASSERT_TRUE(guess.has_value());
    EXPECT_EQ(guess->file, "e-relays.json");
    EXPECT_EQ(guess->note, "holding 0 does not exist; a coil-only module answers 02");
    // With the same coil-only maps loaded, exceptions 01 and 03 still give no guess, so only code
    // 02 is read as a hint.
    EXPECT_EQ(guess_from_exception(1, maps), std::nullopt);
    EXPECT_EQ(guess_from_exception(3, maps), std::nullopt);
}

TEST(ScanRows, ValueGuessNeedsASingleWordRegisterInItsPlausibleRange) {
    // Signed and divided by ten: raw 230 reads 23.0, and raw 0xFE0C is −500 as a signed word and
    // reads −50.0.
    auto celsius = reg(RegisterKind::Holding, 0, ValueType::Tag::I16, "°C");
    celsius.scale = mb_core::Scale::div(10);
    auto ranged = reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "mA");
    // The register's own limits decide here, upper end included: 20 is taken and 21 is not.
    ranged.min = 4;
    ranged.max = 20;
    // Still "mA" with a minimum of 4, so the value 5 would pass if a lower limit alone made a
    // range.
    auto only_min = ranged;
    only_min.max.reset();
    auto sentinel = reg(RegisterKind::Holding, 0, ValueType::Tag::I16, "°C");
    // 0xFFFF is −1 as a signed word and equals the sentinel. −1 °C lies between values accepted
    // above, so only the sentinel can turn it away.
    sentinel.sentinel = {-1};
    struct Case {
        mb_core::Register reg;
        std::uint16_t value;
        const char* note;  // nullptr: the map is skipped
    };
    // 230 is a plausible "V" value, as the next test shows, so the last four cases fail for one
    // reason each: two words wide, a float, an input register, and address 1 instead of 0. The
    // cases 49 and 500 show the unit's own range at work.
    const Case cases[] = {
        {celsius, 230, "0x00E6 = 23.0 at ÷10, like temp"},
        {celsius, 0xFE0C, "0xFE0C = −50.0 at ÷10, like temp"},  // −500 ÷ 10, a true minus sign
        {celsius, 1510, nullptr},                                 // 151.0 °C is out of range
        {ranged, 20, "0x0014 = 20, like temp"},
        {ranged, 21, nullptr},
        {only_min, 5, nullptr},  // falls back to its unit, and "mA" has no range
        {sentinel, 0xFFFF, nullptr},
        {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "V"), 49, nullptr},
        {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "V"), 500, "0x01F4 = 500, like temp"},
        {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "Hz"), 50, "0x0032 = 50, like temp"},
        {reg(RegisterKind::Holding, 0, ValueType::Tag::U16), 50, nullptr},  // no unit, no range
        {reg(RegisterKind::Holding, 0, ValueType::Tag::U32, "V"), 230, nullptr},
        {reg(RegisterKind::Holding, 0, ValueType::Tag::F32, "V"), 230, nullptr},
        {reg(RegisterKind::Input, 0, ValueType::Tag::U16, "V"), 230, nullptr},
        {reg(RegisterKind::Holding, 1, ValueType::Tag::U16, "V"), 230, nullptr},
    };
    // A fresh set with a single map per case ties the outcome to that one register.
    for (const auto& c : cases) {
        LoadedMaps maps;
        add(maps, "m.json", {c.reg});
        const auto guess = guess_from_value(c.value, maps);
        if (!c.note) {
            EXPECT_EQ(guess, std::nullopt) << c.value;
            continue;
        }
        ASSERT_TRUE(guess.has_value()) << c.note;
        EXPECT_EQ(guess->file, "m.json");
        EXPECT_EQ(guess->note, c.note);
    }
}

TEST(ScanRows, MapsAreTriedInNameOrderAndConfiguredUnitsKeepTheirName) {
    // Added out of name order on purpose. 230 does not fit a-skip's "Hz", b-volts takes it, and
    // c-volts, which would fit as well, comes too late.
    LoadedMaps maps;
    add(maps, "b-volts.json", {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "V")});
    add(maps, "a-skip.json", {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "Hz")});
    add(maps, "c-volts.json", {reg(RegisterKind::Holding, 0, ValueType::Tag::U16, "V")});
    add(maps, "z-coils.json", {reg(RegisterKind::Coil, 0, ValueType::Tag::Bool)});
    // Units 3 and 5 carry the same value, and 7 and 8 the same exception, so within each pair only
    // the device list can make the rows differ.
    const UnitFinding hits[] = {value_hit(3, 230), value_hit(5, 230), value_hit(6, std::nullopt),
                            UnitFinding{.unit = 7, .round_trip_us = 900, .answer = UnitFinding::Exception{2}},
                            UnitFinding{.unit = 8, .round_trip_us = 900, .answer = UnitFinding::Exception{2}}};
    const KnownDevice devices[] = {{5, "pump"}, {8, ""}};
    // The rows keep the order of the findings, so rows[0] to rows[4] are units 3, 5, 6, 7 and 8. A
    // configured unit gets its name and no guess, even where a loaded map would fit.
    const auto rows = build_rows(hits, devices, maps);
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_TRUE(rows[0].guess.has_value());
    EXPECT_EQ(rows[0].guess->file, "b-volts.json");
    EXPECT_EQ(rows[0].device, std::nullopt);
    EXPECT_EQ(rows[1].device, "pump");
    EXPECT_EQ(rows[1].guess, std::nullopt);
    EXPECT_EQ(rows[2].guess, std::nullopt);  // answered without a value
    ASSERT_TRUE(rows[3].guess.has_value());
    EXPECT_EQ(rows[3].guess->file, "z-coils.json");
    EXPECT_EQ(rows[4].device, "");  // configured with an empty name: still configured
    EXPECT_EQ(rows[4].guess, std::nullopt);
    EXPECT_EQ(rows[4].finding.unit, 8);
}

}  // namespace
