// The supernova: its countdown state and queries, the per-frame countdown
// with warnings, fire bursts off the player's ship and the end, and the
// shaking outside camera of the last five seconds.

#include "supernova/supernova.h"
#include "supernova/supernova_internal.h"

#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "model/model.h"
#include "object/object.h"
#include "particle/particle.h"
#include "popup/popupdead.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "starfield/starfield.h"

// Runs the countdown as a small state machine. supernova_start sets the total and the time left,
// supernova_process takes each frame's time off and moves Supernova_stage from counting through
// time up to finished, and supernova_get_state works out the reported state afresh from the active
// flag, stage and time left. The camera functions read the same time left, and supernova_get_eye
// expects supernova_camera_cut to be true. supernova_level_init clears the countdown between
// levels but leaves the console settings alone.
bool Supernova_active = false;
float Supernova_time_total = -1.0f;
float Supernova_time_left = -1.0f;
int Supernova_stage = SUPERNOVA_STAGE_COUNTING;
int Supernova_status = 0;

// The supernova's own state beside the countdown; reset at level start.
static float Supernova_since_zero = 0.0f;
// Set once the end has been issued, be it the popup or the campaign event, so that it is not
// issued twice.
bool Supernova_popup_shown = false;
// -1 means no burst has been timed yet, so the first one goes off at once.
static int Supernova_particle_stamp = -1;
static bool Supernova_warned_15 = false;
static bool Supernova_warned_5 = false;
static vec3d Supernova_camera_pos = {0.0f, 0.0f, 0.0f};
// Kept between calls without the shake, because supernova_get_eye reuses it once less than three
// seconds are left.
matrix Supernova_camera_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

int Supernova_particle_ms = 100;
float Supernova_shake_factor = 0.45f;
float Supernova_look_distance = 300.0f;
float Supernova_camera_distance = 25.0f;

namespace {

// The camera takes the view this many seconds before zero.
const float SUPERNOVA_CAMERA_TIME = 5.0f;
// Below this many seconds the camera keeps its last orientation.
const float SUPERNOVA_LOOK_TIME = 3.0f;
// Fire bursts per frame of the effect, two emitters each.
const int SUPERNOVA_BURST_PAIRS = 10;

void play_warning(int index)
{
    if (Snds && index >= 0 && index < Num_game_sounds) {
        snd_play(&Snds[index], 0.0f, 1.0f, 0);
    }
}

// The unit direction toward the sun (placed sun 0).
vec3d sun_direction()
{
    vec3d dir = {0.0f, 0.0f, 1.0f};
    starfield_get_sun_direction(0, &dir);
    vec3d_normalize_quiet(&dir);
    return dir;
}

void supernova_do_particles()
{
    if (!player_obj || !Player_ship) {
        return;
    }
    if (Supernova_particle_stamp != -1 && !timestamp_passed(Supernova_particle_stamp)) {
        return;
    }
    Supernova_particle_stamp = timestamp(Supernova_particle_ms);

    // Away from the sun, toward the player.
    vec3d away = sun_direction();
    vec3d_scale(&away, -1.0f);

    particle_emitter_info pe;
    pe.count_min = 2;
    pe.count_max = 5;
    pe.radius_min = 0.6f;
    pe.radius_max = 1.0f;
    pe.normal = away;
    pe.normal_variance = 0.75f;
    pe.speed_min = 25.0f;
    pe.speed_max = 50.0f;
    pe.life_min = 0.5f;
    pe.life_max = 1.25f;
    // Adding the ship's own velocity keeps the stream moving with the ship, so the fire drifts off
    // at 30 units relative to it.
    vec3d_scale_add(&pe.velocity, &player_obj->phys_info.vel, &away, 30.0f);

    const int model_num = Player_ship->model_num;
    for (int i = 0; i < SUPERNOVA_BURST_PAIRS; i++) {
        vec3d local[2];
        model_submodel_two_random_points(model_num, 0, &local[0], &local[1]);
        for (const vec3d &point : local) {
            vec3d world;
            // The random points are in the model's own space, so they are turned by the ship's
            // orientation before its position is added.
            vec3d_unrotate(&world, &point, &player_obj->orient);
            vec3d_add_to(&world, &player_obj->pos);
            pe.pos = world;
            particle_emit(&pe, PARTICLE_FIRE, 0, 1.0f);
        }
    }
}

// orient times a small random pitch and heading of up to amount x 0.07
// radians either way.
void supernova_shake(matrix *orient, float amount)
{
    const float x = amount * 0.07f;
    angles a;
    a.p = x * (float)(rand_counted() - 1073741823) / 2147483648.0f;
    a.h = x * (float)(rand_counted() - 1073741823) / 2147483648.0f;
    a.b = 0.0f;
    matrix rot;
    matrix_from_angles(&rot, &a);
    matrix result;
    matrix_multiply(&result, orient, &rot);
    *orient = result;
}

// A state of none leaves the status as it was, so a countdown standing at exactly zero does not
// drop it from 2.
void update_status()
{
    const int state = supernova_get_state();
    if (state == SUPERNOVA_STARTED) {
        Supernova_status = 1;
    } else if (state >= SUPERNOVA_CLOSE) {
        Supernova_status = 2;
    }
}

}  // namespace

