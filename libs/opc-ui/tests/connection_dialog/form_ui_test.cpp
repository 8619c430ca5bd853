// The connection dialog's form blocks under their OPC UA names, in the headless harness: which
// field a row reports as edited, the protocol row of a new and of a saved connection, the swatch
// picked, the server summary's line, and what the three callout bodies ask for.
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>
#include <opc_ui/dialogs/form_rows.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui::connection_dialog::DialogAction;
using opc_ui::connection_dialog::FormField;
using tessel_ui::Rect;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace sections = opc_ui::connection_dialog::sections;
namespace ui = opc_ui::dialogs::ui;

// Every block is drawn into this rectangle, so a row's top is y 30 and its input spans x 20 to
// 720. The positions that the tests click are worked out from these numbers.
const Rect region = Rect::from_min_size({20, 30}, {700, 900});

// Where a field row's input sits: under the 12 point label line and the 6 point gap.
Rect row_input(float top) { return Rect::from_min_size({20, top + 1.45f * 12 + 6}, {700, 32}); }

TEST(DialogFormUi, AFieldRowAppendsItsFieldOncePerFrameWithAnEdit) {
    Harness h;
    std::string text;
    // Nothing clears this list between frames, so it records every report of the whole test, in
    // order.
    ui::EditedFields edited;
    const auto body = [&](Ui& root) {
        root.child(region, [&](Ui& r) {
            ui::field_row(r, edited, "Session timeout (s)",
                          {.text = text, .placeholder = "60", .field = FormField::SessionTimeout}, "");
        });
    };
    // The input starts at 30 + 17.4 + 6 = 53.4 and is 32 high, so the click lands at y 69.4. The
    // click is needed first, since typed text goes to the focused field.
    h.click(row_input(30).centre(), body);
    EXPECT_TRUE(edited.empty()) << "focusing the field edits nothing";
    h.type_text("9");
    h.frame(body);
    h.type_text("0");
    h.frame(body);
    // A frame without input: a row that reported its field whenever the text is non-empty, and not
    // just on a change, would add a third entry here.
    h.frame(body);
    EXPECT_EQ(text, "90");
    EXPECT_EQ(edited, (ui::EditedFields{FormField::SessionTimeout, FormField::SessionTimeout}));
}

TEST(DialogFormUi, APairRowReportsTheFieldThatWasTyped) {
    struct Case {
        bool second;
        ui::EditedFields edited;
    };
    // Each half is typed into with its own harness and texts, so neither focus nor an earlier edit
    // can leak from one case into the other.
    for (const Case& k : {Case{false, {FormField::KeepAlive}}, Case{true, {FormField::Lifetime}}}) {
        Harness h;
        std::string keep_alive, lifetime;
        ui::EditedFields edited;
        const auto body = [&](Ui& root) {
            root.child(region, [&](Ui& r) {
                ui::field_pair_row(r, edited, "Keep-alive / lifetime count",
                                   {.text = keep_alive, .placeholder = "10", .field = FormField::KeepAlive},
                                   {.text = lifetime, .placeholder = "30", .field = FormField::Lifetime},
                                   "Lifetime at least 3 × keep-alive");
            });
        };
        const Rect row = row_input(30);
        // The click goes 20 points in from the left or right end of the full row, x 40 or x 700.
        // That hits the first or the second input without knowing the exact width of the gap
        // between them.
        h.click({k.second ? row.max.x - 20 : row.min.x + 20, row.centre().y}, body);
        h.type_text("5");
        h.frame(body);
        EXPECT_EQ(edited, k.edited) << k.second;
        EXPECT_EQ((k.second ? lifetime : keep_alive), "5");
    }
}

TEST(DialogFormUi, ProblemOfTakesTheFirstProblemOfTheField) {
    // Two problems share the Url field, so the result depends on list order: the earlier text
    // wins, and a field with no entry gives nullopt.
    const std::vector<opc_ui::connection_dialog::FormProblem> problems{
        {FormField::Name, "Give the connection a name."}, {FormField::Url, "first"}, {FormField::Url, "second"}};
    EXPECT_EQ(ui::problem_of(problems, FormField::Url), "first");
    EXPECT_EQ(ui::problem_of(problems, FormField::User), std::nullopt);
}

