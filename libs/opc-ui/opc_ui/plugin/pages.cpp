/*
 * Draws the page of one view tab, or a placeholder when the page has nothing to work on. `show`
 * asks `draw_view`, which picks the branch by the key's kind, tests what that page needs and hands
 * over to the page's own function. A branch that returns false has drawn nothing, so the
 * placeholder from `unavailable` never lands below a half-drawn page. User actions are not
 * performed here: the pages get the caller's queue to put them in.
 */
#include <opc_ui/plugin/pages.hpp>

#include <opc_ui/alarms/page.hpp>
#include <opc_ui/history/view.hpp>
#include <opc_ui/node_page/page.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/server/page.hpp>
#include <opc_ui/simulator/page.hpp>
#include <opc_ui/trace/tab.hpp>
#include <opc_ui/watch_list/page.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

namespace {

// True for a subscription the snapshot lists as live and not as an events one. An id it does not
// list gives a null row and so false, as does a listed row with `is_events` 1 or `live` 0.
bool data_subscription_listed(const live::ConnSnapshot& conn, opc_engine::SubId id) {
    const items::SubscriptionRow* sub = live::subscription(conn, id);
    return sub && sub->is_events == 0 && sub->live != 0;
}

// Draws the view when the snapshot has what it needs; false when it does not.
bool draw_view(tessel_ui::Ui& ui, const ViewPageContext& context, const state::ViewKey& key) {
    // `page.snapshot` and `page.queue` are dereferenced without a test, so both must be set
    // whatever the key's kind. `conn` is null in two cases: the key names no connection, or the
    // snapshot has none with that id. Each branch that uses `conn` therefore tests it first.
    const items::ItemsPageContext& page = context.page;
    const std::string* conn_id = key.connection();
    const live::ConnSnapshot* conn = conn_id ? page.snapshot->connection(*conn_id) : nullptr;
    std::vector<action::UiAction>& queue = *page.queue;
    return std::visit(
        hvx_core::overloaded{
            [&](const state::ViewKey::Items& k) {
                // The order of the two tests matters: `*conn` may be formed only once `conn` is
                // known not to be null.
                if (!conn || !data_subscription_listed(*conn, k.subscription)) return false;
                items::show(ui, page, k, *context.items);
                return true;
            },
            [&](const state::ViewKey::Node& k) {
                // A listed connection is enough here. Whether its session is up is not tested,
                // unlike for the server and history views.
                if (!conn) return false;
                node_page::node_page(ui, {page.snapshot, page.queue, page.ops, page.live, page.notation}, key, k.connection,
                                 k.node);
                return true;
            },
            [&](const state::ViewKey::Trace& k) {
                if (!conn) return false;
                trace::trace_tab(ui, {page.live, page.traces}, queue, k.connection, std::nullopt);
                return true;
            },
            [&](const state::ViewKey::Server&) {
                if (!conn) return false;
                // A listed connection without a session still counts as drawn: its header takes
                // the page's place, and returning true keeps the placeholder away. History does
                // the same below.
                if (conn->is_connected) server::server_page(ui, *conn, queue, context.clock);
                else server::connection_header(ui, *conn, queue);
                return true;
            },
            [&](const state::ViewKey::Alarms& k) {
                // Being listed is not enough: without `alarms` in the connection's row the
                // placeholder shows instead.
                if (!conn || !conn->alarms) return false;
                alarms::show(ui, *page.snapshot, queue, k.connection);
                return true;
            },
            [&](const state::ViewKey::History&) {
                if (!conn) return false;
                if (conn->is_connected) history::show(ui, page.notation, *context.histories, *conn);
                else server::connection_header(ui, *conn, queue);
                return true;
            },
            [&](const state::ViewKey::Decoder&) {
                // Read before the page is drawn, because drawing it may change the text and with
                // it the revision. With 4 before and 5 after, the kept bytes are dropped; with 4
                // both times they stay. This branch tests no connection, so the decoder draws
                // without one.
                const std::uint64_t revision = context.decoder->revision;
                decoder::decoder_page(ui, {context.decoder, {page.live, page.traces}});
                // The text changed here: the application's page parses its bytes again when shown.
                if (context.decoder->revision != revision) context.decoder_bytes->reset();
                return true;
            },
            [&](const state::ViewKey::Simulator& k) {
                // Two conditions: the connection is listed, and the snapshot carries the bench's
                // state.
                if (!conn || !page.snapshot->bench) return false;
                simulator::simulator_panel(ui, {page.snapshot, page.queue, context.bench_user}, k.connection);
                return true;
            },
            [&](const state::ViewKey::Watch& k) {
                // Both pointers may be null in the context, and they are tested before the lookup
                // dereferences them. A path the lookup does not find ends in the placeholder too.
                if (!context.watch_lists || !context.watch_summaries) return false;
                const auto doc = ::opc_ui::watch_list::find_watch_doc(*context.watch_lists, *context.watch_summaries, k.path);
                if (!doc) return false;
                watch_list::watch_page(ui, *doc, {page.snapshot, page.watch_links, context.watch_target, page.queue});
                return true;
            },
            // The certificates section and the recording page are not drawn by this page: they show
            // what is missing.
            [](const auto&) { return false; },
        },
        key.kind);
}

}  // namespace

