/*
 * Checks how the words read from a Modbus unit become a graded tag reading, and how typed text,
 * tag addresses, labels and source tabs map onto each other. The reading tests build a connection
 * in memory with `model()` and pass it through the local `read()`, which fixes the notation and
 * the clocks, so ages and messages come out the same on each run. The address tests use `Seeded`,
 * a plug-in on a scratch folder with its engine off, and edit its store through `PluginProbe`.
 * Notation and maps are state of that plug-in, so a test sets the notation before it parses or
 * labels in the seeded store.
 */
#include <mb_ui/proto/tags.hpp>

#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>

#include <mb_core/examples.hpp>

#include <hvx_test/support.hpp>

#include <mb_ui_testing/registers.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <cmath>

using mb_ui_test::PluginProbe;

namespace {

using halvex::project::ModbusAddress;
using halvex::Quality;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::model::ConnectionModel;
using mb_engine::model::Reading;
using mb_engine::model::UnitStatus;

// Microseconds on the engine's own clock. The value is 100 seconds, so subtracting an age of a few
// seconds from it cannot wrap below zero in the unsigned type.
constexpr std::uint64_t engine_now = 100'000'000;
// Wall clock in milliseconds beside the engine clock in microseconds, both for the same instant. A
// reading's wall time follows from its age: 2'500'000 µs before `engine_now` becomes `now_ms -
// 2500`.
constexpr mb_ui::proto::tags::Clocks clocks{1'700'000'000'000, engine_now};

using mb_ui_test::reg;

// One connected unit 10 over `registers`, each read just now with the given words.
ConnectionModel model(std::vector<Register> registers, std::vector<std::vector<std::uint16_t>> words) {
    ConnectionModel c;
    c.profile.id = "cold";
    c.profile.name = "Cold room";
    // The poll interval sets the limit for staleness: with 1000 ms here and on the unit, a reading
    // may be up to about three seconds old.
    c.profile.interval_ms = 1000;
    c.state.value = mb_engine::conn::ConnState::Connected{};
    mb_engine::model::UnitModel u;
    u.unit = 10;
    u.name = "controller";
    u.map_file = "cold.mbmap.json";
    u.status.value = UnitStatus::Answering{};
    u.interval_ms = 1000;
    auto map = std::make_shared<mb_core::Map>();
    map->registers = std::move(registers);
    // Readings run parallel to the registers, so index i must exist in both. The loop goes over
    // `map->registers` because the parameter was moved from just above. A missing or empty word
    // list leaves `nullopt`, which stands for a register that has not been read yet.
    for (std::size_t i = 0; i < map->registers.size(); ++i) {
        if (i < words.size() && !words[i].empty()) u.readings.push_back(Reading{words[i], engine_now});
        else u.readings.push_back(std::nullopt);
    }
    u.map = map;
    c.units.push_back(std::move(u));
    return c;
}

// The notation is fixed to Modicon, so messages number holding register 4 as 40005. Passing
// another unit than 10 asks for one that `model()` does not configure.
hvx_core::Result<halvex::Reading> read(const ConnectionModel& c, std::uint16_t address, std::uint8_t unit = 10) {
    return mb_ui::proto::tags::read(c, ModbusAddress{unit, address}, mb_core::Notation::Modicon, clocks);
}

TEST(TagReading, GradingTable) {
    auto u32 = reg(0, "count", ValueType::U32);
    // The sentinel is compared with the combined 32-bit integer, not with single words: 0x0000
    // 0xFFFF is 65535 and matches, while 0xFFFF 0x0000 is 4294901760 and does not.
    u32.sentinel = {65535};
    auto f32 = reg(2, "level", ValueType::F32);
    // The words in `zero_f` decode to 0.0, equal to this sentinel, and the reading must still be
    // good, because sentinels do not apply to floats.
    f32.sentinel = {0};
    auto temp = reg(4, "temp", ValueType::I16);
    // Register 5, bit 6, counted from the lowest bit: 0x0040 sets it and makes the temperature
    // bad, while 0x0020 is bit 5 and changes nothing. A status word that has not been read leaves
    // the grade good.
    temp.invalid_when = mb_core::BitRef{5, 6};
    auto status = reg(5, "status", ValueType::Bits);
    auto bcd = reg(6, "clock", ValueType::Bcd16);
    auto small = reg(7, "small", ValueType::U16);
    // A list of two, with the match on the last entry, so a check that stops after the first
    // sentinel would fail.
    small.sentinel = {7, 32767};

    // The inner lists of `words` go to registers by position, so their order must stay that of the
    // vector passed to `model()` in the loop below.
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint16_t>> words;  // count, level, temp, status, clock, small
        std::uint16_t address;
        Quality quality;
        std::optional<std::string> note;
    };
    // 0x7FC0 0x0000, high word first, is the IEEE 754 pattern of a quiet NaN.
    const std::vector<std::uint16_t> nan{0x7FC0, 0x0000}, zero_f{0, 0};
    const Case cases[] = {
        {"u32 sentinel through its raw integer", {{0x0000, 0xFFFF}, zero_f, {1}, {0}, {0x1234}, {1}}, 0, Quality::Bad, "sentinel 65535"},
        {"u32 whose first word alone equals the sentinel", {{0xFFFF, 0x0000}, zero_f, {1}, {0}, {0x1234}, {1}}, 0, Quality::Good, {}},
        {"an f32 never matches a sentinel", {{0, 1}, zero_f, {1}, {0}, {0x1234}, {1}}, 2, Quality::Good, {}},
        {"an f32 NaN", {{0, 1}, nan, {1}, {0}, {0x1234}, {1}}, 2, Quality::Bad, "NaN"},
        {"the status bit is set", {{0, 1}, zero_f, {1}, {0x0040}, {0x1234}, {1}}, 4, Quality::Bad, "status bit 6 of register 5 is set"},
        {"another bit of the status word", {{0, 1}, zero_f, {1}, {0x0020}, {0x1234}, {1}}, 4, Quality::Good, {}},
        {"the status register not read yet", {{0, 1}, zero_f, {1}, {}, {0x1234}, {1}}, 4, Quality::Good, {}},
        {"a word that is not BCD", {{0, 1}, zero_f, {1}, {0}, {0x12A4}, {1}}, 6, Quality::Bad, "0x12A4 is not BCD"},
        {"the second sentinel of a one-word register", {{0, 1}, zero_f, {1}, {0}, {0x1234}, {32767}}, 7, Quality::Bad, "sentinel 32767"},
    };
    for (const auto& c : cases) {
        // A fresh model for each row keeps one case's words from reaching the next. All six
        // registers are present each time, so a grade that wrongly depends on a neighbour would
        // show up here.
        const auto m = model({u32, f32, temp, status, bcd, small}, c.words);
        const auto r = read(m, c.address);
        ASSERT_TRUE(r) << c.what << ": " << r.error();
        EXPECT_EQ(r->quality, c.quality) << c.what;
        EXPECT_EQ(r->detail, c.note) << c.what;
    }
}