// Clicks segment `index` of the protocol row (chips 2 points apart after a 2 point inset).
std::uint8_t click_protocol(bool editing, std::size_t index) {
    // Returns the choice as the last drawn frame left it, for a new connection or, with `editing`,
    // a saved one.
    Harness h;
    std::uint8_t choice = sections::opc_ua_kind;
    const auto body = [&](Ui& root) {
        // Reset before each draw, so the returned value can differ from OPC UA only if the row
        // itself wrote it in the last frame that the click ran.
        choice = sections::opc_ua_kind;
        root.child(region, [&](Ui& r) { sections::protocol_row(r, editing, choice); });
    };
    h.frame(body);
    // The track's rectangle is known only after a frame has been drawn, hence the frame before
    // this lookup.
    const Rect track = h.rect("protocol-row");
    const std::array<std::string, 3> labels{"Modbus", "OPC UA", "MQTT"};
    const std::array<std::string_view, 3> glyphs{tessel_ui::icons::activity, tessel_ui::icons::share_2,
                                                 tessel_ui::icons::radio_tower};
    float x = track.min.x + 2;
    // Chip widths depend on label, icon and fonts, so the chips before the target are measured
    // with the widget's own layout. For index 2 this skips the widths of "Modbus" and "OPC UA"
    // with a 2 point gap after each. Labels and glyphs must match the row's, or the click lands on
    // another chip.
    for (std::size_t k = 0; k < index; ++k) {
        tessel_ui::widgets::seg::Segment<std::uint8_t> chip;
        chip.label = labels[k];
        chip.icon = std::string(glyphs[k]);
        const auto& c = h.ctx().colours();
        x += tessel_ui::widgets::seg::chip_layout(h.ctx().fonts(), chip, c.text, c.text_muted).width + 2;
    }
    h.click({x + 10, track.centre().y}, body);
    // The fixed-protocol item must exist exactly when a saved connection is edited, so each call
    // checks this for both kinds of row.
    EXPECT_EQ(h.item("protocol-fixed").has_value(), editing);
    return choice;
}

// The numbers are segment positions, with OPC UA at 1. On a saved connection, clicks on either
// neighbour must leave 1 in place.
TEST(DialogFormUi, ProtocolRowOfANewAndOfASavedConnection) {
    EXPECT_EQ(click_protocol(false, 2), 2) << "a new connection switches to MQTT";
    EXPECT_EQ(click_protocol(false, 0), 0);
    EXPECT_EQ(click_protocol(false, 1), 1) << "OPC UA is selected already";
    EXPECT_EQ(click_protocol(true, 0), 1) << "a saved connection keeps its protocol";
    EXPECT_EQ(click_protocol(true, 2), 1);
}

TEST(DialogFormUi, ColorSwatchesPickThePaletteText) {
    struct Case {
        std::string current;
        std::size_t click;
        bool ringed;
    };
    // The current colour is given in upper case, in lower case and as one the cases treat as a
    // custom colour. In each, the click must report the palette's text for the clicked index and
    // not echo the current colour.
    const std::vector<Case> cases{{"#D6453D", 3, true}, {"#d6453d", 0, true}, {"#123456", 1, false}};
    for (const Case& k : cases) {
        Harness h;
        std::optional<std::string_view> picked;
        const auto body = [&](Ui& root) { root.child(region, [&](Ui& r) { sections::color_swatches(r, k.current, picked); }); };
        h.frame(body);
        EXPECT_TRUE(picked == std::nullopt) << "nothing picked without a click";
        // Swatch items are named by palette index, so "swatch:3" stands for palette[3].
        h.click(h.rect("swatch:" + std::to_string(k.click)).centre(), body);
        ASSERT_TRUE(picked.has_value()) << k.current;
        EXPECT_EQ(*picked, opc_ui::connection_dialog::palette[k.click]) << k.current;
    }
}

TEST(DialogFormUi, ServerSummaryCountsEndpointsAndNamesTheServer) {
    // Only 1 takes the singular; 0 reads "0 endpoints".
    EXPECT_EQ(sections::endpoint_count_text(1), "1 endpoint");
    EXPECT_EQ(sections::endpoint_count_text(0), "0 endpoints");
    EXPECT_EQ(sections::endpoint_count_text(12), "12 endpoints");
    Harness h;
    // The rows are left at their defaults because only their number shows up in the expected line.
    const std::vector<opc_ui::connection_dialog::EndpointRow> rows(3);
    const auto body = [&](Ui& root) {
        root.child(region, [&](Ui& r) { sections::server_summary(r, rows, "Line 3 PLC", "urn:plc-7:ua"); });
    };
    h.frame(body);
    h.frame(body);
    // The harness gives a line's text without blanks, which is why the expected string runs
    // together. The count, the URI and the name must come out as one line, in this order.
    EXPECT_EQ(h.text_lines_in(region), std::vector<std::string>{"3endpointsurn:plc-7:ua·Line3PLC"});
}

// Holds what the callout bodies write to, next to the harness that draws them. The tests set
// `body` after construction, because their lambdas refer back to this same object; it must
// therefore stay where it is while they run.
struct CalloutRun {
    Harness h;
    std::optional<DialogAction> action;
    bool keep_typed_host = true;
    std::function<void(Ui&)> body;

