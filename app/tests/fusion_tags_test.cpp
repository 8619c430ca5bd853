// The tag rows built through the registry with mock plug-ins, and the value table of one resolved
// tag: its rows' texts, tones and notes, its time of day, and the table drawn in the headless harness.
#include <halvex_testing/mock_protocol.hpp>

#include "fusion/tags.hpp"
#include "fusion/value_text.hpp"

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::fusion::tags;
using halvex_test::MockProtocol;
using halvex_test::summary;
using halvex::fusion::tags::Tone;
using testing::_;
using testing::NiceMock;

// A plug-in that can show a tag at its source when the tag's id starts with "doc.".
struct Describing : NiceMock<MockProtocol> {
    using NiceMock<MockProtocol>::NiceMock;
    std::optional<SourceView> describe_address(const project::ProjectTag& tag) override {
        if (!tag.id.starts_with("doc.")) return std::nullopt;
        return SourceView{};
    }
};

project::ProjectTag tag(std::string id, std::string connection, std::string eu = "") {
    project::ProjectTag t;
    t.label = "Label of " + id;
    t.id = std::move(id);
    t.connection = std::move(connection);
    t.eu = std::move(eu);
    return t;
}

TEST(TagRows, OneRowPerTagOfAListedConnectionInProjectOrder) {
    auto modbus = std::make_unique<Describing>(
        ProtocolKind::Modbus,
        std::vector{summary("press"), summary("boiler", ProtocolKind::Modbus, LinkState::FailedOther)});
    auto mqtt = std::make_unique<Describing>(ProtocolKind::Mqtt, std::vector{summary("broker", ProtocolKind::Mqtt)});
    mqtt->listed[0].color = "#3574F0";
    for (MockProtocol* p : {static_cast<MockProtocol*>(modbus.get()), static_cast<MockProtocol*>(mqtt.get())}) {
        ON_CALL(*p, read_tag(_)).WillByDefault([](const project::ProjectTag& t) -> hvx_core::Result<Reading> {
            if (t.id == "none") return hvx_core::fail(std::string());
            Reading r;
            r.value = std::int64_t(1234);
            return r;
        });
        ON_CALL(*p, address_text(_)).WillByDefault([](const project::ProjectTag& t) { return "at " + t.id; });
    }
    std::vector<PluginEntry> entries;
    entries.push_back({std::move(modbus), false});
    entries.push_back({std::move(mqtt), false});
    const Registry registry = Registry::from_entries(std::move(entries));
    const std::vector<project::ProjectTag> tags{tag("doc.speed", "press", "rpm"), tag("orphan", "nobody"),
                                                tag("flow", "broker", "m³/h"), tag("temp", "boiler", "°C"),
                                                tag("none", "press")};

    const auto rows = tag_rows(registry, tag_plugins(registry, tags));
    struct Expected {
        const char* id;
        const char* connection;
        const char* protocol;
        const char* address;
        const char* eu;
        std::uint32_t colour;
        const char* value;
        bool has_source;
    };
    const Expected expected[] = {
        {"doc.speed", "Name of press", "Modbus", "at doc.speed", "rpm", 0xff1e9aa6, "1,234", true},
        {"flow", "Name of broker", "MQTT", "at flow", "m³/h", 0xff3574f0, "1,234", false},
        {"temp", "Name of boiler", "Modbus", "at temp", "°C", 0xff1e9aa6, "offline", false},
        {"none", "Name of press", "Modbus", "at none", "", 0xff1e9aa6, "\u2014", false},
    };
    ASSERT_EQ(rows.size(), std::size(expected)) << "the tag on a connection no plug-in lists gives no row";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(rows[i].id, e.id);
        EXPECT_EQ(rows[i].label, std::string("Label of ") + e.id);
        EXPECT_EQ(rows[i].connection, e.connection);
        EXPECT_EQ(rows[i].protocol, e.protocol);
        EXPECT_EQ(rows[i].address, e.address);
        EXPECT_EQ(rows[i].eu, e.eu);
        EXPECT_EQ(rows[i].colour, e.colour);
        EXPECT_EQ(halvex::display::value_text(rows[i].reading), e.value);
        EXPECT_EQ(rows[i].has_source, e.has_source);
    }
    const auto& offline = std::get<tag_state::Offline>(rows[2].reading);
    EXPECT_EQ(offline.message, "Name of boiler is not connected");

    // Rebuilt in place over a longer list of other rows, the rows are the same.
    std::vector<TagValueRow> kept(7);
    kept[0].id = "a much longer id that the refresh overwrites";
    kept[0].has_source = true;
    refresh_tag_rows(kept, registry, tag_plugins(registry, tags));
    ASSERT_EQ(kept.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(kept[i].id, rows[i].id);
        EXPECT_EQ(kept[i].reading, rows[i].reading);
        EXPECT_EQ(kept[i].address, rows[i].address);
        EXPECT_EQ(kept[i].has_source, rows[i].has_source);
        EXPECT_EQ(kept[i].colour, rows[i].colour);
    }
}

