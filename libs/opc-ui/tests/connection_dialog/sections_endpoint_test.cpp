// The Endpoint section as a user meets it: typing the address (its problems and the security advice
// go, the trust banner stays), "Get endpoints" and Enter asking for endpoints only while no request
// waits, the cards of an answer with what each policy means, and a picked card putting its policy
// and mode into the form; the cards of the bench simulator's real answer.
#include "conn_sections_fixture.hpp"
#include "endpoints_answer.hpp"
#include "plugin_run.hpp"

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui_test::SectionPage;
namespace new_conn = opc_ui::connection_dialog;
namespace sections = new_conn::sections;
using new_conn::DialogAction;
using new_conn::EndpointRow;
using new_conn::FormField;
using new_conn::FormProblem;
using new_conn::NewConn;
using new_conn::TokenPolicy;
using opc_ui::store::SecurityMode;

// The tests find the address field by this hint text, so a new wording in the section has to be
// copied here as well.
constexpr const char* url_hint = "opc.tcp://host:4840/path";

// Common start of the page tests: a new connection made from nothing, with focus_name off and the
// Endpoint section open. Each test then sets just the fields it is about before the dialog is
// moved into its page.
NewConn endpoint_dialog() {
    NewConn dialog = NewConn::open_new(std::nullopt);
    dialog.focus_name = false;
    dialog.section = new_conn::Section::Endpoint;
    return dialog;
}

// An answer of a PLC that names itself: an open endpoint, a deprecated one and two secure ones.
new_conn::Endpoints plc_answer() {
    new_conn::Endpoints answer;
    // The address asked is an IP while advertised_host is a name. That difference is what brings
    // up the "The server advertises plc-7" banner in the test that picks cards.
    answer.fetched_url = "opc.tcp://10.0.0.7:4840";
    answer.application_name = "Line 3 PLC";
    answer.application_uri = "urn:plc-7:ua";
    answer.advertised_host = "plc-7";
    // The order of the rows is part of the contract with the tests, because the cards are named by
    // row index: choice-card:0 is the open endpoint, 2 is the one preselected and 3 is the last.
    // The pairs at the end of a row are a token type and, if it has one, the token's own policy.
    answer.rows = {
        {"opc.tcp://plc-7:4840", "None", SecurityMode::None, 0, {{0, std::nullopt}}},
        {"opc.tcp://plc-7:4840", "Basic128Rsa15", SecurityMode::Sign, 1, {{1, std::nullopt}}},
        {"opc.tcp://plc-7:4840", "Basic256Sha256", SecurityMode::SignAndEncrypt, 0, {{0, std::nullopt}, {1, "Basic256Sha256"}}},
        {"opc.tcp://plc-7:4840", "Aes256_Sha256_RsaPss", SecurityMode::SignAndEncrypt, 120, {}},
    };
    return answer;
}

