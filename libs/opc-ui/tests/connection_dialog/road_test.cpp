// The connection dialog through the real plug-in against its bench simulator and node-opcua's
// server: a new connection gets the server's endpoints, takes a secured one and a user login, tests
// it, is saved and then listed and written to the workspace file, every step a click or typing but
// the password.
#include "dialog_road.hpp"
#include "held_secrets.hpp"
#include "peer_process.hpp"

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/frame.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/trust/review.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_engine/wall_time.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace nc = opc_ui::connection_dialog;
namespace action = opc_ui::action;
using opc_ui::store::SecurityMode;
using opc_ui_test::window_frame;
using opc_ui_test::window_frames_until;

// Looks into the plug-in's dialog slot afresh and gives null both when the slot is empty and when
// it holds another kind of dialog. The pointer leads into the slot itself, so it is good only
// while that dialog stays there; the tests call this again after running frames or applying an
// action instead of trusting an earlier pointer.
nc::NewConn* open_dialog(opc_ui_test::PluginRun& run) {
    auto& slot = opc_ui_test::PluginProbe::dialog_slot(*run.plugin);
    return slot ? std::get_if<nc::NewConn>(&*slot) : nullptr;
}

// The plug-in built and the new-connection dialog open on a connection "Press" to the bench server;
// none when the bench does not come up.
nc::NewConn* new_press_dialog(opc_ui_test::PluginRun& run) {
    run.build(run.options());
    // The bench's address is known only after some frames, and the form is filled from it below,
    // so the wait has to come before the dialog is opened.
    if (!run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); })) return nullptr;
    run.plugin->open_connection(run.host.ctx, std::nullopt);
    nc::NewConn* dialog = open_dialog(run);
    if (!dialog) return nullptr;
    dialog->form.name = "Press";
    // Name and url are set straight in the form and no endpoint list is fetched. Callers that go
    // on to save therefore set skip_endpoints_once first.
    dialog->form.url = *opc_ui_test::PluginProbe::live(*run.plugin).bench_url;
    return dialog;
}

// Gives an empty string when the status is not a finished result, for instance while it is still
// busy, so a caller can search the title without checking the kind of status first.
std::string title_of(const nc::NewConn& dialog) {
    const auto* result = std::get_if<nc::StatusResult>(&dialog.status);
    return result ? result->title : std::string();
}

std::string bench_password(opc_ui_test::PluginRun& run) {
    // Emptied first so that a copy that puts nothing on the clipboard gives back an empty
    // password, which the caller asserts against, and not some text left from before.
    ImGui::SetClipboardText("");
    opc_ui_test::PluginProbe::queue(*run.plugin, action::CopyBenchPassword{});
    // Carries out the queued copy at once, without a frame, so the clipboard can be read on the
    // next line.
    opc_ui_test::PluginProbe::apply(*run.plugin);
    // ImGui may give null for the clipboard text, and a std::string must not be built from null.
    return ImGui::GetClipboardText() ? ImGui::GetClipboardText() : "";
}

