// The body and foot of the frame inspector: the outcome chip, the request and reply as size, hex
// view and field rows, the note when no reply came, and the timing breakdown; the foot's "Copy
// frames" and "Open in decoder" buttons.
#pragma once

#include <mb_ui/traffic/fields.hpp>
#include <mb_ui/traffic/frame_texts.hpp>
#include <mb_ui/traffic/timing_rows.hpp>

#include <mb_engine/frame_record.hpp>

#include <tessel_ui/ui.hpp>

#include <vector>

namespace mb_ui::traffic {

struct InspectorInput {
    const mb_engine::FrameRecord& frame;
    const std::vector<FieldRow>& request_rows;
    const std::vector<FieldRow>* reply_rows;  // none without a reply
    fmt::Layout layout;
    LinkTiming timing;
};

struct FrameMenuOutput {
    bool copy = false;
    bool decode = false;
};

void outcome_chip(tessel_ui::Ui& ui, const mb_engine::FrameRecord& frame);
void inspector_body(tessel_ui::Ui& ui, const InspectorInput& in);
// "Copy frames", and "Open in decoder" only when the frame has a reply.
FrameMenuOutput frame_menu(tessel_ui::Ui& ui, bool has_reply);

}  // namespace mb_ui::traffic