int supernova_get_state()
{
    if (!Supernova_active) {
        return SUPERNOVA_NONE;
    }
    // The stage is looked at before the clock because the time left is below zero in both later
    // stages and would otherwise read as no supernova.
    switch (Supernova_stage) {
    case SUPERNOVA_STAGE_TIME_UP:
        return SUPERNOVA_TOAST;
    case SUPERNOVA_STAGE_FINISHED:
        return SUPERNOVA_POPUP;
    default:
        break;
    }
    if (Supernova_time_total <= 0.0f || Supernova_time_left <= 0.0f) {
        return SUPERNOVA_NONE;
    }
    if (Supernova_time_left >= 5.0f) {
        return SUPERNOVA_STARTED;
    }
    if (Supernova_time_left >= 3.0f) {
        return SUPERNOVA_CLOSE;
    }
    return SUPERNOVA_HIT;
}

float supernova_time_left()
{
    // Goes on below zero after the end, so -1 can also mean one second past it;
    // supernova_get_state tells the two apart.
    return Supernova_time_left;
}

float supernova_fraction()
{
    if (supernova_get_state() == SUPERNOVA_NONE || Supernova_time_total <= 0.0f) {
        return -1.0f;
    }
    // With a total of 30, 12 left gives 18 / 30 = 0.6, and -1.5 left gives 1.05.
    return (Supernova_time_total - Supernova_time_left) / Supernova_time_total;
}

void supernova_level_init()
{
    Supernova_active = false;
    Supernova_time_total = -1.0f;
    Supernova_time_left = -1.0f;
    Supernova_stage = SUPERNOVA_STAGE_COUNTING;
    Supernova_status = 0;
    Supernova_since_zero = 0.0f;
    Supernova_popup_shown = false;
    Supernova_particle_stamp = -1;
    Supernova_warned_15 = false;
    Supernova_warned_5 = false;
}

void supernova_start(int seconds)
{
    if (seconds < 5 || game_is_multiplayer() || starfield_count(1, 0) != 1) {
        return;
    }
    Supernova_time_total = (float)seconds;
    Supernova_time_left = (float)seconds;
    Supernova_stage = SUPERNOVA_STAGE_COUNTING;
    Supernova_since_zero = 0.0f;
    Supernova_popup_shown = false;
    Supernova_particle_stamp = -1;
    Supernova_active = true;
}

