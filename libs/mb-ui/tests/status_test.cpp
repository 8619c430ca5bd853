/*
 * Checks how connection profiles and the engine's state are turned into status rows and a list of
 * problems. The helpers build a profile, wrap it in a model whose units answer, and put raw
 * register words into the readings; a test then pushes the model into an EngineState and calls
 * build_status with a fixed time. Profiles and models are passed separately, so a test that alters
 * a profile has to update both. The last test calls the small text and colour helpers directly.
 */
#include <mb_ui/plugin/status.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

using mb_engine::conn::ConnState;
using mb_engine::model::ConnectionModel;
using mb_engine::model::UnitModel;
using mb_ui::plugin::Severity;
using mb_ui::plugin::UnitHealth;

// Times are unsigned microseconds. Placing now at 100 minutes leaves room to subtract an age of a
// few minutes without wrapping below zero.
constexpr std::uint64_t minute_us = 60'000'000;
constexpr std::uint64_t now_us = 100 * minute_us;

// The one device is enabled and sits on unit 7; the tests look for that number in the rows and in
// the problem subjects.
mb_engine::ConnectionProfile tcp_profile(std::string id) {
    mb_engine::ConnectionProfile p;
    p.id = id;
    p.name = "Name of " + id;
    p.color = "#1E9AA6";
    p.transport.value = mb_engine::TcpTransport{"10.0.0.5", 502, std::nullopt};
    p.devices.push_back(mb_engine::DeviceProfile{"Controller", "m.json", std::nullopt, true, 7});
    return p;
}

// Takes over the id, colour and device of the TCP profile and replaces just the transport, so both
// kinds of link differ in nothing else.
mb_engine::ConnectionProfile rtu_profile(std::string id, std::string path) {
    auto p = tcp_profile(std::move(id));
    p.transport.value = mb_engine::RtuTransport{std::move(path), {19200, 8, mb_core::Parity::Even, 1}, false};
    return p;
}

// A map of one enum "alarm_code" register and one int16 register with a sentinel.
std::shared_ptr<const mb_core::Map> alarm_map() {
    mb_core::Map map;
    mb_core::Register code;
    code.name = "alarm_code";
    code.type = mb_core::ValueType::Enum;
    // Labels are keyed by signed values, so the word 0xFFFF finds the label of -1.
    code.enum_labels = {{-1, "sensor fault"}, {4, "door open"}, {5, ""}};
    mb_core::Register temp;
    temp.address = 1;
    temp.name = "temp_room";
    temp.type = mb_core::ValueType::I16;
    // As a signed 16-bit value, the raw word 0x8000 is -32768, so that word triggers the sentinel.
    temp.sentinel = {-32768};
    map.registers = {code, temp};
    return std::make_shared<const mb_core::Map>(std::move(map));
}

// The loop has to read the devices from m.profile, because p has already been moved from. Units
// start out as answering, so a test that wants a silent unit must overwrite its status afterwards.
ConnectionModel model(mb_engine::ConnectionProfile p, ConnState state) {
    ConnectionModel m;
    m.profile = std::move(p);
    m.state = std::move(state);
    for (const auto& d : m.profile.devices)
        m.units.push_back(UnitModel::make(d.name, d.map_file, d.enabled, d.unit, 1000, alarm_map()));
    for (auto& u : m.units) u.status.value = mb_engine::model::UnitStatus::Answering{};
    return m;
}

// Here reg is the position in the map's register list, 0 for alarm_code and 1 for temp_room. A
// position with no slot in readings throws instead of growing the list.
void read(UnitModel& u, std::size_t reg, std::uint16_t word) {
    u.readings.at(reg) = mb_engine::model::Reading{{word}, now_us};
}

// The hint comes last here so that it can be left out, while Failed takes it between the text and
// the time.
ConnState failed(std::string text, std::uint64_t at_us, std::optional<std::string> hint = {}) {
    return ConnState{ConnState::Failed{std::move(text), std::move(hint), at_us}};
}

