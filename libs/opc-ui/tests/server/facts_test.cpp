// The server page's fact sections as rows of texts over fixture snapshots: a session with and
// without its facts, each login and security mode, the build texts and the operation limits, with
// every missing fact a muted "-"; and the grid as drawn, cutting a long value instead of wrapping it.
#include "screen_text.hpp"

#include <opc_ui/server/info_panel.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace live = opc_ui::live;
namespace nodes = opc_ui::nodes;
using Texts = std::vector<std::string>;

// "key: value", muted segments in brackets: "Timeout: 1.2 s[ as the server granted it]".
Texts shown_facts(const std::vector<opc_ui::server::FactRow>& rows) {
    // Each row becomes one string, so a single vector comparison checks the order of the rows,
    // their count and the style of every segment.
    Texts out;
    for (const opc_ui::server::FactRow& row : rows) {
        std::string line = std::string(row.key) + ":";
        // A normal segment gets a space in front and a muted one only its brackets, so a blank
        // before a muted text has to come from a segment's own text. An absent value therefore
        // reads "SessionId:[-]", while a value that is present but empty leaves the bare space,
        // "SessionName: ".
        for (const opc_ui::server::FactSegment& s : row.segments)
            line += s.style == opc_ui::server::FactStyle::Muted ? "[" + s.text + "]" : " " + s.text;
        out.push_back(line);
    }
    return out;
}

// Base connection for the session and channel tests: it has a policy and a mode but no recorded
// facts. The login stays at its default, which the session cases expect to read as
// AnonymousIdentityToken.
live::ConnSnapshot plant_conn() {
    live::ConnSnapshot conn;
    conn.id = "plant";
    conn.policy = "Basic256Sha256";
    conn.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    // An empty record, not a null pointer. The case without a record clears the pointer itself, so
    // both forms of "nothing known" are covered.
    conn.server_facts = std::make_shared<const live::ServerFacts>();
    return conn;
}

// Takes the facts by value and moves them into a new shared record that replaces the empty one. A
// test can pass the same local twice, as the channel cases do with their token.
live::ConnSnapshot with_facts(live::ServerFacts facts) {
    live::ConnSnapshot conn = plant_conn();
    conn.server_facts = std::make_shared<const live::ServerFacts>(std::move(facts));
    return conn;
}

