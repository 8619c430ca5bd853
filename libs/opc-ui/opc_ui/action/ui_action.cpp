#include <opc_ui/action/ui_action.hpp>

#include <array>
#include <utility>

namespace opc_ui::action {

namespace {

constexpr ActionFamily S = ActionFamily::Subscription;
constexpr ActionFamily C = ActionFamily::Connection;
constexpr ActionFamily W = ActionFamily::WatchList;
constexpr ActionFamily V = ActionFamily::View;
constexpr ActionFamily T = ActionFamily::Tool;

// By tag, ten to a line.
constexpr std::array<ActionFamily, std::variant_size_v<UiAction>> families{
    V, V, V, V, V, V, V, V, V, V,  //
    S, S, S, S, S, S, S, V, T, S,  //
    V, T, T, T, W, W, W, S, W, S,  //
    S, S, S, V, V, V, V, S, V, S,  //
    C, C, C, C, C, C, C, C, C, C,  //
    C, C, C, S, T, C, T,
};

}  // namespace

ActionFamily family_of(const UiAction& action) { return families[action.index()]; }

namespace {

using Make = UiAction (*)(std::string_view argument);

std::optional<std::string> optional_conn(std::string_view argument) {
    return argument.empty() ? std::nullopt : std::optional<std::string>(argument);
}

std::optional<UiAction> notation(std::string_view argument) {
    constexpr std::array<std::string_view, 3> names{"ns", "nsu", "path"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (argument == names[i]) return SetNotation{std::uint8_t(i)};
    return std::nullopt;
}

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

std::optional<UiAction> command_action(std::string_view command) {
    const std::size_t colon = command.find(':');
    const std::string_view verb = command.substr(0, colon);
    const std::string_view argument = colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
    if (verb == "notation") return notation(argument);
    if (verb == "record") return record(argument);
    for (const auto& [name, make] : verbs)
        if (name == verb) return make(argument);
    return std::nullopt;
}

}  // namespace opc_ui::action
