// The MQTT dialogs drawn by the plug-in in frames of the headless harness, clicked as a user would.
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine_testing/wire_fixture.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/blocking_secrets.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "seed_samples.hpp"

namespace {

using mqtt_ui_test::PluginProbe;

using namespace std::chrono_literals;
using mqtt_ui::plugin::MqttPlugin;
namespace dialogs = mqtt_ui::dialogs;
namespace connection_dialog = mqtt_ui::connection_dialog;

// The order of the members matters. The directory comes first, the samples are written into it
// next, and only then is the plug-in built on the same path. Destruction runs backwards, so the
// plug-in is gone before its directory. No engine is started, so nothing here reaches a broker.
// draw captures this, so a bench must not be copied or moved.
struct DialogBench {
    hvx_test::TempDir dir;
    bool seeded = mqtt_ui_test::seed_samples(dir / "mqtt" / "connections.json");
    MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) { plugin.show_dialogs(f.ctx, ui); };

    // The frame drawn first gives the item its current place; without it a dialog opened just
    // before would have no rectangle to click. A failed ASSERT leaves only this helper, and the
    // calling test runs on.
    void click(std::string_view id) {
        harness.frame(draw);
        ASSERT_TRUE(harness.item(id)) << id << " is not drawn";
        harness.click(harness.rect(id).centre(), draw);
    }
    // The site list measures itself in its first frame and shows from the next; the pointer then
    // travels to a row over a few frames, as a user's would.
    void open_site_list() {
        click("select");
        harness.frame(draw);
        harness.frame(draw);
    }
    // The row's rectangle is taken once, before the pointer moves, so the list must stay in place
    // meanwhile. The last frame lets the list act on the click and close.
    void pick_site(std::string_view site) {
        ASSERT_TRUE(harness.item(site)) << site << " is not listed";
        const tessel_ui::Rect row = harness.rect(site);
        harness.move_mouse(row.centre());
        harness.frame(draw);
        harness.click(row.centre(), draw);
        harness.frame(draw);
    }
    // Needs an open connection dialog; std::get throws for another kind. The reference points into
    // that dialog, so take it again after a save, a close or a reopening.
    connection_dialog::NewConnForm& form() {
        return std::get<connection_dialog::ConnectionDialog>(*PluginProbe::dialog_host(plugin).dialog).form;
    }
    // Requests pile up over the whole test, so a toast from an earlier step also matches unless
    // the list was cleared in between.
    bool has_toast(std::string_view title) const {
        return std::any_of(f.requests.begin(), f.requests.end(), [&](const halvex::PluginRequest& r) {
            const auto* t = std::get_if<halvex::request::ShowToast>(&r);
            return t && t->title == title;
        });
    }
};

TEST(DialogsFrame, ANewConnectionIsSavedWithItsPasswordInTheSecretStoreOnly) {
    DialogBench b;
    b.plugin.open_connection(b.f.ctx, std::nullopt);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_EQ(b.form().site, "bench") << "no site given and none in the project";

    b.click("nc-nav2");  // Identity
    EXPECT_EQ(b.form().section, connection_dialog::FormSection::Identity);
    b.click("User name and password");
    EXPECT_EQ(b.form().identity, connection_dialog::identity_username);
    // The fields are set directly instead of being typed, and the click on Save below then works
    // on the form as it stands.
    b.form().name = "Line C";
    b.form().url = "mqtts://broker.example:8883";
    b.form().user = "ops";
    b.form().password = "pw-never-in-the-file";

    b.click("Save");
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog) << "a successful save closes the dialog";
    // The id is made from the name: "Line C" becomes "line-c". The file and the secret's name
    // below both use it.
    const auto saved = std::find_if(PluginProbe::store(b.plugin).profiles.begin(), PluginProbe::store(b.plugin).profiles.end(),
                                    [](const mqtt_ui::store::Profile& p) { return p.id == "line-c"; });
    ASSERT_NE(saved, PluginProbe::store(b.plugin).profiles.end());
    EXPECT_EQ(saved->identity, mqtt_ui::store::Identity(mqtt_ui::store::Username{"ops"}));
    EXPECT_TRUE(b.has_toast("Line C saved"));

    const std::string file = hvx_test::read_text(b.dir / "mqtt" / "connections.json");
    EXPECT_NE(file.find("\"line-c\""), std::string::npos);
    EXPECT_EQ(file.find("pw-never-in-the-file"), std::string::npos);
    // The password is written by a background job, so reading the store before the job is joined
    // could find nothing yet.
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).secret_jobs.join_for(5s));
    const auto stored = b.f.secrets.read("mqtt/line-c/password");
    // Two separate checks: the read itself succeeded, and it found a value under that name.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->reveal(), "pw-never-in-the-file");
}

