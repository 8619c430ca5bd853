#include <opc_ui/recordings/page.hpp>

#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/chart/chart_view.hpp>
#include <opc_ui/recordings/header_bar.hpp>
#include <opc_ui/recordings/page_texts.hpp>

#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <optional>
#include <string>

namespace opc_ui::recordings {
namespace {

using tessel_ui::Ui;

void notices(Ui& ui, const RecordingView& view) {
    const auto& c = ui.colours();
    for (const PageNotice& notice : page_notices(view)) {
        views::CalloutSpec spec;
        spec.available_width = ui.available_width();
        spec.kind = notice.kind;
        spec.glyph_colour = notice.kind == views::CalloutKind::Error ? c.bad : c.warn;
        spec.title = notice.title;
        spec.body = notice.detail;
        views::framed_callout(ui, spec, true);
    }
}

void chart_body(Ui& ui, std::string_view name, Loaded& recording) {
    const RecordingView& view = *recording.view;
    const ChartTexts texts = chart_texts(view.summary.manifest, view.grid);
    const views::chart::ChartLabels labels{texts.caption, texts.note, "last"};
    views::chart::show(ui, {name, 0}, view.chart_items, recording.chart, view.grid.bucket_count, view.grid.bucket_ms, labels);
}

}  // namespace

void page(Ui& ui, std::string_view name, Loaded& recording, std::vector<UiAction>& actions) {
    const RecordingView& view = *recording.view;
    const std::string summary = summary_text(view);
    const std::string folder = hvx_core::utf8::lossy(view.summary.folder.string());
    ui.set_spacing({0, 0});
    header_bar(ui, {summary, folder}, recording.tab, actions);
    notices(ui, view);
    if (recording.tab == RecordingTab::Trace)
        trace::show(ui, actions, fmt::format("recording:{}", name), *view.trace, std::nullopt);
    else
        chart_body(ui, name, recording);
}

}  // namespace opc_ui::recordings
