#include <mb_engine/scanner.hpp>

#include <algorithm>

namespace mb_engine::scanner {

std::uint16_t range_block(const ScanSettings::Ranges& ranges) {
    if (ranges.block == 0) return 8;
    return std::min<std::uint16_t>(ranges.block, mb_core::pdu::max_read_registers);
}

std::uint32_t ScanSettings::total() const {
    if (const auto* units = std::get_if<Units>(&value))
        return static_cast<std::uint32_t>(std::max(int(units->last) - int(units->first), 0)) + 1;
    const auto& ranges = std::get<Ranges>(value);
    const std::uint32_t block = range_block(ranges);
    return 4 * ((ranges.count + block - 1) / block);
}

void start(conn::Conn& conn, ScanSettings settings) {
    conn.want_connected = true;
    conn.scan = conn::ScanRun{true, settings, 0};
    conn.shared->publish([&](shared::EngineState& s) {
        model::ScanState scan;
        scan.owner = conn.id;
        scan.total = settings.total();
        scan.settings = std::move(settings);
        scan.started_us = shared::engine_now_us();
        scan.running = true;
        s.scan = std::move(scan);
    });
}

void mark_scan_finished(conn::Conn& conn) {
    conn.shared->publish([&](shared::EngineState& s) {
        if (s.scan && s.scan->owner == conn.id) s.scan->running = false;
    });
}

void end_scan(conn::Conn& conn) {
    conn.scan.running = false;
    mark_scan_finished(conn);
}

}  // namespace mb_engine::scanner