// Fixes the order in which the rules win: a unit that does not answer, then the register's own bad
// value, then an active alarm elsewhere on the unit, then good. Each step changes the same model,
// so the alarm and temperature words carry over until they are set again.
TEST(TagReading, NotAnsweringThenAlarmsThenGood) {
    auto alarm = reg(1, "door_alarm", ValueType::Enum);
    // Code 0 is the quiet state: although it has a label, it gives neither a note nor a lower
    // grade. The other codes used here make the temperature uncertain.
    alarm.enum_labels = {{-1, "sensor fault"}, {0, "closed"}, {3, "open"}};
    auto temp = reg(0, "temp", ValueType::I16);
    temp.sentinel = {5};
    // Index 0 of the readings is the temperature and index 1 the alarm. The reads below ask for
    // address 0, so the alarm acts on a register other than its own.
    auto m = model({temp, alarm}, {{1}, {3}});
    EXPECT_EQ(read(m, 0)->quality, Quality::Uncertain);
    EXPECT_EQ(read(m, 0)->detail, "door_alarm 3: open");
    // Code 4 has no label, so the note ends after the number instead of failing.
    m.units[0].readings[1]->words = {4};
    EXPECT_EQ(read(m, 0)->detail, "door_alarm 4");
    // Enum words are taken as signed 16-bit values: 0xFFFF is -1, which finds the "sensor fault"
    // label.
    m.units[0].readings[1]->words = {0xFFFF};
    EXPECT_EQ(read(m, 0)->detail, "door_alarm -1: sensor fault") << "the word of a negative code";
    // The alarm is active again, so the sentinel set next has to win over it.
    m.units[0].readings[1]->words = {4};
    m.units[0].readings[0]->words = {5};
    EXPECT_EQ(read(m, 0)->detail, "sentinel 5") << "a bad rule comes first";
    m.units[0].readings[0]->words = {1};
    // Alarm code 4 still stands at this point, yet the note speaks of the unit. The grade turns
    // bad while the value of the last successful read is kept.
    m.units[0].status.value = UnitStatus::NotAnswering{3, 0};
    EXPECT_EQ(read(m, 0)->quality, Quality::Bad);
    EXPECT_EQ(read(m, 0)->detail, "Unit 10 is not answering");
    EXPECT_EQ(std::get<std::int64_t>(read(m, 0)->value), 1) << "the last value stays";
    m.units[0].status.value = UnitStatus::Answering{};
    m.units[0].readings[1]->words = {0};
    EXPECT_EQ(read(m, 0)->quality, Quality::Good);
    EXPECT_EQ(read(m, 0)->detail, std::nullopt);
}

