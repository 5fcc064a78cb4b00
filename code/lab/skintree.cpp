// The kit's Tree: text items in nested lists, laid out top to bottom with
// children indented under open items, opened, closed and selected by clicks.

#include "lab/skingui.h"

#include "graphics/2d.h"
#include "graphics/font.h"

#include <algorithm>

// Indent of the first level and of each level below it, in pixels.
static const int TREE_FIRST_INDENT = 2;
// Text on the third level, for example, starts 2 + 10 + 10 = 22 pixels from the tree's left edge.
static const int TREE_LEVEL_INDENT = 10;
static const int TREE_FIRST_Y = 2;

TreeItem::TreeItem(const char *item_name, int item_data, gui_tree_fn fn, TreeItem *parent)
    : name(item_name ? item_name : ""), function(fn), data(item_data), visible(false), open(false),
      item_rect{0, 0, 0, 0}, parent_item(parent)
{
}

// Deleting a child unlinks it in the LinkedList destructor, so child_items.prev moves to the child
// before it and the loop ends when the sentinel links to itself. Each child empties its own list
// the same way, which frees the whole subtree.
TreeItem::~TreeItem()
{
    while (child_items.prev != &child_items) {
        delete static_cast<TreeItem *>(child_items.prev);
    }
}

TreeItem *TreeItem::first_child_item() const
{
    return child_items.next == &child_items ? nullptr : static_cast<TreeItem *>(child_items.next);
}

Tree::Tree(const char *tree_name, int x, int y, int, int width, int height, int tree_style)
    : GUIObject(tree_name, x, y, width, height, tree_style), selected_item(nullptr), hot_item(nullptr)
{
    type = GUI_TYPE_TREE;
}

// The new item starts closed and goes after its siblings, so items show in the order they were
// added. Under a closed parent it gets no rectangle until a layout finds that parent open.
TreeItem *Tree::add_item(TreeItem *parent_item, const char *item_name, int item_data, bool, gui_tree_fn fn)
{
    TreeItem *item = new TreeItem(item_name, item_data, fn, parent_item);
    item->list_append(parent_item ? &parent_item->child_items : &items.child_items);
    if (refresh_size() != GUI_NOT_HANDLED && this->parent) {
        this->parent->OnRefreshSize();
    }
    return item;
}

// The state of one layout walk, relative to the tree's x1, y1.
struct tree_layout {
    int indent;
    int widest;  // widest right edge so far
    int next_y;
    int running_max;  // running maximum of indent + text width
    // Set by the first item that does not fit and not cleared during the walk, so later items are
    // hidden even if they are small enough.
    bool full;
};

// Closing matters as much as hiding: the children are not visited here and may keep old
// rectangles, and drawing, hit testing and moving enter only open items. The item stays closed if
// room appears later.
static void tree_hide(TreeItem *item)
{
    item->visible = false;
    item->open = false;
    item->item_rect = {-1, -1, -1, -1};
}

static void tree_layout_list(Tree *tree, LinkedList *head, tree_layout *lay)
{
    for (LinkedList *node = head->next; node != head; node = node->next) {
        TreeItem *item = static_cast<TreeItem *>(node);
        if (lay->full) {
            tree_hide(item);
            continue;
        }
        int tw = 0, th = 0;
        gr_get_string_size(&tw, &th, item->name.c_str());
        lay->running_max = std::max(lay->running_max, lay->indent + tw);
        // With y1 = 100, y2 = 120 and rows 10 high, the first row ends at 100 + 2 + 10 = 112 and
        // fits; the second would end at 122 and does not.
        const bool too_low = (tree->style & GUI_STYLE_FIXED_HEIGHT) && tree->rect.y1 + lay->next_y + th > tree->rect.y2;
        const bool too_wide =
            (tree->style & GUI_STYLE_FIXED_WIDTH) && tree->rect.x1 + lay->running_max > tree->rect.x2;
        if (too_low || too_wide) {
            lay->full = true;
            tree_hide(item);
            continue;
        }
        item->visible = true;
        lay->widest = std::max(lay->widest, lay->indent + tw);
        item->item_rect = {tree->rect.x1 + lay->indent, tree->rect.y1 + lay->next_y, tree->rect.x1 + lay->indent + tw,
                           tree->rect.y1 + lay->next_y + th};
        lay->next_y += th;
        if (item->open && item->first_child_item()) {
            // The whole recursion shares lay, so the indent must be put back for the siblings that
            // follow, while next_y, widest and full carry over to them.
            lay->indent += TREE_LEVEL_INDENT;
            tree_layout_list(tree, &item->child_items, lay);
            lay->indent -= TREE_LEVEL_INDENT;
            // An open item whose children overflowed closes as well.
            if (lay->full) {
                tree_hide(item);
            }
        }
    }
}

