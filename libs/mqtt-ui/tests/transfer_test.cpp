// Moving MQTT connections through the application's transfer file: the exported object's form, the
// import preview with its notes, a round trip through a real connections file, and the objects an
// import refuses.
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui/store/store.hpp>
#include <mqtt_ui/transfer/transfer.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using mqtt_ui_test::PluginProbe;

using mqtt_ui::store::Profile;
using mqtt_ui::plugin::MqttPlugin;
using namespace mqtt_ui::proto;
using namespace mqtt_ui::transfer;

// The directory is declared before the plugin because the plugin's paths are built from it, and so
// that it is removed after the plugin is gone. No engine is started: these tests need the store
// and the transfer functions, not a session.
struct TransferBench {
    hvx_test::TempDir dir;
    MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    halvex_test::CtxFixture f;
};

// The starting point that the tests copy and change. It has a user name, a tls object and a
// subscription, so a comparison of whole profiles covers these nested parts too.
Profile line_profile() {
    Profile p;
    p.id = "line-a";
    p.name = "Line A";
    p.url = "mqtts://line-a.plant:8883";
    p.identity = mqtt_ui::store::Username{"ops"};
    p.tls = mqtt_ui::store::Tls{};
    p.subs = {mqtt_ui::store::Sub{1, "spBv1.0/#", 1, false, false, 0, "all"}};
    return p;
}

TEST(Transfer, ObjectIsCompactSortedAndHasNoId) {
    const std::string text = transfer_object(line_profile());
    // The first blank in the text must be the one inside the name, four characters after its L. A
    // blank after an earlier colon or comma would be found sooner and the two positions would
    // differ.
    EXPECT_EQ(text.find(' '), text.find("Line A") + 4) << "no blank outside strings: " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("\"id\":\"line-a\""), std::string::npos);
    EXPECT_TRUE(text.starts_with("{\"clean\":true,\"client_id\":\"\",\"color\":")) << text;
    EXPECT_NE(text.find("\"identity\":{\"kind\":\"username\",\"user\":\"ops\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"tls\":{\"ca\":\"\",\"min\":\"1.2\",\"sni\":\"\",\"verify\":true}"), std::string::npos) << text;
    // A simulator's profile is written with sim false. With true, the reader would refuse the
    // object, as the "simulator" case of RefusedObjects shows.
    Profile sim = line_profile();
    sim.sim = true;
    EXPECT_NE(transfer_object(sim).find("\"sim\":false"), std::string::npos);
}

TEST(Transfer, ExportThenImportAddsASecondConnection) {
    TransferBench b;
    PluginProbe::store(b.plugin).profiles.clear();
    Profile sim = line_profile();
    sim.id = "sim";
    sim.sim = true;
    PluginProbe::store(b.plugin).profiles = {line_profile(), sim};
    const auto entries = b.plugin.export_connections();
    ASSERT_EQ(entries.size(), 1u) << "the simulator's connection stays here";
    EXPECT_EQ(entries[0].id, "line-a");
    EXPECT_EQ(entries[0].name, "Line A");

    const std::vector<std::string> ids{"line-a"};
    b.f.ctx.connection_ids = ids;
    // Two ids are taken, from different places: "line-a" is in the store and the context,
    // "line-a-2" comes in through the options. The first free number is therefore 3.
    auto id = b.plugin.import_connection(b.f.ctx, entries[0].settings_json, halvex::ImportOptions{{"line-a-2"}});
    ASSERT_TRUE(id) << id.error();
    EXPECT_EQ(*id, "line-a-3");
    auto reread = mqtt_ui::store::read_store_text(hvx_test::read_text(b.dir / "mqtt" / "connections.json"));
    ASSERT_TRUE(reread) << reread.error();
    // The file holds line-a, the simulator's profile and the imported one, which shows that the
    // import itself saved the store and added its profile at the end.
    ASSERT_EQ(reread->size(), 3u);
    Profile expected = line_profile();
    expected.id = "line-a-3";
    EXPECT_EQ(reread->back(), expected) << "the same settings under a fresh id";
}