// A new connection whose save failed stays in memory; saving it again from the open dialog
// replaces that copy rather than adding a second connection beside it.
TEST(DialogsFrame, ASaveAfterAFailedSaveKeepsOneConnection) {
    DialogBench b;
    auto& store = PluginProbe::store(b.plugin);
    const std::size_t before = store.profiles.size();
    b.plugin.open_connection(b.f.ctx, std::nullopt);
    b.form().name = "Line C";
    b.form().url = "mqtt://broker.example:1883";
    // With a reason set here the store refuses to save; resetting it below lets the second attempt
    // through.
    store.save_blocked = "the disk is full";

    b.click("Save");
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog) << "a failed save keeps the dialog open";
    EXPECT_TRUE(b.has_toast("Not saved"));

    store.save_blocked.reset();
    b.form().url = "mqtt://broker.example:1884";
    b.click("Save");
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    // One more than before, not two: had the retry been added as a new connection, the name would
    // have been taken and its id would be "line-c-2", which the file is searched for below.
    ASSERT_EQ(store.profiles.size(), before + 1);
    EXPECT_EQ(store.profiles.back().url, "mqtt://broker.example:1884");
    const std::string file = hvx_test::read_text(b.dir / "mqtt" / "connections.json");
    EXPECT_EQ(file.find("line-c-2"), std::string::npos) << file;
    EXPECT_NE(file.find("\"line-c\""), std::string::npos);
}

// The section list takes the keys on a focused row: Down and Up wrap around, Home and End go to the
// ends, and the page beside the list is the chosen section's.
TEST(DialogsFrame, TheSectionListMovesWithTheKeysAndThePageFollows) {
    using connection_dialog::FormSection;
    DialogBench b;
    b.plugin.open_connection(b.f.ctx, std::nullopt);
    b.click("nc-nav2");
    ASSERT_EQ(b.form().section, FormSection::Identity);
    // The pointer is parked outside the window after the click, so what follows comes from the
    // keys alone.
    b.harness.move_mouse({-100, -100});
    // Gathers all the text drawn, one line each. The harness gives the lines without spaces, which
    // is why the strings searched for are run together, as in "Usernameandpassword".
    const auto page = [&] {
        std::string text;
        for (const std::string& line : b.harness.text_lines_in(tessel_ui::Rect({0, 0}, {4000, 4000}))) text += line + "\n";
        return text;
    };
    const auto press = [&](tessel_ui::Key key) {
        b.harness.press_key(key);
        b.harness.frame(b.draw);
        b.harness.frame(b.draw);  // the key is released; the focus has moved to the chosen row
        return b.form().section;
    };
    // Finding the text while the Identity page is up gives meaning to its absence after the next
    // key.
    EXPECT_NE(page().find("Usernameandpassword"), std::string::npos);
    EXPECT_EQ(press(tessel_ui::Key::Down), FormSection::Tls);
    EXPECT_EQ(page().find("Usernameandpassword"), std::string::npos) << "the Identity page is gone";
    EXPECT_NE(page().find("TheURLis"), std::string::npos);
    EXPECT_EQ(press(tessel_ui::Key::End), FormSection::Advanced);
    EXPECT_NE(page().find("TopicAliasMaximum"), std::string::npos);
    EXPECT_EQ(press(tessel_ui::Key::Down), FormSection::General) << "Down wraps to the first row";
    EXPECT_NE(page().find("Tintsthetoolbar"), std::string::npos);
    EXPECT_EQ(press(tessel_ui::Key::Up), FormSection::Advanced) << "Up wraps to the last row";
    EXPECT_EQ(press(tessel_ui::Key::Home), FormSection::General);
    // From General, Up wraps to Advanced, and a second Up takes a plain step to Safety, the row
    // above it. So wrapping does not leave the list stuck at its end.
    EXPECT_EQ(press(tessel_ui::Key::Up), FormSection::Advanced);
    EXPECT_EQ(press(tessel_ui::Key::Up), FormSection::Safety);
}

