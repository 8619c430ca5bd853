/*
 * Checks the project file format from both ends: the text that the YAML writer produces, the
 * projects and error messages that the parser returns, and what loading from disk adds. A
 * hand-built project serves as an independent reference for the built-in sample. Small helpers
 * wrap a few lines in a valid file, so each case shows just the part under test while its line
 * numbers stay predictable. Most expectations are exact strings, so changing an error's wording, a
 * key's order or a quoting rule means changing the tables here too. The last test covers the rules
 * for naming a site, which work on a list of sites without any file.
 */
#include "project/project.hpp"
#include "project/project_file.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace yaml = halvex::project::yaml;
using halvex::project::ModbusAddress;
using halvex::project::MqttAddress;
using halvex::project::OpcUaAddress;
using halvex::project::Project;
using halvex::project::ProjectPair;
using halvex::project::ProjectSite;
using halvex::project::ProjectTag;

// The sample's content, as a user would describe it, built without the reader.
Project sample_content() {
    // Fields not set below keep their defaults. The sample test relies on this for the file path,
    // the dirty flag and the default file name.
    Project p;
    p.name = "Plant floor";
    // List order counts: the result is compared with the sample both as a value and as written
    // text, so a reordered site, tag or pair fails the test.
    p.sites = {{"bench", "Bench"},
               {"cold", "Cold storage plant"},
               {"wtp", "Water treatment plant"},
               {"pkg", "Packaging line 2"},
               {"irr", "Irrigation farm"}};
    // The unit text comes last here but fourth in ProjectTag, after the connection. The casts
    // narrow silently: a unit of 256 would become 0 and a register of 65536 would also become 0,
    // so arguments must already be within 0 to 255 and 0 to 65535.
    auto modbus = [](const char* id, const char* label, const char* conn, int unit, int reg, const char* eu) {
        return ProjectTag{id, label, conn, eu, ModbusAddress{std::uint8_t(unit), std::uint16_t(reg)}};
    };
    // These tags share the connection "broker" and leave the JSON path unset, because a tag may
    // carry a metric or a path but not both. The telemetry tag below needs a path instead, so it
    // is spelled out without this helper.
    auto sparkplug = [](const char* id, const char* label, const char* topic, const char* metric, const char* eu) {
        return ProjectTag{id, label, "broker", eu, MqttAddress{topic, metric, std::nullopt}};
    };
    // Ends in ";s=", so appending "Intake.P101.Speed" gives a complete node id. The namespace is
    // given by URI because the parser refuses an index such as "ns=2".
    const std::string ns = "nsu=urn:example:water-plant;s=";
    p.tags = {
        modbus("cr1.temp", "cold_room_1.temp", "linea", 1, 0, "°C"),
        sparkplug("cr1.temp.mq", "cold_room_1.temp@broker", "spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-1",
                  "temp_room", "°C"),
        modbus("cr3.temp", "cold_room_3.temp", "linea", 3, 0, "°C"),
        sparkplug("cr3.temp.mq", "cold_room_3.temp@broker", "spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-3",
                  "temp_room", "°C"),
        modbus("cr2.energy", "cold_room_2.energy", "linea", 2, 12, "kWh"),
        sparkplug("cr2.energy.mq", "cold_room_2.energy@broker", "spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-2",
                  "energy_total", "kWh"),
        modbus("ante.temp", "antechamber.temp", "linea", 4, 0, "°C"),
        sparkplug("ante.temp.mq", "antechamber.temp@broker", "spBv1.0/ColdStorage/DDATA/gw-line-a/antechamber",
                  "temp_room", "°C"),
        ProjectTag{"p101.speed", "intake.p101.speed", "wtp", "r/min", OpcUaAddress{ns + "Intake.P101.Speed"}},
        ProjectTag{"p101.speed.mq", "intake.p101.speed@telemetry", "tele", "r/min",
                   MqttAddress{"wtp/intake/p101", std::nullopt, "$.speed"}},
        ProjectTag{"t301.level", "storage.t301.level", "wtp", "m", OpcUaAddress{ns + "Storage.T301.Level"}},
        modbus("irr.flow", "irrigation.flow", "irr", 1, 1, "L/min"),
    };
    // Shared by the four pairs that pass through this gateway. The middle dot and the arrow are
    // part of the compared text, so replacing them with ASCII look-alikes breaks the match with
    // the sample.
    const std::string line_a = "Line-A edge gateway · Modbus RTU over TCP → Sparkplug B";
    // The third and fourth values are the source and published tag ids. Both must name a tag from
    // the list above, or the written text would be refused when read back.
    p.pairs = {
        {"g1", "Cold room 1 temperature", "cr1.temp", "cr1.temp.mq", line_a, 0.1},
        {"g2", "Cold room 3 temperature", "cr3.temp", "cr3.temp.mq", line_a, 0.1},
        {"g3", "Cold room 2 energy", "cr2.energy", "cr2.energy.mq", line_a, 0.5},
        {"g4", "Antechamber temperature", "ante.temp", "ante.temp.mq", line_a, 0.1},
        {"g5", "Pump P-101 speed", "p101.speed", "p101.speed.mq",
         "SCADA MQTT bridge · OPC UA subscription → JSON every 1 s", 2.0},
    };
    return p;
}

