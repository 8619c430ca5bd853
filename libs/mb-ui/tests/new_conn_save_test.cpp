// Saving the connection dialog: profiles through the form and back, the clamps of typed numbers,
// the SSH secrets written and removed in an in-memory store (never in "connections.json"), the
// save refusals, a save held by a locked keyring, a saved colour with blanks around it, the
// transport switch and the hint markup.
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/save.hpp>
#include <mb_ui/connection_dialog/test_run.hpp>
#include <mb_ui/connection_dialog/transport.hpp>
#include <mb_ui/connection_dialog/widgets.hpp>
#include "engine_wakes.hpp"
#include "locked_keyring.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using mb_ui_test::PluginProbe;

namespace {

using mb_ui::connection_dialog::ConnectionForm;
using mb_ui::connection_dialog::NewConnDialog;
using mb_ui::connection_dialog::SecretOp;
using namespace mb_engine;

// Ids with their shown names. A form holds the name and a profile holds the id, so the conversions
// in both directions need this list.
const mb_ui::connection_dialog::SiteList sites = {{"bench", "Bench"}, {"cold", "Cold storage plant"}};

// A profile with a value in each field that the form has to carry. A field that got lost on the
// way would come back as a default and break the comparison in the round trip. It has two devices,
// although the form can only describe one new device, so the existing ones must pass through
// untouched.
ConnectionProfile base(std::string id, TransportProfile transport) {
    ConnectionProfile p;
    p.id = std::move(id);
    p.name = "Line " + p.id;
    p.site = "cold";
    p.color = "#B4448F";
    p.transport = std::move(transport);
    p.timeout_ms = 750;
    p.interval_ms = 2000;
    p.inter_frame_us = 2500;
    p.live_plant = true;
    p.readback = false;
    p.max_per_read = 100;
    p.retries = 7;
    p.notation = mb_core::Notation::Modicon;
    p.devices = {DeviceProfile{"Pump", "pump.mbmap.json", 500, false, 3}, DeviceProfile{"Valve", "", std::nullopt, true, 9}};
    return p;
}

TEST(ConnectionSave, ProfilesSurviveTheFormAndBack) {
    // One setting outside the framing presets and one with odd parity and two stop bits, so the
    // round trip does not depend on the preset list.
    const mb_core::LineSettings seven_even{9600, 7, mb_core::Parity::Even, 1};
    const mb_core::LineSettings odd_two{38400, 8, mb_core::Parity::Odd, 2};
    auto tcp = base("tcp", {TcpTransport{"plc-01", 1502, SshProfile{"bastion", 2222, "eng", SshAuth{SshAuth::Key{"~/.ssh/id_ed25519"}}}}});
    tcp.inter_frame_us.reset();  // a TCP connection has no line gap
    // One profile for each transport. Between them they cover a tunnel with a key, a tunnel with a
    // password, and transports without a tunnel.
    const std::vector<ConnectionProfile> profiles = {
        base("rtu", {RtuTransport{"/dev/serial/by-id/usb-FTDI-if00", seven_even, true}}),
        tcp,
        base("rot", {RtuOverTcpTransport{"gw", 4001, SshProfile{"b", 22, "u", SshAuth{SshAuth::Password{}}}, odd_two}}),
        base("sim", {SimulatorTransport{"cold-room.mbmap.json", 10, "127.0.0.1:5020", true, seven_even}}),
    };
    for (const auto& p : profiles) {
        const ConnectionForm form = mb_ui::connection_dialog::form_from_profile(p, sites);
        // The whole profile is compared, so a field added later is covered as soon as it takes
        // part in the equality. The map list is empty here, and the devices still keep the map
        // files they name.
        EXPECT_EQ(mb_ui::connection_dialog::profile_from_form(form, p.id, sites, {}), p) << p.id;
    }
    // The saved secrets are known to be there, never copied into the form.
    const ConnectionForm f = mb_ui::connection_dialog::form_from_profile(profiles[2], sites);
    // The form is built from the profile and the site list alone, with no secret store at hand, so
    // the flag follows from the tunnel's password method.
    EXPECT_TRUE(f.ssh.password_saved);
    EXPECT_TRUE(f.ssh.password.empty());
}

TEST(ConnectionSave, TypedNumbersAndTextsAreClampedOrDefaulted) {
    using mb_ui::connection_dialog::max_per_read_of;
    using mb_ui::connection_dialog::port_or;
    // Numbers are clamped to 1 to 125: "0" gives 1 and "200" gives 125. Text that is no number
    // gives 64, and so does "70000", which does not fit 16 bits and is therefore not clamped to
    // 125. Blanks around the number and a leading plus are accepted.
    for (const auto& [text, want] : std::vector<std::pair<std::string, std::uint16_t>>{
             {"", 64}, {"abc", 64}, {"0", 1}, {"200", 125}, {" 7 ", 7}, {"+9", 9}, {"70000", 64}, {"125", 125}})
        EXPECT_EQ(max_per_read_of(text), want) << text;
    // Ports are not clamped. A text that is no 16-bit number gives the fallback, so "65536"
    // becomes 22, while "0" is a readable number and passes.
    for (const auto& [text, want] : std::vector<std::pair<std::string, std::uint16_t>>{
             {"", 22}, {"x", 22}, {"65535", 65535}, {"65536", 22}, {" 0 ", 0}, {"-1", 22}})
        EXPECT_EQ(port_or(text, 22), want) << text;
    // A site's name matches in any case and gives its id. An id matches only as written, so "Cold"
    // is neither and is kept as a new site value. Blank text falls back to "bench".
    for (const auto& [text, want] : std::vector<std::pair<std::string, std::string>>{
             {"", "bench"}, {"  ", "bench"}, {"cold STORAGE plant", "cold"}, {"cold", "cold"}, {" zeta ", "zeta"}, {"Cold", "Cold"}})
        EXPECT_EQ(mb_ui::connection_dialog::site_key(text, sites), want) << text;
    ConnectionForm bad_line;
    // An unreadable framing discards the line settings as a whole: the chosen 4800 baud is lost
    // too, and 19200 8E1 comes out.
    bad_line.framing = "9X9";
    bad_line.baud = 4800;
    EXPECT_EQ(mb_ui::connection_dialog::line_of(bad_line), (mb_core::LineSettings{19200, 8, mb_core::Parity::Even, 1}));
    EXPECT_EQ(mb_ui::connection_dialog::colour_text(ConnectionForm{}.colour), "#3574F0");
}

// The unit text decides whether there is a device at all: empty, 0 and non-numbers give none. The
// device's name is the typed one without its blanks, else the title of the map, else "Unit" with
// the number.
TEST(ConnectionSave, ANewConnectionGetsAtMostOneDevice) {
    auto map = std::make_shared<mb_core::Map>();
    map->title = "Cold room controller";
    // A map that exists but has no title, for the case that falls back to "Unit 7".
    auto untitled = std::make_shared<mb_core::Map>();
    const std::map<std::string, mb_ui::store::MapEntry> maps = {{"cold.mbmap.json", map}, {"blank.mbmap.json", untitled}};
    struct Case {
        std::string units, map, name;
        std::optional<DeviceProfile> want;
    };
    // The last case names a map that is not in the list. The device keeps the reference, and the
    // typed name makes the missing title irrelevant.
    for (const auto& c : std::vector<Case>{
             {"", "cold.mbmap.json", "", std::nullopt},
             {"0", "cold.mbmap.json", "", std::nullopt},
             {"x", "cold.mbmap.json", "", std::nullopt},
             {"7", "blank.mbmap.json", "", DeviceProfile{"Unit 7", "blank.mbmap.json", std::nullopt, true, 7}},
             {"+12", "cold.mbmap.json", "", DeviceProfile{"Cold room controller", "cold.mbmap.json", std::nullopt, true, 12}},
             {"5", "gone.mbmap.json", " Pump ", DeviceProfile{"Pump", "gone.mbmap.json", std::nullopt, true, 5}},
         }) {
        // The form gets no id, so it describes a new connection and its unit fields are used.
        ConnectionForm f;
        f.name = "x";
        f.serial_path = "/dev/ttyS0";
        f.new_units = c.units;
        f.map_file = c.map;
        f.device_name = c.name;
        const auto p = mb_ui::connection_dialog::profile_from_form(f, "x", sites, maps);
        if (c.want) EXPECT_EQ(p.devices, std::vector<DeviceProfile>{*c.want}) << c.units;
        else EXPECT_TRUE(p.devices.empty()) << c.units;
    }
}

// An operation is a pair: whether to write or to erase, then whether it concerns the passphrase or
// the password. So {true, false} stores the password and {false, true} erases the passphrase.
TEST(ConnectionSave, SecretOperationsFollowTheTunnelAndTheMethod) {
    ConnectionForm f;
    f.id = "plc";
    f.transport_choice = mb_ui::connection_dialog::TransportKind::ModbusTcp;
    f.ssh.enabled = true;
    // Both secrets are marked as saved at first, so that switching the method or the tunnel has
    // something to remove.
    f.ssh.password_saved = true;
    f.ssh.passphrase_saved = true;
    f.ssh.password = "pw";
    EXPECT_EQ(mb_ui::connection_dialog::secret_ops(f), (std::vector<SecretOp>{{true, false}, {false, true}}));
    f.ssh.password.clear();
    EXPECT_EQ(mb_ui::connection_dialog::secret_ops(f), (std::vector<SecretOp>{{false, true}})) << "a blank password keeps the saved one";
    // With the key method the roles swap: the typed passphrase is stored and the saved password is
    // erased.
    f.ssh.key_method = true;
    f.ssh.passphrase = "pp";
    EXPECT_EQ(mb_ui::connection_dialog::secret_ops(f), (std::vector<SecretOp>{{true, true}, {false, false}}));
    f.ssh.enabled = false;
    // With the tunnel off both saved secrets go, and the passphrase still typed in the form is not
    // stored.
    EXPECT_EQ(mb_ui::connection_dialog::secret_ops(f), (std::vector<SecretOp>{{false, false}, {false, true}}));
    f.ssh.password_saved = false;
    // No erase is issued for a password that was not saved.
    EXPECT_EQ(mb_ui::connection_dialog::secret_ops(f), (std::vector<SecretOp>{{false, true}}));
    f.transport_choice = mb_ui::connection_dialog::TransportKind::SerialRtu;
    f.ssh.enabled = true;
    EXPECT_EQ(mb_ui::connection_dialog::secret_ops(f), (std::vector<SecretOp>{{false, true}})) << "a serial line has no tunnel";
}

// A store that refuses writes.
struct RefusingSecrets final : hvx_core::SecretStore {
    void fmt(std::string& out) const override { out += "RefusingSecrets"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view) override { return std::nullopt; }
    hvx_core::Status write(std::string_view, const hvx_core::Secret&) override { return hvx_core::fail("keyring locked"); }
    // Erasing succeeds, so a save fails here only through an operation that writes.
    hvx_core::Status erase(std::string_view) override { return {}; }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }
};

