// The topic tree of the explorer's Browse section: the topics a session has seen, split into their
// levels, with the open state the user chose and the rows a filter keeps. A broker can bring in a
// million topics, so the tree is not made again every frame: it follows the session's list of new
// topics, and the list of rows it draws is made again only when the tree's shape under an open
// row, the user's open choices or the filter changed. Reading a whole store (the first frame, a
// reconnect) is spread over frames, a batch of topics each, so that no frame waits for a million;
// a filter tests each distinct level text once (explorer_levels.hpp) and lists the matching rows
// from the matches, not by walking the tree.
#pragma once

#include <mqtt_ui/explorer_levels.hpp>
#include <mqtt_ui/topic_follow.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::proto::browse {

// The key a node's open choice is kept under: the connection id and the node's path.
std::string node_key(std::string_view conn, std::string_view path);

// Whether a level, lower-cased, contains the needle (already trimmed and lower-cased); an empty
// needle always matches.
bool level_matches(std::string_view level, std::string_view needle);

// The filter text as the tree compares it: trimmed and lower-cased.
std::string needle_of(std::string_view filter);

// What the panel keeps for every MQTT connection alike: the filter text and the rows the user opened
// or closed. A key is in at most one of the two sets; it stays after its topic has gone.
class BrowseState {
public:
    std::string filter;

    // The user's choice for a key: open, closed, or none.
    std::optional<bool> chosen(std::string_view key) const;
    // Records the click on a folder row that was open (now closed) or closed (now open).
    void toggle(const std::string& key, bool was_open);
    const std::set<std::string, std::less<>>& expanded() const { return expanded_; }
    const std::set<std::string, std::less<>>& collapsed() const { return collapsed_; }
    // Moves on with every toggle, so a kept row list knows when to be made again.
    std::uint64_t version() const { return version_; }

private:
    std::set<std::string, std::less<>> expanded_;
    std::set<std::string, std::less<>> collapsed_;
    std::uint64_t version_ = 0;
};

// Levels that do not start with "$" before those that do, then byte by byte.
struct LevelOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

class TopicTree {
public:
    using Children = std::map<std::string, std::uint32_t, LevelOrder>;
    struct Node {
        const std::string* level = nullptr;  // its key among its parent's children; none for the root
        std::unique_ptr<Children> children;  // none or empty for a leaf
        std::uint64_t count = 0;             // topics ending at or below it
        std::uint32_t parent = 0;
        std::uint32_t listed = 0;            // the row list its row was last listed in
        // The match pass in which its level held the tree's needle, and in which it or a node below
        // it did: stale passes' marks mean no match.
        std::uint32_t own_mark = 0;
        std::uint32_t subtree_mark = 0;
        bool topic = false;                  // a topic ends exactly here
        bool listed_open = false;
        bool default_closed = false;         // under "$SYS" or the bench broker's storm topics
        bool chosen = false;                 // the user opened or closed it: `chosen_open`
        bool chosen_open = false;
    };
    // One row of the panel: a node, its depth (0 for a first level) and whether it shows open.
    struct Row {
        std::uint32_t node = 0;
        std::uint32_t depth = 0;
        bool open = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    static constexpr std::uint32_t root = 0;
    // Topics read from the store per `follow` while the whole store is read.
    static constexpr std::size_t default_fill_batch = 50'000;

    explicit TopicTree(std::size_t fill_batch = default_fill_batch);

    // Brings the tree up to date with the session's topic store: the topics that entered it since
    // the last call, and the whole store again after a reconnect, when the store holds topics the
    // session did not announce, or when the tree fell further behind than the session's list of
    // new topics reaches. The whole store is read in name order, `fill_batch` topics per call, the
    // topics announced meanwhile taken in as they come; `filling` says whether more is to read.
    void follow(const mqtt_engine::ConnState& conn);
    bool filling() const { return fill_next_.has_value(); }
    // Adds one topic; a topic the tree holds already changes nothing.
    void insert(std::string_view topic);

    const Node& node(std::uint32_t i) const { return nodes_[i]; }
    std::string_view level(std::uint32_t i) const { return nodes_[i].level ? std::string_view(*nodes_[i].level) : std::string_view(); }
    bool has_children(std::uint32_t i) const { return nodes_[i].children && !nodes_[i].children->empty(); }
    // The levels from the first one down to this node, joined with "/".
    std::string path(std::uint32_t i) const;
    std::size_t topic_count() const { return topics_; }
    std::size_t node_count() const { return nodes_.size() - 1; }
    // How many times the whole store was read again (for the benchmark and the tests).
    std::uint64_t rebuilds() const { return rebuilds_; }

    // The rows of the panel, top to bottom, for `conn`'s open choices in `state` and the needle
    // (trimmed and lower-cased): with a needle only the nodes whose subtree matches, all open.
    // Without one a folder the user made no choice for starts open up to depth 2, unless its path
    // starts with "$SYS" or "bench/storm" (the broker's own topics, the bench broker's storm).
    // Kept until the choices or the needle change; new levels under listed open rows are put in
    // among the kept rows, other changes under a listed row list them again.
    const std::vector<Row>& rows(const BrowseState& state, std::string_view conn, std::string_view needle);

private:
    void clear();
    void start_fill(const mqtt_engine::ConnState& conn);
    void continue_fill(const mqtt_engine::ConnState& conn);
    void match_all();
    bool own_match(const Node& n) const { return !needle_.empty() && n.own_mark == mark_; }
    bool subtree_match(const Node& n) const { return !needle_.empty() && n.subtree_mark == mark_; }
    void mark_matched(std::uint32_t i);
    void list_matched_rows();
    void follow_choices(const BrowseState& state, std::string_view conn);
    std::optional<std::uint32_t> find(std::string_view path) const;
    // What a new child of `parent` does to the kept rows: nothing, rows to insert, or a new listing.
    enum class RowChange : std::uint8_t { None, Insert, Relist };
    RowChange row_change(const Node& parent, bool parent_was_leaf) const;
    const Children& children_of(std::uint32_t i) const;
    void list_rows(std::uint32_t first, std::uint32_t first_depth, std::vector<Row>& out);
    std::uint32_t depth_of(std::uint32_t i) const;
    bool listed_before(std::uint32_t a, std::uint32_t b) const;
    void insert_pending();

    std::deque<Node> nodes_;  // node 0 is the root; a parent always comes before its children
    std::size_t topics_ = 0;
    TopicFollow follow_;
    std::uint64_t rebuilds_ = 0;
    std::size_t fill_batch_;
    std::optional<std::string> fill_next_;  // the store's next topic to read while filling
    // The topic inserted last and its nodes, level by level: a store read in name order shares
    // most levels with the topic before.
    std::string last_topic_;
    std::vector<std::uint32_t> last_walk_;

    std::string needle_;           // the needle the match marks are for
    LevelIndex levels_;
    std::uint32_t mark_ = 0;       // the current match pass
    std::vector<std::uint32_t> matched_;  // the nodes whose subtree matches the needle
    std::vector<Row> rows_;
    bool rows_valid_ = false;
    std::vector<std::uint32_t> pending_;  // new nodes whose rows go in among `rows_`
    std::uint32_t epoch_ = 0;      // of `rows_`
    std::optional<std::uint64_t> state_version_;
    // The user's choices for this tree's connection by path, and the nodes they were applied to.
    std::map<std::string, bool, std::less<>> choices_;
    std::vector<std::uint32_t> chosen_nodes_;
};

}  // namespace mqtt_ui::proto::browse
