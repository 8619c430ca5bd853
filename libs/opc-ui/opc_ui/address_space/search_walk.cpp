/*
 * Walks a connected server's address space from the Objects folder, a bounded slice at a time.
 * `start_search` puts a fresh walk on the connection's entry, and each `search_frame` advances the
 * running walks through `step_search`. A step first expands nodes whose browse was answered, then
 * takes nodes from the queue, expanding cached ones and sending a browse for the rest. The walk
 * ends when nothing is queued or pending, when the user stops it or when the session is lost.
 */
#include <opc_ui/address_space/search_walk.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/nodes/node_meta.hpp>

#include <algorithm>
#include <utility>

namespace opc_ui::address_space {
namespace {

namespace shared = opc_engine::engine::shared;

// Forgetting the pending request ids means their late answers are no longer expanded; the visited
// set and depth stay.
void end_walk(live::WalkState& walk, live::SearchState state) {
    walk.state = state;
    walk.queue.clear();
    walk.walk_browses.clear();
}

}  // namespace

// Nullopt means the children are not loaded and a browse is needed; an empty vector means the node
// has none.
std::optional<std::vector<ChildEntry>> cached_children(const NodeCache& cache, const opc_core::NodeId& node) {
    const auto found = cache.find(node);
    if (found == cache.end() || !found->second.children_loaded) return std::nullopt;
    std::vector<ChildEntry> children;
    children.reserve(found->second.children.size());
    for (const auto& child : found->second.children) {
        const auto cached = cache.find(child);
        const nodes::EngineClass node_class = cached != cache.end() ? cached->second.node_class : nodes::EngineClass::Unspecified;
        // A child missing from the cache has an unspecified class and is not walked. The start
        // folder skips this test, being queued directly.
        const bool walkable = child.namespace_index != 0 &&
                              (node_class == nodes::EngineClass::Object || node_class == nodes::EngineClass::View);
        children.push_back(ChildEntry{child, walkable});
    }
    return children;
}

void expand_node(live::WalkState& walk, const opc_core::NodeId& node, std::uint64_t depth, const NodeCache& cache) {
    const auto children = cached_children(cache, node);
    if (!children) return;
    for (const auto& child : *children) {
        if (walk.visited.contains(child.node)) continue;
        // The start node counts too: with a limit of 3, Objects and two children fill the set and
        // a third new child truncates the walk. Browses already sent stay pending, so the walk
        // ends only after their answers.
        if (walk.visited.size() >= walk.node_limit) {
            walk.truncated = true;
            walk.queue.clear();
            return;
        }
        walk.visited.insert(child.node);
        walk.deepest = std::max(walk.deepest, depth + 1);
        if (!child.walkable) continue;
        // With a depth limit of 3, nodes at depths 1 and 2 are queued; a walkable node at depth 3
        // is visited but not entered, which marks the walk truncated.
        if (depth + 1 < walk.depth_limit) {
            walk.queue.emplace_back(child.node, depth + 1);
        } else {
            walk.truncated = true;
        }
    }
}

live::WalkState new_search_walk() {
    live::WalkState walk;
    walk.queue.emplace_back(objects_folder(), 0);
    // Marked at once, so a reference back to the start is not queued again.
    walk.visited.insert(objects_folder());
    walk.depth_limit = search_depth_limit;
    walk.node_limit = search_node_limit;
    return walk;
}

std::optional<std::string> start_search(live::SessionsView live, std::string_view conn_id) {
    if (!live.shared) return "The engine is not running.";
    live::LiveEntry* entry = live.entry(conn_id);
    const bool connected = entry && live.shared->read([&](const shared::State& engine) {
        const auto* record = engine.connection(entry->conn);
        return record && record->state == shared::ConnState::Connected;
    });
    if (!connected) return "That server is not connected.";
    // Starting twice keeps the running walk and still reports success; a finished walk is
    // replaced.
    if (entry->search_walk && entry->search_walk->state == live::SearchState::Running) return std::nullopt;
    entry->search_walk = new_search_walk();
    ++live.ui_revision;
    return std::nullopt;
}

void stop_search(live::SessionsView live, std::string_view conn_id) {
    live::LiveEntry* entry = live.entry(conn_id);
    if (!entry || !entry->search_walk) return;
    if (entry->search_walk->state == live::SearchState::Running) end_walk(*entry->search_walk, live::SearchState::StoppedByUser);
    ++live.ui_revision;
}

bool step_search(live::WalkState& walk, const shared::ConnRecord* record, const shared::State& engine,
                 const SendBrowse& browse, std::vector<opc_engine::RequestId>& answered, std::size_t budget) {
    if (walk.state != live::SearchState::Running) return false;
    if (!record || record->state != shared::ConnState::Connected) {
        end_walk(walk, live::SearchState::SessionLost);
        return true;
    }
    const std::size_t visited_before = walk.visited.size();
    const std::uint64_t deepest_before = walk.deepest;
    const NodeCache& cache = record->node_info.nodes;
    // Shared by both loops: with a budget of 10, seven answers leave room for three cached nodes.
    // Sending a browse costs none of it.
    std::size_t expanded = 0;
    for (auto at = walk.walk_browses.begin(); at != walk.walk_browses.end() && expanded < budget;) {
        if (!engine.results.contains(at->first)) {
            ++at;
            continue;
        }
        answered.push_back(at->first);
        // Copies the pair, because the erase below destroys the original.
        const auto [node, depth] = at->second;
        at = walk.walk_browses.erase(at);
        expand_node(walk, node, depth, cache);
        ++expanded;
    }
    while (walk.walk_browses.size() < walk_browses_at_once && !walk.queue.empty() && expanded < budget) {
        auto [node, depth] = walk.queue.front();
        walk.queue.pop_front();
        if (cached_children(cache, node)) {
            expand_node(walk, node, depth, cache);
            ++expanded;
        } else {
            walk.walk_browses.emplace(browse(record->conn, node), std::pair{node, depth});
        }
    }
    // An empty queue alone is not the end, as a pending answer may still add children.
    if (walk.queue.empty() && walk.walk_browses.empty()) {
        walk.state = walk.truncated ? live::SearchState::Truncated : live::SearchState::Done;
        return true;
    }
    return walk.visited.size() != visited_before || walk.deepest != deepest_before;
}

void search_frame(live::SessionsView live) {
    if (!live.shared || !live.engine) return;
    const auto running = [](const live::LiveEntry& e) { return e.search_walk && e.search_walk->state == live::SearchState::Running; };
    if (std::none_of(live.live_entries.begin(), live.live_entries.end(), running)) return;
    const SendBrowse browse = [&](opc_engine::ConnId conn, const opc_core::NodeId& node) {
        return live.engine->browse(conn, node);
    };
    std::vector<opc_engine::RequestId> answered;  // taken once the lock is let go, so they can make room
    const bool changed = live.shared->read([&](const shared::State& engine) {
        // `|=` does not short-circuit, so every running walk gets its step even after one reported
        // a change.
        bool any = false;
        for (auto& entry : live.live_entries)
            if (running(entry))
                any |= step_search(*entry.search_walk, engine.connection(entry.conn), engine, browse, answered);
        return any;
    });
    live.shared->mark_taken(answered);
    if (changed) ++live.ui_revision;
}

}  // namespace opc_ui::address_space
