/*
 * Checks the text the plugin hands to people and shells, and the path of one saved edit. Command
 * lines are built from a profile and a block of registers, and their quoting is tried on a real
 * shell. Transport summaries are compared for the live and the saved form of a transport, which
 * must write an endpoint alike. The last test follows an edit from the view's sink through the
 * save to the engine's queue and the file, and has to wait for the save before it looks at either.
 */
#include <mb_ui/plugin/utilities.hpp>
#include <mb_ui/connection_dialog/save.hpp>
#include <mb_ui/transfer/entry.hpp>

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

using mb_ui_test::PluginProbe;

namespace {

using mb_core::ReadBlock;
using mb_core::RegisterKind;

// The id and name are fixed because the command line depends only on the transport, the unit and
// the block.
mb_engine::ConnectionProfile with(mb_engine::TransportProfile transport) {
    mb_engine::ConnectionProfile c;
    c.id = "c";
    c.name = "C";
    c.transport = std::move(transport);
    return c;
}

mb_engine::ConnectionProfile tcp(std::string host, std::uint16_t port = 502) {
    return with({mb_engine::TcpTransport{std::move(host), port, std::nullopt}});
}

TEST(MbpollCommand, SerialAndPlainTcpGiveTheLineOtherTransportsNone) {
    mb_engine::RtuTransport rtu;
    rtu.path = "/dev/ttyUSB0";
    rtu.line = {19200, 8, mb_core::Parity::Even, 1};
    // The -t value follows the register table: 0 coils, 1 discrete inputs, 3 input registers, 4
    // holding registers. With -0 the reference after -r counts from 0, so the block's address goes
    // in unchanged, and -1 polls once instead of repeating.
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(with({rtu}), 10, ReadBlock{0, 16, RegisterKind::Holding}),
              "mbpoll -m rtu -b 19200 -d 8 -P even -s 1 -a 10 -t 4:hex -0 -r 0 -c 16 -1 /dev/ttyUSB0");
    rtu.line = {9600, 8, mb_core::Parity::None, 2};
    // The :hex format goes with the two word tables only; coils and discrete inputs are single
    // bits and get the bare number.
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(with({rtu}), 1, ReadBlock{100, 8, RegisterKind::Coil}),
              "mbpoll -m rtu -b 9600 -d 8 -P none -s 2 -a 1 -t 0 -0 -r 100 -c 8 -1 /dev/ttyUSB0");
    rtu.line = {4800, 7, mb_core::Parity::Even, 1};  // a 7E1 line
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(with({rtu}), 2, ReadBlock{3, 1, RegisterKind::Input}),
              "mbpoll -m rtu -b 4800 -d 7 -P even -s 1 -a 2 -t 3:hex -0 -r 3 -c 1 -1 /dev/ttyUSB0");
    rtu.line = {38400, 7, mb_core::Parity::Odd, 2};
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(with({rtu}), 247, ReadBlock{0, 125, RegisterKind::Discrete}),
              "mbpoll -m rtu -b 38400 -d 7 -P odd -s 2 -a 247 -t 1 -0 -r 0 -c 125 -1 /dev/ttyUSB0");
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(tcp("10.0.0.5", 1502), 3, ReadBlock{7, 2, RegisterKind::Discrete}),
              "mbpoll -m tcp -p 1502 -a 3 -t 1 -0 -r 7 -c 2 -1 10.0.0.5");
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(tcp("plc.local"), 3, ReadBlock{7, 2, RegisterKind::Input}),
              "mbpoll -m tcp -p 502 -a 3 -t 3:hex -0 -r 7 -c 2 -1 plc.local");

    // A tunnelled TCP connection has a host and a port like a plain one, but the host is reached
    // through SSH, so a direct command line would not take the same way. No line is given at all.
    auto tunnelled = tcp("plc");
    std::get<mb_engine::TcpTransport>(tunnelled.transport.value).ssh = mb_engine::SshProfile{};
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(tunnelled, 1, ReadBlock{}), std::nullopt);
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(with({mb_engine::RtuOverTcpTransport{}}), 1, ReadBlock{}), std::nullopt);
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(with({mb_engine::SimulatorTransport{}}), 1, ReadBlock{}), std::nullopt);
}

