// The actions on views and the explorer: opening and closing pages (the server page reads the
// server's information first, a node page the node's details), expanding explorer nodes, the
// browse panel and its tree, the server search, the go-to dialog, the properties switch, the
// NodeId notation and a node proposed as a project tag. Opening a page also reveals its
// connection, here and in the shell's explorer.
#include <opc_ui/plugin/view_actions.hpp>

#include <opc_ui/action/node_requests.hpp>
#include <opc_ui/action/notices.hpp>
#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/address_space/search_walk.hpp>
#include <opc_ui/proto/tags.hpp>
#include <opc_ui/server/session.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui::plugin {

namespace {

void toggle(std::unordered_set<std::string>& set, const std::string& key) {
    if (!set.erase(key)) set.insert(key);
}


// A node page's NodeId text: its details are read when it parses; one that does not is shown as
// typed, without a word here.
void load_node_text(live::LiveLink& live, std::string_view id, std::string_view text, bool reload) {
    if (const auto node = opc_core::nodeid::text::parse_node_id(text)) action::load_node(live, id, *node, reload);
}

}  // namespace

void ViewActions::act(action::UiAction& action) {
    // Shows the connection of the active view in the explorer, here and in the shell's.
    const auto reveal_shown = [&] {
        const state::ViewKey* shown = state::active_key(parts_.views);
        const std::string* id = shown ? shown->connection() : nullptr;
        const live::ConnSnapshot* row = id ? parts_.snapshot.connection(*id) : nullptr;
        if (!row) return;
        if (row->site < parts_.snapshot.sites.size())
            parts_.explorer.expanded.insert("s:" + parts_.snapshot.sites[row->site].id);
        parts_.explorer.expanded.insert("c:" + *id);
        parts_.reveal_requests.push_back(*id);
    };
    address_space::BrowsePanel& browse = browse_.panel;
    std::visit(hvx_core::overloaded{
                   [&](action::OpenView& a) {
                       if (const auto* server = a.view.as<state::ViewKey::Server>())
                           server::read_server_nodes(parts_.live, server->connection, false);
                       if (const auto* node = a.view.as<state::ViewKey::Node>())
                           load_node_text(parts_.live, node->connection, node->node, false);
                       if (const auto* watch = a.view.as<state::ViewKey::Watch>()) parts_.watch_lists.read_for_view(watch->path);
                       state::open_view(parts_.views, std::move(a.view));
                       reveal_shown();
                   },
                   [&](action::CloseAllViews&) {
                       parts_.views.views.clear();
                       parts_.views.active_view = 0;
                   },
                   [&](action::ToggleExplorerNode& a) { toggle(parts_.explorer.expanded, a.key); },
                   [&](action::ShowBrowsePanel& a) {
                       browse.shown = a.shown;
                       parts_.app_requests.push_back(halvex::request::ShowSide{
                           false, a.shown ? halvex::SideSection::Browse : halvex::SideSection::Explorer});
                   },
                   [&](action::BrowseConnection& a) {
                       if (!browse.tree.contains(std::pair{a.conn, address_space::objects_folder()})) {
                           address_space::toggle_browse_node(browse.tree, a.conn, address_space::objects_folder());
                           ++browse.tree_changes;
                           browse.last_toggle = {a.conn, address_space::objects_folder()};
                       }
                       action::browse_children(parts_.live, a.conn, address_space::objects_folder());
                       parts_.app_requests.push_back(halvex::request::BrowseConnection{a.conn});
                       browse.conn = a.conn;
                       browse.shown = true;
                   },
                   [&](action::RefreshAddressSpace& a) {
                       for (const opc_core::NodeId& node : address_space::browse_nodes_of(browse.tree, a.conn))
                           action::browse_again(parts_.live, a.conn, node);
                   },
                   [&](action::ToggleBrowseNode& a) {
                       ++browse.tree_changes;
                       browse.last_toggle = {a.conn, a.node};
                       if (address_space::toggle_browse_node(browse.tree, a.conn, a.node))
                           action::browse_children(parts_.live, a.conn, a.node);
                   },
                   [&](action::ToggleVariableProperties&) {
                       show_variable_properties_ = !show_variable_properties_;
                   },
                   [&](action::SearchServer& a) {
                       if (auto reason = address_space::start_search(parts_.live, a.conn))
                           action::toast(parts_.app_requests, "Cannot search the server", std::move(*reason),
                                         tessel_ui::icons::search);
                   },
                   [&](action::StopSearch& a) { address_space::stop_search(parts_.live, a.conn); },
                   [&](action::OpenGoToDialog& a) {
                       const auto& rows = parts_.snapshot.connections;
                       std::string chosen = browse.conn;
                       if (a.conn) {
                           chosen = *a.conn;
                       } else if (const state::ViewKey* shown = state::active_key(parts_.views); shown && shown->connection()) {
                           const live::ConnSnapshot* row = parts_.snapshot.connection(*shown->connection());
                           if (row && row->state_tone == live::StateTone::Connected) chosen = row->id;
                       }
                       dialogs::GoToDialog dialog;
                       dialog.choices = address_space::connected_choices(rows);
                       for (std::size_t i = 0; i < dialog.choices.size(); ++i)
                           if (dialog.choices[i].id == chosen) dialog.selected = i;
                       parts_.dialog = std::move(dialog);
                   },
                   [&](action::SetNotation& a) {
                       if (a.notation <= std::uint8_t(proto::Notation::Path)) parts_.notation = proto::Notation(a.notation);
                   },
                   [&](action::ReadNodeDetails& a) {
                       // Reading a node again reads its method facts again too, a failed read among them.
                       const auto node = opc_core::nodeid::text::parse_node_id(a.node);
                       if (a.refresh && node) parts_.operations.state().method_facts.erase({a.conn, *node});
                       load_node_text(parts_.live, a.conn, a.node, a.refresh);
                   },
                   [&](action::ReadServerInfo& a) { server::read_server_nodes(parts_.live, a.conn, a.refresh); },
                   [&](action::SetBrowseFilter& a) { browse.filter = std::move(a.text); },
                   [&](action::OpenHistory& a) {
                       history::HistoryForm& form = history::history_form(parts_.history.store().histories, a.conn);
                       form.node = std::move(a.node);
                       form.set_up = false;
                       state::open_view(parts_.views, state::ViewKey(state::ViewKey::History{a.conn}));
                       reveal_shown();
                   },
                   [&](action::AddProjectTag& a) {
                       if (auto proposal = proto::propose_tag(parts_.snapshot.connections, a.conn, a.node, a.text)) {
                           parts_.app_requests.push_back(halvex::request::AddTag{proto::project_tag(*proposal)});
                           return;
                       }
                       // The one warning among the dispatcher's toasts: the user asked for something
                       // that cannot be done yet, and nothing else tells why.
                       parts_.app_requests.push_back(halvex::request::ShowToast{
                           "Not a tag yet", "The server has not said this node's namespace URI",
                           std::string(tessel_ui::icons::tag), halvex::Tone::Warning});
                   },
                   // The other families' actions never come here.
                   [](auto&) {},
               },
               action);
}

}  // namespace opc_ui::plugin
