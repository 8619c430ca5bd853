// The Modbus status bar segment's texts for the link states and the tab's target.
#include <mb_ui/proto/status_segment.hpp>

#include <gtest/gtest.h>

namespace {

using halvex::StatusPlace;
using mb_ui::plugin::ConnectionStatus;
using mb_ui::plugin::TransportSummary;

// "place:text[icon?]{command}" per item, one line each, so a whole segment compares at once.
std::string texts(const std::vector<halvex::StatusSegment>& items) {
    // The icon is reduced to a marker, so swapping one icon for another still compares equal. Tone
    // is left out of the text altogether, which is why it is checked on the item itself.
    std::string out;
    for (const auto& s : items) {
        out += std::to_string(int(s.place)) + ":" + s.text;
        if (!s.icon.empty()) out += " [icon]";
        if (s.command) out += " {" + *s.command + "}";
        if (s.min_width) out += " (wide)";
        out += "\n";
    }
    return out;
}

ConnectionStatus tcp() {
    ConnectionStatus c;
    c.id = "plc";
    c.transport.value = TransportSummary::Tcp{"10.0.0.5", 502};
    c.interval_ms = 1000;
    mb_ui::plugin::UnitStatus unit;
    unit.unit = 3;
    unit.name = "Boiler";
    unit.registers = 1;
    unit.latency_ms = 3;
    c.units.push_back(unit);
    return c;
}

}  // namespace

// One connection is changed step by step, so the order of the blocks matters: a flag or number set
// in one step still holds in the next unless it is reset. The state text sits at index 1, right
// after the transport item.
TEST(StatusSegment, LinkStatesAndTargets) {
    EXPECT_TRUE(mb_ui::proto::status_segments(nullptr, std::nullopt, true).empty()) << "a deleted connection gives an empty segment";

    auto c = tcp();
    // The leading digits are the numeric values of StatusPlace. The items are compared in the
    // order returned, which is not sorted by place: 2, 0, 1, 3.
    EXPECT_EQ(texts(mb_ui::proto::status_segments(&c, std::nullopt, true)),
              "2:TCP · 10.0.0.5:502\n0:Not connected [icon]\n1:TCP · 10.0.0.5:502\n3:writes ask for the register name\n");
    c.connecting = true;
    EXPECT_EQ(mb_ui::proto::status_segments(&c, std::nullopt, true)[1].text, "Connecting");
    c.connecting = false;
    c.up = true;
    c.bus_busy = 42;
    // Unit 3 matches the one unit that tcp() adds, so its name, register count and latency replace
    // the address item.
    const auto device = mb_ui::proto::ViewTarget{mb_ui::proto::Device{3}};
    EXPECT_EQ(texts(mb_ui::proto::status_segments(&c, device, true)),
              "2:TCP · 10.0.0.5:502\n0:Polling · 1s {polling}\n0:Bus 42% busy [icon] {bus:plc} (wide)\n"
              "1:unit 3 · Boiler\n1:1 register (wide)\n1:3 ms (wide)\n3:writes ask for the register name\n");
    EXPECT_EQ(mb_ui::proto::status_segments(&c, device, true)[1].tone, halvex::Tone::Lit);
    // The interval is in milliseconds but shown in seconds: 1000 gave "1s" above, 250 gives
    // "0.25s".
    c.interval_ms = 250;
    EXPECT_EQ(mb_ui::proto::status_segments(&c, device, true)[1].text, "Polling · 0.25s");
    // With false as the last argument the state reads Paused although c.up is still true, and the
    // item keeps its polling command.
    EXPECT_EQ(texts(mb_ui::proto::status_segments(&c, device, false)),
              "2:TCP · 10.0.0.5:502\n0:Paused [icon] {polling}\n0:Bus 42% busy [icon] {bus:plc} (wide)\n"
              "1:unit 3 · Boiler\n1:1 register (wide)\n1:3 ms (wide)\n3:writes ask for the register name\n");
    // The bus item at index 2 pushes the unit's items to 3, 4 and 5. Twelve registers take the
    // plural, and an unset latency reads as no reply.
    c.units[0].latency_ms.reset();
    c.units[0].registers = 12;
    const auto items = mb_ui::proto::status_segments(&c, device, true);
    EXPECT_EQ(items[4].text, "12 registers");
    EXPECT_EQ(items[5].text, "no reply");
    EXPECT_EQ(texts(mb_ui::proto::status_segments(&c, mb_ui::proto::ViewTarget{mb_ui::proto::Device{9}}, true)),
              "2:TCP · 10.0.0.5:502\n0:Polling · 0.25s {polling}\n0:Bus 42% busy [icon] {bus:plc} (wide)\n"
              "1:TCP · 10.0.0.5:502\n3:writes ask for the register name\n")
        << "a unit that is not a device of the connection falls back to the address";

    c.up = false;
    c.failed = true;
    EXPECT_EQ(mb_ui::proto::status_segments(&c, std::nullopt, true)[1].text, "Not connected · first connect failed");

    ConnectionStatus serial = tcp();
    serial.transport.value = TransportSummary::Rtu{"ttyUSB0", "8E1", 19200, "FTDI FT232R"};
    EXPECT_EQ(texts(mb_ui::proto::status_segments(&serial, std::nullopt, true)),
              "2:RTU · 19200 8E1\n0:Not connected [icon]\n1:ttyUSB0\n1:FTDI FT232R (wide)\n3:writes ask for the register name\n");

    ConnectionStatus sim = tcp();
    sim.id = "bench";
    // A stopped simulator offers a retry command with its id, which the unconnected TCP link above
    // does not.
    sim.transport.value = TransportSummary::Simulator{};
    EXPECT_EQ(texts(mb_ui::proto::status_segments(&sim, std::nullopt, true)),
              "2:Simulator · RTU + TCP\n0:Stopped [icon] {retry:bench}\n1:Simulator · RTU + TCP\n3:writes ask for the register name\n");
    sim.up = true;
    sim.serving = true;
    // The unit still has a latency of 3 ms, but a serving simulator shows "served" in its place.
    // No bus item appears, since bus_busy was not set on this connection.
    const auto serving = mb_ui::proto::status_segments(&sim, device, true);
    EXPECT_EQ(texts(serving), "2:Simulator · RTU + TCP\n0:Serving · RTU + TCP {sim-stop:bench}\n"
                              "1:unit 3 · Boiler\n1:1 register (wide)\n1:served (wide)\n3:writes ask for the register name\n");
    EXPECT_EQ(serving[1].tone, halvex::Tone::LitOther);
}
