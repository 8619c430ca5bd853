/*
 * Sorts actions into families and turns command text into actions, without performing any of them
 * or keeping state. The family comes from a compile-time table keyed by action type, and visiting
 * the variant merely picks the row of the type it holds. A command is split at its first colon,
 * offered to the two verbs that have their own functions, and then looked up in a constant table
 * of small makers. Both results are plain values for the caller to queue or route.
 */
#include <opc_ui/action/ui_action.hpp>

#include <array>
#include <utility>

namespace opc_ui::action {

namespace {

// Short names for the family table below, local to this file.
constexpr ActionFamily S = ActionFamily::Subscription;
constexpr ActionFamily C = ActionFamily::Connection;
constexpr ActionFamily W = ActionFamily::WatchList;
constexpr ActionFamily V = ActionFamily::View;
constexpr ActionFamily T = ActionFamily::Tool;

// The family of each action type. The general template has no definition, so an action added
// without a family here does not compile.
template <class Action>
struct Family;
// Base of the table rows: a specialization inherits `value` from it and needs no body of its own.
template <ActionFamily F>
struct Is {
    static constexpr ActionFamily value = F;
};

// Rows are found by type, so their order is free, unlike the order of the alternatives in
// UiAction. A second row for the same type would be a redefinition and not compile.
template <> struct Family<OpenView> : Is<V> {};
template <> struct Family<CloseAllViews> : Is<V> {};
template <> struct Family<ToggleExplorerNode> : Is<V> {};
template <> struct Family<ShowBrowsePanel> : Is<V> {};
template <> struct Family<BrowseConnection> : Is<V> {};
template <> struct Family<RefreshAddressSpace> : Is<V> {};
template <> struct Family<ToggleVariableProperties> : Is<V> {};
template <> struct Family<SearchServer> : Is<V> {};
template <> struct Family<StopSearch> : Is<V> {};
template <> struct Family<OpenGoToDialog> : Is<V> {};
template <> struct Family<ToggleBrowseNode> : Is<V> {};
template <> struct Family<SetNotation> : Is<V> {};
template <> struct Family<ReadNodeDetails> : Is<V> {};
template <> struct Family<ReadServerInfo> : Is<V> {};
template <> struct Family<SetBrowseFilter> : Is<V> {};
template <> struct Family<AddProjectTag> : Is<V> {};
template <> struct Family<OpenHistory> : Is<V> {};

template <> struct Family<OpenNewSubscriptionDialog> : Is<S> {};
template <> struct Family<CreateSubscription> : Is<S> {};
template <> struct Family<OpenEditSubscriptionDialog> : Is<S> {};
template <> struct Family<UpdateSubscription> : Is<S> {};
template <> struct Family<AskDeleteSubscription> : Is<S> {};
template <> struct Family<DeleteSubscription> : Is<S> {};
template <> struct Family<OpenSubscription> : Is<S> {};
template <> struct Family<TogglePublishing> : Is<S> {};
template <> struct Family<ReadSubscriptionItems> : Is<S> {};
template <> struct Family<SetPublishingInterval> : Is<S> {};
template <> struct Family<OpenAddItemsDialog> : Is<S> {};
template <> struct Family<OpenAddItemsDialogForNode> : Is<S> {};
template <> struct Family<AddItems> : Is<S> {};
template <> struct Family<AddNodeToSubscription> : Is<S> {};
template <> struct Family<ModifyItemQueueSize> : Is<S> {};
// One row covers the refresh, request and confirmed steps alike, because the lookup sees only the
// outer type and not the variant inside it.
template <> struct Family<AlarmAction> : Is<S> {};

template <> struct Family<SaveSubscriptionAsWatchList> : Is<W> {};
template <> struct Family<OpenWatchListFile> : Is<W> {};
template <> struct Family<OpenWatchListPath> : Is<W> {};
// Exporting belongs with the watch lists even though the action carries a subscription id; the
// family follows who performs the action, not what it names.
template <> struct Family<ExportSubscriptionCsv> : Is<W> {};

template <> struct Family<NewConnection> : Is<C> {};
template <> struct Family<EditConnection> : Is<C> {};
template <> struct Family<Connect> : Is<C> {};
template <> struct Family<Disconnect> : Is<C> {};
template <> struct Family<DuplicateConnection> : Is<C> {};
template <> struct Family<AskDeleteConnection> : Is<C> {};
template <> struct Family<DeleteConnection> : Is<C> {};
template <> struct Family<ReviewCertificate> : Is<C> {};
template <> struct Family<RevealConnection> : Is<C> {};
template <> struct Family<NewSite> : Is<C> {};
template <> struct Family<RenameSite> : Is<C> {};
template <> struct Family<DeleteSite> : Is<C> {};
template <> struct Family<OpenImportExport> : Is<C> {};
template <> struct Family<ExportOwnCertificate> : Is<C> {};

template <> struct Family<DecodePastedChunks> : Is<T> {};
template <> struct Family<StopRecording> : Is<T> {};
template <> struct Family<RecordServer> : Is<T> {};
template <> struct Family<CopyText> : Is<T> {};
template <> struct Family<SetSimFault> : Is<T> {};
template <> struct Family<CopyBenchPassword> : Is<T> {};

}  // namespace

// The generic lambda is instantiated for every alternative of the variant, which is what turns a
// forgotten row into a compile error. The action's contents are never looked at.
ActionFamily family_of(const UiAction& action) {
    return std::visit([]<class Action>(const Action&) { return Family<Action>::value; }, action);
}

namespace {

using Make = UiAction (*)(std::string_view argument);

// Turns an absent argument into "no connection given" instead of an empty id: "go-to" and "go-to:"
// both yield nullopt, while "go-to:plant" yields "plant".
std::optional<std::string> optional_conn(std::string_view argument) {
    return argument.empty() ? std::nullopt : std::optional<std::string>(argument);
}

// The position in `names` is the number the action carries, so this order must match the numbering
// noted at SetNotation. For "notation:nsu" the loop stops at i = 1 and gives SetNotation{1}. The
// comparison is exact, so an empty argument or "NSU" is refused with nullopt.
std::optional<UiAction> notation(std::string_view argument) {
    constexpr std::array<std::string_view, 3> names{"ns", "nsu", "path"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (argument == names[i]) return SetNotation{std::uint8_t(i)};
    return std::nullopt;
}

// One verb serves both directions: "record" or "record:" queues a stop, "record:plant" queues a
// recording of "plant".
std::optional<UiAction> record(std::string_view argument) {
    if (argument.empty()) return StopRecording{};
    return RecordServer{std::string(argument)};
}

// "delete" asks first: the deletion itself is only ever queued by the confirmation.
constexpr std::array<std::pair<std::string_view, Make>, 22> verbs{{
    {"edit", [](std::string_view a) -> UiAction { return EditConnection{std::string(a), DialogSection::AsOpened}; }},
    {"credentials",
     [](std::string_view a) -> UiAction { return EditConnection{std::string(a), DialogSection::Credentials}; }},
    {"duplicate", [](std::string_view a) -> UiAction { return DuplicateConnection{std::string(a)}; }},
    {"delete", [](std::string_view a) -> UiAction { return AskDeleteConnection{std::string(a)}; }},
    {"connect", [](std::string_view a) -> UiAction { return Connect{std::string(a)}; }},
    {"disconnect", [](std::string_view a) -> UiAction { return Disconnect{std::string(a)}; }},
    {"review", [](std::string_view a) -> UiAction { return ReviewCertificate{std::string(a)}; }},
    {"browse", [](std::string_view a) -> UiAction { return BrowseConnection{std::string(a)}; }},
    {"space-refresh", [](std::string_view a) -> UiAction { return RefreshAddressSpace{std::string(a)}; }},
    {"space-props", [](std::string_view) -> UiAction { return ToggleVariableProperties{}; }},
    {"search-server", [](std::string_view a) -> UiAction { return SearchServer{std::string(a)}; }},
    {"stop-search", [](std::string_view a) -> UiAction { return StopSearch{std::string(a)}; }},
    {"go-to", [](std::string_view a) -> UiAction { return OpenGoToDialog{optional_conn(a)}; }},
    {"new-sub", [](std::string_view a) -> UiAction { return OpenNewSubscriptionDialog{optional_conn(a), {}}; }},
    {"publishing", [](std::string_view) -> UiAction { return TogglePublishing{}; }},
    {"open-watch", [](std::string_view) -> UiAction { return OpenWatchListFile{}; }},
    {"export-cert", [](std::string_view) -> UiAction { return ExportOwnCertificate{}; }},
    {"site-new", [](std::string_view) -> UiAction { return NewSite{}; }},
    {"site-rename", [](std::string_view a) -> UiAction { return RenameSite{std::string(a)}; }},
    {"site-delete", [](std::string_view a) -> UiAction { return DeleteSite{std::string(a)}; }},
    {"import-export", [](std::string_view) -> UiAction { return OpenImportExport{}; }},
    {"new-connection", [](std::string_view) -> UiAction { return NewConnection{}; }},
}};

}  // namespace

// The views into `command` are only used during the call; the makers copy the argument into
// strings, so the returned action does not depend on the caller's text.
std::optional<UiAction> command_action(std::string_view command) {
    const std::size_t colon = command.find(':');
    // Without a colon `colon` is npos, and substr then takes the whole command as the verb. A
    // command that starts with a colon has an empty verb, which matches nothing.
    const std::string_view verb = command.substr(0, colon);
    // Only the first colon splits, so "connect:a:b" gives the verb "connect" and the argument
    // "a:b". The npos case needs its own branch, since npos + 1 wraps to 0 and would return the
    // whole command as its own argument.
    const std::string_view argument = colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
    // Handled ahead of the table because this verb can refuse its argument, and a table maker has
    // to return an action.
    if (verb == "notation") return notation(argument);
    if (verb == "record") return record(argument);
    // A linear search with exact, case-sensitive comparison. The makers do not check the argument:
    // "connect" alone gives a Connect with an empty id, and verbs that take no argument ignore
    // whatever follows the colon.
    for (const auto& [name, make] : verbs)
        if (name == verb) return make(argument);
    return std::nullopt;
}

}  // namespace opc_ui::action
