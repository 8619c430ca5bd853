// The Safety and Advanced sections as a user meets them: "Live plant" and "Read-only" excluding
// each other only on a click, the other guards on their own; the advanced fields' problems cleared
// per field, a pair showing one problem at a time, and a problem hiding the field's help.
#include "conn_sections_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui_test::SectionPage;
namespace new_conn = opc_ui::connection_dialog;
using new_conn::FormField;
using new_conn::FormProblem;
using new_conn::NewConn;

// The section is set directly instead of by a click, and the name's focus request is dropped so
// that it cannot take the keyboard from the field a test types into.
NewConn section_dialog(new_conn::Section section) {
    NewConn dialog = NewConn::open_new(std::nullopt);
    dialog.focus_name = false;
    dialog.section = section;
    return dialog;
}

TEST(ConnSectionsSafety, SwitchingLivePlantOrReadOnlyOnSwitchesTheOtherOff) {
    struct Case {
        const char* name;
        opc_ui::store::Safety before;
        const char* click;
        opc_ui::store::Safety after;
    };
    // Fields not named in a row keep the defaults of Safety. The last two rows rely on this:
    // confirm_writes and read_back start on, so one click turns them off. In the first row a click
    // on "Read-only" turns it on and live_plant off; in the third both are on, the click turns
    // read_only off, and live_plant stays.
    const std::vector<Case> cases{
        {"read-only on a live plant", {.live_plant = true}, "Read-only", {.live_plant = false, .read_only = true}},
        {"live plant on a read-only one", {.read_only = true}, "Live plant", {.live_plant = true, .read_only = false}},
        {"read-only off keeps the live plant", {.live_plant = true, .read_only = true}, "Read-only",
         {.live_plant = true, .read_only = false}},
        {"live plant off keeps read-only", {.live_plant = true, .read_only = true}, "Live plant",
         {.live_plant = false, .read_only = true}},
        {"confirm alone", {}, "Confirm every write", {.confirm_writes = false}},
        {"read back alone", {.live_plant = true}, "Read back after write", {.live_plant = true, .read_back = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewConn dialog = section_dialog(new_conn::Section::Safety);
        dialog.form.safety = c.before;
        SectionPage page(std::move(dialog));
        page.frame();
        // Both guards on at once is a state a profile may bring along. Drawing must not repair it,
        // or opening the section would change the form without the user having touched anything.
        EXPECT_EQ(page.dialog.form.safety, c.before) << "drawing alone changes nothing, both on included";
        page.click(c.click);
        EXPECT_EQ(page.dialog.form.safety, c.after);
    }
}

NewConn advanced_with_problems() {
    NewConn dialog = section_dialog(new_conn::Section::Advanced);
    // The first two entries belong to one pair of fields, so their order here decides nothing but
    // which is listed first; the other two each sit on a field of their own. The tests below rely
    // on there being four.
    dialog.problems = {{FormField::ReconnectFirst, "Type a whole number of seconds."},
                       {FormField::ReconnectLongest, "The longest pause may not be shorter than the first."},
                       {FormField::Locales, "Type at least one locale id."},
                       {FormField::ChannelLifetime, "Type a whole number of minutes."}};
    return dialog;
}

TEST(ConnSectionsAdvanced, APairShowsItsFirstProblemAndTypingClearsOnlyThatField) {
    SectionPage page(advanced_with_problems());
    page.frame();
    page.frame();
    EXPECT_TRUE(page.reads("Type a whole number of seconds.")) << page.screen();
    // The pair has room for one line. While the first field has a problem, that line hides both
    // the second field's problem and the pair's help text.
    EXPECT_FALSE(page.reads("The longest pause may not be shorter")) << "one line under a pair";
    EXPECT_FALSE(page.reads("Doubles from the first pause to the longest"));
    EXPECT_TRUE(page.reads("Lifetime at least 3 × keep-alive")) << "the other pair has no problem";

    // The typed "5" goes behind the default "1", so the value becomes "15". Only the
    // ReconnectFirst entry may leave the list; the remark about the longest pause stays, even
    // though the value it compares with has just changed.
    page.type_into("1", "5");  // the first pause, holding "1"
    EXPECT_EQ(page.dialog.form.reconnect_first_s, "15");
    EXPECT_EQ(page.dialog.problems,
              (std::vector<FormProblem>{{FormField::ReconnectLongest, "The longest pause may not be shorter than the first."},
                                        {FormField::Locales, "Type at least one locale id."},
                                        {FormField::ChannelLifetime, "Type a whole number of minutes."}}));
    // The list changed during the last input, so another frame is drawn before the screen is read.
    // The line that has become free now shows the second field's problem.
    page.frame();
    EXPECT_TRUE(page.reads("The longest pause may not be shorter than the first.")) << page.screen();
}

TEST(ConnSectionsAdvanced, TypingBringsAFieldsHelpBack) {
    SectionPage page(advanced_with_problems());
    page.frame();
    page.frame();
    // A problem takes the place of its field's help, so neither help text may be readable while
    // both problems stand.
    EXPECT_FALSE(page.reads("LocaleIds for DisplayName and Description"));
    EXPECT_FALSE(page.reads("Renewed at 75 %; the server may revise it"));
    // Typing behind "en" gives "en,de" and removes the Locales problem, which brings that help
    // back. The channel lifetime was not touched, so its problem keeps hiding its own help, and
    // three of the four problems remain.
    page.type_into("en", ",de");
    EXPECT_EQ(page.dialog.form.locales, "en,de");
    page.frame();
    EXPECT_TRUE(page.reads("LocaleIds for DisplayName and Description")) << page.screen();
    EXPECT_TRUE(page.reads("Type a whole number of minutes.")) << "the channel lifetime's problem stays";
    EXPECT_FALSE(page.reads("Renewed at 75 %; the server may revise it"));
    EXPECT_EQ(page.dialog.problems.size(), 3u);
}

}  // namespace
