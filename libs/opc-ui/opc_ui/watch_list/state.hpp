// The plug-in's watch-list and CSV-export state between frames: the two dialogs (each busy while
// its answer is awaited), the watch-list reads and writes under way, the CSV writes under way, the
// resolution summaries of the recent lists and what each watch-list subscription keeps for saving.
#pragma once

#include <opc_ui/csv/export.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/watch_list/jobs.hpp>
#include <opc_ui/watch_list/resolution.hpp>
#include <opc_ui/watch_list/list_subscription.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace opc_ui::watch_list {

struct OpenPurpose {};
struct SavePurpose {
    std::string conn;
    opc_engine::SubId sub;
    opc_core::watchlist::WatchList list;
};
using WatchPurpose = std::variant<OpenPurpose, SavePurpose>;

struct CsvPurpose {
    std::string text;
    std::uint64_t rows = 0;
};

struct WatchState {
    dialogs::file::DialogSlot<WatchPurpose> watch_dialog;
    dialogs::file::DialogSlot<CsvPurpose> csv_dialog;
    watch_list::WatchJobs jobs;  // in start order
    std::vector<csv::CsvWriteHandle> csv_writes;
    std::map<std::string, Resolution> summaries;  // by path text, for the recent lists only
    std::map<std::pair<std::string, opc_engine::SubId>, ItemExtras> extras;
    // Lists opened while the server's namespace table was not read yet, tried again each frame;
    // after `namespace_wait` they are resolved against what is known.
    struct AwaitingNamespaces {
        std::string path;
        watch_list::LoadResult result;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<AwaitingNamespaces> awaiting_namespaces;
};

inline constexpr std::chrono::seconds namespace_wait{10};

}  // namespace opc_ui::watch_list
