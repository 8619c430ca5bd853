// The page of an opened recording: the header bar, the notices about what the recording lacks, and
// then its values as a chart or its traffic as the trace list. It only reads the recording; what
// it changes is the record's selected tab and chart state, and what it queues is the folder copy
// and what the trace list asks for.
//
// The bar at its top holds the Chart and Trace tabs on the left, and on the right the recording's
// one-line summary and the button that copies its folder path. It narrows with the window: first
// the summary goes and the button keeps only its icon, then the tabs do too.
//
// The page's texts are worked out from the recording alone so that they can be read without
// drawing: the header's one-line summary, the notices about what is missing or went wrong, and the
// chart's caption and note.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/views/callout.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::recordings {

// `name` is the recording's folder name, as its tab key carries it.
void page(tessel_ui::Ui& ui, std::string_view name, Loaded& recording, std::vector<action::UiAction>& actions);

// The header bar.

enum class HeaderMode : std::uint8_t { Full = 0, IconButton = 1, Compact = 2 };

// `available` is the bar's width inside its margins, `tabs` both tabs' full width and `button` the
// labelled button's width.
HeaderMode header_mode(float available, float tabs, float button);

struct HeaderInput {
    std::string_view summary;
    std::string_view folder;  // the path the button copies
};

// 38 px high across the ui, with a line under it; a click on a tab sets `tab`, one on the button
// queues the copy.
void header_bar(tessel_ui::Ui& ui, const HeaderInput& in, RecordingTab& tab, std::vector<action::UiAction>& actions);

// The page's texts.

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
