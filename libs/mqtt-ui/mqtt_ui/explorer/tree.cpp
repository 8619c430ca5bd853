// The explorer's topic tree. See explorer_tree.hpp.
#include <mqtt_ui/explorer/tree.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

namespace mqtt_ui::explorer {
std::string node_key(std::string_view conn, std::string_view path) {
    std::string key;
    key.reserve(conn.size() + 1 + path.size());
    key.append(conn).append(1, ':').append(path);
    return key;
}

bool level_matches(std::string_view level, std::string_view needle) {
    return hvx_core::unicode::folded_contains(level, needle);
}

std::string needle_of(std::string_view filter) { return hvx_core::unicode::fold(hvx_core::unicode::trim(filter)); }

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
    if (nodes_.size() > fill_batch_) {
        retired_.push_back(std::move(nodes_));
        retired_levels_.push_back(std::move(levels_));
        levels_ = LevelIndex();
    }
    nodes_.clear();
    nodes_.emplace_back();
    parent_.assign(1, root);
    topics_ = 0;
    levels_.clear();
    matched_rows_.assign(needle_.empty() ? 0 : 1, 0);
    last_topic_.clear();
    last_walk_.clear();
    kept_place_.reset();
    ++changes_;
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
    free_retired();
}

// A node frees its children's map, the nodes themselves are freed from the last one on.
void TopicTree::free_retired() {
    retired_levels_.clear();
    for (std::size_t n = 0; n < fill_batch_ && !retired_.empty();) {
        std::deque<Node>& old = retired_.back();
        for (; n < fill_batch_ && !old.empty(); ++n) old.pop_back();
        if (old.empty()) retired_.pop_back();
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
    auto at = conn.topics.lower_bound(*fill_next_);
    for (std::size_t n = 0; n < fill_batch_ && at != conn.topics.end(); ++n, ++at) insert(at->first);
    if (at == conn.topics.end()) fill_next_.reset();
    else fill_next_ = at->first;
}

void TopicTree::insert(std::string_view topic) {
    std::uint32_t at = root;
    std::size_t start = 0;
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
    std::size_t first_new = SIZE_MAX;  // the walk's first node made for this topic
    const std::size_t rows_before = total_rows();
    for (;;) {
        const std::size_t slash = topic.find('/', start);
        const std::string_view part = topic.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        Node& parent = nodes_[at];
        if (!parent.children) parent.children = std::make_unique<Children>();
        // One search finds the child or where a new one goes.
        const auto place = parent.children->lower_bound(part);
        if (place != parent.children->end() && !LevelOrder{}(part, place->first)) {
            at = place->second;
        } else {
            first_new = std::min(first_new, walk.size());
            at = add_child(at, place, part, walk.size());
        }
        walk.push_back(at);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (nodes_[at].topic) return;  // already held: nothing counted twice
    nodes_[at].topic = true;
    ++topics_;
    for (const std::uint32_t i : walk) ++nodes_[i].count;
    if (!needle_.empty() && first_new != SIZE_MAX) note_match(walk, first_new);
    // The new rows lie together, around none of the rows listed before (they take in no row, a
    // level that was not listed holding none that was).
    if (kept_place_ && total_rows() != rows_before && before_kept_place(walk)) kept_place_->row += total_rows() - rows_before;
}

std::uint32_t TopicTree::add_child(std::uint32_t at, Children::const_iterator place, std::string_view part, std::size_t depth) {
    const auto made_at = static_cast<std::uint32_t>(nodes_.size());
    Node& parent = nodes_[at];
    const std::uint32_t before = rows_of(at);
    const auto child = parent.children->emplace_hint(place, std::string(part), made_at);
    Node& made = nodes_.emplace_back();  // a deque keeps `parent` where it is
    parent_.push_back(at);
    if (!needle_.empty()) matched_rows_.push_back(0);
    made.level = &child->first;
    levels_.add(child->first, made_at);
    // The path starts with "$SYS" or "bench/storm" exactly when these levels do.
    made.default_closed = parent.default_closed || (at == root && part.starts_with("$SYS")) ||
                          (at != root && parent_[at] == root && *parent.level == "bench" && part.starts_with("storm"));
    made.default_open = depth <= 2 && !made.default_closed;
    if (!choices_.empty()) {
        const auto choice = choices_.find(path(made_at));
        if (choice != choices_.end()) {
            made.chosen = true;
            made.chosen_open = choice->second;
            chosen_nodes_.push_back(made_at);
        }
    }
    ++parent.rows_below;  // the new leaf's own row
    rows_moved(at, before);
    ++changes_;
    return made_at;
}

bool TopicTree::open_without_needle(std::uint32_t i) const {
    const Node& n = nodes_[i];
    return has_children(i) && (n.chosen ? n.chosen_open : n.default_open);
}

std::uint32_t TopicTree::rows_of(std::uint32_t i) const { return 1 + (open_without_needle(i) ? nodes_[i].rows_below : 0); }

// Up to the first ancestor whose own rows stay the same: under a closed level nothing above moves.
// The counts are unsigned: a difference that wraps adds back to what is right.
void TopicTree::rows_moved(std::uint32_t i, std::uint32_t before) {
    while (i != root) {
        const std::uint32_t after = rows_of(i);
        if (after == before) return;
        const std::uint32_t up = parent_[i];
        const std::uint32_t up_before = rows_of(up);
        nodes_[up].rows_below += after - before;
        i = up;
        before = up_before;
    }
}

void TopicTree::set_choice(std::uint32_t i, bool chosen, bool open) {
    const std::uint32_t before = rows_of(i);
    nodes_[i].chosen = chosen;
    nodes_[i].chosen_open = open;
    rows_moved(i, before);
}

std::string TopicTree::path(std::uint32_t i) const {
    std::vector<std::string_view> levels;
    for (std::uint32_t at = i; at != root; at = parent_[at]) levels.push_back(level(at));
    std::string out;
    for (auto l = levels.rbegin(); l != levels.rend(); ++l) {
        if (l != levels.rbegin()) out += '/';
        out.append(*l);
    }
    return out;
}

// A node is listed under a needle when its level or a level below holds it. A few nodes holding
// it add their rows on the way up to the root each. Else, as their children come after them in
// `nodes_`, one pass from the last node to the first adds each listed node's rows to its parent's,
// touching only the parents' counts out of order.
void TopicTree::match_all() {
    matched_rows_.clear();
    if (needle_.empty()) {
        matched_rows_.shrink_to_fit();
        return;
    }
    matched_rows_.assign(nodes_.size(), 0);
    // The nodes holding the needle, listed while they are few, else marked.
    std::vector<std::uint32_t> holding;
    std::vector<std::uint8_t> holds;
    levels_.for_each_match(needle_, [&](std::uint32_t i) {
        if (!holds.empty()) {
            holds[i] = 1;
            return;
        }
        holding.push_back(i);
        if (holding.size() * 16 < nodes_.size()) return;
        holds.assign(nodes_.size(), 0);
        for (const std::uint32_t h : holding) holds[h] = 1;
    });
    if (holds.empty()) {
        for (const std::uint32_t i : holding) {
            std::uint32_t added = 0;
            for (std::uint32_t at = i; at != root; at = parent_[at]) {
                if (matched_rows_[at] == 0) ++added;  // listed from now on: its own row
                matched_rows_[at] += added;
            }
            matched_rows_[root] += added;
        }
        return;
    }
    for (std::size_t i = nodes_.size(); i-- > 1;) {
        std::uint32_t& rows = matched_rows_[i];
        if (rows == 0 && !holds[i]) continue;
        ++rows;
        matched_rows_[parent_[i]] += rows;
    }
}

// A new topic under a needle: from its last level up, a node that becomes listed adds its own row
// to itself and every node above it.
void TopicTree::note_match(const std::vector<std::uint32_t>& walk, std::size_t first_new) {
    std::uint32_t added = 0;
    for (std::size_t k = walk.size(); k-- > 0;) {
        const std::uint32_t i = walk[k];
        if (matched_rows_[i] == 0 && (added > 0 || (k >= first_new && level_matches(level(i), needle_)))) ++added;
        matched_rows_[i] += added;
    }
    matched_rows_[root] += added;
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

// The choices are copied onto the nodes, so counting and listing rows needs no key of its own; a
// node made later takes its choice when it is made.
void TopicTree::follow_choices(const BrowseState& state, std::string_view conn) {
    choices_.clear();
    const std::string prefix = node_key(conn, "");
    for (const auto* set : {&state.expanded(), &state.collapsed()})
        for (auto key = set->lower_bound(prefix); key != set->end() && key->starts_with(prefix); ++key)
            choices_.emplace(key->substr(prefix.size()), set == &state.expanded());
    for (std::uint32_t i : chosen_nodes_) set_choice(i, false, false);
    chosen_nodes_.clear();
    for (const auto& [path, open] : choices_) {
        const auto i = find(path);
        if (!i) continue;
        set_choice(*i, true, open);
        chosen_nodes_.push_back(*i);
    }
}

std::size_t TopicTree::row_count(const BrowseState& state, std::string_view conn, std::string_view needle) {
    if (needle != needle_) {
        needle_ = std::string(needle);
        match_all();
        kept_place_.reset();
        ++changes_;
    }
    if (state.version() != state_version_) {
        state_version_ = state.version();
        follow_choices(state, conn);
        kept_place_.reset();
        ++changes_;
    }
    return total_rows();
}

const TopicTree::Children& TopicTree::children_of(std::uint32_t i) const {
    static const Children none;
    return nodes_[i].children ? *nodes_[i].children : none;
}

TopicTree::Level TopicTree::level_of(std::uint32_t i) const {
    const Children& c = children_of(i);
    return {c.begin(), c.end()};
}

// Row 0 of the listing, or the end of an empty one.
TopicTree::Place TopicTree::top_place() const {
    Place at{{level_of(root)}, 0};
    settle(at);
    return at;
}

// Moves a place that points at no listed node (an unlisted child, the end of a level) on to the
// next listed one; false at the end of the listing.
bool TopicTree::settle(Place& at) const {
    while (!at.stack.empty()) {
        Level& top = at.stack.back();
        if (top.next == top.end) {
            at.stack.pop_back();
            if (!at.stack.empty()) ++at.stack.back().next;
        } else if (listed_rows(top.next->second) == 0) {
            ++top.next;
        } else {
            return true;
        }
    }
    return false;
}

// `rows` rows further down, stepping over each child whose rows all come before the one wanted;
// false past the end.
bool TopicTree::step_on(Place& at, std::size_t rows) const {
    at.row += rows;
    while (settle(at) && rows > 0) {
        Level& top = at.stack.back();
        const std::uint32_t i = top.next->second;
        const std::size_t taken = listed_rows(i);
        if (rows >= taken) {
            rows -= taken;
            ++top.next;
        } else {
            --rows;  // the row of `i` itself comes before the ones wanted
            at.stack.push_back(level_of(i));
        }
    }
    return !at.stack.empty();
}

// `rows` rows further up (at most the row's number), stepping over each earlier child whose rows
// all come after the one wanted.
bool TopicTree::step_back(Place& at, std::size_t rows) const {
    while (rows > 0) {
        Level& top = at.stack.back();
        const std::uint32_t parent = at.stack.size() == 1 ? root : at.stack[at.stack.size() - 2].next->second;
        if (top.next == children_of(parent).begin()) {
            if (at.stack.size() == 1) return false;
            at.stack.pop_back();  // the parent's row comes right before its first child's
            --rows;
            --at.row;
            continue;
        }
        --top.next;
        const std::size_t taken = listed_rows(top.next->second);
        if (rows >= taken) {
            rows -= taken;
            at.row -= taken;
        } else {
            at.row -= taken;
            return step_on(at, taken - rows);
        }
    }
    return true;
}

// Whether the rows of a new topic, whose nodes from the first level down are `walk`, come before
// the kept place: where the two paths part, by the levels there; under the kept row, after it.
bool TopicTree::before_kept_place(const std::vector<std::uint32_t>& walk) const {
    const std::vector<Level>& stack = kept_place_->stack;
    for (std::size_t k = 0; k < walk.size() && k < stack.size(); ++k) {
        const std::uint32_t kept = stack[k].next->second;
        if (walk[k] != kept) return LevelOrder{}(level(walk[k]), level(kept));
    }
    return false;
}

// From the kept place when it is nearer than the top, else from the top; then depth first
// without recursion: a topic may have thousands of levels.
void TopicTree::rows_in(std::size_t first, std::size_t count, std::vector<Row>& out) {
    out.clear();
    const std::size_t distance = kept_place_ ? (first > kept_place_->row ? first - kept_place_->row : kept_place_->row - first) : first;
    Place at = kept_place_ && distance < first ? *kept_place_ : top_place();
    const bool there = first >= at.row ? step_on(at, first - at.row) : step_back(at, at.row - first);
    if (there) kept_place_ = at;
    else kept_place_.reset();
    std::vector<Level>& stack = at.stack;
    while (out.size() < count && settle(at)) {
        Level& top = stack.back();
        const std::uint32_t i = top.next->second;
        const bool open = shows_open(i);
        out.push_back({i, static_cast<std::uint32_t>(stack.size() - 1), open});
        if (open) stack.push_back(level_of(i));
        else ++top.next;
    }
}

const std::vector<TopicTree::Row>& TopicTree::rows(const BrowseState& state, std::string_view conn, std::string_view needle) {
    const std::size_t count = row_count(state, conn, needle);
    if (rows_changes_ != changes_) {
        rows_in(0, count, rows_);
        rows_changes_ = changes_;
    }
    return rows_;
}

}  // namespace mqtt_ui::explorer