// Finds the row by policy and mode together, because a server may list one policy with several
// modes. The result is the row's index, which is also the number in its card's label: with None,
// Basic256Sha256 with Sign and Basic256Sha256 with SignAndEncrypt in this order, the answer is 2
// and the card is "choice-card:2". The endpoints must have arrived, as the optional is read
// unchecked.
std::optional<std::size_t> secured_row(const nc::Form& form) {
    const auto& rows = form.endpoints->rows;
    const auto it = std::ranges::find_if(rows, [](const nc::EndpointRow& r) {
        return r.policy == "Basic256Sha256" && r.mode == SecurityMode::SignAndEncrypt;
    });
    if (it == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(it - rows.begin());
}

// Frames until the test has ended, trusting the bench's certificate permanently when asked.
bool test_finished(opc_ui_test::PluginRun& run, bool& trusted) {
    // The condition does work as well as looking: it is asked again between frames, and answers
    // the trust prompt when it meets it. Without that click the test would wait for a decision
    // nobody takes. The result is false when the frames run out first.
    return window_frames_until(run, [&] {
        // The prompt is state of the plug-in, while the button can be found only once a frame has
        // drawn it, so both are asked before the click.
        if (opc_ui_test::PluginProbe::trust(*run.plugin).prompt() && run.harness.item("Trust permanently")) {
            opc_ui_test::click_in_dialog(run, "Trust permanently");
            // Set here and not cleared anywhere in this function, so the caller has to start it at
            // false.
            trusted = true;
        }
        const nc::NewConn* dialog = open_dialog(run);
        // Both halves are needed: the phase says that no test is running, the status that its
        // outcome has replaced the busy line. A dialog that has gone counts as not finished.
        return dialog && dialog->test.phase == nc::TestPhase::None && !std::holds_alternative<nc::StatusBusy>(dialog->status);
    });
}

// The server the road talks to and the login it takes.
struct RoadServer {
    std::string url;
    std::string user;
    // The road types this and later searches the whole workspace file for it, so it has to be a
    // text that would not turn up there for another reason.
    std::string password;
};

// Opens the dialog, gets the server's endpoints, takes Basic256Sha256 with Sign & Encrypt and the
// user login, tests it (trusting the server's certificate for good when asked), saves it, and checks
// the saved profile, the explorer row and the workspace file.
void new_connection_road(opc_ui_test::PluginRun& run, const RoadServer& server) {
    // A failed ASSERT below leaves this function and not the test that called it. Both callers
    // have the road as their last step, so nothing runs on after a failure.
    const std::string& url = server.url;
    const std::string& user = server.user;
    const std::string& password = server.password;

    run.plugin->open_connection(run.host.ctx, std::nullopt);
    nc::NewConn* dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    // The harness finds items that a frame has drawn, so one frame has to run before the dialog
    // can be searched or clicked.
    window_frame(run);
    ASSERT_TRUE(run.harness.item("nc-title"));
    // An empty field is found by the placeholder it shows. The click puts the focus there, and the
    // typing that follows goes to the focused field.
    opc_ui_test::click_in_dialog(run, "Line 3 PLC");
    opc_ui_test::type_into_dialog(run, "Bench press");
    // The url field belongs to another section of the dialog, so that section has to be shown
    // before its placeholder can be clicked.
    opc_ui_test::click_in_dialog(run, "nc-nav1");
    opc_ui_test::click_in_dialog(run, "opc.tcp://host:4840/path");
    opc_ui_test::type_into_dialog(run, url);
    opc_ui_test::click_in_dialog(run, "Get endpoints");
    // The answer comes some frames later. The list must be there and the request gone, and the
    // dialog is looked up again on each pass so that the checks after the wait use a current
    // pointer.
    ASSERT_TRUE(window_frames_until(run, [&] {
        dialog = open_dialog(run);
        return dialog && dialog->form.endpoints && !dialog->endpoints_request;
    }));
    EXPECT_EQ(dialog->form.name, "Bench press");
    // The list remembers which url it was fetched from; equality shows that the whole typed
    // address was used.
    EXPECT_EQ(dialog->form.endpoints->fetched_url, url);
    // Only this word is matched, so the rest of the title may differ from server to server.
    EXPECT_NE(title_of(*dialog).find(" endpoints"), std::string::npos) << title_of(*dialog);
    const auto secured = secured_row(dialog->form);
    ASSERT_TRUE(secured) << "the bench offers Basic256Sha256 with Sign & Encrypt";
    // The label ends in the row's index in the endpoint list, which is why secured_row gives an
    // index and not the row.
    opc_ui_test::click_in_dialog(run, "choice-card:" + std::to_string(*secured));
    dialog = open_dialog(run);
    // Picking the card has to carry the row's policy and mode over into the form, as the test and
    // the save work from the form.
    EXPECT_EQ(dialog->form.policy, "Basic256Sha256");
    EXPECT_EQ(dialog->form.mode, SecurityMode::SignAndEncrypt);

    opc_ui_test::click_in_dialog(run, "nc-nav2");
    // The cards of this section share their label pattern with the endpoint cards, so the section
    // must be switched first. Number 1 is the user login, as the check of login_kind below
    // confirms.
    opc_ui_test::click_in_dialog(run, "choice-card:1");
    opc_ui_test::click_in_dialog(run, "lanterns");
    opc_ui_test::type_into_dialog(run, user);
    dialog = open_dialog(run);
    ASSERT_EQ(dialog->form.login_kind, nc::LoginKind::UserName);
    EXPECT_EQ(dialog->form.user, user);
    // The password field of a new connection has no placeholder to find it by: typed through the state.
    dialog->form.password = password;

    opc_ui_test::click_in_dialog(run, "Test connection");
    dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    // Kept in a local because the save takes the dialog away, and the id is needed after that to
    // see that the test's entry went with it.
    const opc_engine::ConnId tested = dialog->test.conn;
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).test_connections.contains(tested));
    bool trusted = false;
    const bool finished = test_finished(run, trusted);
    // Fetched again and checked before the outcome is asserted, since the failure message reads
    // the dialog's status and phase.
    dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(finished) << nc::status_tooltip(dialog->status) << " phase " << int(dialog->test.phase);
    const auto* result = std::get_if<nc::StatusResult>(&dialog->status);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->ok) << result->title << " · " << result->detail;
    // The time in the middle differs from run to run, so the title is checked at both ends:
    // "Session activated in 42 ms" would pass.
    EXPECT_TRUE(result->title.starts_with("Session activated in ")) << result->title;
    EXPECT_TRUE(result->title.ends_with(" ms")) << result->title;
    // Names the policy and mode picked on the card, so a session that fell back to another
    // endpoint would fail here.
    EXPECT_EQ(result->detail, "Basic256Sha256 · SignAndEncrypt · session closed");

    // The trust dialog follows the test to its end; the user closes it before going on.
    if (opc_ui_test::PluginProbe::trust(*run.plugin).prompt()) {
        // Draws the trust dialog in its present state, so that the next line can tell which of the
        // two button labels it carries.
        window_frame(run);
        opc_ui_test::click_in_dialog(run, run.harness.item("Close") ? "Close" : "Hide");
        // The next click is meant for the connection dialog, so the prompt has to be gone by now.
        ASSERT_FALSE(opc_ui_test::PluginProbe::trust(*run.plugin).prompt());
    }
    opc_ui_test::click_in_dialog(run, "Save");
    // The save does not end within the click: the password is written by the secret worker first,
    // and a later frame takes its answer and closes the dialog.
    const bool closed = window_frames_until(run, [&] { return !opc_ui_test::PluginProbe::dialog(*run.plugin); });
    // Null after a successful save, which is why the failure message below tests the pointer
    // before reading from it.
    dialog = open_dialog(run);
    ASSERT_TRUE(closed) << "the save closes the dialog: " << (dialog ? nc::status_tooltip(dialog->status) : "") << " "
                        << (dialog ? dialog->save_error.value_or("") : "");
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).test_connections.contains(tested)) << "the closed dialog's test is forgotten";

    const auto& profiles = opc_ui_test::PluginProbe::live(*run.plugin).store.profiles;
    const auto saved = std::ranges::find_if(profiles, [](const opc_ui::store::Profile& p) { return p.name == "Bench press"; });
    ASSERT_NE(saved, profiles.end());
    EXPECT_EQ(saved->url, url);
    EXPECT_EQ(saved->policy, "Basic256Sha256");
    EXPECT_EQ(saved->mode, SecurityMode::SignAndEncrypt);
    // Asserted before the std::get below, which would throw on another kind of login.
    ASSERT_TRUE(std::holds_alternative<opc_ui::store::UserName>(saved->login));
    EXPECT_EQ(std::get<opc_ui::store::UserName>(saved->login).user, user);
    // A fresh configuration has never seen the bench's certificate: the test asks for the decision.
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(saved->last_trusted_thumbprint) << "the trust taken during the test is kept";
    EXPECT_EQ(saved->last_trusted_on, opc_ui::trust::date_text(opc_engine::WallTime::now()));
    // The explorer row is looked up by the id the saved profile was given, not by its name.
    EXPECT_NE(run.summary(saved->id), nullptr) << "the explorer lists the saved connection";

    const auto file = opc_ui_test::PluginProbe::live(*run.plugin).store.workspace_path;
    ASSERT_TRUE(file);
    // The file may be written some frames after the dialog closes, so it is polled. Its existence
    // is checked before it is read, as it need not be there yet.
    ASSERT_TRUE(window_frames_until(run, [&] {
        return std::filesystem::exists(*file) && hvx_test::read_text(*file).find("Bench press") != std::string::npos;
    })) << "the workspace file on disk holds the connection";
    // Comes after the wait on purpose: before the connection is in the file, the absence of the
    // password would prove nothing.
    EXPECT_EQ(hvx_test::read_text(*file).find(password), std::string::npos) << "the password is not in the file";
}

