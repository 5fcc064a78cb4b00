// The kit's object tree, screens and root, the per-frame event dispatch and
// the skins of "interface.tbl". The widget classes live in skinwidgets.cpp.

#include "lab/skingui.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "osapi/osapi.h"
#include "parse/parselo.h"

#include <cstring>
#include <memory>

// Runs a tree of GUI objects and skins it from a parsed table. The root holds a ring of screens, a
// screen a ring of top-level objects, and an object a ring of its children; additions go to the
// front of their ring. Once per frame the root turns input into status bits, the screens pass
// these down the tree, and a handler that uses a bit strikes it from the status it was given.
// Objects awaiting deletion are then freed and the rest drawn. Screens and objects keep plain
// pointers into the parsed skin records, so the table has to be read before screens are added and
// must outlive them.
GUIRoot Gui_root;

// ---------------------------------------------------------------- rings

void LinkedList::list_unlink()
{
    prev->next = next;
    next->prev = prev;
    // Left pointing at itself, the node is an empty ring again, so unlinking it a second time
    // changes nothing. next_sibling() also recognises an unlinked object by this.
    prev = next = this;
}

void LinkedList::list_insert_front(LinkedList *head)
{
    // Unlinking comes before head->next is read: if this node is already at the front, head->next
    // would otherwise be the node itself and the ring would close on it.
    list_unlink();
    next = head->next;
    prev = head;
    // The old first node has to be reached through head->next before that pointer is overwritten.
    head->next->prev = this;
    head->next = this;
}

void LinkedList::list_append(LinkedList *head)
{
    // As in list_insert_front(), the node leaves its old ring first, so a node can be moved within
    // a ring or between rings in one call.
    list_unlink();
    prev = head->prev;
    next = head;
    head->prev->next = this;
    head->prev = this;
}

// ---------------------------------------------------------------- objects

GUIObject::GUIObject(const char *obj_name, int x, int y, int width, int height, int obj_style)
    : root(nullptr), screen(nullptr), rect{0, 0, 0, 0}, client_rect{0, 0, 0, 0}, type(GUI_TYPE_OBJECT),
      last_status(0), status(0), style(0), skin(nullptr), on_close(nullptr), parent(nullptr)
{
    // Sentinels (empty name) keep an empty record.
    if (width != 0 && height != 0 && obj_name && obj_name[0]) {
        name = obj_name;
        rect = {x, y, x + width, y + height};
        style = obj_style;
        // A negative size means "not fixed": the style bit stays clear and the rect starts
        // inverted, so x 10 with width -1 gives x2 = 9 until a skin or refresh_size() sets the
        // real edge.
        if (width > 0) {
            style |= GUI_STYLE_FIXED_WIDTH;
        }
        if (height > 0) {
            style |= GUI_STYLE_FIXED_HEIGHT;
        }
    }
}

GUIObject::~GUIObject()
{
    // The callback runs while the object is still linked and its children exist, but after the
    // destructor of any derived class, so it may use only the GUIObject part. The lab uses it to
    // null its window pointers.
    if (on_close) {
        on_close(this);
    }
    list_unlink();
    // Each child's destructor unlinks the child, which moves children.prev on and ends the loop.
    // Nothing else may keep a pointer to a child past this point.
    while (children.prev != &children) {
        delete static_cast<GUIObject *>(children.prev);
    }
    // The root keeps plain references; none may outlive the object.
    if (root) {
        if (root->focus == this) {
            root->focus = nullptr;
        }
        if (root->drag_object == this) {
            root->drag_object = nullptr;
        }
    }
}

void GUIObject::draw(float) {}

// Called at the end of dispatch_events() whatever the status bits are, and the result is not
// looked at.
int GUIObject::frame_hook(float)
{
    return GUI_NOT_HANDLED;
}

// GUI_NOT_HANDLED tells the caller that the size did not change, which stops OnRefreshSize() from
// climbing further.
int GUIObject::refresh_size()
{
    return GUI_NOT_HANDLED;
}

// A hook for coordinates an object keeps besides its two rectangles; move_all() has already
// shifted those and the children when it calls this.
void GUIObject::move_by(int, int) {}

// The default handlers from here to key_press() decline, so the bit stays in the giver's status
// for later siblings and for the parent.
int GUIObject::mouse_over(float)
{
    return GUI_NOT_HANDLED;
}

