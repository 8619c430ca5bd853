// Methods as the call view gets them from the operations, shaped like the bench's filter backwash
// (two typed inputs, one output) and a pump's Start (nothing in, nothing out), on an unguarded
// connection "plc".
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/call/view.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <string>
#include <utility>

namespace call_fixture {

namespace operations = opc_ui::operations;

// Builds the method facts, the reference and the connection that the call view tests start from.
// The small helpers feed backwash, and key_of turns the reference into the key under which tests
// store those facts and the call form. Each call returns a fresh value, so a test may change its
// copy freely.
inline opc_core::NodeId ns0(std::uint32_t id) { return opc_core::NodeId{0, id}; }
inline opc_core::NodeId plant(const char* id) { return opc_core::NodeId{2, std::string(id)}; }

inline operations::Argument argument(std::string name, const opc_core::NodeId& type, std::int32_t rank = -1,
                              std::string description = {}) {
    operations::Argument a;
    a.name = std::move(name);
    a.data_type = type;
    a.value_rank = rank;
    a.description = std::move(description);
    return a;
}

inline operations::InputRow input(operations::Argument a) {
    // The editor kind is worked out before the argument is moved into the row, since it reads the
    // type and rank from it.
    opc_ui::value_entry::EditorKind kind = opc_ui::value_entry::node_type_text(a.data_type, a.value_rank);
    return {std::move(a), std::move(kind)};
}

inline operations::MethodComplete backwash() {
    operations::MethodComplete m;
    m.description = "Starts a backwash cycle; refused while the other filter is backwashing.";
    m.executable = m.user_executable = true;
    // Namespace 0 holds the standard types: 5 is UInt16, 1 is Boolean and 7, used for the output,
    // is UInt32. Rank -1 means a scalar.
    m.inputs = {input(argument("DurationSeconds", ns0(5), -1, "Water phase, 120-900 s")),
                input(argument("AirScour", ns0(1), -1, "Run the air-scour phase first"))};
    m.outputs = {argument("BackwashId", ns0(7), -1, "Identifier of the started backwash")};
    return m;
}

inline opc_ui::call::MethodRef backwash_ref() {
    return {"plc", plant("Filtration.F201"), plant("Filtration.F201.StartBackwash"), "F201", "StartBackwash"};
}

inline opc_ui::live::ConnSnapshot plant_conn() {
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plc";
    conn.name = "Line 3 PLC";
    // With no confirmation and no guard a press records the call at once; tests that want the
    // question set one of these.
    conn.confirm_writes = false;
    conn.guard = opc_ui::live::Guard::None;
    conn.is_connected = true;
    return conn;
}

// The object is left out, so references to the same method node through different objects share
// one key.
inline operations::NodeKey key_of(const opc_ui::call::MethodRef& ref) { return {ref.connection, ref.method}; }

}  // namespace call_fixture