TEST(ConnDialogRoad, ANewBenchConnectionIsTestedSavedListedAndWritten) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    // The url is taken out of its optional on the next line, so the bench has to be up by then.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    const RoadServer bench{*opc_ui_test::PluginProbe::live(*run.plugin).bench_url, std::string(opc_ui_test::PluginProbe::bench_user_name(*run.plugin)),
                           bench_password(run)};
    // Empty texts would spoil the road's checks: searching the file for an empty password finds it
    // at position 0, and the last check would fail for a reason that has nothing to do with
    // saving.
    ASSERT_FALSE(bench.user.empty());
    ASSERT_FALSE(bench.password.empty());
    new_connection_road(run, bench);
}

// The same road against a server in a process of its own, which shows that the dialog does not
// depend on what the plug-in knows about its own bench. It is skipped where the peers directory is
// not available.
TEST(ConnDialogRoad, ANewConnectionToNodeOpcuaIsTestedSavedListedAndWritten) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    opc_ui_test::PluginRun run;
    // One value goes both to the server's command line and to the road, so that the typed login
    // matches what the server expects.
    const std::string password = "gr33n-Lantern";
    // Filled in by start_listening. It starts at 0, and a 0 afterwards counts as a server that did
    // not come up.
    std::uint16_t port = 0;
    const auto server = ua_test::start_listening({"node", "--security-revert=CVE-2023-46809",
                                                  peers + "/opcua_session_server.js", "0",
                                                  (run.dir / "peer").string(), password},
                                                 port);
    ASSERT_NE(port, 0) << "the session server did not start";
    const RoadServer peer{"opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer", "operator", password};
    // There is no wait for the bench here, unlike in the test above, because the road is given the
    // other server's url.
    run.build(run.options());
    new_connection_road(run, peer);
}

