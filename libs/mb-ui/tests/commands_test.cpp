/*
 * Drives the Modbus plug-in with no engine behind it and checks what it leaves behind: requests to
 * the shell, queued engine commands, files on disk and posted secret jobs. Input goes in as
 * command text, as actions queued on the page's sink, or as a direct call to an operation. A save
 * finishes after the call that asked for it, so saves are settled before results are read. Queued
 * commands must be read before a flush, and secret jobs stay idle in the bench until a test runs
 * them. Smaller tests cover frame detection, secret removal and the secrets worker without a
 * plug-in.
 */
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/secret_jobs.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>
#include <hvx_core/thread.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <atomic>
#include <future>

using mb_ui_test::PluginProbe;

namespace {

using Command = mb_engine::engine::Command;
namespace proto = mb_ui::proto;

// A plug-in without an engine on a fresh data folder (seeded with the two example connections),
// whose secret worker runs where the test says.
struct Bench {
    // Declared first because the folders are built from it and members are destroyed in reverse
    // order: the plug-in goes before the directory it works in.
    hvx_test::TempDir dir;
    mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    // Jobs are only collected here. A test runs one by calling it or by giving it to a thread, so
    // it can check the state before any secret is touched.
    std::vector<std::function<void()>> jobs;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    halvex_test::CtxFixture f;

    // Builds the folders first and the plug-in last, since the plug-in takes both the folders and
    // the options. No engine is started, so commands for it stay in the queue where tests can
    // count them.
    Bench() {
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        // Bounds how long a job waits for a secret store. It leaves room for the delete test to
        // start its worker first and supply the store afterwards.
        options.secret_wait = std::chrono::milliseconds(2000);
        // The callback keeps this object's address, so a Bench has to stay where it was
        // constructed. Returning true tells the plug-in that the job was accepted.
        options.spawn_secrets = [this](std::function<void()> job) {
            jobs.push_back(std::move(job));
            return true;
        };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(folders, options);
    }
    // Runs one command to its end, including the saves it started. The request list is emptied
    // first, so afterwards it holds what this command caused and nothing from an earlier one.
    void run(std::string_view command) {
        f.requests.clear();
        plugin->run_command(f.ctx, command);
        // The saves a command asks for end on later frames.
        EXPECT_TRUE(PluginProbe::settle_saves(*plugin, f.requests));
    }
    // Moves the queue out and leaves an empty one, so a second call returns only commands queued
    // since the first. Calling it just to discard the result gives later counts a clean start.
    std::vector<Command> take_commands() {
        // Without an engine the flush drops the queue; the tests read it before the flush.
        return std::exchange(PluginProbe::commands(*plugin), {});
    }
    // Picks one request type out of the variant list and returns copies in their original order.
    // The result does not follow later changes to the list, so ask again after each command.
    template <class R>
    std::vector<R> requests_of() const {
        std::vector<R> out;
        for (const auto& r : f.requests)
            if (const auto* x = std::get_if<R>(&r)) out.push_back(*x);
        return out;
    }
    // Comparing this whole list with an expected one checks the number and order of toasts as well
    // as their words; an extra toast fails the test too.
    std::vector<std::string> toast_titles() const {
        std::vector<std::string> out;
        for (const auto& t : requests_of<halvex::request::ShowToast>()) out.push_back(t.title);
        return out;
    }
    // ASSERT_TRUE returns from this function only. A refused insert marks the test as failed, but
    // the calling test continues.
    void add(mb_engine::ConnectionProfile c) { ASSERT_TRUE(PluginProbe::store(*plugin).upsert(std::move(c))); }
};

// The name is derived from the id, and later checks rely on that: id "tunnel" gives "Line tunnel",
// which leads to the toast "Line tunnel deleted" and the copy's id "line-tunnel-copy". The single
// device is unit 7, the one the device actions name.
mb_engine::ConnectionProfile tcp_connection(std::string id, std::optional<mb_engine::SshProfile> ssh = std::nullopt) {
    mb_engine::ConnectionProfile c;
    c.id = id;
    c.name = "Line " + id;
    c.transport.value = mb_engine::TcpTransport{"10.0.0.5", 502, std::move(ssh)};
    c.devices = {{"Meter", "", std::nullopt, true, 7}};
    return c;
}

// Sends one text after another to the same plug-in, so state carries over between the blocks. Each
// block clears or removes what the earlier ones left before it counts anything.
TEST(ModbusCommands, VerbTable) {
    Bench b;
    b.add(tcp_connection("line-a"));
    auto& plugin = *b.plugin;

    // "reg": address, unit (a byte) and the connection, which may itself hold ":".
    b.run("reg:40:7:line-a");
    ASSERT_EQ(b.requests_of<halvex::OpenTab>().size(), 1u);
    EXPECT_EQ(b.requests_of<halvex::OpenTab>()[0].key, proto::tab_key(proto::Device{7}, "line-a"));
    // Held by reference so that the checks after the next command see the new values without
    // another lookup. This depends on the plug-in updating the kept entry in place.
    const auto& device = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({"line-a", proto::Device{7}}));
    EXPECT_EQ(device.register_address, 40u);
    EXPECT_EQ(device.register_kind, std::nullopt) << "any table";
    // With the table first: the palette's form.
    b.run("reg:coil:6:7:line-a");
    EXPECT_EQ(device.register_address, 6u);
    EXPECT_EQ(device.register_kind, mb_core::RegisterKind::Coil);
    // Each text breaks one rule: unit 300 does not fit a byte, "x" is no number, 70000 exceeds the
    // 16-bit limit of 65535, "coils" is not a table name, and the rest lack parts.
    for (const char* bad : {"reg:40:300:line-a", "reg:x:7:line-a", "reg:40", "reg:70000:7:line-a", "reg:coil",
                            "reg:coil:6", "reg:coils:6:7:line-a"}) {
        b.run(bad);
        // The request list was emptied before the command, so an empty list means that the bad
        // text opened no tab and raised no toast either.
        EXPECT_TRUE(b.f.requests.empty()) << bad;
    }

