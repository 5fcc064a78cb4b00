// The kit's editable text fields, check boxes and trees headless, driven by
// scripted keys and clicks through the kit's own frame.
#include "skingui_fixture.h"

#include "support/warning_sink.h"

#include <algorithm>

namespace {

using skintest::Probe;
using skintest::SkinGuiTest;
using uitest::Input;

// Holds the setup shared by the text field tests. The field sits inside a logging parent, so a
// test can tell a refused key from an accepted one: a key the field does not handle turns up in
// log_ as "Holder.key".
class FieldTest : public SkinGuiTest {
protected:
    // A parent that logs the keys and presses it gets, holding one field.
    Text *field(const char *content, int style = GUI_STYLE_VARIANT)
    {
        GUIScreen *screen = new_screen();
        holder_ = screen->add(new Probe("Holder", 100, 100, 300, 200, &log_, GUI_NOT_HANDLED));
        // The client area is set to the whole holder before the field is added to it.
        holder_->client_rect = holder_->rect;
        return static_cast<Text *>(holder_->add_child(new Text("Field", content, 10, 10, 120, 20, style)));
    }
    void type_keys(const std::vector<SDLKey> &keys)
    {
        // One frame per key, so the field has dealt with a key before the next arrives and the
        // order of editing is the order of the list.
        for (SDLKey k : keys) {
            step(uitest::key_in(k));
        }
    }
    GUIObject *holder_ = nullptr;
};

TEST_F(FieldTest, AnOutOfBoundsValueIsNotStoredAndTheFieldShowsTheVariableAgain)
{
    int value = 3;
    Text *t = field("");
    // The upper bound comes before the lower one, so 5, 0 accepts values from 0 to 5.
    t->set_save_location(&value, GUI_TEXT_STORE_ON_ENTER, 5, 0);
    // Binding a variable does not load it: the field stays empty although value is 3.
    EXPECT_EQ(t->text, "");
    // 7 is above the bound of 5, so Enter leaves the variable at 3 and reloads the text from it.
    type_keys({SDLK_7, SDLK_RETURN});
    EXPECT_EQ(value, 3);
    EXPECT_EQ(t->text, "3");
    // The reloaded "3" has to be deleted first; otherwise the 4 would make "34", which is out of
    // range too.
    type_keys({SDLK_BACKSPACE, SDLK_4, SDLK_RETURN});
    EXPECT_EQ(value, 4);
    // After the accepted Enter the focus is on the field's parent.
    EXPECT_EQ(root_.focus, holder_);
}

TEST_F(FieldTest, AFloatFieldRefusesLettersAndStoresAMinusOneAndAHalf)
{
    float value = 0.0f;
    Text *t = field("");
    t->set_save_location(&value, GUI_TEXT_STORE_ON_ENTER, 10.0f, -10.0f);
    type_keys({SDLK_a});
    EXPECT_EQ(t->text, "");
    EXPECT_TRUE(std::find(log_.begin(), log_.end(), "Holder.key") != log_.end());
    // Emptied so that the check below sees only what the next four keys cause.
    log_.clear();
    type_keys({SDLK_MINUS, SDLK_1, SDLK_PERIOD, SDLK_5});
    EXPECT_EQ(t->text, "-1.5");
    // Other log entries are allowed here; only a key passed on to the parent would mean the field
    // refused a character.
    EXPECT_TRUE(log_.empty() || std::find(log_.begin(), log_.end(), "Holder.key") == log_.end());
    type_keys({SDLK_RETURN});
    EXPECT_FLOAT_EQ(value, -1.5f);
}

TEST_F(FieldTest, KeysEditTheFieldByKindAndTrigger)
{
    // Every accepted key stores at once with the per-key trigger.
    ubyte level = 0;
    Text *t = field("");
    t->set_save_location(&level, GUI_TEXT_STORE_EACH_KEY, 200, 0);
    // No Enter is sent in this part: level follows the text from 1 to 12 to 129, within the bound
    // of 200.
    type_keys({SDLK_1});
    EXPECT_EQ(level, 1);
    type_keys({SDLK_2});
    EXPECT_EQ(level, 12);
    type_keys({SDLK_MINUS});  // not a byte's character
    EXPECT_EQ(t->text, "12");
    // A keypad digit is taken like one from the main row.
    type_keys({SDLK_KP9});
    EXPECT_EQ(t->text, "129");
    EXPECT_EQ(level, 129);

    // Backspace on an empty field leaves it empty and is still handled.
    t->text.clear();
    // The key is set by hand and key_press() called directly, because the return value does not
    // show when a key goes through a whole frame.
    root_.key = KEY_BACKSP;
    EXPECT_EQ(t->key_press(0.0f), GUI_HANDLED);
    EXPECT_EQ(t->text, "");

    // A 16-bit field shows its value in decimal after Escape.
    short count = -42;
    t->set_save_location(&count, GUI_TEXT_STORE_ON_ENTER, 100000, -100000);
    EXPECT_EQ(t->save_max, (short)100000);
    // Escape drops the typed 9 and reloads the text from the variable, which is not written.
    type_keys({SDLK_9, SDLK_ESCAPE});
    EXPECT_EQ(t->text, "-42");
    EXPECT_EQ(count, -42);
}

TEST_F(FieldTest, ALabelIgnoresKeysAndPressesWhichReachItsParent)
{
    // Style 0 leaves out GUI_STYLE_VARIANT, which makes the field a label instead of an editable
    // one.
    Text *t = field("label", 0);
    type_keys({SDLK_x});
    EXPECT_EQ(t->text, "label");
    EXPECT_TRUE(std::find(log_.begin(), log_.end(), "Holder.key") != log_.end());
    // The key press is already in the log; clearing it leaves just the entries from the click.
    log_.clear();
    click(t->rect.x1 + 2, t->rect.y1 + 2);
    EXPECT_TRUE(std::find(log_.begin(), log_.end(), "Holder.down") != log_.end());

    // An unbound field keeps its text on Load, with a developer warning.
    testutil::WarningRecorder warnings;
    t->Load();
    EXPECT_EQ(t->text, "label");
    EXPECT_TRUE(warnings.contains("Unknown type (or no type) given in Text::Load() - nothing happened."));
    // With no variable bound there is nowhere to store the text, and the call reports that by
    // returning false.
    EXPECT_FALSE(t->store_value());
}

TEST_F(FieldTest, AnUnboundEditableFieldTakesLettersDigitsAndBlanks)
{
    Text *t = field("");
    Input shifted = uitest::key_in(SDLK_h);
    // Shift is set on this one input only, so h becomes "H" while the i after it stays lower case.
    shifted.shift = true;
    step(shifted);
    // The period is refused by an unbound field, so the text ends at the 2.
    type_keys({SDLK_i, SDLK_SPACE, SDLK_2, SDLK_PERIOD});
    EXPECT_EQ(t->text, "Hi 2");
    // A click on an editable field focuses it.
    click(t->rect.x1 + 2, t->rect.y1 + 2);
    EXPECT_EQ(root_.focus, t);
}

// ---------------------------------------------------------------- checkbox

int Bit_seen_by_function = -1;
// Records the bit as it stands during the call: 1 for set, 0 for clear. The starting value of -1
// means the function has not been called yet.
void note_bit(Checkbox *box)
{
    Bit_seen_by_function = (*box->flags_word & box->flag_bit) ? 1 : 0;
}

TEST_F(SkinGuiTest, ABoundCheckboxShowsAndFlipsItsBit)
{
    int flags = 0x10;
    GUIScreen *screen = new_screen();
    // The width of -1 is worked out from the label plus an "X", while the given height of 15 is
    // used as it is.
    Checkbox *box = static_cast<Checkbox *>(screen->add(new Checkbox("Shields", 100, 100, note_bit, -1, 15)));
    box->flags_word = &flags;
    box->flag_bit = 0x10;
    // Set against the bit on purpose: the bound bit is set, and the mark count of 1 below shows
    // that the bit decides what is drawn, not this field.
    box->checked = false;
    EXPECT_EQ(box->rect.y2 - box->rect.y1, 15);
    EXPECT_EQ(box->rect.x2 - box->rect.x1, text_w("Shields") + text_w("X"));

    // Draws one frame and counts the "X" texts in it, which gives 1 for a box shown as checked and
    // 0 for an empty one.
    auto marks = [&]() {
        int n = 0;
        for (const auto &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); })) {
            n += t.text == "X";
        }
        return n;
    };
    EXPECT_EQ(marks(), 1);

    // A click on the label outside the box changes nothing.
    click(box->box_rect.x2 + 10, box->box_rect.y1 + 2);
    EXPECT_EQ(flags, 0x10);
    EXPECT_EQ(Bit_seen_by_function, -1);

    click(box->box_rect.x1 + 1, box->box_rect.y1 + 1);
    EXPECT_EQ(flags, 0);
    EXPECT_FALSE(box->checked);
    // The function saw 1 although flags is now 0, so it runs before the bit is flipped.
    EXPECT_EQ(Bit_seen_by_function, 1);
    // The state stays at 1 while the pointer rests on the box and drops to 0 once it moves away.
    EXPECT_EQ(box->box_state, 1);
    step(uitest::at(500, 400));
    EXPECT_EQ(box->box_state, 0);
    // The opposite mismatch: checked is true but the bit is clear, so no mark is drawn, and the
    // next click sets the bit.
    box->checked = true;
    EXPECT_EQ(marks(), 0);
    click(box->box_rect.x1 + 1, box->box_rect.y1 + 1);
    EXPECT_EQ(flags, 0x10);
    EXPECT_TRUE(box->checked);

    // Unbound, the box follows its own state.
    Checkbox *plain = static_cast<Checkbox *>(screen->add(new Checkbox("Plain", 300, 300)));
    // Without a given height the box takes the label's height plus that of the "X" plus 2.
    EXPECT_EQ(plain->rect.y2 - plain->rect.y1, text_h("Plain") + text_h("X") + 2);
    click(plain->box_rect.x1 + 1, plain->box_rect.y1 + 1);
    EXPECT_TRUE(plain->checked);
}

