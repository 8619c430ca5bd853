/*
 * Checks the translation between a page of this protocol and the shell's tab key in both
 * directions. Pages are first encoded and read back, then hand-made tab keys are parsed, where a
 * refusal is an empty optional, and then the parser that also asks whether a connection is listed
 * is tried. The last tests cover what the keys themselves must offer: equality, hashing and the
 * connection a page belongs to. Expected tab keys are put together field by field and not with the
 * encoder, so an error shared by both directions cannot hide.
 */
#include <opc_ui/proto/tab_key.hpp>

#include "test_printing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

using halvex::ProtocolKind;
using halvex::TabKey;
using opc_ui::state::ViewKey;
using opc_ui::proto::parse_tab_key;
using opc_ui::proto::tab_key;

// Fills the fields directly and leaves the hint unset. An absent part and an empty one are
// different inputs: "" is a target that is present, std::nullopt is none.
TabKey tab(std::string kind, std::optional<std::string> target, std::optional<std::string> item = std::nullopt,
           std::optional<ProtocolKind> protocol = std::nullopt) {
    TabKey key = TabKey::make(std::move(kind));
    key.target = std::move(target);
    key.item = std::move(item);
    key.protocol = protocol;
    return key;
}

struct KeyCase {
    const char* name;
    ViewKey key;
    TabKey tab;
};

// Keys come in two shapes. Pages of a connection carry it as target and leave the protocol unset;
// certificates, watch lists and recordings have no target and name the protocol instead. The
// largest number, 4294967295, is the last one that fits in 32 bits.
const KeyCase key_cases[] = {
    {"items", ViewKey::Items{"plant-a", opc_engine::SubId{7}}, tab("items", "plant-a", "7")},
    {"items_largest", ViewKey::Items{"plant-a", opc_engine::SubId{4294967295u}}, tab("items", "plant-a", "4294967295")},
    {"node", ViewKey::Node{"plant-a", "ns=2;s=Pump.Speed"}, tab("node", "plant-a", "ns=2;s=Pump.Speed")},
    {"trace", ViewKey::Trace{"plant-a"}, tab("trace", "plant-a")},
    {"server", ViewKey::Server{"plant-a"}, tab("server", "plant-a")},
    {"alarms", ViewKey::Alarms{"plant-a"}, tab("alarms", "plant-a")},
    {"history", ViewKey::History{"plant-a"}, tab("history", "plant-a")},
    {"simulator", ViewKey::Simulator{"uasim"}, tab("sim", "uasim")},
    {"empty_connection_is_present", ViewKey::Server{""}, tab("server", "")},
    {"certificates", ViewKey::Certificates{}, tab("certs", std::nullopt, std::nullopt, ProtocolKind::OpcUa)},
    {"watch", ViewKey::Watch{"/home/op/lists/pumps.uawatch.yaml"},
     tab("watch", std::nullopt, "/home/op/lists/pumps.uawatch.yaml", ProtocolKind::OpcUa)},
    {"recording", ViewKey::Recording{"plant-a-2512191530"},
     tab("recording", std::nullopt, "plant-a-2512191530", ProtocolKind::OpcUa)},
};

class ViewKeys : public testing::TestWithParam<KeyCase> {};

// Encoding is compared with the table before decoding, so a failure shows which direction is
// wrong.
TEST_P(ViewKeys, TabKeyAndBack) {
    const auto& c = GetParam();
    const TabKey made = tab_key(c.key);
    EXPECT_EQ(made, c.tab);
    EXPECT_FALSE(made.hint) << "the hint is the shell's";
    EXPECT_EQ(parse_tab_key(made), c.key);
}

INSTANTIATE_TEST_SUITE_P(Pages, ViewKeys, testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// This page works one way only: it has a tab key, but reading that key back gives nothing. That
// keeps it out of the table above, whose cases must all survive the return trip.
TEST(ViewKeys, DecoderIsTheApplicationsPage) {
    EXPECT_EQ(tab_key(ViewKey::Decoder{}), TabKey::make("decoder"));
    EXPECT_EQ(parse_tab_key(TabKey::make("decoder")), std::nullopt);
}

struct ParseCase {
    const char* name;
    TabKey tab;
    std::optional<ViewKey> key;
};

// Numbers may have one leading plus and leading zeros, so "+7" and "007" open the same page as
// "7". The whole text must be used up, which refuses "7x" and "7 ", and 4294967296 is one too many
// for 32 bits. The protocol matters only without a target: a trace key marked Mqtt is accepted, a
// certs key marked Mqtt is not.
const ParseCase parse_cases[] = {
    {"plus_sign", tab("items", "a", "+7"), ViewKey::Items{"a", opc_engine::SubId{7}}},
    {"leading_zero", tab("items", "a", "007"), ViewKey::Items{"a", opc_engine::SubId{7}}},
    {"minus_sign", tab("items", "a", "-7"), std::nullopt},
    {"trailing_letter", tab("items", "a", "7x"), std::nullopt},
    {"empty_number", tab("items", "a", ""), std::nullopt},
    {"plus_alone", tab("items", "a", "+"), std::nullopt},
    {"two_signs", tab("items", "a", "++7"), std::nullopt},
    {"blank_inside", tab("items", "a", "7 "), std::nullopt},
    {"past_32_bits", tab("items", "a", "4294967296"), std::nullopt},
    {"items_without_number", tab("items", "a"), std::nullopt},
    {"node_without_text", tab("node", "a"), std::nullopt},
    {"server_ignores_second_part", tab("server", "a", "extra"), ViewKey::Server{"a"}},
    {"protocol_byte_ignored_with_target", tab("trace", "a", std::nullopt, ProtocolKind::Mqtt), ViewKey::Trace{"a"}},
    {"unknown_kind_with_target", tab("device", "a", "10"), std::nullopt},
    {"certs_of_another_protocol", tab("certs", std::nullopt, std::nullopt, ProtocolKind::Mqtt), std::nullopt},
    {"certs_without_protocol", tab("certs", std::nullopt), std::nullopt},
    {"watch_without_path", tab("watch", std::nullopt, std::nullopt, ProtocolKind::OpcUa), std::nullopt},
    {"recording_without_name", tab("recording", std::nullopt, std::nullopt, ProtocolKind::OpcUa), std::nullopt},
    {"server_without_target", tab("server", std::nullopt, std::nullopt, ProtocolKind::OpcUa), std::nullopt},
    {"certs_with_target", tab("certs", "a"), std::nullopt},
    // A recording's name is a folder inside the recordings folder, and nothing else.
    {"recording_climbing_out", tab("recording", std::nullopt, "../../.ssh", ProtocolKind::OpcUa), std::nullopt},
    {"recording_with_separator", tab("recording", std::nullopt, "a/b", ProtocolKind::OpcUa), std::nullopt},
    {"recording_dot_dot", tab("recording", std::nullopt, "..", ProtocolKind::OpcUa), std::nullopt},
    {"recording_empty", tab("recording", std::nullopt, "", ProtocolKind::OpcUa), std::nullopt},
};

class ParseViewKey : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseViewKey, ReadsOrRefuses) {
    const auto& c = GetParam();
    EXPECT_EQ(parse_tab_key(c.tab), c.key);
}

