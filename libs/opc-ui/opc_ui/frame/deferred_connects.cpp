#include <opc_ui/frame/deferred_connects.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <variant>

namespace opc_ui::frame {
namespace {

std::string display_name(std::span<const Profile> profiles, std::string_view id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& x) { return x.id == id; });
    return p == profiles.end() ? std::string(id) : p->name;
}

// Why the answer does not connect; none when it does.
std::optional<std::string> refusal(const live::ConnectReply& reply) {
    return std::visit(hvx_core::overloaded{
                          [](const live::Ready&) -> std::optional<std::string> { return std::nullopt; },
                          [](const live::Refused& r) -> std::optional<std::string> { return r.text; },
                          // The password dialog that would ask for it is not part of this build yet.
                          [](const live::AskCredentials&) -> std::optional<std::string> {
                              return std::string("No password is saved for this connection.");
                          },
                      },
                      reply);
}

}  // namespace

ConnectFailures take_deferred_connects(std::vector<PendingConnect>& pending, std::span<const Profile> profiles,
                                       const SendCommand& send) {
    ConnectFailures out;
    std::vector<PendingConnect> waiting;
    for (PendingConnect& entry : pending) {
        auto got = entry.reply.try_recv();
        if (got.status == hvx_core::RecvStatus::Empty) {
            waiting.push_back(std::move(entry));
            continue;
        }
        std::optional<std::string> why = got.value ? refusal(*got.value) : std::string(background_work_failed);
        if (!why) {
            send(opc_engine::engine::Connect{entry.conn, std::move(std::get<live::Ready>(*got.value).profile)});
            continue;
        }
        out.dropped.push_back(entry.conn);
        out.notices.push_back(FrameNotice{std::string(could_not_connect),
                                          fmt::format("{}: {}", display_name(profiles, entry.profile_id), *why),
                                          std::string(tessel_ui::icons::x_circle)});
    }
    pending = std::move(waiting);
    return out;
}

}  // namespace opc_ui::frame
