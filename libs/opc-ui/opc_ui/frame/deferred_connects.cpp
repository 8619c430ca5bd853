#include <opc_ui/frame/deferred_connects.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <variant>

namespace opc_ui::frame {
namespace {

std::string display_name(const std::vector<store::Profile>& profiles, std::string_view id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    return p == profiles.end() ? std::string(id) : p->name;
}

// Why the answer does not connect; none when it does.
std::optional<std::string> refusal(const live::ConnectReply& reply) {
    return std::visit(hvx_core::overloaded{
                          [](const live::Ready&) -> std::optional<std::string> { return std::nullopt; },
                          [](const live::Refused& r) -> std::optional<std::string> { return r.text; },
                          // The connection dialog that would ask for it is not part of this build yet.
                          [](const live::AskCredentials&) -> std::optional<std::string> {
                              return std::string("No password is saved for this connection.");
                          },
                      },
                      reply);
}

}  // namespace

void take_deferred_connects(live::LiveLink& live, const SendCommand& send) {
    std::vector<live::PendingConnect> waiting;
    for (live::PendingConnect& entry : live.pending_connects) {
        auto reply = hvx_core::take_reply(entry.reply, [] { return live::Refused{std::string(background_work_failed)}; });
        if (!reply) {
            waiting.push_back(std::move(entry));
            continue;
        }
        std::optional<std::string> why = refusal(*reply);
        if (!why) {
            send(opc_engine::engine::Connect{entry.conn, std::move(std::get<live::Ready>(*reply).profile)});
            continue;
        }
        std::erase_if(live.live_entries, [&](const live::LiveEntry& e) { return e.conn == entry.conn; });
        live.notices.push_back(live::ToastNotice{std::string(could_not_connect),
                                                 fmt::format("{}: {}", display_name(live.store.profiles, entry.profile_id), *why),
                                                 std::string(tessel_ui::icons::x_circle)});
        ++live.ui_revision;
    }
    live.pending_connects = std::move(waiting);
}

}  // namespace opc_ui::frame
