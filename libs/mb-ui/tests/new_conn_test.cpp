// The connection dialog's skeleton: the checks as a table of forms and their messages in order,
// the side column's tabs and dots, the first port scan and the workers' answers, and the window
// in a harness frame through the plug-in's dialog layer.
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/connection_dialog/sections.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_ui::connection_dialog::ConnectionForm;
using mb_ui::connection_dialog::FieldId;
using mb_ui::connection_dialog::FieldMessage;
using mb_ui::connection_dialog::NewConnDialog;
using mb_ui::connection_dialog::Section;

// Adjacent literals are joined, so this is one string with an en dash: "Port is 1–65535." The
// tests compare whole texts, so a change of wording in the checks must be repeated here.
constexpr std::string_view port_msg = "Port is 1\u2013" "65535.";
// Expected for more than the range it names: unit 300 gets this message too, and so does 255 on
// any transport tried here except Modbus TCP, where 255 passes.
constexpr std::string_view reserved = "248\u2013" "255 are reserved; device addresses are 1\u2013" "247.";
// Expected for text that is no number, and also for 4294967296. That value is one past the largest
// 32-bit number; a parser that wrapped it to 0 would give the broadcast message instead, so the
// case catches silent overflow.
constexpr std::string_view not_unit = "A unit ID is a whole number, 1\u2013" "247.";

// A new Modbus TCP form that passes every check.
ConnectionForm tcp_form() {
    // Number fields are held as the text typed, which lets the cases below try signs, blanks and
    // letters. The SSH part keeps its defaults, and the tests rely on the tunnel being off in
    // them.
    ConnectionForm f;
    f.name = "Line PLC";
    f.transport_choice = mb_ui::connection_dialog::TransportKind::ModbusTcp;
    f.host = "plc-01";
    f.port = "502";
    f.new_units = "1";
    f.max_per_read = "64";
    return f;
}

// Takes the form by value, so the caller's copy is untouched. The key method and the
// saved-password flag are left at their defaults; the cases that need them set them themselves.
ConnectionForm with_ssh(ConnectionForm f) {
    f.ssh.enabled = true;
    f.ssh.host = "bastion.example.com";
    f.ssh.port = "22";
    f.ssh.user = "eng";
    f.ssh.password = "x";
    return f;
}