int GUIObject::mouse_down(float)
{
    return GUI_NOT_HANDLED;
}

int GUIObject::mouse_up(float)
{
    return GUI_NOT_HANDLED;
}

int GUIObject::mouse_out(float)
{
    return GUI_NOT_HANDLED;
}

int GUIObject::modifier_keys(float)
{
    return GUI_NOT_HANDLED;
}

int GUIObject::key_press(float)
{
    return GUI_NOT_HANDLED;
}

GUIObject *GUIObject::first_child() const
{
    return children.next == &children ? nullptr : static_cast<GUIObject *>(children.next);
}

GUIObject *GUIObject::next_sibling() const
{
    // The end of the ring is its head, which is the parent's for a child and the screen's for a
    // top-level object. Without the head the walk would return the head itself as if it were a
    // sibling.
    const LinkedList *head = parent ? &parent->children : (screen ? &screen->objects : nullptr);
    if (!head || next == head || next == this) {
        return nullptr;
    }
    return static_cast<GUIObject *>(next);
}

bool GUIObject::contains(int x, int y) const
{
    // Both edges count as inside: x 10 with width 5 covers 10 to 15, and two objects that share an
    // edge both contain the points on it.
    return x >= rect.x1 && x <= rect.x2 && y >= rect.y1 && y <= rect.y2;
}

// Puts the skin's position and size into the object's rect: positions are
// made absolute against the parent's client area, or the clip rectangle for
// a top-level object; negative ones count from the right or bottom edge.
static void gui_apply_skin_geometry(GUIObject *object)
{
    const ObjectClassInfoEntry *skin = object->skin;
    if (!skin) {
        return;
    }
    int left = gr_screen.clip_left, top = gr_screen.clip_top;
    int right = gr_screen.clip_right, bottom = gr_screen.clip_bottom;
    if (object->parent) {
        left = object->parent->client_rect.x1;
        top = object->parent->client_rect.y1;
        right = object->parent->client_rect.x2;
        bottom = object->parent->client_rect.y2;
    }
    if (skin->x != GUI_NOT_GIVEN) {
        // With a clip area from 0 to 1024, a skin x of 20 gives 20 and one of -285 gives 739.
        object->rect.x1 = skin->x + (skin->x >= 0 ? left : right);
    }
    if (skin->y != GUI_NOT_GIVEN) {
        object->rect.y1 = skin->y + (skin->y >= 0 ? top : bottom);
    }
    if (skin->w != GUI_NOT_GIVEN) {
        // The size is measured from x1, so it has to come after the position has been applied.
        object->rect.x2 = object->rect.x1 + skin->w;
        object->style |= GUI_STYLE_FIXED_WIDTH;
    }
    if (skin->h != GUI_NOT_GIVEN) {
        object->rect.y2 = object->rect.y1 + skin->h;
        object->style |= GUI_STYLE_FIXED_HEIGHT;
    }
}

GUIObject *GUIObject::add_child(GUIObject *child)
{
    // A refused child is not deleted and stays with the caller, unlike in GUIScreen::add(), which
    // deletes what it turns away.
    if (!child || (child->style & GUI_STYLE_NO_PARENT)) {
        return nullptr;
    }
    child->list_insert_front(&children);
    child->parent = this;
    // Root and screen are handed over only here and only to the child itself, not to children it
    // already has. Attach an object first and fill it afterwards, as the lab does with its
    // windows.
    child->root = root;
    child->screen = screen;
    // The constructor's coordinates are relative to the parent's client area; from here on the
    // rect is absolute. A position from the skin then replaces the sum, so this shift must come
    // first.
    child->rect.x1 += client_rect.x1;
    child->rect.x2 += client_rect.x1;
    child->rect.y1 += client_rect.y1;
    child->rect.y2 += client_rect.y1;
    if (screen) {
        // find_skin_entry() looks through the parent's skin, so child->parent must be set by now.
        child->skin = screen->find_skin_entry(child);
    }
    gui_apply_skin_geometry(child);
    if (child->refresh_size() != GUI_NOT_HANDLED) {
        OnRefreshSize();
    }
    return child;
}

