// The trust prompt in the real plug-in, over an engine whose records the test writes: it opens by
// itself once per waiting (connection, certificate), one per frame, never again after the user
// closed it; a permanent trust is remembered with the saved connection or the test that asked, a
// trust for the session is remembered nowhere, and a refusal says what happened.
#include "live_fixture.hpp"
#include "saved_connections_run.hpp"

#include <opc_ui/trust/review.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_engine/wall_time.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
namespace trust = opc_ui::trust;
using opc_ui_test::lab_profile;
using Texts = std::vector<std::string>;

// Every review made here differs from the next only in its SHA-1, so that text alone decides
// whether two certificates are the same one in these tests. Subject and issuer are one text and
// self_signed is set, which keeps the summary in step with the warning line. Subject and SHA-1
// also reach the expected file name: plc7 with "AB:CD:EF" gives `plc7 [ABCDEF].der`.
opc_engine::engine::conn::CertificateReview trust_review(std::string sha1) {
    opc_engine::engine::conn::CertificateReview r;
    r.summary.subject = "CN=plc7, O=Acme";
    r.summary.issuer = r.summary.subject;
    r.summary.self_signed = true;
    r.summary.sha1 = std::move(sha1);
    r.summary.rsa_bits = 2048;
    r.issuer = {"The certificate names itself as its issuer.", opc_engine::engine::conn::CheckLevel::Warning};
    return r;
}

// The tests play the engine's part: they write a connection's record into the shared state, then
// draw a frame in which the plug-in reads it and opens, updates or closes the prompt. A record
// written without a frame after it changes nothing on the screen.
struct TrustRun : opc_ui_test::SavedConnectionsRun {
    // The order of the profiles matters: tests read plant as store.profiles[0] and press as
    // store.profiles[1]. The wait for two records lets the tests start from connections the engine
    // has already listed.
    TrustRun() : SavedConnectionsRun({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("press", "Press")}) {
        start();
        for (const char* id : {"plant", "press"}) EXPECT_TRUE(opc_ui_test::PluginProbe::connect(*plugin, id));
        EXPECT_TRUE(frames_until([&] {
            return opc_ui_test::PluginProbe::live(*plugin).shared->read([&](const shared::State& s) { return s.connections.size() == 2; });
        }));
    }
    // The entry is dereferenced unchecked, so the id must be one the constructor connected,
    // "plant" or "press".
    opc_engine::ConnId conn(std::string_view id) const { return opc_ui_test::PluginProbe::live(*plugin).entry(id)->conn; }
    // Changes one record inside a single write of the shared state, adding the record first when
    // the connection has none. The test sessions 900 and 901 rely on that, since nothing ever
    // connected them. The record is looked up again after the append, so the change reaches the
    // new one.
    void set_record(opc_engine::ConnId conn, const std::function<void(shared::ConnRecord&)>& change) {
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            if (!s.connection(conn)) {
                s.connections.emplace_back();
                s.connections.back().conn = conn;
            }
            change(*s.connection(conn));
        });
    }
    // Only the record changes here; the prompt opens in the next frame drawn. The review is
    // replaced as a whole, so nothing of an earlier certificate stays in it.
    void waiting(opc_engine::ConnId conn, std::string sha1) {
        set_record(conn, [&](shared::ConnRecord& r) {
            r.state = shared::ConnState::AwaitingTrust;
            r.certificate_review = trust_review(sha1);
        });
    }
    // The engine carried the trust out: the certificate is the session's, which opens.
    void accepted(opc_engine::ConnId conn, std::string sha1) {
        set_record(conn, [&](shared::ConnRecord& r) {
            r.state = shared::ConnState::Connected;
            r.certificate_review.reset();
            r.server_certificate = trust_review(sha1).summary;
        });
        // Callers check the prompt's lines right after this call, so the frame that notices the
        // new state has to be drawn here.
        draw_frame();
    }
    // Draws the dialogs alone, which is enough to open a prompt, follow its connection and handle
    // its clicks and keys.
    void draw_frame() { harness.frame([&](tessel_ui::Ui& ui) { plugin->show_dialogs(host.ctx, ui); }); }
    // The click draws its own frames through the callback, so a test may call it straight after
    // waiting(): the prompt opens within those frames. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    void click(std::string_view id) {
        ASSERT_TRUE(harness.click_item(id, [this] { draw_frame(); })) << id << " is not drawn";
    }
    // A click, and the frame after it, from which a decision's lines show.
    void click_and_follow(std::string_view id) {
        click(id);
        draw_frame();
    }
    void escape() {
        harness.press_key(tessel_ui::Key::Escape);
        draw_frame();
    }
    // Gives the connection asked about instead of a plain yes or no, so that comparing it with a
    // ConnId fails both when no prompt is open and when the wrong one is.
    std::optional<opc_engine::ConnId> prompted() const {
        const auto& prompt = opc_ui_test::PluginProbe::trust(*plugin).prompt();
        return prompt ? std::optional(prompt->connection) : std::nullopt;
    }
    // Needs an open prompt, which it dereferences unchecked. The texts are copied, so the result
    // stays valid when later frames change the prompt.
    Texts lines() const {
        Texts out;
        for (const trust::TrustLine& l : opc_ui_test::PluginProbe::trust(*plugin).prompt()->lines) out.push_back(l.text);
        return out;
    }
};