TEST(ConnDialogRoad, CancelWaitsForASaveThatWritesAPassword) {
    opc_ui_test::PluginRun run;
    nc::NewConn* dialog = new_press_dialog(run);
    ASSERT_NE(dialog, nullptr);
    dialog->form.login_kind = nc::LoginKind::UserName;
    dialog->form.user = "operator";
    dialog->form.password = "typed";
    dialog->skip_endpoints_once = true;
    // A false answer means that the dialog stays open. Here that is because the password write is
    // still pending in save_job; in ASaveAfterAFailedSaveKeepsOneConnection it is because the
    // write of the store failed.
    EXPECT_FALSE(nc::save_action(*dialog, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), false));
    ASSERT_TRUE(dialog->save_job) << "the password goes to the secret worker first";
    EXPECT_EQ(dialog->status, nc::StatusLine(nc::StatusBusy{"Saving…"}));
    // Whatever the worker has done meanwhile, its answer is only taken by the next frame.
    dialog->action = nc::DialogAction::Cancel;
    // Called directly and not through a frame, so that the worker's answer cannot be taken first,
    // however quick it was. The save is therefore still pending when Cancel is looked at.
    EXPECT_FALSE(nc::carry_out_action(*dialog, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), std::chrono::steady_clock::now()))
        << "Cancel does not close the dialog while the save writes";
    EXPECT_TRUE(dialog->save_job);
    // The Cancel is used up although it had no effect. Left in place, it would be carried out on a
    // later frame.
    EXPECT_FALSE(dialog->action);
    ASSERT_TRUE(window_frames_until(run, [&] { return !opc_ui_test::PluginProbe::dialog(*run.plugin); }));
    const auto& profiles = opc_ui_test::PluginProbe::live(*run.plugin).store.profiles;
    // A cancelled dialog would have closed as well, so the closing alone does not tell the two
    // apart; the saved profile does.
    EXPECT_TRUE(std::ranges::any_of(profiles, [](const opc_ui::store::Profile& p) { return p.name == "Press"; }))
        << "the save went on to its end; the Cancel was ignored";
}

