/*
 * Checks the reader and writer of the connections file against each other and against fixed texts.
 * doc() wraps a transport in the smallest valid connection list, so a case spells out just the
 * part it is about. The reader's tests cover defaults, accepted forms, refusals with their
 * positions and the nesting limit; the writer's tests pin the exact layout and then read the
 * written text back. The example connections are checked last.
 */
#include <mb_ui/store/connections_file.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using mb_engine::ConnectionProfile;

// One connection around a transport, with any further keys.
std::string doc(std::string_view transport, std::string_view more = "") {
    // The result is a list with one connection that has just the required keys. Whatever is passed
    // as more lands after the transport value, so it has to start with its own comma.
    return std::string(R"([{"id": "a", "name": "A", "site": "s", "color": "#123456", "transport": )") +
           std::string(transport) + std::string(more) + "}]";
}
constexpr std::string_view tcp_doc = R"({"type": "tcp", "host": "10.20.4.15", "port": 502})";

TEST(ConnectionsReader, FillsDefaultsForMissingKeys) {
    auto list = mb_ui::store::read_connections(doc(tcp_doc));
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 1u);
    const ConnectionProfile& c = list->front();
    EXPECT_EQ(c.timeout_ms, 300u);
    EXPECT_EQ(c.interval_ms, 1000u);
    // A missing "inter_frame_us" is an unset optional, not zero, so it stays apart from a pause
    // someone entered.
    EXPECT_FALSE(c.inter_frame_us);
    EXPECT_TRUE(c.readback);
    EXPECT_FALSE(c.live_plant || c.read_only || c.allow_broadcast);
    EXPECT_EQ(c.max_per_read, 64u);
    EXPECT_EQ(c.retries, 0u);
    EXPECT_EQ(c.notation, mb_core::Notation::ZeroBased);
    EXPECT_TRUE(c.devices.empty());
    const auto& t = std::get<mb_engine::TcpTransport>(c.transport.value);
    EXPECT_EQ(t.host, "10.20.4.15");
    EXPECT_FALSE(t.ssh);

    // Written back it gains every key but "inter_frame_us" and "ssh".
    const std::string text = mb_ui::store::connections_text(*list);
    // The key is searched together with its quotes, so the same word inside another key or a value
    // does not count.
    for (auto key : {"timeout_ms", "interval_ms", "live_plant", "read_only", "readback", "allow_broadcast",
                     "max_per_read", "retries", "notation", "devices"})
        EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << key;
    EXPECT_EQ(text.find("inter_frame_us"), std::string::npos);
    EXPECT_EQ(text.find("\"ssh\""), std::string::npos);
}

TEST(ConnectionsReader, ReadsOptionalFormsAndSkipsUnknownKeys) {
    // A case's check runs on the first connection, and not before the text has been read without
    // an error.
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const ConnectionProfile&)> check;
    };
    // The transport's "type" and the login's "method" may follow the keys that depend on them, so
    // the reader cannot count on seeing them first. A "comment" key is accepted at each level
    // tried here, whatever value it holds.
    const Case cases[] = {
        {"null_inter_frame", doc(tcp_doc, R"(, "inter_frame_us": null)"), [](auto& c) { EXPECT_FALSE(c.inter_frame_us); }},
        {"type_last", doc(R"({"host": "h", "port": 1, "type": "tcp"})"),
         [](auto& c) { EXPECT_EQ(std::get<mb_engine::TcpTransport>(c.transport.value).port, 1u); }},
        {"ssh_default_port",
         doc(R"({"type": "tcp", "host": "h", "port": 1, "ssh": {"host": "b", "user": "u", "auth": {"method": "password"}}})"),
         [](auto& c) { EXPECT_EQ(std::get<mb_engine::TcpTransport>(c.transport.value).ssh->port, 22u); }},
        {"key_method_first_or_last",
         doc(R"({"type": "tcp", "host": "h", "port": 1, "ssh": {"host": "b", "user": "u", "auth": {"path": "~/k", "method": "key"}}})"),
         [](auto& c) {
             const auto& auth = std::get<mb_engine::TcpTransport>(c.transport.value).ssh->auth;
             EXPECT_EQ(std::get<mb_engine::SshAuth::Key>(auth.value).path, "~/k");
         }},
        {"simulator_without_line_or_rtu", doc(R"({"type": "simulator", "map_file": "m", "unit": 10, "tcp_bind": "127.0.0.1:1"})"),
         [](auto& c) {
             const auto& s = std::get<mb_engine::SimulatorTransport>(c.transport.value);
             // The two missing keys differ: no line settings stay unset, while a missing "rtu"
             // counts as true.
             EXPECT_FALSE(s.line);
             EXPECT_TRUE(s.rtu);
         }},
        {"device_enabled_by_default", doc(tcp_doc, R"(, "devices": [{"unit": 255, "name": "d", "map_file": "m"}])"),
         [](auto& c) {
             EXPECT_TRUE(c.devices.at(0).enabled);
             // 255 is the highest unit number that fits; 256 is refused in the next test.
             EXPECT_EQ(c.devices.at(0).unit, 255u);
         }},
        {"comments_anywhere",
         doc(R"({"comment": {"deep": [1, {"x": null}]}, "type": "tcp", "host": "h", "port": 1})",
             R"(, "comment": "a", "devices": [{"unit": 1, "name": "d", "map_file": "m", "comment": [1]}])"),
         [](auto& c) { EXPECT_EQ(c.devices.size(), 1u); }},
    };
    for (const auto& c : cases) {
        auto list = mb_ui::store::read_connections(c.text);
        ASSERT_TRUE(list) << c.name << ": " << list.error();
        c.check(list->front());
    }
    // doc() returns a list of one, so cutting the first and last character leaves the bare
    // connection object. Two of these are joined with a comma inside new brackets.
    auto twice = mb_ui::store::read_connections("[" + doc(tcp_doc).substr(1, doc(tcp_doc).size() - 2) + ", " +
                                         doc(tcp_doc).substr(1, doc(tcp_doc).size() - 2) + "]");
    ASSERT_TRUE(twice) << twice.error();
    EXPECT_EQ(twice->size(), 2u) << "two connections with one id both read";
}

