/*
 * Puts together the placeholder for a view that cannot be drawn yet. The key's kind picks an icon
 * and a fixed sentence, the snapshot supplies the connection's name for the title, and the drawing
 * function passes the result to the empty-state widget. The text is built without a Ui, so it can
 * be had apart from drawing. Nothing is kept between calls.
 */
#include <opc_ui/plugin/unavailable.hpp>

#include <opc_ui/proto/view_tab.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

namespace {

namespace icons = tessel_ui::icons;

// The sentences are views of string literals, so they outlive kind_text and can be passed on in
// Unavailable without a copy. A sentence formatted at run time would dangle here.
struct KindText {
    std::string_view icon;
    std::string_view detail;
};

// By the key's kind, in the kinds' order.
KindText kind_text(const ViewKey& key) {
    // There is no catch-all lambda: a kind added to ViewKey does not compile until it has a text
    // here. Each lambda names its return type because a braced list gives none to deduce.
    return std::visit(
        hvx_core::overloaded{
            [](const ViewKey::Items&) -> KindText {
                return {icons::list, "Live values for this subscription arrive with the engine."};
            },
            [](const ViewKey::Node&) -> KindText { return {icons::tag, "The node view reads through a live session."}; },
            [](const ViewKey::Trace&) -> KindText {
                return {icons::arrow_left_right, "The trace view needs a server that is in the explorer."};
            },
            [](const ViewKey::Server&) -> KindText {
                return {icons::server, "The server page reads through a live session."};
            },
            [](const ViewKey::Alarms&) -> KindText {
                return {icons::bell, "Alarms & events need a connection with an event subscription."};
            },
            [](const ViewKey::History&) -> KindText {
                return {icons::rotate_ccw_clock, "History is read through a live session."};
            },
            [](const ViewKey::Simulator&) -> KindText {
                return {icons::flask_conical, "The simulator's switches and variables show on the live bench."};
            },
            [](const ViewKey::Decoder&) -> KindText { return {icons::binary, "The decoder opens without a server."}; },
            [](const ViewKey::Certificates&) -> KindText {
                return {icons::shield_check, "Certificates and trust have no page in this build yet."};
            },
            [](const ViewKey::Watch&) -> KindText {
                return {icons::file_json, "This watch list is not loaded and its file cannot be read here: open it "
                                          "from the Watch lists panel."};
            },
            [](const ViewKey::Recording&) -> KindText {
                return {icons::circle_dot, "A recording opens from the Recordings panel."};
            },
        },
        key.kind);
}

}  // namespace

Unavailable unavailable_text(const ViewKey& key, const live::Snapshot& snapshot) {
    const KindText text = kind_text(key);
    std::string title = proto::view_title(key, snapshot.connections);
    const std::string* conn = key.connection();
    // The bare view title stays when the key has no connection or the snapshot does not list it.
    if (const live::ConnSnapshot* row = conn ? snapshot.connection(*conn) : nullptr)
        title = fmt::format("{} · {}", title, row->name);
    return {text.icon, std::move(title), text.detail};
}

void unavailable(tessel_ui::Ui& ui, const ViewKey& key, const live::Snapshot& snapshot) {
    const Unavailable text = unavailable_text(key, snapshot);
    tessel_ui::widgets::empty_state(ui, text.icon, text.title, text.detail);
}

}  // namespace opc_ui::plugin
