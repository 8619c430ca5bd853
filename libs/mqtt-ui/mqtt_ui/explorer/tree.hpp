// The topic tree of the explorer's Browse section: the topics a session has seen, split into their
// levels, with the open state the user chose and the rows a filter keeps. A broker can bring in a
// million topics, so the tree is not made again every frame: it follows the session's list of new
// topics, and each node keeps the number of rows it takes, so the panel finds the rows in view
// without listing the others. Reading a whole store (the first frame, a reconnect) is spread over
// frames, a batch of topics each, so that no frame waits for a million; a filter tests each
// distinct level text once (explorer_levels.hpp) and counts the listed rows in one pass over the
// nodes from the last to the first.
#pragma once

#include <mqtt_ui/explorer/levels.hpp>
#include <mqtt_ui/topics/follow.hpp>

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

namespace mqtt_ui::explorer {

// The key a node's open choice is kept under: the connection id and the node's path.
std::string node_key(std::string_view conn, std::string_view path);

// Whether a level, case-folded, contains the needle (already trimmed and case-folded); an empty
// needle always matches.
bool level_matches(std::string_view level, std::string_view needle);

// The filter text as the tree compares it: trimmed and case-folded.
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
        // The rows its children take when it shows open without a needle, its own not counted.
        std::uint32_t rows_below = 0;
        bool topic = false;                  // a topic ends exactly here
        bool default_open = false;           // up to depth 2, unless `default_closed`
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
    // The nodes of a tree read again are freed `fill_batch` a call as well, as a million of them
    // take longer than a frame; `freeing` says whether some are left.
    void follow(const mqtt_engine::ConnState& conn);
    bool filling() const { return fill_next_.has_value(); }
    bool freeing() const { return !retired_.empty() || !retired_levels_.empty(); }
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

    // The panel's rows, top to bottom, for `conn`'s open choices in `state` and the needle (trimmed
    // and case-folded): with a needle only the nodes whose level or a level below holds it, all
    // open. Without one a folder the user made no choice for starts open up to depth 2, unless its
    // path starts with "$SYS" or "bench/storm" (the broker's own topics, the bench broker's storm).
    // Every node keeps how many rows it and the levels below it take, moved by each new node and
    // each choice, so that the rows in view are found from the top without listing the others:
    // `row_count` takes in the choices and the needle and gives the number of rows, `rows_in` the
    // rows from `first` on, at most `count` of them, as that listing has them. The place of the
    // last first row is kept (and moved by the rows new topics put before it), so that a view that
    // stays or scrolls a little steps from there, not from the top through a wide level.
    std::size_t row_count(const BrowseState& state, std::string_view conn, std::string_view needle);
    void rows_in(std::size_t first, std::size_t count, std::vector<Row>& out);
    // Every row (`row_count`, then `rows_in` from the top), kept until the tree or the listing's
    // inputs change.
    const std::vector<Row>& rows(const BrowseState& state, std::string_view conn, std::string_view needle);

private:
    void clear();
    void free_retired();
    void start_fill(const mqtt_engine::ConnState& conn);
    void continue_fill(const mqtt_engine::ConnState& conn);
    // Makes the child `part` of `parent`, whose children map exists, before `place`.
    std::uint32_t add_child(std::uint32_t parent, Children::const_iterator place, std::string_view part, std::size_t depth);
    bool open_without_needle(std::uint32_t i) const;
    // The rows node `i` and the levels below it take, listed or not.
    std::uint32_t rows_of(std::uint32_t i) const;
    // Moves the counts of `i`'s ancestors after its own rows went from `before` to what they are.
    void rows_moved(std::uint32_t i, std::uint32_t before);
    void set_choice(std::uint32_t i, bool chosen, bool open);
    void match_all();
    void note_match(const std::vector<std::uint32_t>& walk, std::size_t first_new);
    void follow_choices(const BrowseState& state, std::string_view conn);
    std::optional<std::uint32_t> find(std::string_view path) const;
    const Children& children_of(std::uint32_t i) const;
    // A place in the listing: the children's iterators from the first level down to the row's node
    // (a map's iterators stay good while children are added).
    struct Level {
        Children::const_iterator next;
        Children::const_iterator end;
    };
    struct Place {
        std::vector<Level> stack;
        std::size_t row = 0;
    };
    std::size_t total_rows() const { return needle_.empty() ? nodes_[root].rows_below : matched_rows_[root]; }
    std::size_t listed_rows(std::uint32_t i) const { return needle_.empty() ? rows_of(i) : matched_rows_[i]; }
    bool shows_open(std::uint32_t i) const { return needle_.empty() ? open_without_needle(i) : has_children(i); }
    Level level_of(std::uint32_t i) const;
    Place top_place() const;
    bool settle(Place& at) const;
    bool step_on(Place& at, std::size_t rows) const;
    bool step_back(Place& at, std::size_t rows) const;
    bool before_kept_place(const std::vector<std::uint32_t>& walk) const;

    std::deque<Node> nodes_;              // node 0 is the root; a parent always comes before its children
    std::vector<std::uint32_t> parent_;   // by node, scanned from the last node to the first
    std::vector<std::deque<Node>> retired_;  // the nodes of the trees before a reread, freed from the last
    std::vector<LevelIndex> retired_levels_;
    std::size_t topics_ = 0;
    topics::TopicFollow follow_;
    std::uint64_t rebuilds_ = 0;
    std::size_t fill_batch_;
    std::optional<std::string> fill_next_;  // the store's next topic to read while filling
    // The topic inserted last and its nodes, level by level: a store read in name order shares
    // most levels with the topic before.
    std::string last_topic_;
    std::vector<std::uint32_t> last_walk_;

    std::string needle_;                   // the needle `matched_rows_` is for
    LevelIndex levels_;
    // With a needle, by node: the rows it and the levels below it take, 0 when it is not listed.
    std::vector<std::uint32_t> matched_rows_;
    std::uint64_t changes_ = 0;            // moves with every new node, choice and needle
    std::optional<Place> kept_place_;      // where the last `rows_in` started
    std::vector<Row> rows_;                // `rows`' listing, as of `rows_changes_`
    std::optional<std::uint64_t> rows_changes_;
    std::optional<std::uint64_t> state_version_;
    // The user's choices for this tree's connection by path, and the nodes they were applied to.
    std::map<std::string, bool, std::less<>> choices_;
    std::vector<std::uint32_t> chosen_nodes_;
};

}  // namespace mqtt_ui::explorer
