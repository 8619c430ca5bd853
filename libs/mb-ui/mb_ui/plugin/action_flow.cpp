#include <mb_ui/plugin/action_flow.hpp>

#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/plugin/utilities.hpp>

#include <tessel_ui/icons.hpp>

#include <type_traits>
#include <utility>
#include <variant>

namespace mb_ui::plugin {

namespace icons = tessel_ui::icons;
using Command = mb_engine::engine::Command;

void ActionFlow::apply(std::vector<halvex::PluginRequest>& requests) {
    if (auto& toast = outbox_.toast()) {
        requests.push_back(std::move(*toast));
        toast.reset();
    }
    for (auto& request : outbox_.take_requests()) requests.push_back(std::move(request));
    auto queue = outbox_.take_actions();
    for (auto& action : queue) {
        std::visit(
            [&](auto& a) {
                using T = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<T, ModbusAction::StartRemoteSimulator>)
                    links_.commands.push_back(Command{Command::StartSimulator{a.id, true}});
                else if constexpr (std::is_same_v<T, ModbusAction::TogglePolling>) toggle_polling(requests);
                else if constexpr (std::is_same_v<T, ModbusAction::SetNotation>) {
                    links_.settings.notation = a.notation;
                    links_.store.save_settings(links_.settings);
                } else if constexpr (std::is_same_v<T, ModbusAction::OpenConnection>)
                    links_.open_connection(requests, a.id);
                else if constexpr (std::is_same_v<T, ModbusAction::DeleteConnection>)
                    links_.delete_connection(requests, a.id);
                else if constexpr (std::is_same_v<T, ModbusAction::StopRecording>)
                    requests.emplace_back(halvex::request::ToggleRecording{a.id});
                else save_simulator_address(requests, a);
            },
            action.value);
    }
}

void ActionFlow::toggle_polling(std::vector<halvex::PluginRequest>& requests) {
    links_.settings.polling = !links_.settings.polling;
    links_.commands.push_back(Command{Command::SetPolling{links_.settings.polling}});
    links_.store.save_settings(links_.settings);
    if (links_.settings.polling) ops::push_toast(requests, "Polling resumed", "", std::string(icons::play));
    else ops::push_toast(requests, "Polling paused", "The bus is left idle; nothing is sent", std::string(icons::pause));
}

void ActionFlow::save_simulator_address(std::vector<halvex::PluginRequest>& requests,
                                        const ModbusAction::SaveSimulatorAddress& save) {
    const auto* saved = links_.store.saved(save.id);
    if (!saved || !std::holds_alternative<mb_engine::SimulatorTransport>(saved->transport.value)) return;
    mb_engine::ConnectionProfile edited = *saved;
    std::get<mb_engine::SimulatorTransport>(edited.transport.value).tcp_bind = save.tcp_address;
    if (auto stored = links_.store.upsert(edited); !stored) {
        ops::push_toast(requests, "Address not saved", stored.error(), std::string(icons::x_circle));
        return;
    }
    links_.commands.push_back(Command{Command::Upsert{std::move(edited)}});
}

}  // namespace mb_ui::plugin