// Climbs from this object towards the top as long as each level reports a change, since a parent's
// size may depend on its children's. The first level that answers GUI_NOT_HANDLED ends it.
int GUIObject::OnRefreshSize()
{
    GUIObject *object = this;
    int result = object->refresh_size();
    while (result != GUI_NOT_HANDLED && object->parent) {
        object = object->parent;
        result = object->refresh_size();
    }
    return result;
}

void GUIObject::bring_to_front()
{
    if (root) {
        root->focus = this;
    }
    GUIObject *object = this;
    // Every ancestor moves to the front of its own ring too, because key and modifier bits are
    // passed down only through the first object of each ring.
    while (object->parent) {
        object->list_insert_front(&object->parent->children);
        object = object->parent;
    }
    if (object->screen) {
        object->list_insert_front(&object->screen->objects);
    }
}

// Offers this frame's bits to the children first and then to this object's own handlers.
// giver_status is the status of the level above: clearing a bit there hides it from the siblings
// that follow and from the giver's handlers.
void GUIObject::dispatch_events(float frametime, int &giver_status)
{
    LinkedList *node = children.next;
    while (node != &children) {
        GUIObject *child = static_cast<GUIObject *>(node);
        // A handler may relink the child (bring to front).
        LinkedList *after = node->next;
        // The old status is kept before it is rebuilt, because releases and mouse_out are found by
        // comparing the two frames.
        child->last_status = child->status;
        child->status = 0;
        // Tests this object's status as the earlier children left it: once one of them has handled
        // the mouse being over it, a later child at the same point gets no mouse bits.
        if ((status & GUI_STATUS_OVER) && root && child->contains(root->mouse_x, root->mouse_y)) {
            child->status = status & 0xF;
        }
        // The upper four bits go to the front child alone, wherever the mouse is.
        if (child == first_child()) {
            child->status |= status & 0xF0;
        }
        // Passing this object's own status as the giver's is what lets a child take a bit away
        // before the handlers below run.
        child->dispatch_events(frametime, status);
        // With children A, B, C, a click that brings B to the front gives B, A, C. B's new next is
        // A, which has had its turn; the saved node is C.
        node = after;
    }

    if (status != 0) {
        if ((status & GUI_STATUS_OVER) && mouse_over(frametime) == GUI_HANDLED) {
            giver_status &= ~GUI_STATUS_OVER;
        }
        if ((status & GUI_STATUS_BUTTONS) && mouse_down(frametime) == GUI_HANDLED) {
            giver_status &= ~GUI_STATUS_BUTTONS;
        }
        // A release is seen as a button bit held last frame with no button down at the root now.
        // The bit survives in last_status only if no child handled the press, so the release goes
        // to the object that got the press.
        if ((last_status & GUI_STATUS_BUTTONS) && root && !(root->status & GUI_STATUS_BUTTONS)
            && mouse_up(frametime) == GUI_HANDLED) {
            giver_status &= ~GUI_STATUS_BUTTONS;
        }
        if ((status & GUI_STATUS_MODIFIERS) && modifier_keys(frametime) == GUI_HANDLED) {
            giver_status &= ~GUI_STATUS_MODIFIERS;
        }
        if ((status & GUI_STATUS_KEY) && key_press(frametime) == GUI_HANDLED) {
            giver_status &= ~GUI_STATUS_KEY;
        }
    }
    // This also fires when the mouse is still inside but a child has just taken the over bit, so
    // moving from a window onto a handling child counts as leaving the window.
    if (!(status & GUI_STATUS_OVER) && (last_status & GUI_STATUS_OVER)) {
        mouse_out(frametime);
    }
    frame_hook(frametime);
}

void GUIObject::draw_all(float frametime)
{
    draw(frametime);
    // A collapsed object still draws itself, only its children are left out.
    if (style & GUI_STYLE_COLLAPSED) {
        return;
    }
    for (LinkedList *node = children.next; node != &children; node = node->next) {
        static_cast<GUIObject *>(node)->draw_all(frametime);
    }
}

void GUIObject::move_all(int dx, int dy)
{
    rect.x1 += dx;
    rect.x2 += dx;
    rect.y1 += dy;
    rect.y2 += dy;
    client_rect.x1 += dx;
    client_rect.x2 += dx;
    client_rect.y1 += dy;
    client_rect.y2 += dy;
    // Coordinates are absolute throughout the tree, so the children have to be shifted by the same
    // amount.
    for (LinkedList *node = children.next; node != &children; node = node->next) {
        static_cast<GUIObject *>(node)->move_all(dx, dy);
    }
    move_by(dx, dy);
}

