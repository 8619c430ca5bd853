// The entries of a connection's explorer menu in the states that change them, and what each asks.
#include <opc_ui/proto/menus.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include <hvx_core/overloaded.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace action = opc_ui::action;
using opc_ui::state::ViewKey;
using live::StateTone;
using Texts = std::vector<std::string>;

// For the menu the events flag is the part that matters: a subscription with it set brings in the
// "Alarms & events" entry.
items::SubscriptionRow menu_subscription(std::uint32_t id, bool events) {
    items::SubscriptionRow s;
    s.name = "Sub " + std::to_string(id);
    s.sub_id = opc_engine::SubId{id};
    s.is_events = events ? 1 : 0;
    return s;
}

// Saved is the default, which gives the menu its edit, duplicate and delete entries. is_connected
// follows from the tone, so the two cannot disagree.
live::ConnSnapshot menu_conn_row(StateTone state, bool saved = true, std::vector<items::SubscriptionRow> subs = {}) {
    live::ConnSnapshot c;
    c.id = "plant";
    c.name = "North Plant";
    c.endpoint_url = "opc.tcp://plant:4840";
    c.state_tone = state;
    c.is_connected = state == StateTone::Connected;
    c.is_saved = saved;
    c.subscriptions = std::move(subs);
    return c;
}

// "| " marks a separator before the entry, " !" the destructive look.
Texts menu_labels(const live::ConnSnapshot& conn, const std::optional<std::string>& recording = std::nullopt) {
    Texts out;
    // The marks are put into the label text, so one list comparison checks order, separators and
    // the destructive look together: a delete entry reads "| Delete connection… !".
    for (const auto& e : opc_ui::proto::connection_menu_entries(conn, recording))
        out.push_back(std::string(e.separated ? "| " : "") + e.label + (e.danger ? " !" : ""));
    return out;
}

