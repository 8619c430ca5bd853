/*
 * Moves each connection forward by polling, once per call, for answers to work started earlier.
 * For running connections, one pass under the shared state's read lock collects browse and
 * type-name answers, asks for new type names and steps the subscription setup; the ids of used
 * answers are gathered on the way and released after the lock. Connects still waiting for a secret
 * are polled separately and end in a Connect command or a removed row with a notice. Both paths
 * count `ui_revision` up when the views have to be redrawn.
 */
#include <opc_ui/frame/connection_follow_up.hpp>

#include <opc_ui/subscriptions/frame_step.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace opc_ui::frame {

namespace {

namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;

// The pointer leads into `state`, so it must not outlive the caller's read lock. Null means the
// engine has not answered yet.
const shared::Outcome* answer(const shared::State& state, opc_engine::RequestId request) {
    const auto found = state.results.find(request);
    return found == state.results.end() ? nullptr : &found->second.outcome;
}

// A failed Browse frees its node for an explicit browse and keeps the automatic requests off it.
void take_browse_answers(live::LiveEntry& entry, const shared::State& state,
                         std::vector<opc_engine::RequestId>& answered) {
    // The finished ids are collected first because extracting from `browse_requests` while looping
    // over it would invalidate the iterator.
    std::vector<opc_engine::RequestId> done;
    for (const auto& [request, node] : entry.browse_requests)
        if (answer(state, request)) done.push_back(request);
    answered.insert(answered.end(), done.begin(), done.end());
    for (const auto request : done) {
        const auto taken = entry.browse_requests.extract(request);
        // The dereference holds because `done` has only ids whose answer was found in this same
        // locked state. A browse that did not fail loses just its request entry here.
        if (!std::holds_alternative<shared::Failed>(*answer(state, request))) continue;
        // The erase has to come before the next line, which moves the node id away.
        entry.browse_in_flight.erase(taken.mapped());
        entry.skip_nodes.insert(std::move(taken.mapped()));
    }
}

// Gives nothing for a missing value, an array or a scalar of another type, so no type name is
// stored for it.
std::optional<std::string> display_text(const opc_core::DataValue& value) {
    const opc_core::Variant* scalar = value.value ? value.value->scalar() : nullptr;
    if (!scalar) return std::nullopt;
    if (const auto* s = std::get_if<opc_core::NullableString>(scalar)) return *s;
    if (const auto* t = std::get_if<opc_core::LocalizedText>(scalar)) return t->text;
    return std::nullopt;
}

// True when a type name was stored.
bool take_type_names(live::LiveEntry& entry, const shared::State& state, std::vector<opc_engine::RequestId>& answered) {
    bool changed = false;
    // The list is emptied up front and unanswered requests are put back in their old order, so
    // nothing is erased from a list being walked.
    for (const auto request : std::exchange(entry.type_name_reads, {})) {
        const shared::Outcome* got = answer(state, request);
        if (!got) {
            entry.type_name_reads.push_back(request);
            continue;
        }
        answered.push_back(request);
        const auto* values = std::get_if<shared::Values>(got);
        // An answer without values still counts as used, and the read is not repeated: its types
        // stay in `type_names_asked`.
        if (!values) continue;
        for (const auto& read : values->values)
            if (auto text = display_text(read.value)) {
                entry.type_names.insert_or_assign(read.node, std::move(*text));
                changed = true;
            }
    }
    return changed;
}

// One Read of the names of the type definitions the node cache shows that were never asked for.
void ask_type_names(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine, const shared::ConnRecord& record) {
    const std::uint64_t version = record.node_info.changes;
    // The change counter spares a walk over the whole node cache in frames where nothing was added
    // to it.
    if (entry.seen_cache_version == version) return;
    entry.seen_cache_version = version;
    ++entry.cache_changes;
    std::vector<NodeId> asked;
    // The insert both tests and marks a type. Three new nodes of which two share a type give one
    // Read with two node ids.
    for (const auto& [node, info] : record.node_info.nodes)
        if (info.type_definition && entry.type_names_asked.insert(*info.type_definition).second)
            asked.push_back(*info.type_definition);
    if (!asked.empty()) entry.type_name_reads.push_back(engine.read(entry.conn, std::move(asked), {attribute_display_name}));
}

}  // namespace

