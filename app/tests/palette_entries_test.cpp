// The command palette's entries, built from mock plug-ins, a project and the shell's state.
#include "frame/palette/palette_entries.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui/icons.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex_test;
using ::testing::NiceMock;
using ::testing::Return;
namespace icons = tessel_ui::icons;

ProtocolAction action(std::string section, std::string title, std::string command) {
    ProtocolAction a;
    a.section = std::move(section);
    a.title = std::move(title);
    a.command = nav::Command{std::move(command)};
    a.icon = icons::play;
    return a;
}

ProblemRow problem(std::string connection, std::string title, std::string detail, std::uint8_t level) {
    ProblemRow p;
    p.connection_id = std::move(connection);
    p.title = std::move(title);
    p.detail = std::move(detail);
    p.level = ProblemLevel(level);
    p.target = nav::Section{SideSection::Problems};
    return p;
}

class PaletteEntries : public ::testing::Test {
protected:
    // Modbus lists "pump" (site "line-1", a project site) and "press" (site "annex", none); MQTT
    // lists "broker".
    void SetUp() override {
        ConnectionSummary press = summary("press", ProtocolKind::Modbus, LinkState::Connected, "annex");
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(
            ProtocolKind::Modbus, std::vector<ConnectionSummary>{summary("pump", ProtocolKind::Modbus,
                                                                         LinkState::Connected, "line-1"),
                                                                 press});
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(
            ProtocolKind::Mqtt, std::vector<ConnectionSummary>{summary("broker", ProtocolKind::Mqtt)});
        mb = modbus.get();
        mq = mqtt.get();
        ON_CALL(*mb, actions())
            .WillByDefault(Return(std::vector<ProtocolAction>{action("Actions", "Scan for devices", "scan"),
                                                              action("Simulators", "Read or write a Modbus address…", "x"),
                                                              action("Simulators", "Start the bench", "bench")}));
        ON_CALL(*mb, notation_options())
            .WillByDefault(Return(NotationChoice{{{"0", "Protocol (0-based)"}, {"1", "PLC (1-based)"}}, "0", "Address notation"}));
        ON_CALL(*mb, problem_rows())
            .WillByDefault(Return(std::vector<ProblemRow>{problem("pump", "Timeout", "", 1),
                                                          problem("gone", "Unknown unit", "unit 7", 2)}));
        ON_CALL(*mq, problem_rows())
            .WillByDefault(Return(std::vector<ProblemRow>{problem("broker", "Connection refused", "not authorised", 0)}));
        ON_CALL(*mb, address_text(::testing::_)).WillByDefault([](const project::ProjectTag& t) {
            return t.id == "t2" ? std::string() : std::string("40001");
        });
        std::vector<PluginEntry> entries;
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));

        project.default_file_name = "plant-floor.hvx.yaml";
        project.sites = {{"line-1", "Line 1"}};
        project.tags = {tag("t1", "pump.speed", "pump"), tag("t2", "press.force", "press"), tag("t3", "lost", "gone")};
    }
    static project::ProjectTag tag(std::string id, std::string label, std::string connection) {
        project::ProjectTag t;
        t.id = std::move(id);
        t.label = std::move(label);
        t.connection = std::move(connection);
        t.address = project::ModbusAddress{};
        return t;
    }
    frame::PaletteEntries build() {
        frame::PaletteInputs in;
        in.registry = &registry;
        in.project = &project;
        in.active = active;
        in.recording = recording;
        in.dark = dark;
        return frame::palette_entries(in);
    }
    static std::vector<std::string> titles(const frame::PaletteEntries& e) {
        std::vector<std::string> out;
        for (const auto& r : e.rows) out.push_back(std::string(r.group) + "|" + r.title + "|" + r.subtitle);
        return out;
    }

    Registry registry;
    project::Project project;
    std::optional<ConnectionSummary> active;
    bool recording = false;
    bool dark = true;
    NiceMock<MockProtocol>* mb = nullptr;
    NiceMock<MockProtocol>* mq = nullptr;
};