TEST(SampleProject, IsTheWritersOutputForItsContent) {
    // Compares whole texts, so key order, quoting, number format and the leading comment line are
    // all pinned at once.
    EXPECT_EQ(yaml::write(sample_content()), halvex::project::sample_text());

    Project sample = Project::sample();
    Project expected = sample_content();
    // Project::sample() suggests a file name that is not part of the project's content, so the
    // hand-built project needs it added before the two can be equal.
    expected.default_file_name = "plant-floor.hvx.yaml";
    EXPECT_EQ(sample, expected);
    EXPECT_FALSE(sample.file_path);
    EXPECT_FALSE(sample.dirty);
    // The suggested file name is set here but was empty in the first comparison, and both give the
    // same text: the writer does not store it.
    EXPECT_EQ(yaml::write(sample), halvex::project::sample_text());

    // The comparisons above would still pass if the writer and the sample text changed together.
    // These literal fragments hold the format itself in place.
    const std::string_view text = halvex::project::sample_text();
    EXPECT_TRUE(text.starts_with("# Halvex project\nversion: 1\nname: Plant floor\nsites:\n  - { id: bench, name: Bench }\n"));
    // Covers values whose spelling is easy to change by accident: a symbol and a "$" that need
    // quotes, a text with ": " inside, and a tolerance of 2.0 that is written as "2" without a
    // fraction.
    for (const char* quoted : {"    eu: \"°C\"\n", "    path: \"$.speed\"\n",
                               "    via: \"SCADA MQTT bridge · OPC UA subscription → JSON every 1 s\"\n",
                               "    tolerance: 2\n", "    tolerance: 0.1\n"})
        EXPECT_NE(text.find(quoted), std::string_view::npos) << quoted;
}

// A project file with one tag whose lines are given; the tag starts on line 4.
std::string with_tag(const std::string& tag_lines) {
    return "version: 1\nname: x\ntags:\n  - id: t\n    connection: c\n" + tag_lines;
}