// What a POSIX shell makes of the quoted word: each case is run through /bin/sh's printf, so a
// quoting fault shows as a different word. The cases only ever echo, even when quoting fails.
std::string through_shell(const std::string& word) {
    // The word is an argument and not the format, so a percent sign or a backslash in it is not
    // interpreted by printf.
    const std::string command = "printf '%s' " + word;
    FILE* pipe = ::popen(command.c_str(), "r");
    // None of the cases has this text, so a shell that can't be started shows as a failure.
    if (!pipe) return "<no shell>";
    std::string out;
    char buffer[256];
    // Appends exactly the number of bytes read, since fread does not end the buffer with a zero.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

TEST(MbpollCommand, HostsAndPathsAreShellQuoted) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // Words made of plain characters stay bare, so usual hosts and paths remain readable. A single
    // quote can't stand inside single quotes: the quoting is closed, an escaped quote is added and
    // the quoting opens again. The empty word needs its two quotes, or the argument would vanish
    // from the line.
    const Case cases[] = {
        {"192.168.1.10", "192.168.1.10"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"x;echo injected", "'x;echo injected'"},
        {"$(echo injected)", "'$(echo injected)'"},
        {"`echo injected`", "'`echo injected`'"},
        {"a|b&c>d", "'a|b&c>d'"},
        {"it's", "'it'\\''s'"},
        {"my plc", "'my plc'"},
        {"", "''"},
        {"a\nb", "'a\nb'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mb_ui::plugin::shell_quote(c.text), c.quoted) << c.text;
        EXPECT_EQ(through_shell(mb_ui::plugin::shell_quote(c.text)), c.text) << c.text;
    }
    // This line is compared as text and never given to a shell.
    EXPECT_EQ(mb_ui::plugin::ops::mbpoll_command(tcp("x;rm -rf ~"), 1, ReadBlock{0, 1, RegisterKind::Holding}),
              "mbpoll -m tcp -p 502 -a 1 -t 4:hex -0 -r 0 -c 1 -1 'x;rm -rf ~'");
}

TEST(TransportSummary, OneLinePerTransport) {
    using S = mb_ui::plugin::TransportSummary;
    // The serial summary leaves the path out, while the saved transport's summary in the transfer
    // entry names it.
    EXPECT_EQ(mb_ui::plugin::transport_summary(S{S::Rtu{"/dev/ttyUSB0", "8E1", 19200, ""}}), "RTU · 19200 8E1");
    EXPECT_EQ(mb_ui::plugin::transport_summary(S{S::Tcp{"10.0.0.5", 502}}), "TCP · 10.0.0.5:502");
    // The serial settings behind the gateway do not appear; the endpoint alone names it.
    EXPECT_EQ(mb_ui::plugin::transport_summary(S{S::RtuOverTcp{"gw", "8N1", 9600, 4001}}), "RTU over TCP · gw:4001");
    // An IPv6 address goes in brackets, or its colons would run into the port's.
    EXPECT_EQ(mb_ui::plugin::transport_summary(S{S::Tcp{"::1", 5020}}), "TCP · [::1]:5020");
    EXPECT_EQ(mb_ui::plugin::transport_summary(S{S::RtuOverTcp{"fe80::2", "8N1", 9600, 4001}}), "RTU over TCP · [fe80::2]:4001");
    EXPECT_EQ(mb_ui::plugin::transport_summary(S{S::Simulator{}}), "Simulator · RTU + TCP");
}

// The transfer preview and the save toast write a saved transport's endpoint the same way.
TEST(TransportSummary, SavedTransportsBracketAnIPv6Host) {
    mb_engine::ConnectionProfile tcp;
    tcp.transport.value = mb_engine::TcpTransport{"fe80::2", 5020, std::nullopt};
    mb_engine::ConnectionProfile gateway;
    gateway.transport.value = mb_engine::RtuOverTcpTransport{"::1", 4001, std::nullopt, {}};
    EXPECT_EQ(mb_ui::transfer::transport_summary(tcp.transport), "TCP · [fe80::2]:5020");
    EXPECT_EQ(mb_ui::transfer::transport_summary(gateway.transport), "RTU over TCP · [::1]:4001");
    tcp.name = "Pump";
    EXPECT_EQ(mb_ui::connection_dialog::save_summary(tcp), "Pump · TCP · [fe80::2]:5020");
    // This profile has no name, and the separator is still written in front of the transport.
    EXPECT_EQ(mb_ui::connection_dialog::save_summary(gateway), " · RTU over TCP · [::1]:4001");
}

TEST(SaveAndApply, SavesTheEditAndQueuesItsRebuild) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    mb_ui::plugin::PluginOptions options;
    options.start_engine = false;
    mb_ui::plugin::ModbusPlugin plugin(folders, options);
    // A store on new folders comes with connections of its own; at() throws if there are fewer
    // than two.
    auto edited = mb_ui_test::PluginProbe::store(plugin).connections.at(1);
    edited.name = "Renamed";
    mb_ui_test::PluginProbe::refresh_status(plugin);
    mb_ui::plugin::ViewSink sink = plugin.page_ctx().sink;
    mb_ui::plugin::ops::save_and_apply(sink, edited, {});
    // The checks below read the queue and the file, so the save has to be finished first.
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(plugin));
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(plugin).commands().size(), 1u);
    const auto* upsert = std::get_if<mb_engine::engine::Command::Upsert>(&mb_ui_test::PluginProbe::engine(plugin).commands()[0].value);
    ASSERT_TRUE(upsert);
    EXPECT_EQ(upsert->profile, edited);
    EXPECT_TRUE(mb_ui_test::PluginProbe::statuses(plugin).dirty());
    // Loads a second store from the folders, which shows that the new name is on disk and not just
    // in the plugin's memory.
    EXPECT_EQ(mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings).connections.at(1).name, "Renamed");

    std::vector<halvex::PluginRequest> requests;
    mb_ui::plugin::ops::push_toast(requests, "No Modbus connection", "Add one first", "\uE0B2");
    ASSERT_EQ(requests.size(), 1u);
    const auto& toast = std::get<halvex::request::ShowToast>(requests[0]);
    EXPECT_EQ(toast.title, "No Modbus connection");
    // No tone is passed to push_toast, so this is the one it uses by itself.
    EXPECT_EQ(toast.kind, halvex::Tone::Muted);
}

}  // namespace
