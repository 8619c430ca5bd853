// The certificate dialog: the rows, groups and marks it shows of a server certificate, and the
// dialog drawn in the headless harness as the host draws it: what it offers before and after a
// decision, that a failed check leaves only Reject, and that no key press trusts by itself.
#include "dialog_fixture.hpp"
#include "live_fixture.hpp"

#include <opc_ui/trust/certificate.hpp>
#include <opc_ui/trust/flow.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace opc_ui::trust {
// Sits in the namespace of FieldRow so that argument-dependent lookup finds it from inside
// GoogleTest; a mismatch between two row vectors then prints label, value and note instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const FieldRow& row) {
    return out << '{' << row.label << ", " << row.value << ", " << row.note << '}';
}
}  // namespace opc_ui::trust

namespace {

namespace action = opc_ui::action;
namespace icons = tessel_ui::icons;
namespace trust = opc_ui::trust;
using opc_ui::trust::CertCheck;
using opc_ui::trust::CertSummary;
using opc_ui::trust::CheckStatus;
using opc_ui::trust::TrustDecision;
using opc_ui::trust::TrustedBefore;
using opc_ui::trust::TrustLineState;
using opc_ui::trust::TrustPrompt;
using opc_ui_test::DialogFrames;
using trust::FieldRow;

// Twenty pairs in 59 characters. The last four pairs repeat the first four, so the first and the
// fifth group read alike; the tests below count on the length, the upper case and the colons.
constexpr const char* sha1 = "0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9:0A:1B:2C:3D";

// The full certificate from which the other tests take copies. It leaves self_signed at its
// default, and the first rows case relies on that default being false, since it expects the
// issuer's own name.
CertSummary plc7() {
    CertSummary s;
    s.subject = "CN=plc7, O=Acme";
    s.issuer = "CN=Acme CA";
    s.san_uri = "urn:acme:plc7";
    s.dns_names = {"plc7", "plc7.acme.lan"};
    s.ip_addresses = {"10.0.0.7"};
    s.valid_from = "2026-01-01";
    s.valid_to = "2028-01-01";
    s.key = "RSA 2048";
    s.signature_algorithm = "sha256WithRSAEncryption";
    s.sha1 = sha1;
    s.sha256 = "AA:BB";
    return s;
}

// A list without entries drops its row instead of showing an empty one, and DNS names and
// addresses share one row with the names first. Comparing whole vectors also fixes the order of
// the rows and that no extra row appears.
TEST(CertificateFields, ShowTheRowsTheCertificateHas) {
    CertSummary bare = plc7();
    bare.san_uri.clear();
    bare.dns_names.clear();
    bare.ip_addresses.clear();
    // The copy still carries the issuer "CN=Acme CA", so the expected text "self-signed" shows
    // that the flag wins over the issuer string.
    bare.self_signed = true;
    CertSummary addresses_only = bare;
    addresses_only.ip_addresses = {"10.0.0.7", "fe80::1"};
    // These four rows do not depend on names or issuer, so they close the expected list in each
    // case.
    const std::vector<FieldRow> tail{{"Valid", "2026-01-01 → 2028-01-01", ""},
                                     {"Key", "RSA 2048 · sha256WithRSAEncryption", ""},
                                     {"SHA-1", sha1, ""},
                                     {"SHA-256", "AA:BB", ""}};
    // The head comes in by value: the shared tail is appended to a copy and stays whole for the
    // next case.
    const auto with_tail = [&](std::vector<FieldRow> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* name;
        CertSummary certificate;
        std::vector<FieldRow> rows;
    };
    const Case cases[] = {
        {"everything named", plc7(),
         with_tail({{"Subject", "CN=plc7, O=Acme", ""},
                    {"Issuer", "CN=Acme CA", ""},
                    {"ApplicationUri", "urn:acme:plc7", "SAN URI"},
                    {"DNS / IP", "plc7 · plc7.acme.lan · 10.0.0.7", ""}})},
        {"self-signed without names: six rows", bare,
         with_tail({{"Subject", "CN=plc7, O=Acme", ""}, {"Issuer", "self-signed", ""}})},
        {"addresses without DNS names", addresses_only,
         with_tail({{"Subject", "CN=plc7, O=Acme", ""},
                    {"Issuer", "self-signed", ""},
                    {"DNS / IP", "10.0.0.7 · fe80::1", ""}})},
    };
    for (const Case& c : cases) EXPECT_EQ(trust::field_rows(c.certificate), c.rows) << c.name;
}

TEST(CertificateThumbprint, GroupsFourPairsAndWrapsOnlyWhenTheyDoNotFit) {
    using Groups = std::vector<std::string>;
    // Twenty pairs make 20 / 4 = 5 full groups, with the colons turned into spaces inside a group
    // and dropped between groups.
    EXPECT_EQ(trust::thumbprint_groups(sha1),
              (Groups{"0A 1B 2C 3D", "4E 5F 60 71", "82 93 A4 B5", "C6 D7 E8 F9", "0A 1B 2C 3D"}));
    // Six pairs leave a rest of two, which becomes a short last group rather than being padded or
    // dropped.
    EXPECT_EQ(trust::thumbprint_groups("01:02:03:04:05:06"), (Groups{"01 02 03 04", "05 06"}));
    // Without colons there is nothing to split at, so the whole text stays one group.
    EXPECT_EQ(trust::thumbprint_groups("0A1B2C"), (Groups{"0A1B2C"}));

    const std::vector<ImVec2> five(5, ImVec2{80, 18});  // 5 x 80 + 4 x 16 = 464
    // A width that equals the sum exactly still counts as fitting, so all five groups share the
    // first line and the height is that of one group.
    const trust::GroupPlacement wide = trust::place_groups(five, 464);
    EXPECT_EQ(wide.height, 18);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(wide.offsets[i].y, 0) << i;
    // Four groups and four gaps come before the fifth: 4 x (80 + 16) = 384.
    EXPECT_EQ(wide.offsets[4].x, 384);

    // One point less and the fifth group, which would end at 384 + 80 = 464, is past 463 even with
    // the half point allowed. The first four end at 3 x 96 + 80 = 368 and stay; the second line
    // starts at 18 + 4 = 22 and ends at 22 + 18 = 40.
    const trust::GroupPlacement narrow = trust::place_groups(five, 463);
    EXPECT_EQ(narrow.height, 40) << "two lines 4 points apart";
    EXPECT_EQ(narrow.offsets[3].y, 0);
    EXPECT_EQ(narrow.offsets[4].x, 0);
    EXPECT_EQ(narrow.offsets[4].y, 22);

    // A group may end half a point past the edge before it moves down.
    const std::vector<ImVec2> two(2, ImVec2{100, 18});
    // The second group ends at 100 + 16 + 100 = 216. With the half point, 215.5 reaches exactly
    // 216 and keeps it on the line, while 215.4 reaches only 215.9 and wraps it.
    EXPECT_EQ(trust::place_groups(two, 215.5f).offsets[1].y, 0);
    EXPECT_EQ(trust::place_groups(two, 215.4f).offsets[1].y, 22);
}

// The glyph depends on the status and, for a warning, on the label too: "Self-signed" gets the
// shield where another warning gets the triangle. Once the check failed the label no longer
// matters, and the same "Self-signed" shows the cross.
TEST(CertificateMarks, TellPassedWarnedAndFailedApart) {
    const tessel_ui::theme::Colours& c = tessel_ui::theme::DARK;
    struct Case {
        CertCheck check;
        std::string_view glyph;
        tessel_ui::Colour colour;
    };
    const Case checks[] = {
        {{"", "Valid now", CheckStatus::Passed}, icons::check, c.good},
        {{"", "Host matches", CheckStatus::Warning}, icons::alert_triangle, c.warn},
        {{"", "Self-signed", CheckStatus::Warning}, icons::shield_alert, c.warn},
        {{"", "Self-signed", CheckStatus::Failed}, icons::x_circle, c.bad},
    };
    for (const Case& k : checks) {
        const trust::Mark mark = trust::check_mark(k.check, c);
        EXPECT_EQ(mark.glyph, k.glyph) << k.check.label;
        EXPECT_EQ(mark.colour, k.colour) << k.check.label;
    }
    // For the outcome lines only the glyphs are compared; their colours are left open here.
    EXPECT_EQ(trust::line_mark(TrustLineState::Pending, c).glyph, icons::refresh_cw);
    EXPECT_EQ(trust::line_mark(TrustLineState::Done, c).glyph, icons::check_circle_2);
    EXPECT_EQ(trust::line_mark(TrustLineState::Failed, c).glyph, icons::x_circle);
}

// Without an earlier trust nothing can have changed. Otherwise the whole thumbprints are compared
// without regard to letter case, and the date plays no part: the last case has none and still
// counts as changed.
TEST(CertificateChanged, WarnsOnAnotherThumbprintButNotOnLetterCase) {
    struct Case {
        std::optional<TrustedBefore> before;
        bool changed;
    };
    // The same thumbprint as sha1 in lower case. Its first 56 of 59 characters, used below, lose
    // the final ":3d" and leave 19 pairs, so a thumbprint that is merely the beginning of the
    // other must count as different.
    const std::string lower = "0a:1b:2c:3d:4e:5f:60:71:82:93:a4:b5:c6:d7:e8:f9:0a:1b:2c:3d";
    const Case cases[] = {
        {std::nullopt, false},
        {TrustedBefore{sha1, "2026-03-01"}, false},
        {TrustedBefore{lower, "2026-03-01"}, false},
        {TrustedBefore{lower.substr(0, 56), "2026-03-01"}, true},
        {TrustedBefore{"FF:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9:0A:1B:2C:3D", ""}, true},
    };
    for (const Case& c : cases) {
        TrustPrompt prompt;
        prompt.certificate.sha1 = sha1;
        prompt.trusted_before = c.before;
        EXPECT_EQ(trust::certificate_changed(prompt), c.changed) << (c.before ? c.before->thumbprint : "none");
    }
    // The date is put in as it was stored; when it is empty the sentence says "earlier" instead of
    // leaving a gap after "on".
    EXPECT_EQ(trust::changed_warning({"11:22", "2026-03-01"}),
              "This certificate differs from the one trusted on 2026-03-01 (SHA-1 11:22). Unless the server was "
              "reinstalled or its certificate renewed, do not trust it.");
    EXPECT_TRUE(trust::changed_warning({"11:22", ""}).starts_with("This certificate differs from the one trusted earlier (SHA-1"));
}

// A prompt nobody has answered yet: the decision keeps its default, which the dialog test reads as
// None. The profile is set because Fix credentials needs one to go back to.
TrustPrompt waiting_prompt(std::vector<CertCheck> checks) {
    TrustPrompt p;
    p.name = "Press 7";
    p.address = "opc.tcp://plc7:4840";
    p.certificate = plc7();
    p.checks = std::move(checks);
    p.connection = opc_engine::ConnId{7};
    p.profile = "press7";
    return p;
}

// Neither entry is a failure, and the warning alone must not take the trust buttons away.
const std::vector<CertCheck> passing{{"The certificate names itself as its issuer.", "Self-signed", CheckStatus::Warning},
                                     {"Until 2028-01-01.", "Valid now", CheckStatus::Passed}};

// The trust dialog drawn alone over a live link without an engine: nothing is sent, and the
// toasts and actions stay here for the test to read.
struct TrustFrames {
    opc_ui_test::LiveFixture f{false};
    // Toasts land in this vector, while actions go to the one DialogFrames hands to the callback.
    // That is why the tests read t.requests but t.d.actions.
    std::vector<halvex::PluginRequest> requests;
    TrustPrompt prompt;
    // Declared last because members are built in this order and the callback given to it uses the
    // three above.
    DialogFrames d;