std::string with_pair(const std::string& pair_lines) {
    return "version: 1\nname: x\ntags:\n  - { id: a, connection: c, unit: 1, reg: 2 }\n"
           "  - { id: b, connection: c, topic: t }\npairs:\n  - id: p\n    source: a\n    published: b\n" +
           pair_lines;
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct ParseErrorCase {
    const char* name;
    std::string text;
    const char* error;
};

const ParseErrorCase parse_error_cases[] = {
    {"empty_document", "", "line 1: the project must be a mapping of `key: value`"},
    {"root_is_a_list", "- a", "line 1: the project must be a mapping of `key: value`"},
    {"version_missing", "\nname: x", "line 2: `version` is missing"},
    {"name_missing", "version: 1", "line 1: `name` is missing"},
    {"unknown_root_key", "version: 1\ncolour: red\nname: x", "line 2: `colour` is not a key of the project"},
    {"version_with_fraction", "version: 1.0\nname: x", "line 1: `version`: must be a whole number"},
    {"version_zero", "version: 0\nname: x", "line 1: `version`: must be 1"},
    {"version_two", "name: x\nversion: 2", "line 2: version 2 was made by a newer Halvex (this one reads version 1)"},
    {"version_largest", "version: 18446744073709551615\nname: x",
     "line 1: version 18446744073709551615 was made by a newer Halvex (this one reads version 1)"},
    {"version_too_large", "version: 18446744073709551616\nname: x", "line 1: `version`: must be a whole number"},
    {"version_lone_sign", "version: +\nname: x", "line 1: `version`: must be a whole number"},
    {"version_negative", "version: -1\nname: x", "line 1: `version`: must be a whole number"},
    {"version_null", "version:\nname: x", "line 1: `version`: must be a whole number"},
    {"version_list", "version: [1]\nname: x", "line 1: `version`: must be text"},
    {"name_null", "version: 1\nname: null", "line 2: `name`: must not be empty"},
    {"name_tilde", "version: 1\nname: ~", "line 2: `name`: must not be empty"},
    {"name_nothing", "version: 1\nname:", "line 2: `name`: must not be empty"},
    {"name_quoted_empty", "version: 1\nname: ''", "line 2: `name`: must not be empty"},
    {"name_mapping", "version: 1\nname: {a: b}", "line 2: `name`: must be text"},
    {"sites_not_a_list", "version: 1\nname: x\nsites: x", "line 3: `sites`: must be a list"},
    {"site_not_a_mapping", "version: 1\nname: x\nsites:\n  - bench", "line 4: a site must be a mapping of `key: value`"},
    {"site_null_item", "version: 1\nname: x\nsites:\n  -", "line 4: a site must be a mapping of `key: value`"},
    {"site_unknown_key", "version: 1\nname: x\nsites:\n  - { id: a, name: A, colour: red }",
     "line 4: `colour` is not a key of a site"},
    {"site_without_name", "version: 1\nname: x\nsites:\n  - { id: a }", "line 4: `name` is missing"},
    {"site_twice", "version: 1\nname: x\nsites:\n  - { id: bench, name: A }\n  - { id: bench, name: B }",
     "line 5: `id`: the site `bench` appears twice"},
    {"tag_not_a_mapping", "version: 1\nname: x\ntags:\n  - [a]", "line 4: a tag must be a mapping of `key: value`"},
    {"tag_unknown_key", "version: 1\nname: x\ntags:\n\n\n\n\n\n\n\n  - id: t\n    colour: red",
     "line 12: `colour` is not a key of a tag"},
    {"tag_without_connection", "version: 1\nname: x\ntags:\n  - id: t\n    unit: 1\n    reg: 2",
     "line 4: `connection` is missing"},
    {"tag_without_address", with_tag(""), "line 4: `connection`: the tag has no address: `unit` and `reg`, `node`, or `topic`"},
    {"tag_mixing_protocols", with_tag("    topic: a\n    unit: 1"),
     "line 4: `connection`: the tag mixes addresses of different protocols"},
    {"unit_without_reg", with_tag("    unit: 1"), "line 4: `reg` is missing"},
    {"reg_without_unit", with_tag("    reg: 1"), "line 4: `unit` is missing"},
    {"unit_too_large", with_tag("    unit: 256\n    reg: 1"), "line 6: `unit`: must be 0 to 255"},
    {"unit_300_on_line_14", "version: 1\nname: x\ntags:\n\n\n\n\n\n\n\n\n  - id: t\n    connection: c\n    unit: 300\n    reg: 1",
     "line 14: `unit`: must be 0 to 255"},
    {"reg_negative", with_tag("    unit: 1\n    reg: -1"), "line 7: `reg`: must be a whole number"},
    {"reg_too_large", with_tag("    unit: 1\n    reg: 65536"), "line 7: `reg`: must be 0 to 65535"},
    {"node_with_namespace_index", with_tag("    node: ns=2;s=Tank"),
     "line 6: `node`: a namespace index is not portable: write `nsu=<namespace URI>;…`"},
    {"node_bare_ns_prefix", with_tag("    node: ns="),
     "line 6: `node`: a namespace index is not portable: write `nsu=<namespace URI>;…`"},
    {"node_empty", with_tag("    node: ''"), "line 6: `node`: must not be empty"},
    {"metric_and_path", with_tag("    topic: a\n    metric: m\n    path: $.v"),
     "line 4: `metric`: a tag has a Sparkplug `metric` or a JSON `path`, not both"},
    {"metric_without_topic", with_tag("    metric: m"), "line 4: `topic` is missing"},
    {"tag_twice", "version: 1\nname: x\ntags:\n  - { id: t, connection: c, topic: a }\n  - { id: t, connection: c, topic: b }",
     "line 5: `id`: the tag `t` appears twice"},
    {"tolerance_negative", with_pair("    tolerance: -0.5"), "line 10: `tolerance`: must be zero or more"},
    {"tolerance_infinite", with_pair("    tolerance: inf"), "line 10: `tolerance`: must be zero or more"},
    {"tolerance_nan", with_pair("    tolerance: NaN"), "line 10: `tolerance`: must be zero or more"},
    {"tolerance_text", with_pair("    tolerance: abc"), "line 10: `tolerance`: must be a number"},
    {"tolerance_null", with_pair("    tolerance:"), "line 10: `tolerance`: must be a number"},
    {"pair_unknown_key", with_pair("    colour: red"), "line 10: `colour` is not a key of a pair"},
    {"pair_source_unknown", "version: 1\nname: x\ntags:\n  - { id: a, connection: c, topic: t }\npairs:\n"
                            "  - { id: p, source: z, published: a }",
     "line 6: `source`: `z` is not a tag of this file"},
    {"pair_published_unknown", "version: 1\nname: x\ntags:\n  - { id: a, connection: c, topic: t }\npairs:\n"
                               "  - { id: p, source: a, published: z }",
     "line 6: `published`: `z` is not a tag of this file"},
    {"pair_twice", "version: 1\nname: x\ntags:\n  - { id: a, connection: c, topic: t }\npairs:\n"
                   "  - { id: p, source: a, published: a }\n  - { id: p, source: a, published: a }",
     "line 7: `id`: the pair `p` appears twice"},
    {"syntax_error_passes_through", "version: 1\nname: x\n\tsites:", "line 3: a tab is used for indentation; use spaces"},
};

class ParseProjectError : public testing::TestWithParam<ParseErrorCase> {};

TEST_P(ParseProjectError, Explains) {
    const auto& c = GetParam();
    auto got = yaml::parse(c.text);
    // Stops here on an unexpected success, because a result that holds a project has no error to
    // read below.
    ASSERT_FALSE(got) << "parsed a project that should fail";
    EXPECT_EQ(got.error().display(), c.error);
}

// Names each case after its row instead of its index, so a failure points to the row and inserting
// a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Cases, ParseProjectError, testing::ValuesIn(parse_error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseProject, MinimalFileHasNoSitesTagsOrPairs) {
    // The second text spells "nothing" in three ways: no value, `null` and `~`. Each must give an
    // empty list and not the "must be a list" error that a text such as `sites: x` gets. It also
    // shows that a plus sign before the version is accepted, though a lone sign is refused.
    for (const char* text : {"version: 1\nname: x", "version: +1\nname: x\nsites:\ntags: null\npairs: ~"}) {
        auto got = yaml::parse(text);
        ASSERT_TRUE(got) << got.error().display();
        EXPECT_EQ(got->name, "x");
        EXPECT_TRUE(got->sites.empty() && got->tags.empty() && got->pairs.empty());
        EXPECT_TRUE(got->default_file_name.empty());
        EXPECT_FALSE(got->file_path);
        EXPECT_FALSE(got->dirty);
    }
}

