// The explorer's topic tree. See explorer_tree.hpp.
#include <mqtt_ui/explorer_tree.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

namespace mqtt_ui::proto::browse {
namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string node_key(std::string_view conn, std::string_view path) {
    std::string key;
    key.reserve(conn.size() + 1 + path.size());
    key.append(conn).append(1, ':').append(path);
    return key;
}

bool level_matches(std::string_view level, std::string_view needle) {
    if (needle.empty()) return true;
    if (is_ascii(level)) {
        // Most levels are ASCII: compare in place rather than lower-case a copy of each.
        const auto hit = std::search(level.begin(), level.end(), needle.begin(), needle.end(),
                                     [](char a, char b) { return ascii_lower(a) == b; });
        return hit != level.end();
    }
    return hvx_core::unicode::lower(level).find(needle) != std::string::npos;
}

std::string needle_of(std::string_view filter) { return hvx_core::unicode::lower(hvx_core::unicode::trim(filter)); }

std::optional<bool> BrowseState::chosen(std::string_view key) const {
    if (expanded_.contains(key)) return true;
    if (collapsed_.contains(key)) return false;
    return std::nullopt;
}

void BrowseState::toggle(const std::string& key, bool was_open) {
    if (was_open) {
        expanded_.erase(key);
        collapsed_.insert(key);
    } else {
        collapsed_.erase(key);
        expanded_.insert(key);
    }
    ++version_;
}

bool LevelOrder::operator()(std::string_view a, std::string_view b) const {
    const bool a_dollar = a.starts_with('$');
    const bool b_dollar = b.starts_with('$');
    if (a_dollar != b_dollar) return b_dollar;
    return a < b;  // char_traits<char> compares as unsigned bytes
}

TopicTree::TopicTree(std::size_t fill_batch) : fill_batch_(std::max<std::size_t>(fill_batch, 1)) { clear(); }

void TopicTree::clear() {
    nodes_.clear();
    nodes_.emplace_back();
    topics_ = 0;
    rows_valid_ = false;
    pending_.clear();
    levels_.clear();
    matched_.clear();
    last_topic_.clear();
    last_walk_.clear();
}

void TopicTree::follow(const mqtt_engine::ConnState& conn) {
    if (const auto names = follow_.take(conn)) {
        for (const std::string& name : *names) insert(name);
    } else {
        start_fill(conn);
    }
    if (filling()) continue_fill(conn);
    // A store filled without announcing its topics (or a topic announced twice) shows in the count.
    if (!filling() && topics_ != conn.topics.size()) {
        start_fill(conn);
        continue_fill(conn);
    }
}

// The topics announced from here on are taken in as they come; the walk over the store takes in
// the rest, and a topic it meets again changes nothing.
void TopicTree::start_fill(const mqtt_engine::ConnState& conn) {
    clear();
    chosen_nodes_.clear();
    ++rebuilds_;
    follow_.restart(conn);
    fill_next_ = std::string();
}

void TopicTree::continue_fill(const mqtt_engine::ConnState& conn) {
    // A batch changes much of the tree: its rows are listed again once, not patched topic by topic.
    rows_valid_ = false;
    pending_.clear();
    auto at = conn.topics.lower_bound(*fill_next_);
    for (std::size_t n = 0; n < fill_batch_ && at != conn.topics.end(); ++n, ++at) insert(at->first);
    if (at == conn.topics.end()) fill_next_.reset();
    else fill_next_ = at->first;
}

TopicTree::RowChange TopicTree::row_change(const Node& parent, bool parent_was_leaf) const {
    if (!rows_valid_) return RowChange::None;
    const bool is_root = &parent == &nodes_[root];
    if (!is_root && parent.listed != epoch_) return RowChange::None;
    if (!needle_.empty()) return is_root || !parent_was_leaf ? RowChange::None : RowChange::Relist;
    if (is_root || (parent.listed_open && !parent_was_leaf)) return RowChange::Insert;
    return parent_was_leaf ? RowChange::Relist : RowChange::None;
}

void TopicTree::insert(std::string_view topic) {
    std::uint32_t at = root;
    std::size_t start = 0;
    bool changes_rows = false;
    // The levels this topic shares with the one inserted before are found without a lookup.
    std::vector<std::uint32_t>& walk = last_walk_;
    std::size_t shared = 0;
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(topic.begin(), topic.end(), last_topic_.begin(), last_topic_.end()).first - topic.begin());
    for (; shared < walk.size(); ++shared) {
        // A level is shared when the topic before holds the same bytes up to the same "/".
        const std::size_t slash = topic.find('/', start);
        if (slash == std::string_view::npos || common < slash || slash >= last_topic_.size() || last_topic_[slash] != '/') break;
        at = walk[shared];
        start = slash + 1;
    }
    walk.resize(shared);
    last_topic_.assign(topic);
    for (;;) {
        const std::size_t slash = topic.find('/', start);
        const std::string_view part = topic.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        Node& parent = nodes_[at];
        if (!parent.children) parent.children = std::make_unique<Children>();
        auto child = parent.children->find(part);
        if (child == parent.children->end()) {
            const bool was_leaf = parent.children->empty();
            const RowChange change = row_change(parent, was_leaf);
            if (change == RowChange::Relist) changes_rows = true;
            // The first new node of an open, listed level: its rows go in among the listed ones.
            if (change == RowChange::Insert) pending_.push_back(static_cast<std::uint32_t>(nodes_.size()));
            child = parent.children->emplace(std::string(part), static_cast<std::uint32_t>(nodes_.size())).first;
            Node& made = nodes_.emplace_back();  // a deque keeps `parent` where it is
            made.level = &child->first;
            made.parent = at;
            if (!needle_.empty() && level_matches(part, needle_)) made.own_mark = mark_;
            levels_.add(child->first, static_cast<std::uint32_t>(nodes_.size() - 1));
            // The path starts with "$SYS" or "bench/storm" exactly when these levels do.
            made.default_closed = parent.default_closed || (at == root && part.starts_with("$SYS")) ||
                                  (at != root && parent.parent == root && *parent.level == "bench" && part.starts_with("storm"));
            if (!choices_.empty()) {
                const auto choice = choices_.find(path(static_cast<std::uint32_t>(nodes_.size() - 1)));
                if (choice != choices_.end()) {
                    made.chosen = true;
                    made.chosen_open = choice->second;
                    chosen_nodes_.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
                }
            }
        }
        at = child->second;
        walk.push_back(at);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (nodes_[at].topic) return;  // already held: nothing counted twice
    nodes_[at].topic = true;
    ++topics_;
    bool carry = false;
    for (auto i = walk.rbegin(); i != walk.rend(); ++i) {
        Node& n = nodes_[*i];
        ++n.count;
        carry = carry || own_match(n);
        if (carry && !subtree_match(n)) {
            n.subtree_mark = mark_;
            matched_.push_back(*i);
            if (!needle_.empty() && rows_valid_) changes_rows = true;
        }
    }
    if (changes_rows) {
        rows_valid_ = false;
        pending_.clear();
    }
}

std::string TopicTree::path(std::uint32_t i) const {
    std::vector<std::string_view> levels;
    for (std::uint32_t at = i; at != root; at = nodes_[at].parent) levels.push_back(level(at));
    std::string out;
    for (auto l = levels.rbegin(); l != levels.rend(); ++l) {
        if (l != levels.rbegin()) out += '/';
        out.append(*l);
    }
    return out;
}

// A new pass: the marks of the last one stop counting, and only the nodes whose level holds the
// needle, with their ancestors, are marked.
void TopicTree::match_all() {
    ++mark_;
    matched_.clear();
    if (needle_.empty()) return;
    levels_.for_each_match(needle_, [&](std::uint32_t i) {
        nodes_[i].own_mark = mark_;
        mark_matched(i);
    });
}

void TopicTree::mark_matched(std::uint32_t i) {
    for (std::uint32_t at = i; at != root && nodes_[at].subtree_mark != mark_; at = nodes_[at].parent) {
        nodes_[at].subtree_mark = mark_;
        matched_.push_back(at);
    }
}

std::optional<std::uint32_t> TopicTree::find(std::string_view path) const {
    std::uint32_t at = root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!has_children(at)) return std::nullopt;
        const auto child = nodes_[at].children->find(part);
        if (child == nodes_[at].children->end()) return std::nullopt;
        at = child->second;
        if (slash == std::string_view::npos) return at;
        start = slash + 1;
    }
}

