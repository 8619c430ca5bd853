#include "frame/bars/status_view.hpp"

#include <halvex/plugin_ctx.hpp>

namespace halvex::frame {

void show_status_bar(tessel_ui::Ui& bar, const StatusBarModel& model, const BarMenus& menus,
                     std::vector<AppAction>& actions) {
    namespace sb = tessel_ui::chrome::statusbar;
    const std::vector<std::optional<tessel_ui::Response>> responses = sb::show(bar, model.segments);
    for (std::size_t i = 0; i < responses.size() && i < model.actions.size(); ++i) {
        if (!responses[i]) continue;
        const tessel_ui::Response& r = *responses[i];
        std::visit(
            [&](const auto& action) {
                using A = std::decay_t<decltype(action)>;
                if constexpr (std::is_same_v<A, status_action::ConnectionMenu>) {
                    if (model.active && menus.connection)
                        bar_menu(bar, r, [&](tessel_ui::Ui& menu) {
                            menus.connection(menu, model.active->id, model.active->name);
                        });
                } else if constexpr (std::is_same_v<A, status_action::SwitchMenu>) {
                    if (menus.switch_connection)
                        bar_menu(bar, r, [&](tessel_ui::Ui& menu) { menus.switch_connection(menu); });
                } else if constexpr (std::is_same_v<A, status_action::ShowProblems>) {
                    if (r.clicked_or_activated()) actions.push_back(act::ShowSide{false, SideSection::Problems});
                } else if constexpr (std::is_same_v<A, status_action::Notation>) {
                    if (!model.notation || !model.plugin) return;
                    std::vector<std::string> labels;
                    labels.reserve(model.notation->options.size());
                    for (const NotationOption& option : model.notation->options) labels.push_back(option.label);
                    if (auto chosen = sb::choice_menu(bar, r, model.notation->title, labels, model.notation_current))
                        actions.push_back(act::SetNotation{*model.plugin, model.notation->options[*chosen].id});
                } else if constexpr (std::is_same_v<A, status_action::Command>) {
                    if (r.clicked_or_activated()) actions.push_back(act::RunCommand{action.command, action.plugin});
                }
            },
            model.actions[i]);
    }
}

}  // namespace halvex::frame
