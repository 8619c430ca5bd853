/*
 * Checks the connection form's validation by taking a form that passes, changing one aspect of it
 * and comparing the returned problems, texts included, with the expected list. Most tests go
 * through problems_of, which starts from a fresh valid form on each call, so no state passes from
 * one case to the next. Tables hold the cases for addresses, numbers, locales and logins; the
 * remaining tests cover rules that join two fields and the order of the problems. Because whole
 * lists are compared, an extra problem fails a case just as a missing one does.
 */
#include <opc_ui/connection_dialog/form.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using opc_ui::connection_dialog::EndpointRow;
using opc_ui::connection_dialog::Endpoints;
using opc_ui::connection_dialog::Form;
using opc_ui::connection_dialog::FormField;
using opc_ui::connection_dialog::FormProblem;
using opc_ui::connection_dialog::LoginKind;
using opc_ui::connection_dialog::Section;
using opc_ui::connection_dialog::validate;
using opc_ui::connection_dialog::validate_url;
using opc_ui::store::SecurityMode;

// A form that passes: the defaults of a new connection with a name and an address.
Form valid_form() {
    // The defaults lack a usable name, so both assignments below are needed before validate
    // returns an empty list.
    Form f = Form::new_connection(std::nullopt);
    f.name = "Press 4";
    f.url = "opc.tcp://plc-4:4840/ua";
    return f;
}

// Applies the change to its own copy of the passing form, so a reported problem comes from that
// change alone. The callback runs before this returns, which lets callers capture loop variables
// by reference.
std::vector<FormProblem> problems_of(const std::function<void(Form&)>& change) {
    Form f = valid_form();
    change(f);
    return validate(f);
}

constexpr std::string_view port_message = "The port is a number from 1 to 65535.";
constexpr std::string_view no_host = "The address has no host.";

TEST(ConnectionFormValidation, AValidFormAndTheEmptyNewForm) {
    EXPECT_EQ(validate(valid_form()), std::vector<FormProblem>{});
    Form blank = Form::new_connection(std::nullopt);
    // With the address filled in, the missing name is the one thing left to report.
    blank.url = "opc.tcp://host";
    EXPECT_EQ(validate(blank), (std::vector<FormProblem>{{FormField::Name, "Give the connection a name."}}));
    // U+3000 is the ideographic space, so the blank check has to know Unicode white space and not
    // just the ASCII kind.
    blank.name = " \t\u3000";
    EXPECT_EQ(validate(blank).size(), 1u) << "a name of white space only is empty";
}

TEST(ConnectionFormValidation, Addresses) {
    struct Case {
        std::string url;
        // None means that the address must pass.
        std::optional<std::string_view> message;
    };
    // The cases sit on the edges of the parser. The path is split off before the port is read, so
    // the 99x in /path:99x is harmless. A leading plus is allowed, but +000 is still zero and is
    // refused like 0. Port 65535 passes and 65536 does not, and 99999999999 must end in the same
    // message instead of wrapping into the range. The scheme is matched by case, so OPC.TCP is
    // refused.
    const Case cases[] = {
        {"opc.tcp://host:4840/path", std::nullopt},
        {"  opc.tcp://host:4840  ", std::nullopt},
        {"opc.tcp://host", std::nullopt},
        {"opc.tcp://host:4840/path:99x", std::nullopt},
        {"opc.tcp://host:+4840", std::nullopt},
        {"opc.tcp://host:65535", std::nullopt},
        {"opc.tcp://[::1]:4840/x", std::nullopt},
        {"opc.tcp://[::1]", std::nullopt},
        {"opc.tcp://[::1]x:99999", std::nullopt},
        {"opc.tcp://fe80::1:4840", std::nullopt},
        {"OPC.TCP://host:4840", "Start with opc.tcp://, as in opc.tcp://host:4840/path."},
        {"opc.tcp:/host", "Start with opc.tcp://, as in opc.tcp://host:4840/path."},
        {"", "Start with opc.tcp://, as in opc.tcp://host:4840/path."},
        {"opc.tcp://", no_host},
        {"opc.tcp:///path", no_host},
        {"opc.tcp://:4840", no_host},
        {"opc.tcp://[]:4840", no_host},
        {"opc.tcp://[::1", "An IPv6 address needs its closing bracket."},
        {"opc.tcp://host:", port_message},
        {"opc.tcp://host:65536", port_message},
        {"opc.tcp://host:-1", port_message},
        {"opc.tcp://host:80a", port_message},
        {"opc.tcp://host:0", port_message},
        {"opc.tcp://host:+000", port_message},
        {"opc.tcp://host:+", port_message},
        {"opc.tcp://host: 80", port_message},
        {"opc.tcp://host:99999999999", port_message},
        {"opc.tcp://[::1]:", port_message},
        {"opc.tcp://[::1]:0/x", port_message},
    };
    for (const Case& c : cases) {
        const auto problems = problems_of([&](Form& f) { f.url = c.url; });
        if (!c.message) {
            EXPECT_TRUE(problems.empty()) << c.url;
            // Leaves before the lines below dereference the message, which is empty for a passing
            // address.
            continue;
        }
        EXPECT_EQ(problems, (std::vector<FormProblem>{{FormField::Url, *c.message}})) << c.url;
        // The form and the direct call must give the same problem, so that a caller of either one
        // shows the same text.
        EXPECT_EQ(validate_url(c.url), (FormProblem{FormField::Url, *c.message})) << c.url;
    }
}