// Limits the move so that the object stays within its parent's rect. A top-level object has no
// parent and moves freely.
void GUIObject::move_clamped(int dx, int dy)
{
    if (parent) {
        const gui_rect &p = parent->rect;
        if (rect.x2 + dx > p.x2) {
            dx = p.x2 - rect.x2;
        }
        if (rect.y2 + dy > p.y2) {
            dy = p.y2 - rect.y2;
        }
        // Left and top are tested last and so win when the object is larger than its parent: in a
        // parent from 0 to 100, an object from 10 to 130 moved by 5 is first cut to -30, then to
        // -10, and ends at 0.
        if (rect.x1 + dx < p.x1) {
            dx = p.x1 - rect.x1;
        }
        if (rect.y1 + dy < p.y1) {
            dy = p.y1 - rect.y1;
        }
    }
    move_all(dx, dy);
}

// ---------------------------------------------------------------- screens

GUIScreen::GUIScreen(const char *screen_name)
    : name(screen_name ? screen_name : ""), root(nullptr), skin(nullptr), objects("", 0, 0, -1, -1, 0)
{
}

GUIScreen::~GUIScreen()
{
    // Deleting a top-level object unlinks it and runs its on_close, so pointers kept elsewhere can
    // be reset even when the whole screen goes.
    while (objects.prev != &objects) {
        delete static_cast<GUIObject *>(objects.prev);
    }
    pending_deletions.clear();
}

GUIObject *GUIScreen::first_object() const
{
    return objects.next == &objects ? nullptr : static_cast<GUIObject *>(objects.next);
}

// Takes ownership in every case. Names are unique among a screen's top-level objects, so the
// argument may be deleted and an existing object returned; callers must go on with the returned
// pointer, which can be null.
GUIObject *GUIScreen::add(GUIObject *object)
{
    if (!object) {
        return nullptr;
    }
    for (LinkedList *node = objects.prev; node != &objects; node = node->prev) {
        GUIObject *existing = static_cast<GUIObject *>(node);
        if (existing->name != object->name) {
            continue;
        }
        if (existing->type == object->type) {
            delete object;
            return existing;
        }
        Warning("Attempt to create another object with name '%s'; new object type was %d, existing object type was "
                "%d. This may cause null pointer issues.",
                object->name.c_str(), object->type, existing->type);
        delete object;
        return nullptr;
    }
    object->list_insert_front(&objects);
    object->root = root;
    object->screen = this;
    object->skin = find_skin_entry(object);
    gui_apply_skin_geometry(object);
    if (object->refresh_size() != GUI_NOT_HANDLED && object->parent) {
        object->parent->OnRefreshSize();
    }
    return object;
}

// The entry of list named like the object, else the first unnamed entry of
// its type, else null.
static const ObjectClassInfoEntry *gui_find_entry(const std::vector<ObjectClassInfoEntry> &list,
                                                  const GUIObject *object)
{
    // A name match wins over any unnamed entry, wherever it stands in the list, and the type is
    // not compared. The result points into the list, so the list must not change while an object
    // uses it.
    for (const ObjectClassInfoEntry &entry : list) {
        if (entry.name == object->name) {
            return &entry;
        }
    }
    for (const ObjectClassInfoEntry &entry : list) {
        if (entry.name.empty() && entry.type == object->type) {
            return &entry;
        }
    }
    return nullptr;
}

const ObjectClassInfoEntry *GUIScreen::find_skin_entry(const GUIObject *object) const
{
    if (!object) {
        return nullptr;
    }
    if (object->parent) {
        // Nested objects are looked up only in the block of their parent's entry. A parent without
        // a skin leaves its children without one, even if the screen's section has an entry of
        // that name.
        return object->parent->skin ? gui_find_entry(object->parent->skin->sub_entries, object) : nullptr;
    }
    return skin ? gui_find_entry(skin->entries, object) : nullptr;
}

