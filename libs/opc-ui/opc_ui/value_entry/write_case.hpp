// Whether and how a node's Value can be written from its write facts, and the notice that says why
// not. Read-only wins over everything; then the first rule that matches.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/value_entry/write_lookups.hpp>
#include <opc_ui/views/notice_callout.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::value_entry {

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

}  // namespace opc_ui::value_entry
