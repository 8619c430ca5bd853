/*
 * Carries out the demo's commands, written as "verb:argument", and answers with toasts requested
 * from the shell. Only "delete" changes data: it erases from the caller's connection vector and
 * also asks for that connection's tabs to be closed. Text without a colon or with an unhandled
 * verb falls through to a general toast, whose title is looked up among the kind's actions.
 */
#include <halvex/demo/commands.hpp>
#include <halvex/demo/views/plugin_path.hpp>

#include <halvex/demo/fixture_lists.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;

void toast(PluginCtx& ctx, std::string title, std::string body, Glyph icon) {
    ctx.request(request::ShowToast{std::move(title), std::move(body), std::string(icon), Tone::None});
}

// The title of the kind's action that runs exactly this command; the command itself without one.
std::string action_title(ProtocolKind kind, std::string_view command) {
    for (auto& action : fixture::actions(std::to_underlying(kind)))
        if (const auto* run = std::get_if<nav::Command>(&action.command); run && run->command == command)
            return std::move(action.title);
    return std::string(command);
}

// Removes the connection for the rest of the run. An id the demo does not hold deletes nothing and
// so reports nothing.
void delete_connection(std::vector<fixture::DemoConnection>& connections, PluginCtx& ctx, std::string_view id) {
    const std::string name = fixture::connection_name(id);
    // The count of erased elements tells a real deletion from an unknown id, so a repeated
    // "delete:" of the same id closes no tabs and shows no toast.
    const auto removed = std::erase_if(connections, [&](const auto& c) { return c.id == id; });
    if (removed == 0) return;
    ctx.request(request::CloseTabsOf{std::string(id)});
    toast(ctx, ::fmt::format("{} deleted", name), "Demo protocol: it comes back at the next start", icons::trash_2);
}

// An id that matches no recording of this kind ends the loop without a toast; the command still
// counts as handled and does not reach not_in_build.
void tell_recording(ProtocolKind kind, PluginCtx& ctx, std::string_view id) {
    for (auto& r : fixture::recordings(std::to_underlying(kind)))
        if (r.id == id) {
            toast(ctx, std::move(r.name), ::fmt::format("{} · {}", r.duration, r.counts), icons::circle_dot);
            return;
        }
}

}  // namespace

std::string not_in_build_text(ProtocolKind kind) {
    return ::fmt::format("Demo protocol: the real one comes with {}", plugin_path(kind));
}

// Takes the bare request list, so code that holds no PluginCtx can give the same answer.
void not_in_build(ProtocolKind kind, std::vector<PluginRequest>& requests, std::string_view title) {
    requests.push_back(request::ShowToast{std::string(title), not_in_build_text(kind), std::string(icons::info), Tone::None});
}

void run_demo_command(ProtocolKind kind, std::vector<fixture::DemoConnection>& connections, PluginCtx& ctx,
                      std::string_view command) {
    // Splits at the first colon, so the argument may contain more of them: "delete:a:b" gives the
    // verb "delete" and the argument "a:b".
    if (const auto colon = command.find(':'); colon != std::string_view::npos) {
        const std::string_view verb = command.substr(0, colon);
        const std::string_view argument = command.substr(colon + 1);
        // Each handled verb returns, which keeps the general toast at the end from being added to
        // its own. The argument is not used here: the answer is the same for any certificate.
        if (verb == "review") return not_in_build(kind, ctx.requests, "Review the server certificate");
        if (verb == "delete") return delete_connection(connections, ctx, argument);
        if (verb == "recording") return tell_recording(kind, ctx, argument);
        if (verb == "retry")
            return toast(ctx, ::fmt::format("{}: still refused", fixture::connection_name(argument)),
                         "Demo protocol: nothing answers at that address", icons::alert_circle);
    }
    // Passes the whole command, colon included, because action_title compares full command texts.
    // An unhandled "export:csv" is looked up as it stands and becomes the title itself when no
    // action runs it.
    not_in_build(kind, ctx.requests, action_title(kind, command));
}

}  // namespace halvex::demo
