/*
 * Checks the way between a saved profile and the dialog's form, and then the last step of a save.
 * The first half is pure conversion: from_profile turns milliseconds into typed texts, to_profile
 * turns them back, and anything not edited must come through unchanged. The second half builds the
 * real plug-in over a workspace file in a test folder and calls finish_save. It checks the notice,
 * the file, the explorer and the engine's entry. Writing is asynchronous, so the file is read only
 * after frames have run until the writer is idle.
 */
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/connection_dialog/form.hpp>

#include "plugin_run.hpp"
#include "saved_connections_run.hpp"

#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::connection_dialog::Form;
using opc_ui::connection_dialog::LoginKind;
using opc_ui::connection_dialog::NewConn;
using opc_ui::connection_dialog::SaveRequest;
using opc_ui::connection_dialog::SecretState;
using opc_ui::connection_dialog::Section;
using opc_ui::connection_dialog::finish_save;
using opc_ui::store::Profile;

// A saved profile where every field differs from the defaults, each value as a save writes it.
Profile edited_profile(opc_ui::store::Login login) {
    // Several durations are deliberately not whole units: 90'000 ms is one and a half minutes,
    // 1'500 ms one and a half seconds and 45'500 ms is 45.5 seconds. A form that rebuilt them from
    // its rounded texts would lose the remainder, and the round trip would fail.
    Profile p;
    p.id = "press-4";
    p.name = "Press 4";
    p.site = "Hall 2";
    // In lower case because that is how a save writes colours; an upper case value here would not
    // survive the comparison with the profile given back.
    p.color = "#1e9aa6";
    p.url = "opc.tcp://plc-4:4841/ua";
    p.keep_typed_host = false;
    p.advertised_endpoint_url = "opc.tcp://PLC4:4841/ua";
    p.policy = "Aes256_Sha256_RsaPss";
    p.mode = opc_ui::store::SecurityMode::Sign;
    p.login = std::move(login);
    p.safety = {true, false, false, true};
    p.advanced = {90'000, 1'500, 250, 7, 40, 64, 7'200'000, 2'000, 45'500};
    p.locale_ids = {"de-DE", "en"};
    // Set for every kind of login, so the flag has to survive for anonymous and certificate
    // profiles as well.
    p.password_missing = true;
    p.last_trusted_thumbprint = "AB12";
    p.last_trusted_on = "2026-12-01";
    return p;
}

// One of each kind, in the order of the login variant's alternatives. Loops use the variant's
// index to name the failing login.
const opc_ui::store::Login logins[] = {opc_ui::store::Anonymous{}, opc_ui::store::UserName{"operator"},
                                opc_ui::store::Certificate{"/pki/user.der", "/pki/user.pem"}};

TEST(ConnectionFormProfile, AnUntouchedFormGivesTheSavedProfileBack) {
    for (const opc_ui::store::Login& login : logins) {
        const Profile saved = edited_profile(login);
        // The two secret states describe what is stored for the connection; they are passed the
        // same way on both sides below, so the forms can be compared.
        const Form form = Form::from_profile(saved, SecretState::Present, SecretState::Absent);
        // Profile to form to profile must be the identity when nothing is typed.
        EXPECT_EQ(form.to_profile(saved.id), saved) << "login " << saved.login.index();
        // ... and that profile opens as the same form.
        EXPECT_EQ(Form::from_profile(form.to_profile(saved.id), SecretState::Present, SecretState::Absent), form);
    }
}