// ---------------------------------------------------------------- tree

Tree *Clicked_tree = nullptr;
void note_tree(Tree *tree)
{
    Clicked_tree = tree;
}

TEST_F(SkinGuiTest, TreeItemsAreLaidOutInOrderWithOpenChildrenIndented)
{
    GUIScreen *screen = new_screen();
    Tree *tree = static_cast<Tree *>(screen->add(new Tree("Classes", 20, 40)));
    // Drops earlier calls so that the count covers just the frame of the empty tree.
    recording_renderer::clear();
    step(uitest::wait(10), false);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);

    TreeItem *a = tree->add_item(nullptr, "Alpha", 1);
    TreeItem *b = tree->add_item(nullptr, "Bravo", 2, false, note_tree);
    TreeItem *c = tree->add_item(nullptr, "Charlie", 3);
    // Added after Charlie but under Bravo. The parent decides the place, so once Bravo is open
    // this item comes before Charlie.
    TreeItem *b1 = tree->add_item(b, "Bravo one", 21);
    const int th = text_h("Alpha");
    // Items start 2 pixels in from the tree's corner at (20, 40).
    EXPECT_EQ(a->item_rect.x1, 22);
    EXPECT_EQ(a->item_rect.y1, 42);
    EXPECT_EQ(b->item_rect.y1, 42 + th);
    EXPECT_EQ(c->item_rect.y1, 42 + 2 * th);
    EXPECT_FALSE(b1->visible);
    const int closed_y2 = tree->rect.y2;
    EXPECT_EQ(closed_y2, 40 + 2 + 3 * th + 1);

    // A click opens the branch and the tree grows; the item's function gets
    // the tree, whose selected item is the one clicked.
    Clicked_tree = nullptr;
    click(b->item_rect.x1 + 2, b->item_rect.y1 + 2);
    EXPECT_TRUE(b->open);
    EXPECT_EQ(tree->selected_item, b);
    EXPECT_EQ(Clicked_tree, tree);
    EXPECT_TRUE(b1->visible);
    // A child is indented by 10 pixels: 22 + 10 = 32.
    EXPECT_EQ(b1->item_rect.x1, 32);
    EXPECT_EQ(b1->item_rect.y1, 42 + 2 * th);
    EXPECT_EQ(c->item_rect.y1, 42 + 3 * th);
    EXPECT_EQ(tree->rect.y2, closed_y2 + th);

    // Colours: selected light blue, the item under the mouse white.
    step(uitest::at(a->item_rect.x1 + 1, a->item_rect.y1 + 1));
    for (const auto &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
        if (t.text == "Bravo") {
            EXPECT_EQ(t.b, 255);
            EXPECT_EQ(t.r, 185);
        } else if (t.text == "Alpha") {
            EXPECT_EQ(t.r, 255);
        } else if (t.text == "Charlie") {
            EXPECT_EQ(t.r, 105);
        }
    }
    EXPECT_EQ(tree->hot_item, a);
    // With four rows showing, this point is at y = 42 + 4 * th, just past the last row, so it is
    // inside the tree but on no item.
    step(uitest::at(tree->rect.x2 - 1, tree->rect.y2 - 1));
    EXPECT_EQ(tree->hot_item, nullptr);

    click(b->item_rect.x1 + 2, b->item_rect.y1 + 2);
    EXPECT_FALSE(b->open);
    EXPECT_EQ(tree->rect.y2, closed_y2);
}