// A plug-in without an engine whose secrets worker runs each job at once, inside the press.
std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin_with_inline_secrets(const hvx_test::TempDir& dir) {
    mb_ui::plugin::PluginOptions o;
    o.start_engine = false;
    // Reports the port scan as started without running it, so no real ports are looked at.
    o.spawn_scan = [](std::function<void()>) { return true; };
    // The job runs to its end before the call returns, so a refused secret is already known when
    // save() returns. Returning true says that the worker was started.
    o.spawn_secrets = [](std::function<void()> job) {
        job();
        return true;
    };
    return std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(dir), o);
}

// Lets a test call save() on a dialog object of its own, without a window. Secrets go to the
// in-memory store, where the test can look them up, and the connections file goes to the temporary
// folder.
struct SaveFixture : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = plugin_with_inline_secrets(dir);
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();  // what the dialog reads and writes through
    hvx_core::MemorySecrets secrets;

    void SetUp() override { mb_ui_test::PluginProbe::store(*plugin).secrets->set(&secrets); }
    // A press of Save (or Save and connect), then the frames until its write ended: true when saved.
    bool save_now(NewConnDialog& d, bool connect) {
        mb_ui::connection_dialog::save(d, view, connect);
        // A failure here is recorded without leaving the function, because the asserting form
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(PluginProbe::settle_saves(*plugin));
        return mb_ui::connection_dialog::finish_save(d, view);
    }

    // Static, so the keyring test below can call it too, although that test does not run on this
    // fixture.
    static ConnectionForm tunnelled(std::string name) {
        ConnectionForm f;
        f.name = std::move(name);
        f.transport_choice = mb_ui::connection_dialog::TransportKind::ModbusTcp;
        f.host = "plc-01";
        f.port = "502";
        f.new_units = "1";
        // The tunnel is on with the password method and a password typed. No key path and no
        // passphrase are given, and nothing is marked as saved.
        f.ssh = {true, "bastion", "22", "eng", false, "", "s3cret-pw", "", false, false};
        return f;
    }
    // A failed read and a missing entry both give no value, so a test that expects none cannot
    // tell the two apart.
    std::optional<std::string> secret(const std::string& id, bool passphrase) {
        auto got = secrets.read(mb_ui::plugin::ssh_secret_name(id, passphrase));
        if (!got || !*got) return std::nullopt;
        return std::string((*got)->reveal());
    }
};