TEST(TagReading, ValueTextsTimeAndOtherDecodings) {
    auto i32 = reg(0, "total", ValueType::I32);
    i32.unit = "kWh";
    auto coil = reg(0, "pump", ValueType::Bool, RegisterKind::Coil);
    auto u16 = reg(2, "level", ValueType::U16);
    // The coil comes first in the map and shares address 0 with the total, so a lookup that takes
    // the first match would return the pump. The words 0x0000 0x00FA make 250.
    auto m = model({coil, i32, u16}, {{1}, {0x0000, 0x00FA}, {250}});
    m.units[0].readings[1]->time_us = engine_now - 2'500'000;

    const auto r = read(m, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<std::int64_t>(r->value), 250) << "the holding register wins over the coil";
    EXPECT_EQ(r->raw, "0000 00FA");
    EXPECT_EQ(r->value_text, "250 kWh");
    EXPECT_EQ(r->read_at, clocks.now_ms - 2500);
    // An assertion rather than an expectation, because the lines below index into the list up to
    // entry 3.
    ASSERT_EQ(r->decodings.size(), 4u);
    EXPECT_EQ(r->decodings[0].label, "ABCD");
    EXPECT_EQ(r->decodings[0].value, 250);
    EXPECT_EQ(r->decodings[1].label, "CDAB");
    // CDAB swaps the two words: 0x00FA 0x0000 is 250 × 65536, or 16384000.
    EXPECT_EQ(r->decodings[1].value, 250.0 * 65536);
    EXPECT_EQ(r->decodings[3].label, "DCBA");
    // A register of one word has no word order to try, so no alternatives are offered.
    EXPECT_TRUE(read(m, 2)->decodings.empty());
}