    // "notation": only 0, 1 and x; other texts leave the settings file alone.
    std::filesystem::remove(b.folders.data / "settings.json");
    // The file was removed just before, so if it is still missing after these three texts, none of
    // them triggered a save. The setting in memory is checked separately.
    for (const char* bad : {"notation:X", "notation:10", "notation:"}) b.run(bad);
    EXPECT_FALSE(std::filesystem::exists(b.folders.data / "settings.json"));
    EXPECT_EQ(mb_ui_test::PluginProbe::settings(plugin).notation, mb_core::Notation::ZeroBased);
    b.run("notation:x");
    EXPECT_EQ(mb_ui_test::PluginProbe::settings(plugin).notation, mb_core::Notation::Modicon);
    EXPECT_NE(hvx_test::read_text(b.folders.data / "settings.json").find("\"modicon\""), std::string::npos);

    // Polling twice: two switches sent, paused then resumed.
    b.take_commands();
    // Queuing only records the action; nothing changes until the flow is applied below. Two
    // toggles in one batch show that the second works from the state the first left: on to off,
    // then off to on.
    plugin.page_ctx().sink.queue({mb_ui::plugin::ModbusAction::TogglePolling{}});
    plugin.page_ctx().sink.queue({mb_ui::plugin::ModbusAction::TogglePolling{}});
    std::vector<halvex::PluginRequest> requests;
    // Applied with a local request list instead of the bench's, so the two toasts are the only
    // entries and can be checked by position.
    mb_ui_test::PluginProbe::action_flow(plugin).apply(requests);
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(plugin).commands().size(), 2u);
    EXPECT_FALSE(std::get<Command::SetPolling>(mb_ui_test::PluginProbe::engine(plugin).commands()[0].value).on);
    EXPECT_TRUE(std::get<Command::SetPolling>(mb_ui_test::PluginProbe::engine(plugin).commands()[1].value).on);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(std::get<halvex::request::ShowToast>(requests[0]).title, "Polling paused");
    EXPECT_EQ(std::get<halvex::request::ShowToast>(requests[1]).title, "Polling resumed");

    b.run("bus:line-a");
    // at(0) throws when no tab was opened, which fails the test cleanly where operator[] would
    // read past the end.
    EXPECT_EQ(b.requests_of<halvex::OpenTab>().at(0).key, proto::tab_key(proto::Bus{}, "line-a"));
    // An unknown verb is dropped in silence, with no toast.
    b.run("no-such-verb:1");
    EXPECT_TRUE(b.f.requests.empty());
}