TEST_F(SaveFixture, SecretsGoToTheStoreAndNeverIntoTheFile) {
    // A secret left behind by a deleted connection whose id the new one takes.
    ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("cold-rooms-line-b", true), hvx_core::Secret("stale")));
    // The id is made from the name in small letters, and the comma with the blank after it becomes
    // a single dash. That gives the id under which the stale passphrase was stored above.
    NewConnDialog d = NewConnDialog::open(tunnelled("Cold rooms, line B"));
    ASSERT_TRUE(save_now(d, false));
    EXPECT_EQ(secret("cold-rooms-line-b", false), "s3cret-pw");
    EXPECT_EQ(secret("cold-rooms-line-b", true), std::nullopt) << "the new connection does not inherit a stale passphrase";
    // The file is read back from disk, since the rule is about what gets written there. Finding
    // the id first makes sure that the file does hold the new connection.
    const std::string file = hvx_test::read_text(mb_ui_test::PluginProbe::store(*plugin).connections_file());
    EXPECT_NE(file.find("cold-rooms-line-b"), std::string::npos);
    EXPECT_EQ(file.find("s3cret-pw"), std::string::npos);
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Connection saved");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, "Cold rooms, line B \u00B7 TCP \u00B7 plc-01:502 via bastion");

    // The same name again gets its own id; then the first is edited: key with a passphrase.
    NewConnDialog again = NewConnDialog::open(tunnelled("Cold rooms, line B"));
    ASSERT_TRUE(save_now(again, false));
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms-line-b-2"));
    NewConnDialog edit = NewConnDialog::open(mb_ui::connection_dialog::form_from_profile(*mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms-line-b"), mb_ui_test::PluginProbe::host(*plugin).known_sites()));
    edit.form.name = "Renamed";
    // Switching from password to key must do two things to the stored secrets: add the passphrase
    // and remove the password of the first save.
    edit.form.ssh.key_method = true;
    edit.form.ssh.key_path = "~/.ssh/id";
    edit.form.ssh.passphrase = "pass-phrase";
    // Saved with connect set: the toast then says "Connecting", and the action that opens the
    // connection is queued as the last one.
    ASSERT_TRUE(save_now(edit, true));
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms-line-b")->name, "Renamed") << "an edit keeps the id";
    EXPECT_EQ(secret("cold-rooms-line-b", true), "pass-phrase");
    EXPECT_EQ(secret("cold-rooms-line-b", false), std::nullopt);
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Connecting");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().actions().back(), (mb_ui::plugin::ModbusAction{mb_ui::plugin::ModbusAction::OpenConnection{"cold-rooms-line-b"}}));

    // The tunnel turned off removes what is saved.
    NewConnDialog off = NewConnDialog::open(mb_ui::connection_dialog::form_from_profile(*mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms-line-b"), mb_ui_test::PluginProbe::host(*plugin).known_sites()));
    // The form still says which secret was saved, and that is how the save knows what to erase
    // once the tunnel is off.
    off.form.ssh.enabled = false;
    ASSERT_TRUE(save_now(off, false));
    EXPECT_EQ(secret("cold-rooms-line-b", true), std::nullopt);
    EXPECT_EQ(hvx_test::read_text(mb_ui_test::PluginProbe::store(*plugin).connections_file()).find("pass-phrase"), std::string::npos);
}

// A colour saved with blanks around it is the colour the dialog opens with, so saving the edit
// keeps it instead of putting the accent in its place.
TEST_F(SaveFixture, AColourWithBlanksAroundItSurvivesAnEdit) {
    auto pump = base("pump-a", {TcpTransport{"10.0.0.7", 502, std::nullopt}});
    pump.color = " #4FA25A ";
    // Written into the store directly, so that the blanks reach the saved profile without passing
    // through the form.
    ASSERT_TRUE(PluginProbe::store(*plugin).upsert(pump));
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
    plugin->open_connection(f.ctx, "pump-a");
    harness.frame(draw);
    harness.frame(draw);
    // Save is pressed with nothing edited, so a changed colour could come only from the way
    // through the form.
    harness.click(harness.rect("Save").centre(), draw);
    ASSERT_TRUE(PluginProbe::settle_saves(*plugin));
    harness.frame(draw);
    ASSERT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).connection) << "the save went through";
    const std::string file = hvx_test::read_text(mb_ui_test::PluginProbe::store(*plugin).connections_file());
    // The colour is written without its blanks. Had the form not understood it, the accent would
    // stand here.
    EXPECT_NE(file.find("\"color\": \"#4FA25A\""), std::string::npos) << file;
}

TEST_F(SaveFixture, RefusalsKeepTheDialogOpenAndSaveNothing) {
    RefusingSecrets refusing;
    // The store's own cell is exchanged for one whose writes fail. The number of connections is
    // taken before the save, to show that nothing was added.
    auto cell = std::make_shared<hvx_core::SecretCell>();
    cell->set(&refusing);
    PluginProbe::store(*plugin).secrets = cell;
    const auto before = mb_ui_test::PluginProbe::store(*plugin).connections.size();
    NewConnDialog d = NewConnDialog::open(tunnelled("Edge"));
    // save() itself returns false, as the secrets job has already run and failed inside the call.
    EXPECT_FALSE(mb_ui::connection_dialog::save(d, view, false));
    EXPECT_EQ(d.save_error, "Could not save the SSH secret: keyring locked");
    // The dialog turns to the page with the field that caused the refusal.
    EXPECT_EQ(d.section, mb_ui::connection_dialog::Section::SshTunnel);
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).connections.size(), before);

    // A serial port the last test could not open for lack of permission: connecting is refused, saving is not.
    ConnectionForm serial;
    serial.name = "Bus";
    serial.serial_path = "/dev/ttyUSB7";
    NewConnDialog s = NewConnDialog::open(serial);
    // The outcome of a test is put in by hand. Its last flag stands for the missing permission,
    // which is what makes the connect refuse.
    s.test.state = mb_ui::connection_dialog::TestRun::Done{mb_ui::connection_dialog::TestOutcome{"Permission denied opening ttyUSB7", "", false, true}};
    EXPECT_FALSE(mb_ui::connection_dialog::save(s, view, true));
    const auto* done = std::get_if<mb_ui::connection_dialog::TestRun::Done>(&s.test.state);
    ASSERT_TRUE(done);
    // The refusal replaces the summary by one with the full path of the port, where the planted
    // one had "ttyUSB7" alone.
    EXPECT_EQ(done->outcome.summary, "Permission denied opening /dev/ttyUSB7");
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).connections.size(), before);
    // The same dialog saves once connecting is not asked for, and the toast reminds the user of
    // the access still to be fixed.
    EXPECT_TRUE(save_now(s, false));
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, "Bus \u00B7 fix /dev/ttyUSB7 access before connecting");

    // No port chosen yet is no refusal: the checks look at the name, the unit and the largest read.
    serial.name = "No port";
    serial.serial_path = "";
    NewConnDialog empty = NewConnDialog::open(serial);
    EXPECT_TRUE(save_now(empty, false));
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("no-port"));
}

