/*
 * Turns the packets a view currently shows into a pcapng capture and writes it to a new file,
 * answering with a toast for success or failure. The whole capture is built in memory before the
 * file is created. The name comes from the connection id and the time, and gets a number when it
 * is taken. When a write or the close fails, the file is unlinked before the failure is reported.
 */
#include <mqtt_ui/views/packets_view.hpp>

#include <mqtt_ui/download_folder.hpp>

#include <mqtt_engine/recording/pcapng.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace mqtt_ui::views::packets {
namespace {

namespace fs = std::filesystem;

// Creates the file new and owner-only, without following a link; "-2", "-3" ... when taken.
int create_new(fs::path& path) {
    // Taken before the loop so that numbers replace each other instead of piling up: "a.pcapng",
    // "a-2.pcapng", "a-3.pcapng". The caller's `path` ends as the last name tried.
    const fs::path stem = path.parent_path() / path.stem();
    const std::string ext = path.extension().string();
    for (int n = 1; n < 1000; ++n) {
        if (n > 1) path = fs::path(fmt::format("{}-{}{}", stem.string(), n, ext));
        // O_EXCL makes the test for an existing file and its creation one step, so no file is
        // overwritten. Only EEXIST moves on to the next number.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

fs::path export_folder() {
    if (auto downloads = download_folder()) return *downloads;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    return "/tmp";
}

std::string export_file_name(std::string_view conn_id, std::int64_t now_ms) {
    std::string id(conn_id);
    for (char& ch : id)
        if (ch == '/' || ch == ':' || ch == '\\') ch = '-';
    // Whole seconds: two exports within one second ask for the same name, which create_new then
    // numbers.
    return fmt::format("{}-packets-{}.pcapng", id, now_ms / 1000);
}

std::vector<std::uint8_t> export_bytes(const PacketSession& session, const VisibleList& visible) {
    namespace pcapng = mqtt_engine::recording::pcapng;
    std::vector<std::uint8_t> out = pcapng::write_section_header(pcapng::app_name);
    // Writes the rows from last to first, the reverse of the list's order; testing before the
    // decrement lets the unsigned index stop at 0.
    for (std::size_t i = visible.rows.size(); i-- > 0;) {
        const auto& p = visible.at(session, i);
        const std::string comment = p.topic && p.alias_topic ? fmt::format("#{} topic={}", p.seq, *p.topic) : fmt::format("#{}", p.seq);
        // A negative time becomes 0 before the cast, which would otherwise make it huge; 1500 ms
        // is written as 1500000 µs.
        const std::uint64_t time_us = static_cast<std::uint64_t>(std::max<std::int64_t>(static_cast<std::int64_t>(p.time_ms), 0)) * 1000;
        const auto block = pcapng::write_packet(time_us, p.outbound ? 0 : 1, p.bytes, comment);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

ToastAction export_visible(const PacketSession& session, const VisibleList& visible, const fs::path& folder, std::int64_t now_ms) {
    const std::vector<std::uint8_t> bytes = export_bytes(session, visible);
    fs::path path = folder / export_file_name(session.conn_id, now_ms);
    const auto failed = [&](int error) {
        return ToastAction{"Export failed", fmt::format("{}: {}", path.string(), std::strerror(error)), std::string(tessel_ui::icons::x_circle)};
    };
    const int fd = create_new(path);
    if (fd < 0) return failed(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before close and unlink can change errno; a write of 0 bytes sets none, hence
            // EIO.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(path.c_str());
            return failed(error);
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so success waits for it.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        return failed(error);
    }
    return {fmt::format("{} packets exported", visible.rows.size()), path.string(), std::string(tessel_ui::icons::download)};
}

}  // namespace mqtt_ui::views::packets