TEST(TrustHost, OpensOncePerWaitingCertificateAndNeverAgainAfterTheUserClosedIt) {
    TrustRun run;
    const opc_engine::ConnId plant = run.conn("plant");
    const opc_engine::ConnId press = run.conn("press");
    run.draw_frame();
    EXPECT_FALSE(run.prompted()) << "nothing waits";

    run.waiting(plant, "AB:CD:EF");
    run.draw_frame();
    ASSERT_EQ(run.prompted(), plant);
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->name, "Plant");
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->profile, "plant");
    for (int i = 0; i < 3; ++i) run.draw_frame();
    // offered() holds the questions already put to the user. Four frames have been drawn with the
    // same certificate waiting, and it still has one entry.
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).offered().size(), 1u) << "asked once, not every frame";

    // Escape closes the prompt without a decision. The record stays at AwaitingTrust, so only the
    // memory of having asked keeps the prompt closed in the frames that follow.
    run.escape();
    EXPECT_FALSE(run.prompted());
    for (int i = 0; i < 3; ++i) run.draw_frame();
    EXPECT_FALSE(run.prompted()) << "the engine still lists it as waiting; the user was asked";

    // The same certificate on another connection is another question, as is another certificate.
    run.waiting(press, "AB:CD:EF");
    run.draw_frame();
    EXPECT_EQ(run.prompted(), press);
    run.escape();
    // Plant is asked a second time because its SHA-1 changed. The three questions of this test are
    // plant with AB:CD:EF, press with AB:CD:EF and plant with 01:02:03.
    run.waiting(plant, "01:02:03");
    run.draw_frame();
    EXPECT_EQ(run.prompted(), plant);
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->certificate.sha1, "01:02:03");
}

TEST(TrustHost, TwoWaitingCertificatesOpenOnePromptAtATime) {
    TrustRun run;
    run.waiting(run.conn("plant"), "AB:CD:EF");
    run.waiting(run.conn("press"), "12:34:56");
    run.draw_frame();
    EXPECT_EQ(run.prompted(), run.conn("plant")) << "list order";
    run.draw_frame();
    // Press has waited through two frames and is still not counted: a certificate is entered when
    // its prompt opens, not when it begins to wait. Were it entered earlier, press would count as
    // asked and never get its prompt.
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).offered().size(), 1u);
    run.escape();
    EXPECT_FALSE(run.prompted()) << "dropped in its own frame";
    // Closing one prompt and opening the next take separate frames, so press appears only in this
    // one.
    run.draw_frame();
    EXPECT_EQ(run.prompted(), run.conn("press"));
}

TEST(TrustDecision, APermanentTrustIsSavedWithTheConnectionAndFollowsIt) {
    TrustRun run;
    const opc_engine::ConnId plant = run.conn("plant");
    run.waiting(plant, "AB:CD:EF");
    // The date is taken before and after the click because midnight may pass in between; the saved
    // date has to equal one of the two.
    const std::string before = trust::date_text(opc_engine::WallTime::now());
    run.click_and_follow("Trust permanently");
    const std::string after = trust::date_text(opc_engine::WallTime::now());
    ASSERT_TRUE(run.prompted()) << "stays open to follow the connection";
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->decision, trust::TrustDecision::Permanent);
    EXPECT_EQ(run.lines(), (Texts{"Saved to `pki/trusted/certs/plc7 [ABCDEF].der`", "Connecting…"}));
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->lines[0].state, trust::TrustLineState::Pending) << "not carried out yet";
    EXPECT_TRUE(run.harness.item("Hide"));
    // The click only records the decision in the prompt. The profile stays untouched until the
    // engine reports the certificate as accepted, so a trust that fails later leaves nothing to
    // undo.
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].last_trusted_thumbprint) << "remembered once carried out";

    run.accepted(plant, "AB:CD:EF");
    // The first line keeps its text and only its state moves from Pending to Done, while
    // "Connecting…" gives way to the open session.
    EXPECT_EQ(run.lines(),
              (Texts{"Saved to `pki/trusted/certs/plc7 [ABCDEF].der`", "Session open · `None` · `None`"}));
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->lines[0].state, trust::TrustLineState::Done);
    const opc_ui::store::File disk = run.on_disk();
    // Profiles read from disk are found by id, so the check does not depend on the order in which
    // the file lists them.
    const auto saved = std::ranges::find(disk.profiles, std::string("plant"), &opc_ui::store::Profile::id);
    ASSERT_NE(saved, disk.profiles.end());
    EXPECT_EQ(saved->last_trusted_thumbprint, "AB:CD:EF");
    ASSERT_TRUE(saved->last_trusted_on);
    EXPECT_TRUE(*saved->last_trusted_on == before || *saved->last_trusted_on == after) << *saved->last_trusted_on;
    const auto other = std::ranges::find(disk.profiles, std::string("press"), &opc_ui::store::Profile::id);
    // Press never presented this certificate, so its profile must not take over the thumbprint.
    EXPECT_FALSE(other->last_trusted_thumbprint);
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished);
    run.click("Close");
    EXPECT_FALSE(run.prompted());
}