TEST(ConnectionsReader, RefusesAndSaysWhatAndWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::string error_part;
    };
    // The first case writes out its whole text because doc() adds a site itself. Numbers are
    // strict: 300.0 is refused although its value is whole, and so is "3" in quotes. Names of
    // variants are case-sensitive, so "Even" is not taken for "even". A repeated key is an error;
    // the later value does not win.
    const Case cases[] = {
        {"site_missing", R"([{"id": "a", "name": "A", "color": "#1", "transport": {"type": "tcp", "host": "h", "port": 1}}])",
         "missing field `site`"},
        {"port_missing", doc(R"({"type": "tcp", "host": "h"})"), "missing field `port`"},
        {"unknown_type", doc(R"({"type": "udp", "host": "h", "port": 1})"),
         "unknown variant `udp`, expected one of `rtu`, `tcp`, `rtu_over_tcp`, `simulator`"},
        {"type_twice", doc(R"({"type": "tcp", "type": "tcp", "host": "h", "port": 1})"), "duplicate field `type`"},
        {"type_missing", doc(R"({"host": "h", "port": 1})"), "missing field `type`"},
        {"method_missing", doc(R"({"type": "tcp", "host": "h", "port": 1, "ssh": {"host": "b", "user": "u", "auth": {}}})"),
         "missing field `method`"},
        {"key_twice", doc(tcp_doc, R"(, "retries": 1, "retries": 2)"), "duplicate field `retries`"},
        {"unit_256", doc(tcp_doc, R"(, "devices": [{"unit": 256, "name": "d", "map_file": "m"}])"), "invalid value: integer `256`"},
        {"port_65536", doc(R"({"type": "tcp", "host": "h", "port": 65536})"), "expected an integer 0..=65535"},
        {"negative", doc(tcp_doc, R"(, "timeout_ms": -1)"), "invalid value: integer `-1`"},
        {"fraction", doc(tcp_doc, R"(, "timeout_ms": 300.0)"), "invalid type"},
        {"text_for_number", doc(tcp_doc, R"(, "retries": "3")"), "invalid type"},
        {"parity_case", doc(R"({"type": "rtu", "path": "/dev/x", "line": {"baud": 1, "data_bits": 8, "parity": "Even", "stop_bits": 1}})"),
         "unknown variant `Even`"},
        {"notation_name", doc(tcp_doc, R"(, "notation": "1-based")"), "unknown variant `1-based`"},
        {"object_at_top", R"({})", "expected a list of connections"},
        {"element_not_object", "[1]", "expected a connection"},
        {"second_array", "[] []", "at line 1"},
        {"trailing_comma", "[" + doc(tcp_doc).substr(1, doc(tcp_doc).size() - 2) + ",]", "at line 1"},
        {"byte_order_mark", "\xEF\xBB\xBF[]", ""},
        {"empty_text", "", "at line 1"},
    };
    // Besides its own message, each case must report a line and a column, so a new kind of error
    // without a position fails here.
    for (const auto& c : cases) {
        auto list = mb_ui::store::read_connections(c.text);
        ASSERT_FALSE(list) << c.name;
        EXPECT_NE(list.error().find(c.error_part), std::string::npos) << c.name << ": " << list.error();
        EXPECT_NE(list.error().find(" at line "), std::string::npos) << c.name << ": " << list.error();
        EXPECT_NE(list.error().find(" column "), std::string::npos) << c.name << ": " << list.error();
    }
    auto where = mb_ui::store::read_connections("[\n  {\"id\": 5}\n]");
    ASSERT_FALSE(where);
    // Lines and columns count from 1, and the position is that of the wrong value: in the second
    // line, two blanks, the brace, the quoted key, the colon and a blank take nine columns, so the
    // 5 is in column 10.
    EXPECT_NE(where.error().find("at line 2 column 10"), std::string::npos) << where.error();
}

