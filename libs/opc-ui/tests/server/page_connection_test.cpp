// The connection page the server page shows while a connection has no session: its glyph, title,
// sentence and chips for every state, and in the headless harness the page drawn with a pressed
// chip queueing its action.
#include "screen_text.hpp"

#include <opc_ui/server/page.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
namespace icons = tessel_ui::icons;
using opc_ui::live::StateTone;
using opc_ui::action::UiAction;

// A connection here is either saved or the bench simulator, never both: the one flag picks id,
// name and both markers. Tone and status text are set independently, so a test can pair one tone
// with several texts.
opc_ui::live::ConnSnapshot page_connection(StateTone tone, std::string status, bool saved,
                                           std::optional<std::string> detail = std::nullopt) {
    opc_ui::live::ConnSnapshot conn;
    conn.id = saved ? "filter-plc" : "uasim";
    conn.name = saved ? "Filter PLC" : "Bench simulator";
    conn.state_tone = tone;
    conn.state_text = std::move(status);
    // Left out, the detail is nullopt and the page has to find its own body text; given, it takes
    // that text's place.
    conn.failure = std::move(detail);
    conn.is_saved = saved;
    conn.is_bench = !saved;
    return conn;
}

// "Connect filter-plc", "Edit filter-plc 2", "Review filter-plc"; "?" for any other action.
std::string described(const UiAction& a) {
    // Each alternative is tried in turn, and the section is printed as its number. An action of
    // another kind becomes "?", so a wrong chip shows up as a readable mismatch.
    if (const auto* c = std::get_if<action::Connect>(&a)) return "Connect " + c->conn;
    if (const auto* e = std::get_if<action::EditConnection>(&a))
        return fmt::format("Edit {} {}", e->conn, static_cast<int>(e->section));
    if (const auto* r = std::get_if<action::ReviewCertificate>(&a)) return "Review " + r->conn;
    return "?";
}

// "Label" or "*Label" for a primary chip.
std::vector<std::string> chip_labels(const opc_ui::server::ConnectionPage& page) {
    // Keeps the order of the chips, so comparing the lists also checks their sequence and which
    // one is primary.
    std::vector<std::string> out;
    for (const opc_ui::views::Chip& c : page.chips) out.push_back((c.primary ? "*" : "") + c.label);
    return out;
}

TEST(ServerPageConnection, TextsGlyphAndChipsPerState) {
    using Chips = std::vector<std::string>;
    struct Case {
        StateTone tone;
        const char* status;
        bool saved;
        std::string_view glyph;
        const char* body;
        Chips chips;
    };
    // Without a failure detail, Untrusted, Connecting and NotConnected have a sentence of their
    // own, while Rejected, LoginRefused and Failed repeat the status text. The tone decides glyph
    // and chips: "Login refused" and "Key passphrase" share theirs. While connecting there is no
    // chip to connect, which leaves the bench simulator with none at all.
    const Case cases[] = {
        {StateTone::Untrusted, "Untrusted", true, icons::shield_alert,
         "The server's certificate waits for your decision. Nothing was sent after GetEndpoints.",
         {"*Review certificate", "Edit connection"}},
        {StateTone::Rejected, "Rejected", true, icons::shield_close, "Rejected",
         {"*Review certificate", "Connect again", "Edit connection"}},
        {StateTone::LoginRefused, "Login refused", true, icons::user_2, "Login refused", {"*Connect again", "Fix credentials"}},
        {StateTone::LoginRefused, "Key passphrase", true, icons::user_2, "Key passphrase", {"*Connect again", "Fix credentials"}},
        {StateTone::Connecting, "Reconnecting", true, icons::loader_2, "Opening the session.", {"Edit connection"}},
        {StateTone::Failed, "Unreachable", true, icons::unplug, "Unreachable", {"*Connect again", "Edit connection"}},
        {StateTone::NotConnected, "Not connected", true, icons::plug,
         "This connection is not open. Connect to start a session.", {"*Connect", "Edit connection"}},
        // The bench simulator has no saved connection to edit.
        {StateTone::Rejected, "Rejected", false, icons::shield_close, "Rejected", {"*Review certificate", "Connect again"}},
        {StateTone::LoginRefused, "Login refused", false, icons::user_2, "Login refused", {"*Connect again"}},
        {StateTone::NotConnected, "Disconnected", false, icons::plug,
         "This connection is not open. Connect to start a session.", {"*Connect"}},
        {StateTone::Connecting, "Connecting", false, icons::loader_2, "Opening the session.", {}},
    };
    for (const Case& c : cases) {
        const auto conn = page_connection(c.tone, c.status, c.saved);
        const opc_ui::server::ConnectionPage page = opc_ui::server::connection_page(conn);
        // The name of the connection and the status, such as "Filter PLC · Untrusted". It is the
        // expected title and also labels the other checks when one fails.
        const std::string name = fmt::format("{} · {}", conn.name, c.status);
        EXPECT_EQ(page.title, name);
        EXPECT_EQ(page.glyph, c.glyph) << name;
        EXPECT_EQ(page.body, c.body) << name;
        EXPECT_EQ(chip_labels(page), c.chips) << name;
    }
}