int GUIScreen::frame(float frametime, bool do_events)
{
    int result = GUI_HANDLED;
    if (do_events && first_object() && root) {
        // A working copy: top-level objects strike handled bits from it, while root->status stays
        // whole for the release test in dispatch_events().
        int st = root->status;
        LinkedList *node = objects.next;
        while (node != &objects) {
            GUIObject *object = static_cast<GUIObject *>(node);
            LinkedList *after = node->next;
            const bool first = object == first_object();
            object->last_status = object->status;
            object->status = 0;
            // During a drag no object receives mouse bits, so the windows that the dragged object
            // passes over do not react.
            if (!root->drag_object && object->contains(root->mouse_x, root->mouse_y)) {
                object->status = st & 0xF;
                if (st & GUI_STATUS_BUTTONS) {
                    // Here GUI_NOT_HANDLED reports that a button is down over one of the objects;
                    // the root passes it on to its caller.
                    result = GUI_NOT_HANDLED;
                }
            }
            if (first) {
                object->status |= st & 0xF0;
            }
            object->dispatch_events(frametime, st);
            node = after;
        }
    }

    // Deletion waits until dispatch is over, since handlers and the saved ring nodes may still
    // refer to these objects, and comes before drawing so that they are not shown again. An object
    // may be listed only once, and not together with an ancestor, which deletes it as well.
    for (size_t i = pending_deletions.size(); i-- > 0;) {
        delete pending_deletions[i];
    }
    pending_deletions.clear();

    const int saved_zbuffer = gr_screen.gf_zbuffer_get ? gr_screen.gf_zbuffer_get() : 0;
    // The objects are drawn in ring order without depth testing; the previous mode is put back for
    // the caller afterwards.
    if (gr_screen.gf_zbuffer_set) {
        gr_screen.gf_zbuffer_set(0);
    }
    for (LinkedList *node = objects.next; node != &objects; node = node->next) {
        GUIObject *object = static_cast<GUIObject *>(node);
        if (!do_events) {
            object->status = 0;
        }
        object->draw(frametime);
        if (!(object->style & GUI_STYLE_COLLAPSED)) {
            for (LinkedList *c = object->children.next; c != &object->children; c = c->next) {
                static_cast<GUIObject *>(c)->draw_all(frametime);
            }
        }
    }
    if (gr_screen.gf_zbuffer_set) {
        gr_screen.gf_zbuffer_set(saved_zbuffer);
    }
    return do_events ? result : GUI_HANDLED;
}

// ---------------------------------------------------------------- root

GUIRoot::GUIRoot()
    : focus(nullptr), drag_object(nullptr), drag_buttons(0), drag_offset_x(0), drag_offset_y(0),
      class_info_read(false), mouse_x(0), mouse_y(0), key(0), status(0), last_status(0)
{
}

GUIRoot::~GUIRoot()
{
    // Screens go first: the destructors of their objects still reach into this root to clear focus
    // and drag_object. The loop depends on a deleted screen leaving the ring.
    while (screens.prev != &screens) {
        delete static_cast<GUIScreen *>(screens.prev);
    }
    clear_class_info();
    // clear_class_info() covers only the linked sections, so the head record is emptied
    // separately.
    class_info.release_images();
    class_info.entries.clear();
}

GUIScreen *GUIRoot::first_screen() const
{
    return screens.next == &screens ? nullptr : static_cast<GUIScreen *>(screens.next);
}

GUIScreen *GUIRoot::add_screen(GUIScreen *screen)
{
    if (!screen) {
        return nullptr;
    }
    screen->list_insert_front(&screens);
    screen->root = this;
    // The skin is looked up once, on adding; a table read later does not reach screens that are
    // already there.
    screen->skin = nullptr;
    // The head record holds the file's first section; the others are linked
    // at the front as read, so walking back gives file order.
    if (!class_info.name.empty() && class_info.name == screen->name) {
        screen->skin = &class_info;
        return screen;
    }
    for (LinkedList *node = class_info.prev; node != &class_info; node = node->prev) {
        const ScreenClassInfoEntry *section = static_cast<const ScreenClassInfoEntry *>(node);
        if (section->name == screen->name) {
            screen->skin = section;
            break;
        }
    }
    return screen;
}

