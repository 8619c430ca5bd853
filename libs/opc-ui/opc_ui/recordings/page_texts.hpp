// The texts of an opened recording's page, worked out from the recording alone so that they can be
// read without drawing: the header's one-line summary, the notices about what is missing or went
// wrong, and the chart's caption and note.
#pragma once

#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/views/callout.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::recordings {

// How long the recording ran, or "not saved" when it was never closed; a clock that went back
// gives no time at all.
std::string run_time_text(const opc_engine::Manifest& manifest);

// "Plant · 2m 5s · 1,204 values · 98 messages · 512 KB · read-only".
std::string summary_text(const RecordingView& view);

struct PageNotice {
    views::CalloutKind kind = views::CalloutKind::Warning;
    std::string title;
    std::string detail;
    friend bool operator==(const PageNotice&, const PageNotice&) = default;
};

// In page order: values or chunks the writer had to drop, a recording that was not saved or whose
// disk refused a write, and the problems met while reading its files. A clean recording has none.
std::vector<PageNotice> page_notices(const RecordingView& view);

struct ChartTexts {
    std::string caption;  // under the series title
    std::string note;     // at the foot of the series picker
};

// The chart covers the whole run, or the time its buckets span when the points reach further.
ChartTexts chart_texts(const opc_engine::Manifest& manifest, const TimeGrid& grid);

}  // namespace opc_ui::recordings
