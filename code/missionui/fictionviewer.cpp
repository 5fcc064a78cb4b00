// The fiction viewer: three buttons in a row, an image and a window holding
// the story, all on one kit screen; the kit runs its events and drawing.

#include "missionui/fictionviewer.h"
#include "missionui/fictionviewer_internal.h"

#include "gamesequence/gamesequence.h"
#include "graphics/font.h"
#include "lab/skingui.h"

GUIScreen *Fiction_viewer_screen = nullptr;

// The gap between neighbouring buttons of the row.
static const int FICTION_BUTTON_GAP = 10;

const char *const Fiction_viewer_story =
    "The Long Watch\n"
    "\n"
    "\tDepot 1 hangs on the border line like a lamp left burning in an empty "
    "house: a fuel depot without guns of its own, a shield generator, and one "
    "squadron to keep it. Every ship this side of the line drinks from its tanks.\n"
    "\tFor a month the watch saw nothing but freighters and the slow turn of the "
    "stars. Then the raiders came back to the border, and the supply line they "
    "mean to cut runs straight through the depot.\n"
    "\tYou reach the squadron on the night shift with a new call sign and a "
    "borrowed flight suit. Before Command lets you stand the watch, your "
    "instructor takes you once around the depot, marker by marker, until you "
    "know every plate of it by heart.\n";

void fiction_viewer_continue(Button *)
{
    gameseq_post_event(GS_EVENT_CMD_BRIEF);
}

void fiction_viewer_help(Button *) {}

void fiction_viewer_options(Button *)
{
    gameseq_post_event(GS_EVENT_OPTIONS_MENU);
}

// Adds a button to the screen; the x of the next one in the row, 10 units
// after its right edge (x itself when the screen refused it).
static int fiction_viewer_add_button(const char *caption, int x, gui_button_fn action)
{
    GUIObject *added = Fiction_viewer_screen->add(new Button(caption, x, 0, action));
    if (!added) {
        return x;
    }
    return x + (added->rect.x2 - added->rect.x1) + FICTION_BUTTON_GAP;
}

void fiction_viewer_init()
{
    if (Fiction_viewer_screen) {
        fiction_viewer_close();
    }
    // The kit sizes its widgets in the current font: the interface's own,
    // whatever the screen before left selected.
    gr_set_font(0);
    Fiction_viewer_screen = Gui_root.add_screen(new GUIScreen("Storybook"));

    int x = fiction_viewer_add_button("Continue", 0, fiction_viewer_continue);
    x = fiction_viewer_add_button("Help", x, fiction_viewer_help);
    fiction_viewer_add_button("Options", x, fiction_viewer_options);

    Fiction_viewer_screen->add(new ImageAnim("Image", "boom", 90, 100));

    GUIObject *window = Fiction_viewer_screen->add(new Window("Fiction viewer", 50, 50, -1, -1,
                                                              GUI_STYLE_FIXED_POSITION | GUI_STYLE_VARIANT));
    if (window) {
        Text *content = new Text("Content", Fiction_viewer_story, 0, 0);
        if (!window->add_child(content)) {
            delete content;
        }
    }
}

void fiction_viewer_do_frame(float frametime)
{
    Gui_root.frame(frametime, true, true);
}

void fiction_viewer_close()
{
    if (Fiction_viewer_screen) {
        delete Fiction_viewer_screen;
        Fiction_viewer_screen = nullptr;
    }
}