    // The callback keeps `this`, so a TrustFrames has to stay where it was built and must not be
    // copied or moved. The prompt must be complete when it comes in, because the constructor
    // already draws it.
    explicit TrustFrames(TrustPrompt p)
        : prompt(std::move(p)), d([this](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>& actions) {
              return trust::show_trust_dialog(prompt, ctx, {f.live, requests, actions});
          }) {
        d.frame();
        d.frame();
    }
};

TEST(CertificateDialog, ShowsTheCertificateAndOffersBothTrustsAndReject) {
    TrustFrames t(waiting_prompt(passing));
    DialogFrames& d = t.d;
    EXPECT_TRUE(d.shows("Trust Press 7?"));
    EXPECT_TRUE(d.shows("The server at opc.tcp://plc7:4840 sent a certificate"));
    EXPECT_TRUE(d.shows("0A 1B 2C 3D"));
    EXPECT_TRUE(d.shows("urn:acme:plc7 SAN URI"));
    EXPECT_TRUE(d.shows("Self-signed · The certificate names itself as its issuer."));
    EXPECT_FALSE(d.shows("differs from the one trusted"));
    EXPECT_FALSE(d.shows("A check failed"));
    for (const char* id : {"Trust permanently", "Trust for this session", "trust-reject"})
        EXPECT_TRUE(d.harness.item(id)) << id;
    EXPECT_FALSE(d.harness.item("Hide"));
    EXPECT_FALSE(d.harness.item("trust-outcome")) << "no lines before a decision";

    // No key trusts by itself: Enter and Space reach no button the user did not pick.
    d.press(tessel_ui::Key::Enter);
    d.press(tessel_ui::Key::Space);
    EXPECT_TRUE(d.open);
    EXPECT_EQ(t.prompt.decision, TrustDecision::None);

    // Trusting only records the decision in the prompt; the window stays open so that the outcome
    // lines have a place to appear.
    d.click("Trust for this session");
    EXPECT_TRUE(d.open) << "the dialog follows the connection";
    EXPECT_EQ(t.prompt.decision, TrustDecision::ForSession);
    d.frame();  // the lines follow from the next frame on
    EXPECT_TRUE(d.shows("Trusted until Halvex quits; nothing written to disk"));
    EXPECT_TRUE(d.shows("Connecting…"));
    EXPECT_TRUE(d.harness.item("Hide"));
    EXPECT_FALSE(d.harness.item("Trust permanently"));
    EXPECT_FALSE(d.harness.item("Fix credentials"));
    // A trust raises no toast, unlike the rejection in the next test.
    EXPECT_TRUE(t.requests.empty());

    // Hiding closes the window and asks for nothing else, so no action is left behind.
    d.click("Hide");
    EXPECT_FALSE(d.open);
    EXPECT_TRUE(d.actions.empty());
}

TEST(CertificateDialog, AFailedCheckLeavesOnlyReject) {
    std::vector<CertCheck> checks = passing;
    // One failed entry behind two that did not fail is enough to block both trusts.
    checks.push_back({"The key has 1024 bits; the policy needs 2048.", "Key fits the policy", CheckStatus::Failed});
    TrustFrames t(waiting_prompt(checks));
    DialogFrames& d = t.d;
    EXPECT_TRUE(d.shows("A check failed: the engine does not trust a certificate that fails one"));
    // Both trust buttons are tried although they must have no effect: the window stays open and
    // the decision stays None.
    d.click("Trust permanently");
    d.click("Trust for this session");
    EXPECT_TRUE(d.open);
    EXPECT_EQ(t.prompt.decision, TrustDecision::None);

    // Rejecting closes the window at once, since there is no connection to follow, and leaves
    // exactly one toast.
    d.click("trust-reject");
    EXPECT_FALSE(d.open);
    ASSERT_EQ(t.requests.size(), 1u);
    const auto* toast = std::get_if<halvex::request::ShowToast>(&t.requests[0]);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->title, "Certificate rejected");
    EXPECT_EQ(toast->body, "Kept in pki/rejected; no session opened");
}