// A field that still holds the default of the old transport takes the default of the new one, and
// a typed value stays. The steps go from a serial line to TCP, to RTU over TCP, back to serial and
// to TCP again.
TEST(ConnectionForm, TransportSwitchMovesTheDefaultsAlong) {
    NewConnDialog d = NewConnDialog::open(ConnectionForm{});
    // 300 counts as the serial default for the timeout, so the switch to TCP replaces it with
    // 1000.
    d.form.timeout_ms = 300;
    // A message left from an earlier check, to show that a switch clears the messages.
    d.messages.push_back({mb_ui::connection_dialog::FieldId::Name, "Give the connection a name."});
    mb_ui::connection_dialog::switch_transport(d, mb_ui::connection_dialog::TransportKind::ModbusTcp);
    EXPECT_EQ(d.form.port, "502");
    EXPECT_EQ(d.form.timeout_ms, 1000u);
    EXPECT_EQ(d.form.new_units, "1");
    EXPECT_TRUE(d.messages.empty());
    mb_ui::connection_dialog::switch_transport(d, mb_ui::connection_dialog::TransportKind::RtuOverTcp);
    EXPECT_EQ(d.form.port, "4001");
    EXPECT_EQ(d.form.timeout_ms, 500u);
    mb_ui::connection_dialog::switch_transport(d, mb_ui::connection_dialog::TransportKind::SerialRtu);
    EXPECT_EQ(d.form.port, "");
    EXPECT_EQ(d.form.new_units, "10");
    // Neither 1502 nor 750 is a default, so both must survive the next switch. The port is kept
    // even though it was typed while the serial line was chosen.
    d.form.port = "1502";
    d.form.timeout_ms = 750;
    mb_ui::connection_dialog::switch_transport(d, mb_ui::connection_dialog::TransportKind::ModbusTcp);
    EXPECT_EQ(d.form.port, "1502");
    EXPECT_EQ(d.form.timeout_ms, 750u);
}