// The keyring hangs while a new connection's password is written, and the dialog goes before the
// answer: another dialog takes its place, or the program quits. The password the store took in the
// end belongs to no saved connection, and is removed behind the write.
TEST(ConnDialogRoad, ASaveGivenUpWhileTheStoreHangsLeavesNoSecret) {
    struct Case {
        const char* name;
        // Runs while the worker is inside the store, and takes the dialog and its save job away.
        std::function<void(opc_ui_test::PluginRun&)> give_up;
    };
    const Case cases[] = {
        {"another dialog opens", [](opc_ui_test::PluginRun& run) { run.plugin->open_connection(run.host.ctx, std::nullopt); }},
        {"the program quits", [](opc_ui_test::PluginRun& run) { run.plugin->shutdown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opc_ui_test::PluginRun run;
        auto options = run.options();
        options.secret_flush_limit = std::chrono::milliseconds(0);  // the exit does not wait for the hung store
        run.build(std::move(options));
        const auto keyring = std::make_shared<opc_ui_test::HeldSecrets>();
        // Put in before the first frame runs, because the host hands over its own store on a
        // frame. This is also why the steps of new_press_dialog are written out here: the store
        // has to go in between the build and the frames.
        ASSERT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).secrets->store().set(keyring));
        ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
        run.plugin->open_connection(run.host.ctx, std::nullopt);
        nc::NewConn* dialog = open_dialog(run);
        ASSERT_NE(dialog, nullptr);
        dialog->form.name = "Press";
        dialog->form.url = *opc_ui_test::PluginProbe::live(*run.plugin).bench_url;
        dialog->form.login_kind = nc::LoginKind::UserName;
        dialog->form.user = "operator";
        dialog->form.password = "typed";
        dialog->skip_endpoints_once = true;
        // Held right before the save, so that the password write is the call that gets stuck.
        keyring->hold();
        EXPECT_FALSE(nc::save_action(*dialog, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), false));
        ASSERT_TRUE(dialog->save_job);
        // Built now because giving up destroys the dialog and the job that knows the id. With the
        // id "press" the entry would be "opcua/press/password".
        const std::string entry = "opcua/" + dialog->save_job->profile.id + "/password";
        // The worker must already be inside the write. A save given up while its job is still
        // queued writes nothing, and the expected "write" call below would be missing.
        ASSERT_TRUE(keyring->wait_until_inside());

        c.give_up(run);
        keyring->let_go();
        // Waits until the worker has done what is queued, the removal included, so that the calls
        // and values read below are final.
        ASSERT_EQ(opc_ui::secrets::flush(opc_ui_test::PluginProbe::live(*run.plugin).secrets), opc_ui::secrets::FlushEnd::Done);
        EXPECT_FALSE(std::ranges::any_of(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles,
                                         [](const opc_ui::store::Profile& p) { return p.name == "Press"; }));
        // The order matters as much as the calls: an erase that ran before the write would leave
        // the password in the store.
        EXPECT_EQ(keyring->calls(), (std::vector<std::string>{"write " + entry, "erase " + entry}));
        EXPECT_EQ(keyring->value(entry), std::nullopt) << "a secret no saved connection names";
    }
}

// A new connection whose save failed stays in memory; saving it again from the open dialog
// replaces that copy rather than adding a second connection beside it.
TEST(ConnDialogRoad, ASaveAfterAFailedSaveKeepsOneConnection) {
    opc_ui_test::PluginRun run;
    nc::NewConn* dialog = new_press_dialog(run);
    ASSERT_NE(dialog, nullptr);

    auto& store = opc_ui_test::PluginProbe::live(*run.plugin).store;
    const auto path = store.workspace_path;
    // An ordinary file stands where the path below needs a folder, so nothing can be created under
    // it and the write fails on any platform.
    hvx_test::write_text(run.dir / "not-a-folder", "");
    store.workspace_path = run.dir / "not-a-folder" / "workspace.json";
    store.unread_in_place = store.workspace_path;
    dialog->skip_endpoints_once = true;
    // No password is typed, so there is no job for the secret worker and the outcome is known when
    // the call returns.
    EXPECT_FALSE(nc::save_action(*dialog, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), false));
    ASSERT_TRUE(dialog->save_error) << "the store could not be written";

    store.workspace_path = path;
    store.unread_in_place.reset();
    // Set again for the second save, as it was for the first.
    dialog->skip_endpoints_once = true;
    EXPECT_TRUE(nc::save_action(*dialog, opc_ui_test::PluginProbe::connection_dialog(*run.plugin), false));
    // The failed save has left one "Press" in memory. A count of 2 would mean that the second save
    // was taken for another new connection.
    EXPECT_EQ(std::ranges::count_if(store.profiles, [](const opc_ui::store::Profile& p) { return p.name == "Press"; }), 1);
}