// Each row edits a passing form and lists every message it should then produce. An empty list
// means the form passes, so one stray message fails the row just as a missing one does.
TEST(ConnectionChecks, FormsAndTheirMessagesInCheckOrder) {
    struct Case {
        std::string what;
        std::function<void(ConnectionForm&)> edit;
        std::vector<FieldMessage> expected;
    };
    // The port rows pin down the parsing: "+502" and "0502" are accepted, while "5 02", "502.0"
    // and a lone "+" are refused. Host text is trimmed at its ends before the search for spaces,
    // so " plc-01 " passes, "plc 01" does not, and "  " counts as empty.
    const std::vector<Case> cases = {
        {"a good TCP form", [](ConnectionForm&) {}, {}},
        {"serial skips host, port and SSH", [](ConnectionForm& f) {
             // The host, port and SSH values set here would each be wrong on a network transport,
             // so an empty result shows that the transport is looked at before these fields. An
             // empty unit list is accepted here as well.
             f.transport_choice = mb_ui::connection_dialog::TransportKind::SerialRtu; f.serial_path = "/dev/ttyUSB0"; f.host = ""; f.port = "x"; f.new_units = ""; f.ssh.enabled = true; f.ssh.host = "a b";
         }, {}},
        {"serial with no port chosen yet", [](ConnectionForm& f) { f.transport_choice = mb_ui::connection_dialog::TransportKind::SerialRtu; f.serial_path = ""; f.new_units = ""; },
         {}},
        {"the simulator skips them too", [](ConnectionForm& f) { f.transport_choice = mb_ui::connection_dialog::TransportKind::Simulator; f.port = ""; }, {}},
        {"blank name", [](ConnectionForm& f) { f.name = " \t"; }, {{FieldId::Name, "Give the connection a name."}}},
        {"host trimmed", [](ConnectionForm& f) { f.host = " plc-01 "; }, {}},
        {"inner space", [](ConnectionForm& f) { f.host = "plc 01"; }, {{FieldId::Host, "No spaces in a host name."}}},
        {"no-break space", [](ConnectionForm& f) { f.host = "plc\u00a001"; }, {{FieldId::Host, "No spaces in a host name."}}},
        {"empty host", [](ConnectionForm& f) { f.host = "  "; }, {{FieldId::Host, "Enter the device's or converter's address."}}},
        {"+502", [](ConnectionForm& f) { f.port = "+502"; }, {}},
        {"0502", [](ConnectionForm& f) { f.port = "0502"; }, {}},
        {"port 0", [](ConnectionForm& f) { f.port = "0"; }, {{FieldId::Port, port_msg}}},
        {"port 65536", [](ConnectionForm& f) { f.port = "65536"; }, {{FieldId::Port, port_msg}}},
        {"port 502.0", [](ConnectionForm& f) { f.port = "502.0"; }, {{FieldId::Port, port_msg}}},
        {"port -502", [](ConnectionForm& f) { f.port = "-502"; }, {{FieldId::Port, port_msg}}},
        {"port 5 02", [](ConnectionForm& f) { f.port = "5 02"; }, {{FieldId::Port, port_msg}}},
        {"port +", [](ConnectionForm& f) { f.port = "+"; }, {{FieldId::Port, port_msg}}},
        {"empty port", [](ConnectionForm& f) { f.port = ""; }, {{FieldId::Port, port_msg}}},
        {"unit 255 on TCP", [](ConnectionForm& f) { f.new_units = "255"; }, {}},
        {"unit 255 on RTU over TCP", [](ConnectionForm& f) { f.transport_choice = mb_ui::connection_dialog::TransportKind::RtuOverTcp; f.new_units = "255"; }, {{FieldId::Unit, reserved}}},
        {"unit 255 on serial", [](ConnectionForm& f) { f.transport_choice = mb_ui::connection_dialog::TransportKind::SerialRtu; f.serial_path = "/dev/ttyS0"; f.new_units = "255"; }, {{FieldId::Unit, reserved}}},
        {"unit 248", [](ConnectionForm& f) { f.new_units = "248"; }, {{FieldId::Unit, reserved}}},
        {"unit 300", [](ConnectionForm& f) { f.new_units = "300"; }, {{FieldId::Unit, reserved}}},
        {"unit abc", [](ConnectionForm& f) { f.new_units = "abc"; }, {{FieldId::Unit, not_unit}}},
        {"unit 2^32", [](ConnectionForm& f) { f.new_units = "4294967296"; }, {{FieldId::Unit, not_unit}}},
        {"unit 0", [](ConnectionForm& f) { f.new_units = "0"; },
         {{FieldId::Unit, "0 is broadcast: it never replies, so it can't be polled as a device."}}},
        {"unit 0 while editing", [](ConnectionForm& f) { f.id = "plc"; f.new_units = "0"; }, {}},
        {"largest read 125", [](ConnectionForm& f) { f.max_per_read = "125"; }, {}},
        {"largest read empty", [](ConnectionForm& f) { f.max_per_read = ""; },
         {{FieldId::MaxPerRead, "1\u2013" "125: a single FC03/FC04 read can't return more than 125 registers."}}},
        {"name, port and largest read, in that order", [](ConnectionForm& f) { f.name = ""; f.port = "x"; f.max_per_read = "200"; },
         {{FieldId::Name, "Give the connection a name."}, {FieldId::Port, port_msg},
          {FieldId::MaxPerRead, "1\u2013" "125: a single FC03/FC04 read can't return more than 125 registers."}}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name in
    // the output tells which one broke.
    for (const auto& c : cases) {
        // A new form for each row keeps one row's edit from leaking into the next.
        ConnectionForm f = tcp_form();
        c.edit(f);
        // Comparing vectors checks order as well as content. The order matters because the first
        // message decides which section the dialog shows.
        EXPECT_EQ(mb_ui::connection_dialog::check_form(f), c.expected) << c.what;
    }
}

// Same table scheme as above, but starting from a form with the tunnel on and a password typed.
TEST(ConnectionChecks, TheSshSectionWithPasswordOrKey) {
    struct Case {
        std::string what;
        std::function<void(ConnectionForm&)> edit;
        std::vector<FieldMessage> expected;
    };
    // Blanks are treated differently by field: a password of three spaces counts as typed, whereas
    // a key path or user name of spaces counts as empty. Trimming the password like the other
    // fields would break the fourth row.
    const std::vector<Case> cases = {
        {"complete", [](ConnectionForm&) {}, {}},
        {"empty password, one saved", [](ConnectionForm& f) { f.ssh.password = ""; f.ssh.password_saved = true; }, {}},
        {"empty password, none saved", [](ConnectionForm& f) { f.ssh.password = ""; },
         {{FieldId::SshPassword, "Enter the SSH password."}}},
        {"a password of spaces is typed", [](ConnectionForm& f) { f.ssh.password = "   "; }, {}},
        {"key path of spaces, no password asked", [](ConnectionForm& f) { f.ssh.key_method = true; f.ssh.key_path = "  "; f.ssh.password = ""; },
         {{FieldId::SshKeyPath, "Enter the path of the private key file."}}},
        {"host, port, user", [](ConnectionForm& f) { f.ssh.host = ""; f.ssh.port = "0"; f.ssh.user = " "; },
         {{FieldId::SshHost, "Enter the SSH server's address."}, {FieldId::SshPort, port_msg},
          {FieldId::SshUser, "Enter the SSH user name."}}},
        {"spaced host", [](ConnectionForm& f) { f.ssh.host = "bastion one"; }, {{FieldId::SshHost, "No spaces in a host name."}}},
        // The unit comes after the SSH checks although its field number is smaller.
        {"unit 0 and no user", [](ConnectionForm& f) { f.new_units = "0"; f.ssh.user = ""; },
         {{FieldId::SshUser, "Enter the SSH user name."},
          {FieldId::Unit, "0 is broadcast: it never replies, so it can't be polled as a device."}}},
        {"tunnel off ignores its fields", [](ConnectionForm& f) { f.ssh.enabled = false; f.ssh.host = ""; }, {}},
    };
    for (const auto& c : cases) {
        // The TCP base matters: on a serial transport the SSH checks are skipped and most rows
        // would yield nothing.
        ConnectionForm f = with_ssh(tcp_form());
        c.edit(f);
        EXPECT_EQ(mb_ui::connection_dialog::check_form(f), c.expected) << c.what;
    }
}

// Two faults in different sections are needed here. With only one, the test could not tell the
// first message's section from that of any other message.
TEST(ConnectionChecks, TheFirstMessageChoosesTheSection) {
    NewConnDialog d = NewConnDialog::open(with_ssh(tcp_form()));
    d.form.new_units = "0";
    d.form.ssh.user = "";
    // The result is false when there are messages. As a side effect the call also moves the
    // dialog: the missing user is reported before unit 0, so the SSH section wins over Endpoint.
    EXPECT_FALSE(mb_ui::connection_dialog::apply_checks(d));
    EXPECT_EQ(d.section, Section::SshTunnel);
    EXPECT_TRUE(mb_ui::connection_dialog::section_has_message(d, Section::SshTunnel));
    // The section not chosen still reports its message, so the user can find the second fault from
    // the side column.
    EXPECT_TRUE(mb_ui::connection_dialog::section_has_message(d, Section::Endpoint));
    EXPECT_FALSE(mb_ui::connection_dialog::section_has_message(d, Section::General));
    d.form.name = "";
    // The unit and user faults are still in the form. The blank name is checked before both, so
    // the selection now jumps to General.
    EXPECT_FALSE(mb_ui::connection_dialog::apply_checks(d));
    EXPECT_EQ(d.section, Section::General);
    EXPECT_EQ(mb_ui::connection_dialog::section_of(FieldId::MaxPerRead), Section::Advanced);
}

// Tab positions depend on the transport: the guards' tab is at index 2 for serial and at index 3
// for TCP, where the SSH tab is inserted before it.
TEST(ConnectionDialog, SectionTabsFollowTheTransportAndTheGuards) {
    ConnectionForm f;
    f.baud = 19200;
    f.framing = "8E1";
    auto tabs = mb_ui::connection_dialog::section_tabs(f);
    // ASSERT, because the lines below index the vector and would read past its end if tabs were
    // missing.
    ASSERT_EQ(tabs.size(), 4u) << "a serial connection has no SSH tunnel";
    EXPECT_EQ(tabs[1].label, "Serial port");
    EXPECT_EQ(tabs[1].subtitle, "19200 8E1");
    EXPECT_EQ(tabs[2].subtitle, "standard");
    f = tcp_form();
    // The blanks around the port must not reach the subtitle, which is expected to be plain "502".
    f.port = " 502 ";
    f.live_plant = true;
    tabs = mb_ui::connection_dialog::section_tabs(f);
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_EQ(tabs[1].label, "Network");
    EXPECT_EQ(tabs[1].subtitle, "502");
    EXPECT_EQ(tabs[2].label, "SSH tunnel");
    EXPECT_EQ(tabs[2].subtitle, "off");
    EXPECT_EQ(tabs[3].subtitle, "live plant");
    // The live-plant mark is still set, so this also checks precedence: with both guards on, the
    // subtitle says "read-only".
    f.read_only = true;
    EXPECT_EQ(mb_ui::connection_dialog::section_tabs(f)[3].subtitle, "read-only");
    f.transport_choice = mb_ui::connection_dialog::TransportKind::Simulator;
    EXPECT_EQ(mb_ui::connection_dialog::section_tabs(f)[1].label, "Endpoints");
}

// Counts the scans started and keeps their bodies, so the test decides when each one answers.
struct Scans {
    // The kept bodies are never run in these tests; only their number is looked at, and replies
    // are sent through channels the test makes itself.
    std::vector<std::function<void()>> started;
    // The returned function captures this object's address, so the object must outlive every
    // spawner taken from it.
    mb_ui::connection_dialog::ScanSpawner spawner() {
        return [this](std::function<void()> body, std::string&) {
            started.push_back(std::move(body));
            // True reports that the worker was started, so the error text is left alone.
            return true;
        };
    }
};

// The dialog starts from a default form, which is serial and has an empty path. Both are needed:
// the first for the scan to start, the second for its answer to be filled in.
TEST(ConnectionDialog, TheFirstVisitOfTheSerialPageScansOnceAndFillsAnEmptyPath) {
    Scans scans;
    NewConnDialog d = NewConnDialog::open(ConnectionForm{});
    EXPECT_TRUE(d.focus_name);
    (void)mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    EXPECT_TRUE(scans.started.empty()) << "the General page does not scan";
    d.section = Section::Endpoint;
    // Polling is what starts the scan, once the port page is the current section. The result is
    // pending because nothing has answered yet.
    auto poll = mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    ASSERT_EQ(scans.started.size(), 1u);
    EXPECT_TRUE(poll.pending);
    d.section = Section::General;
    (void)mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    d.section = Section::Endpoint;
    (void)mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    // The first scan is still unanswered at this point, and leaving the page has neither cancelled
    // nor repeated it.
    EXPECT_EQ(scans.started.size(), 1u) << "returning to the page does not scan again";

    // Answer by hand through a channel the dialog holds, as the worker would.
    auto [tx, rx] = hvx_core::channel<mb_ui::connection_dialog::PortScanReply>();
    // Replaces the receiver the dialog was holding, so the next poll reads what is sent through
    // tx.
    d.port_scan = std::move(rx);
    mb_ui::connection_dialog::SerialPortEntry port;
    // The path and the device differ on purpose: the check below then shows that the form takes
    // the path, not the device name.
    port.path = "/dev/serial/by-id/usb-FTDI-if00";
    port.device = "/dev/ttyUSB0";
    tx.send(std::vector<mb_ui::connection_dialog::SerialPortEntry>{port});
    poll = mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    EXPECT_FALSE(poll.toast) << "only a rescan is announced";
    EXPECT_EQ(d.form.serial_path, port.path);
    // The receiver is dropped once its answer is taken, so later polls do not wait on a finished
    // scan.
    EXPECT_FALSE(d.port_scan);

    // A rescan with a path already typed: announced, the path stays.
    d.form.serial_path = "/dev/ttyS1";
    // This flag is what separates a rescan from the silent first scan: the same kind of reply now
    // yields a toast.
    d.announce_scan = true;
    mb_ui::connection_dialog::start_port_scan(d, scans.spawner());
    auto [tx2, rx2] = hvx_core::channel<mb_ui::connection_dialog::PortScanReply>();
    // Swapped in after the start, since starting a scan sets up the dialog's own receiver and
    // would overwrite this one.
    d.port_scan = std::move(rx2);
    tx2.send(std::vector<mb_ui::connection_dialog::SerialPortEntry>{port});
    poll = mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    // The toast is dereferenced next, so the test must stop here if there is none.
    ASSERT_TRUE(poll.toast);
    EXPECT_EQ((*poll.toast)[0], "Serial ports rescanned");
    EXPECT_EQ((*poll.toast)[1], "1 port found");
    EXPECT_EQ(d.form.serial_path, "/dev/ttyS1");

    // A worker gone without answering, and a thread that could not start.
    auto [tx3, rx3] = hvx_core::channel<mb_ui::connection_dialog::PortScanReply>();
    d.port_scan = std::move(rx3);
    // Destroying the only sender closes the channel without a reply. The poll has to turn that
    // into an error, or the dialog would wait forever.
    tx3.reset();
    (void)mb_ui::connection_dialog::poll_workers(d, scans.spawner());
    EXPECT_EQ(d.scan_error, "Could not list serial ports");
    // A spawner returning false means no thread exists. Its text is shown as the scan error and no
    // receiver may remain, because no reply could ever arrive through it.
    mb_ui::connection_dialog::start_port_scan(d, [](std::function<void()>, std::string& error) {
        error = "Resource temporarily unavailable";
        return false;
    });
    EXPECT_EQ(d.scan_error, "Resource temporarily unavailable");
    EXPECT_FALSE(d.port_scan);
}

TEST(ConnectionDialog, TestAnswersAndAVanishedTestWorker) {
    NewConnDialog d = NewConnDialog::open(ConnectionForm{});
    auto [tx, rx] = hvx_core::channel<mb_ui::connection_dialog::TestOutcome>();
    // The running state owns the receiver, so replacing the state also ends the wait for that
    // worker.
    d.test.state = mb_ui::connection_dialog::TestRun::Running{std::move(rx), "Opening the port…"};
    EXPECT_TRUE(mb_ui::connection_dialog::poll_workers(d).pending);
    // This outcome and the TCP one below differ in their last value as well as in the form's
    // transport; keep both in mind when changing what moves the section.
    tx.send(mb_ui::connection_dialog::TestOutcome{"Could not open /dev/ttyUSB0", "permission denied", false, true});
    (void)mb_ui::connection_dialog::poll_workers(d);
    EXPECT_EQ(d.section, Section::Endpoint) << "a failed serial test shows the port list";
    // Taking the answer replaces Running with Done, which also releases the receiver.
    ASSERT_TRUE(std::holds_alternative<mb_ui::connection_dialog::TestRun::Done>(d.test.state));

    NewConnDialog t = NewConnDialog::open(tcp_form());
    auto [tx2, rx2] = hvx_core::channel<mb_ui::connection_dialog::TestOutcome>();
    t.test.state = mb_ui::connection_dialog::TestRun::Running{std::move(rx2), "Connecting…"};
    tx2.send(mb_ui::connection_dialog::TestOutcome{"Refused", "", false, false});
    (void)mb_ui::connection_dialog::poll_workers(t);
    EXPECT_EQ(t.section, Section::General) << "a failed TCP test leaves the section";

    auto [tx3, rx3] = hvx_core::channel<mb_ui::connection_dialog::TestOutcome>();
    // The previous outcome is overwritten, so the Done found below can only come from the vanished
    // worker.
    t.test.state = mb_ui::connection_dialog::TestRun::Running{std::move(rx3), "Connecting…"};
    tx3.reset();
    (void)mb_ui::connection_dialog::poll_workers(t);
    // The pointer is null when the state holds another alternative, hence the ASSERT before it is
    // used. It points into the dialog and is valid only until the state changes.
    const auto* done = std::get_if<mb_ui::connection_dialog::TestRun::Done>(&t.test.state);
    ASSERT_TRUE(done);
    // No outcome was sent, so this summary has to be supplied by the polling code itself.
    EXPECT_EQ(done->outcome.summary, "Test failed");
}

TEST(ConnectionDialog, TheWindowShowsItsSectionsDotsAndClosesOnCancel) {
    // Declared before the plug-in so that it is destroyed after it: locals go in reverse order,
    // and the directory must last as long as the plug-in using it.
    hvx_test::TempDir dir;
    auto owned = mb_ui_test::offline_plugin(dir);
    mb_ui::plugin::ModbusPlugin& plugin = *owned;
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;
    plugin.open_connection(f.ctx, "simulator-client");
    ASSERT_TRUE(PluginProbe::dialogs(plugin).connection);
    // Port 0 is a fault of the network page, so running the checks moves the dialog from its
    // opening section to Endpoint, which is verified after drawing.
    PluginProbe::dialogs(plugin).connection->form.port = "0";
    (void)mb_ui::connection_dialog::apply_checks(*PluginProbe::dialogs(plugin).connection);
    // Drawing goes through the plug-in, not the dialog directly, so the test also covers the
    // plug-in keeping or closing its dialog.
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_dialogs(f.ctx, ui); };
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(plugin).connection) << "the dialog stays open between frames";
    EXPECT_TRUE(harness.item("nc-title"));
    // Row names count from 0, so nc-nav4 is the fifth row and nc-nav5 must not exist.
    EXPECT_TRUE(harness.item("nc-nav4")) << "a TCP connection has five section rows";
    EXPECT_FALSE(harness.item("nc-nav5"));
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(plugin).connection->section, Section::Endpoint);
    // Row 3 is Safety, after General, Endpoint and SSH tunnel. The click also gives the row the
    // focus that the arrow keys below depend on.
    harness.click(harness.rect("nc-nav3").centre(), draw);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(plugin).connection->section, Section::Safety);
    // The focused row moves the selection with the arrow keys, wrapping over the rows there are.
    for (const auto& [key, section] : {std::pair{tessel_ui::Key::Down, Section::Advanced}, std::pair{tessel_ui::Key::Down, Section::General},
                                       std::pair{tessel_ui::Key::Up, Section::Advanced}, std::pair{tessel_ui::Key::Home, Section::General},
                                       std::pair{tessel_ui::Key::End, Section::Advanced}}) {
        // The steps build on each other, starting from Safety: Down gives Advanced, Down wraps to
        // General, Up wraps back to Advanced, then Home and End jump to the two ends. Reordering
        // the pairs changes the expected sections.
        harness.press_key(key);
        harness.frame(draw);
        harness.frame(draw);
        EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(plugin).connection->section, section) << int(key);
    }
    harness.click(harness.rect("Cancel").centre(), draw);
    // Closing empties the plug-in's connection slot, so nothing may dereference it after this
    // click.
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(plugin).connection);
}

}  // namespace
