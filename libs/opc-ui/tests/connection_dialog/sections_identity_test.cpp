// The Identity section as a user meets it: the three identities and which the picked endpoint
// offers, how a password would travel (and the warning when it would travel readable), where a
// typed secret is kept, and the certificate login's "Browse…" with the chooser's request; the
// chooser's start folder from real folders on disk.
#include "conn_sections_fixture.hpp"

#include <opc_ui/connection_dialog/sections/page.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui_test::SectionPage;
namespace new_conn = opc_ui::connection_dialog;
namespace sections = new_conn::sections;
namespace fs = std::filesystem;
using new_conn::EndpointRow;
using new_conn::FormField;
using new_conn::FormProblem;
using new_conn::LoginKind;
using new_conn::NewConn;
using opc_ui::store::SecurityMode;

// Used both to expect the warning and to expect its absence. A wording that no longer matches the
// section would pass the second kind unnoticed; the cases that expect the warning are what catch
// it.
constexpr const char* clear_text_warning = "Not sent: the password would travel in clear text.";

// Common start of the page tests: a new connection on the Identity section with the given login
// already chosen. There is no answer from a server yet, so a test that needs an offer adds it with
// pick_row.
NewConn identity_dialog(LoginKind kind) {
    NewConn dialog = NewConn::open_new(std::nullopt);
    dialog.focus_name = false;
    dialog.section = new_conn::Section::Identity;
    dialog.form.login_kind = kind;
    return dialog;
}

// The form with one endpoint row picked: its policy, mode and user token policies.
void pick_row(new_conn::Form& form, std::string policy, SecurityMode mode, std::vector<new_conn::TokenPolicy> tokens) {
    // Replaces any earlier answer, so the row added below is the only one and index 0 is sure to
    // be valid.
    form.endpoints = new_conn::Endpoints{};
    form.endpoints->fetched_url = form.url;
    // The policy is copied into the row here and moved into the form two lines further on. The
    // order matters: after the move the parameter no longer holds a usable name for the row.
    form.endpoints->rows = {EndpointRow{"opc.tcp://plc:4840", policy, mode, 1, std::move(tokens)}};
    form.selected_endpoint = 0;
    form.policy = std::move(policy);
    form.mode = mode;
}

