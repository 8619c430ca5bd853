// The snapshot the views draw from, built from the live link, the engine's shared state and what
// the features keep: the connection rows, the node indexes, the bench's signals, the watch lists,
// the recordings and the subscriptions' names. It sits above the features so that they read the
// finished snapshot and never build it.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::frame {

// What the plug-in keeps of the snapshot; only refresh_snapshot writes it.
struct SnapshotState {
    std::optional<std::uint64_t> snapshot_stamp;  // none until the first build
    live::Snapshot snapshot;
    std::uint64_t snapshot_builds = 0;
};

// engine version + ui_revision + store generation x 1000003, wrapping; the version is 0 without an
// engine and is read under the read lock.
std::uint64_t change_stamp(const live::LiveLink& live);

// Brings `state.snapshot` up to the stamp of this moment: nothing happens while the stamp is the
// one it was built at; otherwise it is rebuilt whole under the engine's read lock.
void refresh_snapshot(live::LiveLink& live, SnapshotState& state);

// The banner above the views: the start error, else the store's warning, else "Starting the bench
// simulator..." while the bench is expected with no connection started and nothing saved.
std::optional<std::string> snapshot_banner(const live::LiveLink& live);

}  // namespace opc_ui::frame
