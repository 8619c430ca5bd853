/*
 * Checks the simulated values behind the demo's tags and the text of their addresses. A reading is
 * worked out from the held connections, the tag, the current time and the demo's start time, so
 * the tests pass exact times and compare exact values. Time is cut into periods: a value holds
 * from the start of its period, and published MQTT values follow their source by a fixed delay.
 * The last tests feed such readings to compare_values, and confirm that unknown tags and dropped
 * connections give no reading.
 */
#include <halvex/demo/address_text.hpp>
#include <halvex/demo/fixture.hpp>
#include <halvex/demo/readings.hpp>

#include <halvex/compare_values.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using namespace halvex;
using demo::simulated_reading;
using project::ModbusAddress;
using project::MqttAddress;
using project::OpcUaAddress;
using project::ProjectTag;

ProjectTag tag(std::string connection, project::TagAddress address) {
    ProjectTag t;
    t.id = "t";
    t.connection = std::move(connection);
    t.address = std::move(address);
    return t;
}

ProjectTag modbus(std::string connection, std::uint8_t unit, std::uint16_t reg) {
    return tag(std::move(connection), ModbusAddress{unit, reg});
}
ProjectTag node(std::string connection, std::string id) { return tag(std::move(connection), OpcUaAddress{std::move(id)}); }
// A Sparkplug metric is addressed by the topic of its device plus a metric name. The pump speed
// topic below leaves the name empty and picks its value from a JSON payload by path instead.
ProjectTag metric(std::string device, std::string name) {
    return tag("broker", MqttAddress{"spBv1.0/ColdStorage/DDATA/gw-line-a/" + device, std::move(name), std::nullopt});
}
ProjectTag pump_speed_topic() { return tag("tele", MqttAddress{"wtp/intake/p101", std::nullopt, "$.speed"}); }

const std::string level = "nsu=urn:example:water-plant;s=Storage.T301.Level";
const std::string speed = "nsu=urn:example:water-plant;s=Intake.P101.Speed";

// Every canned connection of the three kinds, as one demo would hold them were all its own.
std::vector<demo::fixture::DemoConnection> everything() {
    std::vector<demo::fixture::DemoConnection> all;
    // The three lists are merged so that one Sim can answer tags of any kind, which the gateway
    // comparison needs: it reads a Modbus source and an MQTT copy at the same moment.
    for (auto kind : {ProtocolKind::Modbus, ProtocolKind::OpcUa, ProtocolKind::Mqtt})
        for (auto& c : demo::fixture::connections_of(kind)) all.push_back(std::move(c));
    return all;
}

// Keeps the inputs that stay the same between calls. The start time matters to the dead device,
// whose last value is dated relative to it.
struct Sim {
    std::vector<demo::fixture::DemoConnection> held = everything();
    std::int64_t started = 1'000'000;

    std::optional<Reading> at(const ProjectTag& t, std::int64_t now) const { return simulated_reading(held, t, now, started); }
    // For tags that must have a numeric reading: a missing one throws here, and std::get throws if
    // the value is not a double, so the test fails instead of comparing nonsense.
    double value(const ProjectTag& t, std::int64_t now) const {
        auto r = at(t, now);
        if (!r) throw std::runtime_error("no reading");
        return std::get<double>(r->value);
    }
};