// The engine state stays empty, so the transport, the unit number and the offline health have to
// come from the profile alone. Not being known to the engine is no fault: no error class and no
// problem result.
TEST(StatusModel, AConnectionTheEngineDoesNotKnowIsOfflineAndQuiet) {
    mb_engine::shared::EngineState state;
    mb_ui::plugin::PortLabels labels;
    auto lists = mb_ui::plugin::build_status({tcp_profile("a")}, state, now_us, labels);
    ASSERT_EQ(lists.connections.size(), 1u);
    const auto& s = lists.connections[0];
    ASSERT_EQ(s.units.size(), 1u);
    EXPECT_EQ(s.units[0].health, UnitHealth::Offline);
    EXPECT_EQ(s.units[0].unit, 7u);
    EXPECT_FALSE(s.error_class);
    EXPECT_FALSE(s.bus_busy);
    EXPECT_FALSE(s.up);
    EXPECT_EQ(s.transport, (mb_ui::plugin::TransportSummary{mb_ui::plugin::TcpSummary{"10.0.0.5", 502}}));
    EXPECT_TRUE(lists.problems.empty());
}

// A failure three minutes old is described by its age, while one of 30 seconds still shows the
// error text as it came. The title and the error class are the same in both cases.
TEST(StatusModel, AFailedLinkIsOneProblemThatAgesIntoMinutes) {
    for (auto [ago, detail] : {std::pair{3 * minute_us, "No answer for 3 min"},
                               std::pair{minute_us / 2, "Connection refused (os error 111)"}}) {
        mb_engine::shared::EngineState state;
        auto m = model(tcp_profile("a"), failed("Connection refused (os error 111)", now_us - ago));
        read(m.units[0], 0, 4);  // an alarm that does not count while the link is down
        state.connections.push_back(m);
        mb_ui::plugin::PortLabels labels;
        auto lists = mb_ui::plugin::build_status({m.profile}, state, now_us, labels);
        const auto& s = lists.connections.at(0);
        EXPECT_EQ(s.error_class, "refused");
        EXPECT_EQ(s.faults, 1u);
        EXPECT_EQ(s.units.at(0).health, UnitHealth::Offline);
        ASSERT_EQ(lists.problems.size(), 1u);
        EXPECT_EQ(lists.problems[0].title, "Connection refused");
        EXPECT_EQ(lists.problems[0].detail, detail);
        EXPECT_EQ(lists.problems[0].subject, "10.0.0.5:502");
        // The profile's "#1E9AA6" comes back as RGBA with full opacity, hence the trailing FF.
        EXPECT_EQ(lists.problems[0].colour, 0x1E9AA6FFu);
        EXPECT_FALSE(lists.problems[0].register_index);
    }
    mb_engine::shared::EngineState hinted;
    // The failure time is 0, so it is 100 minutes old, yet the hint is shown as the detail and not
    // the age.
    auto m = model(tcp_profile("a"), failed("SSH host key mismatch for bastion", 0, "Ask the admin"));
    auto ssh = m.profile;
    std::get<mb_engine::TcpTransport>(ssh.transport.value).ssh = mb_engine::SshProfile{"b.example", 2222, "op", {}};
    // The model and the profile list must both carry the SSH settings, so the changed copy is put
    // back into the model before it is pushed.
    m.profile = ssh;
    hinted.connections.push_back(m);
    mb_ui::plugin::PortLabels labels;
    auto lists = mb_ui::plugin::build_status({ssh}, hinted, now_us, labels);
    EXPECT_EQ(lists.problems.at(0).title, "SSH host key changed");
    EXPECT_EQ(lists.problems.at(0).detail, "Ask the admin");
    EXPECT_EQ(lists.problems.at(0).subject, "10.0.0.5:502 via SSH b.example:2222");

    // IPv6 addresses go in brackets before their ports.
    auto& tcp = std::get<mb_engine::TcpTransport>(ssh.transport.value);
    tcp.host = "fe80::1";
    tcp.ssh->host = "2001:db8::2";
    // The state holds its own copy of the model, so changes made through the reference into ssh do
    // not reach it until the profile is assigned again.
    hinted.connections.back().profile = ssh;
    lists = mb_ui::plugin::build_status({ssh}, hinted, now_us, labels);
    EXPECT_EQ(lists.problems.at(0).subject, "[fe80::1]:502 via SSH [2001:db8::2]:2222");
}

