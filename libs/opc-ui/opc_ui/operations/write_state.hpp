// What the operations keep for writing a node: the facts of its write target and how they are
// read from the node's attributes and the engine's node cache, the open write dialog's request and
// the history of finished writes; and what a write dialog's or a call dialog's request keeps
// between frames: where it stands, and the name typed back to a live plant's question.
#pragma once

#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::operations {

// The dialog asks (Requested), the operation pass sends it (Sent) and ends it (Finished); the
// dialog decides what follows. The question keeps the name typed back so far, and the field's
// keyboard focus, which it takes once when the question opens and which Enter takes from it.
enum class WritePhase : std::uint8_t { Editing = 0, Requested = 1, Sent = 2, Finished = 3 };

struct TypedName {
    std::string typed{};
    bool take_focus = true;    // until the field has held the keyboard once
    bool was_focused = false;  // the field held the keyboard in the last frame
    friend bool operator==(const TypedName&, const TypedName&) = default;
};

// What the write editor needs to know of a node before a value can be typed for it. A refused or
// unusable attribute falls back to no data type, rank -1 and no access.
struct NodeFacts {
    std::optional<opc_core::NodeId> data_type;
    std::int32_t value_rank = -1;
    std::uint8_t access_level = 0;
    std::uint8_t user_access_level = 0;
    friend bool operator==(const NodeFacts&, const NodeFacts&) = default;
};

using value_entry::EngineeringRange;

// The facts of one write target, gathered over a few frames with at most three requests.
struct WriteTargetFacts {
    // The attribute read, and the Browse when the engine had not fetched the node's references.
    struct Pending {
        opc_engine::RequestId read;
        std::optional<opc_engine::RequestId> browse;
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    struct AwaitingRange {
        NodeFacts facts;
        opc_engine::RequestId range_read;
        friend bool operator==(const AwaitingRange&, const AwaitingRange&) = default;
    };
    struct Complete {
        NodeFacts facts;
        std::optional<EngineeringRange> range;
        friend bool operator==(const Complete&, const Complete&) = default;
    };
    struct Failed {
        std::string text;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    std::variant<Pending, AwaitingRange, Complete, Failed> state;
    friend bool operator==(const WriteTargetFacts&, const WriteTargetFacts&) = default;
};

enum class SpanStyle : std::uint8_t { Plain = 0, Value = 1, Code = 2, Verdict = 3 };
enum class LineTone : std::uint8_t { Neutral = 0, Success = 1, Warning = 2, Failure = 3 };

struct ResultSpan {
    SpanStyle style = SpanStyle::Plain;
    std::string text;
    friend bool operator==(const ResultSpan&, const ResultSpan&) = default;
};

// One line of a write's outcome; the dialog draws its spans one after the other.
struct ResultLine {
    std::vector<ResultSpan> spans;
    LineTone tone = LineTone::Neutral;
    friend bool operator==(const ResultLine&, const ResultLine&) = default;
};

// The open write dialog's request, as the write editor or the dialog fills it and the operation pass
// moves it on. There is one: a new submit replaces a write that waits for confirmation (Editing)
// or has finished, never one that is being sent.
struct WriteDialogState {
    std::string connection;  // the profile id to write through
    opc_core::NodeId node;
    std::string history_key;
    std::string connection_name;
    std::string login_summary;  // "Anonymous", "User {}", "X.509 {}"
    bool read_back = true;
    live::Guard guard = live::Guard::None;
    // Whether the submit left the write waiting for the user's confirmation (a live plant, or the
    // connection confirms its writes) instead of asking for it to be sent at once.
    bool confirm_first = false;
    std::string node_display_name;
    std::string node_label;  // the last browse-path segment, else the display name
    std::string node_id_text;      // "ns=2;s=Pump.Speed"
    std::string node_id_uri_text;  // "nsu=urn:plant;s=Pump.Speed", the ns form without a known URI
    std::string unit;
    std::string current_value_text;  // the node's value text when the dialog opened
    std::string input;               // as typed
    std::optional<std::string> index_range;
    std::optional<opc_core::Value> value;  // none while the input does not parse
    std::optional<value_entry::PreparedWrite> prepared;  // what the editor worked out from the input
    std::optional<std::string> extra_text;          // carried from the node's value record
    std::vector<ResultLine> result_lines;
    std::optional<opc_engine::RequestId> request;
    std::optional<std::chrono::steady_clock::time_point> sent_at;  // present while the write is in flight
    bool close_when_done = false;
    WritePhase phase = WritePhase::Editing;
    std::uint8_t decimals = 2;
    // Set by the dialog when the user answered the live-plant question for this write; the guard is
    // asked again when the write is sent.
    value_entry::Consent consent = value_entry::Consent::NotAsked;
    TypedName typed_name{};  // the write dialog's live-plant question
};

// What the write editor keeps for one node: the texts as the user left them. The value text starts
// as the node's current value the first time the editor shows the node.
struct WriteEditorState {
    std::string value_text;
    std::string index_range_text;
    bool initialized = false;
    bool value_focused = false;  // the value field was being edited last frame: Enter there submits
    friend bool operator==(const WriteEditorState&, const WriteEditorState&) = default;
};

// One finished write in the history.
struct WriteRecord {
    std::string node_label;
    std::string current_value_text;
    std::string input;  // trimmed
    std::string read_back_text;
    std::optional<std::string> error;
    std::optional<opc_core::StatusCode> status;
    opc_core::NodeId node;
    std::int64_t time_ms = 0;  // since 1970-01-01 UTC
    friend bool operator==(const WriteRecord&, const WriteRecord&) = default;
};

// --- What a write target's attribute read and the engine's node cache say about the node

// The attributes the facts are read from, in the order they are asked for.
const std::vector<std::uint8_t>& write_target_attributes();

// The facts in the results of the read of `write_target_attributes`, each attribute found by its
// id (the first result with it). A result counts only when its status, if any, is Good and its
// value a scalar of a type the attribute can be: otherwise the fact falls back to its default.
NodeFacts node_facts(const std::vector<opc_engine::engine::shared::ReadValue>& results);

// The first child of `node` in the cache's order whose cached browse name is "EURange"; none when
// the cache does not hold the node or it has no such child.
std::optional<opc_core::NodeId> eu_range_child(const opc_engine::engine::shared::NodeInfoMap& cache,
                                               const opc_core::NodeId& node);

// Whether the engine has browsed the node already, so that its children are in the cache.
bool references_fetched(const opc_engine::engine::shared::NodeInfoMap& cache, const opc_core::NodeId& node);

}  // namespace opc_ui::operations