// Calls endpoint_card directly, with no page drawn, so the texts are compared exactly and in full.
TEST(ConnSectionsEndpointCards, EachPolicyTellsWhatItMeans) {
    struct Case {
        std::string policy;
        std::uint8_t level;
        std::string note;
        bool warning;
        std::string description;
    };
    // The levels are chosen to show which note wins. Basic256 at level 3 still reads "deprecated",
    // so the policy is judged before the level, and Basic256Sha256 at level 0 reads "level 0", so
    // zero is shown like any other number. The lower-case basic256sha256 counts as unknown: names
    // are matched with their case, and an unknown policy gets its level without a warning.
    const std::vector<Case> cases{
        {"None", 0, "insecure", true, "No signing, no encryption. Anyone on the network can read and change the traffic."},
        {"Basic256", 3, "deprecated", true, "Deprecated since 1.04: SHA-1 signatures."},
        {"Basic128Rsa15", 1, "deprecated", true,
         "Deprecated since 1.04: SHA-1 and PKCS#1 v1.5. Only for old devices that offer nothing else."},
        {"Basic256Sha256", 0, "level 0", false, "AES-256-CBC, HMAC-SHA256, RSA-OAEP keys. The common baseline."},
        {"Aes256_Sha256_RsaPss", 255, "level 255", false,
         "AES-256-CBC, HMAC-SHA256, RSA-PSS signatures. The strongest RSA policy."},
        {"Aes128_Sha256_RsaOaep", 7, "level 7", false, "AES-128-CBC, HMAC-SHA256, RSA-OAEP."},
        {"basic256sha256", 9, "level 9", false, "A policy this version of Halvex does not describe."},
        {"PubSub_Aes256_CTR", 4, "level 4", false, "A policy this version of Halvex does not describe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        // Token types 0 to 3 must come out as Anonymous, UserName, Certificate, IssuedToken, in
        // that order. The policy given to type 1 must leave no trace in the card's text.
        const EndpointRow row{"opc.tcp://plc:4840", c.policy, SecurityMode::SignAndEncrypt, c.level,
                              {{0, std::nullopt}, {1, "Basic256Sha256"}, {2, std::nullopt}, {3, std::nullopt}}};
        const auto card = sections::endpoint_card(row);
        EXPECT_EQ(card.title, c.policy + " · Sign & Encrypt");
        EXPECT_TRUE(card.title_monospace);
        EXPECT_EQ(card.note, c.note);
        EXPECT_EQ(card.note_warning, c.warning);
        EXPECT_EQ(card.description, c.description + " Tokens: Anonymous, UserName, Certificate, IssuedToken.");
        EXPECT_TRUE(card.enabled);
    }
    // A row without tokens still gets the token sentence, with nothing listed in it. The mode
    // differs from the loop above so that the plain "Sign" title is covered too.
    const EndpointRow bare{"opc.tcp://plc:4840", "Basic256Sha256", SecurityMode::Sign, 2, {}};
    EXPECT_EQ(sections::endpoint_card(bare).description, "AES-256-CBC, HMAC-SHA256, RSA-OAEP keys. The common baseline. Tokens: .");
    EXPECT_EQ(sections::endpoint_card(bare).title, "Basic256Sha256 · Sign");
}

TEST(ConnSectionsEndpoint, TypingTheAddressDropsItsProblemsAndTheAdviceButNotTheTrustBanner) {
    NewConn dialog = endpoint_dialog();
    // One problem belongs to the address and one to the name. Typing must drop only the first,
    // which tells clearing by field from emptying the whole list.
    dialog.problems = {{FormField::Name, "Give the connection a name."}, {FormField::Url, "Type the server address."}};
    dialog.security_advice = new_conn::SecurityAdvice{"The server does not offer Basic256Sha256.", "Use what the server offers"};
    dialog.untrusted_hint = true;
    dialog.form.endpoints = plc_answer();
    SectionPage page(std::move(dialog));
    page.frame();
    page.frame();
    // Seen before the edit, so that the help text found afterwards is known to have replaced the
    // problem.
    EXPECT_TRUE(page.reads("Type the server address."));
    page.type_into(url_hint, "opc.tcp://10.0.0.8");
    EXPECT_EQ(page.dialog.form.url, "opc.tcp://10.0.0.8");
    EXPECT_EQ(page.dialog.problems, (std::vector<FormProblem>{{FormField::Name, "Give the connection a name."}}));
    EXPECT_EQ(page.dialog.security_advice, std::nullopt);
    EXPECT_TRUE(page.dialog.untrusted_hint);
    EXPECT_TRUE(page.reads("opc.tcp://host:port/path, port 4840 by default.")) << "the help is back";
    EXPECT_TRUE(page.harness.item("choice-card:3")) << "the last answer stays on screen";
    EXPECT_EQ(page.dialog.action, std::nullopt) << "typing asks for nothing";
}

TEST(ConnSectionsEndpoint, GetEndpointsAndEnterAskOnlyWhileNoRequestWaits) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "a request waits" : "no request");
        // Builds a new dialog for each page, so the action left by the button cannot satisfy the
        // check for Enter. A request counts as waiting as soon as endpoints_request holds an id;
        // which id it is plays no part here.
        const auto dialog = [&] {
            NewConn d = endpoint_dialog();
            if (waiting) d.endpoints_request = opc_engine::RequestId{7};
            return d;
        };
        SectionPage button(dialog());
        button.click("Get endpoints");
        // The section sends nothing itself: it leaves its wish in dialog.action. That is why the
        // test reads this field instead of watching for a request.
        EXPECT_EQ(button.dialog.action, waiting ? std::nullopt : std::optional(DialogAction::AskEndpoints));

        SectionPage enter(dialog());
        // Deliberately not a valid address. Enter still has to ask, so the section must not hold
        // the request back because of what was typed.
        enter.type_into(url_hint, "not an address");
        enter.press(tessel_ui::Key::Enter);
        EXPECT_EQ(enter.dialog.action, waiting ? std::nullopt : std::optional(DialogAction::AskEndpoints))
            << "whatever the address holds";
    }
    SectionPage elsewhere(endpoint_dialog());
    elsewhere.type_into(url_hint, "opc.tcp://10.0.0.7");
    // A click near the bottom right corner of the page takes the focus from the address field. The
    // "x" typed next goes to whatever has the focus, so an unchanged address proves that the edit
    // is over.
    elsewhere.click_at({elsewhere.area.max.x - 10, elsewhere.area.max.y - 10});
    elsewhere.harness.type_text("x");
    elsewhere.frame();
    EXPECT_EQ(elsewhere.dialog.form.url, "opc.tcp://10.0.0.7") << "the click ended the edit";
    EXPECT_EQ(elsewhere.dialog.action, std::nullopt) << "only Enter asks";
}