// Without a saved simulator the example one is made; when it cannot be saved it still starts, and
// the user is told it will not be there next time.
TEST(ModbusCommands, AnExampleSimulatorThatCannotBeSavedIsToldAndStillOpens) {
    Bench b;
    // The seeded folder already has an example simulator. It has to go, or the command would reuse
    // it and have nothing to save.
    std::erase_if(PluginProbe::store(*b.plugin).connections, [](const auto& c) { return c.transport.is_simulator(); });
    // While this holds a text, saves are refused and the text becomes the reason shown to the
    // user, as the toast body below confirms.
    PluginProbe::store(*b.plugin).save_blocked = "connections.json cannot be read";
    b.run("simulator");
    const auto toasts = b.requests_of<halvex::request::ShowToast>();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Simulator not saved");
    EXPECT_EQ(toasts[0].body, "connections.json cannot be read");
    ASSERT_EQ(b.requests_of<halvex::OpenTab>().size(), 1u);
    // The id is plain "simulator" because the entry holding it was erased above. The tab opens
    // although nothing reached the disk.
    EXPECT_EQ(b.requests_of<halvex::OpenTab>()[0].key, proto::tab_key(proto::Simulator{}, "simulator"));
}

// The number is the lowest free one, not one past the highest. After 1 and 2 exist and 1 is
// removed, the next map is 1 again, and the one after that is 3 because 2 is still taken.
TEST(ModbusCommands, NewMapTakesTheFirstFreeNumber) {
    Bench b;
    b.run("newmap");
    b.run("newmap");
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*b.plugin).maps.contains("new-map-1.mbmap.json"));
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*b.plugin).maps.contains("new-map-2.mbmap.json"));
    // A map exists both as a file and as an entry in the store, so both are removed to free the
    // number.
    std::filesystem::remove(b.folders.maps / "new-map-1.mbmap.json");
    PluginProbe::store(*b.plugin).maps.erase("new-map-1.mbmap.json");
    b.run("newmap");
    EXPECT_TRUE(std::filesystem::exists(b.folders.maps / "new-map-1.mbmap.json"));
    b.run("newmap");
    ASSERT_TRUE(std::filesystem::exists(b.folders.maps / "new-map-3.mbmap.json"));
    // A map belongs to no connection, hence the empty second part of the key.
    EXPECT_EQ(b.requests_of<halvex::OpenTab>().at(0).key, proto::tab_key(proto::Map{"new-map-3.mbmap.json"}, std::nullopt));
    const auto text = hvx_test::read_text(b.folders.maps / "new-map-3.mbmap.json");
    // Parsing the file again proves that the new map is valid JSON for the map reader, not just
    // that a file was created.
    const auto map = mb_core::Map::from_json(text);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->title, "New map");
    EXPECT_TRUE(map->registers.empty());
}

TEST(ModbusCommands, SimulatorSavesTheExampleOnceAndReusesIt) {
    Bench b;
    auto& plugin = *b.plugin;
    PluginProbe::store(plugin).connections.clear();
    // Saving the emptied list clears the seeded connections from the file as well, so the count
    // read back from disk below starts at zero.
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(plugin).save());
    b.run("simulator");
    ASSERT_EQ(mb_ui_test::PluginProbe::store(plugin).connections.size(), 1u);
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(plugin).connections[0].transport.is_simulator());
    EXPECT_EQ(b.requests_of<halvex::OpenTab>().at(0).key,
              proto::tab_key(proto::Simulator{}, mb_ui_test::PluginProbe::store(plugin).connections[0].id));
    b.run("simulator");
    EXPECT_EQ(mb_ui_test::PluginProbe::store(plugin).connections.size(), 1u);
    // Loads a second store from the same folders. This catches a duplicate that was written to the
    // file but is missing from the list in memory.
    EXPECT_EQ(mb_ui::store::ConnectionStore::load(b.folders.data, b.folders.maps, b.folders.recordings).connections.size(), 1u);
    // The second run adds no connection but still opens the tab; this counts that run's requests
    // alone.
    EXPECT_EQ(b.requests_of<halvex::OpenTab>().size(), 1u);
}