TEST(StatusModel, ReadingsGiveAlarmAndSentinelProblemsSortedBySeverity) {
    mb_engine::shared::EngineState state;
    // Found in the order hint, fault, alarm, fault.
    auto hint = model(rtu_profile("hint", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"),
                      ConnState{ConnState::Connected{}});
    // Without units this connection can contribute nothing but the hint about its adapter.
    hint.units.clear();
    auto down = model(tcp_profile("down"), failed("timed out", now_us));
    auto alarm = model(tcp_profile("alarm"), ConnState{ConnState::Connected{}});
    // One unit yields two problems: word 4 is the "door open" alarm, and 0x8000 in the second
    // register is the sentinel.
    read(alarm.units[0], 0, 4);
    read(alarm.units[0], 1, 0x8000);
    auto silent = model(tcp_profile("silent"), ConnState{ConnState::Connected{}});
    // The next try is 2.5 s away and is shown as 3 s, so the remaining time is not cut down to
    // whole seconds.
    silent.units[0].status.value = mb_engine::model::UnitStatus::NotAnswering{3, now_us + 2'500'000};
    state.connections = {hint, down, alarm, silent};
    mb_ui::plugin::PortLabels labels;
    auto lists = mb_ui::plugin::build_status({hint.profile, down.profile, alarm.profile, silent.profile}, state, now_us, labels);

    // Four connections give five problems, since the alarm unit counts twice. Faults come first,
    // then the alarm, then the hints; within one severity the order found is kept, so "down" stays
    // ahead of "silent".
    ASSERT_EQ(lists.problems.size(), 5u);
    EXPECT_EQ(lists.problems[0].connection_id, "down");
    EXPECT_EQ(lists.problems[1].connection_id, "silent");
    EXPECT_EQ(lists.problems[1].title, "Unit not answering");
    EXPECT_EQ(lists.problems[1].subject, "unit 7 · Controller");
    EXPECT_EQ(lists.problems[1].detail, "3 consecutive timeouts; backing off, next try in 3 s");
    EXPECT_EQ(lists.problems[2].title, "Door open");
    EXPECT_EQ(lists.problems[2].detail, "alarm_code 4");
    EXPECT_EQ(lists.problems[2].severity, Severity::Alarm);
    EXPECT_EQ(lists.problems[2].register_index, 0u);
    EXPECT_EQ(lists.problems[2].unit, 7u);
    // The two hints in the order found: the adapter of the first connection, then the sentinel.
    EXPECT_EQ(lists.problems[3].title, "Adapter latency timer");
    EXPECT_EQ(lists.problems[3].subject, "usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    EXPECT_EQ(lists.problems[4].title, "Sentinel value");
    EXPECT_EQ(lists.problems[4].detail, "reads -32768: no valid reading");
    EXPECT_EQ(lists.problems[4].register_index, 1u);

    // The rows are not sorted by severity but follow the profiles passed in: hint, down, alarm,
    // silent.
    const auto& rows = lists.connections;
    EXPECT_EQ(std::get<mb_ui::plugin::RtuSummary>(rows[0].transport.value).device, "FTDI FT232R");
    EXPECT_EQ(std::get<mb_ui::plugin::RtuSummary>(rows[0].transport.value).adapter, "FTDI FT232R");
    EXPECT_EQ(rows[2].units.at(0).health, UnitHealth::Alarm);
    // The sentinel on the same unit is a hint and does not add to the alarm count.
    EXPECT_EQ(rows[2].alarms, 1u);
    EXPECT_EQ(rows[3].units.at(0).health, UnitHealth::NoReply);
    EXPECT_EQ(rows[3].faults, 1u);
    EXPECT_EQ(rows[1].error_class, "timeout");
}

TEST(StatusModel, AlarmCodeTitlesFollowTheLabels) {
    // A label is shown with its first letter in upper case. Word 9 has no label and falls back to
    // its number, and so does 0xFFFE, printed unsigned as 65534 although labels are matched as
    // signed values. Word 0 means no alarm, marked here by a null title.
    for (auto [word, title] : {std::pair<std::uint16_t, const char*>{4, "Door open"}, {9, "Alarm 9"}, {5, ""}, {0, nullptr}, {0xFFFF, "Sensor fault"}, {0xFFFE, "Alarm 65534"}}) {
        mb_engine::shared::EngineState state;
        // Serving is used here in place of Connected, so alarms have to count in that state too.
        auto m = model(tcp_profile("a"), ConnState{ConnState::Serving{}});
        read(m.units[0], 0, word);
        state.connections.push_back(m);
        mb_ui::plugin::PortLabels labels;
        auto problems = mb_ui::plugin::build_status({m.profile}, state, now_us, labels).problems;
        if (!title) {
            EXPECT_TRUE(problems.empty()) << word;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << word;
        EXPECT_EQ(problems[0].title, title);
    }
}

TEST(StatusModel, BusShareIsRoundedAndClamped) {
    // A half goes up, so 42.5 becomes 43, and a negative share becomes 0.
    for (auto [share, busy] : {std::pair{100.4f, 100}, {-3.0f, 0}, {42.5f, 43}}) {
        mb_engine::shared::EngineState state;
        auto m = model(rtu_profile("a", "/dev/ttyUSB9"), ConnState{ConnState::Connected{}});
        m.stats.occupancy_pct = share;
        state.connections.push_back(m);
        mb_ui::plugin::PortLabels labels;
        auto rows = mb_ui::plugin::build_status({m.profile}, state, now_us, labels).connections;
        EXPECT_EQ(rows.at(0).bus_busy, busy) << share;
        // build_status fills the label map itself, keyed by the full device path; a plain path is
        // labelled with its last component.
        EXPECT_EQ(labels.at("/dev/ttyUSB9"), "ttyUSB9");
    }
}

TEST(StatusModel, ClassifiesFailuresAndReadsAdaptersAndColours) {
    const std::pair<const char*, const char*> classes[] = {
        {"Connection REFUSED", "refused"},   {"Device or resource busy", "port in use"},
        {"EADDRINUSE", "port in use"},       {"Permission denied", "no permission"},
        {"No such file or directory", "not found"}, {"operation timed out", "timeout"},
        {"Network is unreachable", "unreachable"},  {"weird", "failed"},
    };
    // Matching ignores case, as "Connection REFUSED" shows, and looks for known phrases inside
    // longer texts. A text with no known phrase is classed as "failed".
    for (auto [text, cls] : classes) EXPECT_EQ(mb_ui::plugin::classify_error(text), cls) << text;
    // The first two words after "usb-" are kept as maker and chip; the rest, down to the interface
    // and port, is dropped. A name with a single word gives just that word.
    EXPECT_EQ(mb_ui::plugin::adapter_label("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"), "FTDI FT232R");
    EXPECT_EQ(mb_ui::plugin::adapter_label("/dev/serial/by-id/usb-Prolific"), "Prolific");
    EXPECT_EQ(mb_ui::plugin::adapter_label("/dev/ttyS0"), "");
    // Surrounding blanks are ignored and hex digits may be of either case. A colour name, or one
    // bad digit such as the g below, gives the grey fallback and no partly read colour.
    EXPECT_EQ(mb_ui::plugin::connection_colour("  #1a2B3c "), 0x1A2B3CFFu);
    EXPECT_EQ(mb_ui::plugin::connection_colour("red"), 0x6E7380FFu);
    EXPECT_EQ(mb_ui::plugin::connection_colour("#12345g"), 0x6E7380FFu);
}

}  // namespace