// Old age, polling turned off and a disabled unit each make a reading stale on their own. The time
// and the polling flag are put back before the next cause is tried, so one cause cannot hide
// behind another.
TEST(TagReading, StaleWhenOldPollingOffOrTheUnitDisabled) {
    auto m = model({reg(0, "v", ValueType::U16)}, {{7}});
    EXPECT_FALSE(read(m, 0)->stale);
    // The limit is 3 × 1000 ms, or 3'000'000 µs: 2.9 seconds is still fresh and 3.1 seconds is
    // stale.
    m.units[0].readings[0]->time_us = engine_now - 2'900'000;
    EXPECT_FALSE(read(m, 0)->stale) << "within three intervals";
    m.units[0].readings[0]->time_us = engine_now - 3'100'000;
    EXPECT_TRUE(read(m, 0)->stale);
    m.units[0].readings[0]->time_us = engine_now;
    m.polling = false;
    EXPECT_TRUE(read(m, 0)->stale);
    m.polling = true;
    m.units[0].enabled = false;
    EXPECT_TRUE(read(m, 0)->stale);
    EXPECT_EQ(read(m, 0)->quality, Quality::Good) << "staleness does not change the grade";
}

TEST(TagReading, EveryMissingPieceIsASentence) {
    // The empty word list makes `model()` store no reading, so the register is in the map but has
    // no value.
    auto m = model({reg(3, "v", ValueType::U16)}, {{}});
    EXPECT_EQ(read(m, 3).error(), "v has not been read yet");
    EXPECT_EQ(read(m, 4).error(), "Register 40005 is not in cold.mbmap.json: add it to the map");
    EXPECT_EQ(read(m, 3, 11).error(), "Unit 11 is not configured on Cold room: add it in Edit connection");
    // Without a map the register cannot be looked up at all, so the message names the file instead
    // of the register.
    m.units[0].map.reset();
    EXPECT_EQ(read(m, 3).error(), "cold.mbmap.json does not load: open it to fix it");
    // The map is still absent here, so this also shows that a lost connection is reported ahead of
    // a map that does not load.
    m.state.value = mb_engine::conn::ConnState::Failed{"refused", std::nullopt, 0};
    EXPECT_EQ(read(m, 3).error(), "Cold room is not connected");
}

// --- addresses, on the seeded example connections and maps of a scratch folder

