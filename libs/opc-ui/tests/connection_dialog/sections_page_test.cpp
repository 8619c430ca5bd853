// The connection dialog's section page as a user meets it: the protocol row that hands a new
// connection to another protocol, what the top shows above every section and in which order, the
// trust banner's buttons, and the General section (the name's focus and problems, the site list,
// the colour).
#include "conn_sections_fixture.hpp"

#include <opc_ui/connection_dialog/form.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui_test::SectionPage;
namespace new_conn = opc_ui::connection_dialog;
using new_conn::DialogAction;
using new_conn::FormField;
using new_conn::FormProblem;
using new_conn::NewConn;

// The profile carries an id and goes through open_edit, which is what makes this a saved
// connection to the dialog; open_new gives the other kind. Both secrets are passed as Absent, and
// the dialog starts on General, where the name and site filled in here can be checked.
NewConn edited_connection() {
    opc_ui::store::Profile profile;
    profile.id = "plc-7";
    profile.name = "Line 3 PLC";
    profile.site = "Hall 3";
    profile.url = "opc.tcp://10.0.0.7:4840";
    return NewConn::open_edit(profile, new_conn::SecretState::Absent, new_conn::SecretState::Absent,
                              new_conn::Section::General, std::nullopt);
}

// The first line holding `text` (squeezed), or the number of lines when none does.
std::size_t line_of(const SectionPage& page, std::string_view text) {
    const std::vector<std::string> lines = opc_ui_test::screen_lines(page.harness);
    const std::string wanted = opc_ui_test::squeezed(text);
    const auto at = std::ranges::find_if(lines, [&](const std::string& l) { return l.find(wanted) != std::string::npos; });
    // A text that is not on the screen yields the line count, which is larger than the index of
    // any line. An EXPECT_LT with a missing text on its right could therefore still pass, so a
    // caller comparing positions has to check the last one against the count.
    return static_cast<std::size_t>(at - lines.begin());
}

// MQTT is the last segment of the protocol row.
void click_mqtt(SectionPage& page) {
    // The row can be looked up only once it has been drawn, so a frame comes first. The ASSERT
    // below leaves just this helper and not the calling test, which then goes on without a click
    // and fails at its own expectations.
    page.frame();
    ASSERT_TRUE(page.harness.item("protocol-row"));
    const tessel_ui::Rect row = page.harness.rect("protocol-row");
    // The segments are not looked up one by one. A point 12 units inside the row's right edge, at
    // half its height, falls in the last segment, so adding a segment after MQTT would make this
    // click hit the new one.
    page.click_at({row.max.x - 12, row.centre().y});
}

TEST(ConnSectionsPage, MqttInTheProtocolRowClosesANewConnectionForTheOtherDialog) {
    SectionPage fresh(NewConn::open_new(std::nullopt));
    click_mqtt(fresh);
    // The page does not open the other dialog itself. It leaves the number of the chosen protocol,
    // 2 for this segment, in switch_protocol and asks to be closed; the caller has to act on both.
    EXPECT_EQ(fresh.dialog.switch_protocol, std::optional<std::uint8_t>(2));
    EXPECT_TRUE(fresh.close);

    // The same click on a saved connection must leave both outputs untouched, and the row has to
    // give the reason in words.
    SectionPage saved(edited_connection());
    click_mqtt(saved);
    EXPECT_EQ(saved.dialog.switch_protocol, std::nullopt) << "a saved connection keeps its protocol";
    EXPECT_FALSE(saved.close);
    EXPECT_TRUE(saved.reads("fixed once saved"));
}

