/*
 * The skinned widget kit: one root (Gui_root) owning a ring of screens, each
 * screen owning its top-level widgets, each widget owning its children.
 * Widgets take their look, and optionally their position and size, from the
 * skins read out of "interface.tbl".
 *
 * Invariants callers rely on:
 * - Coordinates are screen pixels; a rectangle is x1, y1, x2, y2 with both
 *   edges inside it.
 * - Handlers return GUI_HANDLED (the event is hidden from the giver's later
 *   siblings and parent) or GUI_NOT_HANDLED.
 * - The first object of a list is the front-most one: it gets input first
 *   and is painted first (later ones paint over it).
 * - Deleting an object deletes its subtree and unlinks it; deleting a screen
 *   deletes its widgets and unlinks it from the root. Skin records belong to
 *   the root and are shared read-only.
 * - Main thread only.
 */
#ifndef LAB_SKINGUI_H
#define LAB_SKINGUI_H

#include "globalincs/pstypes.h"
#include "render/3d.h"

#include <string>
#include <vector>

#define GUI_HANDLED -1
#define GUI_NOT_HANDLED -2

// A skin value that the table did not give.
#define GUI_NOT_GIVEN 0x7FFFFFFF

// Widget kinds (GUIObject::type).
#define GUI_TYPE_OBJECT 0
#define GUI_TYPE_WINDOW 1
#define GUI_TYPE_BUTTON 2
#define GUI_TYPE_TREE 3
#define GUI_TYPE_TEXT 4
#define GUI_TYPE_CHECKBOX 5
#define GUI_TYPE_IMAGEANIM 6

// Style bits.
#define GUI_STYLE_FIXED_WIDTH 0x1
#define GUI_STYLE_FIXED_HEIGHT 0x2
#define GUI_STYLE_COLLAPSED 0x4
#define GUI_STYLE_NO_PARENT 0x8
#define GUI_STYLE_FIXED_POSITION 0x40000000
#define GUI_STYLE_VARIANT ((int)0x80000000)

// Status bits.
#define GUI_STATUS_LEFT 0x1
#define GUI_STATUS_RIGHT 0x2
#define GUI_STATUS_MIDDLE 0x4
#define GUI_STATUS_OVER 0x8
#define GUI_STATUS_CTRL 0x10
#define GUI_STATUS_ALT 0x20
#define GUI_STATUS_SHIFT 0x40
#define GUI_STATUS_KEY 0x80
#define GUI_STATUS_BUTTONS (GUI_STATUS_LEFT | GUI_STATUS_RIGHT | GUI_STATUS_MIDDLE)
#define GUI_STATUS_MODIFIERS (GUI_STATUS_CTRL | GUI_STATUS_ALT | GUI_STATUS_SHIFT)

// Skin piece kinds (ClassInfoEntry::type).
#define GUI_PIECE_NONE -1
#define GUI_PIECE_IMAGE 0
#define GUI_PIECE_STATES 1
#define GUI_PIECE_BORDER 2

// Images of a kind 0 or 1 piece.
#define GUI_IMAGE_NORMAL 0
#define GUI_IMAGE_OVER 1
#define GUI_IMAGE_PRESSED 2
#define GUI_IMAGE_DISABLED 3

// Images of a border piece.
#define GUI_BORDER_TOP_LEFT 0
#define GUI_BORDER_TOP_MID 1
#define GUI_BORDER_TOP_RIGHT 2
#define GUI_BORDER_MID_LEFT 3
#define GUI_BORDER_MID_RIGHT 4
#define GUI_BORDER_BOTTOM_LEFT 5
#define GUI_BORDER_BOTTOM_MID 6
#define GUI_BORDER_BOTTOM_RIGHT 7
#define GUI_BORDER_IMAGES 8

// Pieces of a Window block and of a Button block.
#define GUI_WINDOW_CAPTION 0
#define GUI_WINDOW_HIDER 1
#define GUI_WINDOW_CLOSER 2
#define GUI_WINDOW_BODY 3
#define GUI_WINDOW_BORDER 4
#define GUI_WINDOW_PIECES 5
#define GUI_BUTTON_IMAGE 0
#define GUI_BUTTON_PIECES 1

// Longest screen section and class names, and object names, of the table.
#define GUI_SECTION_NAME_MAX 31
#define GUI_OBJECT_NAME_MAX 34
#define GUI_IMAGE_NAME_MAX 31

class GUIRoot;
class GUIScreen;
class GUIObject;

struct gui_rect {
    int x1, y1, x2, y2;
};

// An element of a circular doubly linked ring. A new element, and a list's
// sentinel, link to themselves; destruction unlinks.
class LinkedList {
public:
    LinkedList *prev;
    LinkedList *next;

