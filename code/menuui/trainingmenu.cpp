// The training menu screen of GS_STATE_TRAINING_MENU.

#include "menuui/trainingmenu.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "menuui/snazzyui.h"

namespace {

// Runs the training menu as a screen that starts itself. The first frame reads the regions, loads
// the background and locks the mask; later frames reuse these handles, draw the picture and pass
// the locked mask pixels to snazzy_menu_do. Its result becomes a main-menu event or is ignored.
// Closing gives everything back and clears Training_menu_inited, so the next visit loads again.
int Training_menu_inited = 0;
int Training_background = -1;
int Training_mask = -1;
const ubyte *Training_mask_data = nullptr;
int Training_mask_w = -1, Training_mask_h = -1;
snazzy_region Training_regions[TRAINING_MENU_MAX_REGIONS];
int Training_num_regions = 0;

}  // namespace

void training_menu_init()
{
    char background[32] = "";
    char mask[32] = "";

    snazzy_menu_init();
    Training_num_regions = 0;
    read_menu_tbl("TRAINING MENU", background, (int)sizeof(background), mask, (int)sizeof(mask), Training_regions,
                  &Training_num_regions, TRAINING_MENU_MAX_REGIONS, 1);

    Training_background = bm_load(background);
    if (Training_background < 0) {
        Error("Could not load in %s!", background);
        return;
    }
    Training_mask = bm_load(mask);
    Training_mask_w = Training_mask_h = -1;
    if (Training_mask < 0) {
        Error("Could not load in %s!", mask);
        return;
    }
    // The lock is held for as long as the screen is open, because Training_mask_data points into
    // the locked bitmap and each frame reads it; training_menu_close releases it.
    bitmap *locked = bm_lock(Training_mask, 8, BMP_AABITMAP);
    Training_mask_data = locked ? (const ubyte *)locked->data : nullptr;
    bm_get_info(Training_mask, &Training_mask_w, &Training_mask_h);
}

void training_menu_do_frame(float frametime)
{
    (void)frametime;
    if (!Training_menu_inited) {
        training_menu_init();
        Training_menu_inited = 1;
    }

    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    gr_set_color(0, 0, 0);
    int w = -1, h = -1;
    if (Training_background >= 0) {
        bm_get_info(Training_background, &w, &h);
    }
    // A picture smaller than the screen would leave old pixels around it, so anything but an exact
    // size match clears first. An 800x600 picture on a 1024x768 screen clears.
    if (Training_background < 0 || w != gr_screen.max_w || h != gr_screen.max_h) {
        if (gr_screen.gf_clear) {
            gr_screen.gf_clear();
        }
    }
    if (Training_background >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Training_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }

    int action = SNAZZY_ACTION_NONE;
    const int result = snazzy_menu_do(Training_mask_data, Training_mask_w, Training_mask_h, Training_num_regions,
                                      Training_regions, &action, 1, nullptr);
    if (action == SNAZZY_ACTION_CHOSEN) {
        switch (result) {
        case TRAINING_MENU_RETURN_REGION:
        case SNAZZY_ESCAPE:
            gameseq_post_event(GS_EVENT_MAIN_MENU);
            break;
        // A choice of no region or of mask values 1 and 2 is accepted without effect; a value
        // outside the listed cases is an error.
        case -1:
        case 1:
        case 2:
            break;
        default:
            Error("Unknown option %d in training menu screen", result);
            break;
        }
    }

    gr_flip();
}

void training_menu_close()
{
    if (!Training_menu_inited) {
        return;
    }
    // Unlocking comes before the release below, while the handle is still valid. A mask that never
    // locked has a null pointer and is only released.
    if (Training_mask >= 0 && Training_mask_data) {
        bm_unlock(Training_mask);
    }
    if (Training_background >= 0) {
        bm_release(Training_background);
    }
    if (Training_mask >= 0) {
        bm_release(Training_mask);
    }
    Training_background = Training_mask = -1;
    Training_mask_data = nullptr;
    Training_menu_inited = 0;
    snazzy_menu_close();
}