bool request_item_metadata(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine,
                           const shared::State& state, std::vector<opc_engine::RequestId>& answered) {
    const shared::ConnRecord* record = state.connection(entry.conn);
    if (!record) return false;
    take_browse_answers(entry, state, answered);
    const bool names_changed = take_type_names(entry, state, answered);
    // Asking comes after taking, so a read sent here is first looked up in the next pass.
    ask_type_names(entry, engine, *record);
    if (names_changed) ++entry.metadata_version;
    // Kept in its own variable so that the setup step runs whether or not names changed.
    const bool setup_changed = subscriptions::setup_step(entry, engine, *record, state, answered);
    return names_changed || setup_changed;
}

void follow_up_connections(live::LiveLink& live) {
    if (!live.engine || !live.shared) return;
    bool changed = false;
    std::vector<opc_engine::RequestId> answered;  // taken once the lock is let go, so they can make room
    live.shared->read([&](const shared::State& state) {
        for (live::LiveEntry& entry : live.live_entries) {
            // The setup step may append subscriptions, and just that new tail is named below:
            // growing from 2 to 3 names index 2.
            const std::size_t known = entry.subscriptions.size();
            // The call stands left of `||` on purpose: the other way round, one changed entry
            // would short-circuit the follow-up of those after it.
            changed = request_item_metadata(entry, *live.engine, state, answered) || changed;
            for (std::size_t i = known; i < entry.subscriptions.size(); ++i)
                live.subscription_names.insert_or_assign({entry.id, entry.subscriptions[i].sub}, entry.subscriptions[i].name);
        }
    });
    live.shared->mark_taken(answered);
    if (changed) ++live.ui_revision;
}
namespace {

std::string display_name(const std::vector<store::Profile>& profiles, std::string_view id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    return p == profiles.end() ? std::string(id) : p->name;
}

// Why the answer does not connect; none when it does.
std::optional<std::string> refusal(const live::ConnectReply& reply) {
    return std::visit(hvx_core::overloaded{
                          [](const live::Ready&) -> std::optional<std::string> { return std::nullopt; },
                          [](const live::Refused& r) -> std::optional<std::string> { return r.text; },
                          // The connection dialog that would ask for it is not part of this build yet.
                          [](const live::AskCredentials&) -> std::optional<std::string> {
                              return std::string("No password is saved for this connection.");
                          },
                      },
                      reply);
}

}  // namespace

void take_deferred_connects(live::LiveLink& live, const SendCommand& send) {
    std::vector<live::PendingConnect> waiting;
    for (live::PendingConnect& entry : live.pending_connects) {
        // The fallback turns a worker that ended without an answer into an ordinary refusal, so it
        // takes the same path as one below.
        auto reply = hvx_core::take_reply(entry.reply, [] { return live::Refused{std::string(background_work_failed)}; });
        if (!reply) {
            waiting.push_back(std::move(entry));
            continue;
        }
        std::optional<std::string> why = refusal(*reply);
        if (!why) {
            // `refusal` gives no text for Ready alone, so this `std::get` cannot throw.
            send(opc_engine::engine::Connect{entry.conn, std::move(std::get<live::Ready>(*reply).profile)});
            continue;
        }
        // `entry` belongs to `pending_connects`, not to the list erased from, so the notice can
        // still read its profile id.
        std::erase_if(live.live_entries, [&](const live::LiveEntry& e) { return e.conn == entry.conn; });
        live.notices.push_back(live::toast(std::string(could_not_connect),
                                           fmt::format("{}: {}", display_name(live.store.profiles, entry.profile_id), *why),
                                           tessel_ui::icons::x_circle));
        ++live.ui_revision;
    }
    // Replaced after the loop, which still walks the old list; answered connects are dropped by
    // this assignment.
    live.pending_connects = std::move(waiting);
}

}  // namespace opc_ui::frame