TEST(ParseProject, AcceptsTheAddressForms) {
    // Marks the edge of the namespace index rule: index 0 is accepted while "ns=2;s=Tank" and a
    // bare "ns=" are refused, and "ns" without the equals sign passes as ordinary text.
    for (const char* node : {"ns=0;i=2258", "nsu=urn:example:water-plant;s=Tank", "i=85", "ns"}) {
        auto got = yaml::parse(with_tag(std::string("    node: \"") + node + "\""));
        ASSERT_TRUE(got) << node << ": " << got.error().display();
        EXPECT_EQ(std::get<OpcUaAddress>(got->tags[0].address).node, node);
    }
    // The largest unit and register. One more of either is refused in the error table.
    auto modbus = yaml::parse(with_tag("    unit: 255\n    reg: 65535"));
    ASSERT_TRUE(modbus) << modbus.error().display();
    // The extra parentheses are needed because the preprocessor does not group by braces: the
    // comma inside them would otherwise split the macro's arguments.
    EXPECT_EQ(std::get<ModbusAddress>(modbus->tags[0].address), (ModbusAddress{255, 65535}));
    // Here `label` is present but null, which differs from leaving the key out: the next test
    // shows that a missing label takes the tag's id.
    auto path = yaml::parse(with_tag("    topic: a/b\n    path: '$.v'\n    label:\n    eu: ~"));
    ASSERT_TRUE(path) << path.error().display();
    EXPECT_EQ(std::get<MqttAddress>(path->tags[0].address), (MqttAddress{"a/b", std::nullopt, "$.v"}));
    EXPECT_EQ(path->tags[0].label, "") << "a null label is the empty text, not the id";
    EXPECT_EQ(path->tags[0].eu, "");
}