TEST(ServerFactSections, SessionRowsWithAndWithoutFacts) {
    live::ServerFacts granted;
    granted.session_id = opc_core::NodeId{3, std::string("Sessions/42")};
    granted.session_name = "halvex-plant";
    // 1234.5 ms is expected in seconds with one decimal, "1.2 s"; the note behind it is a separate
    // muted segment.
    granted.granted_session_timeout_ms = 1234.5;
    live::ConnSnapshot up = with_facts(granted);
    // 3,725,000 ms are 3725 s, or 1 h 2 min 5 s, and the expected text stops at the minutes. The
    // duration sits in the snapshot and not in the facts, so the cases that leave it unset show a
    // muted "-" even when they have facts.
    up.connected_for_ms = 3'725'000;

    // Values that are present but unusual: they must not fall back to the "-" of a missing fact.
    // The negative timeout is held at 0 and keeps its note.
    live::ServerFacts empty_name;
    empty_name.session_id = opc_core::NodeId{0, std::uint32_t{1001}};
    empty_name.session_name = "";
    empty_name.granted_session_timeout_ms = -20;

    // With a null record the rows must still come out, all five, and equal to those of an empty
    // record.
    live::ConnSnapshot no_record = plant_conn();
    no_record.server_facts = nullptr;

    struct Case {
        const char* what;
        live::ConnSnapshot conn;
        Texts rows;
    };
    const Case cases[] = {
        {"every fact granted, a session in namespace 3, a timeout of 1234.5 ms shown as 1235", up,
         {"SessionId: ns=3;s=Sessions/42", "SessionName: halvex-plant", "Timeout: 1.2 s[ as the server granted it]",
          "Identity: AnonymousIdentityToken", "Active for: 1 h 2 min"}},
        {"namespace 0 has no prefix, an empty name stays empty, a negative timeout reads 0", with_facts(empty_name),
         {"SessionId: i=1001", "SessionName: ", "Timeout: 0 ms[ as the server granted it]",
          "Identity: AnonymousIdentityToken", "Active for:[-]"}},
        {"no facts at all: the login still names its token", plant_conn(),
         {"SessionId:[-]", "SessionName:[-]", "Timeout:[-]", "Identity: AnonymousIdentityToken", "Active for:[-]"}},
        {"no facts record", no_record,
         {"SessionId:[-]", "SessionName:[-]", "Timeout:[-]", "Identity: AnonymousIdentityToken", "Active for:[-]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_facts(opc_ui::server::session_rows(c.conn)), c.rows) << c.what;
}

TEST(ServerFactSections, TheIdentityOfEachLogin) {
    struct Case {
        live::RowLogin login;
        std::string identity;
    };
    // A login with a name shows it after the token type, separated by " · "; the anonymous login
    // ends at the token type, without a separator.
    const Case cases[] = {
        {{live::LoginKind::Anonymous, ""}, "Identity: AnonymousIdentityToken"},
        {{live::LoginKind::UserName, "operator"}, "Identity: UserNameIdentityToken · operator"},
        {{live::LoginKind::Certificate, "line3-client.der"}, "Identity: X509IdentityToken · line3-client.der"},
    };
    for (const Case& c : cases) {
        live::ConnSnapshot conn = plant_conn();
        conn.login = c.login;
        // Identity is the fourth session row. at() throws when there are fewer rows, so a
        // shortened list fails the test instead of reading past the end.
        EXPECT_EQ(shown_facts(opc_ui::server::session_rows(conn)).at(3), c.identity);
    }
}

TEST(ServerFactSections, ChannelRowsOfEachModeWithAndWithoutAToken) {
    live::ServerFacts token;
    token.channel_id = 7;
    token.token_id = 2;
    // 3,600,000 ms / 60,000 = 60, and the expected text keeps minutes: "60 min", not "1 h".
    token.token_lifetime_ms = 3'600'000;
    // Mode and policy stand beside the snapshot because both fixtures carry the same pair; the
    // loop writes the case's own values over it.
    struct Case {
        const char* what;
        live::ConnSnapshot conn;
        opc_ui::store::SecurityMode mode;
        std::string policy;
        Texts rows;
    };
    // Id, token and lifetime come from the facts, policy and mode from the snapshot. Without a
    // token the first three rows are "-", the note on renewal goes too, and the last two rows are
    // still filled.
    const Case cases[] = {
        {"a token, signed and encrypted", with_facts(token), opc_ui::store::SecurityMode::SignAndEncrypt, "Basic256Sha256",
         {"SecureChannelId: 7", "TokenId: 2[ renewed at 75 % of its lifetime]", "Token lifetime: 60 min",
          "Policy: SecurityPolicy#Basic256Sha256", "Mode: SignAndEncrypt"}},
        {"signed only", with_facts(token), opc_ui::store::SecurityMode::Sign, "Aes128_Sha256_RsaOaep",
         {"SecureChannelId: 7", "TokenId: 2[ renewed at 75 % of its lifetime]", "Token lifetime: 60 min",
          "Policy: SecurityPolicy#Aes128_Sha256_RsaOaep", "Mode: Sign"}},
        {"no token recorded, no security", plant_conn(), opc_ui::store::SecurityMode::None, "None",
         {"SecureChannelId:[-]", "TokenId:[-]", "Token lifetime:[-]", "Policy: SecurityPolicy#None", "Mode: None"}},
    };
    for (const Case& c : cases) {
        // The cases are const, so the loop changes a copy; the copy shares the facts record, which
        // is const as well.
        live::ConnSnapshot conn = c.conn;
        conn.mode = c.mode;
        conn.policy = c.policy;
        EXPECT_EQ(shown_facts(opc_ui::server::channel_rows(conn)), c.rows) << c.what;
    }
}

// Sets every text the build section shows; each case then takes away or empties just the field it
// is about.
opc_ui::server::ServerNodesFacts read_facts() {
    opc_ui::server::ServerNodesFacts f;
    f.product_name = "Plant Server";
    f.manufacturer_name = "Acme";
    f.product_uri = "urn:acme:plant";
    f.software_version = "2.4.1";
    f.build_number = "815";
    f.server_uri = "urn:acme:plant:line3";
    return f;
}

TEST(ServerFactSections, BuildInfoRows) {
    opc_ui::server::ServerNodesFacts no_version = read_facts();
    // The build number 815 stays set here. It is shown only as a muted addition to a version, so
    // without one the whole row turns into "-".
    no_version.software_version.reset();
    no_version.manufacturer_name = "";
    opc_ui::server::ServerNodesFacts no_build = read_facts();
    no_build.build_number.reset();
    struct Case {
        const char* what;
        opc_ui::server::ServerNodesFacts facts;
        Texts rows;
    };
    const Case cases[] = {
        {"everything read", read_facts(),
         {"ProductName: Plant Server", "ManufacturerName: Acme", "ProductUri: urn:acme:plant",
          "SoftwareVersion: 2.4.1[ build 815]", "ApplicationUri: urn:acme:plant:line3"}},
        {"a version without its build number", no_build,
         {"ProductName: Plant Server", "ManufacturerName: Acme", "ProductUri: urn:acme:plant", "SoftwareVersion: 2.4.1",
          "ApplicationUri: urn:acme:plant:line3"}},
        {"a build number without a version shows no version; an empty text stays empty", no_version,
         {"ProductName: Plant Server", "ManufacturerName: ", "ProductUri: urn:acme:plant", "SoftwareVersion:[-]",
          "ApplicationUri: urn:acme:plant:line3"}},
        {"nothing read", opc_ui::server::ServerNodesFacts{},
         {"ProductName:[-]", "ManufacturerName:[-]", "ProductUri:[-]", "SoftwareVersion:[-]", "ApplicationUri:[-]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_facts(opc_ui::server::build_info_rows(c.facts)), c.rows) << c.what;
}

TEST(ServerFactSections, LimitRowsTreatZeroAndUnreadAlike) {
    opc_ui::server::ServerNodesFacts f;
    // One entry for each kind of value: an ordinary one that needs digit grouping, a 0, one that
    // was not read, and 4,294,967,295, the largest 32-bit unsigned value, which must not turn
    // negative. The 0 and the unread one give the same text, a normal "0 " followed by the muted
    // note.
    f.operation_limits = {{"MaxNodesPerRead", 11705, 1000},
                          {"MaxNodesPerWrite", 11707, 0},
                          {"MaxNodesPerBrowse", 11710, std::nullopt},
                          {"MaxMonitoredItemsPerCall", 11714, 4'294'967'295u}};
    f.min_sample_rate = 12.5;
    EXPECT_EQ(shown_facts(opc_ui::server::limit_rows(f)),
              (Texts{"MaxNodesPerRead: 1,000", "MaxNodesPerWrite: 0 [no limit / not supported]",
                     "MaxNodesPerBrowse: 0 [no limit / not supported]", "MaxMonitoredItemsPerCall: 4,294,967,295",
                     "MinSupportedSampleRate: 12.5 ms"}));

    // With no limits listed, the sample rate row is still there. Unlike a limit, a rate of 0 is a
    // value of its own: it reads "0 ms" without a note, and only an unread rate gives "-".
    f.operation_limits.clear();
    f.min_sample_rate = 0;
    EXPECT_EQ(shown_facts(opc_ui::server::limit_rows(f)), (Texts{"MinSupportedSampleRate: 0 ms"})) << "a rate of 0 was read";
    f.min_sample_rate.reset();
    EXPECT_EQ(shown_facts(opc_ui::server::limit_rows(f)), (Texts{"MinSupportedSampleRate:[-]"}));
}

// The grid as drawn in a 400 px column: the values' colours by style, and a value too long for its
// column cut with "…" on its one line.
TEST(ServerFactGrid, PaintsStylesAndCutsALongValue) {
    tessel_ui::testing::Harness h;
    // 21 characters and 120 more make 141, far too many for the roughly 200 px left beside the
    // key.
    const std::string long_uri = "urn:acme:plant:line3:" + std::string(120, 'x');
    const std::vector<opc_ui::server::FactRow> rows{
        {"ProductUri", {{long_uri, opc_ui::server::FactStyle::Normal}}},
        {"SessionName", opc_ui::server::absent_fact()},
    };
    const tessel_ui::Rect column({0, 0}, {400, 800});
    const auto& colours = tessel_ui::theme::DARK;
    // The child area starts at the origin, so the positions checked below are the grid's own
    // coordinates.
    h.frame([&](tessel_ui::Ui& ui) { ui.child(column, [&](tessel_ui::Ui& inner) { opc_ui::server::fact_grid(inner, rows, colours); }); });

    const tessel_ui::Rect uri = h.rect("ProductUri");
    const tessel_ui::Rect name = h.rect("SessionName");
    // One row is 23 px high even with the long value; a wrapped text would make it taller.
    EXPECT_EQ(uri.height(), 23);
    EXPECT_EQ(uri.width(), 400);
    EXPECT_EQ(name.min.y, uri.max.y) << "rows follow each other";
    const std::string first = h.text_in(uri);
    // Key and value are read back without a blank between them. The "x" after the prefix shows
    // that the cut falls inside the long tail, not before it.
    EXPECT_TRUE(first.starts_with("ProductUriurn:acme:plant:line3:x")) << first;
    EXPECT_TRUE(first.ends_with("…")) << first;
    EXPECT_TRUE(h.text_in(tessel_ui::Rect({0, uri.max.y}, {400, name.max.y})).starts_with("SessionName-"))
        << "the long value did not wrap onto the next row";
    // The value starts at the key column's edge, 196 px: the key column's 200 px are capped.
    EXPECT_EQ(h.text_in(tessel_ui::Rect({0, name.min.y}, {195, name.max.y})), "SessionName");
    // The probed area begins at 196 px to keep the key's own paint out of the colour checks. Muted
    // must be found there and the normal text colour must not; the same area one row up then has
    // to contain the normal colour, which shows that the probe can find it.
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, colours.text_muted, tessel_ui::Rect({196, name.min.y}, {400, name.max.y})))
        << "the absent value is muted";
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, colours.text, tessel_ui::Rect({196, name.min.y}, {400, name.max.y})));
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, colours.text, tessel_ui::Rect({196, uri.min.y}, {400, uri.max.y})));
}

}  // namespace
