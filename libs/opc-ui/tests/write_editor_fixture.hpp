// The write editor in the headless harness over an operations state the test fills: the node's
// write facts, the dialog state and the history, and what the user reads on the screen.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/operations/state.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace opc_ui_test {

struct EditorScreen {
    tessel_ui::testing::Harness harness;
    opc_ui::operations::OperationState ops;
    opc_ui::live::ConnSnapshot conn;
    opc_ui::views::ValueRecord record;

    EditorScreen() {
        conn.id = "plc";
        conn.name = "Line 3 PLC";
        conn.confirm_writes = false;
        record.node = opc_core::NodeId{2, std::string("Dosing.Setpoint")};
        record.value = opc_core::Value{opc_core::Variant{1.5}};
        record.display_name = "Setpoint";
        record.widget_number = 7;
    }

    opc_ui::operations::NodeKey key() const { return {conn.id, record.node}; }

    // The node's facts as the operation pass leaves them once read.
    void facts(std::uint8_t access, std::uint8_t user_access, std::int32_t rank = -1,
               std::optional<opc_core::NodeId> data_type = opc_core::NodeId{0, std::uint32_t{11}},
               std::optional<opc_ui::value_entry::EngineeringRange> range = std::nullopt) {
        using Facts = opc_ui::operations::WriteTargetFacts;
        ops.write_targets[key()] = Facts{Facts::Complete{{std::move(data_type), rank, access, user_access}, range}};
    }

    void draw() {
        harness.frame([&](tessel_ui::Ui& ui) { opc_ui::value_entry::write_editor(ui, ops, conn, record); });
    }
    void click_write() {
        harness.click(harness.rect("write-button").centre(),
                      [&](tessel_ui::Ui& ui) { opc_ui::value_entry::write_editor(ui, ops, conn, record); });
    }

    std::vector<std::string> lines() const { return opc_ui_test::screen_lines(harness); }
    bool reads(std::string_view part) const { return opc_ui_test::screen_reads(harness, part); }
    std::string screen() const { return opc_ui_test::screen_text(harness); }
};

}  // namespace opc_ui_test