struct Seeded {
    // Declared before the plug-in, which keeps its files below this folder. Members are destroyed
    // in reverse order, so the folder outlives the plug-in.
    hvx_test::TempDir dir;
    mb_ui::plugin::ModbusPlugin plugin{{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, [] {
                                   mb_ui::plugin::PluginOptions o;
                                   o.start_engine = false;
                                   return o;
                               }()};
    // The seeded TCP client of the bench simulator, unit 10 on the cold-room map.
    std::string client() const { return mb_ui_test::PluginProbe::store(plugin).connections.at(1).id; }
};

TEST(TagAddress, TypedAddressTable) {
    Seeded s;
    // With "x", numbers carry their table in the first digit and count from one, so 40001 is
    // address 0. With "0", used further down, the typed number is the address itself.
    s.plugin.set_notation("x");
    struct Case {
        const char* typed;
        std::optional<ModbusAddress> address;
        const char* error;
    };
    // A typed range resolves to its first register: 40013–40014 is 40013 - 40001 = 12, the same
    // address the name `energy_total` gives. A hyphen splits a range as well, which is why
    // "temp-room" fails on "temp" alone. The unit must fit 0 to 255, and a lone word is answered
    // with the form to write.
    const Case cases[] = {
        {"10/40001", ModbusAddress{10, 0}, ""},
        {"10:40001", ModbusAddress{10, 0}, ""},
        {"unit 10 · 40001", ModbusAddress{10, 0}, ""},
        {"  +10 40013–40014 ", ModbusAddress{10, 12}, ""},
        {"10 temp_room", ModbusAddress{10, 0}, ""},
        {"10 energy_total", ModbusAddress{10, 12}, ""},
        {"10 temp-room", std::nullopt, "\"temp\" is not a number"},
        {"300 12", std::nullopt, "\u201C300\u201D is not a unit id (0 to 255)"},
        {"-1 12", std::nullopt, "\u201C-1\u201D is not a unit id (0 to 255)"},
        {"+ 12", std::nullopt, "\u201C+\u201D is not a unit id (0 to 255)"},
        {"12", std::nullopt, "Write the unit and the register: unit 10 · 12"},
        {"unit", std::nullopt, "Write the unit and the register: unit 10 · 12"},
        {"11 40001", std::nullopt, "Simulator over TCP has no device with unit 11"},
    };
    // The assertions return from the lambda, not from the test, so one failing row does not stop
    // the rows after it. An empty address selects the error check.
    const auto expect_parsed = [&](std::string_view typed, const std::optional<ModbusAddress>& address,
                                   std::string_view error) {
        const auto parsed = mb_ui::proto::tags::parse(s.plugin.view(), s.client(), typed);
        if (address) {
            ASSERT_TRUE(parsed) << typed << ": " << parsed.error();
            EXPECT_EQ(*parsed, *address) << typed;
        } else {
            ASSERT_FALSE(parsed) << typed;
            EXPECT_EQ(parsed.error(), error) << typed;
        }
    };
    for (const auto& c : cases) expect_parsed(c.typed, c.address, c.error);
    EXPECT_EQ(mb_ui::proto::tags::parse(s.plugin.view(), "nobody", "10 1").error(), "The connection is not saved");
    s.plugin.set_notation("0");
    EXPECT_EQ(mb_ui::proto::tags::parse(s.plugin.view(), s.client(), "10 12"), (ModbusAddress{10, 12}));

    // A tag keeps no table and reads the word register at its address: a register named or typed
    // in another table there is refused, not saved as a tag that reads something else.
    const std::string map_file = mb_ui_test::PluginProbe::store(s.plugin).connections.at(1).devices.at(0).map_file;
    mb_core::Map shared;
    // Address 5 exists as a coil and as a holding register, address 6 as a discrete input. These
    // are the two situations a tag without a table has to tell apart.
    shared.registers = {reg(5, "valve", ValueType::Bool, RegisterKind::Coil), reg(5, "speed", ValueType::U16),
                        reg(6, "door", ValueType::Bool, RegisterKind::Discrete)};
    PluginProbe::store(s.plugin).maps.insert_or_assign(map_file, std::make_shared<const mb_core::Map>(shared));
    // The expected error is an owned string because some messages are put together from `map_file`
    // at run time.
    struct SharedCase {
        const char* notation;
        const char* typed;
        std::optional<ModbusAddress> address;
        std::string error;
    };
    // With "x" the first digit names a table, which must agree with the register a tag would read:
    // 40006 is holding 5 and passes, 00006 is the coil at 5 and is refused. 40100 passes since
    // nothing in the map contradicts it. With "0" a number names no table, so 5 and 6 both pass,
    // but a coil given by name is still refused.
    const SharedCase shared_cases[] = {
        {"x", "10 speed", ModbusAddress{10, 5}, ""},
        {"x", "10 40006", ModbusAddress{10, 5}, ""},
        {"x", "10 door", ModbusAddress{10, 6}, ""},
        {"x", "10 10007", ModbusAddress{10, 6}, ""},
        {"x", "10 40100", ModbusAddress{10, 99}, ""},
        {"x", "10 valve", std::nullopt, "valve is a coil at 00006; a tag at unit 10 · 40006 reads the holding register speed"},
        {"x", "10 00006", std::nullopt, "valve is a coil at 00006; a tag at unit 10 · 40006 reads the holding register speed"},
        {"x", "10 30006", std::nullopt,
         "Input register 30006 is not in " + map_file + "; a tag at unit 10 · 40006 reads the holding register speed"},
        {"x", "10 40007", std::nullopt,
         "Holding register 40007 is not in " + map_file + "; a tag at unit 10 · 10007 reads the discrete input door"},
        {"0", "10 valve", std::nullopt, "valve is a coil at 5; a tag at unit 10 · 5 reads the holding register speed"},
        {"0", "10 5", ModbusAddress{10, 5}, ""},
        {"0", "10 6", ModbusAddress{10, 6}, ""},
    };
    for (const auto& c : shared_cases) {
        s.plugin.set_notation(c.notation);
        expect_parsed(c.typed, c.address, c.error);
    }
}

TEST(TagAddress, TheContractAnswersATagOfTheConnectionTypedFor) {
    Seeded s;
    s.plugin.set_notation("x");
    std::vector<halvex::PluginRequest> requests;
    hvx_core::MemorySecrets secrets;
    halvex::PluginCtx ctx{{}, {}, {}, requests, nullptr, 0, nullptr, secrets};
    // Calls go through the protocol interface, so the test covers the override and the tag it
    // assembles, not just the free parse function.
    halvex::Protocol& protocol = s.plugin;

    const auto tag = protocol.parse_address(ctx, s.client(), "10 energy_total");
    ASSERT_TRUE(tag) << tag.error();
    EXPECT_EQ(tag->connection, s.client());
    EXPECT_EQ(tag->address, halvex::project::TagAddress(ModbusAddress{10, 12}));
    EXPECT_EQ(tag->label, "unit 10 · 40013\u201340014 energy_total");
    EXPECT_EQ(protocol.parse_address(ctx, "nobody", "10 1").error(), "The connection is not saved");
    EXPECT_TRUE(requests.empty());
}

TEST(TagAddress, LabelsAndCandidates) {
    Seeded s;
    s.plugin.set_notation("x");
    EXPECT_EQ(mb_ui::proto::tags::label(s.plugin.view(), s.client(), {10, 12}), "unit 10 · 40013\u201340014 energy_total");
    // No register of the map is at 500, so the label ends after the number, 40001 + 500. A unit
    // without a device is labelled the same way instead of giving an error.
    EXPECT_EQ(mb_ui::proto::tags::label(s.plugin.view(), s.client(), {10, 500}), "unit 10 · 40501");
    EXPECT_EQ(mb_ui::proto::tags::label(s.plugin.view(), s.client(), {99, 0}), "unit 99 · 40001");

    const auto tags = mb_ui::proto::tags::candidates(s.plugin.view(), s.client());
    // The checks on `tags[0]` below would read past the end of an empty list.
    ASSERT_FALSE(tags.empty());
    const auto& device = PluginProbe::store(s.plugin).connections.at(1).devices.at(0);
    EXPECT_EQ(tags[0].id, mb_ui::proto::tags::device_slug(device.name) + ".temp_room");
    EXPECT_EQ(tags[0].label, "unit 10 · 40001 · holding · i16");
    EXPECT_EQ(tags[0].eu, "\u00B0C");
    EXPECT_EQ(tags[0].address, halvex::project::TagAddress(ModbusAddress{10, 0}));
    EXPECT_TRUE(mb_ui::proto::tags::candidates(s.plugin.view(), "nobody").empty());

    EXPECT_EQ(mb_ui::proto::tags::device_slug("Cold room 1"), "cold_room_1");
    // Letters are lowered and a run of other characters becomes one underscore, with none kept at
    // either end. The ü is outside ASCII and counts as such a run, so a name of punctuation alone
    // gives an empty slug.
    EXPECT_EQ(mb_ui::proto::tags::device_slug("  Kühl--Raum #2 "), "k_hl_raum_2");
    EXPECT_EQ(mb_ui::proto::tags::device_slug("!!"), "");
    EXPECT_EQ(mb_ui::proto::tags::type_name(ValueType::ascii(8)), "ascii { len: 8 }");
    EXPECT_EQ(mb_ui::proto::tags::type_name(ValueType::TimeOfDay), "timeofday");
}

// "Open at source": the device tab of the unit, and the register selected when the map has it.
TEST(TagAddress, TheSourceOfATagIsItsDeviceTabWithTheRegister) {
    Seeded s;
    const std::string client = s.client();
    const std::string map_file = mb_ui_test::PluginProbe::store(s.plugin).connections.at(1).devices.at(0).map_file;
    const halvex::TabKey device = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, client);
    // A map whose coil at 5 comes before the holding register at 5.
    mb_core::Map both;
    both.registers = {reg(5, "valve", ValueType::Bool, RegisterKind::Coil), reg(5, "speed", ValueType::U16)};
    struct Case {
        const char* name;
        std::string connection;
        ModbusAddress address;
        std::optional<mb_ui::store::MapEntry> map;  // replaces the device's map; none removes it
        std::optional<halvex::TabKey> tab;
        std::optional<std::string> part;
    };
    // A copy, not a reference: the cases replace and erase the entry it came from.
    const auto shipped = mb_ui_test::PluginProbe::store(s.plugin).maps.at(map_file);
    const Case cases[] = {
        {"register in the map", client, {10, 12}, shipped, device, "reg:holding:12"},
        {"no register there", client, {10, 500}, shipped, device, std::nullopt},
        {"holding before coil at one address", client, {10, 5},
         mb_ui::store::MapEntry{std::make_shared<const mb_core::Map>(both)}, device, "reg:holding:5"},
        {"map not loaded", client, {10, 12}, std::nullopt, device, std::nullopt},
        {"map failed to load", client, {10, 12}, mb_ui::store::MapEntry{std::string("bad JSON")}, device, std::nullopt},
        {"no device with the unit", client, {11, 12}, shipped, std::nullopt, std::nullopt},
        {"unknown connection", "nobody", {10, 12}, shipped, std::nullopt, std::nullopt},
    };
    // The tab depends on the connection and the unit, the part on a loaded map that has the
    // register. A missing or failed map therefore still opens the device tab, with nothing
    // selected in it.
    for (const Case& c : cases) {
        if (c.map) PluginProbe::store(s.plugin).maps.insert_or_assign(map_file, *c.map);
        else PluginProbe::store(s.plugin).maps.erase(map_file);
        const auto view = mb_ui::proto::tags::source_view(s.plugin.view(), c.connection, c.address);
        // Stops on a mismatch, so past the `continue` both the view and the expected tab are known
        // to hold a value.
        ASSERT_EQ(view.has_value(), c.tab.has_value()) << c.name;
        if (!view) continue;
        EXPECT_EQ(view->tab, *c.tab) << c.name;
        EXPECT_EQ(view->part, c.part) << c.name;
    }

