// The serial-port scan, read straight from sysfs (the tty class, each terminal's device folder and
// its bus) so that the kinds, USB details and the by-id names come from one walk that a test can
// point at a fake tree.
#include <mb_ui/connection_dialog/serial_ports.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace mb_ui::connection_dialog {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) { return hvx_core::utf8::lossy(p.native()); }

std::optional<std::string> read_trimmed(const fs::path& p) {
    auto text = hvx_core::read_file(p);
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text->substr(first, text->find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::uint32_t> read_number(const fs::path& p, int base) {
    auto text = read_trimmed(p);
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (base == 10 && digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

struct Kind {
    enum { Usb, Pci, Builtin, Bluetooth } bus;
    fs::path usb_device;  // the USB device folder (idVendor, product, ...)
};

// The kind of a terminal by the bus of its device folder; none for a terminal the scan skips
// (virtual terminals, consoles, legacy platform ports).
std::optional<Kind> kind_of(const fs::path& tty, std::string_view name) {
    if (name.starts_with("rfcomm")) return Kind{Kind::Bluetooth, {}};
    std::error_code ec;
    const fs::path device = fs::canonical(tty / "device", ec);
    if (ec) return std::nullopt;
    const std::string bus = fs::read_symlink(tty / "device" / "subsystem", ec).filename().native();
    if (ec) return std::nullopt;
    if (bus == "usb-serial") return Kind{Kind::Usb, device.parent_path().parent_path()};
    if (bus == "usb") return Kind{Kind::Usb, device.parent_path()};
    if (bus == "pci") return Kind{Kind::Pci, {}};
    if (bus == "amba" || bus == "pnp" || bus == "serial-base") return Kind{Kind::Builtin, {}};
    return std::nullopt;
}

// (link, final target) of every resolvable entry of /dev/serial/by-id.
std::vector<std::pair<std::string, std::string>> by_id_links(const fs::path& dev) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    for (fs::directory_iterator it(dev / "serial" / "by-id", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code resolve;
        const fs::path target = fs::canonical(it->path(), resolve);
        if (!resolve) out.emplace_back(text_of(it->path()), text_of(target));
    }
    return out;
}

// The kernel's own answer for this process's effective ids, ACLs included; a node that cannot be
// looked at counts as accessible (the open test will say what is wrong).
bool denied(const std::string& node) {
    if (::faccessat(AT_FDCWD, node.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

}  // namespace

PortScanReply list_serial_ports(const PortScanRoots& roots) {
    std::error_code ec;
    const fs::path dev = fs::weakly_canonical(roots.dev, ec);
    const fs::path class_dir = roots.sys / "class" / "tty";
    std::vector<std::string> names;
    fs::directory_iterator it(class_dir, ec);
    if (ec) return hvx_core::fail(fmt::format("could not list {}: {}", text_of(class_dir), ec.message()));
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().native());
    if (ec) return hvx_core::fail(fmt::format("could not list {}: {}", text_of(class_dir), ec.message()));
    std::sort(names.begin(), names.end());

    const auto links = by_id_links(dev);
    std::vector<SerialPortEntry> ports;
    for (const std::string& name : names) {
        const fs::path tty = class_dir / name;
        const fs::path node = dev / name;
        std::error_code exists;
        if (!fs::exists(node, exists)) continue;
        const std::optional<Kind> kind = kind_of(tty, name);
        if (!kind) continue;
        SerialPortEntry e;
        e.device = text_of(node);
        e.path = e.device;
        switch (kind->bus) {
            case Kind::Usb: {
                const auto vendor = read_number(kind->usb_device / "idVendor", 16);
                const auto product = read_number(kind->usb_device / "idProduct", 16);
                if (!vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) continue;
                e.usb_id = fmt::format("{:04x}:{:04x}", *vendor, *product);
                e.label = read_trimmed(kind->usb_device / "product").value_or("");
                if (e.label.empty()) e.label = "USB serial";
                e.manufacturer = read_trimmed(kind->usb_device / "manufacturer");
                e.serial_number = read_trimmed(kind->usb_device / "serial");
                break;
            }
            case Kind::Pci: e.label = "PCI serial port"; break;
            case Kind::Builtin: e.label = "Built-in UART"; break;
            case Kind::Bluetooth: e.label = "Bluetooth"; break;
        }
        // The shortest link names the adapter most plainly; equal lengths go by byte order.
        const std::pair<std::string, std::string>* best = nullptr;
        for (const auto& link : links)
            if (link.second == e.device &&
                (!best || link.first.size() < best->first.size() ||
                 (link.first.size() == best->first.size() && link.first < best->first)))
                best = &link;
        if (best) e.path = best->first;
        // A UART driver that found no chip behind the port reports type 0.
        if (!e.usb_id && read_trimmed(tty / "type") == "0") continue;
        e.latency_timer_ms = read_number(roots.sys / "bus" / "usb-serial" / "devices" / name / "latency_timer", 10);
        e.no_access = denied(e.device);
        ports.push_back(std::move(e));
    }
    std::stable_sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        if (a.usb_id.has_value() != b.usb_id.has_value()) return a.usb_id.has_value();
        return a.path < b.path;
    });
    return ports;
}

void scan_serial_ports(hvx_core::Sender<PortScanReply> reply) { (void)reply.send(list_serial_ports()); }

}  // namespace mb_ui::connection_dialog