TEST_F(PaletteEntries, ElevenStepsInOrder) {
    const frame::PaletteEntries e = build();
    EXPECT_EQ(titles(e), (std::vector<std::string>{
                             "Actions|New connection…|",
                             "Actions|Open the project's tags|plant-floor.hvx.yaml",
                             "Actions|Decode a frame, chunk or packet|",
                             "Actions|Add tag…|",
                             "Actions|Add pair…|",
                             "Actions|New site…|",
                             "Actions|Import and export connections…|",
                             "Actions|Scan for devices|",
                             "Actions|Open a project…|",
                             "Actions|Save the project|plant-floor.hvx.yaml",
                             "Actions|Modbus: show protocol (0-based)|",
                             "Actions|Modbus: show plc (1-based)|",
                             "Actions|Switch to light theme|",
                             "Problems|Connection refused: not authorised|Name of broker",
                             "Problems|Timeout|Name of pump",
                             "Problems|Unknown unit: unit 7|gone",
                             "Connections|Name of pump|Modbus · Line 1",
                             "Connections|Name of press|Modbus · annex",
                             "Connections|Name of broker|MQTT · Bench",
                             "Tags|pump.speed|Name of pump · 40001",
                             "Tags|press.force|Name of press · ",
                             "Simulators|Read or write a Modbus address…|",
                             "Simulators|Start the bench|",
                         }));
    ASSERT_EQ(e.rows.size(), e.actions.size());

    EXPECT_EQ(e.rows[0].shortcut, "Ctrl N");
    EXPECT_TRUE(std::holds_alternative<frame::act::NewConnection>(e.actions[0].value));
    EXPECT_EQ(std::get<frame::act::OpenTab>(e.actions[2].value).key.kind, "decoder");
    const auto& scan = std::get<frame::act::Navigate>(e.actions[7].value);
    EXPECT_EQ(scan.plugin, 0u);
    EXPECT_EQ(std::get<nav::Command>(scan.target).command, "scan");
    const auto& notation = std::get<frame::act::SetNotation>(e.actions[11].value);
    EXPECT_EQ(notation.plugin, 0u);
    EXPECT_EQ(notation.notation, "1");
    EXPECT_EQ(e.rows[13].glyph, icons::x_circle);
    EXPECT_EQ(e.rows[14].glyph, icons::alert_triangle);
    EXPECT_EQ(e.rows[15].glyph, icons::info);
    EXPECT_EQ(std::get<frame::act::Navigate>(e.actions[13].value).plugin, 1u) << "the problem's own plug-in";
    EXPECT_TRUE(e.rows[14].swatch);
    EXPECT_FALSE(e.rows[15].swatch) << "a connection nobody lists: its id, no swatch";
    const std::optional<frame::ConnectionChip> chip = frame::entry_chip(registry, e.actions[16]);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->colour, 0xff1e9aa6u);
    EXPECT_EQ(chip->initials, "NA");
    EXPECT_FALSE(frame::entry_chip(registry, e.actions[19])) << "only an entry that opens a connection";
    EXPECT_FALSE(frame::entry_chip(registry, AppAction(frame::act::OpenConnection{"gone"}))) << "nobody lists it";
    EXPECT_FALSE(e.rows[16].swatch);
    EXPECT_EQ(std::get<frame::act::OpenConnection>(e.actions[18].value).connection, "broker");
    EXPECT_TRUE(e.rows[19].title_flag);
    EXPECT_EQ(e.rows[19].swatch, 0xff1e9aa6u);
    const auto& open = std::get<frame::act::OpenTags>(e.actions[19].value);
    EXPECT_EQ(open.tag, "t1");
    EXPECT_EQ(open.view, frame::act::TagsView::Tags);
}

TEST_F(PaletteEntries, RecordingRowFollowsTheActiveConnectionAndTheThemeRowTheTheme) {
    active = registry.connections()[0];
    auto e = build();
    EXPECT_EQ(e.rows[7].title, "Record Name of pump");
    EXPECT_TRUE(std::holds_alternative<frame::act::ToggleRecording>(e.actions[7].value));
    recording = true;  // of whichever connection
    EXPECT_EQ(build().rows[7].title, "Stop recording");

    dark = false;
    e = build();
    const auto theme = std::find_if(e.rows.begin(), e.rows.end(), [](const auto& r) { return r.title.starts_with("Switch"); });
    ASSERT_NE(theme, e.rows.end());
    EXPECT_EQ(theme->title, "Switch to dark theme");
    EXPECT_EQ(theme->glyph, icons::moon);
    EXPECT_EQ(theme->shortcut, "Ctrl Shift L");
}

TEST(PaletteProblems, TitleHasADetailOnlyWhenThereIsOne) {
    EXPECT_EQ(frame::problem_title(problem("a", "Timeout", "", 0)), "Timeout");
    EXPECT_EQ(frame::problem_title(problem("a", "Timeout", "unit 3", 0)), "Timeout: unit 3");
}

// A plug-in that offers an address action.
class AddressPlugin : public NiceMock<MockProtocol> {
public:
    using NiceMock<MockProtocol>::NiceMock;
    std::optional<ProtocolAction> address_action() override { return address; }
    std::optional<ProtocolAction> address;
};

TEST(PaletteAddressActions, ListedOnceWhenThePluginHasAnActionOfThatTitle) {
    auto modbus = std::make_unique<AddressPlugin>(ProtocolKind::Modbus);
    auto opc = std::make_unique<AddressPlugin>(ProtocolKind::OpcUa);
    modbus->address = action("Tools", "Read or write a Modbus address…", "address");
    opc->address = action("Tools", "Read or write a node…", "node");
    ON_CALL(*modbus, actions())
        .WillByDefault(Return(std::vector<ProtocolAction>{action("Simulators", "Read or write a Modbus address…", "x")}));
    ON_CALL(*opc, actions())
        .WillByDefault(Return(std::vector<ProtocolAction>{action("Simulators", "Read or write a Modbus address…", "y")}));
    std::vector<PluginEntry> entries;
    entries.push_back({std::move(modbus), false});
    entries.push_back({std::move(opc), false});
    Registry registry = Registry::from_entries(std::move(entries));
    project::Project project;
    frame::PaletteInputs in{&registry, &project, std::nullopt, false, true};
    const frame::PaletteEntries e = frame::palette_entries(in);
    std::vector<std::string> actions;
    for (std::size_t i = 0; i < e.rows.size(); ++i)
        if (e.rows[i].group == "Actions" && std::holds_alternative<frame::act::Navigate>(e.actions[i].value))
            actions.push_back(e.rows[i].title);
    EXPECT_EQ(actions, std::vector<std::string>{"Read or write a node…"})
        << "Modbus lists that title in another group already; another plug-in's same title does not count";
}

}  // namespace