TEST(ConnDialogRoad, FixCredentialsOfATestReturnsToItsDialogOrOpensTheTestedConnection) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    run.tick();  // as the program does before any action: the host hands the plug-in its secret store
    opc_ui::store::Profile plant;
    plant.id = "plant";
    plant.name = "Plant";
    plant.url = "opc.tcp://10.0.0.7:4840";
    // Goes straight into the live store, so that the second half of the test has a saved
    // connection to open.
    ASSERT_TRUE(opc_ui::store::upsert_profile(opc_ui_test::PluginProbe::live(*run.plugin).store, plant));

    run.plugin->open_connection(run.host.ctx, std::nullopt);
    nc::NewConn* dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    dialog->form.name = "Typed so far";
    // No test runs: the id is entered by hand, and this list is what ties a test to the dialog
    // that started it.
    dialog->started_tests.push_back(opc_engine::ConnId{77});
    // The connection id is empty, so the test's id is the only lead to the right dialog.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::EditConnection{"", action::DialogSection::Credentials, opc_engine::ConnId{77}});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->form.name, "Typed so far") << "the dialog that tests is kept, with what was typed";
    EXPECT_EQ(dialog->section, nc::Section::Identity);

    // Its dialog gone, the test of a saved connection opens that connection on Identity.
    opc_ui_test::PluginProbe::dialog_slot(*run.plugin).reset();
    // No open dialog knows 78, so the way leads through this map from the test to the profile id
    // "plant", and from there to the saved connection.
    opc_ui_test::PluginProbe::live(*run.plugin).test_connections[opc_engine::ConnId{78}] = opc_ui::live::TestConnection{"plant"};
    opc_ui_test::PluginProbe::queue(*run.plugin, action::EditConnection{"", action::DialogSection::Credentials, opc_engine::ConnId{78}});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    // Set for a dialog that edits a saved connection, which tells it from a new one that merely
    // opened in its place.
    ASSERT_TRUE(dialog->form.editing);
    EXPECT_EQ(dialog->form.editing->id, "plant");
    EXPECT_EQ(dialog->section, nc::Section::Identity);
}

TEST(ConnDialogRoad, PickingMqttInTheProtocolRowHandsTheNewConnectionToTheApplication) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    run.plugin->open_connection(run.host.ctx, std::nullopt);
    nc::NewConn* dialog = open_dialog(run);
    ASSERT_NE(dialog, nullptr);
    dialog->started_tests.push_back(opc_engine::ConnId{90});
    // The made-up test is entered in the dialog's list and in the live map, as a started one would
    // be, so that the check below can see it being forgotten. It names no profile because the
    // connection is new.
    opc_ui_test::PluginProbe::live(*run.plugin).test_connections[opc_engine::ConnId{90}] = opc_ui::live::TestConnection{};
    window_frame(run);
    ASSERT_TRUE(run.harness.item("protocol-row"));
    const tessel_ui::Rect row = run.harness.rect("protocol-row");
    // Drops what was asked for earlier, so that a request found below can come only from the
    // click.
    run.host.requests.clear();
    // The row is a single item for the harness, so its last choice is hit by position: 12 pixels
    // in from the right edge at half height. A row ending at x = 400 is clicked at x = 388.
    run.harness.click({row.max.x - 12, row.centre().y}, [&] { window_frame(run); });
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).test_connections.contains(opc_engine::ConnId{90}));
    const auto asked = std::ranges::find_if(run.host.requests, [](const halvex::PluginRequest& r) {
        const auto* next = std::get_if<halvex::request::NewConnection>(&r);
        // The kind is checked too, since a request for a new connection of another protocol would
        // open the wrong dialog.
        return next && next->kind == halvex::ProtocolKind::Mqtt;
    });
    EXPECT_NE(asked, run.host.requests.end()) << "the application opens the MQTT dialog";
}

}  // namespace