TEST(ConnectionsReader, NestsAtMost127LevelsInsideTheList) {
    // The brackets sit under a key the reader skips, so skipped values count towards the depth as
    // well.
    auto nested = [](std::size_t levels) {
        return doc(tcp_doc, ", \"comment\": " + std::string(levels, '[') + std::string(levels, ']'));
    };
    // The list and the connection object are two levels; 126 more reach 128 in all.
    EXPECT_TRUE(mb_ui::store::read_connections(nested(126)));
    // One more level makes 129 in all, which must end in an ordinary error with a message.
    auto deep = mb_ui::store::read_connections(nested(127));
    ASSERT_FALSE(deep);
    EXPECT_NE(deep.error().find("recursion limit"), std::string::npos) << deep.error();
}

TEST(ConnectionsWriter, WritesTheFixedLayoutAndReadsBack) {
    // An empty list stays on one line, with no line break inside or after it.
    EXPECT_EQ(mb_ui::store::connections_text({}), "[]");

    ConnectionProfile c;
    c.id = "a";
    // The name mixes what has to be escaped with what must not be: tab, quotes and the control
    // byte are written as escapes, while the umlaut stays as it is. The blank after \x01 ends the
    // hex escape.
    c.name = "Tab\there \"quoted\" \x01 Überdruck";
    c.site = "s";
    c.color = "#7B61D1";
    mb_engine::SimulatorTransport sim;
    sim.map_file = "m.json";
    sim.tcp_bind = "127.0.0.1:5020";
    // The line settings are left unset and are written as null, unlike an unset "inter_frame_us",
    // which is left out. Unit 1 and "rtu" true are the defaults of the struct.
    c.transport.value = sim;
    const std::string text = mb_ui::store::connections_text({c});
    // The whole text is compared, so the key order, the two-space indent and the missing final
    // line break are all part of the format. A new key has to be added here too.
    EXPECT_EQ(text, R"([
  {
    "id": "a",
    "name": "Tab\there \"quoted\" \u0001 Überdruck",
    "site": "s",
    "color": "#7B61D1",
    "transport": {
      "type": "simulator",
      "map_file": "m.json",
      "unit": 1,
      "tcp_bind": "127.0.0.1:5020",
      "rtu": true,
      "line": null
    },
    "timeout_ms": 300,
    "interval_ms": 1000,
    "live_plant": false,
    "read_only": false,
    "readback": true,
    "allow_broadcast": false,
    "max_per_read": 64,
    "retries": 0,
    "notation": "protocol",
    "devices": []
  }
])");

    // Every variant and optional form survives a round trip.
    auto all = mb_ui::store::example_connections();
    // Copied from c, so the name with its escapes goes through the round trip as well.
    ConnectionProfile rtu = c;
    rtu.id = "rtu";
    rtu.inter_frame_us = 1750;
    // Values that differ from the defaults are chosen here, because a key lost in writing would
    // otherwise come back as its default and go unnoticed.
    rtu.notation = mb_core::Notation::Modicon;
    rtu.transport.value = mb_engine::RtuTransport{"/dev/serial/by-id/x", {9600, 7, mb_core::Parity::Odd, 2}, true};
    rtu.devices.push_back(mb_engine::DeviceProfile{"d", "m.json", 250, false, 0});
    ConnectionProfile gateway = c;
    gateway.id = "gw";
    gateway.transport.value = mb_engine::RtuOverTcpTransport{
        "gw.local", 4001, mb_engine::SshProfile{"bastion", 2222, "op", {mb_engine::SshAuth::Key{"~/.ssh/id"}}},
        {19200, 8, mb_core::Parity::Even, 1}};
    all.push_back(rtu);
    all.push_back(gateway);
    auto back = mb_ui::store::read_connections(mb_ui::store::connections_text(all));
    ASSERT_TRUE(back) << back.error();
    // Compares whole profiles in order, so a field added to the profile but not to the file shows
    // up here once it has a value other than its default.
    EXPECT_EQ(*back, all);
}

// The two examples belong together: the client's host and port are the address the simulator binds
// to, so changing one side means changing the other.
TEST(ExampleConnections, AreTheBenchSimulatorAndItsTcpClient) {
    const auto examples = mb_ui::store::example_connections();
    ASSERT_EQ(examples.size(), 2u);
    const auto& sim = std::get<mb_engine::SimulatorTransport>(examples[0].transport.value);
    EXPECT_EQ(examples[0].id, "simulator");
    EXPECT_EQ(sim.tcp_bind, "127.0.0.1:5020");
    EXPECT_EQ(sim.unit, 10u);
    EXPECT_EQ(sim.line, (mb_core::LineSettings{57600, 8, mb_core::Parity::None, 1}));
    const auto& client = std::get<mb_engine::TcpTransport>(examples[1].transport.value);
    EXPECT_EQ(examples[1].id, "simulator-client");
    EXPECT_EQ(client.host, "127.0.0.1");
    EXPECT_EQ(client.port, 5020u);
    EXPECT_EQ(examples[1].devices.at(0).name, "Cold room controller");
}

}  // namespace