void supernova_process(float frametime)
{
    if (!Supernova_active) {
        return;
    }
    // Taken before the frame's time comes off, so the switch below acts on the state the frame
    // began with, while t is the time it ends with. Going from 5.01 to 4.98, the frame is still
    // started and clears the particles; the next one is close and begins the fire.
    int state = supernova_get_state();
    if (state == SUPERNOVA_NONE) {
        // A countdown that lands exactly on zero reads as no supernova; it
        // goes on as in its last seconds rather than stalling there.
        if (Supernova_time_total <= 0.0f || Supernova_stage != SUPERNOVA_STAGE_COUNTING ||
            Supernova_time_left > 0.0f) {
            return;
        }
        state = SUPERNOVA_HIT;
    }

    const float dt = frametime;
    Supernova_time_left -= dt;
    const float t = Supernova_time_left;

    // The test is a threshold, so a 10-second countdown gives this warning on its first frame. The
    // flag keeps it from sounding again on later frames.
    if (t <= 15.0f && !Supernova_warned_15) {
        play_warning(SUPERNOVA_SND_WARNING_15);
        Supernova_warned_15 = true;
    }
    if (t <= 5.0f && !Supernova_warned_5) {
        play_warning(SUPERNOVA_SND_WARNING_5);
        Supernova_warned_5 = true;
    }

    switch (state) {
    case SUPERNOVA_STARTED:
        // The frame that crosses the five-second mark clears the sky of
        // particles before the fire starts.
        if (t >= 3.0f && t < 5.0f) {
            particle_kill_all();
        }
        break;
    case SUPERNOVA_CLOSE:
    case SUPERNOVA_HIT:
    case SUPERNOVA_TOAST:
        supernova_do_particles();
        break;
    default:
        break;
    }

    if (t < 0.0f) {
        // Runs on every frame after zero, so a finished stage is set back here and restored below
        // in the same frame, as Supernova_since_zero has already reached 1.
        Supernova_stage = SUPERNOVA_STAGE_TIME_UP;
        Supernova_since_zero += dt;
        if (Supernova_since_zero >= 1.0f) {
            if (!Supernova_popup_shown) {
                if (game_is_campaign_mode() && Campaign_end_after_supernova) {
                    gameseq_post_event(GS_EVENT_EMD_CAMPAIGN);
                } else {
                    popupdead_start();
                }
                Supernova_popup_shown = true;
            }
            Supernova_stage = SUPERNOVA_STAGE_FINISHED;
        }
    }

    update_status();
}

bool supernova_camera_cut()
{
    return Supernova_active && Supernova_time_total > 0.0f && Supernova_time_left <= SUPERNOVA_CAMERA_TIME;
}

void supernova_get_eye(vec3d *eye_pos, matrix *eye_orient)
{
    const float t = Supernova_time_left;
    // 0 at five seconds, 0.6 at two, and above 1 after zero. With the default factor of 0.45, two
    // seconds left shakes by 0.27.
    const float k = 1.0f - t / SUPERNOVA_CAMERA_TIME;

    const vec3d toward_sun = sun_direction();
    matrix sun_frame;
    matrix_from_vectors(&sun_frame, &toward_sun, nullptr, nullptr);

    const vec3d player_pos = player_obj ? player_obj->pos : vmd_zero_vector;
    Supernova_camera_pos = player_pos;
    // The sun frame's right and up axes are perpendicular to the sun direction, so the eye's place
    // depends on the sun and not on which way the ship points: by default 25 to the side and 30
    // up.
    vec3d_add_scaled(&Supernova_camera_pos, &sun_frame.rvec, Supernova_camera_distance);
    vec3d_add_scaled(&Supernova_camera_pos, &sun_frame.uvec, 30.0f);
    *eye_pos = Supernova_camera_pos;

    if (t >= SUPERNOVA_LOOK_TIME) {
        vec3d target;
        vec3d_scale_add(&target, &player_pos, &toward_sun, Supernova_look_distance);
        vec3d back;
        vec3d_normalized_dir(&back, &player_pos, &target);
        // Slides the look target from the sun side back to the ship. At the default distance it is
        // 300 units out at t = 5, has come back 150 at t = 4, and all 300 at t = 3, onto the ship
        // itself.
        vec3d_add_scaled(&target, &back, (SUPERNOVA_CAMERA_TIME - t) * 0.5f * Supernova_look_distance);
        vec3d look;
        vec3d_normalized_dir(&look, &target, eye_pos);
        matrix_from_vectors(&Supernova_camera_orient, &look, nullptr, nullptr);
    }

    *eye_orient = Supernova_camera_orient;
    // Shakes the caller's copy only. Shaking the stored orientation would pile up the random turns
    // in the last three seconds, when it is no longer rebuilt.
    supernova_shake(eye_orient, k * Supernova_shake_factor);
}

CONSOLE_COMMAND(sn_part, nullptr)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        // A burst already timed keeps its old delay; the new one counts from that burst on.
        Supernova_particle_ms = console_arg_int;
    }
}

CONSOLE_COMMAND(sn_shud, nullptr)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Supernova_shake_factor = console_arg_float;
    }
}

CONSOLE_COMMAND(sn_dist, nullptr)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        // The way back is scaled by the same distance, so the look still reaches the ship at three
        // seconds.
        Supernova_look_distance = console_arg_float;
    }
}

CONSOLE_COMMAND(sn_cam_dist, nullptr)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        // Changes the sideways offset only; the 30 units along the up axis are fixed.
        Supernova_camera_distance = console_arg_float;
    }
}
