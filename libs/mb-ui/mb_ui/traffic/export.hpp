// The frame log as a file: CSV with a header line, or plain text with one line per frame, always
// oldest first and exactly the frames the list shows; and the suggested file name.
#pragma once

#include <mb_ui/traffic/list_model.hpp>

#include <mb_engine/model.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace mb_ui::traffic {

enum class ExportFormat : std::uint8_t { Csv, Text };

struct ExportText {
    std::string text;
    std::size_t frames = 0;
};

ExportText export_frames(const mb_engine::model::ConnectionModel& connection, const FrameFilter& filter,
                         std::int64_t local_offset_us, mb_core::Notation notation, ExportFormat format);

// "traffic-{id}-{yyyymmdd}-{hhmmss}.csv" for the local time `local_micros` (µs since 1970 as if UTC).
std::string export_file_name(std::string_view connection, std::int64_t local_micros, ExportFormat format);

}  // namespace mb_ui::traffic
