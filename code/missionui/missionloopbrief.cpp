// The loop briefing screen.

#include "missionui/missionloopbrief.h"
#include "missionui/missionloopbrief_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "missionui/missionscreencommon.h"
#include "popup/popup.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "ui/ui.h"

// Screen state: the background (-1 none), the animation and its playing
// copy (null none), the voice stream (-1 none).
static int Loop_brief_background = -1;
// Null when neither the mission's own animation nor the default one loads; the screen then runs
// without an animation.
anim *Loop_brief_anim = nullptr;
anim_instance *Loop_brief_anim_instance = nullptr;
int Loop_brief_voice = -1;

namespace {

const int SND_CHOICE = 18;
const char *const DEFAULT_ANIM = "CB_default";

UI_WINDOW Loop_brief_window;
// The first index is the resolution from loop_res, the second the answer. The second must stay in
// the order LOOP_BRIEF_DECLINE, LOOP_BRIEF_ACCEPT, because loop_brief_do_frame passes the index of
// the pressed button straight on as the choice.
ui_button_info Loop_brief_buttons[2][2] = {
    {
        ui_button_info("LBB_00", 529, 437, -1, -1, 0),
        ui_button_info("LBB_01", 575, 433, -1, -1, 1),
    },
    {
        ui_button_info("2_LBB_00", 846, 699, -1, -1, 0),
        ui_button_info("2_LBB_01", 920, 693, -1, -1, 1),
    },
};

// pos is indexed by resolution and then x, y; button is the second index into Loop_brief_buttons,
// so the text is tied to the gadget it names.
struct loop_brief_label {
    const char *text;
    int id;
    int pos[2][2];
    int button;
};
const loop_brief_label LABELS[2] = {
    {"Decline", 1467, {{514, 413}, {855, 670}}, LOOP_BRIEF_DECLINE},
    {"Accept", 1035, {{573, 413}, {928, 670}}, LOOP_BRIEF_ACCEPT},
};

const char *const BACKGROUNDS[2] = {"LoopBrief", "2_LoopBrief"};
const char *const MASKS[2] = {"LoopBrief-m", "2_Loopbrief-m"};
const int ANIM_POS[2][2] = {{24, 267}, {167, 491}};
// x, y, width and height per resolution. The width is used once, when loop_brief_init lays out the
// text; the other three are used on each draw.
const int TEXT_BOX[2][4] = {{25, 107, 591, 143}, {40, 171, 945, 229}};

int loop_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// The campaign mission this briefing is about; null when none.
const campaign_mission *current_mission()
{
    const int m = Campaign.current_mission;
    // The index is held against both the campaign's own count and the size of the array, so a
    // count larger than the array cannot lead past its end.
    if (m < 0 || m >= Campaign.num_missions || m >= MAX_CAMPAIGN_MISSIONS) {
        return nullptr;
    }
    return &Campaign.missions[m];
}

// The loop becomes the campaign's road: its mission next, the normal next
// mission remembered for the way back.
void enter_loop()
{
    Campaign.loop_enabled = 1;
    // The normal next mission has to be saved before it is overwritten. With next_mission 4 and
    // loop_mission 7, loop_reentry becomes 4 and next_mission 7.
    Campaign.loop_reentry = Campaign.next_mission;
    Campaign.next_mission = Campaign.loop_mission;
}

}  // namespace

void loop_brief_init()
{
    const int res = loop_res();
    Loop_brief_background = bm_load(BACKGROUNDS[res]);
    Loop_brief_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Loop_brief_window.set_mask_bmap(MASKS[res]);
    for (ui_button_info &b : Loop_brief_buttons[res]) {
        b.button.create(&Loop_brief_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    for (const loop_brief_label &l : LABELS) {
        Loop_brief_window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1],
                                   &Loop_brief_buttons[res][l.button].button, UI_XSTR_COLOR_PINK, -1);
    }

    const campaign_mission *cm = current_mission();
    // A null mission, a null name and an empty name all lead to the default animation.
    const char *anim_name = (cm && cm->mission_loop_brief_anim && cm->mission_loop_brief_anim[0])
                                ? cm->mission_loop_brief_anim
                                : DEFAULT_ANIM;
    Loop_brief_anim = anim_load(anim_name, 1);
    // This compares pointers, not text: it is true when the name came from the mission, so a
    // failed default is not loaded a second time.
    if (!Loop_brief_anim && anim_name != DEFAULT_ANIM) {
        Loop_brief_anim = anim_load(DEFAULT_ANIM, 1);
    }
    Loop_brief_anim_instance = nullptr;
    if (Loop_brief_anim) {
        anim_play_struct aps;
        anim_play_init(&aps, Loop_brief_anim, ANIM_POS[res][0], ANIM_POS[res][1]);
        // Tags the playing copy with this screen's state, the same value loop_brief_do_frame hands
        // to anim_render_all to draw it.
        aps.screen_id = GS_STATE_LOOP_BRIEF;
        aps.framerate_independent = 1;
        aps.looped = 1;
        Loop_brief_anim_instance = anim_play(&aps);
    }

    // brief_render_text runs on each drawn frame whether or not the mission has a description, so
    // the text is set up with none first and then again with the real one.
    brief_color_text_init(nullptr, TEXT_BOX[res][2], 0);
    if (cm && cm->mission_loop_desc) {
        brief_color_text_init(cm->mission_loop_desc, TEXT_BOX[res][2], 0);
    }

    Loop_brief_voice = -1;
    if (cm && cm->mission_loop_brief_sound && cm->mission_loop_brief_sound[0]) {
        Loop_brief_voice = audio_stream_open(cm->mission_loop_brief_sound, ASF_VOICE);
        // A failed open leaves a negative handle, which skips playing here and stopping and
        // closing in loop_brief_close.
        if (Loop_brief_voice >= 0) {
            audio_stream_play(Loop_brief_voice, Master_voice_volume, 0);
        }
    }

    common_music_init(0);
}

