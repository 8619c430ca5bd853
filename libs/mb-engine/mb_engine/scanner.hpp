// Starting and ending a scan of a connection. Only one scan runs in the engine at a time; the shared
// state has one scan section, and the newest scan start takes it over.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/scan_types.hpp>

#include <asio/awaitable.hpp>

namespace mb_engine::scanner {

// Stores the scan in the record with no probe done, asks for the link, and publishes the scan
// section: this connection's, started now, nothing found yet, running.
void start(conn::Conn& conn, ScanSettings settings);

// Publishes the end of the scan: the section stops running when it belongs to this connection; the
// version counts in any case.
void mark_scan_finished(conn::Conn& conn);

// The record's scan becomes idle and its end is published.
void end_scan(conn::Conn& conn);

// Runs the scan's next probe and records what answered; ends the scan after its last probe, when
// the link fails during a probe, or when the scan was stopped while the probe ran.
asio::awaitable<void> step(conn::Conn& conn);

// Adds a range to the list, merged into the last range when it continues it with the same kind
// and the same answer.
void add_range(std::vector<RangeHit>& ranges, RangeHit hit);

}  // namespace mb_engine::scanner