// Values that no lifetime or pause rule refuses, so that each field is seen on its own.
void relax_rules_between_fields(Form& f) {
    // Keep-alive 1 asks for a lifetime of at least 3, and the other three values are the widest
    // that fit 32 bits or the smallest allowed. A tested value such as keep-alive 31 (lifetime at
    // least 93) or lifetime 5 then breaks no rule between fields.
    f.keep_alive_count = "1";
    f.lifetime_count = "4294967295";
    f.reconnect_first_s = "1";
    f.reconnect_longest_s = "4294967295";
}

// Every field of the Advanced section with the texts it refuses and accepts.
TEST(ConnectionFormValidation, NumberFields) {
    struct Field {
        // A pointer to member lets one loop write the text into whichever form field the row
        // names.
        std::string Form::*text;
        FormField field;
        std::string_view message;
    };
    const Field fields[] = {
        {&Form::session_timeout_min, FormField::SessionTimeout, "A whole number of minutes, 1 or more."},
        {&Form::request_timeout_s, FormField::RequestTimeout, "A whole number of seconds, 1 or more."},
        {&Form::publishing_ms, FormField::Publishing, "A whole number of milliseconds, 1 or more."},
        {&Form::keep_alive_count, FormField::KeepAlive, "A whole number, 1 or more."},
        {&Form::lifetime_count, FormField::Lifetime, "A whole number, 1 or more."},
        {&Form::max_message_mb, FormField::MaxMessage, "A whole number of megabytes, 1 to 256."},
        {&Form::reconnect_first_s, FormField::ReconnectFirst, "A whole number of seconds, 1 or more."},
        {&Form::reconnect_longest_s, FormField::ReconnectLongest, "A whole number of seconds, 1 or more."},
        {&Form::channel_lifetime_min, FormField::ChannelLifetime, "A whole number of minutes, 1 or more."},
    };
    const char* refused[] = {"", "  ", "0", "+0", "-5", "5.0", "1e3", "4294967296", "5 5", "++5", "0x10", "\u0665"};
    // Each value has to suit each row of the table: not above 256 for the message size, and at
    // least 3 for the lifetime count next to keep-alive 1.
    const char* accepted[] = {" 5 ", "+5", "5", "31"};
    for (const Field& f : fields) {
        for (const char* text : refused) {
            const auto problems = problems_of([&](Form& form) {
                // Has to run before the text is set. It writes four of the tested fields itself
                // and would otherwise overwrite the text under test.
                relax_rules_between_fields(form);
                form.*f.text = text;
            });
            // Exactly one problem is expected, so an unreadable keep-alive count must not also
            // raise the lifetime rule.
            EXPECT_EQ(problems, (std::vector<FormProblem>{{f.field, f.message}})) << f.message << " [" << text << "]";
        }
        for (const char* text : accepted) {
            const auto problems = problems_of([&](Form& form) {
                relax_rules_between_fields(form);
                form.*f.text = text;
            });
            EXPECT_TRUE(problems.empty()) << f.message << " [" << text << "]";
        }
    }
    // The message size has an upper limit of its own: 256 is the last value to pass, 257 the first
    // to fail.
    const auto at_limit = problems_of([](Form& f) { f.max_message_mb = "256"; });
    EXPECT_TRUE(at_limit.empty());
    EXPECT_EQ(problems_of([](Form& f) { f.max_message_mb = "257"; }).size(), 1u);
    // The largest 32-bit value passes here, while the loop above refuses 4294967296 for the same
    // field.
    EXPECT_TRUE(problems_of([](Form& f) { f.publishing_ms = "4294967295"; }).empty()) << "no upper bound";
}