TEST(ConnSectionsIdentityCards, ThePasswordNoteFollowsThePolicyThatProtectsIt) {
    struct Case {
        const char* name;
        std::string row_policy;
        SecurityMode mode;
        std::optional<std::string> token_policy;
        std::string note;
    };
    // The cases follow the order of the decision. The token's own policy comes first, then the
    // row's policy, and only when both give None does the channel mode count. So Basic256Sha256
    // with Sign is encrypted through the row, None with SignAndEncrypt relies on the channel, and
    // None with Sign leaves nothing that hides the password, so it is not sent.
    const std::vector<Case> cases{
        {"the row's own policy", "Basic256Sha256", SecurityMode::Sign, std::nullopt,
         "Encrypted with the server's certificate (policy `Basic256Sha256`) before it is sent."},
        {"the token's policy wins", "None", SecurityMode::None, "Aes256_Sha256_RsaPss",
         "Encrypted with the server's certificate (policy `Aes256_Sha256_RsaPss`) before it is sent."},
        {"an encrypted channel", "None", SecurityMode::SignAndEncrypt, std::nullopt, "Sent inside the encrypted channel."},
        {"signed only", "None", SecurityMode::Sign, std::nullopt,
         "Not sent on this endpoint: the token policy is None and the channel is not Sign & Encrypt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_conn::Form form = new_conn::Form::new_connection(std::nullopt);
        // Type 1 is the user name token, the one whose policy decides how the password travels.
        pick_row(form, c.row_policy, c.mode, {{1, c.token_policy}});
        EXPECT_EQ(sections::password_note(form), c.note);
        form.login_kind = LoginKind::UserName;
        std::string plain = c.note;
        // password_note puts the policy name in backticks, while the card shows plain text. The
        // same expected sentence serves both once the marks are taken out.
        std::erase(plain, '`');
        EXPECT_EQ(sections::identity_cards(form)[1].description, plain) << "the card drops the code marks";
        // With another identity selected, the user name card goes back to a general sentence, even
        // though the same row is still picked.
        form.login_kind = LoginKind::Anonymous;
        EXPECT_EQ(sections::identity_cards(form)[1].description,
                  "The password is encrypted with the server's certificate when the endpoint's token policy allows it.");
    }
}

TEST(ConnSectionsIdentityCards, KindsThePickedEndpointDoesNotOfferAreDisabled) {
    new_conn::Form form = new_conn::Form::new_connection(std::nullopt);
    // Three stages follow: no answer, an answer with no row picked, and a picked row. Only the
    // last one may disable a card, since before that nothing says what the chosen endpoint
    // accepts.
    for (const auto& card : sections::identity_cards(form)) {
        EXPECT_TRUE(card.enabled) << card.title << ": no answer yet";
        EXPECT_EQ(card.note, std::nullopt);
    }
    form.endpoints = new_conn::Endpoints{};
    // The single row offers token type 0 only, which is Anonymous. Once it is picked, cards 1 and
    // 2 have no matching token.
    form.endpoints->rows = {EndpointRow{"opc.tcp://plc:4840", "None", SecurityMode::None, 0, {{0, std::nullopt}}}};
    for (const auto& card : sections::identity_cards(form)) EXPECT_TRUE(card.enabled) << card.title << ": no row picked";

    // The form differs from the stage before by this selection alone, so it is what disables the
    // two cards.
    form.selected_endpoint = 0;
    const auto cards = sections::identity_cards(form);
    EXPECT_TRUE(cards[0].enabled);
    for (const std::size_t i : {1u, 2u}) {
        EXPECT_FALSE(cards[i].enabled) << cards[i].title;
        EXPECT_EQ(cards[i].note, std::optional<std::string>("not offered"));
    }
}

TEST(ConnSectionsIdentity, PickingAnIdentityShowsItsFieldsAndClearsTheLastOutcome) {
    NewConn dialog = identity_dialog(LoginKind::Anonymous);
    // A refusal from an earlier login, set so that its clearing can be seen. It no longer
    // describes the form once another identity is picked.
    dialog.status = new_conn::StatusResult{"Login refused", "BadUserAccessDenied", false};
    SectionPage page(std::move(dialog));
    page.click("choice-card:1");
    EXPECT_EQ(page.dialog.form.login_kind, LoginKind::UserName);
    EXPECT_EQ(page.dialog.status, new_conn::StatusLine{new_conn::StatusNone{}});
    page.frame();
    // The fields are recognised by their hints: "lanterns" is the user name field, and the
    // certificate and passphrase fields have hints of their own.
    EXPECT_TRUE(page.harness.item("lanterns")) << page.screen();
    EXPECT_TRUE(page.reads("Kept in the system credential store, never in the workspace file.")) << page.screen();

    page.click("choice-card:2");
    EXPECT_EQ(page.dialog.form.login_kind, LoginKind::Certificate);
    page.frame();
    EXPECT_TRUE(page.harness.item("~/certs/ops-user.der"));
    EXPECT_TRUE(page.harness.item("only if the key is encrypted"));

    // Back to Anonymous, which needs no fields. This shows that fields drawn for an earlier choice
    // do not stay behind.
    page.click("choice-card:0");
    EXPECT_EQ(page.dialog.form.login_kind, LoginKind::Anonymous);
    page.frame();
    EXPECT_FALSE(page.harness.item("lanterns"));
    EXPECT_FALSE(page.harness.item("~/certs/ops-user.der"));
}

TEST(ConnSectionsIdentity, AKindNotOfferedStaysSelectedAndCannotBePickedAgain) {
    NewConn dialog = identity_dialog(LoginKind::UserName);
    // The endpoint takes anonymous logins only, while the form already says UserName. That is the
    // state left when an endpoint is picked after the identity.
    pick_row(dialog.form, "Basic256Sha256", SecurityMode::SignAndEncrypt, {{0, std::nullopt}});
    SectionPage page(std::move(dialog));
    page.click("choice-card:2");
    EXPECT_EQ(page.dialog.form.login_kind, LoginKind::UserName) << "the certificate is not offered";
    EXPECT_TRUE(page.reads("not offered"));
    // The login stays as the user set it although its card reads "not offered", and its fields can
    // still be edited. Changing it is left to the user.
    EXPECT_TRUE(page.harness.item("lanterns")) << "the section does not change the login on its own";
}

TEST(ConnSectionsIdentity, APasswordThatWouldTravelReadableIsWarnedAbout) {
    struct Case {
        const char* name;
        SecurityMode mode;
        std::optional<std::string> token_policy;
        bool warned;
    };
    // The row's policy is None in each case, so only the mode and the token's policy decide.
    // Signing alone does not hide the password and is warned about like no security at all; either
    // an encrypted channel or an encrypting token policy is enough to silence the warning.
    const std::vector<Case> cases{{"signed only, no token policy", SecurityMode::Sign, std::nullopt, true},
                                  {"no security at all", SecurityMode::None, std::nullopt, true},
                                  {"encrypted channel", SecurityMode::SignAndEncrypt, std::nullopt, false},
                                  {"the token encrypts", SecurityMode::None, "Basic256Sha256", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewConn dialog = identity_dialog(LoginKind::UserName);
        pick_row(dialog.form, "None", c.mode, {{1, c.token_policy}});
        SectionPage page(std::move(dialog));
        page.frame();
        page.frame();
        // Compares in both directions, so a warning that shows up where the password is protected
        // fails as well.
        EXPECT_EQ(page.reads(clear_text_warning), c.warned) << page.screen();
    }
}

TEST(ConnSectionsIdentity, TypingClearsTheFieldsProblemAndTheSavedHintShowsUntilThen) {
    NewConn dialog = identity_dialog(LoginKind::UserName);
    // Present means that a password is already stored. The field then shows the "(saved)" hint in
    // place of its usual one.
    dialog.form.password_state = new_conn::SecretState::Present;
    // The second problem belongs to a field that this login does not show. It must outlive typing
    // in the user field, as problems are cleared field by field.
    dialog.problems = {{FormField::User, "Type the user name."}, {FormField::CertPath, "Enter the path of the certificate file."}};
    SectionPage page(std::move(dialog));
    // The note on where secrets are kept depends on this input, so it is set before the first
    // frame is drawn.
    page.inputs.secret_backend = sections::SecretBackend::EncryptedFile;
    page.frame();
    page.frame();
    EXPECT_TRUE(page.harness.item("•••••••• (saved)"));
    EXPECT_TRUE(page.reads("No system keychain here: kept in an encrypted file")) << page.screen();
    page.type_into("lanterns", "ops");
    EXPECT_EQ(page.dialog.form.user, "ops");
    EXPECT_EQ(page.dialog.problems, (std::vector<FormProblem>{{FormField::CertPath, "Enter the path of the certificate file."}}));
    // The password field is still found by its saved hint here, which also shows that editing the
    // user name leaves the stored state alone.
    page.type_into("•••••••• (saved)", "s3cret");
    EXPECT_EQ(page.dialog.form.password, "s3cret");
    EXPECT_FALSE(page.reads("s3cret")) << "the password is masked";
}

TEST(ConnSectionsIdentity, BrowseAsksTheChooserOnceAndNotForTheOtherFieldWhileItIsOpen) {
    NewConn dialog = identity_dialog(LoginKind::Certificate);
    dialog.form.cert_path = "/nowhere/at/all/user.der";
    dialog.problems = {{FormField::CertPath, "Enter the path of the certificate file."}};
    SectionPage page(std::move(dialog));
    std::vector<halvex::FileRequest> asked;
    // Stands in for the system's file chooser: it records each request and hands back a reply that
    // has already failed, so no window opens and the test can count the calls.
    page.inputs.open_file = [&](halvex::FileRequest request) {
        asked.push_back(request);
        return halvex::files::failed_dialog("not in this test");
    };
    page.frame();
    page.frame();
    // Both positions are measured before the first click. The hints find the fields even though
    // the certificate field already holds a path.
    const tessel_ui::Rect cert = page.harness.rect("~/certs/ops-user.der");
    const tessel_ui::Rect key = page.harness.rect("~/certs/ops-user.pem");
    // Each "Browse…" sits right of its path field, on the same row.
    page.click_at({cert.max.x + 40, cert.centre().y});
    // Stops the test if the click missed the button, because the lines below read asked[0].
    ASSERT_EQ(asked.size(), 1u) << page.screen();
    EXPECT_EQ(asked[0].title, "Choose the user certificate");
    EXPECT_EQ(asked[0].filter.name, "Certificate");
    EXPECT_EQ(asked[0].filter.extensions, (std::vector<std::string>{"der", "pem", "crt", "cer"}));
    EXPECT_EQ(asked[0].file_name, std::nullopt) << "an Open dialog";
    // The reply and the field it is meant for are kept together in the dialog. The path is written
    // when the reply is taken, which the section does not do itself, so cert_path is still the old
    // one.
    EXPECT_TRUE(page.dialog.file_reply.has_value());
    EXPECT_EQ(page.dialog.file_target, FormField::CertPath);
    EXPECT_EQ(page.dialog.form.cert_path, "/nowhere/at/all/user.der") << "the path arrives later";

    // The waiting reply blocks the key's button as well. If file_target moved to KeyPath now, the
    // certificate picked in the open chooser would end up in the wrong field.
    page.click_at({key.max.x + 40, key.centre().y});
    EXPECT_EQ(asked.size(), 1u) << "one chooser at a time";
    EXPECT_EQ(page.dialog.file_target, FormField::CertPath);

    page.dialog.file_reply.reset();  // the dialog took the answer
    page.click_at({key.max.x + 40, key.centre().y});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Choose the private key");
    // The key's chooser has no list of extensions, unlike the certificate's, so a key file of any
    // name can be picked.
    EXPECT_EQ(asked[1].filter.name, "All files");
    EXPECT_TRUE(asked[1].filter.extensions.empty());
    EXPECT_EQ(page.dialog.file_target, FormField::KeyPath);
}

TEST(ConnSectionsFileChooser, TheStartFolderComesFromTheFieldThenFromTheOtherPath) {
    // Real folders are needed because the start folder is chosen by what exists on disk. The paths
    // below /nowhere are the counterpart that must not exist.
    hvx_test::TempDir dir;
    fs::create_directories(dir / "certs");
    fs::create_directories(dir / "keys");
    std::ofstream(dir / "keys" / "ops-user.pem") << "key";
    const std::string certs = (dir / "certs").string();
    const std::string key_file = (dir / "keys" / "ops-user.pem").string();
    struct Case {
        const char* name;
        std::string cert_path;
        std::string key_path;
        FormField asked;
        std::optional<fs::path> folder;
    };
    // The asked field is tried first: a folder is taken as it is, and otherwise the folder that
    // holds the file. So certs/new.der gives certs although the file does not exist. If that
    // fails, the other path is tried the same way: /nowhere/at/all is missing, so the key file
    // leads to keys. The search does not climb, since /nowhere/a.der does not end at the root, and
    // a bare file name gives no folder. Spaces and tabs around a path are ignored.
    const std::vector<Case> cases{
        {"a folder itself", certs, key_file, FormField::CertPath, dir / "certs"},
        {"a new file in a folder", (dir / "certs" / "new.der").string(), "", FormField::CertPath, dir / "certs"},
        {"nothing there: the key's folder", "/nowhere/at/all/user.der", key_file, FormField::CertPath, dir / "keys"},
        {"the key asks its own path first", certs, key_file, FormField::KeyPath, dir / "keys"},
        {"blanks around the path", "  " + certs + " \t", "", FormField::CertPath, dir / "certs"},
        {"both blank", " ", "", FormField::CertPath, std::nullopt},
        {"neither exists", "/nowhere/a.der", "/nowhere/b.pem", FormField::KeyPath, std::nullopt},
        {"a bare file name", "user.der", "", FormField::CertPath, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so no path is carried over and only the two fields under test
        // can decide the result.
        new_conn::Form form = new_conn::Form::new_connection(std::nullopt);
        form.cert_path = c.cert_path;
        form.key_path = c.key_path;
        // Only the start folder is compared here; the title and the filter of a request are
        // checked through the buttons in the test above.
        EXPECT_EQ(sections::file_request(form, c.asked).start_folder, c.folder);
    }
}

}  // namespace
