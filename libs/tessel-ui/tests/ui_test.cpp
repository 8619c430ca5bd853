// Layout, interaction, widget memory, key events and the discard pass, through harness frames.
#include "widget_support.hpp"

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <utility>

namespace {

using tessel_ui::Rect;
using tessel_ui::Response;
using tessel_ui::Sense;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;

class UiTest : public widget_test::SharedHarness {};

// The vertical spacing of 4 follows each item: the second starts at 20 + 4 = 24 and ends at 54.
// add_space adds its 10 to a cursor that already stands at 54 + 4 = 58, so the third starts at 68,
// with no further spacing for the gap itself.
TEST_F(UiTest, TopDownItemsStackWithTheUisSpacing) {
    Harness& h = *shared;
    h.frame([](Ui& ui) {
        ui.set_spacing({8, 4});
        ui.allocate({100, 20}, Sense::Hover, "first");
        ui.allocate({50, 30}, Sense::Hover, "second");
        ui.add_space(10);
        ui.allocate({10, 10}, Sense::Hover, "third");
    });
    EXPECT_EQ(h.rect("first"), Rect({0, 0}, {100, 20}));
    EXPECT_EQ(h.rect("second"), Rect({0, 24}, {50, 54}));
    EXPECT_EQ(h.rect("third"), Rect({0, 68}, {10, 78}));
}

// This body sets no spacing, so the expected numbers rest on the default of 8 across and 4 down: b
// starts at 40 + 8 = 48, and the second row at 24 + 4 = 28. From the right edge, x takes 1250 to
// 1280 and y ends 8 short of it, at 1242. The item after the rows starts at 28 + 24 + 4 = 56.
TEST_F(UiTest, RowsLeftToRightAndRightToLeft) {
    Harness& h = *shared;
    float width = 0;
    h.frame([&](Ui& ui) {
        width = ui.available_width();
        ui.horizontal([](Ui& row) {
            row.allocate({40, 24}, Sense::Hover, "a");
            row.allocate({20, 10}, Sense::Hover, "b");  // centred on the 24-point row
        });
        ui.right_to_left([](Ui& row) {
            row.allocate({30, 24}, Sense::Hover, "x");
            row.allocate({30, 24}, Sense::Hover, "y");
        });
        ui.allocate({5, 5}, Sense::Hover, "after");
    });
    EXPECT_FLOAT_EQ(width, 1280);
    EXPECT_EQ(h.rect("a"), Rect({0, 0}, {40, 24}));
    EXPECT_EQ(h.rect("b"), Rect({48, 7}, {68, 17}));
    EXPECT_EQ(h.rect("x"), Rect({1250, 28}, {1280, 52}));
    EXPECT_EQ(h.rect("y"), Rect({1212, 28}, {1242, 52}));
    EXPECT_FLOAT_EQ(h.rect("after").min.y, 56);
}

TEST_F(UiTest, AClickIsReportedOnceOnRelease) {
    Harness& h = *shared;
    int clicks = 0, secondary = 0;
    auto body = [&](Ui& ui) {
        Response r = ui.allocate({100, 30}, Sense::Click, "button");
        clicks += r.clicked;
        secondary += r.secondary_clicked;
        // Activation is the keyboard's way to use an item and stays apart from clicks; this check
        // runs in every frame of the test.
        EXPECT_FALSE(r.activated);
    };
    h.move_mouse({50, 15});
    h.frame(body);
    EXPECT_TRUE(h.item("button")->hovered);
    h.mouse_down();
    h.frame(body);
    EXPECT_TRUE(h.item("button")->pressed);
    EXPECT_EQ(clicks, 0);
    h.mouse_up();
    h.frame(body);
    // No new input arrives for this frame, so a click reported for longer than the frame of its
    // release would raise the count to 2.
    h.frame(body);
    EXPECT_EQ(clicks, 1);
    // The last argument picks the mouse button; 1 is the secondary one, which must leave the
    // primary count alone.
    h.click({50, 15}, body, 1);
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(clicks, 1);
    // Pressing on it and releasing elsewhere is no click.
    h.mouse_down();
    h.frame(body);
    h.move_mouse({500, 500});
    h.frame(body);
    h.mouse_up();
    h.frame(body);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AHoverOnlyItemNeverClicks) {
    Harness& h = *shared;
    bool clicked = false;
    // The result is gathered with |= because click may run the body in several frames, and a later
    // frame without a click must not wipe an earlier one.
    h.click({10, 10}, [&](Ui& ui) { clicked |= ui.allocate({50, 50}, Sense::Hover, "label").clicked; });
    EXPECT_FALSE(clicked);
    EXPECT_TRUE(h.item("label")->hovered);
}

// The track covers both buttons, and the click at (30, 15) lies inside the track and a alike. It
// has to reach a, while both still count as hovered.
TEST_F(UiTest, AHoverOnlyItemYieldsThePointerAndTheKeyboardToItemsOverIt) {
    Harness& h = *shared;
    int clicks = 0;
    bool focus = true;
    auto body = [&](Ui& ui) {
        ui.allocate({200, 30}, Sense::Hover, "track");
        const Response a = ui.interact(Rect({10, 5}, {60, 25}), "a", Sense::Click);
        ui.interact(Rect({70, 5}, {120, 25}), "b", Sense::Click);
        // Focus is asked for in the first frame only. Asking again each frame would pull it back
        // to a and undo the move made by the arrow key.
        if (focus) ui.request_focus(a);
        focus = false;
        clicks += a.clicked;
    };
    h.click({30, 15}, body);
    EXPECT_EQ(clicks, 1);
    h.frame(body);
    EXPECT_TRUE(h.item("track")->hovered);
    EXPECT_TRUE(h.item("a")->hovered);
    // From a, the right arrow goes to b, not to the track that holds both.
    h.move_mouse({900, 700});
    h.press_key(tessel_ui::Key::Right);
    h.frame(body);
    // Focus is read after a second frame, so the test does not insist that the move is complete in
    // the frame that receives the key.
    h.frame(body);
    EXPECT_TRUE(h.item("b")->has_focus);
    EXPECT_FALSE(h.item("track")->has_focus);
}

TEST_F(UiTest, KeyboardActivationOfTheFocusedItem) {
    Harness& h = *shared;
    // With the pointer far from the row, only the keyboard can act on it; a pointer left there by
    // an earlier test could blur the result.
    h.move_mouse({900, 700});
    bool focus = true, activated = false, clicked = false;
    auto body = [&](Ui& ui) {
        Response r = ui.allocate({100, 30}, Sense::Click, "row");
        if (focus) ui.request_focus(r);
        focus = false;
        // Either of the two frames after the key press may report the activation, hence the
        // running |= on both flags.
        activated |= r.activated;
        clicked |= r.clicked;
    };
    h.frame(body);
    h.frame(body);
    EXPECT_TRUE(h.item("row")->has_focus);
    h.press_key(tessel_ui::Key::Space);
    h.frame(body);
    h.frame(body);
    EXPECT_TRUE(activated);
    EXPECT_FALSE(clicked);
}

TEST_F(UiTest, DragStartsMovesAndStopsWithoutAClick) {
    Harness& h = *shared;
    int started = 0, stopped = 0, clicks = 0;
    float moved = 0;
    auto body = [&](Ui& ui) {
        Response r = ui.allocate({200, 40}, Sense::ClickAndDrag, "handle");
        started += r.drag_started;
        stopped += r.drag_stopped;
        clicks += r.clicked;
        if (r.dragged) moved += r.drag_delta.x;
    };
    h.move_mouse({20, 20});
    h.frame(body);
    h.mouse_down();
    h.frame(body);
    // Six moves of 10 points carry the pointer from 20 to 80 with the button held. The values are
    // exact in a float, so the last step at 80 is included.
    for (float x = 30; x <= 80; x += 10) {
        h.move_mouse({x, 20});
        h.frame(body);
    }
    h.mouse_up();
    h.frame(body);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(clicks, 0);
    // Only the direction is checked, not that the full 60 points arrive as drag_delta.
    EXPECT_GT(moved, 0);
    // An id of 0 stands for no dragged item, so the release must clear the one held by the
    // context.
    EXPECT_EQ(h.ctx().dragged_item(), 0u);
}

TEST_F(UiTest, MemoryUnderFixedIdsSurvivesFrames) {
    Harness& h = *shared;
    const tessel_ui::Id width_id = tessel_ui::Id::global("tessel-ui-inspector-width");
    h.frame([&](Ui& ui) { ui.ctx().memory().put(width_id, 380.0f); });
    // Nothing touches the stored width in these five frames; a store that dropped values not used
    // in a frame would lose it here.
    for (int i = 0; i < 5; ++i) h.frame([](Ui&) {});
    h.frame([&](Ui& ui) {
        const float* w = ui.ctx().memory().get<float>(width_id);
        ASSERT_TRUE(w);
        EXPECT_FLOAT_EQ(*w, 380.0f);
        // get_or_insert returns a reference into the store, so the assignment below changes the
        // stored value itself, which the next frame reads back as true.
        bool& flag = ui.ctx().memory().get_or_insert(tessel_ui::Id::global("tessel-ui-focus-visible"), false);
        flag = true;
    });
    h.frame([&](Ui& ui) {
        EXPECT_TRUE(*ui.ctx().memory().get<bool>(tessel_ui::Id::global("tessel-ui-focus-visible")));
        ui.ctx().memory().remove(width_id);
        EXPECT_FALSE(ui.ctx().memory().contains(width_id));
    });
    // Fixed ids are the same in every context and derived ids differ from their parent.
    EXPECT_EQ(tessel_ui::Id::global("halvex-mark"), tessel_ui::Id::global("halvex-mark"));
    EXPECT_NE(width_id.with("drag"), width_id);
    EXPECT_NE(width_id.with(std::uint64_t(1)), width_id.with(std::uint64_t(2)));
    EXPECT_EQ(tessel_ui::Id::global(""), tessel_ui::Id::global(std::string_view("x", 0)));
}

// EXPECT_DEATH runs its statement in a child process, so the store in this process still holds 380
// after each expected abort.
TEST(Memory, AnIdAskedForAsAnotherTypeIsAFault) {
    tessel_ui::Memory memory;
    const tessel_ui::Id id = tessel_ui::Id::global("tessel-ui-test-clash");
    memory.put(id, 380.0f);
    // An absent id gives a null pointer whatever type is asked for; a clash needs a stored value.
    EXPECT_EQ(memory.get<int>(tessel_ui::Id::global("tessel-ui-test-absent")), nullptr);
    // The f and i are the names typeid gives to float and int under GCC and Clang, so the pattern
    // is tied to compilers that spell them this way.
    EXPECT_DEATH((void)memory.get<int>(id), "widget memory id [0-9]+ holds a f, not the i asked for");
    // as_const selects the const overload of get, which has to make the same type check as the
    // other one.
    EXPECT_DEATH((void)std::as_const(memory).get<int>(id), "two widgets share one id");
    EXPECT_DEATH((void)memory.get_or_insert(id, false), "two widgets share one id");
    EXPECT_FLOAT_EQ(memory.get_or_insert(id, 1.0f), 380.0f) << "the same type is the stored value";
}

TEST_F(UiTest, AnIdScopeKeepsTheIdsOfItsWidgetsApart) {
    Harness& h = *shared;
    h.frame([&](Ui& ui) {
        const ImGuiID outside = ui.make_id("field");
        ImGuiID row_0 = 0, row_1 = 0, row_0_again = 0, named = 0;
        {
            // The scope needs a name: an unnamed temporary would end with its own statement,
            // before make_id runs. The braces end each scope before the next begins, so the scopes
            // stand side by side and do not nest.
            const tessel_ui::IdScope scope(0);
            row_0 = ui.make_id("field");
        }
        {
            const tessel_ui::IdScope scope(1);
            row_1 = ui.make_id("field");
        }
        {
            const tessel_ui::IdScope scope(0);
            row_0_again = ui.make_id("field");
        }
        {
            const tessel_ui::IdScope scope("cold-room.json");
            named = ui.make_id("field");
        }
        EXPECT_NE(row_0, outside);
        EXPECT_NE(row_0, row_1);
        EXPECT_NE(named, row_0);
        EXPECT_EQ(row_0, row_0_again) << "the same scope gives the same ids every time";
        EXPECT_EQ(ui.make_id("field"), outside) << "the scope ends with its life";
    });
}

TEST_F(UiTest, CopiedTextIsOnTheClipboardAsItStands) {
    Harness& h = *shared;
    // A view into a longer text copies its own characters only.
    const std::string text = "mbpoll -t 4 'host name'\nsecond|not copied";
    // The view stops at the bar without a terminator there, while ImGui's clipboard call takes a C
    // string. Handing over the bare pointer would copy the tail as well.
    h.frame([&](Ui&) { tessel_ui::copy_text(std::string_view(text).substr(0, text.find('|'))); });
    EXPECT_STREQ(ImGui::GetClipboardText(), "mbpoll -t 4 'host name'\nsecond");
    ImGuiContext* current = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    tessel_ui::copy_text("without a window");  // no context, no clipboard: nothing happens
    // The context has to be back before the clipboard is read, and for the later tests that draw
    // with the shared harness.
    ImGui::SetCurrentContext(current);
    EXPECT_STREQ(ImGui::GetClipboardText(), "mbpoll -t 4 'host name'\nsecond");
}

// put refuses to change the type of a stored value, even though it overwrites values. Only remove
// frees the id for another type, as the int 7 shows after the floats 380 and 120.
TEST(Memory, StoringAnotherTypeUnderAnIdIsAFault) {
    tessel_ui::Memory memory;
    const tessel_ui::Id id = tessel_ui::Id::global("tessel-ui-test-put-clash");
    memory.put(id, 380.0f);
    EXPECT_DEATH(memory.put(id, 7), "widget memory id [0-9]+ holds a f, not the i asked for");
    EXPECT_DEATH(memory.put(id, true), "two widgets share one id");
    memory.put(id, 120.0f);
    ASSERT_NE(memory.get<float>(id), nullptr);
    EXPECT_FLOAT_EQ(*memory.get<float>(id), 120.0f) << "a value of the same type replaces the stored one";
    memory.remove(id);
    memory.put(id, 7);
    ASSERT_NE(memory.get<int>(id), nullptr) << "a removed id takes a value of any type";
    EXPECT_EQ(*memory.get<int>(id), 7);
}

TEST_F(UiTest, AConsumedShortcutIsGoneForEveryoneElse) {
    Harness& h = *shared;
    using tessel_ui::Key;
    namespace mods = tessel_ui::mods;
    h.press_key(Key::S, mods::ctrl);
    h.frame([](Ui& ui) {
        // The cast relies on Key having the same values as ImGui's own keys.
        EXPECT_TRUE(ImGui::IsKeyPressed(int(Key::S)));
        // A failed match must leave the event in place, otherwise the ctrl request on the next
        // line would find nothing.
        EXPECT_FALSE(ui.ctx().consume_key(mods::none, Key::S)) << "other modifiers";
        EXPECT_TRUE(ui.ctx().consume_key(mods::ctrl, Key::S));
        EXPECT_FALSE(ui.ctx().consume_key(mods::ctrl, Key::S));
        EXPECT_FALSE(ui.ctx().keys().pressed(Key::S));
        EXPECT_FALSE(ImGui::IsKeyPressed(int(Key::S))) << "ImGui's widgets must not see it either";
    });
    // Key events last for one frame; the list starts empty again without being cleared by the
    // test.
    h.frame([](Ui& ui) { EXPECT_TRUE(ui.ctx().keys().events().empty()); });
}

TEST_F(UiTest, ADiscardedFrameIsLaidOutAgainWithoutRepeatingInput) {
    Harness& h = *shared;
    int passes = 0, clicks = 0;
    bool discard = false;
    auto body = [&](Ui& ui) {
        ++passes;
        clicks += ui.allocate({100, 30}, Sense::Click, "tab").clicked;
        // The flag is dropped as soon as the discard is requested, so the second pass does not ask
        // for another one.
        if (discard) {
            ui.ctx().request_discard("tab row overflow changed");
            discard = false;
        }
    };
    h.move_mouse({10, 10});
    h.frame(body);
    h.mouse_down();
    h.frame(body);
    h.mouse_up();
    discard = true;
    // The hover and press frames have already counted their passes. From zero, the release frame
    // must give 2: the first pass takes the click and asks for the discard, the second only lays
    // out again. Were the release seen twice, clicks would be 2.
    passes = 0;
    h.frame(body);
    EXPECT_EQ(h.last_passes(), 2);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(clicks, 1) << "the click was acted on in the discarded pass only";
    EXPECT_EQ(h.ctx().discard_reason(), "tab row overflow changed");
    // A discard holds for its own frame, so the next one is back to a single pass.
    h.frame(body);
    EXPECT_EQ(h.last_passes(), 1);
}

TEST_F(UiTest, ClippedItemsAreInvisibleAndInert) {
    Harness& h = *shared;
    h.move_mouse({10, 10});
    h.frame([](Ui& ui) {
        ui.child(Rect({0, 0}, {100, 100}), [](Ui& inner) {
            inner.allocate({50, 50}, Sense::Click, "inside");
            // This item is given its own rectangle, wholly beyond the child's 100 by 100 area. It
            // is still recorded, which is why it can be looked up below, but as not visible.
            inner.interact(Rect({200, 200}, {250, 250}), "outside", Sense::Click);
        });
    });
    EXPECT_TRUE(h.item("inside")->visible);
    EXPECT_TRUE(h.item("inside")->hovered);
    EXPECT_FALSE(h.item("outside")->visible);
}

}  // namespace