INSTANTIATE_TEST_SUITE_P(TabKeys, ParseViewKey, testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares with the page for "3" as if no hint were there. The plain tests do not mix with the
// parameterised ones of the same name, because those are registered under the TabKeys prefix.
TEST(ParseViewKey, HintIsIgnored) {
    TabKey items = tab("items", "a", "3");
    items.hint = "chart";
    EXPECT_EQ(parse_tab_key(items), ViewKey(ViewKey::Items{"a", opc_engine::SubId{3}}));
}

TEST(ParseOwnViewKey, OnlyListedConnections) {
    // Stands in for the list of known connections: "plant-a" is the only one accepted.
    const auto listed = [](std::string_view connection) { return connection == "plant-a"; };
    // A Modbus simulator page has the same kind text as ours.
    EXPECT_EQ(opc_ui::proto::parse_own_tab_key(tab("sim", "mb-bench"), listed), std::nullopt);
    EXPECT_EQ(opc_ui::proto::parse_own_tab_key(tab("sim", "plant-a"), listed), ViewKey(ViewKey::Simulator{"plant-a"}));
    // A page without a connection passes although the predicate accepts nothing but "plant-a".
    EXPECT_EQ(opc_ui::proto::parse_own_tab_key(tab_key(ViewKey::Certificates{}), listed),
              ViewKey(ViewKey::Certificates{}));
    // Being listed is not enough: the kind must also be one the parser knows.
    EXPECT_EQ(opc_ui::proto::parse_own_tab_key(tab("topics", "plant-a"), listed), std::nullopt);
}

// Every key is compared with every other in both orders and with itself. The text "a" recurs
// across page types, so equality must look at the type and not only at the strings; "a" and "A"
// also count as two connections.
TEST(ViewKeyEquality, EveryPartCounts) {
    const std::vector<ViewKey> distinct = {
        ViewKey::Items{"a", opc_engine::SubId{3}},
        ViewKey::Items{"a", opc_engine::SubId{4}},
        ViewKey::Items{"b", opc_engine::SubId{3}},
        ViewKey::Node{"a", "i=2258"},
        ViewKey::Node{"a", "i=02258"},  // the same node written differently is another page
        ViewKey::Node{"a", "ns=0;i=2258"},
        ViewKey::Node{"b", "i=2258"},
        ViewKey::Trace{"a"},
        ViewKey::Server{"a"},
        ViewKey::Alarms{"a"},
        ViewKey::History{"a"},
        ViewKey::Simulator{"a"},
        ViewKey::Server{"A"},
        ViewKey::Decoder{},
        ViewKey::Certificates{},
        ViewKey::Watch{"a"},
        ViewKey::Recording{"a"},
    };
    for (std::size_t i = 0; i < distinct.size(); ++i)
        for (std::size_t j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << distinct[i] << " vs " << distinct[j];
    EXPECT_EQ(ViewKey(ViewKey::Certificates{}), ViewKey(ViewKey::Certificates{}));

    // Needs a hash that agrees with equality. An equal size shows that no two pages were merged.
    const std::unordered_set<ViewKey> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    // Looks up a fresh copy, so the hash has to depend on the value and not on the object's
    // address.
    for (const auto& key : distinct) EXPECT_TRUE(set.contains(ViewKey(key))) << key;
}

// The result is a pointer, null for pages outside any connection, so callers must test it before
// reading. A watch list also carries a text, but that is its path and is not reported as a
// connection.
TEST(ViewKeyConnection, OnlyPagesOfAConnection) {
    // The temporary key lives until the comparison is finished. Keeping the pointer for a later
    // statement would need a key that outlives it.
    EXPECT_EQ(*ViewKey(ViewKey::Items{"a", opc_engine::SubId{1}}).connection(), "a");
    EXPECT_EQ(*ViewKey(ViewKey::Simulator{"uasim"}).connection(), "uasim");
    EXPECT_EQ(ViewKey(ViewKey::Watch{"a"}).connection(), nullptr);
    EXPECT_EQ(ViewKey(ViewKey::Certificates{}).connection(), nullptr);
}

}  // namespace
