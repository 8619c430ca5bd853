// The certificates section in the headless harness: which groups it draws and in which order, the
// header notes, what a click, the tooltip and the own certificate's menu lead to, the connection
// swatch and the warning icon.
#include "screen_text.hpp"

#include <opc_ui/trust/flow.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <hvx_core/overloaded.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::action::UiAction;
using opc_ui::state::ViewKey;
using opc_ui::live::CertRow;
using opc_ui::live::CertSection;
using opc_ui::live::ConnSnapshot;
using tessel_ui::Rect;
namespace action = opc_ui::action;

// The detail is the same for all rows and starts with "to 2028", which the test of the groups uses
// to tell detail lines from headers.
CertRow cert_row(CertSection section, std::string title, std::optional<std::string> connection = std::nullopt,
            bool attention = false) {
    return {std::move(title), "to 2028-03-01 · SHA-1 AB:CD:EF:01...", std::move(connection), attention, section};
}

// An asked action as a short text, for comparing what a row asked for.
std::string asked_text(const UiAction& a) {
    // The last, generic lambda takes every action without a handler of its own. An unexpected one
    // thus appears as "other" and fails the comparison instead of being lost.
    return std::visit(hvx_core::overloaded{
                          [](const action::ExportOwnCertificate&) { return std::string("export"); },
                          [](const action::ReviewCertificate& r) { return "review " + r.conn; },
                          [](const action::OpenView& o) {
                              // The kind is a variant; a null pointer means that some view other
                              // than a server's was asked for.
                              const auto* server = std::get_if<ViewKey::Server>(&o.view.kind);
                              return server ? "server " + server->connection : std::string("other view");
                          },
                          [](const auto&) { return std::string("other"); },
                      },
                      a);
}

// Only the id, which rows refer to, and the colour of the swatch are set.
ConnSnapshot cert_connection(std::string id, std::uint32_t rgba) {
    ConnSnapshot c;
    c.id = std::move(id);
    c.color = rgba;
    return c;
}

// Draws the section frame by frame and gathers what it asks for. The actions are the return value
// of the drawing call, so they are known only after the frame that handles the input. `asked`
// grows over all frames and is never cleared, which also reveals an action asked twice.
struct CertScreen {
    tessel_ui::testing::Harness h{{.display = {700, 500}}};
    std::vector<CertRow> rows;
    std::vector<ConnSnapshot> connections;
    std::vector<std::string> asked;

    void body(tessel_ui::Ui& ui) {
        for (const UiAction& a : opc_ui::trust::certificates_section(ui, rows, connections))
            asked.push_back(asked_text(a));
    }
    // Captures `this`, so the screen must stay where it is while the function is in use.
    std::function<void(tessel_ui::Ui&)> draw_fn() {
        return [this](tessel_ui::Ui& ui) { body(ui); };
    }
    void draw() { h.frame(draw_fn()); }
    // Reads back the text of the whole 700 by 500 display, without the icon glyphs that would
    // otherwise stand in the lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const std::string& l : h.text_lines_in(Rect({0, 0}, {700, 500}))) out.push_back(opc_ui_test::without_glyphs(l));
        return out;
    }
    // The position comes from a frame already drawn, so draw() has to run before the first click.
    // Button 0 is the primary one, 1 the secondary.
    void click(std::string_view id, int button = 0) { h.click(h.rect(id).centre(), draw_fn(), button); }
};

TEST(CertificatesSection, NoRowsDrawNothing) {
    CertScreen s;
    s.draw();
    EXPECT_TRUE(s.lines().empty());
    // Row ids are built from the section's number and the row's index within its group.
    EXPECT_FALSE(s.h.item("cert-row-0-0").has_value());
}