// An answer other than LOOP_BRIEF_ACCEPT leaves the campaign's next mission alone. Both answers
// post the same event, so the campaign fields decide which mission follows.
void loop_brief_choose(int choice)
{
    if (choice == LOOP_BRIEF_ACCEPT) {
        enter_loop();
    }
    gameseq_post_event(GS_EVENT_START_GAME);
    gamesnd_play_interface_sound(SND_CHOICE);
}

void loop_brief_do_frame(float frametime)
{
    const int res = loop_res();
    const int k = Loop_brief_window.process(-1, 1);
    // Bit 0x8000 is masked off first, so Escape counts with or without it.
    if (k > 0 && (k & ~0x8000) == KEY_ESC) {
        // The popup's buttons are listed in the order of the LOOP_BRIEF_ constants, since its
        // result is compared with LOOP_BRIEF_ACCEPT.
        const int choice = popup(POPUP_NO_ESCAPE | POPUP_AFFIRMATIVE_ICON | POPUP_NEGATIVE_ICON | POPUP_BODY_LARGE, 2,
                                 XSTR("Decline", 1467), XSTR("Accept", 1035),
                                 "You must either Accept or Decline before returning to the Main Hall");
        if (choice == LOOP_BRIEF_ACCEPT) {
            // Accepting here changes the campaign just as the button does, although the player
            // goes to the main menu; the loop mission is then already the next one.
            enter_loop();
        }
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        return;
    }
    for (int i = 0; i < 2; i++) {
        if (Loop_brief_buttons[res][i].button.pressed()) {
            loop_brief_choose(i);
        }
    }

    common_music_do();

    if (Loop_brief_background < 0) {
        gr_screen.gf_clear();
    } else {
        int bw = 0, bh = 0;
        bm_get_info(Loop_brief_background, &bw, &bh);
        // A background of another size than the screen may leave parts uncovered, so the old frame
        // is cleared first.
        if (bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
            gr_screen.gf_clear();
        }
        gr_screen.gf_set_bitmap(Loop_brief_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Loop_brief_window.draw();

    // The animation goes before the text: under the OpenGL renderer an
    // interface bitmap drawn after a string does not show. The two do not
    // overlap, so the order changes nothing else.
    anim_render_all(GS_STATE_LOOP_BRIEF, frametime);
    const int *box = TEXT_BOX[res];
    brief_render_text(0, box[0], box[1], box[3], frametime, 0, 1);

    gr_flip();
}

void loop_brief_close()
{
    // Done on closing and not in loop_brief_choose, so that leaving by a button and leaving
    // through Escape both pass through it. By then enter_loop has already set the next mission if
    // the player accepted.
    mission_campaign_mission_over(1);
    if (Loop_brief_background >= 0) {
        bm_release(Loop_brief_background);
    }
    Loop_brief_background = -1;
    Loop_brief_window.destroy();
    // The playing copy goes before the animation it was started from.
    if (Loop_brief_anim_instance) {
        anim_release_instance(Loop_brief_anim_instance);
        Loop_brief_anim_instance = nullptr;
    }
    if (Loop_brief_anim) {
        anim_free(Loop_brief_anim);
        Loop_brief_anim = nullptr;
    }
    if (Loop_brief_voice >= 0) {
        audio_stream_stop(Loop_brief_voice, 1, 0);
        audio_stream_close(Loop_brief_voice, 0);
    }
    Loop_brief_voice = -1;
    common_music_close();
}