TEST(ConnectionFormValidation, RulesBetweenFields) {
    struct Case {
        const char* keep_alive;
        const char* lifetime;
        const char* first;
        const char* longest;
        std::vector<FormProblem> problems;
    };
    // These two are the rules that compare fields. Each is reported on the second field of its
    // pair, the lifetime or the longest pause.
    const FormProblem lifetime{FormField::Lifetime, "At least 3 \u00d7 the keep-alive count."};
    const FormProblem pause{FormField::ReconnectLongest, "At least the first pause."};
    // Keep-alive 10 needs a lifetime of 30, so 29 fails and 30 passes. The large values guard the
    // multiplication: 3 × 1431655765 is exactly 4294967295, but 3 × 1431655766 is 4294967298. In
    // 32 bits that would wrap to 2 and let 4294967294 through; instead it fails, while 4294967295,
    // the largest lifetime that can be entered, still passes. A field that does not parse, such as
    // x or a first pause of 0, reports its own problem and its pair is not compared.
    const Case cases[] = {
        {"10", "29", "1", "30", {lifetime}},
        {"10", "30", "1", "30", {}},
        {"x", "1", "1", "30", {{FormField::KeepAlive, "A whole number, 1 or more."}}},
        {"1431655765", "4294967295", "1", "30", {}},
        {"1431655766", "4294967294", "1", "30", {lifetime}},
        {"1431655766", "4294967295", "1", "30", {}},
        {"10", "30", "5", "5", {}},
        {"10", "30", "5", "4", {pause}},
        {"10", "30", "0", "1", {{FormField::ReconnectFirst, "A whole number of seconds, 1 or more."}}},
        {"10", "29", "5", "4", {lifetime, pause}},
    };
    for (const Case& c : cases) {
        const auto problems = problems_of([&](Form& f) {
            f.keep_alive_count = c.keep_alive;
            f.lifetime_count = c.lifetime;
            f.reconnect_first_s = c.first;
            f.reconnect_longest_s = c.longest;
        });
        // The comparison includes the order, so the case that breaks both rules fixes the lifetime
        // before the pause.
        EXPECT_EQ(problems, c.problems) << c.keep_alive << "/" << c.lifetime << " " << c.first << "/" << c.longest;
    }
}

TEST(ConnectionFormValidation, Locales) {
    // The text is split at commas, and entries that are empty or blank do not count. So \" ,en,\"
    // passes with one locale, and \" , ,, \" fails with none.
    const std::pair<const char*, bool> cases[] = {
        {"en", true}, {"en , de", true}, {" ,en,", true}, {"", false}, {" , ,, ", false}, {"\t", false}};
    for (const auto& [text, passes] : cases) {
        const auto problems = problems_of([&](Form& f) { f.locales = text; });
        if (passes) EXPECT_TRUE(problems.empty()) << text;
        else EXPECT_EQ(problems, (std::vector<FormProblem>{{FormField::Locales, "At least one locale, such as `en`."}}))
            << "[" << text << "]";
    }
}

// Reported on the user field, although the cure named in the text is another endpoint.
constexpr std::string_view clear_password =
    "The password would travel in clear text: the user token policy is None and the channel is not Sign & "
    "Encrypt. Pick an endpoint that is Sign & Encrypt, or whose token policy encrypts the password.";

