#include <opc_ui/value_entry/write_editor.hpp>

#include <opc_ui/value_entry/texts.hpp>
#include <opc_ui/views/inset.hpp>
#include <opc_ui/value_entry/write_case.hpp>
#include <opc_ui/value_entry/write_log_lines.hpp>
#include <opc_ui/views/notice_callout.hpp>
#include <opc_ui/value_entry/value_field.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>

namespace opc_ui::value_entry {
namespace {

constexpr float reading_size = 11;
constexpr float editor_field_height = 28;
constexpr float button_room = 70;
constexpr float editor_least_field_width = 60;
constexpr float button_gap = 8;
constexpr views::Insets disabled_insets{12, 12, 0, 10};

void reading_line(tessel_ui::Ui& ui) {
    tessel_ui::widgets::section_header(ui, "Write", "WriteValue \u00b7 AttributeId 13", false);
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(
        "Reading AccessLevel and DataType\u2026", tessel_ui::FontId::proportional(reading_size), ui.colours().text_muted));
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover, "write-reading");
    if (r.visible) ui.painter().galley(r.rect.min, *galley, ui.colours().text_muted);
}

}  // namespace

void disabled_write_box(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const views::items::ValueRecord& record) {
    views::inset(ui, disabled_insets, [&](tessel_ui::Ui& box) {
        box.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({button_gap, 0});
            std::string shown = value_entry::plain_value_text(record.value);
            const float width = std::max(editor_least_field_width, row.available_width() - button_room);
            value_entry::value_field(row, widget_id("write-box-off", conn.id, record.widget_number), shown,
                                     {.invalid = false, .enabled = false}, width, editor_field_height);
            const tessel_ui::Response button = tessel_ui::widgets::button(
                row, {.icon = tessel_ui::icons::send, .label = "Write\u2026", .kind = tessel_ui::widgets::ButtonKind::Default,
                      .enabled = false});
            row.ctx().record("write-button", button);
        });
    });
}

void write_editor(tessel_ui::Ui& ui, operations::OperationState& ops, const live::ConnSnapshot& conn, const views::items::ValueRecord& record) {
    const operations::NodeKey key{conn.id, record.node};
    const MetaLookup meta = write_meta_lookup(ops, key);
    if (std::holds_alternative<MetaNotKnown>(meta)) ops.write_target_requests.push_back(key);

    const WriteDecision decision = decide_write(conn.guard, meta, record.value);
    if (decision.kind == WriteCase::Reading) {
        reading_line(ui);
    } else if (decision.kind == WriteCase::Editable) {
        write_box(ui, ops, conn, record, std::get<WriteMeta>(meta), decision.editable);
    } else if (const auto notice = write_notice(decision, conn.name, conn.login)) {
        tessel_ui::widgets::section_header(ui, "Write", std::nullopt, false);
        notice_callout(ui, notice->icon, notice->segments);
        if (decision.kind == WriteCase::NotWritable || decision.kind == WriteCase::NotForUser)
            disabled_write_box(ui, conn, record);
    }
    const auto it = ops.write_history.find(conn.id);
    if (it != ops.write_history.end()) writes_this_session(ui, recent_writes(it->second, record.node, session_writes_shown));
}

}  // namespace opc_ui::value_entry
