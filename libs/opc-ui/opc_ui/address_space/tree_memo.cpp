// The address-space panel's memo of its flattened tree: kept while nothing moved, changed in place
// for one toggle, and, for a large tree whose node index moved, made again on a worker while the
// rows of the previous index go on showing.
#include <opc_ui/address_space/flatten.hpp>

#include <opc_ui/job/spawn.hpp>

#include <hvx_core/job_reply.hpp>

#include <string>
#include <utility>

namespace opc_ui::address_space {

namespace {

// Whether the rows of `index` are made on a worker instead of in this frame.
bool off_thread(const TreeMemo& memo, const SharedNodeIndex& index) {
    return index && (index->nodes.size() >= memo.jobs.inline_below || memo.rows.size() >= memo.jobs.inline_below);
}

// A large index held here last is let go on a worker: freeing its nodes takes a frame's time (here,
// when no worker starts).
void let_go(const TreeMemo& memo, SharedNodeIndex index) {
    if (index && index.use_count() == 1 && index->nodes.size() >= memo.jobs.inline_below)
        (void)memo.jobs.start(std::string(index_release_thread),
                              [index = std::move(index)]() mutable { index.reset(); });
}

// The memo's index, once the rows are of `index`.
void hold_index(TreeMemo& memo, SharedNodeIndex index) {
    let_go(memo, std::exchange(memo.index, std::move(index)));
}

// A whole flattening in this frame; a job under way is forgotten (its rows would be older).
void rebuild(TreeMemo& memo, const live::ConnSnapshot& row, const BrowseTree& expanded,
             std::uint64_t tree_changes) {
    memo.pending.reset();
    memo.rows = flatten_tree(row.node_index.get(), expanded, row.id);
    memo.conn = row.id;
    hold_index(memo, row.node_index);
    memo.tree_changes = tree_changes;
    memo.built = true;
}

// The kept rows, over their own index, brought to the expanded set.
void follow_expanded(TreeMemo& memo, const BrowseTree& expanded, std::uint64_t tree_changes,
                     const TreeToggle* last_toggle) {
    if (memo.tree_changes == tree_changes) return;
    // A flattening cut at the line limit lacks the lines a change would move up into view.
    const bool one_toggle = memo.index && last_toggle && last_toggle->conn == memo.conn &&
                            tree_changes == memo.tree_changes + 1 && memo.rows.size() < most_tree_rows;
    if (one_toggle)
        memo.rows = toggled_rows(memo.rows, *memo.index, expanded, memo.conn, last_toggle->node);
    else
        memo.rows = flatten_tree(memo.index.get(), expanded, memo.conn);
    memo.tree_changes = tree_changes;
}

enum class JobEnd { Running, Done, Lost };

// Takes the job's rows once they are in. Rows made from the expanded set as it stands are taken
// even when a newer index came meanwhile, so that indexes arriving faster than a flattening still
// move the rows on; rows of an older set are dropped.
JobEnd take_flattening(TreeMemo& memo, std::uint64_t tree_changes) {
    std::optional<Flattening> done = hvx_core::take_reply(memo.pending, [] { return Flattening{}; });
    if (!done) return JobEnd::Running;
    if (!done->index) return JobEnd::Lost;
    if (done->tree_changes == tree_changes) {
        memo.rows = std::move(done->rows);
        hold_index(memo, std::move(done->index));
        memo.tree_changes = done->tree_changes;
    } else {
        let_go(memo, std::move(done->index));
    }
    return JobEnd::Done;
}

// The job holds the index it flattens and a copy of the connection's expanded nodes.
void start_flattening(TreeMemo& memo, const SharedNodeIndex& index, const BrowseTree& expanded,
                      std::uint64_t tree_changes) {
    auto work = [index, open = browse_nodes_of(expanded, memo.conn), tree_changes] {
        return Flattening{index, tree_changes, flatten_tree(index.get(), open)};
    };
    memo.pending = job::spawn<Flattening>(memo.jobs.start, memo.jobs.wake, std::move(work), tree_rows_thread);
}

}  // namespace

const std::vector<TreeRow>& tree_rows_of(TreeMemo& memo, const live::ConnSnapshot& row,
                                         const BrowseTree& expanded, std::uint64_t tree_changes,
                                         const TreeToggle* last_toggle) {
    const bool same_conn = memo.built && memo.conn == row.id;
    const JobEnd job = same_conn && memo.pending ? take_flattening(memo, tree_changes) : JobEnd::Running;
    const bool index_moved = memo.index != row.node_index;
    if (!same_conn || job == JobEnd::Lost || (index_moved && !off_thread(memo, row.node_index))) {
        rebuild(memo, row, expanded, tree_changes);
        return memo.rows;
    }
    follow_expanded(memo, expanded, tree_changes, last_toggle);
    if (memo.index == row.node_index) {
        memo.pending.reset();
    } else if (!memo.pending) {
        start_flattening(memo, row.node_index, expanded, tree_changes);
        // A job that could not start has ended already.
        if (take_flattening(memo, tree_changes) == JobEnd::Lost) rebuild(memo, row, expanded, tree_changes);
    }
    return memo.rows;
}

}  // namespace opc_ui::address_space
