// Starting and ending a scan of a connection. Only one scan runs in the engine at a time; the shared
// state has one scan section, and the newest scan start takes it over.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/scan_types.hpp>

namespace mb_engine::scanner {

// Stores the scan in the record with no probe done, asks for the link, and publishes the scan
// section: this connection's, started now, nothing found yet, running.
void start(conn::Conn& conn, ScanSettings settings);

// Publishes the end of the scan: the section stops running when it belongs to this connection; the
// version counts in any case.
void mark_scan_finished(conn::Conn& conn);

// The record's scan becomes idle and its end is published.
void end_scan(conn::Conn& conn);

}  // namespace mb_engine::scanner
