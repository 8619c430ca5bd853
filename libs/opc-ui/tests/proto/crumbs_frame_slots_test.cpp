// What the shell shows of OPC UA in its own frame, from snapshot rows: the title path of a tab,
// the problems, the watch lists among the project's documents, and which pasted bytes are OPC UA.
#include <opc_ui/live/text.hpp>
#include <opc_ui/proto/connection_status.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace live = opc_ui::live;
namespace proto = opc_ui::proto;
namespace icons = tessel_ui::icons;
using opc_ui::state::ViewKey;
using Texts = std::vector<std::string>;

// The functions under test turn snapshot rows into what the shell displays, so the tests need no
// plug-in and no frames. This snapshot has three connections that differ in the form of their
// address: a host name, an IPv4 address and an IPv6 address. The crumb, problem and watch list
// tests look up names and addresses in it, the latter two after adding their own notices or lists.
// The frame detection at the end stands apart and works on plain bytes.
live::Snapshot plant_snapshot() {
    live::Snapshot s;
    live::ConnSnapshot north;
    north.id = "north";
    north.name = "North Plant";
    north.host = "plc7.plant.example";
    north.port = 4840;
    live::ConnSnapshot lab = north;
    lab.id = "lab";
    lab.name = "Lab";
    lab.host = "10.0.0.12";
    lab.port = 48010;
    live::ConnSnapshot linked = north;
    linked.id = "linked";
    // Host and port come from the real parser, so the crumb is tested with the form of the host
    // that host_and_port yields.
    const auto endpoint = live::host_and_port("opc.tcp://[fe80::1]:4850");
    linked.host = endpoint.host;
    linked.port = endpoint.port;
    s.connections = {north, lab, linked};
    return s;
}

// "label", with "*" when the crumb names a thing; the icons are checked apart.
Texts crumbs(const halvex::TabKey& tab) {
    Texts out;
    for (const halvex::Crumb& c : proto::title_crumbs(tab, plant_snapshot()))
        out.push_back(c.label + (c.is_parent && c.mono ? "*" : c.is_parent || c.mono ? "?" : ""));
    return out;
}

TEST(TitleCrumbs, TheConnectionThenThePage) {
    struct Case {
        const char* what;
        halvex::TabKey tab;
        Texts crumbs;
    };
    const Case cases[] = {
        {"the shell's own tab", halvex::TabKey::make("settings"), {}},
        {"a server page: the address only, the host's first label", proto::tab_key(ViewKey::Server{"north"}), {"plc7:4840*"}},
        {"a server page of a gone connection", proto::tab_key(ViewKey::Server{"gone"}), {}},
        {"an address kept whole", proto::tab_key(ViewKey::Trace{"lab"}), {"10.0.0.12:48010*", "Trace"}},
        {"an IPv6 address in brackets", proto::tab_key(ViewKey::Server{"linked"}), {"[fe80::1]:4850*"}},
        {"a node page", proto::tab_key(ViewKey::Node{"north", "ns=2;s=Pump.Speed"}), {"plc7:4840*", "ns=2;s=Pump.Speed*"}},
        {"certificates", proto::tab_key(ViewKey::Certificates{}), {"Certificates"}},
        {"a watch list", proto::tab_key(ViewKey::Watch{"/lists/pumps.uawatch.yaml"}), {"pumps.uawatch.yaml*"}},
        {"alarms", proto::tab_key(ViewKey::Alarms{"north"}), {"plc7:4840*", "Alarms & events"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crumbs(c.tab), c.crumbs);
    }
    const auto node = proto::title_crumbs(proto::tab_key(ViewKey::Node{"north", "i=85"}), plant_snapshot());
    ASSERT_EQ(node.size(), 2u);
    EXPECT_EQ(node[0].icon, icons::globe);
    EXPECT_EQ(node[1].icon, icons::tag);
    const auto history = proto::title_crumbs(proto::tab_key(ViewKey::History{"north"}), plant_snapshot());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].icon, icons::rotate_ccw_clock);
}