// The prompt opens by itself above an open Edit of the same connection; the Edit saved after the
// trust keeps it, whatever else it changes.
TEST(TrustDecision, AnEditSavedAfterAPermanentTrustKeepsIt) {
    TrustRun run;
    // The Edit has to be open before the certificate waits: it then began from a profile without a
    // thumbprint, which is the case this test is about.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::EditConnection{"plant"});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    run.draw_frame();
    ASSERT_TRUE(run.harness.item("nc-title")) << "the Edit dialog is open";

    const opc_engine::ConnId plant = run.conn("plant");
    run.waiting(plant, "AB:CD:EF");
    run.click_and_follow("Trust permanently");
    run.accepted(plant, "AB:CD:EF");
    run.click("Close");
    ASSERT_FALSE(run.prompted());
    // The store now knows more than the Edit did when it was opened. A save that wrote the whole
    // profile back as it was at that time would drop the thumbprint and its date.
    ASSERT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].last_trusted_thumbprint, "AB:CD:EF");
    const std::optional<std::string> trusted_on = opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].last_trusted_on;
    ASSERT_TRUE(trusted_on);

    // The item with this id takes the typed text: " west" is added to "Plant", and the saved name
    // becomes "Plant west".
    run.click("Line 3 PLC");
    run.harness.type_text(" west");
    run.draw_frame();
    run.draw_frame();
    run.click("Save");
    // The save needs an unknown number of frames to finish, so frames are drawn until the dialog
    // slot is empty.
    ASSERT_TRUE(opc_ui_test::frames_until(*run.plugin, [&] { run.draw_frame(); }, [&] { return !opc_ui_test::PluginProbe::dialog(*run.plugin); }))
        << "the save closes the dialog";
    const opc_ui::store::File disk = run.on_disk();
    const auto saved = std::ranges::find(disk.profiles, std::string("plant"), &opc_ui::store::Profile::id);
    ASSERT_NE(saved, disk.profiles.end());
    EXPECT_EQ(saved->name, "Plant west") << "the edit is saved";
    EXPECT_EQ(saved->last_trusted_thumbprint, "AB:CD:EF");
    EXPECT_EQ(saved->last_trusted_on, trusted_on);
}

// The user believes the trust is remembered with the connection: a save refused at once is said.
TEST(TrustDecision, APermanentTrustWhoseSaveIsRefusedSaysSo) {
    TrustRun run;
    run.waiting(run.conn("plant"), "AB:CD:EF");
    run.draw_frame();
    // Empties the list of toasts, so that the single one counted below can only come from the
    // refused save.
    run.take_toasts();
    run.refuse_saves();
    run.click("Trust permanently");
    // Acceptance is the moment the thumbprint is saved, so the refused save comes up here and not
    // at the click.
    run.accepted(run.conn("plant"), "AB:CD:EF");
    const Texts toasts = run.take_toasts();
    ASSERT_EQ(toasts.size(), 1u);
    // Only the title and the workspace path are compared; the reason after them is left open.
    EXPECT_TRUE(toasts[0].starts_with(std::string(opc_ui::store::not_saved_title) + ": " + run.workspace().string()))
        << toasts[0];
    EXPECT_TRUE(run.prompted()) << "the engine was still told to trust";
    run.mend_workspace_folder();
}

