/*
 * Turns the listed packets into a pcapng capture held in memory and wraps it in a save action.
 * export_visible joins the steps: it builds the bytes, derives the file name and passes on the
 * folder its caller chose. Nothing here writes to disk.
 */
#include <mqtt_ui/packets/page.hpp>

#include <mqtt_ui/plugin/download_folder.hpp>

#include <mqtt_engine/recording/pcapng.hpp>

#include <fmt/format.h>

#include <cstdlib>

namespace mqtt_ui::packets {
namespace fs = std::filesystem;

fs::path export_folder() {
    if (auto downloads = plugin::download_folder()) return *downloads;
    // An empty TMPDIR counts as unset, so it cannot yield an empty path.
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    return "/tmp";
}

// Separators and colons become dashes so that the id stays a single path component: "a/b:c" at
// 5999 ms gives "a-b-c-packets-5.pcapng".
std::string export_file_name(std::string_view conn_id, std::int64_t now_ms) {
    std::string id(conn_id);
    for (char& ch : id)
        if (ch == '/' || ch == ':' || ch == '\\') ch = '-';
    return fmt::format("{}-packets-{}.pcapng", id, now_ms / 1000);
}

std::vector<std::uint8_t> export_bytes(const packets::PacketSession& session, const packets::VisibleList& visible) {
    namespace pcapng = mqtt_engine::recording::pcapng;
    std::vector<std::uint8_t> out = pcapng::write_section_header(pcapng::app_name);
    // Goes from the last row to the first, so the capture reverses the list's order. The test runs
    // before the decrement, so an empty list gives the section header alone.
    for (std::size_t i = visible.rows.size(); i-- > 0;) {
        const auto& p = visible.at(session, i);
        const std::string comment = p.topic && p.alias_topic ? fmt::format("#{} topic={}", p.seq, *p.topic) : fmt::format("#{}", p.seq);
        // Clamped before the cast, since a negative time would become a huge unsigned one; 1500 ms
        // gives 1500000 µs.
        const std::uint64_t time_us = static_cast<std::uint64_t>(std::max<std::int64_t>(static_cast<std::int64_t>(p.time_ms), 0)) * 1000;
        const auto block = pcapng::write_packet(time_us, p.outbound ? 0 : 1, p.bytes, comment);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

views::SaveFileAction export_visible(const packets::PacketSession& session, const packets::VisibleList& visible, const fs::path& folder,
                              std::int64_t now_ms) {
    const std::vector<std::uint8_t> bytes = export_bytes(session, visible);
    views::SaveFileAction save;
    save.title = "Export packets";
    save.file_name = export_file_name(session.conn_id, now_ms);
    save.folder = folder;
    save.filter = {"pcapng", {"pcapng"}};
    save.contents.assign(bytes.begin(), bytes.end());
    save.done_title = fmt::format("{} packets exported", visible.rows.size());
    // A capture holds what the client sent, CONNECT passwords included.
    save.owner_only = true;
    return save;
}

}  // namespace mqtt_ui::packets
