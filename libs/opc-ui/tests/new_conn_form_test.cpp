/*
 * Checks how a profile becomes the text fields of the connection dialog. Form::from_profile takes
 * the profile and two secret states, the password's and then the key passphrase's. It converts
 * milliseconds to the dialog's units, maps the colour onto the palette and splits the login into
 * its fields. The form also keeps the source profile in `editing`, which matters because the
 * converted texts can lose detail.
 */
#include <opc_ui/dialogs/new_conn/form.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::Profile;
using opc_ui::dialogs::new_conn::Form;
using opc_ui::dialogs::new_conn::LoginKind;
using opc_ui::dialogs::new_conn::SecretState;

TEST(ConnectionForm, TheDefaultProfileInTheDialogsUnits) {
    const Form f = Form::from_profile(Profile{}, SecretState::Absent, SecretState::Absent);
    EXPECT_EQ(f.session_timeout_min, "60");
    EXPECT_EQ(f.request_timeout_s, "10");
    EXPECT_EQ(f.publishing_ms, "500");
    EXPECT_EQ(f.keep_alive_count, "10");
    EXPECT_EQ(f.lifetime_count, "30");
    EXPECT_EQ(f.max_message_mb, "16");
    EXPECT_EQ(f.reconnect_first_s, "1");
    EXPECT_EQ(f.reconnect_longest_s, "30");
    EXPECT_EQ(f.channel_lifetime_min, "60");
    EXPECT_EQ(f.locales, "en");
    EXPECT_EQ(f.color, "#4FA25A");
    EXPECT_EQ(f.site, "Unsorted");
    EXPECT_EQ(f.login_kind, LoginKind::Anonymous);
    EXPECT_EQ(f.editing, Profile{});
}

// Integer division: 90'000 / 60'000 gives 1 minute and 999 / 1'000 gives 0 seconds. A short
// duration can therefore show as "0", and the exact milliseconds cannot be recovered from the
// text.
TEST(ConnectionForm, DivisionsDropTheRemainder) {
    Profile p;
    p.advanced.session_timeout_ms = 90'000;
    p.advanced.request_timeout_ms = 999;
    p.advanced.reconnect_max_ms = 1'999;
    p.advanced.channel_lifetime_ms = 59'999;
    const Form f = Form::from_profile(p, SecretState::Absent, SecretState::Absent);
    EXPECT_EQ(f.session_timeout_min, "1");
    EXPECT_EQ(f.request_timeout_s, "0");
    EXPECT_EQ(f.reconnect_longest_s, "1");
    EXPECT_EQ(f.channel_lifetime_min, "0");
}

// A match ignores case and returns the palette's upper-case spelling. The text is not trimmed, so
// a trailing space is enough to fall back to the grey #6E7380.
TEST(ConnectionForm, ColoursFromThePalette) {
    struct Case {
        const char* color;
        const char* form;
    };
    const Case cases[] = {{"#4fa25a", "#4FA25A"}, {"#1E9AA6", "#1E9AA6"}, {"#123456", "#6E7380"},
                          {"", "#6E7380"},        {"4FA25A", "#6E7380"},  {"#4FA25A ", "#6E7380"}};
    for (const Case& c : cases) {
        Profile p;
        p.color = c.color;
        EXPECT_EQ(Form::from_profile(p, SecretState::Absent, SecretState::Absent).color, c.form) << c.color;
    }
}

TEST(ConnectionForm, LoginsSecretsAndTheWholeProfile) {
    Profile p;
    p.id = "plant-a";
    p.login = opc_ui::Certificate{"/c.der", "/k.pem"};
    p.locale_ids = {"de-DE", "en"};
    // Set against the Present passed below: the form's password_state follows the argument and not
    // this flag.
    p.password_missing = true;
    p.last_trusted_thumbprint = "AA";
    p.advertised_endpoint_url = "opc.tcp://x";
    p.safety.live_plant = true;
    Form f = Form::from_profile(p, SecretState::Present, SecretState::Present);
    EXPECT_EQ(f.login_kind, LoginKind::Certificate);
    EXPECT_EQ(f.cert_path, "/c.der");
    EXPECT_EQ(f.key_path, "/k.pem");
    EXPECT_EQ(f.user, "");
    EXPECT_EQ(f.password, "");
    EXPECT_EQ(f.key_passphrase, "");
    EXPECT_EQ(f.password_state, SecretState::Present);
    EXPECT_EQ(f.key_passphrase_state, SecretState::Present);
    EXPECT_EQ(f.locales, "de-DE, en");
    EXPECT_EQ(f.advertised_endpoint_url, "opc.tcp://x");
    EXPECT_TRUE(f.safety.live_plant);
    EXPECT_EQ(f.editing, p);

    // Assigning another login replaces the certificate, so its paths must be empty in the new
    // form. The earlier form does not follow `p` and has to be built again.
    p.login = opc_ui::UserName{"op"};
    p.locale_ids.clear();
    p.advertised_endpoint_url.reset();
    f = Form::from_profile(p, SecretState::Absent, SecretState::Absent);
    EXPECT_EQ(f.login_kind, LoginKind::UserName);
    EXPECT_EQ(f.user, "op");
    EXPECT_EQ(f.cert_path, "");
    EXPECT_EQ(f.locales, "");
    EXPECT_FALSE(f.advertised_endpoint_url);
}

}  // namespace