TEST(ConnectionForm, GapLabelsAndHintMarkup) {
    // A character in 8E1 takes 11 bits: start, eight data, parity and stop. So 3.5 characters are
    // 38.5 bits, which last 4.01 ms at 9600 baud and print as "4.0". A rate of 0 is treated as 1
    // to avoid dividing by zero, hence 38500.0 ms.
    EXPECT_EQ(mb_ui::connection_dialog::auto_gap_label(9600, "8E1"), "t3.5 (auto: 4.0 ms at 9600 8E1, 1.75 ms above 19200)");
    EXPECT_EQ(mb_ui::connection_dialog::auto_gap_label(0, "8E1"), "t3.5 (auto: 38500.0 ms at 0 8E1, 1.75 ms above 19200)");
    EXPECT_EQ(mb_ui::connection_dialog::auto_gap_label(38400, "8E1"), "t3.5 (auto: 1.75 ms, fixed above 19200)");
    // The gap is given in microseconds. Whole milliseconds print without decimals and others with
    // two.
    EXPECT_EQ(mb_ui::connection_dialog::fixed_gap_label(2500), "2.50 ms");
    EXPECT_EQ(mb_ui::connection_dialog::fixed_gap_label(3000), "3 ms");
    const tessel_ui::Colour plain = tessel_ui::Colour::rgb(0x111111), strong = tessel_ui::Colour::rgb(0xEEEEEE);
    // The text splits into six pieces: "Use ", the code, " or ", the bold word, " * star " and
    // "open". A single asterisk is ordinary text, and code uses a monospace font half a point
    // larger than the 12 asked for.
    const auto job = mb_ui::connection_dialog::hint_text("Use `/dev/**x**` or **bold** * star `open", 12, plain, strong, 300);
    EXPECT_EQ(job.text, "Use /dev/**x** or bold * star open");
    ASSERT_EQ(job.sections.size(), 6u);
    EXPECT_EQ(job.sections[1].format.font, tessel_ui::FontId::monospace(12.5f)) << "asterisks inside code are code";
    EXPECT_EQ(job.sections[3].format.colour, strong);
    EXPECT_EQ(job.sections[5].format.font, tessel_ui::FontId::monospace(12.5f)) << "an unclosed backtick runs to the end";
}

}  // namespace