TEST(DialogsFrame, EditingKeepsTheIdAndPlaceAndEscapeClosesWithoutEffect) {
    DialogBench b;
    // A copy, not a reference, so that it still holds the old state when the store is compared
    // with it after Escape and after the save.
    const std::vector<mqtt_ui::store::Profile> before = PluginProbe::store(b.plugin).profiles;
    ASSERT_GE(before.size(), 2u);
    b.plugin.run_command(b.f.ctx, "edit:" + before[0].id);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_EQ(b.form().editing, before[0].id);
    b.form().name = "Renamed";
    // The dialog has to be drawn once before it can take the key.
    b.harness.frame(b.draw);
    b.harness.press_key(tessel_ui::Key::Escape);
    b.harness.frame(b.draw);
    b.harness.frame(b.draw);
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    // Comparing the whole list covers the order and the fields of all the connections, not just
    // the renamed one.
    EXPECT_EQ(PluginProbe::store(b.plugin).profiles, before) << "closing drops the edits";

    b.plugin.run_command(b.f.ctx, "edit:" + before[0].id);
    b.form().name = "Renamed";
    b.click("Save");
    ASSERT_EQ(PluginProbe::store(b.plugin).profiles.size(), before.size());
    // A new connection takes its id from its name, but an edited one keeps its own, since the
    // saved password is filed under that id. It also keeps its place in the list.
    EXPECT_EQ(PluginProbe::store(b.plugin).profiles[0].id, before[0].id);
    EXPECT_EQ(PluginProbe::store(b.plugin).profiles[0].name, "Renamed");

    // "Save and connect" also opens the connection's session tab.
    b.f.requests.clear();
    b.plugin.run_command(b.f.ctx, "edit:" + before[1].id);
    b.click("Save and connect");
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    // The requests were cleared before this edit, so an OpenTab found here comes from this save.
    EXPECT_TRUE(std::any_of(b.f.requests.begin(), b.f.requests.end(), [](const halvex::PluginRequest& r) {
        return std::holds_alternative<halvex::OpenTab>(r);
    }));
    EXPECT_TRUE(b.has_toast(before[1].name + " saved"));
}

// The problems list reads a connection's client certificate once and keeps it. An edit that gives
// the connection a certificate is seen at once, and a connection saved again under a deleted one's
// id does not show the deleted one's certificate.
TEST(DialogsFrame, TheClientCertificateIsReadAgainAfterAnEditAndNotKeptPastADelete) {
    wire_test::TestPki pki;
    ASSERT_TRUE(pki.ok());
    const std::string pem = hvx_test::read_text(pki.file("client.crt"));
    // The certificate is generated for the test, so its expiry has to be read from it before the
    // clock can be set against it.
    const auto client = mqtt_engine::read_pem_certificates(std::vector<std::uint8_t>(pem.begin(), pem.end()));
    ASSERT_EQ(client.size(), 1u);
    DialogBench b;
    mqtt_ui::store::Profile line;
    line.id = "line";
    line.name = "Line 3";
    line.url = "mqtts://127.0.0.1:8883";
    line.tls = mqtt_ui::store::Tls{};
    line.identity = mqtt_ui::store::Username{"ops"};
    ASSERT_TRUE(PluginProbe::store(b.plugin).upsert(line));
    // Sets the clock to five days before the expiry plus one hour, which leaves 4 days and 23
    // hours. The title expected below says 5 days, so the begun day is counted and not cut off.
    b.f.ctx.now_ms = std::uint64_t(client[0].not_after_ms - 5 * 86'400'000 + 3'600'000);
    b.plugin.tick(b.f.ctx, b.harness.ctx());
    // Only rows about this connection are kept, since the seeded ones may have problems of their
    // own.
    const auto problems_of_line = [&] {
        std::vector<std::string> titles;
        for (const auto& row : b.plugin.problem_rows())
            if (row.subject == "Line 3") titles.push_back(row.title);
        return titles;
    };
    const std::vector<std::string> none;
    ASSERT_EQ(problems_of_line(), none) << "a user name login has no certificate";

    b.plugin.run_command(b.f.ctx, "edit:line");
    b.click("nc-nav2");  // Identity
    b.click("Client certificate");
    b.form().cert = pki.file("client.crt").string();
    b.form().key = pki.file("client.key").string();
    b.click("Save");
    ASSERT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    // There is no tick between the save and this check, so the save itself must make the next look
    // read the new certificate.
    EXPECT_EQ(problems_of_line(), std::vector<std::string>{"Client certificate expires in 5 days"});

    b.plugin.run_command(b.f.ctx, "delete:line");
    // line is still the profile from the start, with a user name and no certificate. Any
    // certificate title after this could only come from a reading kept under the id "line".
    ASSERT_TRUE(PluginProbe::store(b.plugin).upsert(line)) << "saved again under its id, as an import would";
    EXPECT_EQ(problems_of_line(), none);
}