void show(tessel_ui::Ui& ui, const ViewPageContext& context, const state::ViewKey& key) {
    // The placeholder reads the same snapshot the page was refused on, so its title fits the state
    // that led to it.
    if (!draw_view(ui, context, key)) unavailable(ui, key, *context.page.snapshot);
}

namespace {

namespace icons = tessel_ui::icons;

// Both members are views and own nothing, so the text behind them must outlive the value. The
// details below are string literals, which do.
struct KindText {
    std::string_view icon;
    std::string_view detail;
};

// By the key's kind, in the kinds' order.
KindText kind_text(const state::ViewKey& key) {
    // There is no catch-all here, unlike in `draw_view`: a kind added to the key fails to compile
    // until it gets its icon and text, while `draw_view` would accept it and leave it to the
    // placeholder.
    return std::visit(
        hvx_core::overloaded{
            [](const state::ViewKey::Items&) -> KindText {
                return {icons::list, "Live values for this subscription arrive with the engine."};
            },
            [](const state::ViewKey::Node&) -> KindText { return {icons::tag, "The node view reads through a live session."}; },
            [](const state::ViewKey::Trace&) -> KindText {
                return {icons::arrow_left_right, "The trace view needs a server that is in the explorer."};
            },
            [](const state::ViewKey::Server&) -> KindText {
                return {icons::server, "The server page reads through a live session."};
            },
            [](const state::ViewKey::Alarms&) -> KindText {
                return {icons::bell, "Alarms & events need a connection with an event subscription."};
            },
            [](const state::ViewKey::History&) -> KindText {
                return {icons::rotate_ccw_clock, "History is read through a live session."};
            },
            [](const state::ViewKey::Simulator&) -> KindText {
                return {icons::flask_conical, "The simulator's switches and variables show on the live bench."};
            },
            [](const state::ViewKey::Decoder&) -> KindText { return {icons::binary, "The decoder opens without a server."}; },
            [](const state::ViewKey::Certificates&) -> KindText {
                return {icons::shield_check, "Certificates and trust have no page in this build yet."};
            },
            [](const state::ViewKey::Watch&) -> KindText {
                return {icons::file_json, "This watch list is not loaded and its file cannot be read here: open it "
                                          "from the Watch lists panel."};
            },
            [](const state::ViewKey::Recording&) -> KindText {
                return {icons::circle_dot, "A recording opens from the Recordings panel."};
            },
        },
        key.kind);
}

}  // namespace

// The connection's name is added only when the key names a connection that the snapshot still
// lists. A view titled "Trace" on a connection named "Press 2" reads "Trace · Press 2"; once that
// connection is gone from the snapshot, the title stands alone.
Unavailable unavailable_text(const state::ViewKey& key, const live::Snapshot& snapshot) {
    const KindText text = kind_text(key);
    std::string title = proto::view_title(key, snapshot.connections);
    const std::string* conn = key.connection();
    if (const live::ConnSnapshot* row = conn ? snapshot.connection(*conn) : nullptr)
        title = fmt::format("{} · {}", title, row->name);
    return {text.icon, std::move(title), text.detail};
}

// Choosing the text is kept apart from drawing it, so `unavailable_text` can be called without a
// `Ui`.
void unavailable(tessel_ui::Ui& ui, const state::ViewKey& key, const live::Snapshot& snapshot) {
    const Unavailable text = unavailable_text(key, snapshot);
    tessel_ui::widgets::empty_state(ui, text.icon, text.title, text.detail);
}


}  // namespace opc_ui::plugin
