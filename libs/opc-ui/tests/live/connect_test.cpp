/*
 * Checks how a saved profile and its secret become what the engine connects with. connect_route()
 * decides from the profile alone whether to connect at once, read the secret first or ask for it.
 * connect_with() takes the result of that read and answers with a ready profile, a question for
 * the credentials or a refusal with its text. resolve_policy() turns the profile into the engine's
 * form and fails on an unknown policy name. Secrets and environment values are made up by hand
 * here, so no keyring is needed.
 */
#include "fixtures.hpp"

#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/live/connect.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

namespace live = opc_ui::live;
namespace simulator = opc_ui::simulator;
using opc_engine::SecurityPolicy;
using opc_engine::UserIdentity;

opc_ui::store::Profile plain(opc_ui::store::Login login = opc_ui::store::Anonymous{}) { return opc_ui_test::login_profile(std::move(login)); }

// Names are compared as they stand: no trimming, no change of case, and an empty name is not taken
// as "None". The error repeats the text as typed, so "Basic256 " keeps its blank before the full
// stop.
TEST(ResolvePolicy, EveryNameAndNothingButTheExactName) {
    struct Case {
        const char* text;
        std::optional<SecurityPolicy> policy;
    };
    const Case cases[] = {
        {"None", SecurityPolicy::None},
        {"Basic256Sha256", SecurityPolicy::Basic256Sha256},
        {"Basic128Rsa15", SecurityPolicy::Basic128Rsa15},
        {"Basic256", SecurityPolicy::Basic256},
        {"Aes128_Sha256_RsaOaep", SecurityPolicy::Aes128Sha256RsaOaep},
        {"Aes256_Sha256_RsaPss", SecurityPolicy::Aes256Sha256RsaPss},
        {"basic256sha256", std::nullopt},
        {"Basic256 ", std::nullopt},
        {" None", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto p = plain();
        p.policy = c.text;
        const auto resolved = live::resolve_policy(p, "", "");
        if (c.policy) {
            ASSERT_TRUE(resolved) << c.text;
            EXPECT_EQ(resolved->policy, *c.policy) << c.text;
        } else {
            ASSERT_FALSE(resolved) << c.text;
            EXPECT_EQ(resolved.error(), std::string("Halvex does not know the security policy ") + c.text + ".");
        }
    }
}

// Both secrets are passed in, yet the anonymous login must carry neither.
TEST(ResolvePolicy, CopiesWhatTheEngineUsesAndNothingElse) {
    auto p = plain();
    p.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    p.policy = "Basic256Sha256";
    p.keep_typed_host = false;
    p.locale_ids = {"de-CH", "en"};
    // Filled by position, with a different number in each place, so two swapped fields would fail
    // a check. The sixth, 16, is in megabytes and becomes 16 * 1'048'576 = 16'777'216 bytes.
    p.advanced = {111, 222, 333, 44, 55, 16, 666, 777, 888};
    const auto e = live::resolve_policy(p, "ignored", "ignored");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "Boiler house");
    EXPECT_EQ(e->endpoint_url, "opc.tcp://plc-7:4840/ua") << "the typed address, not the advertised one";
    EXPECT_EQ(e->mode, opc_engine::SecurityMode::SignAndEncrypt);
    EXPECT_FALSE(e->keep_typed_host);
    EXPECT_TRUE(std::holds_alternative<UserIdentity::Anonymous>(e->identity.value)) << "no secret for anonymous";
    const auto& a = e->advanced;
    EXPECT_EQ(a.locale_ids, (std::vector<std::string>{"de-CH", "en"}));
    EXPECT_EQ(a.session_timeout_ms, 111u);
    EXPECT_EQ(a.request_timeout_ms, 222u);
    EXPECT_EQ(a.publishing_ms, 333u);
    EXPECT_EQ(a.keep_alive_count, 44u);
    EXPECT_EQ(a.lifetime_count, 55u);
    EXPECT_EQ(a.max_message_size, 16'777'216u);
    EXPECT_EQ(a.channel_lifetime_ms, 666u);
    EXPECT_EQ(a.reconnect_initial_ms, 777u);
    EXPECT_EQ(a.reconnect_max_ms, 888u);
}

TEST(ResolvePolicy, MessageSizeInBytesCappedAt32Bits) {
    // 4095 MB is the last size that fits: 4'293'918'720 bytes. 4096 MB is exactly 2^32, one more
    // than 32 bits hold, and would wrap to 0, the result for an input of 0; it is capped at the
    // maximum instead.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 1'048'576}, {16, 16'777'216}, {4095, 4'293'918'720u},
        {4096, std::numeric_limits<std::uint32_t>::max()}, {65535, std::numeric_limits<std::uint32_t>::max()},
        {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max()},
    };
    for (const auto& [mb, bytes] : cases) EXPECT_EQ(live::max_message_bytes(mb), bytes) << mb;
}

TEST(ResolvePolicy, EachLoginTakesOnlyItsOwnSecret) {
    // The password is empty while a passphrase is given, so the check below also shows that the
    // passphrase does not step in for it.
    const auto user = live::resolve_policy(plain(opc_ui::store::UserName{"op"}), "", "pp");
    ASSERT_TRUE(user);
    const auto& u = std::get<UserIdentity::UserName>(user->identity.value);
    EXPECT_EQ(u.user, "op");
    EXPECT_EQ(u.password, "") << "an empty password is passed on as it is";

    for (const std::string passphrase : {"", "x"}) {
        // The reverse case: "pw" is a password, which a certificate login has no use for, and only
        // the passphrase arrives.
        const auto cert = live::resolve_policy(plain(opc_ui::store::Certificate{"/c.der", "/k.pem"}), "pw", passphrase);
        ASSERT_TRUE(cert);
        const auto& c = std::get<UserIdentity::Certificate>(cert->identity.value);
        EXPECT_EQ(c.cert_path, "/c.der");
        EXPECT_EQ(c.key_path, "/k.pem");
        EXPECT_EQ(c.passphrase, passphrase) << "empty: a key without passphrase";
    }
}

