/*
 * Checks how the connection dialog turns a form into a saved profile and back, and which texts it
 * derives from the form. Most tests start from usable_form, change a few fields and pass the
 * result to build_profile, form_problem, send_guard or section_table. The form holds numbers as
 * text: build_profile replaces or drops what it cannot use, while form_problem names the entries
 * the user has to correct. For an existing connection form_from_profile fills the form, and
 * build_profile then also takes the saved profile, from which it keeps the will values the form
 * does not show.
 */
#include <mqtt_ui/connection_dialog/form.hpp>
#include <mqtt_ui/connection_dialog/form_widgets.hpp>
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui/plugin/session_config.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mqtt_ui;
using namespace mqtt_ui::store;
using namespace mqtt_ui::connection_dialog;

NewConnForm usable_form() {
    NewConnForm f = default_form("plant");
    f.name = "Line B";
    f.url = "mqtt://10.0.0.5:1883";
    return f;
}

TEST(ConnForm, ANewFormCarriesEveryDefault) {
    const NewConnForm f = default_form("plant");
    EXPECT_EQ(f.site, "plant");
    EXPECT_EQ(f.color, "#C9912C");
    EXPECT_EQ(f.keep_alive, "60");
    EXPECT_EQ(f.session_expiry, "3600");
    EXPECT_EQ(f.receive_maximum, "64");
    EXPECT_EQ(f.maximum_packet_size, "1048576");
    EXPECT_EQ(f.topic_alias_maximum, "10");
    // The size is asserted because the next lines index the list. A new form subscribes to
    // everything, under id 1.
    ASSERT_EQ(f.subs.size(), 1u);
    EXPECT_EQ(f.subs[0].filter, "#");
    EXPECT_EQ(f.subs[0].id, 1u);
    // A new connection opens on General; editing a saved one opens on Broker.
    EXPECT_EQ(f.section, FormSection::General);
    EXPECT_FALSE(f.editing);
    EXPECT_EQ(f.version, 5);
}

