// What the views, menus, dialogs and commands of the OPC UA side ask the plug-in to do. Nothing that
// draws changes the plug-in's lasting state itself: it queues one of these, and the dispatcher
// (plugin::Flows::apply) performs the queue after the drawing. The alternatives' order is fixed: an
// action's index is its tag. Each action type names the family that performs it (`family_of`).
//
// The application's command ids for the OPC UA side ("connect:plant", "notation:nsu", "site-new"):
// a verb, then after the first ":" its argument, copied as it is. The whole-id commands that need
// the plug-in's state ("sim", "certs", "discover") are the plug-in's own.
#pragma once

#include <opc_ui/state/views.hpp>

#include <opc_core/node_id.hpp>
#include <opc_engine/ids.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::action {

using NodeIds = std::vector<opc_core::NodeId>;

struct OpenView { state::ViewKey view; };
struct CloseAllViews {};
struct ToggleExplorerNode { std::string key; };
struct ShowBrowsePanel { bool shown = false; };
struct BrowseConnection { std::string conn; };
struct RefreshAddressSpace { std::string conn; };
struct ToggleVariableProperties {};
struct SearchServer { std::string conn; };
struct StopSearch { std::string conn; };
struct OpenGoToDialog { std::optional<std::string> conn; };
struct OpenNewSubscriptionDialog { std::optional<std::string> conn; NodeIds nodes; };
struct CreateSubscription {
    std::uint32_t publishing_ms = 0;
    float sampling_ms = 0;
    std::string conn;
    std::string name;
    NodeIds nodes;
};
struct OpenEditSubscriptionDialog { opc_engine::SubId sub; std::string conn; };
struct UpdateSubscription {
    opc_engine::SubId sub;
    std::uint32_t publishing_ms = 0;
    float sampling_ms = 0;
    std::string conn;
    std::string name;
};
struct AskDeleteSubscription { opc_engine::SubId sub; std::string conn; };
struct DeleteSubscription { opc_engine::SubId sub; std::string conn; };
struct OpenSubscription { opc_engine::SubId sub; std::string page; std::string conn; };
struct ToggleBrowseNode { opc_core::NodeId node; std::string conn; };
struct DecodePastedChunks { std::string text; };
struct TogglePublishing {};
struct SetNotation { std::uint8_t notation = 0; };  // 0 "ns", 1 "nsu", 2 "path"
struct StopRecording {};
struct RecordServer { std::string conn; };
struct CopyText { std::string label; std::string text; };
struct SaveSubscriptionAsWatchList { opc_engine::SubId sub; std::string conn; };
struct OpenWatchListFile {};
struct OpenWatchListPath { std::string path; };
struct ReadSubscriptionItems { opc_engine::SubId sub; std::string conn; };
struct ExportSubscriptionCsv {
    opc_engine::SubId sub;
    std::string conn;
    std::vector<opc_engine::ItemHandle> items;  // empty: every item
};
struct SetPublishingInterval { opc_engine::SubId sub; std::uint32_t publishing_ms = 0; std::string conn; };
struct OpenAddItemsDialog { opc_engine::SubId sub; std::string conn; };
struct OpenAddItemsDialogForNode { opc_engine::SubId sub; std::string conn; std::string node; };
struct AddItems {
    opc_engine::SubId sub;
    std::uint32_t queue_size = 0;
    float sampling_ms = 0;
    std::string conn;
    NodeIds nodes;
};
struct ReadNodeDetails { bool refresh = false; std::string conn; std::string node; };
struct ReadServerInfo { std::string conn; bool refresh = false; };
struct SetBrowseFilter { std::string text; };
struct AddProjectTag { opc_core::NodeId node; std::string conn; std::string text; };
struct AddNodeToSubscription { opc_engine::SubId sub; std::string conn; std::string node; std::string label; };
struct OpenHistory { std::string conn; std::string node; };
struct ModifyItemQueueSize {
    opc_engine::SubId sub;
    opc_engine::ItemHandle item;
    std::uint32_t queue_size = 0;
    std::string conn;
};
struct NewConnection { std::optional<std::string> site; };
// Which part of the connection dialog opens first.
enum class DialogSection : std::uint8_t { AsOpened = 0, Discovery = 1, Credentials = 2 };
// From a test connection's trust dialog: the connection dialog that started the test shows the
// section when it is still open, else the tested saved connection (`conn`) opens.
struct EditConnection {
    std::string conn;
    DialogSection section = DialogSection::AsOpened;
    std::optional<opc_engine::ConnId> test{};
};
struct Connect { std::string conn; };
struct Disconnect { std::string conn; };
struct DuplicateConnection { std::string conn; };
struct AskDeleteConnection { std::string conn; };
struct DeleteConnection { std::string conn; };
struct ReviewCertificate { std::string conn; };
struct RevealConnection { std::string conn; };
struct NewSite {};
struct RenameSite { std::optional<std::string> site; };
struct DeleteSite { std::string site; };
struct OpenImportExport {};
// One Acknowledge or Confirm of a condition, as the alarms view builds it.
struct AlarmRequest {
    enum class Method : std::uint8_t { Acknowledge, Confirm };
    std::string conn;
    std::string subject;  // what the outcome names first, the condition's source say; may be empty
    opc_core::NodeId condition;
    std::vector<std::uint8_t> event_id;
    std::string comment;
    Method method = Method::Acknowledge;
    std::string display_name{};  // the condition's name, typed back to confirm on a live plant
    std::string message{};       // the condition's message, shown before it is sent
};
// The alarms view's Acknowledge and Confirm queue `Request`: the dispatcher sends it at once, except on a
// live plant, where it opens the acknowledge dialog instead; that dialog queues `Confirmed`, which is sent
// without asking again. So there is no separate "open the dialog" action.
struct AlarmAction {
    struct Refresh { std::string conn; };
    struct Request { AlarmRequest request; };
    struct Confirmed { AlarmRequest request; };
    std::variant<Refresh, Request, Confirmed> step;
};
struct SetSimFault { std::uint8_t fault = 0; bool on = false; };
struct ExportOwnCertificate {};
// Puts the running bench's password on the clipboard. The password never rides in an action or the
// snapshot: the dispatcher reads it from the bench's own login when the user asks for it.
struct CopyBenchPassword {};