// Frees the linked sections but leaves the head record alone. Skins that point into those sections
// are invalid afterwards.
void GUIRoot::clear_class_info()
{
    while (class_info.prev != &class_info) {
        ScreenClassInfoEntry *section = static_cast<ScreenClassInfoEntry *>(class_info.prev);
        section->release_images();
        delete section;
    }
    class_info_read = false;
}

int GUIRoot::frame(float frametime, bool do_events, bool clear_and_flip)
{
    last_status = status;
    // The over bit is always offered; each level then narrows it down to the objects that contain
    // the mouse position.
    status = GUI_STATUS_OVER;
    int result = GUI_HANDLED;

    if (clear_and_flip && gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }

    if (first_screen()) {
        if (do_events) {
            // The kit reads its own input: pump the window system first.
            os_poll();
            key = game_poll();
            // Modifiers are read from the polled key's own bits, so Ctrl, Alt or Shift are
            // reported only in a frame that delivers a key.
            if (key) {
                status |= GUI_STATUS_KEY;
                if (key & KEY_CTRLED_BIT) {
                    status |= GUI_STATUS_CTRL;
                }
                if (key & KEY_ALTED_BIT) {
                    status |= GUI_STATUS_ALT;
                }
                if (key & KEY_SHIFTED_BIT) {
                    status |= GUI_STATUS_SHIFT;
                }
            }
            // At most one button is reported per frame, with left before middle before right:
            // pressing left while right is held hides the right one.
            if (mouse_down(MOUSE_LEFT_BUTTON)) {
                status |= GUI_STATUS_LEFT;
            } else if (mouse_down(MOUSE_MIDDLE_BUTTON)) {
                status |= GUI_STATUS_MIDDLE;
            } else if (mouse_down(MOUSE_RIGHT_BUTTON)) {
                status |= GUI_STATUS_RIGHT;
            }
            mouse_get_pos(&mouse_x, &mouse_y);

            if (drag_object) {
                if (status & drag_buttons) {
                    // The offset is the grip point inside the object. With the mouse at 210, an
                    // offset of 10 and x1 at 180, dx is 20. It is worked out from the absolute
                    // position every frame, so an object stopped at its parent's edge follows
                    // again once the mouse returns.
                    const int dx = mouse_x - drag_offset_x - drag_object->rect.x1;
                    const int dy = mouse_y - drag_offset_y - drag_object->rect.y1;
                    if (dx != 0 || dy != 0) {
                        drag_object->move_clamped(dx, dy);
                    }
                    // When the screens run below, this becomes the object's last_status, as they
                    // pass out no mouse bits during a drag.
                    drag_object->status = status & 0xF;
                    result = GUI_NOT_HANDLED;
                } else {
                    drag_object = nullptr;
                }
            }
        }

        LinkedList *node = screens.next;
        while (node != &screens) {
            LinkedList *after = node->next;
            if (static_cast<GUIScreen *>(node)->frame(frametime, do_events) == GUI_NOT_HANDLED) {
                result = GUI_NOT_HANDLED;
            }
            node = after;
        }
    }

    if (clear_and_flip) {
        gr_flip();
    }
    return result;
}

// ---------------------------------------------------------------- skins

ClassInfoEntry::ClassInfoEntry() : type(GUI_PIECE_NONE), x(GUI_NOT_GIVEN), y(GUI_NOT_GIVEN)
{
    for (int &image : images) {
        // -1 marks a missing image; 0 is a usable handle, as the test in release() shows.
        image = -1;
    }
}

void ClassInfoEntry::release()
{
    if (type >= GUI_PIECE_IMAGE && images[0] >= 0) {
        bm_unload(images[0]);
    }
}

// An image name of the rest of the line loaded as a still image (-1 when it
// does not load).
static int gui_load_image()
{
    char image_name[GUI_IMAGE_NAME_MAX + 1];
    stuff_string(image_name, STUFF_NAME, sizeof(image_name));
    return bm_load(image_name);
}