    LinkedList() : prev(this), next(this) {}
    virtual ~LinkedList() { list_unlink(); }
    LinkedList(const LinkedList &) = delete;
    LinkedList &operator=(const LinkedList &) = delete;

    // Leaves the ring (joining the neighbours) and links to itself.
    void list_unlink();
    // Unlinks, then links directly after head (at the front of its list).
    void list_insert_front(LinkedList *head);
    // Unlinks, then links directly before head (at the end of its list).
    void list_append(LinkedList *head);
};

// One skin piece: images and a position inside its widget.
class ClassInfoEntry {
public:
    int type;           // GUI_PIECE_*
    int images[GUI_BORDER_IMAGES];  // bitmap handles, -1 none
    int x, y;           // GUI_NOT_GIVEN when not given; negative: from x2/y2

    ClassInfoEntry();
    // Reads "+<tag>:" (no colon for a border) and what follows it. False,
    // with the piece unchanged, when the tag is not next in the text.
    bool read(const char *tag, int kind);
    // Releases the first image when the piece was read (kind 0, 1, 2).
    void release();
};

// One class block: a skin for a named widget, or for every widget of a kind.
class ObjectClassInfoEntry {
public:
    int type;  // GUI_TYPE_WINDOW, GUI_TYPE_BUTTON or -1
    std::string name;  // empty: every widget of type on its level
    int x, y, w, h;    // GUI_NOT_GIVEN when not given
    std::vector<ObjectClassInfoEntry> sub_entries;
    std::vector<ClassInfoEntry> pieces;

    ObjectClassInfoEntry();
    // Reads one "<Class> ... </Class>" block with its nested blocks. False
    // when no block starts here.
    bool read();
    // The piece at index, or null when the block has none there.
    const ClassInfoEntry *piece(int index) const;
};

// One screen section of the table.
class ScreenClassInfoEntry : public LinkedList {
public:
    std::string name;
    std::vector<ObjectClassInfoEntry> entries;

    // Reads one "#Name" section with its blocks. False when no section
    // starts here (or it is "#End").
    bool read();
    // Releases the images of every piece of the section.
    void release_images();
};

typedef void (*gui_close_fn)(GUIObject *object);

// The widget base.
class GUIObject : public LinkedList {
public:
    GUIRoot *root;
    GUIScreen *screen;
    gui_rect rect;
    gui_rect client_rect;
    int type;
    std::string name;
    int last_status;
    int status;
    int style;
    const ObjectClassInfoEntry *skin;
    gui_close_fn on_close;
    GUIObject *parent;
    LinkedList children;

    // Name, rect, style are set only for a non-empty name and non-zero
    // width and height (-1: the class computes that size).
    GUIObject(const char *name = "", int x = 0, int y = 0, int width = -1, int height = -1, int style = 0);
    // Runs on_close, unlinks, deletes the children from last to first.
    ~GUIObject() override;

    virtual void draw(float frametime);
    virtual int frame_hook(float frametime);
    // GUI_NOT_HANDLED when the size did not change.
    virtual int refresh_size();
    // Called after the kit shifted rect, client_rect and the children.
    virtual void move_by(int dx, int dy);
    virtual int mouse_over(float frametime);
    virtual int mouse_down(float frametime);
    virtual int mouse_up(float frametime);
    virtual int mouse_out(float frametime);
    virtual int modifier_keys(float frametime);
    virtual int key_press(float frametime);

    // Adds child in front of the children, placed relative to the client
    // area and skinned. Null (caller keeps the child) for a null child or one
    // styled GUI_STYLE_NO_PARENT.
    GUIObject *add_child(GUIObject *child);
    // refresh_size of this object and then of its ancestors while the
    // result is not GUI_NOT_HANDLED; returns the last result.
    int OnRefreshSize();
    // Takes the focus and moves this object and its ancestors to the front.
    void bring_to_front();
    // One event step: children first, then this object's handlers; handled
    // events clear their bits in giver_status.
    void dispatch_events(float frametime, int &giver_status);
    // draw, then the children's draw_all unless collapsed.
    void draw_all(float frametime);
    // Shifts rect, client_rect and the subtree, then move_by.
    void move_all(int dx, int dy);
    // Shifts by dx, dy, kept inside the parent's rect when there is one.
    void move_clamped(int dx, int dy);

    // The first and the next child (null at the end).
    GUIObject *first_child() const;
    GUIObject *next_sibling() const;
    // True when (x, y) lies inside rect, edges included.
    bool contains(int x, int y) const;
};

// A screen of the kit holding top-level widgets.
class GUIScreen : public LinkedList {
public:
    std::string name;
    GUIRoot *root;
    const ScreenClassInfoEntry *skin;
    GUIObject objects;  // sentinel of the top-level objects
    std::vector<GUIObject *> pending_deletions;