TEST(ParseProject, TagWithoutLabelTakesItsId) {
    auto got = yaml::parse(with_tag("    topic: a"));
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(got->tags[0].label, "t");
    // The label "t" equals the id, so it is left out on writing and filled in again on reading.
    // The search covers the whole text, which works because nothing else in this file contains the
    // word.
    EXPECT_EQ(yaml::write(*got).find("label"), std::string::npos);
}

TEST(ParseProject, Tolerances) {
    struct {
        const char* text;
        // Empty means that the file has no `tolerance` key. The 1e400 row also leaves it empty,
        // but its branch below checks the error and does not read this field.
        std::optional<double> tolerance;
    } cases[] = {{"", std::nullopt}, {"    tolerance: -0", 0.0}, {"    tolerance: 2", 2.0},
                 {"    tolerance: '1e-3'", 0.001}, {"    tolerance: .5", 0.5}, {"    tolerance: 1e400", std::nullopt}};
    for (const auto& c : cases) {
        auto got = yaml::parse(with_pair(c.text));
        // The failing row is picked by its text, since an empty expected tolerance already stands
        // for a missing key.
        if (std::string(c.text).find("1e400") != std::string::npos) {
            ASSERT_FALSE(got);  // overflows to infinity
            EXPECT_EQ(got.error().display(), "line 10: `tolerance`: must be zero or more");
            continue;
        }
        ASSERT_TRUE(got) << c.text << ": " << got.error().display();
        EXPECT_EQ(got->pairs[0].tolerance, c.tolerance) << c.text;
        // -0.0 compares equal to 0.0, so the comparison above cannot tell them apart. The sign bit
        // can.
        if (c.tolerance) {
            EXPECT_FALSE(std::signbit(*got->pairs[0].tolerance)) << "negative zero is stored as zero";
        }
    }
}

