// Whether a change may go: the connection's guard (write_guard.hpp), then whether and how the
// node's Value can be written (write_editor.hpp).
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <opc_ui/value_entry/write_guard.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::value_entry {
namespace {

// The CurrentWrite bit, tested in the node's AccessLevel and in the UserAccessLevel alike: 0x03
// has it, 0x01 does not.
constexpr std::uint8_t current_write = 0x02;
// Takes the type from the value itself: a scalar's own type or an array's element type. A value
// that is neither, or a scalar without a built-in type, gives nothing.
std::optional<opc_core::BuiltinType> kind_of_value(const opc_core::Value& current) {
    if (const auto* scalar = current.scalar()) {
        if (const auto type = scalar->builtin_type()) return editable_type(static_cast<std::uint32_t>(*type));
        return std::nullopt;
    }
    if (const auto* array = current.array()) return editable_type(static_cast<std::uint32_t>(array->element_type));
    return std::nullopt;
}

// In namespace 0 the numeric ids of the built-in DataTypes equal the built-in type numbers, so 11
// is Double and can be looked up directly. The same number in another namespace means something
// else, and a string, GUID or opaque identifier has no number to look up.
std::optional<opc_core::BuiltinType> kind_of_data_type(const std::optional<opc_core::NodeId>& data_type) {
    if (!data_type || data_type->namespace_index != 0) return std::nullopt;
    const auto* id = std::get_if<std::uint32_t>(&data_type->identifier);
    return id ? editable_type(*id) : std::nullopt;
}

using Segments = std::vector<views::TextSegment>;
views::TextSegment body(std::string text) { return {views::SegmentStyle::Body, std::move(text)}; }
views::TextSegment code(std::string text) { return {views::SegmentStyle::Code, std::move(text)}; }
views::TextSegment emphasis(std::string text) { return {views::SegmentStyle::Emphasis, std::move(text)}; }

}  // namespace

// Read-only is tested first, so a profile with both flags set is read-only and typing a name
// cannot open it.
live::Guard profile_guard(const store::Profile& profile) {
    if (profile.safety.read_only) return live::Guard::ReadOnly;
    return profile.safety.live_plant ? live::Guard::LivePlant : live::Guard::None;
}

// A guard set on the live entry goes before the saved profile. An id found in neither place has no
// guard.
live::Guard connection_guard(const live::EngineView& live, std::string_view id) {
    // The marker for no override is ruled out before the cast, as it stands for the absence of a
    // guard.
    if (const live::LiveEntry* entry = live.entry(id); entry && entry->guard != live::no_guard_override)
        return static_cast<live::Guard>(entry->guard);
    const auto& profiles = live.store.profiles;
    const auto saved = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return saved == profiles.end() ? live::Guard::None : profile_guard(*saved);
}

// Read-only refuses whatever the consent. A live plant asks until the consent is Confirmed, and
// both the confirmed case and an unguarded connection return the default decision, which carries
// no refusal text.
GuardDecision write_guard(live::Guard guard, Consent consent) {
    switch (guard) {
    case live::Guard::ReadOnly: return {GuardAnswer::Refused, std::string(read_only_refusal)};
    case live::Guard::LivePlant:
        if (consent == Consent::Confirmed) return {};
        return {GuardAnswer::Ask, std::string(unconfirmed_refusal)};
    case live::Guard::None: break;
    }
    return {};
}

// Returns either the editor to use or the reason there is none. Rank 1 is an array and -1 a
// scalar; -2 and -3 allow both, so the current value decides; 0 and anything from 2 up are turned
// down with a text.
value_entry::EditorKind write_value_kind(const operations::NodeFacts& facts, const opc_core::Value& current) {
    bool array = false;
    if (facts.value_rank == 1) {
        array = true;
    } else if (facts.value_rank < -1) {
        array = current.array() != nullptr;
    } else if (facts.value_rank != -1) {
        return fmt::format("ValueRank {} (a matrix) is not edited here yet", facts.value_rank);
    }
    // The declared type goes first because the current value may be empty or of another type. A
    // DataType from the server's own namespace finds nothing here and falls back to the type of
    // the value it holds now.
    auto kind = kind_of_data_type(facts.data_type);
    if (!kind) kind = kind_of_value(current);
    if (kind) return value_entry::Editable{*kind, array};
    // Tested before the last line, which dereferences the DataType to name it.
    if (!facts.data_type) return std::string("The node's DataType is not known");
    return fmt::format("DataType {} is not edited here yet", opc_core::nodeid::text::node_id_text(*facts.data_type));
}

// The order carries meaning. The lookup must have succeeded before its facts can be tested, and
// AccessLevel goes before UserAccessLevel, so NotForUser implies that the node itself is writable,
// which its notice says.
WriteDecision decide_write(live::Guard guard, const MetaLookup& meta, const opc_core::Value& current) {
    if (guard == live::Guard::ReadOnly) return {WriteCase::ReadOnly, {}, {}};
    if (const auto* error = std::get_if<std::string>(&meta)) return {WriteCase::CannotTell, {}, *error};
    const auto* known = std::get_if<WriteMeta>(&meta);
    // Neither an error nor facts: the lookup has not finished, so there is nothing to decide yet.
    if (!known) return {WriteCase::Reading, {}, {}};
    if (!(known->facts.access_level & current_write)) return {WriteCase::NotWritable, {}, {}};
    if (!(known->facts.user_access_level & current_write)) return {WriteCase::NotForUser, {}, {}};
    const value_entry::EditorKind kind = write_value_kind(known->facts, current);
    if (const auto* why = std::get_if<std::string>(&kind)) return {WriteCase::NotEdited, {}, *why};
    return {WriteCase::Editable, std::get<value_entry::Editable>(kind), {}};
}

std::string login_text(const live::RowLogin& login) {
    switch (login.kind) {
    case live::LoginKind::UserName: return fmt::format("User {}", login.text);
    case live::LoginKind::Certificate: return fmt::format("X.509 {}", login.text);
    case live::LoginKind::Anonymous: break;
    }
    return "Anonymous";
}

// Builds the text from the decision alone, without testing the facts again. Cases without a notice
// leave the switch and return nothing.
std::optional<WriteNotice> write_notice(const WriteDecision& decision, std::string_view connection_name,
                                        const live::RowLogin& login) {
    namespace icons = tessel_ui::icons;
    switch (decision.kind) {
    case WriteCase::ReadOnly:
        return WriteNotice{icons::eye,
                           Segments{emphasis(fmt::format("{} is read-only.", connection_name)),
                                    body(" Writes and method calls are hidden for this connection. Change it under Edit "
                                         "connection \u203a Safety.")}};
    case WriteCase::CannotTell:
        return WriteNotice{icons::alert_circle,
                           Segments{emphasis("Cannot tell whether this node is writable."), body(" " + decision.reason)}};
    case WriteCase::NotWritable:
        return WriteNotice{icons::eye, Segments{emphasis("Not writable."),
                                                body(" The node's AccessLevel lacks CurrentWrite. The server would answer "),
                                                code("Bad_NotWritable"), body(".")}};
    case WriteCase::NotForUser:
        return WriteNotice{icons::user_2,
                           Segments{emphasis("Not for this user."),
                                    body(fmt::format(" The node is writable, but UserAccessLevel for {} lacks CurrentWrite. "
                                                     "The server would answer ",
                                                     login_text(login))),
                                    code("Bad_UserAccessDenied"), body(".")}};
    case WriteCase::NotEdited:
        // The full stop is added here, so the reasons from `write_value_kind` end without one.
        return WriteNotice{icons::info, Segments{emphasis("Not edited here."), body(" " + decision.reason + ".")}};
    case WriteCase::Reading:
    case WriteCase::Editable: break;
    }
    return std::nullopt;
}

}  // namespace opc_ui::value_entry