TEST_F(SkinGuiTest, ItemsBeyondAFixedHeightAreHiddenAndClosed)
{
    GUIScreen *screen = new_screen();
    const int th = text_h("Alpha");
    // The fixed height has room for the 2 pixel margin and exactly two rows.
    Tree *tree = static_cast<Tree *>(screen->add(new Tree("Short", 20, 40, 0, 200, 2 + 2 * th)));
    TreeItem *a = tree->add_item(nullptr, "Alpha");
    TreeItem *b = tree->add_item(nullptr, "Bravo");
    TreeItem *c = tree->add_item(nullptr, "Charlie");
    TreeItem *d = tree->add_item(nullptr, "Delta");
    EXPECT_TRUE(a->visible);
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(c->visible);
    EXPECT_FALSE(d->visible);
    // An item that gets no row has -1 as its x position.
    EXPECT_EQ(c->item_rect.x1, -1);
    EXPECT_EQ(tree->rect.y2, 40 + 2 + 2 * th);

    // An open parent whose child overflows is closed as well.
    tree->add_item(b, "Bravo one");
    // Set directly instead of by a click, so refresh_size() has to be called to lay the items out
    // again.
    b->open = true;
    tree->refresh_size();
    EXPECT_FALSE(b->open);
    // Bravo is hidden along with its child, although it fitted while it was closed.
    EXPECT_FALSE(b->visible);
    EXPECT_TRUE(a->visible);
}

}  // namespace