// Every login kind against every policy and mode mix, with and without a chosen endpoint whose
// user-name token brings its own policy.
TEST(ConnectionFormValidation, LoginsAgainstPoliciesAndModes) {
    struct Mix {
        const char* policy;
        SecurityMode mode;
        std::optional<std::string> token_policy;  // of the chosen endpoint's user-name token; none: no endpoint
        bool password_in_clear;
    };
    // The token's policy counts if the chosen endpoint brings one, otherwise the channel's. The
    // password is in clear when that policy is None and the mode is not SignAndEncrypt. So
    // Basic256Sha256 with Sign and a None token is refused, while a None channel with a
    // Basic256Sha256 token passes.
    const Mix mixes[] = {
        {"None", SecurityMode::None, std::nullopt, true},
        {"None", SecurityMode::Sign, std::nullopt, true},
        {"None", SecurityMode::SignAndEncrypt, std::nullopt, false},
        {"Basic256Sha256", SecurityMode::Sign, std::nullopt, false},
        {"Basic256Sha256", SecurityMode::SignAndEncrypt, std::nullopt, false},
        {"Aes256_Sha256_RsaPss", SecurityMode::None, std::nullopt, false},
        {"None", SecurityMode::None, "Basic256Sha256", false},
        {"None", SecurityMode::None, "None", true},
        {"Basic256Sha256", SecurityMode::Sign, "None", true},
        {"Basic256Sha256", SecurityMode::SignAndEncrypt, "None", false},
    };
    for (const Mix& m : mixes) {
        auto set_security = [&](Form& f) {
            f.policy = m.policy;
            f.mode = m.mode;
            // Leaves the form without endpoints or a selection, so the policy and mode set above
            // decide.
            if (!m.token_policy) return;
            // Of the two tokens in the row, the second carries the policy under test; the first
            // has none of its own.
            EndpointRow row{"opc.tcp://plc-4:4840/ua", m.policy, m.mode, 0, {{0, std::nullopt}, {1, m.token_policy}}};
            f.endpoints = Endpoints{"opc.tcp://plc-4:4840/ua", {row}, "", "", std::nullopt, std::nullopt};
            f.selected_endpoint = 0;
        };
        const std::string label = std::string(m.policy) + "/" + std::to_string(static_cast<int>(m.mode)) + " token " +
                                  m.token_policy.value_or("(none)");
        // An anonymous login sends no password, so even the mixes marked as clear must pass.
        EXPECT_TRUE(problems_of([&](Form& f) { set_security(f); }).empty()) << "anonymous " << label;

        const auto user = problems_of([&](Form& f) {
            set_security(f);
            f.login_kind = LoginKind::UserName;
            f.user = " operator ";
        });
        if (m.password_in_clear) EXPECT_EQ(user, (std::vector<FormProblem>{{FormField::User, clear_password}})) << label;
        else EXPECT_TRUE(user.empty()) << "user name " << label;
        // A blank name gives just this problem, also in mixes where the password would be in
        // clear: the missing name takes precedence and the field never shows two texts.
        EXPECT_EQ(problems_of([&](Form& f) {
                      set_security(f);
                      f.login_kind = LoginKind::UserName;
                      f.user = "  ";
                  }),
                  (std::vector<FormProblem>{{FormField::User, "Enter the user name."}}))
            << label;

        // No password is involved, so the mix does not matter. The test creates neither file;
        // filled-in paths are enough.
        const auto certificate = problems_of([&](Form& f) {
            set_security(f);
            f.login_kind = LoginKind::Certificate;
            f.cert_path = "/pki/user.der";
            f.key_path = "/pki/user.pem";
        });
        EXPECT_TRUE(certificate.empty()) << "certificate " << label;
    }
}

TEST(ConnectionFormValidation, CertificatePathsAreCheckedEachOnItsOwn) {
    auto certificate = [](const char* cert, const char* key) {
        return problems_of([&](Form& f) {
            f.login_kind = LoginKind::Certificate;
            f.cert_path = cert;
            f.key_path = key;
            f.user = "";  // a leftover user name does not matter to this login
        });
    };
    const FormProblem no_cert{FormField::CertPath, "Enter the path of the certificate file."};
    const FormProblem no_key{FormField::KeyPath, "Enter the path of the private key file."};
    // A path of one space counts as missing, and the first problem does not hide the second.
    EXPECT_EQ(certificate("", " "), (std::vector<FormProblem>{no_cert, no_key}));
    EXPECT_EQ(certificate("/c.der", ""), std::vector<FormProblem>{no_key});
    EXPECT_EQ(certificate("", "/k.pem"), std::vector<FormProblem>{no_cert});
}

// Breaks fields in four sections at once. Callers may rely on the first problem being the topmost
// one in the dialog.
TEST(ConnectionFormValidation, ProblemsComeInSectionOrder) {
    Form f = valid_form();
    f.name = "";
    f.url = "http://x";
    f.login_kind = LoginKind::Certificate;
    f.locales = ",";
    f.session_timeout_min = "0";
    const auto problems = validate(f);
    std::vector<FormField> fields;
    // Only the fields are compared here, since the texts are covered by the other tests.
    for (const FormProblem& p : problems) fields.push_back(p.field);
    EXPECT_EQ(fields, (std::vector<FormField>{FormField::Name, FormField::Url, FormField::CertPath, FormField::KeyPath,
                                              FormField::SessionTimeout, FormField::Locales}));
    EXPECT_EQ(section_of(fields.front()), Section::General);
    EXPECT_EQ(section_of(FormField::Url), Section::Endpoint);
    EXPECT_EQ(section_of(FormField::KeyPath), Section::Identity);
    EXPECT_EQ(section_of(FormField::Locales), Section::Advanced);

    // clear_problems edits the list it is given, so it works on a copy and the original still
    // supplies the size to compare with: six problems become five.
    std::vector<FormProblem> shown = problems;
    clear_problems(shown, FormField::KeyPath);
    EXPECT_EQ(shown.size(), problems.size() - 1);
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const FormProblem& p) { return p.field == FormField::KeyPath; }));
}

}  // namespace