    explicit GUIScreen(const char *name = "");
    // Deletes the widgets (last to first) and leaves the root's ring.
    ~GUIScreen() override;

    // Adds a top-level object in front, skinned and sized. A duplicate name:
    // the existing object when the types agree, else null; the new object is
    // deleted in both cases. Null for null.
    GUIObject *add(GUIObject *object);
    // The skin entry of object (a child looks in its parent's skin), or null.
    const ObjectClassInfoEntry *find_skin_entry(const GUIObject *object) const;
    // Events, pending deletions and drawing. GUI_NOT_HANDLED when a mouse
    // button went to a top-level object under the mouse.
    int frame(float frametime, bool do_events);

    GUIObject *first_object() const;
};

// The kit's root: screens, skins and the frame's input.
class GUIRoot {
public:
    GUIScreen screens;  // sentinel of the ring; first is the newest
    GUIObject *focus;
    GUIObject *drag_object;
    int drag_buttons;
    int drag_offset_x, drag_offset_y;
    bool class_info_read;
    ScreenClassInfoEntry class_info;  // heads the list of screen skins
    int mouse_x, mouse_y;
    int key;
    int status, last_status;

    GUIRoot();
    // Deletes the screens, then the skins.
    ~GUIRoot();
    GUIRoot(const GUIRoot &) = delete;
    GUIRoot &operator=(const GUIRoot &) = delete;

    // Links screen in front of the ring and gives it the first section of
    // its name (file order, case-sensitive). Returns screen.
    GUIScreen *add_screen(GUIScreen *screen);
    // The whole step: input (with do_events), dragging, every screen's
    // frame; clear first and flip last with clear_and_flip. GUI_NOT_HANDLED
    // while the mouse is busy with the kit, else GUI_HANDLED.
    int frame(float frametime, bool do_events, bool clear_and_flip);
    // Deletes every screen section of the skins and clears class_info_read.
    void clear_class_info();

    GUIScreen *first_screen() const;
};

extern GUIRoot Gui_root;

// Reads the skins of the table into the root's class info. A parse that is
// abandoned keeps the sections read so far and leaves class_info_read false.
void gui_parse_interface_table(GUIRoot *root, const char *filename);

// Four lines in the current colour around x1, y1, x2, y2.
void gui_draw_rect_outline(int x1, int y1, int x2, int y2, bool resize);

// ---------------------------------------------------------------- widgets

// The kit's container: a frame with an optional caption bar, hide and close
// boxes; sized around its children unless fixed.
class Window : public GUIObject {
public:
    std::string caption;
    bool close_hover;
    gui_rect close_rect;
    bool hide_hover;
    gui_rect hide_rect;
    gui_rect caption_rect;
    int expanded_y2;
    int border_left, border_top, border_right, border_bottom;
    bitmap_rect_list top_stretch, left_stretch, right_stretch, bottom_stretch, caption_image_rect;

    Window(const char *name, int x, int y, int width = -1, int height = -1, int style = 0);

    void draw(float frametime) override;
    int refresh_size() override;
    void move_by(int dx, int dy) override;
    int mouse_over(float frametime) override;
    int mouse_down(float frametime) override;
    int mouse_up(float frametime) override;
    int mouse_out(float frametime) override;
};

class Button;
typedef void (*gui_button_fn)(Button *button);

// A text or skin image that calls its function when clicked; a toggle with
// GUI_STYLE_VARIANT.
class Button : public GUIObject {
public:
    std::string text;
    gui_button_fn function;
    bool pressed;

    Button(const char *name, int x, int y, gui_button_fn function = nullptr, int width = -1, int height = -1,
           int style = 0);

    void draw(float frametime) override;
    int refresh_size() override;
    int mouse_down(float frametime) override;
    int mouse_up(float frametime) override;
    int mouse_out(float frametime) override;
};

// Play states of an ImageAnim.
#define GUI_IMAGEANIM_STOPPED 0
#define GUI_IMAGEANIM_PLAYING 1

// An image widget: the named animation (".eff" or ".ani", else a still
// image) loaded when it is created and played in a loop from its first
// frame. Without a fixed width or height it takes the image's size. A name
// that loads nothing leaves the handle -1: the widget then draws nothing and
// keeps its size. The widget holds one reference to the image until it is
// deleted.
class ImageAnim : public GUIObject {
public:
    std::string image_name;
    int bitmap;        // first frame, -1 when nothing was loaded
    int total_frames;  // 1 for a still image
    int play_state;    // GUI_IMAGEANIM_
    int play_flags;    // none are defined
    float elapsed_time, total_time;  // seconds into the loop, and its length

    ImageAnim(const char *name, const char *image_name, int x, int y, int width = -1, int height = -1, int style = 0);
    ~ImageAnim() override;

    void draw(float frametime) override;
    int refresh_size() override;
};