// Reads one optional piece of a block. Without its tag the piece stays GUI_PIECE_NONE, which
// piece() reports as null.
bool ClassInfoEntry::read(const char *tag, int kind)
{
    char token[64];
    // The border tag has no colon because no value follows it, only the tags of its separate
    // images.
    snprintf(token, sizeof(token), kind == GUI_PIECE_BORDER ? "+%s" : "+%s:", tag);
    if (!optional_string(token)) {
        return false;
    }
    type = kind;
    if (kind == GUI_PIECE_IMAGE || kind == GUI_PIECE_STATES) {
        char image_name[GUI_IMAGE_NAME_MAX + 1];
        stuff_string(image_name, STUFF_NAME, sizeof(image_name));
        int frames = 0;
        const int first = bm_load_animation(image_name, &frames, nullptr, 0, CF_TYPE_ANY);
        // The frames of an animation have consecutive handles. Five frames starting at 100 give
        // normal 100, over 101, pressed 103 (the fourth frame replaces the third) and disabled
        // 104; a single frame fills only the normal state.
        if (first >= 0 && frames >= 1) {
            images[GUI_IMAGE_NORMAL] = first;
            if (frames > 1) {
                images[GUI_IMAGE_OVER] = first + 1;
            }
            if (frames > 2) {
                images[GUI_IMAGE_PRESSED] = first + 2;
            }
            if (frames > 3) {
                images[GUI_IMAGE_PRESSED] = first + 3;
            }
            if (frames > 4) {
                images[GUI_IMAGE_DISABLED] = first + 4;
            }
        } else {
            images[GUI_IMAGE_NORMAL] = bm_load(image_name);
        }
        // These tags come after the animation and override its frames, even with -1 when the named
        // image does not load. "+Clicked:" and "+Selected:" share one slot, so the latter wins if
        // both are given.
        if (kind == GUI_PIECE_STATES) {
            if (optional_string("+Mouseover:")) {
                images[GUI_IMAGE_OVER] = gui_load_image();
            }
            if (optional_string("+Clicked:")) {
                images[GUI_IMAGE_PRESSED] = gui_load_image();
            }
            if (optional_string("+Selected:")) {
                images[GUI_IMAGE_PRESSED] = gui_load_image();
            }
            if (optional_string("+Disabled:")) {
                images[GUI_IMAGE_DISABLED] = gui_load_image();
            }
        }
        if (optional_string("+Coords:")) {
            int coords[2] = {0, 0};
            stuff_int_list(coords, 2, INTEGER_LIST_TYPE);
            x = coords[0];
            y = coords[1];
        }
    } else if (kind == GUI_PIECE_BORDER) {
        static const char *const border_tags[GUI_BORDER_IMAGES] = {
            "+Top Left:",    "+Top Mid:",  "+Top Right:", "+Mid Left:",
            "+Mid Right:", "+Bottom left:", "+Bottom Mid:", "+Bottom Right:"};
        for (int i = 0; i < GUI_BORDER_IMAGES; i++) {
            if (optional_string(border_tags[i])) {
                images[i] = gui_load_image();
            }
        }
    }
    return true;
}

ObjectClassInfoEntry::ObjectClassInfoEntry()
    : type(-1), x(GUI_NOT_GIVEN), y(GUI_NOT_GIVEN), w(GUI_NOT_GIVEN), h(GUI_NOT_GIVEN)
{
}

// Null covers an index out of range, a block of a class without pieces and a piece the table did
// not give, so callers need just one test.
const ClassInfoEntry *ObjectClassInfoEntry::piece(int index) const
{
    if (index < 0 || index >= (int)pieces.size() || pieces[index].type == GUI_PIECE_NONE) {
        return nullptr;
    }
    return &pieces[index];
}