// The choices are copied onto the nodes, so listing rows needs no key of its own; a node made later
// takes its choice when it is made.
void TopicTree::follow_choices(const BrowseState& state, std::string_view conn) {
    choices_.clear();
    const std::string prefix = node_key(conn, "");
    for (const auto* set : {&state.expanded(), &state.collapsed()})
        for (auto key = set->lower_bound(prefix); key != set->end() && key->starts_with(prefix); ++key)
            choices_.emplace(key->substr(prefix.size()), set == &state.expanded());
    for (std::uint32_t i : chosen_nodes_) nodes_[i].chosen = false;
    chosen_nodes_.clear();
    for (const auto& [path, open] : choices_) {
        const auto i = find(path);
        if (!i) continue;
        nodes_[*i].chosen = true;
        nodes_[*i].chosen_open = open;
        chosen_nodes_.push_back(*i);
    }
}

const std::vector<TopicTree::Row>& TopicTree::rows(const BrowseState& state, std::string_view conn, std::string_view needle) {
    if (needle != needle_) {
        needle_ = std::string(needle);
        match_all();
        rows_valid_ = false;
    }
    if (state.version() != state_version_) {
        state_version_ = state.version();
        follow_choices(state, conn);
        rows_valid_ = false;
    }
    if (!rows_valid_) {
        pending_.clear();
        rows_.clear();
        ++epoch_;
        if (needle_.empty())
            for (const auto& [level_text, index] : children_of(root)) list_rows(index, 0, rows_);
        else
            list_matched_rows();
        rows_valid_ = true;
    }
    if (!pending_.empty()) insert_pending();
    return rows_;
}