// The example simulator goes under a free id when "simulator" is held: by the user's own Modbus
// connection of that id, or by a connection of another protocol that the application lists.
TEST(ModbusCommands, SimulatorTakesAFreeIdWhenTheExampleIdIsHeld) {
    // A user's connection with the same id and name as the example. Only its transport tells them
    // apart, so code that looked for the id alone would take this one for the simulator.
    auto tcp_named_simulator = [] {
        auto c = tcp_connection("simulator", mb_engine::SshProfile{"bastion", 22, "ops", {mb_engine::SshAuth::Password{}}});
        c.name = "Simulator";
        return c;
    };
    // One way for the id to be taken: saved holds connections in the plug-in's own store,
    // elsewhere holds ids known only from the application's list.
    struct Case {
        std::string what;
        std::vector<mb_engine::ConnectionProfile> saved;
        std::vector<std::string> elsewhere;  // the other protocols' connection ids
    } cases[] = {
        {"a Modbus TCP connection", {tcp_named_simulator()}, {}},
        {"an OPC UA connection", {}, {"simulator"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        auto& plugin = *b.plugin;
        PluginProbe::store(plugin).connections.clear();
        ASSERT_TRUE(mb_ui_test::PluginProbe::store(plugin).save());
        for (const auto& saved : c.saved) b.add(saved);
        // The application's list covers every protocol, so the plug-in's own saved ids are added
        // to the foreign ones.
        std::vector<std::string> listed = c.elsewhere;
        for (const auto& saved : c.saved) listed.push_back(saved.id);
        b.f.ctx.connection_ids = listed;
        tessel_ui::testing::Harness harness;
        // open_simulator receives no context, so the ids of other protocols have to reach the
        // plug-in beforehand, through this tick.
        plugin.tick(b.f.ctx, harness.ctx());
        // Discards whatever the setup and the tick queued, so exactly two commands are expected
        // later.
        b.take_commands();

        // What the "simulator" command runs, short of handing the engine its commands.
        mb_ui::plugin::ops::open_simulator(plugin, b.f.requests);
        ASSERT_TRUE(PluginProbe::settle_saves(plugin, b.f.requests));
        auto on_disk = mb_ui::store::ConnectionStore::load(b.folders.data, b.folders.maps, b.folders.recordings).connections;
        ASSERT_FALSE(on_disk.empty());
        EXPECT_EQ(on_disk.size(), c.saved.size() + 1);
        // This form of std::equal needs the second range to be at least as long as the first. The
        // cases save at most one connection and on_disk is known not to be empty, so it stays in
        // range.
        EXPECT_TRUE(std::equal(c.saved.begin(), c.saved.end(), on_disk.begin())) << "the saved connection is kept as it was";
        // The new connection is appended, so it is the last one in the file.
        const auto& simulator = on_disk.back();
        EXPECT_TRUE(simulator.transport.is_simulator());
        EXPECT_EQ(simulator.id, "simulator-2");
        const auto commands = b.take_commands();
        // The order matters: Start carries only an id, so Add has to introduce the profile first.
        // The profile added equals the one on disk, including its new id.
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_TRUE(std::get<Command::Add>(commands[0].value).profile == simulator) << "the engine gets the saved simulator";
        EXPECT_EQ(std::get<Command::Start>(commands[1].value).id, "simulator-2");
        EXPECT_EQ(b.requests_of<halvex::OpenTab>().at(0).key, proto::tab_key(proto::Simulator{}, "simulator-2"));
    }
}

TEST(ModbusCommands, AddressToolNeedsAConnectionThatIsNotTheSimulator) {
    Bench b;
    auto& plugin = *b.plugin;
    // Leaves only the simulator, which the address tool does not accept as a target.
    std::erase_if(PluginProbe::store(plugin).connections, [](const auto& c) { return !c.transport.is_simulator(); });
    b.run("address");
    EXPECT_EQ(b.toast_titles(), std::vector<std::string>{"No Modbus connection"});
    EXPECT_TRUE(b.requests_of<halvex::OpenTab>().empty());

    b.add(tcp_connection("line-a"));
    b.add(tcp_connection("line-b"));
    const auto sim_tab = proto::tab_key(proto::Simulator{}, "simulator");
    const auto b_tab = proto::tab_key(proto::Bus{}, "line-b");
    // Three rules in order. A simulator tab does not count, so the first other connection, line-a,
    // is taken; a tab of line-b selects line-b; an id given explicitly wins over the tab and is
    // returned even though no saved connection has it.
    EXPECT_EQ(mb_ui::plugin::ops::address_tool_connection(std::nullopt, mb_ui_test::PluginProbe::store(plugin).connections, &sim_tab), "line-a");
    EXPECT_EQ(mb_ui::plugin::ops::address_tool_connection(std::nullopt, mb_ui_test::PluginProbe::store(plugin).connections, &b_tab), "line-b");
    EXPECT_EQ(mb_ui::plugin::ops::address_tool_connection("unsaved", mb_ui_test::PluginProbe::store(plugin).connections, &b_tab), "unsaved");
    b.run("address:line-b:9");
    EXPECT_EQ(b.requests_of<halvex::OpenTab>().at(0).key, proto::tab_key(proto::Address{}, "line-b"));
    // The unit is kept as the text "9", not as a number.
    EXPECT_EQ(std::get<mb_ui::plugin::AddressViewState>(plugin.view_memory().kept({"line-b", proto::Address{}})).unit, "9");
}

// Appends the CRC low byte first, the order RTU uses on the wire. For 01 03 00 00 00 02 the CRC is
// 0x0BC4, so C4 and then 0B are added. The argument is a copy, so the caller's bytes stay as they
// are.
std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> bytes) {
    const std::uint16_t crc = mb_core::frame::crc16(bytes);
    bytes.push_back(std::uint8_t(crc & 0xff));
    bytes.push_back(std::uint8_t(crc >> 8));
    return bytes;
}

TEST(ModbusDecoderDetection, CrcMeansRtuAMatchingMbapHeaderMeansTcp) {
    const auto rtu = with_crc({0x01, 0x03, 0x00, 0x00, 0x00, 0x02});
    // The length field says 6, and six bytes follow it: the unit and a five-byte request. The
    // changed copy claims 7 and no longer fits its own size.
    const std::vector<std::uint8_t> mbap{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x02};
    auto bad_length = mbap;
    bad_length[5] = 0x07;
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(rtu), "mb-rtu");
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(mbap), "mb-tcp");
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(bad_length), std::nullopt);

    std::vector<mb_engine::ConnectionProfile> saved{tcp_connection("line-a")};
    std::vector<halvex::PluginRequest> requests;
    // Four calls, three requests. The first text is detected as TCP; the second has a wrong
    // length, is not detected and falls back to RTU. The third has a valid RTU CRC, yet line-a is
    // a TCP connection and that decides. The last is not hex and adds nothing.
    mb_ui::plugin::ops::open_in_decoder(saved, requests, std::nullopt, "00 01 00 00 00 06 01 03 00 00 00 02");
    mb_ui::plugin::ops::open_in_decoder(saved, requests, std::nullopt, "00 01 00 00 00 07 01 03 00 00 00 02");
    mb_ui::plugin::ops::open_in_decoder(saved, requests, "line-a", "01 03 00 00 00 02 c4 0b");
    mb_ui::plugin::ops::open_in_decoder(saved, requests, std::nullopt, "not hex");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(std::get<halvex::request::OpenDecoder>(requests[0]).decoder, "mb-tcp");
    EXPECT_EQ(std::get<halvex::request::OpenDecoder>(requests[1]).decoder, "mb-rtu");
    EXPECT_EQ(std::get<halvex::request::OpenDecoder>(requests[2]).decoder, "mb-tcp") << "the connection's framing wins";
    EXPECT_EQ(std::get<halvex::request::OpenDecoder>(requests[0]).bytes, mbap);
}

