// The "Write" section at the end of a variable's inspector: whether and how the node's Value can be
// written and why not, the value the user types for it, the hand-over of a validated write to the
// operations' write dialog state, and the last writes to the node in this session. It never talks
// to the engine: the operation pass reads the node's write facts and sends the write.
//
// What the editor looks up in the operations' state for one node: its write facts, its editor
// texts, the writes made to it, its NodeId texts and the ids of its widgets. Whether and how a
// node's Value can be written follows from its write facts, with the notice that says why not:
// read-only wins over everything; then the first rule that matches.
//
// The single-line field in which a value is typed (a method's input, a node's written value): no
// frame of its own, monospace text, a red stroke when what it holds is invalid, and a look that
// cannot be focused when it is disabled.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/operations/write_state.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <opc_core/value.hpp>

#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::value_entry {

// What the editor looks up for one node.

// The node's write facts, read once per node.
struct WriteMeta {
    std::optional<value_entry::EngineeringRange> eu_range;
    operations::NodeFacts facts;
    friend bool operator==(const WriteMeta&, const WriteMeta&) = default;
};
struct MetaNotKnown {
    friend bool operator==(const MetaNotKnown&, const MetaNotKnown&) = default;
};
struct MetaPending {
    friend bool operator==(const MetaPending&, const MetaPending&) = default;
};
// Not asked for yet, being read, read, or why the read failed.
using MetaLookup = std::variant<MetaNotKnown, MetaPending, WriteMeta, std::string>;

// The facts first (complete, failed, or still being read), then the queue of nodes to read.
MetaLookup write_meta_lookup(const operations::OperationState& ops, const operations::NodeKey& key);

// The node's editor texts, made on first use; the first use sets the value text to the current
// value's editable text.
operations::WriteEditorState& editor_state(operations::OperationState& ops, const operations::NodeKey& key, const opc_core::Value& current);

// The newest `n` writes of `node` in a connection's history (oldest first), newest first.
std::vector<const operations::WriteRecord*> recent_writes(std::span<const operations::WriteRecord> history, const opc_core::NodeId& node,
                                                   std::size_t n);

struct NodeTexts {
    std::string index_form;  // "ns=2;s=Pump.Speed"; no "ns=0;" for namespace 0
    std::string uri_form;    // "nsu=urn:plant;s=Pump.Speed", the index form when the URI is not known
    std::string browse_path;
};
NodeTexts node_texts(const views::ValueRecord& record, std::span<const std::string> namespaces);

// The id text of a widget of one connection: its name, the connection and a number or a node.
std::string widget_id(std::string_view text, std::string_view connection, std::uint64_t number);
std::string widget_id(std::string_view text, std::string_view connection, const opc_core::NodeId& node);

// Whether the node's Value can be written.

enum class WriteCase : std::uint8_t { ReadOnly, Reading, CannotTell, NotWritable, NotForUser, NotEdited, Editable };

struct WriteDecision {
    WriteCase kind = WriteCase::Reading;
    value_entry::Editable editable;  // for Editable
    std::string reason;         // the read's error (CannotTell) or why the value is not edited (NotEdited)
    friend bool operator==(const WriteDecision&, const WriteDecision&) = default;
};

// The editor kind of the value: the array flag from the ValueRank (below -1: as the current value
// is), the kind from a namespace-0 DataType 1 to 12, else from the current value's type (a
// subtype such as Duration is edited as Double).
value_entry::EditorKind write_value_kind(const operations::NodeFacts& facts, const opc_core::Value& current);

WriteDecision decide_write(live::Guard guard, const MetaLookup& meta, const opc_core::Value& current);

struct WriteNotice {
    std::string_view icon;
    std::vector<views::TextSegment> segments;
};

// The notice of a case that is not editable (none for Reading and Editable): the connection's name
// for ReadOnly, the login for NotForUser.
std::optional<WriteNotice> write_notice(const WriteDecision& decision, std::string_view connection_name,
                                        const live::RowLogin& login);

// "Anonymous", "User {}", "X.509 {}": who the server sees.
std::string login_text(const live::RowLogin& login);

// The field a value is typed in.

struct ValueFieldLook {
    bool invalid = false;
    bool enabled = true;
    bool take_focus = false;  // the field starts being edited, the cursor after the last character
};

// Allocates exactly `width` x `height` (a width that is not finite: the available width) and edits
// `text` inside it, 8 px in from the sides and 1 px from the top and bottom. The background is
// drawn under the text once the focus is known: a translucent halo while focused, then the field
// (half mixed with the raised surface when disabled) with a 1 px stroke, red when invalid. The
// response is that of the text edit over the whole area, recorded under `id`; a disabled field
// gives the area's.
tessel_ui::Response value_field(tessel_ui::Ui& ui, std::string_view id, std::string& text, const ValueFieldLook& look,
                                float width, float height);

// The editor.

// Asks for the node's write facts the first time it is shown (also on a read-only connection).
// Widgets recorded for tests: "write-button", the value field under `widget_id("write-box", ...)`,
// the IndexRange field under `widget_id("write-range", ...)`, the disabled field under
// `widget_id("write-box-off", connection, record.widget_number)`.
void write_editor(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record);

// The editor of an editable node: value row, bytes or error line, warning, action row.
void write_box(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record,
               const WriteMeta& meta, const value_entry::Editable& editable);

// The value that cannot be edited and the "Write…" button that is never enabled, under a notice
// that says why the node is not writable.
void disabled_write_box(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const views::ValueRecord& record);

// "Writes this session": the newest writes to one node, newest first, one monospace line each with
// the time, the value before and the value written, and how the server answered.

inline constexpr std::size_t session_writes_shown = 4;

// "09:05:07  1.5 → 2 · Good · read back 2.00"; "… · Bad_NotWritable" when a note explains the write,
// "… · not sent" when nothing was sent.
tessel_ui::TextJob write_log_line(const operations::WriteRecord& record, const tessel_ui::theme::Colours& palette);

// The header and the lines; nothing at all for no writes. Each line is recorded as "write-log-line".
void writes_this_session(tessel_ui::Ui& ui, std::span<const operations::WriteRecord* const> records);

// Handing a validated write to the operations' one write dialog state: it waits there for the
// user's confirmation (a live plant, or a connection that confirms its writes) or is sent by the
// next operation pass. A write being sent is never replaced.

// Whether a new write may take the dialog state's place: it is empty, waiting for confirmation or
// finished.
bool write_slot_free(const operations::OperationState& ops);

// Replaces the dialog state with the write of `prepared` as typed; nothing happens while a write is
// being sent or when `prepared` has an error. True when the write was taken.
bool submit_write(operations::OperationState& ops, const live::ConnSnapshot& conn, const views::ValueRecord& record,
                  const value_entry::PreparedWrite& prepared, std::string_view typed);

}  // namespace opc_ui::value_entry