TEST(Transfer, AnImportThatIsNotSavedLeavesNoConnection) {
    TransferBench b;
    PluginProbe::store(b.plugin).profiles = {line_profile()};
    // Puts the one connection on disk first, so the last comparison starts from a file known to be
    // good.
    ASSERT_TRUE(PluginProbe::store(b.plugin).save());
    const std::string entry = b.plugin.export_connections()[0].settings_json;
    // While this holds a text, saving fails and the import hands that text on as its error.
    PluginProbe::store(b.plugin).save_blocked = "connections.json cannot be read";
    auto id = b.plugin.import_connection(b.f.ctx, entry, {});
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(), "connections.json cannot be read");
    // The import has to take its profile out of memory again when the save fails, not just report
    // the error.
    ASSERT_EQ(PluginProbe::store(b.plugin).profiles.size(), 1u);

    // Lifts the block and saves once more: a profile left behind by the failed import would reach
    // the file now.
    PluginProbe::store(b.plugin).save_blocked.reset();
    ASSERT_TRUE(PluginProbe::store(b.plugin).save());
    auto reread = mqtt_ui::store::read_store_text(hvx_test::read_text(b.dir / "mqtt" / "connections.json"));
    ASSERT_TRUE(reread) << reread.error();
    EXPECT_EQ(*reread, std::vector<Profile>{line_profile()}) << "the next save does not bring it in";
}

TEST(Transfer, PreviewNotesWhatTheUserMustKnow) {
    TransferBench b;
    struct Case {
        const char* what;
        Profile profile;
        // An empty optional means that the preview carries no note at all, which is not the same
        // as an empty text.
        std::optional<std::string> note;
    };
    Profile anonymous = line_profile();
    anonymous.identity = mqtt_ui::store::Anonymous{};
    Profile cert = line_profile();
    cert.identity = mqtt_ui::store::Certificate{"c.pem", "k.pem"};
    Profile cert_without_files = line_profile();
    // A certificate login without paths has nothing to leave behind, so it is expected to give no
    // note.
    cert_without_files.identity = mqtt_ui::store::Certificate{};
    // Built from the anonymous profile so that the TLS note stands alone. The "both" profile keeps
    // its user name and gets two notes, joined by "; " with the password first.
    Profile unverified = anonymous;
    unverified.tls->verify = false;
    Profile both = line_profile();
    both.tls->verify = false;
    const std::vector<Case> cases{
        {"user name", line_profile(), "its password is not in the file: Connect asks for it"},
        {"anonymous", anonymous, std::nullopt},
        {"certificate", cert, "its certificate and key files are not taken over: choose them on this computer before connecting"},
        {"certificate without files", cert_without_files, std::nullopt},
        {"verification off", unverified, "TLS verification is off"},
        {"both", both, "its password is not in the file: Connect asks for it; TLS verification is off"},
    };
    for (const Case& c : cases) {
        // Each profile passes through the exporter first, so the preview judges the text a real
        // transfer file would hold.
        auto preview = b.plugin.check_import(transfer_object(c.profile));
        ASSERT_TRUE(preview) << c.what << ": " << preview.error();
        EXPECT_EQ(preview->name, "Line A") << c.what;
        EXPECT_EQ(preview->summary, "mqtts://line-a.plant:8883") << c.what;
        EXPECT_EQ(preview->note, c.note) << c.what;
    }
}

// Applies one change to a valid exported object. A refusal in the tests below then comes from that
// change and not from some other missing key.
std::string edited(const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json j = nlohmann::json::parse(transfer_object(line_profile()));
    edit(j);
    return j.dump();
}

TEST(Transfer, ImportDropsPasswordAndIdAndKeepsVerificationOn) {
    TransferBench b;
    // Adds two keys that the exporter does not write for this profile, and replaces the tls object
    // with one that lacks verify.
    const std::string text = edited([](nlohmann::json& j) {
        j["password"] = "hunter2";
        j["id"] = "line-a";
        j["tls"] = {{"ca", ""}, {"sni", ""}, {"min", "1.2"}};
    });
    auto read = read_transfer_object(text);
    ASSERT_TRUE(read) << read.error();
    // The reader leaves the id empty even though the object names one; import_connection chooses
    // it later.
    EXPECT_EQ(read->id, "");
    ASSERT_TRUE(read->tls);
    EXPECT_TRUE(read->tls->verify) << "a tls object without verify checks the certificate";
    auto id = b.plugin.import_connection(b.f.ctx, text, {});
    ASSERT_TRUE(id) << id.error();
    // Searches the raw file and not the parsed profiles, so the password would be found under
    // whatever key it had been written.
    EXPECT_EQ(hvx_test::read_text(b.dir / "mqtt" / "connections.json").find("hunter2"), std::string::npos);
}