TEST(TimeOfDay, InUtcBeforeAndAfter1970) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00.000"},
        {5, "00:00:00.005"},
        {32'703'250, "09:05:03.250"},
        {86'399'999, "23:59:59.999"},
        {1'767'225'600'005, "00:00:00.005"},  // 2026-01-01, 5 ms after midnight
        {-1, "23:59:59.999"},
        {-86'400'000, "00:00:00.000"},
        {-3'600'000, "23:00:00.000"},
        {std::numeric_limits<std::int64_t>::min(), "16:47:04.192"},
        {std::numeric_limits<std::int64_t>::max(), "07:12:55.807"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(time_of_day_text(ms), text) << ms;
}

registry::TagDetail end_of(TagReading reading, std::string eu = "kWh") {
    registry::TagDetail d;
    d.reading = std::move(reading);
    d.tag = tag("energy", "press", std::move(eu));
    d.connection_name = "Press line";
    d.kind = ProtocolKind::OpcUa;
    d.address = "ns=2;s=Energy";
    return d;
}

Reading energy(std::optional<std::string> raw, Quality quality = Quality::Good) {
    Reading r;
    r.value = 1234.5;
    r.raw = std::move(raw);
    r.read_at = 1'767'225'600'005;
    r.quality = quality;
    return r;
}

struct TableCase {
    const char* name;
    registry::TagDetail end;
    std::vector<ValueLine> lines;
};

const std::int64_t now = 1'767'225'602'505;  // 2.5 s after the reading

const ValueLine connection{"Connection", "Press line", Tone::Strong, "OPC UA"};
const ValueLine address{"Address", "ns=2;s=Energy", Tone::Strong, std::nullopt};
const ValueLine updated{"Updated", "3 s ago", Tone::Strong, "00:00:00.005"};
const ValueLine not_updated{"Updated", "\u2014", Tone::Muted, std::nullopt};

const TableCase table_cases[] = {
    {"reading_with_raw_text", end_of(energy("0x449A5000")),
     {connection, address, {"Value", "1,234.5", Tone::Value, "kWh"}, {"Raw", "0x449A5000", Tone::Strong, std::nullopt},
      updated}},
    {"reading_without_raw_or_unit", end_of(energy(std::nullopt), ""),
     {connection, address, {"Value", "1,234.5", Tone::Value, std::nullopt}, updated}},
    {"bad_reading_still_shows_and_ages", end_of(energy(std::nullopt, Quality::Idle)),
     {connection, address, {"Value", "1,234.5", Tone::Value, "kWh"}, updated}},
    {"connection_down", end_of(tag_state::Offline{"Press line is not connected"}),
     {connection, address, {"Value", "offline", Tone::Value, "kWh"}, not_updated}},
    {"no_value_yet", end_of(tag_state::NoValueYet{}),
     {connection, address, {"Value", "\u2014", Tone::Value, "kWh"}, not_updated}},
};

class ValueTable : public testing::TestWithParam<TableCase> {};

TEST_P(ValueTable, RowsTopToBottom) {
    const TableCase& c = GetParam();
    EXPECT_EQ(value_table_lines(c.end, now), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Ends, ValueTable, testing::ValuesIn(table_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValueTableFrame, DrawsTheHeaderAndEachRow) {
    tessel_ui::testing::Harness h;
    const registry::TagDetail end = end_of(energy("0x449A5000"));
    h.frame([&](tessel_ui::Ui& ui) { value_table(ui, "Source", end, now); });
    h.frame([&](tessel_ui::Ui& ui) { value_table(ui, "Source", end, now); });
    const auto lines = h.text_lines_in({{0, 0}, {1280, 800}});
    // The harness reads glyphs only: blanks do not show.
    const std::vector<std::string> expected{"Source",        "Connection:PresslineOPCUA", "Address:ns=2;s=Energy",
                                            "Value:1,234.5kWh", "Raw:0x449A5000",          "Updated:3sago00:00:00.005"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