TEST(ServerPageConnection, TheFailureDetailIsTheBodyInEveryState) {
    // The detail must win over both kinds of fallback: the fixed sentences of three of these tones
    // and the status text that Failed would repeat.
    for (const StateTone tone : {StateTone::Untrusted, StateTone::Connecting, StateTone::Failed, StateTone::NotConnected}) {
        const auto page = opc_ui::server::connection_page(page_connection(tone, "Failed: BadTimeout", true, "No answer within 5 s."));
        EXPECT_EQ(page.body, "No answer within 5 s.") << static_cast<int>(tone);
    }
}

TEST(ServerPageConnection, ChipsQueueTheirConnectionsActions) {
    const auto login = opc_ui::server::connection_page(page_connection(StateTone::LoginRefused, "Login refused", true));
    // Stops the test before the chips are indexed, since a shorter list would be read past its
    // end.
    ASSERT_EQ(login.chips.size(), 2u);
    EXPECT_EQ(described(login.chips[0].action), "Connect filter-plc");
    // The edit chip leads to a section that depends on the state: 2 after a refused login, 0 after
    // a failed connection.
    EXPECT_EQ(described(login.chips[1].action), "Edit filter-plc 2") << "the credentials section";
    const auto failed = opc_ui::server::connection_page(page_connection(StateTone::Failed, "Unreachable", true));
    // The edit chip comes last on this page, after "Connect again".
    EXPECT_EQ(described(failed.chips.back().action), "Edit filter-plc 0") << "as the dialog opens";
    const auto untrusted = opc_ui::server::connection_page(page_connection(StateTone::Untrusted, "Untrusted", true));
    EXPECT_EQ(described(untrusted.chips[0].action), "Review filter-plc");
}

TEST(ServerPageConnection, DrawnRejectedPageAndAPressedChip) {
    tessel_ui::testing::Harness h{{.display = {900, 600}}};
    const auto conn = page_connection(StateTone::Rejected, "Rejected", true);
    std::vector<UiAction> queue;
    // The lambda holds the queue by reference and serves both the first frame and the click, so
    // whatever either of them queues ends up in the same list.
    const auto draw = [&](tessel_ui::Ui& ui) { opc_ui::server::connection_header(ui, conn, queue); };
    h.frame(draw);
    std::string screen;
    // The lines are joined without a separator and without blanks, so the title is looked for as
    // "FilterPLC·Rejected".
    for (const std::string& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {900, 600}))) screen += opc_ui_test::squeezed(line);
    EXPECT_NE(screen.find("FilterPLC·Rejected"), std::string::npos) << screen;
    const tessel_ui::Rect again = h.rect("Connect again");
    const tessel_ui::Rect review = h.rect("Review certificate");
    // Both chips must have an area first; the comparisons of position and the click on the centre
    // mean nothing for an empty one.
    ASSERT_FALSE(again.empty());
    ASSERT_FALSE(review.empty());
    EXPECT_FLOAT_EQ(again.min.y, review.min.y) << "one row";
    EXPECT_LT(review.max.x, again.min.x) << "in their order";
    h.click(again.centre(), draw);
    // The count covers the first frame as well: drawing alone queues nothing, and one click queues
    // its action once.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(described(queue[0]), "Connect filter-plc");
}

}  // namespace