    // Through the contract: a tag of another protocol has no source here.
    PluginProbe::store(s.plugin).maps.insert_or_assign(map_file, shipped);
    halvex::Protocol& protocol = s.plugin;
    halvex::project::ProjectTag tag{"t", "t", client, "", ModbusAddress{10, 12}};
    ASSERT_TRUE(protocol.describe_address(tag));
    EXPECT_EQ(protocol.describe_address(tag)->part, "reg:holding:12");
    // The address is a variant, and only its Modbus form can be described here; the tag's
    // connection id is unchanged and does not help.
    tag.address = halvex::project::MqttAddress{"a/b", {}, {}};
    EXPECT_FALSE(protocol.describe_address(tag));
}

TEST(TagAddress, ACoilAndAHoldingRegisterAtOneAddressGiveOneCandidate) {
    mb_core::Map map;
    map.registers = {reg(5, "valve", ValueType::Bool, RegisterKind::Coil), reg(5, "speed", ValueType::U16),
                     reg(6, "door", ValueType::Bool, RegisterKind::Discrete)};
    // The result is an index into the registers, not an address: address 5 gives 1, the holding
    // register, although the coil at index 0 comes first. A discrete input is found when no word
    // register shares its address.
    EXPECT_EQ(mb_ui::proto::tags::find_register(map, 5), 1u);
    EXPECT_EQ(mb_ui::proto::tags::find_register(map, 6), 2u);
    EXPECT_EQ(mb_ui::proto::tags::find_register(map, 7), std::nullopt);
}

}  // namespace