TEST(CertificatesSection, GroupsComeInTheirFixedOrderWithTheirNotesAndKeepTheRowsOrder) {
    CertScreen s;
    // Given out of order, with a rejected row between the two trusted ones, so that neither
    // grouping nor sorting can succeed by chance.
    s.rows = {cert_row(CertSection::Issuers, "CN=Plant CA"), cert_row(CertSection::TrustedServers, "CN=boiler"),
              cert_row(CertSection::Rejected, "CN=press", "line2", true), cert_row(CertSection::TrustedServers, "CN=dryer"),
              cert_row(CertSection::ApplicationInstance, "CN=Halvex")};
    s.draw();
    std::vector<std::string> headers;
    for (const std::string& l : s.lines()) {
        const std::string line = opc_ui_test::squeezed(l);
        // Whatever is neither a title nor a detail line is a header. Squeezing removes the blanks,
        // so "to 2028" begins with "to2" here.
        if (!line.starts_with("CN=") && !line.starts_with("to2")) headers.push_back(line);
    }
    // Trusted servers and issuers carry their count, the rejected group a note when a row wants
    // attention, and our own certificate nothing.
    EXPECT_EQ(headers, (std::vector<std::string>{"Applicationinstance", "Rejectedwaitingforreview", "Trustedservers2",
                                                 "Issuers1"}));

    // The 2 is the numeric value of TrustedServers and the last number counts within the group:
    // "CN=boiler" is at index 1 of s.rows but is row 0 here. Reordering the enum would change
    // these ids.
    const Rect boiler = s.h.rect("cert-row-2-0");
    const Rect dryer = s.h.rect("cert-row-2-1");
    std::vector<std::string> titles;
    for (const std::string& l : s.lines())
        if (l.starts_with("CN=")) titles.push_back(opc_ui_test::squeezed(l));
    EXPECT_EQ(titles, (std::vector<std::string>{"CN=Halvex", "CN=press", "CN=boiler", "CN=dryer", "CN=PlantCA"}))
        << "the snapshot's order within a group";
    // The lower edge of one row is the upper edge of the next, so no gap between them swallows a
    // click.
    EXPECT_FLOAT_EQ(dryer.min.y, boiler.max.y) << "rows touch";
    EXPECT_FLOAT_EQ(boiler.height(), 44);
    EXPECT_FLOAT_EQ(boiler.width(), 700);
    EXPECT_LT(s.h.rect("cert-row-0-0").min.y, s.h.rect("cert-row-1-0").min.y);
}