    void click(std::string_view id) {
        // Draws once before looking the item up, since an id is known to the harness only after it
        // was drawn. The ASSERT leaves just this helper, not the calling test, so the test's own
        // expectations still run after a missing item.
        h.frame(body);
        ASSERT_TRUE(h.item(id)) << id;
        h.click(h.rect(id).centre(), body);
    }
};

sections::CalloutText callout_text(std::string_view text) {
    return {.glyph = tessel_ui::icons::alert_triangle, .tint = tessel_ui::theme::DARK.warn, .inner_width = 500, .text = text};
}

TEST(DialogFormUi, TrustButtonsNeedOurThumbprint) {
    struct Case {
        std::optional<std::string_view> thumbprint;
        std::string_view button;
        std::optional<DialogAction> action;
    };
    // Both buttons are tried with and without a thumbprint. Without one they must still be drawn,
    // since `click` requires the item, but a click may not set an action.
    const std::vector<Case> cases{
        {std::nullopt, "Copy our thumbprint", std::nullopt},
        {std::nullopt, "Export our certificate…", std::nullopt},
        {"5E1F0C", "Copy our thumbprint", DialogAction::CopyThumbprint},
        {"5E1F0C", "Export our certificate…", DialogAction::ExportCertificate},
    };
    for (const Case& k : cases) {
        // A new run for each case keeps an action set by one button from satisfying the next case.
        CalloutRun run;
        run.body = [&](Ui& root) {
            root.child(region, [&](Ui& r) {
                sections::amber_card(r, "trust-card", [&](Ui& inner) {
                    sections::callout_body(inner, callout_text("**The server does not trust Halvex yet.**"),
                                           sections::TrustButtons{.thumbprint = k.thumbprint, .action = run.action});
                });
            });
        };
        run.click(k.button);
        EXPECT_EQ(run.action, k.action) << k.button;
        // An enabled button has the sense Click, so comparing it with the presence of a thumbprint
        // checks both directions at once.
        EXPECT_EQ(run.h.item(k.button)->sense == tessel_ui::Sense::Click, k.thumbprint.has_value()) << "shown disabled";
    }
}

TEST(DialogFormUi, AdviceButtonAsksToPickTheEndpointOnce) {
    CalloutRun run;
    // Counts the frames in which an action was asked for, not the clicks.
    int set = 0;
    run.body = [&](Ui& root) {
        root.child(region, [&](Ui& r) {
            sections::callout_body(r, callout_text("**Basic256Sha256 is refused.**"),
                                   sections::AdviceButton{.label = "Use the recommended endpoint", .action = run.action});
            // Taking the action and clearing it inside the body shows each request separately. If
            // the button kept asking in later frames, `set` would rise above 1.
            if (run.action) {
                ++set;
                run.action.reset();  // the dialog acts on it after the frame
            }
        });
    };
    run.click("Use the recommended endpoint");
    // One more frame without a click, to show that the request does not repeat.
    run.h.frame(run.body);
    EXPECT_EQ(set, 1);
}

TEST(DialogFormUi, KeepTypedHostSwitchFlipsAndNamesTheTypedAddress) {
    CalloutRun run;
    // The callout gets the authority and not the full address. Asserting it first means that a
    // change in the cutting of addresses is reported here and not as a puzzling mismatch in the
    // drawn text below.
    const std::string authority = opc_ui::connection_dialog::authority("opc.tcp://10.0.0.7:4840/UA/Server");
    ASSERT_EQ(authority, "10.0.0.7:4840");
    run.body = [&](Ui& root) {
        root.child(region, [&](Ui& r) {
            sections::callout_body(r, callout_text("**The server advertises `plc-7`,** a host name that is not the address you typed."),
                                   sections::KeepTypedHost{.typed_authority = authority, .keep_typed_host = run.keep_typed_host});
        });
    };
    // The switch goes from true to false and back. Two clicks prove that it flips the value it is
    // given; one click could not tell a flip from a plain write of false.
    run.click("Keep the address I typed");
    EXPECT_FALSE(run.keep_typed_host);
    run.click("Keep the address I typed");
    EXPECT_TRUE(run.keep_typed_host);
    const auto lines = run.h.text_lines_in(region);
    // The line is searched for a part without blanks, so the sentence may go on after it, but the
    // part itself must not be broken across two lines.
    const bool named = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Connectto10.0.0.7:4840;takeonlythesecuritysettings") != std::string::npos;
    });
    EXPECT_TRUE(named);
    // The switch changes its flag directly and does not go through a dialog action.
    EXPECT_EQ(run.action, std::nullopt);
}

}  // namespace