TEST(ParseProject, PairsMayComeBeforeTheirTagsAndIdsAreCheckedPerList) {
    auto got = yaml::parse("version: 1\nname: x\npairs:\n  - { id: bench, source: bench, published: bench }\n"
                           "sites:\n  - { id: bench, name: Bench }\ntags:\n  - { id: bench, connection: c, topic: t }");
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(got->pairs[0].source, "bench");
}

// The value is a C string, so it ends at its first NUL. The row that needs an embedded NUL gets
// special treatment in the test.
struct QuoteCase {
    const char* value;
    const char* written;
};

// The first eight values stay plain and the rest need quotes. A colon is harmless inside "A:1" but
// not at the end or before a space, and one inner space is fine where two are not. Texts that
// resemble numbers, times, null or yes/no words are quoted in any letter case. Letters beyond
// ASCII stay plain, as in "é", while the degree sign forces quotes. One literal is split before
// its "b" because that letter is a hex digit and would otherwise join the preceding escape.
const QuoteCase quote_cases[] = {
    {"Plant floor", "Plant floor"},
    {"A:1", "A:1"},
    {"_x", "_x"},
    {"/srv/a b", "/srv/a b"},
    {"cold_room_1.temp@broker", "cold_room_1.temp@broker"},
    {"nsu=urn:x;s=A.B", "nsu=urn:x;s=A.B"},
    {"é", "é"},
    {"日本", "日本"},
    {"", "\"\""},
    {"a ", "\"a \""},
    {"a:", "\"a:\""},
    {"a: b", "\"a: b\""},
    {"a  b", "\"a  b\""},
    {"a\tb", "\"a\\tb\""},
    {"-a", "\"-a\""},
    {"12", "\"12\""},
    {"1.5", "\"1.5\""},
    {"1e5", "\"1e5\""},
    {"infinity", "\"infinity\""},
    {"0x1F", "\"0x1F\""},
    {"12:30", "\"12:30\""},
    {"1_000", "\"1_000\""},
    {"null", "\"null\""},
    {"True", "\"True\""},
    {"YES", "\"YES\""},
    {"n", "\"n\""},
    {"~", "\"~\""},
    {"NaN", "\"NaN\""},
    {"°C", "\"°C\""},
    {"$.speed", "\"$.speed\""},
    {"x#y", "\"x#y\""},
    {"it's", "\"it's\""},
    {"a\"b", "\"a\\\"b\""},
    {"back\\slash", "\"back\\\\slash\""},
    {"\x01\x7f", "\"\\u0001\\u007F\""},
    {"\xC2\x85", "\"\\u0085\""},
    {"a\xE2\x80\xA8" "b", "\"a\\u2028b\""},
    {"\xEF\xBB\xBF", "\"\\uFEFF\""},
    {"nul\0", "\"nul\\0\""},
    {"line\r\nbreak", "\"line\\r\\nbreak\""},
};

TEST(QuoteScalar, PlainOnlyWhenItReadsBackAsTheSameText) {
    for (const auto& c : quote_cases) {
        std::string value = c.value;
        // Copying from the C string dropped the NUL of the "nul" row, so it is put back here.
        // Without this the value would be the plain text "nul" and would not test the `\0` escape.
        if (value == "nul") value.push_back('\0');
        std::string out;
        yaml::quote_scalar(out, value);
        EXPECT_EQ(out, c.written) << c.value;
        // Reads the output with the YAML reader itself, so the written column cannot pin a form
        // that reads back as something else. For example, an unquoted `null` given as a project
        // name is refused as empty.
        auto back = hvx_core::yaml::parse_inline_value(out, 1);
        ASSERT_TRUE(back) << c.value;
        EXPECT_TRUE(back->is_scalar()) << c.value;
        EXPECT_EQ(back->text, value) << c.value;
    }
}