// A file from another computer does not choose which local key files the next Connect reads and
// sends to the broker it names: the connection keeps its certificate login without the paths.
TEST(Transfer, ACertificateLoginComesWithoutItsFiles) {
    TransferBench b;
    Profile press = line_profile();
    press.name = "Press";
    press.identity = mqtt_ui::store::Certificate{"/etc/ssl/private/host.pem", "/home/op/.ssh/id_rsa"};
    const std::string entry = transfer_object(press);
    auto preview = b.plugin.check_import(entry);
    ASSERT_TRUE(preview) << preview.error();
    // The note is the same as for relative paths: it depends on paths being there, not on whether
    // those files exist on this computer.
    EXPECT_EQ(preview->note, "its certificate and key files are not taken over: choose them on this computer before connecting");

    auto id = b.plugin.import_connection(b.f.ctx, entry, {});
    ASSERT_TRUE(id) << id.error();
    const std::string written = hvx_test::read_text(b.dir / "mqtt" / "connections.json");
    EXPECT_EQ(written.find("host.pem"), std::string::npos) << written;
    EXPECT_EQ(written.find("id_rsa"), std::string::npos) << written;
    auto reread = mqtt_ui::store::read_store_text(written);
    ASSERT_TRUE(reread) << reread.error();
    ASSERT_EQ(reread->size(), 1u);
    // Everything but the id and the two paths must survive, so the expected profile is the
    // original with just these replaced. Comparing whole profiles also catches a setting lost on
    // the way.
    Profile expected = press;
    expected.id = *id;
    expected.identity = mqtt_ui::store::Certificate{};
    EXPECT_EQ(reread->back(), expected) << "the same settings, a certificate login with no files";
}

TEST(Transfer, RefusedObjects) {
    struct Case {
        const char* what;
        std::string text;
        // For objects of the wrong form this is the fixed beginning of the message, and what
        // follows it is left open. For the other cases it is the whole message.
        std::string error_start;
    };
    const std::vector<Case> cases{
        {"an array", "[1]", "not a broker profile: "},
        {"a number", "7", "not a broker profile: "},
        {"not JSON", "{", "not a broker profile: "},
        {"missing keys", "{\"name\":\"x\"}", "not a broker profile: "},
        {"blank name", edited([](nlohmann::json& j) { j["name"] = "  \u3000 "; }), "no name"},
        {"simulator", edited([](nlohmann::json& j) { j["sim"] = true; }), "the bench simulator is this machine's own"},
        {"capital scheme", edited([](nlohmann::json& j) { j["url"] = "MQTT://h"; }), "MQTT://h is not an mqtt:// or mqtts:// URL"},
        {"websocket", edited([](nlohmann::json& j) { j["url"] = "ws://h:9001"; }), "ws://h:9001 is not an mqtt:// or mqtts:// URL"},
    };
    for (const Case& c : cases) {
        auto read = read_transfer_object(c.text);
        ASSERT_FALSE(read) << c.what;
        EXPECT_TRUE(read.error().starts_with(c.error_start)) << c.what << ": " << read.error();
        // The reader's own refusals must match to the last character, because a prefix match would
        // let extra text through.
        if (c.error_start != "not a broker profile: ") {
            EXPECT_EQ(read.error(), c.error_start) << c.what;
        }
    }
    // Blanks around a name are looked at for the "no name" check but are not trimmed from what is
    // stored.
    auto padded = read_transfer_object(edited([](nlohmann::json& j) { j["name"] = " Line A "; }));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->name, " Line A ") << "stored as written";
    // The import looks at the scheme: a URL with nothing after it is still taken over.
    EXPECT_TRUE(read_transfer_object(edited([](nlohmann::json& j) { j["url"] = "mqtts://"; })));
}

}  // namespace