TEST(BenchGuard, ExactWordsOnly) {
    // Unset, empty and unknown values all mean no guard. The last entry ends in a byte that is not
    // valid UTF-8: it must not match by its beginning "live".
    const std::pair<std::optional<std::string>, simulator::BenchGuard> cases[] = {
        {std::nullopt, simulator::BenchGuard::None},
        {"", simulator::BenchGuard::None},
        {"live", simulator::BenchGuard::LivePlant},
        {"live-plant", simulator::BenchGuard::LivePlant},
        {"readonly", simulator::BenchGuard::ReadOnly},
        {"read-only", simulator::BenchGuard::ReadOnly},
        {"Live", simulator::BenchGuard::None},
        {" live", simulator::BenchGuard::None},
        {"readOnly", simulator::BenchGuard::None},
        {"live\xff", simulator::BenchGuard::None},
    };
    for (const auto& [value, guard] : cases) {
        // Stands in for the process environment and answers to one name only. If the code asked
        // for another variable it would get nothing, and the cases with a guard would fail.
        const auto env = [&](const char* name) -> std::optional<std::string> {
            return std::string_view(name) == "OPC_UI_BENCH_GUARD" ? value : std::nullopt;
        };
        EXPECT_EQ(simulator::bench_guard(env), guard) << value.value_or("(unset)");
    }
}

// A missing password changes the route of a user name login only. A certificate login goes on to
// read its secret even with the flag set, since its key may have no passphrase.
TEST(ConnectRoute, OnlyLoginsWithASecretGoToTheWorker) {
    auto missing = plain(opc_ui::store::UserName{"op"});
    missing.password_missing = true;
    auto cert_flagged = plain(opc_ui::store::Certificate{"/c", "/k"});
    cert_flagged.password_missing = true;
    EXPECT_EQ(live::connect_route(plain()), live::ConnectRoute::Direct);
    EXPECT_EQ(live::connect_route(plain(opc_ui::store::UserName{"op"})), live::ConnectRoute::ReadSecret);
    EXPECT_EQ(live::connect_route(missing), live::ConnectRoute::AskCredentials);
    EXPECT_EQ(live::connect_route(plain(opc_ui::store::Certificate{"/c", "/k"})), live::ConnectRoute::ReadSecret);
    EXPECT_EQ(live::connect_route(cert_flagged), live::ConnectRoute::ReadSecret) << "the flag is about passwords";
}

// Gives nothing for the other kinds of reply, so a comparison with a text fails plainly instead of
// throwing.
std::optional<std::string> refused(const live::ConnectReply& reply) {
    if (const auto* r = std::get_if<live::Refused>(&reply)) return r->text;
    return std::nullopt;
}

TEST(ConnectWith, AUserNameWithoutSavedPasswordAsksInsteadOfSendingAnEmptyOne) {
    // An empty optional means the read worked but nothing is saved. That differs from a failed
    // read, and from a saved secret that is empty.
    const auto reply = live::connect_with(plain(opc_ui::store::UserName{"op"}), std::optional<hvx_core::Secret>());
    ASSERT_TRUE(std::holds_alternative<live::AskCredentials>(reply)) << "no connect with a password nobody typed";
    EXPECT_EQ(std::get<live::AskCredentials>(reply).profile_id, "boiler-house");
}

TEST(ConnectWith, TheSavedSecretOrWhyThereIsNone) {
    // std::get throws when the reply is not Ready or the login is of another kind, and the test
    // then fails. The lambda returns a copy, so it may be called on a temporary reply.
    const auto password_of = [](const live::ConnectReply& r) {
        return std::get<UserIdentity::UserName>(std::get<live::Ready>(r).profile.identity.value).password;
    };
    const auto passphrase_of = [](const live::ConnectReply& r) {
        return std::get<UserIdentity::Certificate>(std::get<live::Ready>(r).profile.identity.value).passphrase;
    };
    // Wraps the text as a read that worked and found a secret.
    const auto secret = [](std::string s) { return live::SecretRead(std::optional(hvx_core::Secret(std::move(s)))); };

    EXPECT_EQ(password_of(live::connect_with(plain(opc_ui::store::UserName{"op"}), secret("s3cret"))), "s3cret");
    EXPECT_EQ(password_of(live::connect_with(plain(opc_ui::store::UserName{"op"}), secret(""))), "")
        << "a password saved empty is the user's choice";
    const opc_ui::store::Certificate cert{"/c.der", "/k.pem"};
    EXPECT_EQ(passphrase_of(live::connect_with(plain(cert), secret("k"))), "k");
    // For a certificate, no saved secret is a normal case: it connects with an empty passphrase,
    // where a user name login would ask.
    EXPECT_EQ(passphrase_of(live::connect_with(plain(cert), std::optional<hvx_core::Secret>())), "");

    EXPECT_EQ(refused(live::connect_with(plain(cert), hvx_core::fail("the keyring is locked"))),
              "The saved secret could not be read: the keyring is locked");
    // A good secret does not help when the policy is unknown: the refusal carries the text of
    // resolve_policy().
    auto bad = plain(opc_ui::store::UserName{"op"});
    bad.policy = "Basic257";
    EXPECT_EQ(refused(live::connect_with(bad, secret("pw"))), "Halvex does not know the security policy Basic257.");
}

}  // namespace
