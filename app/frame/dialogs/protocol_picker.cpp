#include "frame/dialogs/protocol_picker.hpp"

#include "frame/app.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/text.hpp>

namespace halvex::frame {

namespace {
const tessel_ui::Id opened_key = tessel_ui::Id::global("hvx-newconn-opened");
constexpr float picker_width = 360;
}  // namespace

void protocol_picker(App& app, tessel_ui::Ui& ui) {
    tessel_ui::Memory& memory = ui.ctx().memory();
    const ImGuiID id = tessel_ui::Id::global("hvx-newconn").value();
    if (!app.picker.is_open()) {
        memory.remove(opened_key);
        return;
    }
    if (!memory.contains(opened_key)) {
        tessel_ui::popup::open(id);
        memory.put(opened_key, true);
    }
    const tessel_ui::Rect screen = ui.ctx().screen_rect();
    const ImVec2 pos{screen.centre().x - picker_width / 2, screen.min.y + screen.height() / 4};
    const bool shown = tessel_ui::popup::show_at(
        ui, id, pos, tessel_ui::chrome::menu_frame(ui.colours()), [&](tessel_ui::Ui& body) {
            tessel_ui::widgets::caption(body, "New connection");
            // Laid out at the picker's width: the popup measures its content, so the text sets it.
            const tessel_ui::theme::Colours& c = body.colours();
            const tessel_ui::GalleyRef note = body.fonts().layout(tessel_ui::TextJob::simple(
                "What does it speak? You can switch later in the dialog.", tessel_ui::FontId::proportional(12),
                c.text_muted, picker_width));
            const tessel_ui::Response line = body.allocate({picker_width, note->size.y + 8}, tessel_ui::Sense::Hover);
            body.painter().galley({line.rect.min.x + 8, line.rect.min.y}, *note, c.text_muted);
            for (std::size_t i = 0; i < app.registry.plugins().size(); ++i) {
                const Protocol& plugin = *app.registry.plugin(i);
                const ProtocolKind kind = plugin.kind();
                if (tessel_ui::widgets::menu_item(body, plugin.icon(), protocol_name(kind), plugin.blurb(), false,
                                                  true, 2)
                        .clicked_or_activated()) {
                    app.queue(act::NewConnection{i});
                    tessel_ui::popup::close_current();
                }
            }
        });
    if (!shown) {
        // Closed by Escape or a click outside.
        app.picker.close();
        memory.remove(opened_key);
    }
}

}  // namespace halvex::frame