TEST(WriteProject, RoundTripsAProjectThatKeepsTheRules) {
    Project p;
    // Unquoted, this name would be read back as null and refused with "must not be empty".
    p.name = "null";
    // Sites are written on one line inside braces, where a comma or a brace would end the name
    // early. These names hold each of those characters, plus "A:1", which must stay plain there
    // too.
    p.sites = {{"north", "Plant, north"}, {"s", "A:1"}, {"t", "x }"}, {"u", "{y"}};
    // Covers each address type, and MQTT both with and without a metric. Labels equal to the id,
    // different from it and empty must stay distinct: the empty one has to be written, since a
    // missing label would come back as "c". The connection "12" must stay text.
    p.tags = {
        ProjectTag{"a", "a", "c1", "", OpcUaAddress{"ns=0;i=2258"}},
        ProjectTag{"b", "Tank level ", "c2", "m³", OpcUaAddress{"nsu=urn:x;s=Tank"}},
        ProjectTag{"c", "", "c3", "1", MqttAddress{"t/#", "m", std::nullopt}},
        ProjectTag{"d", "d", "c4", "", MqttAddress{"t/+", std::nullopt, std::nullopt}},
        ProjectTag{"e", "e\tf", "12", "", ModbusAddress{0, 65535}},
    };
    // A missing tolerance and a tolerance of 0 must not turn into each other. 1e-7 and 1e22 are
    // far enough apart to tempt a number formatter into exponents, which the lines checked below
    // rule out.
    p.pairs = {
        ProjectPair{"p1", "p1", "a", "b", "", std::nullopt},
        ProjectPair{"p2", "Second", "c", "d", "bridge, 2", 2.0},
        ProjectPair{"p3", "p3", "e", "a", "", 1e-7},
        ProjectPair{"p4", "p4", "e", "a", "", 1e22},
        ProjectPair{"p5", "p5", "e", "a", "", 0.0},
    };
    const std::string text = yaml::write(p);
    auto back = yaml::parse(text);
    ASSERT_TRUE(back) << back.error().display() << "\n" << text;
    EXPECT_EQ(*back, p) << text;
    // Writing the project that was read gives the same bytes, so opening and saving an unchanged
    // file leaves its content as it was.
    EXPECT_EQ(yaml::write(*back), text);

    // The round trip would also accept another spelling that reads back equal, so the exact lines
    // are checked too. "Plant, north" is quoted within its braces, while "bridge, 2" stays plain
    // because it stands on a line of its own.
    for (const char* line : {"name: \"null\"\n", "  - { id: north, name: \"Plant, north\" }\n", "  - { id: s, name: A:1 }\n",
                             "    label: \"Tank level \"\n", "    connection: \"12\"\n", "    unit: 0\n    reg: 65535\n",
                             "    tolerance: 2\n", "    tolerance: 0.0000001\n", "    tolerance: 10000000000000000000000\n",
                             "    tolerance: 0\n", "    via: bridge, 2\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("label: a\n"), std::string::npos) << "a label equal to the id is not written";
}

TEST(WriteProject, LeavesOutEmptySections) {
    Project p;
    p.name = "Untitled";
    // The section keys themselves are left out, not written with empty values. The parser takes a
    // missing section as an empty list, so this short file is still valid.
    EXPECT_EQ(yaml::write(p), "# Halvex project\nversion: 1\nname: Untitled\n");
}

TEST(WriteField, IndentsTheFirstKeyWithADash) {
    std::string out;
    // The last argument marks the first key of a list item: its dash takes the place of two of the
    // four spaces, so later keys line up under it. The second call adds to the same string instead
    // of replacing it.
    yaml::write_field(out, "id", "a", true);
    yaml::write_field(out, "eu", "°C");
    EXPECT_EQ(out, "  - id: a\n    eu: \"°C\"\n");
}

TEST(ProjectLoad, ReadsTheFileAndRemembersItsPath) {
    hvx_test::TempDir dir;
    const auto path = dir / "site.hvx.yaml";
    hvx_test::write_text(path, "version: 1\nname: Site\n");
    auto got = Project::load(path);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->name, "Site");
    // The path comes from load and not from the text: a project parsed directly from text has
    // none.
    EXPECT_EQ(got->file_path, path);
    EXPECT_TRUE(got->default_file_name.empty());
    EXPECT_FALSE(got->dirty);
}

TEST(ProjectLoad, ExplainsWhatIsWrong) {
    hvx_test::TempDir dir;
    auto missing = Project::load(dir / "none.hvx.yaml");
    ASSERT_FALSE(missing);
    // Errors about reading the file start with its path, followed by the system's own wording for
    // a missing file.
    EXPECT_EQ(missing.error(), (dir / "none.hvx.yaml").string() + ": No such file or directory");

    // The byte 0xFF cannot occur in UTF-8, so the file is refused as a whole and the message has
    // no line number.
    hvx_test::write_text(dir / "binary.hvx.yaml", "version: 1\nname: \xff\n");
    auto binary = Project::load(dir / "binary.hvx.yaml");
    ASSERT_FALSE(binary);
    EXPECT_EQ(binary.error(), (dir / "binary.hvx.yaml").string() + ": stream did not contain valid UTF-8");

    hvx_test::write_text(dir / "bad.hvx.yaml", "version: 1\nname: x\ntags:\n  - id: t\n    connection: c\n    unit: 300\n    reg: 1\n");
    auto bad = Project::load(dir / "bad.hvx.yaml");
    ASSERT_FALSE(bad);
    // An error in the content comes through just as the parser words it, with a line number but
    // without the path that the two errors above carry.
    EXPECT_EQ(bad.error(), "line 6: `unit`: must be 0 to 255");
}

TEST(CheckSiteName, TrimsAndRefusesEmptyOrTakenNames) {
    // The first site's name differs from " Bench " just by letter case and outer blanks, which
    // must still count as taken.
    const std::vector<ProjectSite> sites{{"bench", "bench"}, {"cold", "Cold storage"}};
    struct {
        const char* proposed;
        // Names the site being renamed, which is left out of the comparison: "BENCH" is accepted
        // for "bench" itself, but the other site's name stays taken. Empty when a new site is
        // being added.
        std::optional<std::string_view> renaming;
        // Each row sets either the accepted name or the error and leaves the other null. The
        // accepted name is trimmed but keeps its letter case, and trimming includes the
        // ideographic space U+3000. An error quotes the trimmed name as typed, so " Bench " is
        // reported as "Bench".
        const char* name;
        const char* error;
    } cases[] = {
        {" Bench ", std::nullopt, nullptr, "There is a site named Bench already"},
        {"BENCH", "bench", "BENCH", nullptr},
        {"cold STORAGE", "bench", nullptr, "There is a site named cold STORAGE already"},
        {"\u3000 North\t", std::nullopt, "North", nullptr},
        {"   ", std::nullopt, nullptr, "A site needs a name"},
        {"", "bench", nullptr, "A site needs a name"},
    };
    for (const auto& c : cases) {
        auto got = Project::check_site_name(sites, c.proposed, c.renaming);
        // The error column decides which outcome is expected, so the null name of a refused row is
        // not compared.
        if (c.error) {
            ASSERT_FALSE(got) << c.proposed;
            EXPECT_EQ(got.error(), c.error);
        } else {
            ASSERT_TRUE(got) << c.proposed << ": " << got.error();
            EXPECT_EQ(*got, c.name);
        }
    }
}

}  // namespace