// A store whose first removal fails, recording what was asked.
class FlakySecrets final : public hvx_core::SecretStore {
public:
    void fmt(std::string& out) const override { out += "FlakySecrets"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override { return inner.read(name); }
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override { return inner.write(name, value); }
    // Records the name before deciding the outcome, so a refused removal appears in the list too.
    // The flag resets itself: one call fails and the next reaches the inner store.
    hvx_core::Status erase(std::string_view name) override {
        erased.emplace_back(name);
        if (fail_next) {
            fail_next = false;
            return hvx_core::fail(std::string("the keyring is locked"));
        }
        return inner.erase(name);
    }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }

    // Public so that a test can check what is really stored without going through the recording
    // wrapper.
    hvx_core::MemorySecrets inner;
    std::vector<std::string> erased;
    // Off by default; a test that wants a failure sets it before the first removal.
    bool fail_next = false;
};

TEST(ModbusDelete, RemovesTheSecretsOnAWorkerPasswordFirst) {
    Bench b;
    auto& plugin = *b.plugin;
    mb_engine::SshProfile key_auth{"bastion", 22, "ops", {mb_engine::SshAuth::Key{"~/.ssh/id"}}};
    b.add(tcp_connection("tunnel", key_auth));
    FlakySecrets secrets;
    // The flag selects the secret: false names the password, true the key passphrase. Both are
    // stored although this connection uses a key, which shows that the removal covers both.
    ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("tunnel", false), hvx_core::Secret("pw")));
    ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("tunnel", true), hvx_core::Secret("pp")));
    // Keeps a view state for the connection, so that its disappearance after the delete can be
    // observed.
    plugin.view_memory().keep(mb_ui::plugin::ViewStateKey{"tunnel", proto::Bus{}}, mb_ui::plugin::BusViewState{});

    plugin.page_ctx().sink.queue({mb_ui::plugin::ModbusAction::DeleteConnection{"tunnel"}});
    mb_ui_test::PluginProbe::action_flow(plugin).apply(b.f.requests);
    ASSERT_TRUE(PluginProbe::settle_saves(plugin, b.f.requests));
    // Once the list is written the engine, the views and the shell let go...
    EXPECT_FALSE(mb_ui_test::PluginProbe::store(plugin).saved("tunnel"));
    const auto reloaded = mb_ui::store::ConnectionStore::load(b.folders.data, b.folders.maps, b.folders.recordings).connections;
    // The two seeded examples remain; only the added connection has gone from the file.
    EXPECT_EQ(reloaded.size(), 2u);
    EXPECT_TRUE(std::none_of(reloaded.begin(), reloaded.end(), [](const auto& c) { return c.id == "tunnel"; }));
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(plugin).commands().size(), 1u);
    EXPECT_EQ(std::get<Command::Remove>(mb_ui_test::PluginProbe::engine(plugin).commands()[0].value).id, "tunnel");
    EXPECT_FALSE(plugin.view_memory().keeps({"tunnel", proto::Bus{}}));
    EXPECT_EQ(b.requests_of<halvex::request::CloseTabsOf>().at(0).connection, "tunnel");
    EXPECT_EQ(b.toast_titles(), std::vector<std::string>{"Line tunnel deleted"});
    // ...while the secrets wait for the worker, which waits for the store without holding up this thread.
    ASSERT_EQ(b.jobs.size(), 1u);
    EXPECT_TRUE(secrets.erased.empty());
    // Started before the plug-in has a secret store, so the job has to wait for the one handed
    // over on the next line. It gives up after the bench's two seconds.
    std::thread worker(b.jobs[0]);
    mb_ui_test::PluginProbe::store(plugin).secrets->set(&secrets);
    // The recording store has no lock, so its list may be read only after the worker has ended.
    worker.join();
    EXPECT_EQ(secrets.erased, (std::vector<std::string>{"modbus/tunnel/ssh-password", "modbus/tunnel/ssh-key-passphrase"}));
    // The first star unwraps the read result, leaving an optional. False therefore means that the
    // secret does not exist, not that reading failed.
    EXPECT_FALSE(*secrets.inner.read("modbus/tunnel/ssh-key-passphrase"));
}

