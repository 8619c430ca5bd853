// The register table's readings export: the rows on screen as CSV text, the suggested file name,
// and the Save dialog's start and poll through the plug-in's file services.
#pragma once

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/device/rows.hpp>

#include <hvx_core/repaint.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvex::request {
struct ShowToast;
}

namespace mb_ui::device {


// "address,name,raw_hex,value,unit", then one line per row: the value is the value text and its
// suffix in word tables, ON or OFF in bit tables. Lines end in a line feed.
std::string readings_csv(std::span<const RegisterRow> rows, const mb_core::Map& map, mb_core::RegisterKind kind);

// "{connection}-unit{unit}-{local epoch seconds}.csv".
std::string export_file_name(std::string_view connection, std::uint8_t unit, std::int64_t local_secs);

// Local wall-clock seconds since the epoch (the UTC offset added).
std::int64_t local_now_secs();

// Starts the Save dialog for the rows on screen unless an export is under way.
void start_export(PageState& page, const plugin::files::Host& host, const std::filesystem::path& folder,
                  std::string_view connection, std::uint8_t unit, const mb_core::Map& map, mb_core::RegisterKind kind);
// Polls the export under way; the toast to show when it ended with a file or a failure.
std::optional<halvex::request::ShowToast> poll_export(PageState& page);

}  // namespace mb_ui::device
