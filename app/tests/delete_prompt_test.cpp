// The delete confirmations: their words as a table, what deleting a tag or a pair takes from the
// project and the tags page, and the dialog answered like a user through the headless harness.
#include "frame/app.hpp"
#include "fusion/pair_edit.hpp"
#include "shell_fixture.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace halvex_test {
namespace {

using namespace halvex;
using fusion::edit::DeletePair;
using fusion::edit::DeleteTag;

// The tags share one connection and one address, so id and label are what tells them apart below.
// The connection is the one DeletePrompt gives its shell.
project::ProjectTag labelled_tag(std::string id, std::string label) {
    project::ProjectTag tag;
    tag.id = std::move(id);
    tag.label = std::move(label);
    tag.connection = "boiler";
    tag.address = project::ModbusAddress{1, 40};
    return tag;
}

// t1 used by three pairs (one names it twice), t2 by two, t3 by one, t4 by none.
project::Project plant() {
    // A fresh project on each call, so a test may change its copy and compare it with a new one.
    // It starts without the changed flag: the checks on dirty below depend on that.
    project::Project project;
    project.tags = {labelled_tag("t1", "Supply"), labelled_tag("t2", "Return"), labelled_tag("t3", "Flow"),
                    labelled_tag("t4", "Spare")};
    project.pairs = {{"a", "Pair A", "t1", "t2", "", std::nullopt},
                     {"b", "Pair B", "t3", "t1", "", std::nullopt},
                     {"c", "Pair C", "t2", "t3", "", 0.5},
                     {"d", "Pair D", "t1", "t1", "", std::nullopt}};
    return project;
}

TEST(DeleteTexts, SayWhatGoesWithTheItem) {
    const project::Project project = plant();
    // The detail line names each pair once, in the project's order. For t1 that is Pair A (first
    // tag), Pair B (second tag) and Pair D (both tags), so three names for four uses.
    struct Case {
        fusion::edit::DeleteTarget target;
        std::string_view title;
        std::string_view question;
        std::string_view detail;
    } cases[] = {
        {DeleteTag{"t4"}, "Delete tag", "Delete the tag Spare (t4) from the project?", "No pair uses it."},
        {DeleteTag{"t3"}, "Delete tag", "Delete the tag Flow (t3) from the project?",
         "The pairs that use it are deleted too: Pair B, Pair C."},
        {DeleteTag{"t1"}, "Delete tag", "Delete the tag Supply (t1) from the project?",
         "The pairs that use it are deleted too: Pair A, Pair B, Pair D."},
        {DeletePair{"c"}, "Delete pair", "Delete the pair Pair C from the project?", "Its tags t2 and t3 stay."},
    };
    for (const auto& c : cases) {
        const auto texts = fusion::edit::delete_texts(project, c.target);
        ASSERT_TRUE(texts) << c.question;
        EXPECT_EQ(texts->title, c.title);
        EXPECT_EQ(texts->question, c.question);
        EXPECT_EQ(texts->detail, c.detail);
    }
    // With only the first pair left, t2 is used by Pair A alone, which picks the singular wording;
    // in the full project Pair C uses it as well.
    project::Project one = plant();
    one.pairs.resize(1);
    EXPECT_EQ(fusion::edit::delete_texts(one, DeleteTag{"t2"})->detail, "The pair that uses it is deleted too: Pair A.");
    EXPECT_FALSE(fusion::edit::delete_texts(project, DeleteTag{"a"})) << "a pair's id names no tag";
    EXPECT_FALSE(fusion::edit::delete_texts(project, DeletePair{"t1"})) << "a tag's id names no pair";
}

TEST(DeleteRules, ATagTakesItsPairsAlongAndAPairLeavesItsTags) {
    // What is left after one deletion from a full project. Deleting t2 takes a, where it is the
    // second tag, and c, where it is the first, so b and d stay. Deleting pair b takes no tag,
    // though t3 and t1 are its tags.
    struct Case {
        fusion::edit::DeleteTarget target;
        std::vector<std::string> tags_left;
        std::vector<std::string> pairs_left;
    } cases[] = {
        {DeleteTag{"t4"}, {"t1", "t2", "t3"}, {"a", "b", "c", "d"}},
        {DeleteTag{"t1"}, {"t2", "t3", "t4"}, {"c"}},
        {DeleteTag{"t2"}, {"t1", "t3", "t4"}, {"b", "d"}},
        {DeletePair{"b"}, {"t1", "t2", "t3", "t4"}, {"a", "c", "d"}},
    };
    for (const auto& c : cases) {
        // Deleting changes the project in place, so each row needs a new one; otherwise the t1 row
        // would already miss t4.
        project::Project project = plant();
        if (const auto* tag = std::get_if<DeleteTag>(&c.target)) fusion::edit::delete_tag(project, tag->id);
        else fusion::edit::delete_pair(project, std::get<DeletePair>(c.target).id);
        std::vector<std::string> tags, pairs;
        for (const auto& t : project.tags) tags.push_back(t.id);
        for (const auto& p : project.pairs) pairs.push_back(p.id);
        EXPECT_EQ(tags, c.tags_left);
        EXPECT_EQ(pairs, c.pairs_left);
        EXPECT_TRUE(project.dirty);
    }
    project::Project project = plant();
    // The count is of the pairs removed, a, b and d, not of the four places that name t1.
    EXPECT_EQ(fusion::edit::delete_tag(project, "t1"), 3u) << "a pair that names the tag twice counts once";
    EXPECT_EQ(fusion::edit::delete_tag(project, "t1"), std::nullopt);
    project = plant();
    EXPECT_FALSE(fusion::edit::delete_pair(project, "zz"));
    EXPECT_FALSE(fusion::edit::delete_tag(project, "zz"));
    EXPECT_EQ(project, plant()) << "an unknown id changes nothing, not even the changed flag";
}

// A shell with one Modbus connection, boiler, and the project from plant() put straight into the
// app. app refers to the object that shell.app holds once the ShellDriver base is built, so a test
// must not replace shell.app. The frame at the end runs the shell once with the new project before
// a test acts.
struct DeletePrompt : ::testing::Test, ShellDriver {
    frame::App& app = *shell.app;