TEST(ConnSectionsPage, SaveErrorTrustBannerAndAdviceStandInThatOrderAboveTheSection) {
    // The top part is expected above whichever section is open, so the order is checked on General
    // and again on Safety.
    for (const new_conn::Section section : {new_conn::Section::General, new_conn::Section::Safety}) {
        NewConn dialog = NewConn::open_new(std::nullopt);
        dialog.section = section;
        dialog.save_error = "Could not save: the disk is full";
        dialog.untrusted_hint = true;
        dialog.security_advice = new_conn::SecurityAdvice{"Basic256Sha256 is refused by the server.", "Use Aes256"};
        SectionPage page(std::move(dialog));
        page.frame();
        page.frame();
        const std::size_t error = line_of(page, "Could not save: the disk is full");
        const std::size_t banner = line_of(page, "The server does not trust Halvex yet.");
        const std::size_t advice = line_of(page, "Basic256Sha256 is refused by the server.");
        // Each section is recognised by a text expected at its start: "Name" for General, the
        // guards caption for Safety. Rewording either caption means changing it here too.
        const std::size_t first_of_section =
            line_of(page, section == new_conn::Section::General ? "Name" : "Guards for this connection");
        // The count stands for "not found" in line_of. Once the section's line is known to lie
        // below it, the three strict comparisons that follow also prove that the error, the banner
        // and the advice were found, since each must be smaller than the next.
        const std::size_t none = opc_ui_test::screen_lines(page.harness).size();
        ASSERT_LT(first_of_section, none) << page.screen();
        EXPECT_LT(error, banner) << page.screen();
        EXPECT_LT(banner, advice) << page.screen();
        EXPECT_LT(advice, first_of_section) << page.screen();
    }
}

TEST(ConnSectionsPage, TrustBannerNamesOurThumbprintOnlyWhenKnownAndItsButtonsAsk) {
    // SectionPage takes its dialog by value, so the lambda builds a fresh one for each of the two
    // pages and nothing clicked on the first can show up on the second.
    const auto not_trusted = [] {
        NewConn dialog = NewConn::open_new(std::nullopt);
        dialog.untrusted_hint = true;
        return dialog;
    };
    SectionPage unknown(not_trusted());
    unknown.frame();
    unknown.frame();
    EXPECT_TRUE(unknown.reads("Add our certificate to the server's list of trusted clients")) << unknown.screen();
    EXPECT_FALSE(unknown.reads("SHA-1"));
    // The copy button is on the page even without a thumbprint, but clicking it must leave action
    // empty.
    unknown.click("Copy our thumbprint");
    EXPECT_EQ(unknown.dialog.action, std::nullopt) << "no thumbprint, nothing to copy";

    SectionPage known(not_trusted());
    // The thumbprint comes in through the page's inputs and not through the dialog, so it is set
    // before the first frame. The banner's sentence then has the SHA-1 part in the middle, where
    // the first page had none.
    known.inputs.our_thumbprint = "5E1F0CA2";
    known.frame();
    known.frame();
    EXPECT_TRUE(known.reads("Add our certificate (SHA-1 5E1F0CA2) to the server's")) << known.screen();
    known.click("Export our certificate…");
    EXPECT_EQ(known.dialog.action, DialogAction::ExportCertificate);
}

TEST(ConnSectionsPage, TheAdviceButtonAsksToPickTheEndpoint) {
    NewConn dialog = NewConn::open_new(std::nullopt);
    dialog.security_advice = new_conn::SecurityAdvice{"The server does not offer Basic256Sha256.", "Use what the server offers"};
    SectionPage page(std::move(dialog));
    page.click("Use what the server offers");
    // A click only records what is wanted in action. The form must still equal that of a freshly
    // opened dialog, because applying the endpoint is left to the code that handles the action.
    EXPECT_EQ(page.dialog.action, DialogAction::PickEndpoint);
    EXPECT_EQ(page.dialog.form, NewConn::open_new(std::nullopt).form) << "the form waits for the dialog";
}