TEST(ModbusDelete, AFailedPasswordRemovalKeepsThePassphrase) {
    FlakySecrets secrets;
    // The password is removed first, so it takes the single failure. The removal stops there: one
    // name is recorded and the passphrase is never asked for.
    secrets.fail_next = true;
    ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("t", true), hvx_core::Secret("pp")));
    mb_ui::plugin::SecretCell cell;
    cell.set(&secrets);
    EXPECT_FALSE(mb_ui::plugin::remove_ssh_secrets(cell, "t", std::chrono::milliseconds(10)));
    EXPECT_EQ(secrets.erased, std::vector<std::string>{"modbus/t/ssh-password"});
    EXPECT_TRUE(*secrets.inner.read("modbus/t/ssh-key-passphrase"));
    // A store that never comes ends the wait instead of hanging the worker.
    mb_ui::plugin::SecretCell empty;
    EXPECT_FALSE(mb_ui::plugin::remove_ssh_secrets(empty, "t", std::chrono::milliseconds(10)));
}

// A delete posted while a save's write still waits for the keyring must not overtake it: the
// secrets jobs run one at a time on one thread, in the order given.
TEST(ModbusSecretsWorker, AJobWaitsForTheOneBeforeIt) {
    const auto spawn = mb_ui::plugin::default_secrets_spawner();
    std::promise<void> started, release;
    // A shared future can be copied, which a job stored in std::function needs; a plain future can
    // only be moved.
    auto released = release.get_future().share();
    std::atomic<bool> first_done{false};
    std::promise<std::string> second;
    auto second_saw = second.get_future();
    // The first job reports that it has started, then blocks until released. It sets the flag as
    // its last act, so seeing the flag set means that this job had got through its work.
    ASSERT_TRUE(spawn([&started, &first_done, released] {
        started.set_value();
        released.wait();
        first_done = true;
    }));
    // The second job reports two facts in one text: whether the first had finished, and the name
    // of the thread it runs on.
    ASSERT_TRUE(spawn([&] { second.set_value(std::string(first_done ? "after" : "before") + " on " + hvx_core::current_thread_name()); }));
    // Without this wait the 50 ms below could pass before the first job was even running, and
    // would prove nothing.
    started.get_future().wait();
    EXPECT_EQ(second_saw.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "it ran beside the first";
    // Has to come before get(): the second job cannot run until the first returns, so the other
    // order would block for good.
    release.set_value();
    EXPECT_EQ(second_saw.get(), "after on mb-secrets");
}

TEST(ModbusDelete, SerialAndSimulatorConnectionsTouchNoSecretAndAFailedWriteChangesNothing) {
    Bench b;
    auto& plugin = *b.plugin;
    plugin.page_ctx().sink.queue({mb_ui::plugin::ModbusAction::DeleteConnection{"simulator"}});
    mb_ui_test::PluginProbe::action_flow(plugin).apply(b.f.requests);
    ASSERT_TRUE(PluginProbe::settle_saves(plugin, b.f.requests));
    // A simulator has no SSH login and so no secrets to remove; no job is posted at all.
    EXPECT_TRUE(b.jobs.empty());
    EXPECT_FALSE(mb_ui_test::PluginProbe::store(plugin).saved("simulator"));

    // A directory where the list goes: the rename fails and nothing changes.
    b.f.requests.clear();
    // Drops the Remove command of the first deletion, so an empty queue later shows that the
    // failed one queued nothing.
    PluginProbe::commands(plugin).clear();
    std::filesystem::remove(b.folders.data / "connections.json");
    // The directory is given content, so the finished list cannot be renamed over it.
    std::filesystem::create_directories(b.folders.data / "connections.json" / "blocker");
    const auto before = mb_ui_test::PluginProbe::store(plugin).connections;
    plugin.page_ctx().sink.queue({mb_ui::plugin::ModbusAction::DeleteConnection{"simulator-client"}});
    mb_ui_test::PluginProbe::action_flow(plugin).apply(b.f.requests);
    ASSERT_TRUE(PluginProbe::settle_saves(plugin, b.f.requests));
    EXPECT_EQ(mb_ui_test::PluginProbe::store(plugin).connections, before);
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).commands().empty());
    EXPECT_EQ(b.toast_titles(), std::vector<std::string>{"Connection not deleted"});
    EXPECT_TRUE(b.requests_of<halvex::request::CloseTabsOf>().empty());

    // A list that could not be read at start and stays on disk as it was: a delete never writes over it.
    std::filesystem::remove_all(b.folders.data / "connections.json");
    hvx_test::write_text(b.folders.data / "connections.json", "{ not json");
    PluginProbe::store(plugin).save_blocked = "connections.json cannot be read";
    b.f.requests.clear();
    plugin.page_ctx().sink.queue({mb_ui::plugin::ModbusAction::DeleteConnection{"simulator-client"}});
    mb_ui_test::PluginProbe::action_flow(plugin).apply(b.f.requests);
    ASSERT_TRUE(PluginProbe::settle_saves(plugin, b.f.requests));
    // The unreadable text is still there unchanged, so the user can repair it by hand.
    EXPECT_EQ(hvx_test::read_text(b.folders.data / "connections.json"), "{ not json");
    EXPECT_EQ(mb_ui_test::PluginProbe::store(plugin).connections, before);
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).commands().empty());
}

