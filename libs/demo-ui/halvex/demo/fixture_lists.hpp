// The canned lists of a demo plug-in's whole kind: its project documents, actions, problems and
// recordings. Each is built by a plain function of the kind byte (0 Modbus, 1 OPC UA, any other
// value MQTT) that reads nothing and keeps no state; every call builds the list afresh. The entries
// name the canned connections (fixture.hpp) by id; the demo keeps only those whose connection it
// still holds.
#pragma once

#include <halvex/records.hpp>

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo::fixture {

// One project document of a kind: a register map, a watch list or a topic map.
struct ProjectDocument {
    std::optional<std::uint64_t> count;  // registers, items or entries
    std::string file;
    std::string title;
    std::optional<std::string> connection;
    halvex::TabKey open;          // kind "map" or "watch", the file as item, the protocol as its byte
    std::string_view kind_label;  // "Register map", "Watch list" or "Topic map"
};

// One recorded session of a connection.
struct RecordingRow {
    std::string id;
    std::string connection;
    std::string name;  // a folder-style name
    std::string started;
    std::string duration;
    std::string counts;
    NavTarget target;  // the command "recording:" and the id
};

// Opens the tab of `kind` on connection `target`, with `part` as its item when given.
NavTarget tab_target(std::string_view kind, std::string_view target, std::optional<std::string_view> part = {});

// The name an OPC UA object path is shown under: its last part with the first letter spelt out,
// "F" Filter, "P" Pump, "T" Tank, any other Unit ("Intake.P101" -> "Pump P-101").
std::string path_display_name(std::string_view path);

std::vector<ProjectDocument> watch_list(std::uint8_t kind);
// Each kind's actions that name no connection first, then the entries of its devices, registers,
// nodes, methods, subscriptions, topics and Sparkplug nodes: 37, 28 and 15 entries.
std::vector<ProtocolAction> actions(std::uint8_t kind);
// 5, 13 and 7 problems.
std::vector<ProblemRow> problems(std::uint8_t kind);
// 3, 3 and 1 recordings.
std::vector<RecordingRow> recordings(std::uint8_t kind);

}  // namespace halvex::demo::fixture
