#include <opc_ui/action/ui_action.hpp>

#include <array>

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

}  // namespace opc_ui::action