TEST(ConnectionFormProfile, ATypedFormBecomesItsProfileAndOpensAsTheSameForm) {
    for (const opc_ui::store::Login& login : logins) {
        Form form = Form::new_connection("Lab");
        form.name = "Kiln";
        form.url = "opc.tcp://kiln:4840";
        form.color = "#B4448F";
        form.policy = "Basic256";
        form.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
        // Relies on LoginKind listing its values in the same order as the login variant. If either
        // is reordered, the form gets another kind and the comparison of p.login fails.
        form.login_kind = static_cast<LoginKind>(login.index());
        // Fills only the texts that belong to this login; for the others get_if gives null and the
        // fields stay as the new form had them.
        if (const auto* u = std::get_if<opc_ui::store::UserName>(&login)) form.user = u->user;
        if (const auto* c = std::get_if<opc_ui::store::Certificate>(&login)) {
            form.cert_path = c->cert_path;
            form.key_path = c->key_path;
        }
        form.safety = {false, true, true, false};
        form.session_timeout_min = "90";
        form.request_timeout_s = "3";
        form.publishing_ms = "100";
        form.keep_alive_count = "5";
        form.lifetime_count = "15";
        form.max_message_mb = "256";
        form.reconnect_first_s = "2";
        form.reconnect_longest_s = "120";
        form.channel_lifetime_min = "30";
        form.locales = "fr, en";

        const Profile p = form.to_profile("kiln");
        EXPECT_EQ(p.login, login);
        EXPECT_EQ(p.color, "#b4448f");
        // The typed units end up in milliseconds: 90 minutes are 90 × 60'000 = 5'400'000, 3
        // seconds are 3'000 and 30 minutes are 1'800'000. Counts, the publishing interval and the
        // megabytes are taken as typed.
        EXPECT_EQ(p.advanced, (opc_ui::store::Advanced{5'400'000, 3'000, 100, 5, 15, 256, 1'800'000, 2'000, 120'000}));
        Form reopened = Form::from_profile(p, SecretState::Absent, SecretState::Absent);
        // A form made from a profile remembers what it is editing, a new one does not, so this is
        // cleared before the comparison. The colour was stored as "#b4448f", yet the reopened form
        // must still equal the one holding "#B4448F".
        reopened.editing.reset();
        EXPECT_EQ(reopened, form) << "login " << login.index();
    }
}

TEST(ConnectionFormProfile, TextsAreTrimmedAndBlankSitesUnsorted) {
    Form form = Form::new_connection(std::nullopt);
    form.name = "  Kiln\t";
    // U+3000 is a full-width space, so this site is blank once trimmed and takes the name
    // "Unsorted".
    form.site = " \u3000 ";
    form.url = " opc.tcp://kiln ";
    form.policy = " None ";
    form.advertised_endpoint_url = " opc.tcp://KILN ";
    form.login_kind = LoginKind::Certificate;
    form.cert_path = " /c.der ";
    form.key_path = "\t/k.pem";
    // Text left in a field of another login kind must not reach the profile: with Certificate
    // chosen, only the two paths are used.
    form.user = "left over";
    form.locales = " en , , de ";
    const Profile p = form.to_profile("kiln");
    EXPECT_EQ(p.name, "Kiln");
    EXPECT_EQ(p.site, "Unsorted");
    EXPECT_EQ(p.url, "opc.tcp://kiln");
    EXPECT_EQ(p.policy, " None ") << "the policy is a choice, kept as it is";
    EXPECT_EQ(p.advertised_endpoint_url, " opc.tcp://KILN ");
    EXPECT_EQ(p.login, (opc_ui::store::Login{opc_ui::store::Certificate{"/c.der", "/k.pem"}}));
    EXPECT_EQ(p.locale_ids, (std::vector<std::string>{"en", "de"}));
    form.site = " Hall 2 ";
    EXPECT_EQ(form.to_profile("kiln").site, "Hall 2");
}

// Minutes and seconds: a number typed is multiplied in 32 bits; a text that is no number gives the
// row's default; a number left as the form showed it keeps the saved milliseconds.
TEST(ConnectionFormProfile, DurationsInMilliseconds) {
    // Pointers to members let one loop cover each pair of form text and stored duration, with the
    // saved value and the typed text given side by side.
    struct Case {
        std::string Form::*text;
        std::uint32_t opc_ui::store::Advanced::*ms;
        std::uint32_t saved;
        const char* typed;
        std::uint32_t expected;
    };
    using A = opc_ui::store::Advanced;
    // A product too large for 32 bits stops at the maximum: 71582 × 60'000 = 4'294'920'000 still
    // fits, 71583 × 60'000 does not and gives 4'294'967'295. For a saved 90'000 ms the form shows
    // 1 minute; typing "1" or " +1 " is the same number and keeps 90'000, while "2" gives 120'000.
    // Text that is no number gives the row's default and not the saved value, as "-5" does over
    // 60'000. A saved 5'000 ms shows as 0 minutes, so "0" keeps it.
    const Case cases[] = {
        {&Form::session_timeout_min, &A::session_timeout_ms, 3'600'000, "90", 5'400'000},
        {&Form::session_timeout_min, &A::session_timeout_ms, 3'600'000, "71582", 4'294'920'000},
        {&Form::session_timeout_min, &A::session_timeout_ms, 3'600'000, "71583", 4'294'967'295},
        {&Form::session_timeout_min, &A::session_timeout_ms, 60'000, "-5", 3'600'000},
        {&Form::session_timeout_min, &A::session_timeout_ms, 60'000, "", 3'600'000},
        {&Form::session_timeout_min, &A::session_timeout_ms, 90'000, "1", 90'000},
        {&Form::session_timeout_min, &A::session_timeout_ms, 90'000, " +1 ", 90'000},
        {&Form::session_timeout_min, &A::session_timeout_ms, 90'000, "2", 120'000},
        {&Form::request_timeout_s, &A::request_timeout_ms, 1'500, "1", 1'500},
        {&Form::request_timeout_s, &A::request_timeout_ms, 1'500, "4294968", 4'294'967'295},
        {&Form::request_timeout_s, &A::request_timeout_ms, 1'500, "x", 10'000},
        {&Form::reconnect_first_s, &A::reconnect_initial_ms, 2'500, "2", 2'500},
        {&Form::reconnect_first_s, &A::reconnect_initial_ms, 2'500, "3", 3'000},
        {&Form::reconnect_first_s, &A::reconnect_initial_ms, 2'500, "1.5", 1'000},
        {&Form::reconnect_longest_s, &A::reconnect_max_ms, 45'500, "45", 45'500},
        {&Form::reconnect_longest_s, &A::reconnect_max_ms, 45'500, "", 30'000},
        {&Form::channel_lifetime_min, &A::channel_lifetime_ms, 5'000, "0", 5'000},
        {&Form::channel_lifetime_min, &A::channel_lifetime_ms, 5'000, "1", 60'000},
        {&Form::channel_lifetime_min, &A::channel_lifetime_ms, 3'600'000, "4294967296", 3'600'000},
    };
    for (const Case& c : cases) {
        Profile saved;
        // One duration is changed on an otherwise default profile, so the expected number can only
        // come from the row being tested.
        saved.advanced.*c.ms = c.saved;
        Form form = Form::from_profile(saved, SecretState::Absent, SecretState::Absent);
        // Overwrites the text that from_profile produced, as typing would. The saved number stays
        // in the form as the base for the comparison.
        form.*c.text = c.typed;
        EXPECT_EQ(form.to_profile("x").advanced.*c.ms, c.expected) << c.saved << " ms, typed [" << c.typed << "]";
    }
}

TEST(ConnectionFormProfile, PlainNumbersAndTheirDefaults) {
    Form form = Form::new_connection(std::nullopt);
    // These rows have no unit to multiply by, so the largest 32-bit number goes through unchanged.
    // Text that is no number falls back to the default, 10 for keep-alive and 30 for lifetime.
    form.publishing_ms = " +4294967295 ";
    form.keep_alive_count = "-1";
    form.lifetime_count = "";
    form.max_message_mb = "8";
    const opc_ui::store::Advanced a = form.to_profile("x").advanced;
    EXPECT_EQ(a.publishing_ms, 4'294'967'295u);
    EXPECT_EQ(a.keep_alive_count, 10u);
    EXPECT_EQ(a.lifetime_count, 30u);
    EXPECT_EQ(a.max_message_mb, 8u);
}

TEST(ConnectionFormProfile, AMissingPasswordStaysMissingUntilOneIsTyped) {
    // The flag stays set only while the saved profile had it and no password was typed. The steps
    // below take away one condition at a time, and a new form has no saved flag to carry over.
    Profile imported = edited_profile(opc_ui::store::UserName{"operator"});
    Form form = Form::from_profile(imported, SecretState::Absent, SecretState::Absent);
    EXPECT_TRUE(form.to_profile(imported.id).password_missing);
    form.password = "s3cret";
    EXPECT_FALSE(form.to_profile(imported.id).password_missing);
    imported.password_missing = false;
    EXPECT_FALSE(Form::from_profile(imported, SecretState::Absent, SecretState::Absent).to_profile("x").password_missing);
    EXPECT_FALSE(Form::new_connection(std::nullopt).to_profile("x").password_missing);
}

TEST(ConnectionFormProfile, NewAndEditedFormsTakeTheirOtherFieldsFromTheirBase) {
    const Profile saved = edited_profile(opc_ui::store::Anonymous{});
    // The id comes from the argument, not from the profile the form was opened on. The trusted
    // thumbprint and its date have no text in these tests' forms, so they can only have been
    // carried over from that profile.
    const Profile edited = Form::from_profile(saved, SecretState::Absent, SecretState::Absent).to_profile("other-id");
    EXPECT_EQ(edited.id, "other-id");
    EXPECT_EQ(edited.last_trusted_thumbprint, "AB12");
    EXPECT_EQ(edited.last_trusted_on, "2026-12-01");
    // With no saved profile behind it, the form leaves the thumbprint empty, uses the default
    // colour and takes the site it was opened with.
    const Profile fresh = Form::new_connection("Lab").to_profile("new");
    EXPECT_FALSE(fresh.last_trusted_thumbprint);
    EXPECT_EQ(fresh.color, "#4fa25a");
    EXPECT_EQ(fresh.site, "Lab");
}

// The save's last step on the real plug-in and its workspace file; its engine's connections stay
// connecting, or there is no engine.
struct SaveRun : opc_ui_test::PluginRun {
    explicit SaveRun(bool engine = true) {
        namespace engine_ns = opc_engine::engine;
        // Written before the plug-in is built, so that it starts with the site "Lab" and no
        // connections.
        hvx_test::write_text(dir / "opcua" / "workspace.json", opc_ui::store::workspace_text({"Lab"}, {}));
        opc_ui::plugin::PluginOptions o = options();
        if (engine)
            o.starters.engine = [](engine_ns::StartInputs inputs) {
                // Replaces the connection task by one that waits, so an entry stays in the
                // connecting state for as long as a test looks at it, and no server is needed.
                inputs.tasks.connection = opc_ui_test::connection_that_waits;
                return engine_ns::EngineHandle::start(std::move(inputs));
            };
        else
            o.starters.engine = [](engine_ns::StartInputs) -> hvx_core::Result<engine_ns::EngineHandle> {
                // Starting fails with an error, which leaves the plug-in running without an
                // engine.
                return hvx_core::fail("no threads here");
            };
        build(std::move(o));
    }
    // The derived destructor runs first, so the plug-in is shut down while the members of
    // PluginRun still exist.
    ~SaveRun() { plugin->shutdown(); }
    std::vector<halvex::request::ShowToast>& notices() { return opc_ui_test::PluginProbe::subscriptions(*plugin).notices(); }
    // The workspace once the writer is done (the frames route the notices to toasts).
    opc_ui::store::File saved_file() {
        // finish_save only hands the file to a writer. Frames must run until that is idle, or the
        // old contents would be read.
        EXPECT_TRUE(frames_until([&] { return opc_ui_test::PluginProbe::workspace_writer(*plugin).idle(opc_ui_test::PluginProbe::live(*plugin).store); }));
        auto file = opc_ui::store::load_workspace(dir / "opcua" / "workspace.json");
        // A file that is absent or cannot be read gives an empty File, so the caller's check on
        // the profiles fails instead of reading through an empty result.
        return file && *file ? **file : opc_ui::store::File{};
    }
};

// Builds the request the way the save needs it, with no secret operations; a test that writes a
// password adds the operation itself.
SaveRequest save_of(const Form& form, std::string id, bool connect) {
    SaveRequest request;
    request.profile = form.to_profile(std::move(id));
    request.connect = connect;
    return request;
}

TEST(ConnectionFormSave, ANewConnectionIsStoredWithItsSiteAndRevealed) {
    SaveRun run;
    NewConn state = NewConn::open_new("Hall 9");
    state.form.name = "Kiln";
    state.form.url = "opc.tcp://127.0.0.1:9/kiln";
    // A failed look at the endpoints must be told in the notice as "endpoints not checked", and
    // finish_save must clear the flag afterwards.
    state.endpoints_failed = true;
    SaveRequest request = save_of(state.form, "kiln", false);
    request.ops.push_back({opc_ui::store::SecretKind::Password, hvx_core::Secret("typed")});
    // Set by hand after the profile was built, so the false read from the file can only come from
    // the save seeing the password operation.
    request.profile.password_missing = true;

    EXPECT_TRUE(finish_save(state, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), std::move(request)));
    EXPECT_FALSE(state.endpoints_failed);
    ASSERT_EQ(run.notices().size(), 1u);
    EXPECT_EQ(run.notices()[0].title, "Connection saved");
    EXPECT_EQ(run.notices()[0].body, "Kiln \u00b7 Hall 9 \u00b7 endpoints not checked");
    const opc_ui::store::File file = run.saved_file();
    ASSERT_EQ(file.profiles.size(), 1u);
    EXPECT_EQ(file.profiles[0].id, "kiln");
    EXPECT_FALSE(file.profiles[0].password_missing) << "a password written with the save";
    // The new site is added after the existing "Lab"; the connection's site does not have to be
    // known beforehand.
    EXPECT_EQ(file.sites, (std::vector<std::string>{"Lab", "Hall 9"}));
    // The explorer's change is only queued by the save. Applying it expands the node "c:kiln".
    opc_ui_test::PluginProbe::apply(*run.plugin);
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).explorer.expanded.contains("c:kiln")) << "revealed in the explorer";
}

TEST(ConnectionFormSave, ConnectingAfterTheSave) {
    SaveRun run;
    NewConn state = NewConn::open_new(std::nullopt);
    state.form.name = "Kiln";
    state.form.url = "opc.tcp://127.0.0.1:9/kiln";
    state.form.policy = "None";
    state.form.mode = opc_ui::store::SecurityMode::None;
    // With connect set there is still exactly one notice, and it speaks of connecting, not of
    // saving.
    EXPECT_TRUE(finish_save(state, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), save_of(state.form, "kiln", true)));
    ASSERT_EQ(run.notices().size(), 1u);
    EXPECT_EQ(run.notices()[0].title, "Connecting");
    EXPECT_EQ(run.notices()[0].body, "Kiln \u00b7 Unsorted");
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).entry("kiln")) << "the connect went to the engine";

    // The shell shows one notice at a time: a connect that fails is the one, and it tells the save.
    SaveRun no_engine(false);
    // The same form is saved again into a plug-in without an engine. finish_save still returns
    // true, because the result tells whether the save was accepted and not whether the connect
    // worked.
    EXPECT_TRUE(finish_save(state, opc_ui_test::PluginProbe::connection_dialog(*no_engine.plugin), save_of(state.form, "kiln", true)));
    ASSERT_EQ(no_engine.notices().size(), 1u);
    EXPECT_EQ(no_engine.notices()[0].title, "Could not connect");
    EXPECT_EQ(no_engine.notices()[0].body, "The engine is not running. Kiln is saved.");
    EXPECT_EQ(no_engine.saved_file().profiles.size(), 1u) << "saved all the same";
}

// An imported user-name connection still without its password, saved with "Save and connect" and
// no password typed: the shell is handed one toast, the one that asks for the password.
TEST(ConnectionFormSave, ConnectingWithoutTheMissingPasswordAsksForIt) {
    SaveRun run;
    const Profile imported = edited_profile(opc_ui::store::UserName{"operator"});
    NewConn state = NewConn::open_edit(imported, SecretState::Absent, SecretState::Absent, Section::General, {});
    // Building the plug-in may already have sent requests to the shell, so they are dropped to
    // leave just the toasts of this save.
    run.host.requests.clear();
    EXPECT_TRUE(finish_save(state, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), save_of(state.form, imported.id, true)));
    // This call also has to come before the toasts are read: it runs the frames that pass the
    // notices on to the shell. The flag stays set, since no password was typed.
    EXPECT_TRUE(run.saved_file().profiles.at(0).password_missing);
    EXPECT_EQ(opc_ui_test::toast_texts(run.host.requests),
              std::vector<std::string>{"Could not connect: Enter the password for Press 4. It did not come with the "
                                       "imported file: passwords stay on the computer that saved them. Press 4 is "
                                       "saved."});
}

TEST(ConnectionFormSave, EditingAnOpenConnectionAsksForAReconnect) {
    SaveRun run;
    NewConn fresh = NewConn::open_new(std::nullopt);
    fresh.form.name = "Kiln";
    fresh.form.url = "opc.tcp://127.0.0.1:9/kiln";
    fresh.form.policy = "None";
    fresh.form.mode = opc_ui::store::SecurityMode::None;
    // Stored without connecting, so the connection exists in the workspace but is not open in the
    // engine when the next step edits it.
    ASSERT_TRUE(finish_save(fresh, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), save_of(fresh.form, "kiln", false)));
    const Profile saved = run.saved_file().profiles.at(0);

    NewConn offline = NewConn::open_edit(saved, SecretState::Absent, SecretState::Absent, Section::General, {});
    offline.form.name = "Kiln 2";
    ASSERT_TRUE(finish_save(offline, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), save_of(offline.form, "kiln", false)));
    EXPECT_EQ(run.notices().back().body, "Kiln 2 \u00b7 Unsorted") << "nothing to reconnect";

    // From here on the connection is open. Waiting until the snapshot shows it as connecting makes
    // sure that the following save meets a live connection.
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "kiln"));
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("kiln");
        return row && row->state_tone == opc_ui::live::StateTone::Connecting;
    }));
    // Opened from the file again, so it carries the new name "Kiln 2". Nothing in the form is
    // changed, and the notice asks for a reconnect all the same, as the connection is open.
    NewConn open = NewConn::open_edit(run.saved_file().profiles.at(0), SecretState::Absent, SecretState::Absent,
                                      Section::General, {});
    ASSERT_TRUE(finish_save(open, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), save_of(open.form, "kiln", false)));
    EXPECT_EQ(run.notices().back().title, "Connection saved");
    EXPECT_EQ(run.notices().back().body, "Kiln 2 \u00b7 reconnect to apply the changes");
}