TEST(ConnSectionsEndpoint, APickedCardPutsItsPolicyAndModeIntoTheForm) {
    NewConn dialog = endpoint_dialog();
    dialog.form.url = "opc.tcp://10.0.0.7:4840";
    dialog.form.endpoints = plc_answer();
    dialog.form.selected_endpoint = 2;
    dialog.form.policy = "Basic256Sha256";
    // An old outcome is put in place so that the clicks below can show when it is kept and when it
    // is cleared.
    dialog.status = new_conn::StatusResult{"Unreachable", "no answer", false};
    SectionPage page(std::move(dialog));
    page.frame();
    page.frame();
    EXPECT_TRUE(page.reads("The server advertises plc-7, a host name that is not the address you typed.")) << page.screen();
    EXPECT_TRUE(page.reads("4 endpoints")) << page.screen();
    EXPECT_TRUE(page.reads("Basic128Rsa15 · Sign")) << page.screen();

    // The whole form is copied and compared, so a second click on the selected card may not alter
    // any field. The old outcome has to survive that click too.
    const new_conn::Form before = page.dialog.form;
    page.click("choice-card:2");
    EXPECT_EQ(page.dialog.form, before) << "the selected card is picked already";
    EXPECT_NE(page.dialog.status, new_conn::StatusLine{new_conn::StatusNone{}});

    page.click("choice-card:3");
    EXPECT_EQ(page.dialog.form.selected_endpoint, std::optional<std::size_t>(3));
    EXPECT_EQ(page.dialog.form.policy, "Aes256_Sha256_RsaPss");
    EXPECT_EQ(page.dialog.form.mode, SecurityMode::SignAndEncrypt);
    // The row's own address goes into a separate field, as the server gave it: plc-7 here,
    // although the user typed 10.0.0.7.
    EXPECT_EQ(page.dialog.form.advertised_endpoint_url, std::optional<std::string>("opc.tcp://plc-7:4840"));
    EXPECT_EQ(page.dialog.status, new_conn::StatusLine{new_conn::StatusNone{}}) << "the last outcome is cleared";

    // Going back to the open endpoint must lower policy and mode together. If only the policy were
    // written, the form would pair None with the SignAndEncrypt left by card 3.
    page.click("choice-card:0");
    EXPECT_EQ(page.dialog.form.policy, "None");
    EXPECT_EQ(page.dialog.form.mode, SecurityMode::None);
}

TEST(ConnSectionsEndpoint, AnAnswerWithoutRowsShowsTheSummaryAndNoCard) {
    NewConn dialog = endpoint_dialog();
    dialog.form.endpoints = plc_answer();
    // The answer itself stays and only its rows go. An answer with no rows must still draw its
    // summary, unlike a form that has no answer at all.
    dialog.form.endpoints->rows.clear();
    dialog.form.endpoints->advertised_host.reset();
    SectionPage page(std::move(dialog));
    page.frame();
    page.frame();
    // The summary reads count, application URI, then application name. The banner is gone because
    // advertised_host was reset.
    EXPECT_TRUE(page.reads("0 endpoints urn:plc-7:ua · Line 3 PLC")) << page.screen();
    EXPECT_FALSE(page.harness.item("choice-card:0"));
    EXPECT_FALSE(page.reads("The server advertises"));
}

TEST(ConnSectionsEndpoint, TheBenchSimulatorsAnswerGivesOneCardPerEndpoint) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    // The simulator's address appears only some frames after the plugin is built, so frames are
    // run until it is there. The assertion stops the test before bench_url is read without a
    // value.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    NewConn dialog = endpoint_dialog();
    dialog.form.url = *opc_ui_test::PluginProbe::live(*run.plugin).bench_url;
    ASSERT_TRUE(opc_ui_test::fetch_endpoints(dialog, opc_ui_test::PluginProbe::live(*run.plugin)));
    // A copy, because the dialog is moved into the page below and the rows are still needed for
    // the comparisons.
    const std::vector<EndpointRow> rows = dialog.form.endpoints->rows;
    // Also guards the subtraction below: with no rows, size() - 1 would wrap round to a huge
    // index.
    ASSERT_GE(rows.size(), 2u);

    SectionPage page(std::move(dialog));
    page.frame();
    page.frame();
    // The number of rows is up to the simulator, so only the edges are checked. With five rows,
    // card 4 must exist and card 5 must not.
    EXPECT_TRUE(page.harness.item("choice-card:" + std::to_string(rows.size() - 1)));
    EXPECT_FALSE(page.harness.item("choice-card:" + std::to_string(rows.size())));
    for (const EndpointRow& row : rows) {
        const auto card = sections::endpoint_card(row);
        EXPECT_TRUE(page.reads(card.title)) << card.title << "\n" << page.screen();
        if (row.policy == "None") {
            EXPECT_EQ(card.note, std::optional<std::string>("insecure"));
        }
    }
    // The recommendation is an index into these rows, and the cards use the same numbering, so it
    // can name the card to click.
    const auto secure = new_conn::recommended_endpoint(rows);
    ASSERT_TRUE(secure);
    page.click("choice-card:" + std::to_string(*secure));
    EXPECT_EQ(page.dialog.form.policy, rows[*secure].policy);
    EXPECT_EQ(page.dialog.form.mode, rows[*secure].mode);
}

}  // namespace
