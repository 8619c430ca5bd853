// The form blocks of the connection dialogs in both themes, for a person to look at: headings, two
// columns of field rows with a problem and a hint, a pair row, choice cards with a tag and a
// disabled selection, a callout card with its buttons, the protocol rows and both swatch looks.
#include <tessel_ui/form/callout.hpp>
#include <tessel_ui/form/choice_cards.hpp>
#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/field_rows.hpp>
#include <tessel_ui/form/heading.hpp>
#include <tessel_ui/form/hint.hpp>
#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/form/swatches.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui_testing/look_pictures.hpp>

#include <array>
#include <string>
#include <vector>

namespace {

using tessel_ui::Rect;
using tessel_ui::Ui;
namespace form = tessel_ui::form;
namespace icons = tessel_ui::icons;

struct Texts {
    std::string name = "Line 3 PLC";
    std::string url = "opc.tcp://plc-7:4840";
    std::string session = "";
    std::string keep_alive = "10";
    std::string lifetime = "20";
};

void left_column(Ui& ui, Texts& t) {
    form::subheading(ui, "Connection");
    form::field_row(ui, "Name", {.text = t.name, .placeholder = "Line 3 PLC"}, "Shown in the explorer and the tabs");
    form::field_row(ui, "Endpoint URL", {.text = t.url, .placeholder = "opc.tcp://host:4840", .problem = "Start the address with `opc.tcp://`."},
                    "ignored while there is a problem");
    form::field_pair_row(ui, "Keep-alive / lifetime count", {.text = t.keep_alive, .placeholder = "10"},
                         {.text = t.lifetime, .placeholder = "30", .problem = "Lifetime at least 3 × keep-alive."}, "");
    form::subheading(ui, "First device", "optional", {.before = 4, .after = -6});
    form::field_row(ui, "Session timeout (s)", {.text = t.session, .placeholder = "60"}, "");
    form::hint(ui, icons::info, "A long hint with `code`, **emphasis** and enough words to wrap onto a second line here.",
               std::nullopt, form::GlyphPlace::Middle);
    std::array<form::ProtocolSegment, 3> segments{{{"Modbus", icons::activity, 0, false}, {"OPC UA", icons::share_2, 1, true},
                                                  {"MQTT", icons::radio_tower, 2, false}}};
    std::uint8_t choice = 1;
    form::protocol_row(ui, segments, choice, true);
    std::array<form::ProtocolSegment, 3> plain{{{.label = "Modbus", .kind = 0}, {.label = "OPC UA", .kind = 1}, {.label = "MQTT", .kind = 2}}};
    std::uint8_t mqtt = 2;
    form::protocol_row(ui, plain, mqtt, false, {.label_min_width = 0});
    form::colour_swatches(ui, form::connection_colours, form::connection_colours[2], ui.colours().panel);
    form::colour_swatches(ui, form::connection_colours, form::connection_colours[5],
                          form::SwatchLook{.shape = form::SwatchShape::Disc, .gap = 8, .ring = ui.colours().text});
}

void right_column(Ui& ui) {
    const std::vector<form::Choice> cards{
        {.description = "No user; the server decides what an anonymous session may do.", .title = "Anonymous"},
        {.description = "Sent encrypted when the endpoint signs and encrypts.", .note = "insecure", .note_warning = true,
         .title = "User name and password"},
        {.description = "A certificate and its private key.", .note = "not offered", .title = "User certificate", .enabled = false},
    };
    form::subheading(ui, "Identity");
    (void)form::choice_cards(ui, cards, 2);
    const auto& c = ui.colours();
    form::callout_card(ui, "look-callout", form::tinted_card(c, c.warn), [&](Ui& inner) {
        const float width = inner.available_width();
        form::callout_body(inner, "look-callout-body", icons::alert_triangle, c.warn, width, [&](Ui& col) {
            form::callout_paragraph(col,
                                    "**The server does not trust Halvex yet.** Add our certificate (SHA-1 `5E1F0C`) to the "
                                    "server's list of trusted clients, then test again.",
                                    form::callout_column_width(width), c.text_secondary, c.text_secondary);
            col.horizontal([&](Ui& row) {
                row.set_spacing({8, 0});
                tessel_ui::widgets::button(row, {.icon = icons::copy, .label = "Copy our thumbprint", .small = true});
                tessel_ui::widgets::button(row, {.icon = icons::upload, .label = "Export our certificate…", .small = true});
            });
        });
    });
}

class FormLook : public tessel_ui::look::ThemedScenes {
public:
    FormLook(tessel_ui::Context& ctx, std::string stem, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, {"form-blocks"}, {1100, 760}) {}

protected:
    void reset(int) override { texts_ = {}; }
    void draw(Ui& ui, int, int) override {
        ui.child(Rect::from_min_size({24, 24}, {1052, 720}), [&](Ui& page) {
            page.set_spacing({8, 12});
            form::two_columns(page, "look", [&](Ui& col) { left_column(col, texts_); }, [&](Ui& col) { right_column(col); });
        });
    }

private:
    Texts texts_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "tessel-ui form look", 1100, 760,
                                     [](tessel_ui::Context& ctx, std::string stem, bool& ok) -> std::unique_ptr<tessel_ui::App> {
                                         return std::make_unique<FormLook>(ctx, std::move(stem), ok);
                                     });
}