TEST(ConnSectionsGeneral, ANewConnectionTypesItsNameAtOnceAnEditedOneDoesNot) {
    SectionPage fresh(NewConn::open_new(std::nullopt));
    // focus_name is a request that is used up: open_new sets it, the page gives the name field the
    // keyboard while drawing, and the flag is down afterwards. If it stayed up, the name would
    // keep pulling the focus back from other fields.
    ASSERT_TRUE(fresh.dialog.focus_name);
    fresh.frame();
    fresh.frame();
    // type_text sends keys to whatever has the focus, without clicking a field first. That is why
    // "Pump" arriving in the name proves that the focus was set by the dialog.
    fresh.harness.type_text("Pump");
    fresh.frame();
    fresh.frame();
    EXPECT_EQ(fresh.dialog.form.name, "Pump");
    EXPECT_FALSE(fresh.dialog.focus_name);

    SectionPage saved(edited_connection());
    saved.frame();
    saved.frame();
    // With no field focused the key must go nowhere. Name and site are both compared, since either
    // of them could have caught the "X".
    saved.harness.type_text("X");
    saved.frame();
    EXPECT_EQ(saved.dialog.form.name, "Line 3 PLC");
    EXPECT_EQ(saved.dialog.form.site, "Hall 3");
}

TEST(ConnSectionsGeneral, TypingANameClearsOnlyTheNameProblems) {
    NewConn dialog = NewConn::open_new(std::nullopt);
    // With the request off, the focus comes from type_into alone and not from the dialog's
    // opening.
    dialog.focus_name = false;
    dialog.problems = {{FormField::Name, "Give the connection a name."}, {FormField::Url, "Type the server address."},
                       {FormField::SessionTimeout, "Type a whole number of minutes."}};
    SectionPage page(std::move(dialog));
    page.frame();
    page.frame();
    EXPECT_TRUE(page.reads("Give the connection a name."));
    page.type_into("Line 3 PLC", "P");
    EXPECT_EQ(page.dialog.form.name, "P");
    // The two problems left belong to other fields. They must stay, and in their old order,
    // because the vectors are compared element by element.
    EXPECT_EQ(page.dialog.problems, (std::vector<FormProblem>{{FormField::Url, "Type the server address."},
                                                              {FormField::SessionTimeout, "Type a whole number of minutes."}}));
    EXPECT_FALSE(page.reads("Give the connection a name."));
}

TEST(ConnSectionsGeneral, TheSiteListOffersTheKnownSitesAndANewNameMayBeTyped) {
    SectionPage page(NewConn::open_new("Lab"));
    page.dialog.focus_name = false;
    // The sites are offered from the page's inputs. "Lab" is also the site the dialog opened with,
    // so the pick of "Hall 3" below has to replace a value and not just fill an empty one.
    page.inputs.site_names = {"Lab", "Hall 3", "Packaging"};
    page.click("nc-site-list-button");
    page.frame();
    ASSERT_TRUE(page.harness.item("Sites")) << page.screen();
    page.click("Hall 3");
    EXPECT_EQ(page.dialog.form.site, "Hall 3");
    page.frame();
    EXPECT_FALSE(page.harness.item("Packaging")) << "a pick closes the list";

    // The field is still found by "Unsorted" although it now holds "Hall 3". The typed " B" is
    // appended to that value, giving "Hall 3 B", which is in none of the offered names and is
    // accepted all the same.
    page.type_into("Unsorted", " B");
    EXPECT_EQ(page.dialog.form.site, "Hall 3 B") << "a site nobody has yet";

    SectionPage none(NewConn::open_new(std::nullopt));
    none.dialog.focus_name = false;
    // No site names were given to this page. The button must still open the list, so a user
    // without sites sees the caption and not a dead button.
    none.click("nc-site-list-button");
    none.frame();
    EXPECT_TRUE(none.harness.item("Sites")) << "the caption alone";
}

TEST(ConnSectionsGeneral, APickedSwatchBecomesTheConnectionColour) {
    SectionPage page(NewConn::open_new(std::nullopt));
    page.dialog.focus_name = false;
    // The number in the swatch's id is its index in the palette, so swatch:5 has to store
    // palette[5]. Reordering the palette keeps this test valid; numbering the swatches differently
    // does not.
    page.click("swatch:5");
    EXPECT_EQ(page.dialog.form.color, new_conn::palette[5]);
}

}  // namespace
