/*
 * Checks how a stored profile becomes the text fields of the connection dialog, and in what state
 * the dialog opens around them. Form::from_profile gets the profile and the states of two secrets,
 * and keeps the unchanged profile in editing beside the converted fields. NewConn::open_new and
 * NewConn::open_edit wrap such a form in the dialog's state, and expect_idle holds the checks that
 * both ways of opening share. The tests need no engine, since they only build values and compare
 * them.
 */
#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/form.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::store::Profile;
using opc_ui::connection_dialog::Form;
using opc_ui::connection_dialog::LoginKind;
using opc_ui::connection_dialog::SecretState;

TEST(ConnectionForm, TheDefaultProfileInTheDialogsUnits) {
    const Form f = Form::from_profile(Profile{}, SecretState::Absent, SecretState::Absent);
    // The texts pin the profile's defaults and the conversion together. Sixty minutes stands for a
    // session timeout of 3,600,000 ms, while fields ending in _ms or _count are shown without
    // conversion.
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

TEST(ConnectionForm, DivisionsDropTheRemainder) {
    Profile p;
    // 90,000 ms divided by 60,000 gives 1 minute, not 1.5 or 2. Values below one unit, such as 999
    // ms in seconds or 59,999 ms in minutes, show as "0".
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

TEST(ConnectionForm, ColoursFromThePalette) {
    struct Case {
        const char* color;
        const char* form;
    };
    // A stored colour is matched to the palette without regard to case and shown in the palette's
    // spelling. Anything else becomes #6E7380; nothing is repaired, so a missing # or a trailing
    // blank is enough to miss.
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
    p.login = opc_ui::store::Certificate{"/c.der", "/k.pem"};
    p.locale_ids = {"de-DE", "en"};
    p.password_missing = true;
    p.last_trusted_thumbprint = "AA";
    p.advertised_endpoint_url = "opc.tcp://x";
    p.safety.live_plant = true;
    Form f = Form::from_profile(p, SecretState::Present, SecretState::Present);
    EXPECT_EQ(f.login_kind, LoginKind::Certificate);
    EXPECT_EQ(f.cert_path, "/c.der");
    EXPECT_EQ(f.key_path, "/k.pem");
    EXPECT_EQ(f.user, "");
    // The fields stay empty although both secrets are Present: only the state says that something
    // is stored.
    EXPECT_EQ(f.password, "");
    EXPECT_EQ(f.key_passphrase, "");
    EXPECT_EQ(f.password_state, SecretState::Present);
    EXPECT_EQ(f.key_passphrase_state, SecretState::Present);
    EXPECT_EQ(f.locales, "de-DE, en");
    EXPECT_EQ(f.advertised_endpoint_url, "opc.tcp://x");
    EXPECT_TRUE(f.safety.live_plant);
    // Also covers values with no check of their own here, such as password_missing and
    // last_trusted_thumbprint, which must not get lost while the profile is edited.
    EXPECT_EQ(f.editing, p);

    // The same profile with the other login: the certificate path must be empty now, and cleared
    // optional values must not show up in the form.
    p.login = opc_ui::store::UserName{"op"};
    p.locale_ids.clear();
    p.advertised_endpoint_url.reset();
    f = Form::from_profile(p, SecretState::Absent, SecretState::Absent);
    EXPECT_EQ(f.login_kind, LoginKind::UserName);
    EXPECT_EQ(f.user, "op");
    EXPECT_EQ(f.cert_path, "");
    EXPECT_EQ(f.locales, "");
    EXPECT_FALSE(f.advertised_endpoint_url);
}

// The dialog opens idle: nothing pending, no problems, no status, on "General".
void expect_idle(const opc_ui::connection_dialog::NewConn& state) {
    using namespace opc_ui::connection_dialog;
    EXPECT_EQ(state.test.phase, TestPhase::None);
    EXPECT_FALSE(state.endpoints_request || state.secret_states_reply || state.test_secret_reply || state.save_job ||
                 state.file_reply || state.tested);
    EXPECT_TRUE(state.problems.empty());
    EXPECT_TRUE(std::holds_alternative<StatusNone>(state.status));
    EXPECT_EQ(state.resume, Resume::Nothing);
    EXPECT_FALSE(state.action);
    EXPECT_FALSE(state.switch_protocol);
}

TEST(ConnectionForm, OpeningANewOrASavedConnection) {
    using namespace opc_ui::connection_dialog;
    // A given site is taken over; without one the form shows "Unsorted", the same text a default
    // profile gives.
    for (const auto& [site, shown] : {std::pair<std::optional<std::string>, std::string>{"Hall 2", "Hall 2"},
                                      {std::nullopt, "Unsorted"}}) {
        const NewConn fresh = NewConn::open_new(site);
        expect_idle(fresh);
        EXPECT_FALSE(fresh.editing());
        EXPECT_EQ(fresh.form.site, shown);
        EXPECT_EQ(fresh.form.name, "");
        EXPECT_EQ(fresh.section, Section::General);
        EXPECT_TRUE(fresh.focus_name);
        EXPECT_EQ(fresh.form.password_state, SecretState::Absent);
        EXPECT_EQ(fresh.form.key_passphrase_state, SecretState::Absent);
    }

    Profile saved;
    saved.id = "press-4";
    saved.name = "Press 4";
    saved.site = "Hall 2";
    // The two secrets get different states, so swapping them on the way into the form would fail
    // the checks below.
    const NewConn edit = NewConn::open_edit(saved, SecretState::Present, SecretState::Unknown, Section::Identity,
                                            "Enter the password for Press 4.");
    expect_idle(edit);
    EXPECT_TRUE(edit.editing());
    EXPECT_EQ(edit.form.editing, saved);
    EXPECT_EQ(edit.form.name, "Press 4");
    EXPECT_EQ(edit.form.password, "") << "a saved password is never loaded into the form";
    EXPECT_EQ(edit.form.password_state, SecretState::Present);
    EXPECT_EQ(edit.form.key_passphrase_state, SecretState::Unknown);
    EXPECT_EQ(edit.section, Section::Identity);
    EXPECT_EQ(edit.note, "Enter the password for Press 4.");
    // The name field asks for the focus only in a new connection, where the name is still empty.
    EXPECT_FALSE(edit.focus_name);
}

}  // namespace