TEST(DialogsFrame, EditingReadsTheSavedPasswordForTheTest) {
    DialogBench b;
    // Passwords are filed as "mqtt/", the connection's id, then "/password", so this one belongs
    // to the connection "broker".
    ASSERT_TRUE(b.f.secrets.write("mqtt/broker/password", hvx_core::Secret("saved-pw")));
    // A host of its own rather than the plug-in's, so the test can hold the secret cache and look
    // into it.
    dialogs::DialogHost host;
    mqtt_ui::plugin::SecretCache cache;
    mqtt_ui::proto::CertCache certificates;
    host.open_connection(PluginProbe::store(b.plugin).profiles, "broker", std::nullopt, b.f.ctx, cache);
    ASSERT_TRUE(host.secret_jobs.join_for(5s));
    // There is no engine and no connect callback, so this host can draw the dialog and collect the
    // password but not connect. The cache it refers to is the local one checked below.
    dialogs::HostEnv env{.ctx = b.f.ctx, .store = PluginProbe::store(b.plugin), .engine = nullptr, .secret_cache = cache,
                         .cert_cache = certificates, .secrets = &b.f.secrets, .connect = {},
                         .note_connect_requested = [](std::string) {}};
    // The read has finished by now, but the cache is looked at only after a frame has been drawn,
    // as it would be in the application.
    b.harness.frame([&](tessel_ui::Ui& ui) { host.show(ui.ctx(), env); });
    ASSERT_TRUE(cache.contains("broker"));
    EXPECT_EQ(cache.at("broker").reveal(), "saved-pw");
    EXPECT_TRUE(host.dialog) << "the dialog stays open";
}

// A store whose first write waits in it (a keyring slow to answer) until released.
class SlowFirstWrite final : public hvx_core::SecretStore {
public:
    void fmt(std::string& out) const override { out += "SlowFirstWrite"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view) override { return std::nullopt; }
    // The first write waits on the condition variable, which frees the mutex, so a second write
    // could get in meanwhile. It would not wait: "second" would be stored at once, and on release
    // the first would overwrite it with "first". That is the wrong order the test below has to be
    // able to see.
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override {
        std::unique_lock lock(mutex_);
        if (writes_++ == 0) {
            // Wakes wait_until_writing, which may already be waiting for this write to begin.
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        values_[std::string(name)] = value.reveal();
        ++written_;
        changed_.notify_all();
        return hvx_core::ok();
    }
    hvx_core::Status erase(std::string_view) override { return hvx_core::ok(); }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }

    // Counts writes that have begun, not those that are finished, so it returns true while the
    // first is still held up. It gives false once the limit has passed.
    bool wait_until_writing(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return writes_ >= count; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so a writer cannot test the flag, miss the change and then sleep
            // through the notification.
            released_ = true;
        }
        changed_.notify_all();
    }
    std::string value(const std::string& name) {
        std::lock_guard lock(mutex_);
        // A name never written gives an empty string, and asking adds it to the map.
        return values_[name];
    }

private:
    // Guards all the fields below, which the job's thread and the test's thread both use.
    std::mutex mutex_;
    std::condition_variable changed_;
    int writes_ = 0, written_ = 0;
    bool released_ = false;
    std::map<std::string, std::string> values_;
};

// Two saves of one password in a row: the later one is what the store keeps, however long the
// first waits in the keyring.
TEST(DialogSecretJobs, ALaterSaveOfAPasswordIsTheOneKept) {
    auto store = std::make_shared<SlowFirstWrite>();
    dialogs::SecretJobs jobs;
    jobs.write(*store, "mqtt/broker/password", hvx_core::Secret("first"));
    // The first write must be inside the store before the second is asked for, otherwise the test
    // would not show them overlapping.
    ASSERT_TRUE(store->wait_until_writing(1, 10s));
    jobs.write(*store, "mqtt/broker/password", hvx_core::Secret("second"));
    // Proving that something does not happen takes the full 100 ms: the second write must not have
    // begun by then.
    EXPECT_FALSE(store->wait_until_writing(2, 100ms)) << "the second save waits for the first";
    store->release();
    ASSERT_TRUE(jobs.join_for(5s));
    EXPECT_EQ(store->value("mqtt/broker/password"), "second");
}

