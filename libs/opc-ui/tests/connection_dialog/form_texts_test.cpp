/*
 * Drives the form's pure text helpers with tables of input and expected output, without drawing
 * anything. Two tables cover how typed lists and numbers are parsed. A third builds whole forms,
 * because the policy that protects a password depends on the form's own policy, the endpoints that
 * were answered and the row chosen among them. The last one cuts host and port out of an address.
 * Each failure message carries the input text or the reason for the case, so a failing row can be
 * found without a debugger.
 */
#include <opc_ui/connection_dialog/form.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui::connection_dialog::EndpointRow;
using opc_ui::connection_dialog::Endpoints;
using opc_ui::connection_dialog::Form;
using opc_ui::connection_dialog::LoginKind;
using opc_ui::connection_dialog::TokenPolicy;
using opc_ui::connection_dialog::authority;
using opc_ui::connection_dialog::password_in_clear;
using opc_ui::connection_dialog::password_policy;
using opc_ui::connection_dialog::split_list;
using opc_ui::connection_dialog::whole_number;
using Texts = std::vector<std::string>;

TEST(ConnectionFormTexts, CommaLists) {
    // Only the comma separates: "zh Hant" keeps its inner space and "en;de" stays one entry. Blank
    // pieces are dropped, so " en , , de " gives two entries, and the trimming covers Unicode
    // spaces such as U+00A0 and U+2003.
    const std::pair<const char*, Texts> cases[] = {
        {"", {}},
        {"   ", {}},
        {" , ,\t,", {}},
        {"en", {"en"}},
        {" en , , de ", {"en", "de"}},
        {"zh Hant, en", {"zh Hant", "en"}},
        {"en;de", {"en;de"}},
        {"\u00a0fr\u2003,", {"fr"}},
    };
    for (const auto& [text, ids] : cases) EXPECT_EQ(split_list(text), ids) << "[" << text << "]";
}

TEST(ConnectionFormTexts, WholeNumbers) {
    // The range is that of 32 unsigned bits: 4294967295 is taken and 4294967296 gives no value
    // instead of wrapping to 0. One leading plus, outer blanks and leading zeros are accepted.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"5", 5u},          {" 5 ", 5u},       {"+5", 5u},          {"007", 7u},     {"4294967295", 4294967295u},
        {"0", 0u},          {"", std::nullopt}, {"+", std::nullopt}, {"-5", std::nullopt},
        {"++5", std::nullopt}, {"5.0", std::nullopt}, {"1e3", std::nullopt}, {"5 5", std::nullopt},
        {"4294967296", std::nullopt}, {"99999999999999999999", std::nullopt}, {"0x1", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(whole_number(text), value) << "[" << text << "]";
}

// Builds a form whose answer holds exactly one endpoint row, so index 0 is the only valid
// selection; a test passes nullopt or 1 to get a form without a usable row.
Form with_endpoint(const char* form_policy, const char* row_policy, std::vector<TokenPolicy> tokens,
                   std::optional<std::size_t> selected = 0) {
    Form f;
    f.policy = form_policy;
    f.endpoints = Endpoints{"opc.tcp://h", {EndpointRow{"opc.tcp://h", row_policy, opc_ui::store::SecurityMode::None, 0, tokens}},
                            "", "", std::nullopt, std::nullopt};
    f.selected_endpoint = selected;
    return f;
}

TEST(ConnectionFormTexts, ThePolicyThatProtectsAPassword) {
    const TokenPolicy anonymous{0, std::nullopt};
    struct Case {
        Form form;
        std::string policy;
        const char* why;
    };
    Form no_answer;
    no_answer.policy = " Basic256 ";
    // The order of precedence is the first token of kind 1 with a policy, then the chosen row's
    // policy, then the form's. The form policy "x" in the first two cases would show up if the
    // lookup fell through too far.
    const Case cases[] = {
        {with_endpoint("x", "None", {anonymous, {1, "Basic256Sha256"}, {1, "Basic256"}}), "Basic256Sha256",
         "the first user-name token's own policy, over a None endpoint"},
        {with_endpoint("x", "Basic128Rsa15", {{1, std::nullopt}}), "Basic128Rsa15", "a token without a policy"},
        {with_endpoint("Basic256Sha256", "None", {anonymous, {2, "Basic256"}}), "Basic256Sha256",
         "no user-name token: the form's policy"},
        {with_endpoint("Basic256Sha256", "None", {{1, "None"}}, std::nullopt), "Basic256Sha256", "nothing chosen"},
        {with_endpoint("Basic256Sha256", "None", {{1, "None"}}, 1), "Basic256Sha256", "an index past the rows"},
        {no_answer, " Basic256 ", "no answer: the form's text as it stands"},
    };
    for (const Case& c : cases) EXPECT_EQ(password_policy(c.form), c.policy) << c.why;

    // The token policy "None" overrides the row's Basic256Sha256, so only the channel could hide
    // the password: Sign does not, SignAndEncrypt does.
    Form clear = with_endpoint("Basic256Sha256", "Basic256Sha256", {{1, "None"}});
    clear.mode = opc_ui::store::SecurityMode::Sign;
    EXPECT_FALSE(password_in_clear(clear)) << "only a user-name login sends a password";
    clear.login_kind = LoginKind::UserName;
    EXPECT_TRUE(password_in_clear(clear));
    clear.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    EXPECT_FALSE(password_in_clear(clear)) << "the channel encrypts it";
}

TEST(ConnectionFormTexts, TheHostAndPortOfAnAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"opc.tcp://plc:4840/ua/x", "plc:4840"},
        {"  opc.tcp://plc:4840  ", "plc:4840"},
        {"opc.tcp:// plc/x", " plc"},
        {"opc.tcp://", ""},
        {"opc.tcp:", "opc.tcp:"},
        {"OPC.TCP://plc:4840/x", "OPC.TCP:"},
        {"opc.tcp://[::1]:4840/x", "[::1]:4840"},
        {"", ""},
    };
    for (const auto& [url, authority_text] : cases) EXPECT_EQ(authority(url), authority_text) << url;
}

}  // namespace