using UiAction = std::variant<
    OpenView, CloseAllViews, ToggleExplorerNode, ShowBrowsePanel, BrowseConnection, RefreshAddressSpace,
    ToggleVariableProperties, SearchServer, StopSearch, OpenGoToDialog, OpenNewSubscriptionDialog, CreateSubscription,
    OpenEditSubscriptionDialog, UpdateSubscription, AskDeleteSubscription, DeleteSubscription, OpenSubscription,
    ToggleBrowseNode, DecodePastedChunks, TogglePublishing, SetNotation, StopRecording, RecordServer, CopyText,
    SaveSubscriptionAsWatchList, OpenWatchListFile, OpenWatchListPath, ReadSubscriptionItems, ExportSubscriptionCsv,
    SetPublishingInterval, OpenAddItemsDialog, OpenAddItemsDialogForNode, AddItems, ReadNodeDetails, ReadServerInfo,
    SetBrowseFilter, AddProjectTag, AddNodeToSubscription, OpenHistory, ModifyItemQueueSize, NewConnection,
    EditConnection, Connect, Disconnect, DuplicateConnection, AskDeleteConnection, DeleteConnection, ReviewCertificate,
    RevealConnection, NewSite, RenameSite, DeleteSite, OpenImportExport, AlarmAction, SetSimFault, ExportOwnCertificate,
    CopyBenchPassword>;

static_assert(std::variant_size_v<UiAction> == 57);

// The groups of actions that one part of the dispatcher performs each.
enum class ActionFamily : std::uint8_t {
    Subscription,  // subscriptions, monitored items and alarms
    Connection,    // connections, sites, trust and exports
    WatchList,     // watch lists and CSV exports
    View,          // views, explorer, address space and server search
    Tool,          // recordings, clipboard, pasted chunks and the bench simulator
};

ActionFamily family_of(const UiAction& action);

// The action a command id queues; none for a verb this side does not know or an argument it refuses.
std::optional<UiAction> command_action(std::string_view command);

}  // namespace opc_ui::action