bool ObjectClassInfoEntry::read()
{
    ignore_white_space();
    // A closing tag also starts with "<"; returning false on it ends the loop of the enclosing
    // block, which then reads the tag itself.
    if (!check_for_string("<") || check_for_string("</")) {
        return false;
    }
    parse_ptr++;
    char class_name[GUI_SECTION_NAME_MAX + 1];
    stuff_string_until(class_name, ">", sizeof(class_name));
    required_string(">");

    if (optional_string("+Name:")) {
        char object_name[GUI_OBJECT_NAME_MAX + 1];
        stuff_string(object_name, STUFF_NAME, sizeof(object_name));
        name = object_name;
    }
    int pair[2] = {0, 0};
    if (optional_string("+Coords:")) {
        stuff_int_list(pair, 2, INTEGER_LIST_TYPE);
        x = pair[0];
        y = pair[1];
    }
    if (optional_string("+Size:")) {
        pair[0] = pair[1] = 0;
        stuff_int_list(pair, 2, INTEGER_LIST_TYPE);
        w = pair[0];
        h = pair[1];
    }

    if (!strcasecmp(class_name, "Window")) {
        type = GUI_TYPE_WINDOW;
        // All slots are created up front, so the piece constants can be used as indices whether or
        // not the table gives the piece.
        pieces.assign(GUI_WINDOW_PIECES, ClassInfoEntry());
        // Each tag is tried once and in this sequence, so the table has to list a window's pieces
        // in the same order.
        pieces[GUI_WINDOW_CAPTION].read("Caption", GUI_PIECE_STATES);
        pieces[GUI_WINDOW_HIDER].read("Hider", GUI_PIECE_STATES);
        pieces[GUI_WINDOW_CLOSER].read("Closer", GUI_PIECE_STATES);
        pieces[GUI_WINDOW_BODY].read("Body", GUI_PIECE_IMAGE);
        pieces[GUI_WINDOW_BORDER].read("Border", GUI_PIECE_BORDER);
    } else if (!strcasecmp(class_name, "Button")) {
        type = GUI_TYPE_BUTTON;
        pieces.assign(GUI_BUTTON_PIECES, ClassInfoEntry());
        pieces[GUI_BUTTON_IMAGE].read("Button", GUI_PIECE_STATES);
    }

    // Nested blocks are read by recursion until one does not start. They belong to this entry and
    // serve the children of the object it skins.
    for (;;) {
        ObjectClassInfoEntry sub;
        if (!sub.read()) {
            break;
        }
        sub_entries.push_back(std::move(sub));
    }

    // The four extra characters hold "</", ">" and the terminator around the longest class name.
    char closing[GUI_SECTION_NAME_MAX + 4];
    snprintf(closing, sizeof(closing), "</%s>", class_name);
    required_string(closing);
    return true;
}

// Releases the pieces' first images in a block and its nested blocks.
static void gui_release_entry(ObjectClassInfoEntry &entry)
{
    for (ClassInfoEntry &piece : entry.pieces) {
        piece.release();
    }
    for (ObjectClassInfoEntry &sub : entry.sub_entries) {
        gui_release_entry(sub);
    }
}

// The handles are not reset, so a second pass would unload them again. Every caller therefore
// drops the entries or deletes the section right afterwards.
void ScreenClassInfoEntry::release_images()
{
    for (ObjectClassInfoEntry &entry : entries) {
        gui_release_entry(entry);
    }
}

bool ScreenClassInfoEntry::read()
{
    ignore_white_space();
    // "#End" and anything that is not a section heading stop the reading, which is how the table
    // parser finds the last section.
    if (!check_for_string("#") || check_for_string("#End")) {
        return false;
    }
    parse_ptr++;
    char section_name[GUI_SECTION_NAME_MAX + 1];
    stuff_string(section_name, STUFF_NAME, sizeof(section_name));
    name = section_name;
    for (;;) {
        ObjectClassInfoEntry entry;
        if (!entry.read()) {
            break;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// Replaces the root's skin records with those of the file. Screens and objects hold pointers into
// the old records, so none that use them may remain when the table is read again.
void gui_parse_interface_table(GUIRoot *root, const char *filename)
{
    if (!root) {
        return;
    }
    if (root->class_info_read) {
        Warning("Class info is being parsed twice");
        root->clear_class_info();
    }
    root->class_info.release_images();
    // read() appends to entries, so blocks left from an earlier table would otherwise mix with the
    // new ones.
    root->class_info.entries.clear();
    root->class_info.name.clear();
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_ANY);
        reset_parse();
        // The first section is read into the head record itself.
        if (root->class_info.read()) {
            for (;;) {
                // Owned here until linked: an abandoned parse leaves mid-read.
                std::unique_ptr<ScreenClassInfoEntry> section(new ScreenClassInfoEntry);
                if (!section->read()) {
                    break;
                }
                section.release()->list_insert_front(&root->class_info);
            }
        }
    } catch (const parse_abort_exception &) {
        // An aborted parse has to close the externalization as well, and it returns before
        // class_info_read is set.
        lcl_externalization_close();
        return;
    }
    lcl_externalization_close();
    root->class_info_read = true;
}
