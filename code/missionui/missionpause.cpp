// The pause screens of a single-player mission.

#include "missionui/missionpause.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "io/key.h"
#include "localization/localize.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "sound/audiostr.h"
#include "ui/ui.h"
#include "weapon/beam.h"

// Control actions the viewer pause's keys carry out.
#define PAUSE_ACTION_TARGET_NEXT 0
#define PAUSE_ACTION_EXTERNAL_VIEW 52
#define PAUSE_ACTION_TARGET_VIEW 55

static int Pause_mode = PAUSE_TYPE_NORMAL;
static int Pause_screen_up = 0;
// Handle of the frozen frame. -1 means there is no copy, which makes pause_do_frame switch to the
// viewer pause.
static int Pause_saved_screen = -1;
static int Pause_wait_bitmap = -1;
static UI_WINDOW Pause_window;
// This and the HUD value below hold -1 until the first viewer frame of a pause has saved them.
static int Pause_saved_view_mode = -1;
static int Pause_saved_hud_hidden = -1;

static const char *const Pause_wait_name[2] = {"PleaseWait", "2_PleaseWait"};
static const int Pause_wait_coords[2][2] = {{152, 217}, {247, 346}};

static int pause_res()
{
    // The result indexes the two-entry name and coordinate tables, so it relies on the two
    // constants being 0 and 1.
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

void pause_set_paused(int mode)
{
    Pause_mode = mode;
}

int pause_get_paused()
{
    return Pause_mode;
}

void pause_init()
{
    if (Pause_screen_up) {
        return;
    }
    beam_pause_sounds();
    if (Pause_mode == PAUSE_TYPE_NORMAL) {
        // The renderer may not offer a screen copy; the handle is then -1, as when none is held.
        Pause_saved_screen = gr_screen.gf_save_screen ? gr_screen.gf_save_screen() : -1;
    }
    audio_stream_pause_all();
    Pause_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Pause_wait_bitmap = bm_load(Pause_wait_name[pause_res()]);
    Pause_screen_up = 1;
}

// Frozen frame, "PleaseWait" and "Paused" over it.
static void pause_draw_frozen()
{
    gr_screen.gf_restore_screen(Pause_saved_screen);
    if (Pause_wait_bitmap < 0) {
        // Without the bitmap the "Paused" text is left out too, and the bare frozen frame remains.
        return;
    }
    const int res = pause_res();
    gr_screen.gf_set_bitmap(Pause_wait_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(Pause_wait_coords[res][0], Pause_wait_coords[res][1], true);

    const char *text = XSTR("Paused", 767);
    gr_set_font(1);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    gr_set_color(105, 105, 105);
    // Centred by splitting the space left over: on a screen 1024 wide, a text 100 wide starts at
    // (1024 - 100) / 2 = 462.
    gr_printf_unscaled((gr_screen.max_w - w) / 2, (gr_screen.max_h - h) / 2, "%s", text);
    gr_set_font(0);
}

// The viewer pause ends: the view mode and HUD state of its first frame.
static void pause_restore_view()
{
    if (Pause_saved_view_mode != -1) {
        Viewer_mode = Pause_saved_view_mode;
    }
    // The HUD is touched just when its state differs from the saved one. The saved value means
    // hidden, the argument means visible, hence the swap of 0 and 1.
    if (Pause_saved_hud_hidden != -1 && hud_is_hidden() != Pause_saved_hud_hidden) {
        hud_set_visible(Pause_saved_hud_hidden ? 0 : 1);
    }
}

void pause_do_frame()
{
    if (Pause_mode == PAUSE_TYPE_NORMAL) {
        if (Pause_saved_screen == -1) {
            // The change takes effect in this same frame: the block below sees the new mode and
            // saves the view before a key can alter it.
            Pause_mode = PAUSE_TYPE_VIEWER;
        } else {
            pause_draw_frozen();
        }
    }
    if (Pause_mode == PAUSE_TYPE_VIEWER) {
        // Saved once per pause. The keys handled below change the view, so saving on a later frame
        // would keep the changed view as the one to return to.
        if (Pause_saved_view_mode == -1) {
            Pause_saved_view_mode = Viewer_mode;
        }
        if (Pause_saved_hud_hidden == -1) {
            Pause_saved_hud_hidden = hud_is_hidden() ? 1 : 0;
        }
    }

    const int key = Pause_window.process() & ~KEY_DEBUGGED_BIT;
    switch (key) {
    case KEY_ESC:
    case KEY_PAUSE:
    case KEY_ALTED_BIT | KEY_PAUSE:
        if (Pause_mode == PAUSE_TYPE_VIEWER) {
            // The view goes back before the state change is posted, so the resumed game does not
            // start in a view chosen during the pause.
            pause_restore_view();
        }
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        break;
    case KEY_TAB:
        hud_toggle_visible();
        break;
    case KEY_ENTER:
        if (Pause_mode == PAUSE_TYPE_VIEWER) {
            view_action_execute(PAUSE_ACTION_EXTERNAL_VIEW);
        }
        break;
    case KEY_PADDIVIDE:
        if (Pause_mode == PAUSE_TYPE_VIEWER) {
            view_action_execute(PAUSE_ACTION_TARGET_VIEW);
        }
        break;
    case KEY_PADMULTIPLY:
        if (Pause_mode == PAUSE_TYPE_VIEWER) {
            key_process_action(PAUSE_ACTION_TARGET_NEXT);
        }
        break;
    default:
        break;
    }

    Pause_window.draw();
    // The frozen mode shows its own frame, unless a popup is up. In the viewer pause the scene is
    // still being drawn behind this screen, so no flip is made here.
    if (Pause_mode == PAUSE_TYPE_NORMAL && !popup_active()) {
        gr_flip();
    }
}

void pause_close()
{
    if (!Pause_screen_up) {
        return;
    }
    beam_unpause_sounds();
    // The handle is tested and not the mode, since the mode may have been set anew while the pause
    // was up.
    if (Pause_saved_screen != -1) {
        gr_screen.gf_free_screen(Pause_saved_screen);
        Pause_saved_screen = -1;
    }
    if (Pause_wait_bitmap != -1) {
        bm_release(Pause_wait_bitmap);
        Pause_wait_bitmap = -1;
    }
    Pause_window.destroy();
    // Drops input gathered during the pause, so it does not reach the game as controls.
    game_flush_input();
    audio_stream_unpause_all();
    // The next viewer pause saves the view afresh.
    Pause_saved_view_mode = -1;
    Pause_saved_hud_hidden = -1;
    Pause_screen_up = 0;
}