    DeletePrompt() : ShellDriver({{ProtocolKind::Modbus, {summary("boiler")}}}) {
        AppProbe::project(app) = plant();
        shell.frame();
    }
};

TEST_F(DeletePrompt, ConfirmingATagDeletesItWithItsPairsAndKeepsThePageInStep) {
    // State that points at what will go: t3 is selected, and so is pair b, which uses it. t2 gets
    // a history too, to show that only the deleted tag loses its own.
    AppProbe::fusion(app).selected = "t3";
    AppProbe::fusion(app).selected_pair = "b";
    AppProbe::fusion(app).tag_history["t3"] = {SourceSample{{}, 1, 2.0}};
    AppProbe::fusion(app).tag_history["t2"] = {SourceSample{{}, 1, 3.0}};
    AppProbe::fusion(app).pair_results.emplace();
    act(frame::act::ConfirmDeleteTag{"t3"});
    ASSERT_TRUE(app.dialogs().deleting);
    ASSERT_TRUE(h().item("Delete tag"));
    EXPECT_FALSE(app.project().dirty) << "asking changes nothing";
    click("Delete tag");

    EXPECT_FALSE(app.dialogs().deleting);
    // t3 was third of four, so t4 moves up to index 2. Pairs b and c named t3; a and d did not.
    ASSERT_EQ(app.project().tags.size(), 3u);
    EXPECT_EQ(app.project().tags[2].id, "t4");
    ASSERT_EQ(app.project().pairs.size(), 2u);
    EXPECT_EQ(app.project().pairs[0].id, "a");
    EXPECT_EQ(app.project().pairs[1].id, "d");
    EXPECT_TRUE(app.project().dirty);
    EXPECT_FALSE(app.fusion().selected) << "the deleted tag was selected";
    EXPECT_FALSE(app.fusion().selected_pair) << "the selected pair went with it";
    EXPECT_FALSE(app.fusion().tag_history.contains("t3"));
    EXPECT_TRUE(app.fusion().tag_history.contains("t2"));
    // The results were dropped, and the gateway round that the changed pairs start at once has
    // checked what is left.
    ASSERT_TRUE(app.fusion().pair_results);
    // The result list planted above was empty, so finding a and d here shows that a new round
    // filled it.
    std::vector<std::string> checked;
    for (const auto& summary : *app.fusion().pair_results) checked.push_back(summary.pair);
    EXPECT_EQ(checked, (std::vector<std::string>{"a", "d"}));
}

TEST_F(DeletePrompt, ASelectionThatSurvivesStays) {
    AppProbe::fusion(app).selected = "t1";
    AppProbe::fusion(app).selected_pair = "a";
    app.apply_action(frame::act::DeleteTag{"t4"});
    EXPECT_EQ(app.fusion().selected, "t1");
    EXPECT_EQ(app.fusion().selected_pair, "a");
    app.apply_action(frame::act::DeletePair{"c"});
    EXPECT_EQ(app.fusion().selected_pair, "a");
    app.apply_action(frame::act::DeletePair{"a"});
    EXPECT_FALSE(app.fusion().selected_pair);
    EXPECT_EQ(app.fusion().selected, "t1") << "deleting a pair leaves the tag selection";
    EXPECT_EQ(app.project().tags.size(), 3u);
}

TEST_F(DeletePrompt, TheToastCountsThePairsThatWentWithTheTag) {
    // The rows run in order on one app, and each deletion shapes the next count. t3 starts in b
    // and c, but b is gone by its turn, which leaves one pair. t1 starts in a, b and d, of which a
    // and d are left, so two. Reordering the rows would change the expected words.
    struct Case {
        fusion::edit::DeleteTarget target;
        std::string_view title;
        std::string_view detail;
    } cases[] = {
        {DeleteTag{"t4"}, "Tag deleted", "t4 · Ctrl S saves the project"},
        {DeletePair{"b"}, "Pair deleted", "b · Ctrl S saves the project"},
        {DeleteTag{"t3"}, "Tag deleted", "t3 and the pair that used it · Ctrl S saves the project"},
        {DeleteTag{"t1"}, "Tag deleted", "t1 and the 2 pairs that used it · Ctrl S saves the project"},
    };
    for (const auto& c : cases) {
        // Clears the last row's toast, so that the checks below can't pass on an old one.
        AppProbe::notice(app).reset();
        app.apply_action(frame::delete_action(c.target));
        ASSERT_TRUE(app.notice()) << c.detail;
        EXPECT_EQ(app.notice()->title, c.title);
        EXPECT_EQ(app.notice()->body, c.detail);
        EXPECT_EQ(app.notice()->icon, tessel_ui::icons::trash_2);
        EXPECT_EQ(app.notice()->kind, Tone::Good);
    }
    AppProbe::notice(app).reset();
    app.apply_action(frame::act::DeleteTag{"t4"});
    EXPECT_FALSE(app.notice()) << "gone already: nothing to say";
}

TEST_F(DeletePrompt, CancelEscapeAndTheCloseButtonDeleteNothing) {
    // Set beforehand so that the comparison at the end also catches a cancel that clears the flag.
    AppProbe::project(app).dirty = true;
    const project::Project before = app.project();
    act(frame::act::ConfirmDeletePair{"c"});
    ASSERT_TRUE(h().item("Delete pair"));
    click("Cancel");
    EXPECT_FALSE(app.dialogs().deleting);

    act(frame::act::ConfirmDeleteTag{"t1"});
    ASSERT_TRUE(app.dialogs().deleting);
    h().press_key(tessel_ui::Key::Escape);
    frames();
    EXPECT_FALSE(app.dialogs().deleting) << "Escape";

    act(frame::act::ConfirmDeleteTag{"t1"});
    ASSERT_TRUE(app.dialogs().deleting);
    h().move_mouse(ImVec2{2, 2});  // the backdrop, far from the centred panel
    // Move, press and release each get a frame of their own, so the shell sees them as separate
    // steps of a click.
    frames(1);
    h().mouse_down();
    frames(1);
    h().mouse_up();
    frames();
    EXPECT_FALSE(app.dialogs().deleting) << "a click on the backdrop";
    EXPECT_EQ(app.project(), before) << "unchanged, and still marked changed";
}

TEST_F(DeletePrompt, AnItemGoneMeanwhileClosesThePromptSilently) {
    act(frame::act::ConfirmDeletePair{"c"});
    ASSERT_TRUE(app.dialogs().deleting);
    // Taking d off the end makes c the last, at index 2, and the erase then removes it: a and b
    // stay. The edit goes round the app's actions, so dirty stays false and the closing prompt
    // must not set it.
    AppProbe::project(app).pairs.pop_back();
    AppProbe::project(app).pairs.erase(AppProbe::project(app).pairs.begin() + 2);
    frames();
    EXPECT_FALSE(app.dialogs().deleting);
    EXPECT_FALSE(h().item("Delete pair"));
    EXPECT_EQ(app.project().pairs.size(), 2u);
    EXPECT_FALSE(app.project().dirty);

    act(frame::act::ConfirmDeleteTag{"t1"});
    act(frame::act::ConfirmDeletePair{"a"});
    EXPECT_TRUE(h().item("Delete pair")) << "a new request replaces the open one";
    EXPECT_FALSE(h().item("Delete tag"));
}

}  // namespace
}  // namespace halvex_test