namespace {

// Keeps the names of the threads a test asked for, and runs none of them.
struct Spawns {
    std::vector<std::string> names;
    // Looked at each time a worker is asked for, so a test can begin to refuse after some have
    // been accepted.
    bool refuse = false;
    mb_ui::connection_dialog::TestSpawner spawner() {
        // The callback points back to this object, which therefore has to outlive the spawner. The
        // job is left unnamed and dropped, so a test that was started stays in the Running state.
        return [this](std::string_view name, std::function<void()>, std::string& error) {
            if (refuse) {
                error = "Resource temporarily unavailable";
                return false;
            }
            names.emplace_back(name);
            return true;
        };
    }
};

// Follows the dialog's test through its states without a network. The number of recorded names
// shows when a worker was asked for, and the outcomes a worker would deliver are set by hand.
TEST_F(SaveFixture, TestsStartTheirWorkerAndABastionKeyIsTrustedOnlyOnRequest) {
    Spawns spawns;
    NewConnDialog d = NewConnDialog::open(tunnelled(""));
    // The form is complete except for its name, so the check fails on that and the dialog turns to
    // the General page, where the name is.
    mb_ui::connection_dialog::start_test(d, view, spawns.spawner());
    EXPECT_TRUE(spawns.names.empty()) << "a form that fails its checks starts nothing";
    EXPECT_EQ(d.section, mb_ui::connection_dialog::Section::General);

    d.form.name = "Edge";
    mb_ui::connection_dialog::start_test(d, view, spawns.spawner());
    // The thread's name shows which test was chosen: with the tunnel on it is the one through SSH.
    ASSERT_EQ(spawns.names, std::vector<std::string>{"mb-test-ssh"});
    const auto* running = std::get_if<mb_ui::connection_dialog::TestRun::Running>(&d.test.state);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->label, "Connecting through bastion\u2026");