TEST(ModbusDuplicate, CopiesTheSshSecretsToTheNewId) {
    Bench b;
    mb_engine::SshProfile password{"bastion", 22, "ops", {mb_engine::SshAuth::Password{}}};
    b.add(tcp_connection("tunnel", password));
    hvx_core::MemorySecrets secrets;
    ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("tunnel", false), hvx_core::Secret("pw")));
    PluginProbe::store(*b.plugin).secrets->set(&secrets);
    // The connection was put straight into the store, so the statuses are marked stale and rebuilt
    // before the explorer acts on it.
    PluginProbe::statuses(*b.plugin).mark_dirty();
    mb_ui_test::PluginProbe::refresh_status(*b.plugin);
    mb_ui::explorer::apply(b.plugin->page_ctx(), b.f.requests, {mb_ui::explorer::ExplorerAction::Duplicate{"tunnel"}});
    ASSERT_TRUE(PluginProbe::settle_saves(*b.plugin, b.f.requests));
    EXPECT_EQ(b.toast_titles(), std::vector<std::string>{"Connection duplicated"});
    const auto* copy = mb_ui_test::PluginProbe::store(*b.plugin).saved("line-tunnel-copy");
    ASSERT_TRUE(copy) << "the id comes from the new name";
    ASSERT_EQ(b.jobs.size(), 1u);
    // Run on this thread; the store has been set already, so the job finds it at once. Until this
    // call the copy exists without its password.
    b.jobs[0]();
    const auto copied = secrets.read(mb_ui::plugin::ssh_secret_name("line-tunnel-copy", false));
    // Two checks in one: the read succeeded, and it found a secret.
    ASSERT_TRUE(copied && *copied);
    EXPECT_EQ((*copied)->reveal(), "pw");
    EXPECT_FALSE(*secrets.read(mb_ui::plugin::ssh_secret_name("line-tunnel-copy", true))) << "no passphrase was saved";
}