// A free width follows the widest right edge: a top item 50 wide with an open child 45 wide gives
// max(2 + 50, 12 + 45) = 57. The result is GUI_HANDLED on every call, so add_item and mouse_up go
// on to re-lay the parent if there is one.
int Tree::refresh_size()
{
    tree_layout lay = {TREE_FIRST_INDENT, 0, TREE_FIRST_Y, 0, false};
    tree_layout_list(this, &items.child_items, &lay);
    if (!(style & GUI_STYLE_FIXED_WIDTH)) {
        rect.x2 = rect.x1 + lay.widest;
    }
    if (!(style & GUI_STYLE_FIXED_HEIGHT)) {
        rect.y2 = rect.y1 + lay.next_y + 1;
    }
    return GUI_HANDLED;
}

static void tree_draw_list(const Tree *tree, const LinkedList *head)
{
    for (const LinkedList *node = head->next; node != head; node = node->next) {
        const TreeItem *item = static_cast<const TreeItem *>(node);
        if (!item->visible) {
            continue;
        }
        // The selection is tested first, so a selected item keeps its colour while the mouse is
        // over it.
        if (item == tree->selected_item) {
            gr_set_color(185, 185, 255);
        } else if (item == tree->hot_item) {
            gr_set_color(255, 255, 255);
        } else {
            gr_set_color(105, 105, 105);
        }
        gr_screen.gf_string(item->item_rect.x1, item->item_rect.y1, item->name.c_str(), false);
        if (item->open && item->first_child_item()) {
            tree_draw_list(tree, &item->child_items);
        }
    }
}

void Tree::draw(float)
{
    if (!items.first_child_item()) {
        return;
    }
    tree_draw_list(this, &items.child_items);
    gr_set_color(105, 105, 105);
    gui_draw_rect_outline(rect.x1, rect.y1, rect.x2, rect.y2, false);
}

// The first item, in layout order through open items, whose rectangle holds
// the point; null when none does.
static TreeItem *tree_item_at(LinkedList *head, int x, int y)
{
    for (LinkedList *node = head->next; node != head; node = node->next) {
        TreeItem *item = static_cast<TreeItem *>(node);
        const gui_rect &r = item->item_rect;
        // Neighbouring rows share an edge: with rows 10 high the first covers y 2 to 12 and the
        // second 12 to 22, so a click at 12 goes to the first.
        if (item->visible && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) {
            return item;
        }
        if (item->open && item->first_child_item()) {
            if (TreeItem *inner = tree_item_at(&item->child_items, x, y)) {
                return inner;
            }
        }
    }
    return nullptr;
}

int Tree::mouse_over(float)
{
    // mouse_up acts on this stored item and does not test the position again.
    hot_item = root ? tree_item_at(&items.child_items, root->mouse_x, root->mouse_y) : nullptr;
    return GUI_HANDLED;
}

int Tree::mouse_down(float)
{
    bring_to_front();
    return GUI_HANDLED;
}

int Tree::mouse_up(float)
{
    bring_to_front();
    if (!hot_item) {
        return GUI_HANDLED;
    }
    selected_item = hot_item;
    // An item without children is toggled too, which is why the walks check open together with
    // first_child_item. A child added while the flag is set is laid out at once.
    selected_item->open = !selected_item->open;
    if (selected_item->first_child_item()) {
        if (refresh_size() != GUI_NOT_HANDLED && parent) {
            parent->OnRefreshSize();
        }
    }
    // Called last, so the function finds selected_item and the new layout already in place on the
    // tree it receives.
    if (selected_item->function) {
        selected_item->function(this);
    }
    return GUI_HANDLED;
}

static void tree_move_list(LinkedList *head, int dx, int dy)
{
    for (LinkedList *node = head->next; node != head; node = node->next) {
        TreeItem *item = static_cast<TreeItem *>(node);
        // Hidden items must keep their -1 rectangles.
        if (!item->visible) {
            continue;
        }
        item->item_rect.x1 += dx;
        item->item_rect.x2 += dx;
        item->item_rect.y1 += dy;
        item->item_rect.y2 += dy;
        if (item->open && item->first_child_item()) {
            tree_move_list(&item->child_items, dx, dy);
        }
    }
}

// Items are not in the children list that the kit shifts, and their rectangles are screen pixels,
// so they have to follow the tree here. Items under closed parents are left out and get fresh
// rectangles from refresh_size when the parent opens.
void Tree::move_by(int dx, int dy)
{
    tree_move_list(&items.child_items, dx, dy);
}