// Each row edits a fresh usable form and checks the profile built from it, so no row depends on
// another. A row whose check mentions a field its edit does not touch is testing the default.
TEST(ConnForm, FormToProfile) {
    struct Case {
        const char* what;
        std::function<void(NewConnForm&)> edit;
        std::function<void(const Profile&)> check;
    };
    const std::vector<Case> cases{
        {"names and texts are trimmed, initials follow the name",
         [](NewConnForm& f) {
             // The initials come from the trimmed name and stop at two letters: "Line B broker"
             // gives "LB", not "LBB".
             f.name = "  Line B broker ";
             f.url = " mqtt://h:1884 ";
             f.client_id = " hvx-1 ";
         },
         [](const Profile& p) {
             EXPECT_EQ(p.name, "Line B broker");
             EXPECT_EQ(p.initials, "LB");
             EXPECT_EQ(p.url, "mqtt://h:1884");
             EXPECT_EQ(p.client_id, "hvx-1");
             EXPECT_EQ(p.site, "plant");
         }},
        {"keep alive +60 is read, a bad text falls back to 60",
         [](NewConnForm& f) { f.keep_alive = "+45"; }, [](const Profile& p) { EXPECT_EQ(p.keep_alive_s, 45); }},
        {"keep alive 65536 gives 60", [](NewConnForm& f) { f.keep_alive = "65536"; },
         [](const Profile& p) { EXPECT_EQ(p.keep_alive_s, 60); }},
        {"an empty or non-numeric session expiry is absent, 0 stays 0",
         [](NewConnForm& f) { f.session_expiry = "soon"; }, [](const Profile& p) { EXPECT_FALSE(p.session_expiry_s); }},
        {"session expiry 0", [](NewConnForm& f) { f.session_expiry = "0"; },
         [](const Profile& p) { EXPECT_EQ(p.session_expiry_s, 0u); }},
        {"Receive Maximum 70000 and Maximum Packet Size 4294967296 are absent",
         [](NewConnForm& f) {
             // Both numbers are too large for their field, 65535 and 4294967295 being the highest
             // that fit. They become absent instead of being cut down to the limit.
             f.receive_maximum = "70000";
             f.maximum_packet_size = "4294967296";
         },
         [](const Profile& p) {
             EXPECT_FALSE(p.receive_maximum);
             EXPECT_FALSE(p.maximum_packet_size);
         }},
        {"Receive Maximum 0 and Maximum Packet Size 0 never reach a profile",
         [](NewConnForm& f) {
             // MQTT 5 does not allow 0 for either of these, so a 0 is dropped like an unusable
             // text. For the session expiry and the Topic Alias Maximum 0 is a real value and is
             // kept.
             f.receive_maximum = "0";
             f.maximum_packet_size = "0";
         },
         [](const Profile& p) {
             EXPECT_FALSE(p.receive_maximum);
             EXPECT_FALSE(p.maximum_packet_size);
         }},
        {"Topic Alias Maximum 0 is a value", [](NewConnForm& f) { f.topic_alias_maximum = "0"; },
         [](const Profile& p) { EXPECT_EQ(p.topic_alias_maximum, 0); }},
        {"a user name identity keeps the trimmed user; the password is never part of it",
         [](NewConnForm& f) {
             f.identity = identity_username;
             f.user = " ops ";
             // The password is filled in to show that it has no place in the profile: the identity
             // must equal one made from the user name alone.
             f.password = "hunter2";
         },
         [](const Profile& p) { EXPECT_EQ(p.identity, Identity(Username{"ops"})); }},
        {"a certificate identity keeps the trimmed files",
         [](NewConnForm& f) {
             f.identity = identity_certificate;
             f.cert = " ~/c.pem";
             f.key = "~/c.key ";
             // A user name left from an earlier choice of login is ignored, because the identity
             // kind alone decides which fields are read.
             f.user = "left behind";
         },
         [](const Profile& p) { EXPECT_EQ(p.identity, Identity(Certificate{"~/c.pem", "~/c.key"})); }},
        {"TLS settings only with an mqtts:// URL",
         [](NewConnForm& f) {
             f.ca = "/etc/ca.pem";
             f.tls_verify = false;
         },
         [](const Profile& p) { EXPECT_FALSE(p.tls); }},
        {"mqtts:// keeps verify, trimmed CA and SNI and the minimum as typed",
         [](NewConnForm& f) {
             f.url = "mqtts://broker:8883";
             f.tls_verify = false;
             f.ca = " /etc/ca.pem ";
             f.sni = " broker.example ";
             f.tls_min = "1.3";
         },
         [](const Profile& p) {
             ASSERT_TRUE(p.tls);
             // The extra parentheses keep the commas inside the braces from being read as
             // separators between macro arguments.
             EXPECT_EQ(*p.tls, (Tls{false, "/etc/ca.pem", "broker.example", "1.3"}));
         }},
        {"no will while its switch is off", [](NewConnForm& f) { f.will_topic = "x/status"; },
         [](const Profile& p) { EXPECT_FALSE(p.will); }},
        {"a will takes the trimmed topic and the payload unchanged",
         [](NewConnForm& f) {
             f.will_on = true;
             f.will_topic = " plant/me ";
             // Blanks around a payload are part of the message and stay, whereas those around the
             // topic are trimmed.
             f.will_payload = " gone ";
             f.will_qos = 2;
             f.will_retain = false;
         },
         [](const Profile& p) {
             ASSERT_TRUE(p.will);
             EXPECT_EQ(p.will->topic, "plant/me");
             EXPECT_EQ(p.will->payload, " gone ");
             EXPECT_EQ(p.will->qos, 2);
             EXPECT_FALSE(p.will->retain);
             // The delay comes only from a saved profile, and this form was built without one.
             EXPECT_FALSE(p.will->delay_s);
         }},
        {"a primary host needs Sparkplug, the switch and a host id",
         [](NewConnForm& f) {
             f.primary_host = true;
             // Trimming leaves an empty host id, which counts as none, so the switch alone does
             // not make a primary host.
             f.host_id = "  ";
         },
         [](const Profile& p) { EXPECT_FALSE(p.sparkplug.primary_host); }},
        {"primary host with its trimmed id",
         [](NewConnForm& f) {
             f.primary_host = true;
             f.host_id = " scada ";
         },
         [](const Profile& p) { EXPECT_EQ(p.sparkplug.primary_host, "scada"); }},
        {"Sparkplug off drops the primary host",
         [](NewConnForm& f) {
             f.sparkplug_on = false;
             // Switch and host id are both set here, so only the disabled Sparkplug can be what
             // removes the primary host.
             f.primary_host = true;
             f.host_id = "scada";
         },
         [](const Profile& p) {
             EXPECT_FALSE(p.sparkplug.on);
             EXPECT_FALSE(p.sparkplug.primary_host);
         }},
        {"MQTT 3.1.1 still carries the hidden values",
         [](NewConnForm& f) {
             // Version 4 is MQTT 3.1.1, which has neither topic aliases nor a session expiry. The
             // values are saved all the same, so choosing MQTT 5 again finds them as they were.
             f.version = 4;
             f.send_topic_aliases = false;
             f.session_expiry = "10";
         },
         [](const Profile& p) {
             EXPECT_EQ(p.version, 4);
             EXPECT_FALSE(p.send_topic_aliases);
             EXPECT_EQ(p.session_expiry_s, 10u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewConnForm f = usable_form();
        c.edit(f);
        // The null pointer means there is no saved profile to take values from, as for a new
        // connection.
        const Profile p = build_profile(f, "line-b", nullptr);
        EXPECT_EQ(p.id, "line-b");
        EXPECT_FALSE(p.sim);
        c.check(p);
    }
}

TEST(ConnForm, ProfileToFormAndBackKeepsTheSavedProfile) {
    // Every sample profile survives an edit that changes nothing, will delay and expiry included.
    for (const Profile& saved : sample_profiles()) {
        SCOPED_TRACE(saved.id);
        const NewConnForm f = form_from_profile(saved);
        EXPECT_EQ(f.editing, saved.id);
        EXPECT_EQ(f.section, FormSection::Broker);
        // A profile holds no password, so the form cannot show one and starts with the field
        // empty.
        EXPECT_TRUE(f.password.empty());
        // The saved profile is passed along because the form alone would lose the will's delay and
        // expiry.
        const Profile rebuilt = build_profile(f, saved.id, &saved);
        Profile expected = saved;
        expected.initials = rebuilt.initials;  // the form makes them from the name
        EXPECT_EQ(rebuilt, expected);
    }
}

TEST(ConnForm, ProfileToForm) {
    Profile p;
    p.id = "line-a";
    p.name = "Line A";
    p.site = "north";
    p.url = "mqtts://a:8883";
    p.keep_alive_s = 30;
    p.identity = Username{"ops"};
    p.tls = Tls{false, "ca.pem", "a.example", "1.3"};
    // The last two values, 10 and 600, are the delay and the expiry, for which the form has no
    // field; they are checked again after rebuilding.
    p.will = Will{"a/status", "bye", 2, true, 10, 600};
    p.sparkplug = Sparkplug{true, "scada"};
    p.subs = {Sub{4, "plant/#", 1, false, false, 0, ""}};
    const NewConnForm f = form_from_profile(p);
    EXPECT_EQ(f.site, "north");
    EXPECT_EQ(f.keep_alive, "30");
    EXPECT_EQ(f.session_expiry, "") << "an absent value shows an empty field, not the default";
    EXPECT_EQ(f.receive_maximum, "");
    EXPECT_EQ(f.identity, identity_username);
    EXPECT_EQ(f.user, "ops");
    EXPECT_FALSE(f.tls_verify);
    EXPECT_EQ(f.ca, "ca.pem");
    EXPECT_EQ(f.tls_min, "1.3");
    EXPECT_TRUE(f.will_on);
    EXPECT_EQ(f.will_qos, 2);
    EXPECT_TRUE(f.primary_host);
    EXPECT_EQ(f.host_id, "scada");
    ASSERT_EQ(f.subs.size(), 1u);
    EXPECT_EQ(f.subs[0].filter, "plant/#") << "the saved subscriptions replace the default one";

    // Saved with the will as the form shows it, the delay and the expiry stay.
    const Profile rebuilt = build_profile(f, p.id, &p);
    ASSERT_TRUE(rebuilt.will);
    EXPECT_EQ(rebuilt.will->delay_s, 10u);
    EXPECT_EQ(rebuilt.will->expiry_s, 600u);
    // Saved with an mqtt:// URL, the TLS settings go.
    NewConnForm plain = f;
    // Only the URL differs from the form above. The saved profile passed in still has TLS
    // settings, and they must not be carried over from it.
    plain.url = "mqtt://a:1883";
    EXPECT_FALSE(build_profile(plain, p.id, &p).tls);
}

// An empty problem means the form can be saved. The check is stricter than build_profile for some
// fields only: a keep alive of 65536 is reported although building would fall back to 60, while a
// Receive Maximum of 70000 passes and is saved as absent.
TEST(ConnForm, ProblemLine) {
    struct Case {
        std::function<void(NewConnForm&)> edit;
        std::optional<std::string> problem;
    };
    const std::vector<Case> cases{
        {[](NewConnForm&) {}, std::nullopt},
        {[](NewConnForm& f) { f.name = "  "; }, "Give the connection a name"},
        {[](NewConnForm& f) { f.url = "ws://h"; }, "WebSocket brokers (ws://, wss://) are not supported yet"},
        {[](NewConnForm& f) { f.url = "mqtt://u:p@h"; },
         "Leave the user name and password out of the URL: set them in the connection's login"},
        {[](NewConnForm& f) { f.keep_alive = "+60"; }, std::nullopt},
        {[](NewConnForm& f) { f.keep_alive = "60s"; }, "Keep alive is a number of seconds"},
        {[](NewConnForm& f) { f.keep_alive = "-1"; }, "Keep alive is a number of seconds"},
        {[](NewConnForm& f) { f.keep_alive = "65536"; }, "Keep alive is a number of seconds"},
        {[](NewConnForm& f) { f.keep_alive = ""; }, "Keep alive is a number of seconds"},
        {[](NewConnForm& f) { f.identity = identity_certificate; f.cert = "c.pem"; },
         "A client certificate needs mqtts:// and a certificate file"},
        {[](NewConnForm& f) {
             f.identity = identity_certificate;
             f.url = "mqtts://h";
             // A file name made of blanks counts as missing, even though the URL is right.
             f.cert = "   ";
         },
         "A client certificate needs mqtts:// and a certificate file"},
        {[](NewConnForm& f) {
             f.identity = identity_certificate;
             f.url = "mqtts://h";
             f.cert = "c.pem";
         },
         std::nullopt},
        {[](NewConnForm& f) { f.receive_maximum = "0"; }, "Receive Maximum is 1 to 65535"},
        {[](NewConnForm& f) { f.receive_maximum = "70000"; }, std::nullopt},  // saved as absent
        {[](NewConnForm& f) { f.receive_maximum = ""; }, std::nullopt},
        {[](NewConnForm& f) { f.maximum_packet_size = "0"; }, "Maximum Packet Size is at least 1"},
        {[](NewConnForm& f) { f.maximum_packet_size = "+0"; }, "Maximum Packet Size is at least 1"},
        {[](NewConnForm& f) { f.maximum_packet_size = "none"; }, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The rows have no label, so a failure is traced by its position, counted from 0.
        SCOPED_TRACE(i);
        NewConnForm f = usable_form();
        cases[i].edit(f);
        EXPECT_EQ(form_problem(f), cases[i].problem);
    }
}

// The steps share one form and build on each other, so their order matters. Each changes as little
// as is needed to turn the answer from allowed to refused or back.
TEST(ConnForm, SendGuardLooksAtTheIdentityKindAndTheTransport) {
    NewConnForm f = usable_form();
    f.identity = identity_username;
    EXPECT_FALSE(send_guard(f)) << "plain TCP to a bench broker";
    // Plain TCP with a user name is refused only for a live plant; the same form passed as a bench
    // connection just before.
    f.safety = Safety::Live;
    EXPECT_EQ(send_guard(f), (Refusal{"Not sent: a password over plain TCP to a live plant", "use mqtts://"}));
    f.url = "mqtts://h:8883";
    EXPECT_FALSE(send_guard(f)) << "TLS with verification";
    f.tls_verify = false;
    // Back on bench, the refusal can come only from the missing verification. Unverified TLS is
    // thus refused where plain TCP was allowed.
    f.safety = Safety::Bench;
    EXPECT_EQ(send_guard(f), (Refusal{"Not sent: the broker certificate is not verified", "turn verification on or trust its CA"}))
        << "also on a bench connection with an empty password";
    // An anonymous login has no password to protect, so the same unverified connection is allowed.
    f.identity = identity_anonymous;
    EXPECT_FALSE(send_guard(f));
}

TEST(ConnForm, SectionCaptionsFollowTheForm) {
    NewConnForm f = usable_form();
    // The lambda refers to the form, so each call describes its state at that moment. The captions
    // are copied into strings and do not depend on the rows after the loop.
    auto captions = [&] {
        std::vector<std::string> out;
        for (const SectionRow& row : section_table(f)) out.emplace_back(row.caption);
        return out;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"", "MQTT 5", "anonymous", "off", "none", "observer", "bench", ""}));
    f.version = 4;
    f.identity = identity_certificate;
    f.url = "mqtts://h";
    f.tls_verify = false;
    f.will_on = true;
    f.primary_host = true;
    f.safety = Safety::ReadOnly;
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"", "MQTT 3.1.1", "certificate", "unverified", "on", "primary host", "read-only", ""}));
    // The primary host switch is still on from above, so the expected "off" shows that Sparkplug's
    // own switch comes first.
    f.sparkplug_on = false;
    f.identity = identity_username;
    f.safety = Safety::Live;
    f.tls_verify = true;
    // Only the captions affected by the last changes are compared, by position from 0: login, TLS,
    // Sparkplug and safety.
    const auto c = captions();
    EXPECT_EQ(c[2], "username");
    EXPECT_EQ(c[3], "verified");
    EXPECT_EQ(c[5], "off");
    EXPECT_EQ(c[6], "live plant");
}

TEST(ConnForm, SwatchesAreChosenWithoutRegardToCaseButNotWithBlanks) {
    EXPECT_EQ(chosen_swatch("#4fa25a")->name, "Green");
    EXPECT_EQ(chosen_swatch("#c9912c")->name, "Amber");
    // A trailing blank is not trimmed away, so this matches no swatch and gives a null pointer, as
    // does a colour outside the palette.
    EXPECT_EQ(chosen_swatch("#4FA25A "), nullptr);
    EXPECT_EQ(chosen_swatch("#123456"), nullptr);
}

// build_profile never produces these zeros, but a profile can hold them by other ways, so they
// have to be dropped again when the settings are made. The profile stays valid and the two limits
// are simply absent.
TEST(ConnForm, ASavedZeroLimitIsNeverSent) {
    Profile p = sample_profiles().front();
    p.receive_maximum = 0;
    p.maximum_packet_size = 0;
    // An anonymous login keeps the sample's own login details from deciding the result.
    p.identity = Anonymous{};
    const auto settings = plugin::validate_profile(p);
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->receive_maximum);
    EXPECT_FALSE(settings->maximum_packet_size);
}

}  // namespace