TEST(ProblemRows, EachNoticeLeadsToItsPage) {
    live::Snapshot s = plant_snapshot();
    // The braces near the end of a notice are its target, a connection and an optional
    // subscription, which decide the page a row opens.
    s.notices = {
        {"Connection failed", "plc7:4840", "BadTimeout", "north", {"north", std::nullopt}, live::Severity::Error},
        {"Items bad", "Tank", "2 of 5 items", "lab", {"lab", opc_engine::SubId{3}}, live::Severity::Warning},
        {"Clock drift", "plc7:4840", "4 s", "north", {"north", std::nullopt}, live::Severity::Information},
    };
    const auto rows = proto::problem_rows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].connection_id, "north");
    EXPECT_EQ(rows[0].title, "Connection failed");
    EXPECT_EQ(rows[0].subject, "plc7:4840");
    EXPECT_EQ(rows[0].detail, "BadTimeout");
    // Without a subscription the row opens the server's page; with subscription 3, as in the next
    // check, it opens that subscription's items. std::get throws if the target is of another kind,
    // which fails the test.
    EXPECT_EQ(std::get<halvex::OpenTab>(rows[0].target).key, proto::tab_key(ViewKey::Server{"north"}));
    EXPECT_EQ(std::get<halvex::OpenTab>(rows[1].target).key, proto::tab_key(ViewKey::Items{"lab", opc_engine::SubId{3}}));
    EXPECT_EQ(rows[0].level, halvex::ProblemLevel::Error);
    EXPECT_EQ(rows[1].level, halvex::ProblemLevel::Warning);
    EXPECT_EQ(rows[2].level, halvex::ProblemLevel::Info);
}

TEST(WatchDocuments, UnderTheirConnectionOrItsId) {
    live::Snapshot s = plant_snapshot();
    s.watch_lists = {{"/lists/pumps.uawatch.yaml", "pumps.uawatch.yaml", "Pumps", 12},
                     {"/lists/old.uawatch.yaml", "old.uawatch.yaml", "Old line", 3},
                     {"/lists/new.uawatch.yaml", "new.uawatch.yaml", "New", 0}};
    std::map<std::string, opc_ui::watch_list::Resolution> summaries;
    // The summaries are keyed by the list's path. "north" is a known connection and "deleted-line"
    // is not, while the third list has no entry.
    summaries["/lists/pumps.uawatch.yaml"].connection = "north";
    summaries["/lists/old.uawatch.yaml"].connection = "deleted-line";
    const auto docs = proto::watch_documents(s, summaries);
    ASSERT_EQ(docs.size(), 3u);
    // Joins the fields into one text, so that empty ones show up as gaps between the bars.
    const auto shown = [](const halvex::ProblemRow& d) {
        return d.subject + " | " + d.title + " | " + d.detail + " | " + d.connection_id + " | " + d.note;
    };
    EXPECT_EQ(shown(docs[0]), "Watch list | Pumps | North Plant | north | 12");
    // With no row to take a name from, the id stands in for the connection's name, so the list
    // does not lose its place. The list without a summary leaves both fields empty but still shows
    // its count of 0.
    EXPECT_EQ(shown(docs[1]), "Watch list | Old line | deleted-line | deleted-line | 3");
    EXPECT_EQ(shown(docs[2]), "Watch list | New |  |  | 0");
    EXPECT_EQ(std::get<halvex::OpenTab>(docs[0].target).key, proto::tab_key(ViewKey::Watch{"/lists/pumps.uawatch.yaml"}));
}

// Makes the four letters and the size field, then pads with zeros or cuts to `length`. The size
// claimed and the bytes present are independent, so a case can make them disagree; a length of 7
// even cuts off the last byte of the size.
std::vector<std::uint8_t> chunk_header(std::string_view type, std::uint32_t size, std::size_t length) {
    std::vector<std::uint8_t> out(type.begin(), type.end());
    // Writes the size with its lowest byte first: 100 becomes 64 00 00 00 in hexadecimal.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.resize(length, 0);
    return out;
}

TEST(FrameDetection, TypeChunkAndSizeMustAllFit) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ua;
    };
    // A header takes 8 bytes, so 7 bytes are too few and a claimed size of 7 is too small. A claim
    // of 100 does not fit into 60 bytes, while a claim of 8 within 20 does: bytes after the
    // message are allowed.
    const Case cases[] = {
        {"seven bytes of a hello", chunk_header("HELF", 32, 7), false},
        {"a size past the paste", chunk_header("MSGF", 100, 60), false},
        {"a size that is the paste", chunk_header("HELF", 32, 32), true},
        {"a size below a header", chunk_header("MSGF", 7, 32), false},
        {"a reverse hello, bytes beyond the size", chunk_header("RHEF", 8, 20), true},
        {"an unknown message type", chunk_header("XYZF", 8, 8), false},
        {"an unknown chunk type", chunk_header("OPNZ", 8, 8), false},
    };
    for (const Case& c : cases) EXPECT_EQ(proto::looks_like_ua_message(c.bytes), c.ua) << c.what;
    // A bare header with size 8 is the smallest message accepted. "MSGC" shows that the fourth
    // letter need not be F, whereas the Z above is refused.
    for (const char* type : {"HELF", "ACKF", "ERRF", "RHEF", "OPNF", "MSGC", "CLOF"})
        EXPECT_TRUE(proto::looks_like_ua_message(chunk_header(type, 8, 8))) << type;
}

}  // namespace