    // The worker met a key it does not know: nothing is trusted until the user says so.
    mb_ui::connection_dialog::TestOutcome seen{"New host key for bastion:22", "SHA256:abc", false, false};
    seen.new_key = mb_ui::connection_dialog::NewHostKey{"bastion:22", "SHA256:abc"};
    d.test.state = mb_ui::connection_dialog::TestRun::Done{seen};
    EXPECT_FALSE(d.accepted_key);
    // Accepting takes the key from the outcome that is shown, so the state must still be Done with
    // a new key when this is called.
    mb_ui::connection_dialog::accept_shown_key(d, view, spawns.spawner());
    EXPECT_EQ(d.accepted_key, seen.new_key);
    EXPECT_EQ(spawns.names.size(), 2u) << "accepting runs the test again, which pins the key";

    // A simulator is answered at once without a worker, so the count of names stays at two.
    d.form.transport_choice = mb_ui::connection_dialog::TransportKind::Simulator;
    mb_ui::connection_dialog::start_test(d, view, spawns.spawner());
    const auto* done = std::get_if<mb_ui::connection_dialog::TestRun::Done>(&d.test.state);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->outcome.summary, "Serving");
    EXPECT_EQ(spawns.names.size(), 2u);

    d.form.transport_choice = mb_ui::connection_dialog::TransportKind::ModbusTcp;
    spawns.refuse = true;
    mb_ui::connection_dialog::start_test(d, view, spawns.spawner());
    // The pointer is fetched again because starting a test replaces the state it pointed into.
    done = std::get_if<mb_ui::connection_dialog::TestRun::Done>(&d.test.state);
    ASSERT_TRUE(done);
    // The spawner's error text becomes the detail under a fixed summary, so a refused thread ends
    // the test instead of leaving it running.
    EXPECT_EQ(done->outcome, (mb_ui::connection_dialog::TestOutcome{"Could not start the test", "Resource temporarily unavailable", false, false}));
}

