/*
 * Describes a serial port by its adapter label, device name and latency timer, and measures time
 * since a local clock reading. serial_adapter_label takes the label from the port's file name, the
 * device from the path it resolves to, and uses that device to find the latency file under
 * `sysfs`. Failures leave fields unset or use a fallback instead of being reported.
 */
#include <mb_ui/views/serial_adapter.hpp>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace mb_ui::views {
namespace {

// Accepts a decimal number with an optional "+" and surrounding whitespace, so the newline that
// ends a sysfs value does no harm. An unreadable or blank file, another character or a value above
// 32 bits gives none.
std::optional<std::uint32_t> read_latency(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        // Checked after every digit, so the 64-bit value stays small enough for the next
        // multiplication however long the text is.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

SerialAdapter serial_adapter_label(const std::filesystem::path& port, const std::filesystem::path& sysfs) {
    SerialAdapter out;
    const std::string path = port.string();
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    if (name.starts_with("usb-")) {
        std::vector<std::string> pieces;
        std::string_view rest = std::string_view(name).substr(4);
        // Splits at "_" and skips empty pieces. "usb-FTDI_FT232R_USB" is labelled "FTDI FT232R",
        // while "usb-1a86_USB_Serial" gives just "1a86", as a second piece "USB" is left out.
        while (!rest.empty()) {
            const auto cut = rest.find('_');
            const auto piece = rest.substr(0, cut);
            if (!piece.empty()) pieces.emplace_back(piece);
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
        if (!pieces.empty())
            out.label = pieces.size() < 2 || pieces[1] == "USB" ? pieces[0] : pieces[0] + " " + pieces[1];
    }

    std::error_code ec;
    // Follows symbolic links, so a by-id name leads to its tty device. With the error code
    // overload a port that does not exist sets `ec` and does not throw; the name itself is then
    // used if it looks like a device.
    const auto resolved = std::filesystem::canonical(port, ec);
    if (!ec) out.device = resolved.filename().string();
    else if (name.size() > 2 && (name.starts_with("tty") || name.starts_with("COM") || name.starts_with("cu.")))
        out.device = name;
    else
        out.device = "ttyUSB0";

    // A device name never holds a "/", so the file read stays inside the usb-serial folder.
    if (const auto latency = read_latency(sysfs / "bus" / "usb-serial" / "devices" / out.device / "latency_timer")) {
        out.latency_known = true;
        out.latency_ms = *latency;
    } else if (out.label && out.label->size() >= 4 && out.label->starts_with("FTDI")) {
        // Reached only when no latency could be read; latency_assumed tells this 16 from a
        // measured one.
        out.latency_known = true;
        out.latency_ms = 16;
        out.latency_assumed = true;
    }
    return out;
}

// `micros` must count local wall clock time as if it were UTC, because the present offset from UTC
// is added to the clock before subtracting. Two hours east of UTC that adds 7,200,000,000. The
// result is negative when `micros` lies ahead of the local clock.
std::int64_t local_micros_since(std::int64_t micros) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto utc_us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    return utc_us + std::int64_t(local.tm_gmtoff) * 1'000'000 - micros;
}

}  // namespace mb_ui::views