#define GUI_TEXT_MAX_LINES 100

// Kinds of the variable a Text is bound to (low bits of save_kind).
#define GUI_TEXT_SAVE_INT 1
#define GUI_TEXT_SAVE_SHORT 2
#define GUI_TEXT_SAVE_FLOAT 8
#define GUI_TEXT_SAVE_UBYTE 16
#define GUI_TEXT_SAVE_KIND_MASK 0xFF
// When a bound Text stores its value: on Enter, or after every typed key.
#define GUI_TEXT_STORE_ON_ENTER 0x200000
#define GUI_TEXT_STORE_EACH_KEY 0x800000

// A block of text wrapped to its width. With GUI_STYLE_VARIANT it is framed
// and editable, and may be bound to a variable that Enter (or every key)
// stores into when the value lies within the bounds.
class Text : public GUIObject {
public:
    std::string text;
    int line_count;
    int line_lengths[GUI_TEXT_MAX_LINES];
    int line_starts[GUI_TEXT_MAX_LINES];  // offsets into text
    int save_kind;       // GUI_TEXT_SAVE_* plus the store trigger, 0 unbound
    void *save_target;   // the bound variable
    int save_max, save_min;              // bounds of the integer kinds
    float save_max_float, save_min_float;  // bounds of the float kind

    Text(const char *name, const char *content, int x, int y, int width = -1, int height = -1, int style = 0);

    // Replaces the content (an integer in decimal, a float with "%f") and
    // re-lays the text and its ancestors.
    void set_text(const char *content);
    void set_text(int value);
    void set_text(float value);
    // Binds the field to a variable with inclusive bounds; trigger is
    // GUI_TEXT_STORE_ON_ENTER or GUI_TEXT_STORE_EACH_KEY (other values store
    // only through store_value). The text is not changed. A short's bounds
    // are cut to 16 bits.
    void set_save_location(int *target, int trigger, int max, int min);
    void set_save_location(short *target, int trigger, int max, int min);
    void set_save_location(float *target, int trigger, float max, float min);
    void set_save_location(ubyte *target, int trigger, int max, int min);
    // Parses the text by the bound kind and stores it when within bounds;
    // false when out of bounds or not bound.
    bool store_value();
    // Shows the bound variable's value; an unbound field keeps its text.
    void Load();

    void draw(float frametime) override;
    int refresh_size() override;
    int mouse_down(float frametime) override;
    int key_press(float frametime) override;
};

class Checkbox;
typedef void (*gui_checkbox_fn)(Checkbox *checkbox);

// A box with a label; its mark is checked, or a bit of a bound flags word.
class Checkbox : public GUIObject {
public:
    std::string text;
    gui_checkbox_fn function;
    int *flags_word;  // null: not bound
    int flag_bit;
    gui_rect box_rect;
    bool checked;
    int box_state;  // 0 normal, 1 mouse over the box, 2 held on the box

    Checkbox(const char *name, int x, int y, gui_checkbox_fn function = nullptr, int width = -1, int height = -1,
             int style = 0);

    // Whether the mark shows: the bound bit, else checked.
    bool is_checked() const;

    void draw(float frametime) override;
    int refresh_size() override;
    void move_by(int dx, int dy) override;
    int mouse_over(float frametime) override;
    int mouse_down(float frametime) override;
    int mouse_up(float frametime) override;
    int mouse_out(float frametime) override;
};

class Tree;
typedef void (*gui_tree_fn)(Tree *tree);

// One item of a Tree; owns its child items.
class TreeItem : public LinkedList {
public:
    std::string name;
    gui_tree_fn function;
    int data;
    bool visible;
    bool open;
    gui_rect item_rect;  // -1s while not visible
    TreeItem *parent_item;
    LinkedList child_items;

    TreeItem(const char *name = "", int data = 0, gui_tree_fn function = nullptr, TreeItem *parent = nullptr);
    // Deletes the children from last to first and unlinks.
    ~TreeItem() override;

    TreeItem *first_child_item() const;
};

// A hierarchy of text items opened, closed and selected with the mouse.
class Tree : public GUIObject {
public:
    TreeItem items;  // its child_items are the top-level items
    TreeItem *selected_item;
    TreeItem *hot_item;

    Tree(const char *name, int x, int y, int unused = 0, int width = -1, int height = -1, int style = 0);

    // Appends an item under parent (null: top level) and re-lays the tree.
    // The tree owns the item.
    TreeItem *add_item(TreeItem *parent_item, const char *name, int data = 0, bool unused = false,
                       gui_tree_fn function = nullptr);

    void draw(float frametime) override;
    int refresh_size() override;
    void move_by(int dx, int dy) override;
    int mouse_over(float frametime) override;
    int mouse_down(float frametime) override;
    int mouse_up(float frametime) override;
};

#endif