const TopicTree::Children& TopicTree::children_of(std::uint32_t i) const {
    static const Children none;
    return nodes_[i].children ? *nodes_[i].children : none;
}

void TopicTree::list_rows(std::uint32_t first, std::uint32_t first_depth, std::vector<Row>& out) {
    // Depth first without recursion: a topic may have thousands of levels.
    struct Open {
        const Children* children;
        Children::const_iterator next;
    };
    std::vector<Open> stack;
    auto list = [&](std::uint32_t index, std::uint32_t depth) {
        Node& n = nodes_[index];
        if (!needle_.empty() && !subtree_match(n)) return;
        bool open = false;
        if (has_children(index)) {
            if (!needle_.empty()) open = true;
            else if (n.chosen) open = n.chosen_open;
            else open = depth <= 2 && !n.default_closed;
        }
        out.push_back({index, depth, open});
        n.listed = epoch_;
        n.listed_open = open;
        if (open) stack.push_back({n.children.get(), n.children->begin()});
    };
    list(first, first_depth);
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.children->end()) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t index = (top.next++)->second;
        list(index, first_depth + static_cast<std::uint32_t>(stack.size()));
    }
}

// With a needle every listed row is a matched node, shown open: the matched nodes are put in order
// under their parents, then listed depth first, without visiting the levels that do not match.
void TopicTree::list_matched_rows() {
    struct Child {
        std::uint32_t parent;
        std::uint32_t node;
    };
    std::vector<Child> children;
    children.reserve(matched_.size());
    for (const std::uint32_t i : matched_) children.push_back({nodes_[i].parent, i});
    std::sort(children.begin(), children.end(), [&](const Child& a, const Child& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        return LevelOrder{}(*nodes_[a.node].level, *nodes_[b.node].level);
    });
    auto under = [&](std::uint32_t parent) {
        const auto first = std::partition_point(children.begin(), children.end(), [&](const Child& c) { return c.parent < parent; });
        const auto last = std::partition_point(first, children.end(), [&](const Child& c) { return c.parent <= parent; });
        return std::pair(first, last);
    };
    using Range = std::pair<std::vector<Child>::const_iterator, std::vector<Child>::const_iterator>;
    std::vector<Range> stack{under(root)};
    while (!stack.empty()) {
        Range& top = stack.back();
        if (top.first == top.second) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t index = (top.first++)->node;
        Node& n = nodes_[index];
        const bool open = has_children(index);
        rows_.push_back({index, static_cast<std::uint32_t>(stack.size() - 1), open});
        n.listed = epoch_;
        n.listed_open = open;
        if (open) stack.push_back(under(index));
    }
}

std::uint32_t TopicTree::depth_of(std::uint32_t i) const {
    std::uint32_t depth = 0;
    for (std::uint32_t at = nodes_[i].parent; at != root; at = nodes_[at].parent) ++depth;
    return depth;
}

// Whether node a's row comes before node b's in the listing: an ancestor first, else by the levels
// where their paths part.
bool TopicTree::listed_before(std::uint32_t a, std::uint32_t b) const {
    std::uint32_t da = depth_of(a), db = depth_of(b);
    std::uint32_t x = a, y = b;
    while (da > db) x = nodes_[x].parent, --da;
    while (db > da) y = nodes_[y].parent, --db;
    if (x == y) return a != b && x == a;  // one is the other's ancestor
    while (nodes_[x].parent != nodes_[y].parent) x = nodes_[x].parent, y = nodes_[y].parent;
    return LevelOrder{}(*nodes_[x].level, *nodes_[y].level);
}

// New levels under listed open rows: each new node's rows are placed before the first listed row
// that comes after it, in one pass over the kept rows.
void TopicTree::insert_pending() {
    struct Block {
        std::size_t at;
        std::uint32_t node;
    };
    std::vector<Block> blocks;
    blocks.reserve(pending_.size());
    for (std::uint32_t n : pending_) {
        const auto after = std::partition_point(rows_.begin(), rows_.end(), [&](const Row& r) { return listed_before(r.node, n); });
        blocks.push_back({static_cast<std::size_t>(after - rows_.begin()), n});
    }
    pending_.clear();
    std::sort(blocks.begin(), blocks.end(), [&](const Block& x, const Block& y) {
        return x.at != y.at ? x.at < y.at : listed_before(x.node, y.node);
    });
    std::vector<Row> merged;
    merged.reserve(rows_.size() + blocks.size());
    std::size_t kept = 0;
    for (const Block& b : blocks) {
        merged.insert(merged.end(), rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.begin() + static_cast<std::ptrdiff_t>(b.at));
        kept = b.at;
        list_rows(b.node, depth_of(b.node), merged);
    }
    merged.insert(merged.end(), rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
    rows_ = std::move(merged);
}

}  // namespace mqtt_ui::proto::browse