TEST(DemoAddressText, WritesTheAddressInTheNotationInForce) {
    struct Case {
        const char* notation;
        ProjectTag tag;
        const char* text;
    };
    // The energy counter fills two registers, so its address is a range: register 12 becomes
    // 12–13, 13–14 counted from one, and 40013–40014 in the "x" form. For node ids, "ns" replaces
    // a namespace URI it knows with its index and leaves others as written, "path" turns the dots
    // into slashes below "Objects", and an unknown notation gives the "ns" form. MQTT addresses
    // read the same in any of these notations.
    const Case cases[] = {
        {"x", modbus("linea", 2, 12), "unit 2 · 40013–40014 energy_total"},
        {"1", modbus("linea", 2, 12), "unit 2 · 13–14 energy_total"},
        {"0", modbus("linea", 2, 12), "unit 2 · 12–13 energy_total"},
        {"x", modbus("linea", 3, 0), "unit 3 · 40001 temp_room"},
        {"0", modbus("irr", 1, 1), "unit 1 · 1 flow"},
        {"0", modbus("linea", 1, 1), "unit 1 · 1"},  // the flow is the irrigation PLC's only
        {"1", modbus("bench", 10, 7), "unit 10 · 8"},
        {"xx", modbus("bench", 10, 7), "unit 10 · 7"},  // an unknown notation: the plain register
        {"path", node("wtp", speed), "Objects/Intake/P101/Speed"},
        {"ns", node("wtp", speed), "ns=2;s=Intake.P101.Speed"},
        {"nsu", node("wtp", speed), "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"ns", node("wtp", "nsu=urn:other;s=A.B"), "nsu=urn:other;s=A.B"},
        {"ns", node("wtp", "i=2258"), "i=2258"},
        {"path", node("wtp", "i=2258"), "Objects/i=2258"},
        {"odd", node("wtp", level), "ns=2;s=Storage.T301.Level"},
        {"decoded", metric("cold-room-1", "temp_room"), "spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-1 · temp_room"},
        {"hex", pump_speed_topic(), "wtp/intake/p101 · $.speed"},
        {"text", tag("broker", MqttAddress{"cold/line-a/status", std::nullopt, std::nullopt}), "cold/line-a/status"},
    };
    for (const auto& c : cases) EXPECT_EQ(demo::address_text(c.notation, c.tag), c.text) << c.notation << " " << c.text;
}

TEST(DemoReadings, ModbusValuesAtTheirPeriodsStart) {
    const Sim sim;
    struct Case {
        const char* name;
        ProjectTag tag;
        std::int64_t now;
        double value;
        const char* raw;
        std::int64_t at;
    };
    // The raw words follow from the values. Flow and temperatures are stored in tenths as signed
    // 16-bit numbers: 183.5 is 1835 or 072B, and -19.0 is -190 or FF42. The energy is a 32-bit
    // float over two words, so 4152.0 is 4581 C000. Its cycle lasts 14'400'000 ms, after which it
    // is back at its starting value; 14'401'999 is the last millisecond of the 2-second period
    // that begins there.
    const Case cases[] = {
        {"irrigation flow", modbus("irr", 1, 1), 4'999, 183.5, "072B", 0},
        {"room 1", modbus("linea", 1, 0), 1'999, -19.0, "FF42", 0},
        {"room 3", modbus("linea", 3, 0), 0, -12.0, "FF88", 0},  // sin(2.1) lifts it by 1
        {"energy at the cycle's start", modbus("linea", 2, 12), 0, 4152.0, "4581 C000", 0},
        {"energy half way", modbus("linea", 2, 12), 7'200'000, double(4152.8f), "4581 C666", 7'200'000},
        {"energy after the cycle", modbus("linea", 2, 12), 14'401'999, 4152.0, "4581 C000", 14'400'000},
    };
    for (const auto& c : cases) {
        auto r = sim.at(c.tag, c.now);
        ASSERT_TRUE(r) << c.name;
        EXPECT_DOUBLE_EQ(std::get<double>(r->value), c.value) << c.name;
        EXPECT_EQ(r->raw, c.raw) << c.name;
        EXPECT_EQ(r->read_at, c.at) << c.name;
        // Room 3 has a value but also an open alarm, so its quality is uncertain and a detail text
        // explains it. The other tags here are good.
        EXPECT_EQ(r->quality, c.tag == modbus("linea", 3, 0) ? Quality::Uncertain : Quality::Good) << c.name;
        EXPECT_FALSE(r->stale) << c.name;
        // A register is polled directly, so there is no separate source time; the published MQTT
        // readings further down do fill this field.
        EXPECT_FALSE(r->updated) << c.name;
    }
    EXPECT_EQ(sim.at(modbus("linea", 3, 0), 0)->detail, "alarm_code 3: door open too long");
    EXPECT_FALSE(sim.at(modbus("linea", 1, 0), 0)->detail);
    // Periods start at multiples of their length, also before the epoch.
    EXPECT_EQ(sim.at(modbus("linea", 1, 0), -1)->read_at, -2'000);
    // Rounding towards zero would give -5'000 for -5'001, a period that starts after the moment
    // asked for. Rounding down gives -10'000.
    EXPECT_EQ(sim.at(modbus("irr", 1, 1), -5'001)->read_at, -10'000);
}

TEST(DemoReadings, TheEnergyCounterOffersEveryWordOrder) {
    const Sim sim;
    auto r = sim.at(modbus("linea", 2, 12), 0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->decodings.size(), 4u);
    // The bytes in order are 45 81 C0 00. CDAB swaps the two words, BADC swaps the bytes within
    // each word, and DCBA does both, which reverses all four.
    const std::pair<const char*, std::uint32_t> orders[] = {
        {"ABCD", 0x4581C000u}, {"CDAB", 0xC0004581u}, {"BADC", 0x814500C0u}, {"DCBA", 0x00C08145u}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r->decodings[i].label, orders[i].first);
        // Widening a float to double is exact, so the decodings can be compared without a
        // tolerance.
        EXPECT_EQ(r->decodings[i].value, double(std::bit_cast<float>(orders[i].second))) << orders[i].first;
    }
}

TEST(DemoReadings, ValuesHoldForTheirPeriodThenMove) {
    const Sim sim;
    struct Case {
        const char* name;
        ProjectTag tag;
        std::int64_t period;
    };
    // Starting at a time where every value is on its way up or down, not at a turning point.
    const std::int64_t start = 1'700'000'000'000 - 1'700'000'000'000 % 10'000;
    // The start time is a multiple of 10'000 and thereby of each period listed, so it falls on a
    // period's first millisecond for these tags.
    const Case cases[] = {
        {"irrigation flow", modbus("irr", 1, 1), 5'000},
        {"room 1", modbus("linea", 1, 0), 2'000},
        {"tank level", node("wtp", level), 1'000},
        {"pump speed", node("wtp", speed), 500},
    };
    for (const auto& c : cases) {
        // Over a long enough run the value leaves the one it starts with, and never within a period.
        const double first = sim.value(c.tag, start);
        // The last millisecond of the first period must still give the same value, so an
        // off-by-one in the period's end shows here.
        EXPECT_EQ(sim.value(c.tag, start + c.period - 1), first) << c.name;
        bool moved = false;
        // One sample per period is enough because values hold in between. The search ends at the
        // first change and gives up after 600 periods, which is 50 minutes for the flow and 5 for
        // the pump speed.
        for (std::int64_t t = start; t < start + 600 * c.period && !moved; t += c.period) moved = sim.value(c.tag, t) != first;
        EXPECT_TRUE(moved) << c.name;
    }
}

TEST(DemoReadings, OpcUaValuesCarryTheirVariantBytes) {
    const Sim sim;
    auto l = sim.at(node("wtp", level), 999);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(std::get<double>(l->value), 6.95);
    // 0B is the type byte of a Double in the OPC UA binary encoding; the eight bytes after it are
    // the value with the lowest byte first, so 6.95 ends in 1B 40.
    EXPECT_EQ(l->raw, "0B CD CC CC CC CC CC 1B 40");
    EXPECT_EQ(l->read_at, 0);
    auto s = sim.at(node("wtp", speed), 499);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(std::get<double>(s->value), 1462.0);
    EXPECT_EQ(s->raw, "0B 00 00 00 00 00 D8 96 40");
    EXPECT_EQ(s->read_at, 0);
    EXPECT_FALSE(sim.at(node("hist", level), 0)) << "only the SCADA server's nodes move";
    EXPECT_FALSE(sim.at(node("wtp", "nsu=urn:example:water-plant;s=Intake.P101.Running"), 0));
}

TEST(DemoReadings, GatewayValuesArriveAfterTheirDelay) {
    const Sim sim;
    auto speed_pub = sim.at(pump_speed_topic(), 980);
    ASSERT_TRUE(speed_pub);
    EXPECT_EQ(speed_pub->raw, "{\"speed\": 1462}");
    EXPECT_EQ(speed_pub->updated, 0);
    EXPECT_EQ(speed_pub->read_at, 980);
    // One millisecond before the delay of 980 has passed, the publication for time 0 has not
    // arrived, so the reading is still that of the period before, which began at -1'000.
    EXPECT_EQ(sim.at(pump_speed_topic(), 979)->updated, -1'000);
    // A fractional speed keeps its shortest digits.
    const std::int64_t later = 1'700'000'000'980;
    auto fractional = sim.at(pump_speed_topic(), later);
    ASSERT_TRUE(fractional);
    const double v = std::get<double>(fractional->value);
    // The published speed is the pump's speed at the source time, 980 ms earlier, rounded to one
    // decimal.
    EXPECT_EQ(v, std::round(demo::pump_speed(later - 980) * 10) / 10);
    ASSERT_TRUE(fractional->raw);
    const std::string& raw = *fractional->raw;
    ASSERT_TRUE(raw.starts_with("{\"speed\": ") && raw.ends_with("}")) << raw;
    // The prefix is 10 characters long and the closing brace is 1, hence 10 and 11. What is left
    // must be plain digits without an exponent and must parse back to exactly the same double.
    const std::string number = raw.substr(10, raw.size() - 11);
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << raw;
    EXPECT_EQ(std::stod(number), v) << raw;

    // Each cold room publishes with its own delay: 773, 796 and 819 ms after the 2 s period.
    struct Case {
        const char* device;
        std::int64_t delay;
    };
    // updated is when the source period began and read_at is when the message arrived, so they
    // differ by the delay. A millisecond earlier the message of the previous period, from time 0,
    // is still the latest.
    for (const auto& c : {Case{"cold-room-1", 773}, Case{"cold-room-2", 796}, Case{"cold-room-3", 819}}) {
        auto on_time = sim.at(metric(c.device, "temp_room"), 2'000 + c.delay);
        ASSERT_TRUE(on_time) << c.device;
        EXPECT_EQ(on_time->updated, 2'000) << c.device;
        EXPECT_EQ(on_time->read_at, 2'000 + c.delay) << c.device;
        EXPECT_EQ(sim.at(metric(c.device, "temp_room"), 2'000 + c.delay - 1)->updated, 0) << c.device;
    }
    auto room1 = sim.at(metric("cold-room-1", "temp_room"), 773);
    EXPECT_EQ(std::get<double>(room1->value), double(-19.0f));
    EXPECT_EQ(room1->raw, "float_value 00 00 98 C1");
    EXPECT_FALSE(sim.at(metric("cold-room-1", "energy_total"), 773)) << "only cold room 2 publishes its counter";
    EXPECT_FALSE(sim.at(metric("cold-room-4", "temp_room"), 773));
}

TEST(DemoReadings, TheDeadDeviceKeepsItsLastValueAndItsAgeGrows) {
    const Sim sim;
    auto first = sim.at(metric("antechamber", "temp_room"), sim.started + 60'000);
    auto later = sim.at(metric("antechamber", "temp_room"), sim.started + 600'000);
    ASSERT_TRUE(first && later);
    EXPECT_EQ(first->value, later->value);
    // The last value dates from 240'000 ms before the start and does not move. At 60'000 ms after
    // the start it is 300'000 ms old, the 5 minutes in the text below; at 600'000 ms it is 840'000
    // ms old, or 14 minutes.
    EXPECT_EQ(first->read_at, sim.started - 240'000);
    EXPECT_EQ(later->read_at, sim.started - 240'000);
    EXPECT_TRUE(first->stale);
    EXPECT_FALSE(first->updated);
    EXPECT_EQ(first->detail, "DDEATH 5 min ago: antechamber is dead, its last value is stale");
    EXPECT_EQ(later->detail, "DDEATH 14 min ago: antechamber is dead, its last value is stale");
}

// The sample project's gateway pairs, checked as the shell checks them: the cold rooms' temperatures
// agree with their Modbus source, the energy counter arrives with its words swapped, and the dead
// antechamber's published value is missing.
TEST(DemoReadings, TheSampleGatewayPairsShowEachVerdict) {
    const Sim sim;
    // One second into a 2-second period, past the longest room delay of 819 ms. Source and
    // published value then come from the same period; an earlier moment would compare with the
    // previous publication.
    const std::int64_t now = 1'700'000'001'000;
    auto compare = [&](const ProjectTag& source, const ProjectTag& published) {
        auto s = sim.at(source, now);
        auto p = sim.at(published, now);
        // A tag without a reading is passed as a null pointer. The pointers lead into the two
        // optionals above, which live until the comparison has returned.
        return compare_values(std::nullopt, s ? &*s : nullptr, p ? &*p : nullptr, {});
    };
    EXPECT_TRUE(std::holds_alternative<outcome::Agree>(compare(modbus("linea", 1, 0), metric("cold-room-1", "temp_room")).outcome));
    EXPECT_TRUE(std::holds_alternative<outcome::Agree>(compare(modbus("linea", 3, 0), metric("cold-room-3", "temp_room")).outcome));
    EXPECT_EQ(compare(modbus("linea", 2, 12), metric("cold-room-2", "energy_total")).outcome,
              Outcome(outcome::Disagree{"CDAB"}));
    const auto dead = compare(modbus("linea", 4, 0), metric("antechamber", "temp_room")).outcome;
    ASSERT_TRUE(std::holds_alternative<outcome::PublishedMissing>(dead));
    // The dead device still has a reading, but a stale one, and the verdict carries that reading's
    // detail on as the reason.
    EXPECT_TRUE(std::get<outcome::PublishedMissing>(dead).detail->starts_with("DDEATH"));
}

TEST(DemoReadings, NoValueForWhatTheDemoDoesNotSimulate) {
    // Not const, unlike in the other tests, because a connection is removed from it at the end.
    Sim sim;
    const ProjectTag none[] = {
        modbus("linea", 5, 0),               // no fifth room
        modbus("linea", 1, 12),              // the counter is room 2's
        modbus("bench", 10, 0),              // the bench is not simulated
        node("linea", level),                // a NodeId on a Modbus connection
        modbus("wtp", 1, 0),                 // a register on an OPC UA connection
        tag("tele", MqttAddress{"wtp/intake/p101", std::nullopt, "$.flow"}),
        tag("broker", MqttAddress{"spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-1", std::nullopt, std::nullopt}),
    };
    for (const auto& t : none) EXPECT_FALSE(sim.at(t, 0)) << demo::address_text("0", t);
    // A connection the demo no longer holds has no values either.
    ASSERT_TRUE(sim.at(modbus("irr", 1, 1), 0));
    // Nothing else changes between the two reads of the flow, so the missing value can only come
    // from the dropped connection.
    std::erase_if(sim.held, [](const auto& c) { return c.id == "irr"; });
    EXPECT_FALSE(sim.at(modbus("irr", 1, 1), 0));
}

}  // namespace
