/*
 * Checks the list of changes that Map::diff finds between two register maps. The tests start from
 * small maps made by the same helper, alter one or both sides and look at the resulting list,
 * where order counts. Registers are paired by name and their values compared as written to the
 * file, so before and after are strings, and an absent key is an empty one.
 */
#include <mb_core/map.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using mb_core::Map;
using mb_core::MapChange;
using mb_core::Register;
using Changes = std::vector<MapChange>;

Register reg(std::uint16_t address, std::string name) {
    Register r;
    r.address = address;
    r.name = std::move(name);
    return r;
}

// Builds a fresh map on each call, so one side can be altered without the other. schema and
// max_per_read keep their defaults, which show up below as 1 and 64.
Map two_registers() {
    Map m;
    m.title = "Cold room";
    m.registers = {reg(100, "t1"), reg(101, "setpoint")};
    return m;
}

MapChange header(const char* field, const char* before, const char* after) {
    return {MapChange::Header{field, before, after}};
}
MapChange changed(const char* name, const char* key, const char* before, const char* after) {
    return {MapChange::Changed{name, key, before, after}};
}

TEST(MapDiff, EqualMapsHaveNoChanges) {
    Map a = two_registers(), b = two_registers();
    EXPECT_TRUE(Map::diff(a, b).empty());
    b.note = "";  // an empty note reads like none
    EXPECT_TRUE(Map::diff(a, b).empty());
}

TEST(MapDiff, HeaderFieldsInOrderAsText) {
    Map a = two_registers(), b = two_registers();
    b.schema = 0;
    b.title = "Cold room 2";
    b.category = "Refrigeration";
    b.address_base = 1;
    b.max_per_read = 32;
    b.note = "new";
    EXPECT_EQ(Map::diff(a, b), (Changes{header("schema", "1", "0"), header("title", "Cold room", "Cold room 2"),
                                        header("category", "", "Refrigeration"), header("address_base", "0", "1"),
                                        header("max_per_read", "64", "32"), header("note", "", "new")}));
}

TEST(MapDiff, RenameIsAddedInPlaceAndRemovedAtTheEnd) {
    Map a = two_registers(), b = two_registers();
    b.registers[0].name = "temp_room";
    b.registers.push_back(reg(102, "extra"));
    // The name is what pairs registers, so a rename reads as a new register plus a lost one. Added
    // entries follow the order of b; removed ones come last.
    EXPECT_EQ(Map::diff(a, b), (Changes{{MapChange::Added{b.registers[0]}}, {MapChange::Added{b.registers[2]}},
                                        {MapChange::Removed{a.registers[0]}}}));
}

TEST(MapDiff, ChangedKeysInKeyOrderAsCompactJson) {
    Map a = two_registers(), b = two_registers();
    b.registers[0].address = 102;
    b.registers[1].unit = "\u00B0C";
    b.registers[1].scale = mb_core::Scale::div(10);
    b.registers[1].bits = {"run"};
    a.registers[1].writable = true;
    // Registers come in map order and keys in alphabetical order, whatever the order of the
    // assignments above. An empty before means the key was absent, an empty after that it is gone,
    // as for writable, which is set only in a.
    EXPECT_EQ(Map::diff(a, b), (Changes{changed("t1", "address", "100", "102"),
                                        changed("setpoint", "bits", "", "[\"run\"]"),
                                        changed("setpoint", "scale", "", "{\"div\":10.0}"),
                                        changed("setpoint", "unit", "", "\"\u00B0C\""),
                                        changed("setpoint", "writable", "true", "")}));
}

TEST(MapDiff, DifferencesTheFileFormDoesNotShowListNothing) {
    Map a = two_registers(), b = two_registers();
    a.registers[0].scale = mb_core::Scale::div(1);  // both count as no scale
    a.registers[1].min = std::numeric_limits<double>::quiet_NaN();
    b.registers[1].min = std::numeric_limits<double>::quiet_NaN();  // NaN != NaN, but both write null
    // Proves that the two registers differ as objects, so the empty list below must come from
    // comparing their written form.
    EXPECT_NE(a.registers[1], b.registers[1]);
    EXPECT_TRUE(Map::diff(a, b).empty());
}

TEST(MapDiff, FirstOfTwoEqualNamesIsCompared) {
    Map a = two_registers(), b = two_registers();
    a.registers.push_back(reg(200, "t1"));
    EXPECT_TRUE(Map::diff(a, b).empty());
    // 200 is the address of the second t1 in a, yet the change is counted from 100, the address of
    // the first one.
    b.registers[0].address = 200;
    EXPECT_EQ(Map::diff(a, b), (Changes{changed("t1", "address", "100", "200")}));
}

TEST(MapDiff, EmptySides) {
    Map a = two_registers(), empty = two_registers();
    empty.registers.clear();
    EXPECT_EQ(Map::diff(a, empty), (Changes{{MapChange::Removed{a.registers[0]}}, {MapChange::Removed{a.registers[1]}}}));
    EXPECT_EQ(Map::diff(empty, a), (Changes{{MapChange::Added{a.registers[0]}}, {MapChange::Added{a.registers[1]}}}));
}

TEST(MapDiff, TextThatIsNotUtf8DoesNotThrow) {
    Map a = two_registers(), b = two_registers();
    b.registers[0].label = "bad \xFF byte";
    // The byte FF cannot occur in UTF-8. Only the key is checked below, so the text shown for the
    // bad byte is left open.
    const Changes got = Map::diff(a, b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<MapChange::Changed>(got[0].value).key, "label");
}

}  // namespace