// Whether the store may be written at all is decided at once; how its write goes is told later.
TEST(ConnectionFormSave, AStoreThatMayNotBeWrittenKeepsTheDialogOpen) {
    SaveRun run;
    // A plain file stands where the workspace's folder would have to be, so no workspace file can
    // exist below it.
    hvx_test::write_text(run.dir / "not-a-folder", "");
    opc_ui_test::PluginProbe::live(*run.plugin).store.workspace_path = run.dir / "not-a-folder" / "workspace.json";
    // Both store fields name the same path, and they are set before the save because finish_save
    // decides from the store's state at once.
    opc_ui_test::PluginProbe::live(*run.plugin).store.unread_in_place = opc_ui_test::PluginProbe::live(*run.plugin).store.workspace_path;
    NewConn state = NewConn::open_new(std::nullopt);
    state.form.name = "Kiln";
    // Connect is requested on purpose: the refused save must return false, leave its error in the
    // dialog's state, send no notice and start no connection.
    EXPECT_FALSE(finish_save(state, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), save_of(state.form, "kiln", true)));
    ASSERT_TRUE(state.save_error);
    EXPECT_TRUE(state.save_error->starts_with("Could not save the connection: ")) << *state.save_error;
    EXPECT_TRUE(run.notices().empty());
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).entry("kiln")) << "no connect after a failed save";
}

}  // namespace