// Save of a connection with a typed SSH password while the keyring waits for its unlock prompt:
// the window goes on drawing, the dialog says it is saving and cannot be left, and the answer on a
// later frame either saves the connection or shows the keyring's refusal.
TEST(ConnectionSaveKeyring, ALockedKeyringHoldsTheSaveButNeverTheWindow) {
    using namespace std::chrono_literals;
    // No refusal means that the keyring gets unlocked. Otherwise the text is the reason it gives
    // for failing.
    struct Case {
        std::optional<std::string> refusal;
    };
    for (const Case& c : {Case{std::nullopt}, Case{"the unlock prompt was dismissed"}}) {
        SCOPED_TRACE(c.refusal.value_or("unlocked"));
        hvx_test::TempDir dir;
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        // The port scan is reported as started but not run. No replacement is set for the secrets
        // worker, because this test is about the save waiting on another thread.
        o.spawn_scan = [](std::function<void()>) { return true; };
        auto plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(dir), o);  // the real "mb-secrets" worker
        // Shared between the test, which answers the prompt, and the plugin's store, whose worker
        // waits for that answer.
        auto keyring = std::make_shared<mb_ui_test::LockedKeyring>();
        mb_ui_test::PluginProbe::store(*plugin).secrets->set(keyring);
        tessel_ui::testing::Harness h;
        halvex_test::CtxFixture f;
        const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
        PluginProbe::dialogs(*plugin).connection = NewConnDialog::open(SaveFixture::tunnelled("Cold rooms"));
        h.frame(draw);
        h.frame(draw);

        // Looked up before the second thread starts, so the harness is not read from two threads
        // at once.
        const tessel_ui::Rect save = h.rect("Save");
        // The press runs on a thread of its own, so that a save which blocks the window makes the
        // test fail instead of hanging it.
        auto press = std::async(std::launch::async, [&] { h.click(save.centre(), draw); });
        const bool returned = press.wait_for(1s) == std::future_status::ready;
        // If the press is stuck, answering the keyring releases it. Otherwise get() would wait
        // without end and the assertion after it would not be reached.
        if (!returned) keyring->answer(c.refusal);
        press.get();
        ASSERT_TRUE(returned) << "the press waited for the keyring on the window's thread";
        ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection) << "the dialog stays open while it saves";
        h.frame(draw);
        EXPECT_NE(h.text_in(h.rect("nc-test-status")).find("Saving\u2026"), std::string::npos);
        // A button that senses only hovering takes no click, so the save cannot be started twice.
        EXPECT_EQ(h.item("Save")->sense, tessel_ui::Sense::Hover) << "a second press waits too";
        h.press_key(tessel_ui::Key::Escape);
        h.frame(draw);
        h.click(h.rect("Cancel").centre(), draw);
        ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection) << "neither Escape nor Cancel leaves a save half-way";
        // The connection is not in the store while its secret is still waiting. The secret comes
        // first, so a refusal leaves no connection without its password.
        EXPECT_FALSE(mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms"));

        // From here the worker can finish. Its result is taken up by a later frame, which is why
        // the loop below goes on drawing.
        keyring->answer(c.refusal);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The loop ends when the dialog has closed, when it shows an error, or after ten seconds.
        // The checks below then tell these endings apart.
        while (mb_ui_test::PluginProbe::dialogs(*plugin).connection && !mb_ui_test::PluginProbe::dialogs(*plugin).connection->save_error && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            h.frame(draw);
        }
        if (!c.refusal) {
            EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).connection) << "a stored secret saves the connection and closes the dialog";
            EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms"));
            // The entry is read from the keyring itself, under the name made from the connection's
            // id and the kind of secret.
            EXPECT_EQ(keyring->entry(mb_ui::plugin::ssh_secret_name("cold-rooms", false)), "s3cret-pw");
            EXPECT_EQ(mb_ui_test::toast_titles(f.requests), std::vector<std::string>{"Connection saved"});
        } else {
            // After a refusal the dialog stays open with its form, shows the keyring's reason and
            // turns to the page with the password.
            ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
            EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->save_error, "Could not save the SSH secret: the unlock prompt was dismissed");
            EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->section, mb_ui::connection_dialog::Section::SshTunnel);
            EXPECT_FALSE(mb_ui_test::PluginProbe::store(*plugin).saved("cold-rooms"));
            EXPECT_EQ(h.item("Save")->sense, tessel_ui::Sense::Click) << "the user may press Save again";
        }
    }
}

}  // namespace