TEST(CertificateDialog, AChangedCertificateIsWarnedAbout) {
    TrustPrompt prompt = waiting_prompt(passing);
    // Set before TrustFrames is built, as its constructor draws the first frames from this prompt.
    prompt.trusted_before = TrustedBefore{"11:22", "2026-03-01"};
    TrustFrames t(std::move(prompt));
    EXPECT_TRUE(t.d.shows("This certificate differs from the one trusted on 2026-03-01"));
}

// The button needs three things together: the outcome is final, the login was what failed, and
// there is a dialog to return to, either a saved profile's or the one running the test. Each of
// the first three cases lacks one of them.
TEST(CertificateDialog, OffersFixCredentialsOnlyOnceTheLoginWasRefused) {
    struct Case {
        const char* name;
        bool finished;
        bool credentials_failed;
        std::optional<std::string> profile;
        bool offered;
        bool test_session = false;
    };
    const Case cases[] = {
        {"still following", false, true, "press7", false},
        {"finished another way", true, false, "press7", false},
        {"refused without a saved profile", true, true, std::nullopt, false},
        {"refused", true, true, "press7", true},
        {"refused in a test of the connection dialog", true, true, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrustPrompt prompt = waiting_prompt(passing);
        prompt.decision = TrustDecision::Permanent;
        prompt.finished = c.finished;
        prompt.credentials_failed = c.credentials_failed;
        prompt.profile = c.profile;
        prompt.test_session = c.test_session;
        // Copied out first, because the prompt is moved into the fixture on the next line and the
        // expected action still needs the id.
        const opc_engine::ConnId conn = prompt.connection;
        TrustFrames t(std::move(prompt));
        EXPECT_TRUE(t.d.harness.item(c.finished ? "Close" : "Hide"));
        // Stops the test on a mismatch, so that the click below reaches a button known to be
        // there.
        ASSERT_EQ(t.d.harness.item("Fix credentials").has_value(), c.offered);
        if (!c.offered) continue;
        t.d.click("Fix credentials");
        EXPECT_FALSE(t.d.open);
        ASSERT_EQ(t.d.actions.size(), 1u);
        const auto* edit = std::get_if<action::EditConnection>(&t.d.actions[0]);
        ASSERT_NE(edit, nullptr);
        // A test without a saved profile has no name to give, so `conn` is empty and `test`
        // carries the connection id. For a saved profile it is the other way round.
        EXPECT_EQ(edit->conn, c.profile.value_or(""));
        EXPECT_EQ(edit->section, action::DialogSection::Credentials);
        EXPECT_EQ(edit->test, c.test_session ? std::optional(conn) : std::nullopt)
            << "a test goes back to the dialog that runs it";
    }
}

}  // namespace
