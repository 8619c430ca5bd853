/*
 * Turns plug-in data into text and carries an edited connection from the store to the engine. The
 * command line is put together from the transport's options, the register table's code and the
 * quoted target, so a new transport needs its own branch there. Saving runs in two stages: the
 * sink takes the profile now, and a callback on a later frame tells the engine, but only if the
 * write succeeded.
 */
#include <mb_ui/plugin/utilities.hpp>

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/host_port.hpp>
#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::plugin {
namespace {

// A character missing from this list only costs a pair of quotes, while a wrongly added one would
// reach the shell bare, so extend it with care.
bool plain_shell_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._:/@+-,=%").find(c) != std::string_view::npos;
}

std::string_view parity_word(mb_core::Parity parity) {
    switch (parity) {
        case mb_core::Parity::None: return "none";
        case mb_core::Parity::Odd: return "odd";
        // The last kind leaves the switch and returns below it, so the function has a result on
        // every path.
        case mb_core::Parity::Even: break;
    }
    return "even";
}

std::string_view table_option(mb_core::RegisterKind kind) {
    switch (kind) {
        case mb_core::RegisterKind::Coil: return "0";
        case mb_core::RegisterKind::Discrete: return "1";
        case mb_core::RegisterKind::Input: return "3:hex";
        case mb_core::RegisterKind::Holding: break;
    }
    return "4:hex";
}

}  // namespace

std::string shell_quote(std::string_view text) {
    // Empty text must be quoted: all_of is true for an empty range, and without the first test the
    // word would vanish from the command line. As it is, empty text gives a pair of quotes and "a
    // b" gives 'a b'.
    if (!text.empty() && std::all_of(text.begin(), text.end(), plain_shell_char)) return std::string(text);
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

std::string transport_summary(const TransportSummary& summary) {
    return std::visit(
        [](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            // The final else takes whatever alternative is not named before it, so a new transport
            // would be shown as the simulator until it gets a branch.
            if constexpr (std::is_same_v<T, TransportSummary::Rtu>) return fmt::format("RTU · {} {}", t.baud, t.framing);
            else if constexpr (std::is_same_v<T, TransportSummary::Tcp>) return "TCP · " + hvx_core::host_port(t.host, t.port);
            else if constexpr (std::is_same_v<T, TransportSummary::RtuOverTcp>)
                return "RTU over TCP · " + hvx_core::host_port(t.host, t.port);
            else return "Simulator · RTU + TCP";
        },
        summary.value);
}

namespace ops {

std::optional<std::string> mbpoll_command(const mb_engine::ConnectionProfile& connection, std::uint8_t unit,
                                          const mb_core::ReadBlock& block) {
    std::string transport;
    std::string target;
    if (const auto* rtu = std::get_if<mb_engine::TransportProfile::Rtu>(&connection.transport.value)) {
        // The options end in a space because the final format puts "-a" directly after them.
        transport = fmt::format("-m rtu -b {} -d {} -P {} -s {} ", rtu->line.baud, rtu->line.data_bits,
                                parity_word(rtu->line.parity), rtu->line.stop_bits);
        target = rtu->path;
    } else if (const auto* tcp = std::get_if<mb_engine::TransportProfile::Tcp>(&connection.transport.value);
               tcp && !tcp->ssh) {
        transport = fmt::format("-m tcp -p {} ", tcp->port);
        target = tcp->host;
    } else {
        // A tunnelled TCP connection also lands here, because the branch above requires that no
        // SSH is set.
        return std::nullopt;
    }
    // With -0 mbpoll counts from zero, so the block's start goes in unchanged. Ten holding
    // registers from 100 of unit 1 on host "plc", port 502, give: mbpoll -m tcp -p 502 -a 1 -t
    // 4:hex -0 -r 100 -c 10 -1 plc
    return fmt::format("mbpoll {}-a {} -t {} -0 -r {} -c {} -1 {}", transport, unit, table_option(block.kind),
                       block.start, block.count, shell_quote(target));
}

void save_and_apply(ViewSink& sink, mb_engine::ConnectionProfile edited, AfterWrite then) {
    // The callback outlives this call, so it owns copies of the profile and of `then`, and it uses
    // the view it is handed instead of `sink`.
    sink.save_connection(edited, [edited, then = std::move(then)](const hvx_core::Status& saved, ViewCtx& view) {
        if (!saved) {
            HVX_WARN("store", fmt::format("connection not saved: {}", saved.error()), {"id", edited.id});
        } else {
            view.sink.send(mb_engine::engine::Command{mb_engine::engine::Command::Upsert{edited}});
            view.sink.mark_status_stale();
        }
        // Runs after the engine command is queued, so commands sent by `then` follow the Upsert.
        // An empty `then` is allowed.
        if (then) then(saved, view);
    });
}

// Appends to the list, so several toasts of one frame all stay, unlike the single slot behind
// ViewSink::toast.
void push_toast(std::vector<halvex::PluginRequest>& requests, std::string title, std::string body, std::string icon) {
    requests.push_back(halvex::request::ShowToast{std::move(title), std::move(body), std::move(icon)});
}

}  // namespace ops
}  // namespace mb_ui::plugin