// The engine could not carry a permanent trust out (the trusted folder refused the certificate):
// the prompt says so and nothing is remembered.
TEST(TrustDecision, APermanentTrustTheEngineCouldNotKeepIsSaidAndRememberedNowhere) {
    TrustRun run;
    const opc_engine::ConnId plant = run.conn("plant");
    run.waiting(plant, "AB:CD:EF");
    run.click_and_follow("Trust permanently");
    const std::string refusal = "the certificate was not saved to the trusted folder: cannot create pki/trusted/certs";
    // The refusal is written into the review that is still waiting. The state does not change, so
    // this text is the only sign that the trust failed, and it replaces both lines the prompt had
    // shown.
    run.set_record(plant, [&](shared::ConnRecord& r) { r.certificate_review->refused = refusal; });
    run.draw_frame();
    EXPECT_EQ(run.lines(), Texts{refusal});
    EXPECT_EQ(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->lines[0].state, trust::TrustLineState::Failed);
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished);
    // Pending writes are waited for first. Read earlier, the file could lack a thumbprint merely
    // because its write had not finished.
    ASSERT_TRUE(run.writes_done());
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].last_trusted_thumbprint);
    const opc_ui::store::File disk = run.on_disk();
    const auto saved = std::ranges::find(disk.profiles, std::string("plant"), &opc_ui::store::Profile::id);
    ASSERT_NE(saved, disk.profiles.end());
    EXPECT_FALSE(saved->last_trusted_thumbprint);
}

TEST(TrustDecision, ATrustForTheSessionIsWrittenNowhere) {
    TrustRun run;
    run.waiting(run.conn("press"), "AB:CD:EF");
    // Writes left over from the set-up must end before the file is read, or a late one would look
    // like a change made by the session trust.
    ASSERT_TRUE(run.writes_done());
    const std::string before = hvx_test::read_text(run.workspace());
    run.click_and_follow("Trust for this session");
    ASSERT_TRUE(run.prompted());
    EXPECT_EQ(run.lines(), (Texts{"Trusted until Halvex quits; nothing written to disk", "Connecting…"}));
    ASSERT_TRUE(run.writes_done());
    EXPECT_EQ(hvx_test::read_text(run.workspace()), before);
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[1].last_trusted_thumbprint);
    EXPECT_EQ(run.take_toasts(), Texts{});
}

TEST(TrustDecision, ARefusalSaysWhatHappened) {
    TrustRun run;
    run.waiting(run.conn("plant"), "AB:CD:EF");
    // One click both decides and closes: a rejected certificate leaves no connection to follow, so
    // a toast tells the outcome in place of the prompt's lines.
    run.click("trust-reject");
    EXPECT_FALSE(run.prompted());
    EXPECT_EQ(run.take_toasts(), Texts{"Certificate rejected: Kept in pki/rejected; no session opened"});

    // A test the connection dialog started is stopped instead, and its refusal writes nothing.
    const opc_engine::ConnId test{900};
    // The entry in test_connections is what marks the prompt as a test session. Id 900 belongs to
    // neither saved connection, and "plant" names the profile under test.
    opc_ui_test::PluginProbe::live(*run.plugin).test_connections[test] = opc_ui::live::TestConnection{"plant"};
    run.waiting(test, "12:34:56");
    run.draw_frame();
    ASSERT_EQ(run.prompted(), test);
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->test_session);
    run.click("trust-reject");
    EXPECT_FALSE(run.prompted());
    EXPECT_EQ(run.take_toasts(), Texts{"Test stopped: The certificate was not trusted; nothing was written"});
}

TEST(TrustDecision, APermanentTrustDuringATestIsKeptForItsSaveOnly) {
    TrustRun run;
    ASSERT_TRUE(run.writes_done());
    const std::string before = hvx_test::read_text(run.workspace());
    const opc_engine::ConnId test{901};
    opc_ui_test::PluginProbe::live(*run.plugin).test_connections[test] = opc_ui::live::TestConnection{"plant"};
    run.waiting(test, "12:34:56");
    run.click("Trust permanently");
    ASSERT_EQ(run.prompted(), test);

    // Open, a test session waits for the dialog that started it to close it.
    run.accepted(test, "12:34:56");
    // The thumbprint is kept with the running test and not in the profile, so the workspace file
    // and the store stay as they were.
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).test_connections[test].thumbprint_sha1, "12:34:56");
    ASSERT_TRUE(run.writes_done());
    EXPECT_EQ(hvx_test::read_text(run.workspace()), before);
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].last_trusted_thumbprint);
    // A test gets a third line and is not finished once its session opens, whereas an ordinary
    // connection ends with two lines at this point.
    EXPECT_EQ(run.lines(), (Texts{"Saved to `pki/trusted/certs/plc7 [123456].der`", "Session open · `None` · `None`",
                                  "Closing the test session…"}));
    EXPECT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished);
    // Closed is the state that ends a test: the last line changes and the prompt counts as
    // finished only after it.
    run.set_record(test, [](shared::ConnRecord& r) { r.state = shared::ConnState::Closed; });
    run.draw_frame();
    EXPECT_EQ(run.lines().back(), "Test session closed");
    EXPECT_TRUE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt()->finished);
}

}  // namespace
