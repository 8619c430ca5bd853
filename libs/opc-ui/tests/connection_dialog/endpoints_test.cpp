// The connection dialog's choice among a server's endpoints, its summaries and its advice.
#include <opc_ui/connection_dialog/endpoints.hpp>

#include <opc_engine/stack/endpoints.hpp>

#include <gtest/gtest.h>

namespace {

namespace nc = opc_ui::connection_dialog;
namespace shared = opc_engine::engine::shared;
using opc_ui::store::SecurityMode;
using nc::EndpointRow;
using nc::LoginKind;
using nc::TokenPolicy;

// Short names for the modes only. The policy "None" is a separate string, and the tables below
// pair the two freely, as in policy "None" with mode Encrypt.
constexpr auto None = SecurityMode::None;
constexpr auto Sign = SecurityMode::Sign;
constexpr auto Encrypt = SecurityMode::SignAndEncrypt;

// Braces evaluate their elements from left to right, so the URL is joined from policy before
// policy is moved away; parentheses would not promise that order. The fourth value is 0 in every
// row built here, so it cannot tip a choice between them.
EndpointRow endpoint_row(std::string policy, SecurityMode mode, std::vector<TokenPolicy> tokens = {}) {
    return EndpointRow{"opc.tcp://plc-7:4840/" + policy, std::move(policy), mode, 0, std::move(tokens)};
}

// The same address goes into the form and into the answer, so the answer counts as current until a
// test changes form.url. It is copied first and moved second; the other way round the form would
// get a moved-from string.
nc::Form form_with(std::vector<EndpointRow> rows, std::string url = "opc.tcp://plc-7:4840") {
    nc::Form form = nc::Form::new_connection(std::nullopt);
    form.url = url;
    form.endpoints = nc::Endpoints{std::move(url), std::move(rows), {}, {}, std::nullopt, std::nullopt};
    return form;
}

TEST(EndpointChoice, TheRecommendationForEveryMixOfPoliciesAndModes) {
    struct Case {
        const char* name;
        std::vector<EndpointRow> rows;
        std::optional<std::size_t> recommended;
        std::optional<std::size_t> offered;  // what the advice's button takes
    };
    // Within one policy Sign & Encrypt beats Sign, and equal scores go to the lower index. If no
    // row ranks, the first encrypting row is taken, then a signing one: Basic256 Sign,
    // Basic128Rsa15 Encrypt, Basic256 Encrypt gives 1. The two expected columns differ only where
    // rows exist but all have mode None: nothing is recommended, yet row 0 is offered.
    const Case cases[] = {
        {"the strongest policy wins by rank",
         {endpoint_row("Basic256Sha256", Sign), endpoint_row("Aes256_Sha256_RsaPss", Encrypt), endpoint_row("Aes128_Sha256_RsaOaep", Encrypt)}, 1, 1},
        {"equal scores: the first", {endpoint_row("Basic256Sha256", Encrypt), endpoint_row("Aes128_Sha256_RsaOaep", Encrypt)}, 0, 0},
        {"Sign & Encrypt scores one more", {endpoint_row("Basic256Sha256", Sign), endpoint_row("Basic256Sha256", Encrypt)}, 1, 1},
        {"a higher rank beats encryption", {endpoint_row("Aes256_Sha256_RsaPss", Sign), endpoint_row("Basic256Sha256", Encrypt)}, 0, 0},
        {"a ranked row after None rows", {endpoint_row("None", None), endpoint_row("Basic256Sha256", Sign)}, 1, 1},
        // No row ranks: never the open one when a signing one exists.
        {"None and a deprecated encrypting row", {endpoint_row("None", None), endpoint_row("Basic128Rsa15", Encrypt)}, 1, 1},
        {"deprecated only: Sign & Encrypt before Sign",
         {endpoint_row("Basic256", Sign), endpoint_row("Basic128Rsa15", Encrypt), endpoint_row("Basic256", Encrypt)}, 1, 1},
        {"deprecated Sign only, after None", {endpoint_row("None", None), endpoint_row("Basic256", Sign)}, 1, 1},
        {"a policy name nobody ranks", {endpoint_row("None", None), endpoint_row("Aes512_Future", Encrypt)}, 1, 1},
        {"names are compared exactly", {endpoint_row("basic256sha256", Encrypt), endpoint_row("Basic256Sha256", Sign)}, 1, 1},
        {"a ranked policy over None mode is no recommendation", {endpoint_row("Basic256Sha256", None)}, std::nullopt, 0},
        // Nothing but None: nothing preselected; only the user's own press takes it.
        {"None only", {endpoint_row("None", None)}, std::nullopt, 0},
        {"several None rows", {endpoint_row("None", None), endpoint_row("None", None)}, std::nullopt, 0},
        {"no endpoints at all", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nc::recommended_endpoint(c.rows), c.recommended) << c.name;
        EXPECT_EQ(nc::offered_endpoint(c.rows), c.offered) << c.name;
        // Holds for the whole table regardless of the expected indices, so a new case with a wrong
        // expectation still cannot let an open channel through as a recommendation.
        if (const auto r = nc::recommended_endpoint(c.rows)) {
            EXPECT_FALSE(nc::insecure_endpoint(c.rows[*r])) << c.name << ": never an open channel";
        }
    }
}

TEST(EndpointChoice, SummariesAndTheInsecureMark) {
    struct Case {
        EndpointRow row;
        const char* summary;
        const char* label;
    };
    // The two texts follow different fields. Policy "None" shortens the summary to "None" whatever
    // the mode is, while the insecure mark depends on the mode alone. So "None" with Encrypt
    // carries no mark, and Basic256 with mode None does.
    const Case cases[] = {
        {endpoint_row("Basic256Sha256", Encrypt), "Basic256Sha256 · Sign & Encrypt", "Basic256Sha256 · Sign & Encrypt"},
        {endpoint_row("Aes128_Sha256_RsaOaep", Sign), "Aes128_Sha256_RsaOaep · Sign", "Aes128_Sha256_RsaOaep · Sign"},
        {endpoint_row("None", None), "None", "None · insecure"},
        {endpoint_row("None", Encrypt), "None", "None"},
        {endpoint_row("Basic256", None), "Basic256 · None", "Basic256 · None · insecure"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nc::endpoint_summary(c.row), c.summary);
        EXPECT_EQ(nc::endpoint_label(c.row), c.label);
    }
}

TEST(EndpointChoice, SelectingARowPutsItIntoTheForm) {
    // The first value is the token kind: 0 anonymous, 1 user name, 2 certificate. The second is
    // the token's own security policy, empty when it names none.
    const TokenPolicy anonymous{0, std::nullopt};
    const TokenPolicy user{1, std::string("Basic256Sha256")};
    const TokenPolicy certificate{2, std::nullopt};
    struct Case {
        const char* name;
        std::vector<TokenPolicy> tokens;
        LoginKind before;
        LoginKind after;
    };
    // A login kind that the row offers is kept. Otherwise the order is anonymous, user name,
    // certificate, whatever order the tokens are listed in: certificate before user still gives
    // UserName. If no listed token matches a login of the dialog, the form's kind stays.
    const Case cases[] = {
        {"the form's kind is offered: kept", {anonymous, user, certificate}, LoginKind::Certificate, LoginKind::Certificate},
        {"user name is not offered: anonymous", {anonymous, certificate}, LoginKind::UserName, LoginKind::Anonymous},
        {"user name comes first among the others", {certificate, user}, LoginKind::Anonymous, LoginKind::UserName},
        {"only certificates", {certificate}, LoginKind::UserName, LoginKind::Certificate},
        {"no tokens listed: unchanged", {}, LoginKind::UserName, LoginKind::UserName},
        {"only a token kind the dialog has no login for", {TokenPolicy{3, std::nullopt}}, LoginKind::UserName,
         LoginKind::UserName},
    };
    for (const Case& c : cases) {
        // The row under test is the second one and differs from the first in policy and mode, so
        // taking the wrong row would show in the checks.
        nc::Form form = form_with({endpoint_row("None", None), endpoint_row("Aes256_Sha256_RsaPss", Sign, c.tokens)});
        form.login_kind = c.before;
        nc::select_endpoint(form, 1);
        EXPECT_EQ(form.selected_endpoint, 1u) << c.name;
        EXPECT_EQ(form.policy, "Aes256_Sha256_RsaPss") << c.name;
        EXPECT_EQ(form.mode, Sign) << c.name;
        EXPECT_EQ(form.login_kind, c.after) << c.name;
        EXPECT_EQ(form.advertised_endpoint_url, std::nullopt) << c.name << ": the answer names no advertised host";
    }

    nc::Form advertised = form_with({endpoint_row("Basic256Sha256", Encrypt)});
    // The advertised host only switches the behaviour on. What lands in the form is the selected
    // row's own URL, with plc-7 in it and not plc-7.plant.local.
    advertised.endpoints->advertised_host = "plc-7.plant.local";
    nc::select_endpoint(advertised, 0);
    EXPECT_EQ(advertised.advertised_endpoint_url, "opc.tcp://plc-7:4840/Basic256Sha256");

    nc::Form past = form_with({endpoint_row("Basic256Sha256", Encrypt)});
    const nc::Form before = past;
    // Index 1 is the first one past a single row. The whole form is compared, so a partial change,
    // for example of the login kind alone, would be noticed too.
    nc::select_endpoint(past, 1);
    EXPECT_EQ(past, before) << "an index past the rows changes nothing";
    nc::Form none = nc::Form::new_connection(std::nullopt);
    // Without any answer in the form there are no rows to look at, and even index 0 must be
    // ignored.
    nc::select_endpoint(none, 0);
    EXPECT_EQ(none.selected_endpoint, std::nullopt);
}

TEST(EndpointChoice, TheAnswerIsCurrentOnlyForTheAddressAsItStands) {
    nc::Form form = form_with({endpoint_row("Basic256Sha256", Encrypt)});
    struct Case {
        const char* url;
        bool current;
    };
    // Blanks and tabs around the typed address are ignored, but what remains must match the
    // fetched address character by character: another port or an upper-case scheme makes the
    // answer stale.
    for (const Case c : {Case{"opc.tcp://plc-7:4840", true}, Case{"  opc.tcp://plc-7:4840\t", true},
                         Case{"opc.tcp://plc-7:4841", false}, Case{"OPC.TCP://plc-7:4840", false}}) {
        form.url = c.url;
        EXPECT_EQ(nc::endpoints_current(form), c.current) << c.url;
    }
    form.endpoints.reset();
    // The very address that counted as current above; now that the answer is gone, it no longer
    // does.
    form.url = "opc.tcp://plc-7:4840";
    EXPECT_FALSE(nc::endpoints_current(form));
}

TEST(EndpointChoice, TheEnginesAnswerBecomesRowsWithPolicyNames) {
    shared::EndpointsReply reply;
    reply.url = "opc.tcp://127.0.0.1:4840";
    reply.application_name = "Peer";
    reply.application_uri = "urn:peer";
    reply.advertised_host = "plc-7";
    using opc_engine::SecurityPolicy;
    // Converts by number, so it relies on the dialog's and the engine's SecurityMode giving the
    // same value to the same mode.
    const auto engine_mode = [](SecurityMode m) { return static_cast<opc_engine::SecurityMode>(m); };
    // Each token pair is a kind and a policy number. 255 must come out as no policy, and 3 as
    // "Basic256", so {1, 3} becomes a user name token with that policy. The last endpoint lists no
    // tokens at all.
    reply.endpoints = {
        {"opc.tcp://plc-7:4840", {{0, 255}, {1, 3}}, engine_mode(Encrypt), SecurityPolicy::Basic256Sha256, 3},
        {"opc.tcp://plc-7:4840", {{1, 255}}, engine_mode(None), SecurityPolicy::None, 0},
        {"opc.tcp://plc-7:4840", {}, engine_mode(Sign), SecurityPolicy::Aes256Sha256RsaPss, 2},
    };
    const nc::Endpoints got = nc::endpoints_from_reply("opc.tcp://127.0.0.1:4840", reply);
    EXPECT_EQ(got.fetched_url, "opc.tcp://127.0.0.1:4840");
    EXPECT_EQ(got.application_name, "Peer");
    EXPECT_EQ(got.advertised_host, "plc-7");
    ASSERT_EQ(got.rows.size(), 3u);
    EXPECT_EQ(got.rows[0], (EndpointRow{"opc.tcp://plc-7:4840", "Basic256Sha256", Encrypt, 3,
                                        {{0, std::nullopt}, {1, std::string("Basic256")}}}));
    EXPECT_EQ(got.rows[1].policy, "None");
    EXPECT_EQ(got.rows[1].tokens, (std::vector<TokenPolicy>{{1, std::nullopt}}));
    EXPECT_EQ(got.rows[2].policy, "Aes256_Sha256_RsaPss");
    // Goes through the policy numbers 0 to 5 and compares each row's name with the engine's own
    // policy_name, so the two spellings cannot drift apart. A policy numbered 6 or higher is
    // covered only once the bound is raised.
    for (std::uint8_t p = 0; p < 6; ++p) {
        shared::EndpointsReply one;
        one.endpoints = {{"", {}, {}, static_cast<SecurityPolicy>(p), 0}};
        EXPECT_EQ(nc::endpoints_from_reply("", one).rows.at(0).policy,
                  opc_engine::stack::policy_name(static_cast<SecurityPolicy>(p)));
    }
}

TEST(EndpointChoice, TheAdviceWhenTheServerRefusedTheSecurity) {
    struct Case {
        const char* name;
        std::optional<std::vector<EndpointRow>> rows;  // none: no answer for this address
        std::string policy;
        SecurityMode mode;
        nc::RefusedSecurity advice;
    };
    // The wording depends on how many rows a current answer has: none, one or several. The button
    // names the row offered_endpoint picks: with None and Basic256Sha256 · Sign & Encrypt listed,
    // that is the second. Without a current answer there is nothing to name, so both texts stay
    // general.
    const Case cases[] = {
        {"no current answer", std::nullopt, "Basic256Sha256", Encrypt,
         {"The server does not offer Basic256Sha256 · Sign & Encrypt.", "Use what the server offers"}},
        {"an empty list", std::vector<EndpointRow>{}, "Aes256_Sha256_RsaPss", Sign,
         {"The server does not offer Aes256_Sha256_RsaPss · Sign, and lists no endpoint.", "Use what the server offers"}},
        {"None only", std::vector{endpoint_row("None", None)}, "Basic256Sha256", Encrypt,
         {"The server only offers None (no security).", "Use None"}},
        {"one other row", std::vector{endpoint_row("Basic256", Sign)}, "None", None,
         {"The server only offers Basic256 · Sign.", "Use Basic256 · Sign"}},
        {"several rows", std::vector{endpoint_row("None", None), endpoint_row("Basic256Sha256", Encrypt)}, "Basic256Sha256", Sign,
         {"The server does not offer Basic256Sha256 · Sign. It offers None, Basic256Sha256 · Sign & Encrypt.",
          "Use Basic256Sha256 · Sign & Encrypt"}},
    };
    for (const Case& c : cases) {
        nc::Form form = form_with(c.rows.value_or(std::vector<EndpointRow>{}));
        // form_with always stores an answer, fetched for plc-7. Moving the form to plc-8 makes
        // that answer stale, which is different from the case of a current but empty list.
        if (!c.rows) form.url = "opc.tcp://plc-8:4840";
        form.policy = c.policy;
        form.mode = c.mode;
        EXPECT_EQ(nc::refused_security(form), c.advice) << c.name;
    }
}

TEST(EndpointChoice, APasswordThatWouldTravelReadableIsStopped) {
    const std::string message =
        "Not sent: the password would travel in clear text. The user token policy is None and the channel is not "
        "Sign & Encrypt. Pick an endpoint that is Sign & Encrypt, or whose token policy encrypts the password.";
    struct Case {
        const char* name;
        LoginKind login;
        std::vector<TokenPolicy> tokens;
        std::string row_policy;
        SecurityMode mode;
        bool stopped;
    };
    // The login is stopped only if three things meet: it sends a password, the token's effective
    // policy is None, and the mode is not Sign & Encrypt. A token without a policy takes that of
    // the channel, but one that names "None" stays unprotected even on a Basic256Sha256 channel
    // with Sign.
    const Case cases[] = {
        {"token without a policy on a None channel, Sign", LoginKind::UserName, {{1, std::nullopt}}, "None", Sign, true},
        {"the same over Sign & Encrypt", LoginKind::UserName, {{1, std::nullopt}}, "None", Encrypt, false},
        {"the token encrypts the password itself", LoginKind::UserName, {{1, std::string("Basic256Sha256")}}, "None",
         None, false},
        {"the token's own policy is None", LoginKind::UserName, {{1, std::string("None")}}, "Basic256Sha256", Sign, true},
        {"an anonymous login sends no password", LoginKind::Anonymous, {{1, std::nullopt}}, "None", None, false},
    };
    for (const Case& c : cases) {
        nc::Form form = form_with({endpoint_row(c.row_policy, c.mode, c.tokens)});
        form.login_kind = c.login;
        nc::select_endpoint(form, 0);
        // Set again because select_endpoint may have changed it. In the last case the row offers
        // only a user name token, so Anonymous would have become UserName and the check would run
        // on the wrong login.
        form.login_kind = c.login;
        EXPECT_EQ(nc::plain_password_check(form), c.stopped ? std::optional(message) : std::nullopt) << c.name;
    }
}

}  // namespace