TEST(ModbusExplorerSaves, ARefusedSaveIsToldAndNeitherTheEngineNorTheSecretsFollow) {
    using A = mb_ui::explorer::ExplorerAction;
    // An action and the toast expected when its save is refused. The three cases add a connection,
    // shrink one and change a setting in one.
    struct Case {
        A action;
        std::string title;
    } cases[] = {
        {{A::Duplicate{"tunnel"}}, "Connection not duplicated"},
        {{A::RemoveDevice{"tunnel", 7}}, "unit 7 not removed"},
        {{A::SetPolling{"tunnel", false, 7}}, "Polling not saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Bench b;
        b.add(tcp_connection("tunnel", mb_engine::SshProfile{"bastion", 22, "ops", {mb_engine::SshAuth::Password{}}}));
        hvx_core::MemorySecrets secrets;
        ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("tunnel", false), hvx_core::Secret("pw")));
        PluginProbe::store(*b.plugin).secrets->set(&secrets);
        PluginProbe::statuses(*b.plugin).mark_dirty();
        mb_ui_test::PluginProbe::refresh_status(*b.plugin);
        // Blocked only after the setup, so that the connection itself could still be added.
        PluginProbe::store(*b.plugin).save_blocked = "connections.json cannot be read";
        b.take_commands();
        const auto ids = [&] {
            std::vector<std::string> out;
            for (const auto& saved : mb_ui_test::PluginProbe::store(*b.plugin).connections) out.push_back(saved.id);
            return out;
        };
        const auto before = ids();
        // The id list catches an added copy; the full copy of the connections also catches a
        // device removed or a polling switch changed in place.
        const auto saved = mb_ui_test::PluginProbe::store(*b.plugin).connections;

        mb_ui::explorer::apply(b.plugin->page_ctx(), b.f.requests, c.action);
        ASSERT_TRUE(PluginProbe::settle_saves(*b.plugin, b.f.requests));
        EXPECT_EQ(b.toast_titles(), std::vector<std::string>{c.title});
        const auto toasts = b.requests_of<halvex::request::ShowToast>();
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].body, "connections.json cannot be read") << "the store's own words";
        EXPECT_TRUE(b.take_commands().empty()) << "the engine keeps what is saved";
        EXPECT_TRUE(b.jobs.empty()) << "no secret is copied";
        EXPECT_EQ(ids(), before) << "no copy is listed";
        EXPECT_EQ(mb_ui_test::PluginProbe::store(*b.plugin).connections, saved) << "the views keep showing what the file holds";

        // The next save that goes through writes the list without the refused change.
        PluginProbe::store(*b.plugin).save_blocked.reset();
        mb_ui::explorer::apply(b.plugin->page_ctx(), b.f.requests, {A::Duplicate{"tunnel"}});
        ASSERT_TRUE(PluginProbe::settle_saves(*b.plugin, b.f.requests));
        ASSERT_TRUE(mb_ui_test::PluginProbe::store(*b.plugin).saved("line-tunnel-copy"));
        const auto reread = mb_ui::store::ConnectionStore::load(b.folders.data, b.folders.maps, b.folders.recordings);
        const auto on_disk = std::find_if(reread.connections.begin(), reread.connections.end(),
                                          [](const auto& p) { return p.id == "tunnel"; });
        ASSERT_NE(on_disk, reread.connections.end());
        // Compares with a freshly built profile: unit 7 is still listed after the refused removal,
        // and its polling setting is as it was after the refused switch.
        EXPECT_EQ(on_disk->devices, tcp_connection("tunnel").devices);
    }
}

}  // namespace