TEST(RowMenuEntries, TheStatesThatChangeTheMenu) {
    const Texts live_part{"| Server", "Trace", "Address space", "New subscription\u2026"};
    struct Case {
        const char* what;
        live::ConnSnapshot conn;
        Texts entries;
    };
    // The state decides the leading entries, and being saved adds edit and duplicate near the top
    // and delete at the end. Trace, address space, new subscription, history and recording come
    // only with a connected session, while the server page and the endpoint copy are in each case.
    // Two event subscriptions still give a single "Alarms & events" entry, and a connection with
    // data only gives none.
    const Case cases[] = {
        {"offline and saved", menu_conn_row(StateTone::NotConnected),
         {"Connect", "Edit connection\u2026", "Duplicate", "| Server", "| Copy endpoint URL", "| Delete connection\u2026 !"}},
        {"certificate waiting for review", menu_conn_row(StateTone::Untrusted),
         {"Review certificate\u2026", "Disconnect", "Edit connection\u2026", "Duplicate", "| Server", "| Copy endpoint URL",
          "| Delete connection\u2026 !"}},
        {"certificate rejected", menu_conn_row(StateTone::Rejected),
         {"Review certificate\u2026", "Connect again", "Edit connection\u2026", "Duplicate", "| Server",
          "| Copy endpoint URL", "| Delete connection\u2026 !"}},
        {"login refused, not saved", menu_conn_row(StateTone::LoginRefused, false), {"Connect again", "| Server", "| Copy endpoint URL"}},
        {"failed", menu_conn_row(StateTone::Failed, false), {"Connect again", "| Server", "| Copy endpoint URL"}},
        {"opening the session", menu_conn_row(StateTone::Connecting, false), {"Disconnect", "| Server", "| Copy endpoint URL"}},
        {"the bench, connected, two event subscriptions",
         menu_conn_row(StateTone::Connected, false, {menu_subscription(1, true), menu_subscription(2, false), menu_subscription(3, true)}),
         {"Disconnect", "| Server", "Trace", "Address space", "New subscription\u2026", "Alarms & events", "History",
          "| Record this server", "| Copy endpoint URL"}},
        {"connected and saved, data only", menu_conn_row(StateTone::Connected, true, {menu_subscription(2, false)}),
         {"Disconnect", "Edit connection\u2026", "Duplicate", "| Server", "Trace", "Address space", "New subscription\u2026",
          "History", "| Record this server", "| Copy endpoint URL", "| Delete connection\u2026 !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menu_labels(c.conn), c.entries);
    }
}

TEST(RowMenuEntries, RecordingFollowsTheRecordedConnection) {
    // The third entry from the end is the recording one only because the row is saved: its menu
    // ends with record, copy, delete. For an unsaved connection the delete entry is missing and
    // the same position would hit "History".
    const auto record_label = [](const std::optional<std::string>& recording) {
        const Texts all = menu_labels(menu_conn_row(StateTone::Connected), recording);
        return all.at(all.size() - 3);
    };
    // "plant" is the id that menu_conn_row sets. Recording another connection must leave this
    // menu's label as if nothing were recorded.
    EXPECT_EQ(record_label("plant"), "| Stop recording");
    EXPECT_EQ(record_label("other"), "| Record this server");
    EXPECT_EQ(record_label(std::nullopt), "| Record this server");
}

// What each entry asks, written as "kind target".
std::string row_menu_asked(const opc_ui::action::UiAction& a) {
    // The generic last lambda is chosen only when no typed one fits, so an action not listed here
    // comes out as "other". An OpenView must hold a view that belongs to a connection, because the
    // optional id is dereferenced without a check.
    return std::visit(hvx_core::overloaded{
                          [](const action::OpenView& o) { return "view " + opc_ui::proto::view_title(o.view, {}) + " " + *o.view.connection(); },
                          [](const action::ReviewCertificate& r) { return "review " + r.conn; },
                          [](const action::Connect& r) { return "connect " + r.conn; },
                          [](const action::Disconnect& r) { return "disconnect " + r.conn; },
                          [](const action::EditConnection& r) { return "edit " + r.conn; },
                          [](const action::DuplicateConnection& r) { return "duplicate " + r.conn; },
                          [](const action::BrowseConnection& r) { return "browse " + r.conn; },
                          [](const action::OpenNewSubscriptionDialog& r) {
                              // The suffix appears only when nodes are preselected, so the plain
                              // expected text also proves that the menu passes none.
                              return "new subscription " + r.conn.value_or("-") + (r.nodes.empty() ? "" : " with nodes");
                          },
                          [](const action::RecordServer& r) { return "record " + r.conn; },
                          [](const action::CopyText& c) { return "copy " + c.label + ": " + c.text; },
                          [](const action::AskDeleteConnection& r) { return "ask delete " + r.conn; },
                          [](const auto&) { return std::string("other"); },
                      },
                      a);
}

// The row is connected, saved and has an event subscription, which brings out the fullest menu,
// twelve entries. "Address space" asks for its own browse action, while the server, trace, alarms
// and history pages go through OpenView.
TEST(RowMenuEntries, EachEntryAsksForItsConnection) {
    Texts actions;
    const live::ConnSnapshot conn = menu_conn_row(StateTone::Connected, true, {menu_subscription(1, true)});
    for (const auto& e : opc_ui::proto::connection_menu_entries(conn, std::nullopt)) actions.push_back(row_menu_asked(e.action));
    const Texts expected{"disconnect plant", "edit plant", "duplicate plant", "view Server plant", "view Trace plant",
                         "browse plant", "new subscription plant", "view Alarms & events plant", "view History plant",
                         "record plant", "copy Endpoint URL: opc.tcp://plant:4840", "ask delete plant"};
    EXPECT_EQ(actions, expected);
    // After a rejected certificate the review comes first, and the entry labelled "Connect again"
    // asks for the same plain connect action as "Connect" would.
    Texts waiting;
    for (const auto& e : opc_ui::proto::connection_menu_entries(menu_conn_row(StateTone::Rejected), std::nullopt))
        waiting.push_back(row_menu_asked(e.action));
    EXPECT_EQ(waiting.front(), "review plant");
    EXPECT_EQ(waiting.at(1), "connect plant");
}

}  // namespace