TEST(DialogSecretJobs, AReadStillRunningWhenItsOwnersAreGoneKeepsTheStoreAlive) {
    // The probe is shared with the store but lives apart from it, so it can still be asked once
    // the store is destroyed.
    auto probe = std::make_shared<hvx_test::StoreProbe>();
    // The application's store, handed to the dialogs by reference.
    std::shared_ptr<hvx_core::SecretStore> store = std::make_shared<hvx_test::BlockingSecrets>(probe);
    // Held by pointer so that the jobs can be destroyed in mid-test, while their read is still
    // blocked.
    auto jobs = std::make_unique<dialogs::SecretJobs>();
    jobs->read(*store, "broker", "mqtt/broker/password");
    ASSERT_TRUE(probe->wait_until_reading());
    // The plug-in goes, leaving the read running on its thread, and then the application lets go.
    jobs.reset();
    store.reset();
    // Both owners have let go here, so only a share held by the running read can keep the store
    // alive.
    EXPECT_FALSE(probe->is_destroyed()) << "the store went while a read was waiting in it";
    probe->release();
    // The store may be destroyed on the read's own thread, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(probe->wait_until_destroyed()) << "the last holder lets the store go";
    EXPECT_FALSE(probe->was_destroyed_while_reading());
}

// The list is drawn over the dialog, so one click could fall to the list, the panel or the
// backdrop. The three checks at the end tell these apart. Rows go by the site's name, while the
// form keeps its id: "Cold storage" becomes "cold".
TEST(DialogsFrame, TheSiteListOverTheDialogTakesTheClick) {
    DialogBench b;
    const std::vector<halvex::project::ProjectSite> sites{{"bench", "Bench"}, {"annex", "Annex"}, {"cold", "Cold storage"}};
    b.f.ctx.sites = sites;
    b.plugin.open_connection(b.f.ctx, std::nullopt);
    ASSERT_EQ(b.form().site, "bench");
    b.open_site_list();
    b.pick_site("Cold storage");
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog) << "the click did not reach the backdrop";
    EXPECT_EQ(b.form().site, "cold") << "the list took the click, not the panel under it";
    EXPECT_FALSE(b.harness.item("Annex")) << "picking closes the list";
}

TEST(DialogsFrame, ASiteTheProjectDoesNotListIsShownAndCanBeLeft) {
    DialogBench b;
    const std::vector<halvex::project::ProjectSite> sites{{"annex", "Annex"}, {"cold", "Cold storage"}};
    b.f.ctx.sites = sites;
    b.plugin.open_connection(b.f.ctx, std::nullopt);
    b.form().site = "bench";  // saved before the project had its sites
    b.open_site_list();
    // The project has no name for this site, so its row goes by the id.
    ASSERT_TRUE(b.harness.item("bench")) << "the list shows the site the connection is in";
    b.pick_site("Annex");
    EXPECT_EQ(b.form().site, "annex") << "picking the first project site moves the connection there";
}

TEST(DialogsFrame, PickingAnotherProtocolHandsTheNewConnectionOver) {
    DialogBench b;
    b.plugin.open_connection(b.f.ctx, std::nullopt);
    b.harness.frame(b.draw);
    // The Modbus chip is the first of the segmented control.
    const tessel_ui::Rect track = b.harness.rect("protocol-row");
    // The chip is clicked by position, 24 points in from the left edge of the row and halfway
    // down, so a change to the order or width of the chips matters here.
    b.harness.click({track.min.x + 24, track.centre().y}, b.draw);
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    ASSERT_FALSE(b.f.requests.empty());
    // The last request is the one made by the click; the dialog has closed and leaves it to the
    // application to open the other protocol's.
    const auto* request = std::get_if<halvex::request::NewConnection>(&b.f.requests.back());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, halvex::ProtocolKind::Modbus);
}

TEST(DialogsFrame, SubscribeSavesTheSubscriptionAndADeletedConnectionTakesItsDialog) {
    DialogBench b;
    // A copy, because the profile is erased from the store further down while its id is still
    // needed.
    const mqtt_ui::store::Profile target = PluginProbe::store(b.plugin).profiles.at(1);
    PluginProbe::open_subscribe(b.plugin, target.id);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    auto& dialog = std::get<mqtt_ui::subscriptions::SubscribeDialog>(*PluginProbe::dialog_host(b.plugin).dialog);
    // The spaces are deliberate: the filter must be saved trimmed, as "plant/extra/#".
    dialog.filter = " plant/extra/# ";
    b.click("Subscribe");
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_EQ(PluginProbe::store(b.plugin).profiles.at(1).subs.back().filter, "plant/extra/#");
    EXPECT_NE(hvx_test::read_text(b.dir / "mqtt" / "connections.json").find("plant/extra/#"), std::string::npos);

    PluginProbe::open_subscribe(b.plugin, target.id);
    // Erased straight from the store, the same index 1 as target, with the dialog still open. The
    // next frame has to notice that its connection is gone and close, without reporting a failed
    // save.
    PluginProbe::store(b.plugin).profiles.erase(PluginProbe::store(b.plugin).profiles.begin() + 1);
    b.harness.frame(b.draw);
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    EXPECT_FALSE(b.has_toast("Not saved"));
}

}  // namespace