// What a click does depends on the section and on whether the row names a connection. A rejected
// row is reviewed even if its connection is not listed; an issuer leads nowhere even with one.
TEST(CertificatesSection, AClickAsksForWhatTheRowLeadsTo) {
    struct Case {
        const char* name;
        CertRow row;
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases{
        {"our own certificate", cert_row(CertSection::ApplicationInstance, "CN=Halvex"), {"export"}},
        {"a rejected one of a connection no longer listed", cert_row(CertSection::Rejected, "CN=press", "gone", true),
         {"review gone"}},
        {"a rejected one without connection", cert_row(CertSection::Rejected, "CN=press"), {}},
        {"a trusted server", cert_row(CertSection::TrustedServers, "CN=boiler", "plant"),
         {"server plant"}},
        {"a trusted server without connection", cert_row(CertSection::TrustedServers, "CN=boiler"), {}},
        {"an issuer", cert_row(CertSection::Issuers, "CN=Plant CA", "plant"), {}},
    };
    for (const Case& c : cases) {
        // A new screen for each case, because `asked` keeps what earlier clicks added.
        CertScreen s;
        s.rows = {c.row};
        s.connections = {cert_connection("plant", 0xff3366cc)};
        s.draw();
        // The only row of its section, hence index 0.
        s.click("cert-row-" + std::to_string(static_cast<int>(c.row.section)) + "-0");
        EXPECT_EQ(s.asked, c.asked) << c.name;
    }
}

TEST(CertificatesSection, TooltipsOnOwnAndRejectedRowsOnly) {
    const std::vector<std::pair<CertRow, std::string>> cases{
        {cert_row(CertSection::ApplicationInstance, "CN=Halvex"), "Export our certificate (DER and PEM)"},
        {cert_row(CertSection::Rejected, "CN=press", "unknown"), "Review the certificate"},
        {cert_row(CertSection::TrustedServers, "CN=boiler", "plant"), ""},
        {cert_row(CertSection::Issuers, "CN=Plant CA"), ""},
    };
    for (const auto& [r, tooltip] : cases) {
        CertScreen s;
        s.rows = {r};
        s.draw();
        s.h.move_mouse(s.h.rect("cert-row-" + std::to_string(static_cast<int>(r.section)) + "-0").centre());
        // A tooltip need not show in the first frame of hovering. Sixty frames give it time to
        // appear, and give an unwanted one the same chance in the cases that expect none.
        for (int i = 0; i < 60; ++i) s.draw();
        EXPECT_EQ(s.h.ctx().tooltip_text(), tooltip) << r.title;
        EXPECT_TRUE(s.asked.empty()) << "hovering asks for nothing";
    }
}

TEST(CertificatesSection, OurCertificatesMenuExportsIt) {
    CertScreen s;
    s.rows = {cert_row(CertSection::ApplicationInstance, "CN=Halvex")};
    s.draw();
    // The secondary button, unlike the plain click that exports at once.
    s.click("cert-row-0-0", 1);
    // One more frame, so that the menu's entries are laid out and can be found.
    s.draw();
    // The entry's id is its label and ends in an ellipsis, which the tooltip with the same words
    // lacks.
    ASSERT_TRUE(s.h.item("Export our certificate (DER and PEM)\u2026").has_value()) << "the menu is open";
    EXPECT_TRUE(s.asked.empty()) << "the secondary button only opens the menu";
    s.click("Export our certificate (DER and PEM)\u2026");
    // Lets the menu disappear before its absence is checked.
    s.draw();
    EXPECT_EQ(s.asked, (std::vector<std::string>{"export"}));
    EXPECT_FALSE(s.h.item("Export our certificate (DER and PEM)\u2026").has_value()) << "and closes";
}

TEST(CertificatesSection, TheSwatchShowsOnlyForAListedConnectionAndAttentionTurnsTheIconWarm) {
    const tessel_ui::theme::Colours& c = tessel_ui::theme::DARK;
    // The same colour as 0xff3366cc below, whose lowest byte is red: cc red, 66 green, 33 blue, ff
    // alpha.
    const tessel_ui::Colour plant = tessel_ui::Colour::from_unmultiplied(0xcc, 0x66, 0x33, 0xff);
    CertScreen s;
    // The first row has both a listed connection and attention, the second has neither, so each
    // check below has its counterpart.
    s.rows = {cert_row(CertSection::Rejected, "CN=press", "plant", true), cert_row(CertSection::Rejected, "CN=dryer", "gone")};
    s.connections = {cert_connection("plant", 0xff3366cc)};
    s.draw();
    const Rect listed = s.h.rect("cert-row-1-0");
    const Rect unlisted = s.h.rect("cert-row-1-1");
    // Offsets from the row's top left corner: a 10 by 10 area for the swatch, then 16 by 16 for
    // the icon. They follow the row's layout and must change with it.
    const auto swatch_area = [](const Rect& r) { return Rect({r.min.x + 35, r.min.y + 26}, {r.min.x + 45, r.min.y + 36}); };
    const auto icon_area = [](const Rect& r) { return Rect({r.min.x + 12, r.min.y + 6}, {r.min.x + 28, r.min.y + 22}); };
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.h, plant, swatch_area(listed)));
    EXPECT_FALSE(tessel_ui::testing::painted_in(s.h, plant, swatch_area(unlisted)));
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.h, c.warn, icon_area(listed)));
    EXPECT_FALSE(tessel_ui::testing::painted_in(s.h, c.warn, icon_area(unlisted)));
    // Shows that the icon is drawn in its normal colour, so the missing warm colour above is not
    // just a missing icon.
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.h, c.text_secondary, icon_area(unlisted)));
}

TEST(CertificatesSection, ALongDetailEndsInAnEllipsisBeforeTheRightEdge) {
    CertScreen s;
    CertRow r = cert_row(CertSection::TrustedServers, "CN=boiler");
    // Far wider than the 700 pixel row, so it has to be cut.
    r.detail = std::string(300, 'x');
    s.rows = {r};
    s.draw();
    const Rect box = s.h.rect("cert-row-2-0");
    const std::string text = s.h.text_in(box);
    EXPECT_NE(text.find("\u2026"), std::string::npos) << text;
    // Text must reach the stretch from 40 to 12 pixels before the edge, which rules out cutting
    // much too early.
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.h, tessel_ui::theme::DARK.text_muted,
                                               Rect({box.max.x - 40, box.min.y + 24}, {box.max.x - 12, box.max.y})));
    // Nothing may be painted in the margin itself. Starting at 11.5 instead of 12 leaves half a
    // pixel for soft glyph edges.
    EXPECT_FALSE(tessel_ui::testing::painted_in(s.h, tessel_ui::theme::DARK.text_muted,
                                                Rect({box.max.x - 11.5f, box.min.y}, box.max)));
}

}  // namespace
