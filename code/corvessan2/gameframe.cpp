// The flight frame: controls, simulation and rendering in their fixed order,
// the eye of every view mode, and the view effects (shake, flashes, sun
// glare, letterbox, fade) of the main game file.

#include "corvessan2/corvessan2.h"
#include "corvessan2/gameframe_internal.h"

#include "ai/ai.h"
#include "anim/animplay.h"
#include "asteroid/asteroid.h"
#include "autopilot/autopilot.h"
#include "bmpman/bmpman.h"
#include "camera/camera.h"
#include "cmdline/cmdline.h"
#include "controlconfig/controlsconfig.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "io/joy.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "jumpnode/jumpnode.h"
#include "lighting/lighting.h"
#include "math/floating.h"
#include "math/fvi.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "missionui/redalert.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_respawn.h"
#include "network/stand_server.h"
#include "object/object.h"
#include "object/objectsnd.h"
#include "observer/observer.h"
#include "particle/particle.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "popup/popupdead.h"
#include "radar/radar.h"
#include "render/3d.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "sexp/sexp.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "sound/sound.h"
#include "starfield/starfield.h"
#include "supernova/supernova.h"
#include "weapon/beam.h"
#include "weapon/emp.h"
#include "weapon/shockwave.h"
#include "weapon/ssm.h"
#include "weapon/trails.h"

#include <cmath>
#include <ctime>

// The span over which the light shake of a shudder fades in and out.
#define SHAKE_FADE_MS 1500.0f

// Runs one flight frame. game_do_frame sets the frame time and advances the mission clock, then
// game_frame reads the controls, steps the simulation, works out the eye, and draws the scene, HUD
// and full-screen effects before the flip. The bits of Viewer_mode choose the view;
// game_compute_view_eye turns them into a position and orientation and picks viewer_obj, which the
// drawing then uses. Flashes, shudders and jolts live in shared globals: small functions add to
// them during the simulation, and the view code later reads them and lets them die away. The
// simulation must come before the eye, which reads the positions it moves.
int Viewer_mode = 0;
int view_target = -1;
int Perspective_locked = 0;
int player_ai_controlled = 0;
// Goes straight to r3d_set_view_matrix for the scene and the 3D HUD. A change also counts as a
// camera cut in game_compute_view_eye.
float View_zoom = 0.75f;
// The share of the screen's area, not of its sides, that the scene fills. 100 or more means no
// clip, and anything under 5 is treated as 5.
int view_percent = 100;
// Zero only stops game_flash_update from drawing the flash; the flash levels still decay, so no
// old flash appears when it is turned back on.
int palette_flash = 1;
// Scales the glare target in two of the nebula cases of game_sun_glare_frame; the clear-space sum
// does not use it.
float glare_factor = 1.7f;
// -1 has every bit set, so all the toggles start switched on.
int Detail_toggles = -1;

int Cutscene_bar_flags = 0;
// A slide runs while this is below 1 and CUB_GRADUAL is set, so 1 is the resting value.
float Cutscene_bar_progress = 1.0f;
// Seconds a whole slide takes. It is a divisor in game_set_view_clip, so it must not be zero while
// a slide runs; it returns to 1 when the slide ends.
float Cutscene_bar_time = 1.0f;
// Height in pixels of each bar, top and bottom. game_set_view_clip writes it and
// game_draw_view_bars reads it; 0 draws nothing.
int View_bar_height = 0;

// Returns to FI_NONE when a fade finishes, but the alpha in Fade_tint stays, so a completed
// fade-out keeps covering the screen.
int Fade_type = FI_NONE;
// Seconds for alpha to cross its full 0..255 range. Zero or less holds the fade where it is.
float Fade_time = 1.0f;
tint Fade_tint = {};

// The three flash levels stay within -1..1 and lose 0.75 a second. A level of 1 adds 128 of 255 to
// its channel; a negative one takes away from the glare and big flash on that channel.
float Game_flash_red = 0.0f;
float Game_flash_green = 0.0f;
float Game_flash_blue = 0.0f;
float Sun_glare = 0.0f;
float Big_flash_intensity = 0.0f;
// Start time of the big flash, not its end; 0 means none has run.
int Big_flash_stamp = 0;
float Big_flash_brightness = 0.0f;

// End time of the running shudder. cockpit_view_shake treats values of 0 or less as no shudder and
// sets -1 once it has passed.
int Game_shudder_stamp = -1;
// The running shudder's length in ms and its intensity.
static int Game_shudder_ms = 0;
static float Game_shudder_intensity = 0.0f;

int game_level_started = 0;
// Moved by warp_camera_move while the player's control mode is nonzero, and used as the eye when
// VM_WARP_CHASE is set.
warp_camera_info Warp_camera = {{0.0f, 0.0f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
                                {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
death_camera_info Death_camera = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0};
// Copy of the wreck's velocity, refreshed each frame until the ship has blown up; from then on
// dead_player_eye uses it to keep the wreck gliding.
vec3d Dead_player_velocity = {1.0f, 1.0f, 1.0f};
int Viewing_other_notice = 0;
sound_env Game_sound_env = {3, 0.2f, 0.2f, 1.0f};
int Special_event_armed = 0;

// Shared with the level start, which clears them.
int Game_mp_self_destruct_done = 0;
// Once set, the environment map is not drawn again, except in subspace, where it is redrawn every
// frame.
int Game_envmap_rendered = 0;
// Holds either the handle of the mission's own map or the render target that was drawn into; -1
// while there is neither.
int Game_level_envmap = -1;

namespace {
// Game sounds this file plays.
const int SND_TRAINING_WAYPOINT = 5;
const int SND_SPECIAL_EVENT = 61;

// The death camera backs away from the wreck up to this distance, this fast.
const float DEATH_CAMERA_MAX_DIST = 50.0f;
const float DEATH_CAMERA_BACKOFF_RATE = 16.0f;
const float DEATH_CAMERA_DRIFT_SPEED = 25.0f;

// The warp-out camera changes course at these times (seconds).
const float WARP_CAMERA_TURN_TIME = 0.667f;
const float WARP_CAMERA_STOP_TIME = 3.0f;

// Must equal the rise plus the fall, here 1500 + 2500. A longer length would make the brightness
// negative at the end, a shorter one would cut the fall off with a jump.
const int BIG_FLASH_LENGTH_MS = 4000;
const int BIG_FLASH_RISE_MS = 1500;
const float BIG_FLASH_FALL_MS = 2500.0f;

// Ship class flags: the classes that self-destruct in a multiplayer sweep
// and the large classes of the hidden image effect.
const uint SWEEP_CLASS_FLAGS = SCF_SMALL_SHIP;
const uint LARGE_CLASS_FLAGS = SCF_BIG_SHIP;
// Ship flags of a ship on its way out.
const uint SHIP_LEAVING_FLAGS = SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY;
// The flags of the second netgame flag word.
const uint NG_FLAG2_NO_ARRIVALS = 0x8;
const uint NG_FLAG2_NO_MOVE = 0x2;
// The mission's time limit is shown at this position.
const int TIME_LIMIT_X = 5;
const int TIME_LIMIT_Y = 40;
// Sun glare: how fast the shown glare follows its target, per second.
const float SUN_GLARE_RATE = 6.0f;
// What a sun's glare adds to each channel of the screen flash (of 255) per
// unit of glare, and the most glare it counts: the flash covers the whole
// screen, so a full glare of 128 (or even 48) would turn black space grey
// far from the sun. Scaled rather than clipped, the glare still fades
// smoothly as the sun leaves the middle of the view, while black space
// stays nearly black and the HUD readable with the sun straight ahead.
const float SUN_GLARE_FLASH_SCALE = 24.0f;
const float SUN_GLARE_FLASH_MOST = 1.0f;

// Hidden image effect.
const float SPECIAL_EVENT_RANGE = 300.0f;
const float SPECIAL_EVENT_RANGE_LARGE = 3000.0f;
const int SPECIAL_EVENT_REPEAT_MS = 10000;
const float SPECIAL_EVENT_PAUSE = 1.2f;
const char *const SPECIAL_EVENT_IMAGES[2] = {"hidden01", "hidden02"};

// The network statistics are drawn over the scene (multiplayer only).
const int Show_net_stats = 1;

// The view jolt of this frame (heading, pitch).
float View_jolt_x = 0.0f;
float View_jolt_y = 0.0f;

// What the eye computation saw last frame.
int Last_viewer_mode = -1;
int Last_view_target = -1;
// The three remembered values start at -1, so the first eye computation finds a difference and
// treats the view as new.
float Last_view_zoom = -1.0f;
// Object the last view notice was about; -1 the player.
int Last_notice_target = -1;

float Sun_glare_target = 0.0f;

// The phases run in this order and return to SE_IDLE. A new trigger is accepted in SE_IDLE only,
// and the other phases are the ones that hold a loaded bitmap.
enum special_event_phase { SE_IDLE, SE_ENTER, SE_PAUSE, SE_LEAVE };
// A kill is first stored as pending with its place and size, then tested once the scene's view is
// set up; only a kill that passes moves the phase on and fills in the bitmap and motion fields.
struct special_event_info {
    int pending;
    vec3d pos;
    int large;
    int phase;
    // Loaded when the effect starts and released when the image has left or the level is reset; -1
    // when none is held.
    int bitmap;
    float x;
    float y;
    // Pixels per second, set to two image widths.
    float speed;
    // Seconds of real time still to wait in the centre.
    float pause_left;
    int last_shown;  // timestamp of the last showing, 0 never
};
special_event_info Special_event = {0, {0.0f, 0.0f, 0.0f}, 0, SE_IDLE, -1, 0.0f, 0.0f, 0.0f, 0.0f, 0};

// Both death states count as flight, so simulation, drawing and fades carry on while the player is
// dead.
bool is_flight_state(int state)
{
    return state == GS_STATE_GAME_PLAY || state == GS_STATE_DEATH_DIED || state == GS_STATE_DEATH_BLEW_UP;
}

// The range is tested before the slot is read, and a freed slot is refused. It cannot tell whether
// the slot has since been given to another object.
bool valid_objnum(int objnum)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE;
}

// With time compression locked, view effects follow the real clock rather than the scaled game
// clock.
float view_frame_time()
{
    return time_compression_locked ? flRealframetime : flFrametime;
}

// The orientation looking from eye at target, with up as its up when given.
void look_at(matrix *orient, const vec3d *eye, const vec3d *target, const vec3d *up)
{
    vec3d dir;
    vec3d_sub(&dir, target, eye);
    // With the eye on top of the target there is no direction to look in, so orient is left as it
    // was; callers must therefore pass in a usable matrix. The limit is on the squared distance,
    // so it means about one millionth of a unit.
    if (vec3d_mag_squared(&dir) < 1e-12f) {
        return;
    }
    matrix_from_vectors(orient, &dir, up, nullptr);
}

void apply_view_angles(matrix *orient, const angles *a)
{
    if (a->p == 0.0f && a->b == 0.0f && a->h == 0.0f) {
        return;
    }
    matrix turn;
    matrix_from_angles(&turn, a);
    // The product goes into a temporary because orient is both an input and the result.
    matrix result;
    matrix_multiply(&result, orient, &turn);
    *orient = result;
}

// A uniform value in -1..1 from the common random source.
float rand_signed()
{
    return rand_float01() * 2.0f - 1.0f;
}

// ---------------------------------------------------------------- eye

void show_view_notice(int target)
{
    // Called every frame but speaks only on a change. The remembered target starts at -1, the
    // player, so a level that opens in the own-ship view shows no notice.
    if (target == Last_notice_target) {
        return;
    }
    Last_notice_target = target;

    if (target < 0) {
        Viewing_other_notice = 0;
        hud_set_timed_text(2.0f, "Viewing from self\n");
        return;
    }
    Viewing_other_notice = 1;
    const object *obj = &obj_array[target];
    const char *from = (Viewer_mode & VM_OTHER_SHIP) ? "from " : "";
    // An object of a type not listed here still sets Viewing_other_notice but puts up no text.
    if (obj->type == OBJ_SHIP) {
        hud_set_timed_text(2.0f, "Viewing %s%s\n", from, Ships[obj->instance].ship_name);
    } else if (obj->type == OBJ_JUMP_NODE) {
        hud_set_timed_text(2.0f, "Viewing %s%s\n", from, "jump node");
    } else if (obj->type == OBJ_OBSERVER) {
        hud_set_timed_text(2.0f, "Viewing from observer\n");
    }
}

// Supplies the eye while the player is dead. With a valid target it sits on the wreck and faces
// the target; otherwise a separate camera is placed once and then backs away. Without a player
// object the eye keeps the origin and identity that the caller set.
void dead_player_eye(vec3d *eye_pos, matrix *eye_orient)
{
    // Set before the caller reaches game_set_view_clip, so the letterbox appears in this same
    // frame.
    Viewer_mode |= VM_DEAD_VIEW;
    viewer_obj = nullptr;
    if (!player_obj) {
        return;
    }
    const float ft = flFrametime;

    if (Player_ai && valid_objnum(Player_ai->target_obj)) {
        // With a target the eye stays with the wreck and watches the target.
        *eye_pos = player_obj->pos;
        look_at(eye_orient, eye_pos, &obj_array[Player_ai->target_obj].pos, nullptr);
        return;
    }

    if (!Death_camera.placed) {
        // Start behind and above the wreck, drifting away from it.
        Death_camera.pos = player_obj->pos;
        // For a radius of 10 the camera starts 21 units behind and 10 above, about 23.3 units from
        // the wreck. The extra unit keeps it off the centre even when the radius is 0.
        vec3d_add_scaled(&Death_camera.pos, &player_obj->orient.fvec, -2.0f * player_obj->radius - 1.0f);
        vec3d_add_scaled(&Death_camera.pos, &player_obj->orient.uvec, player_obj->radius);
        // The drift points from the wreck to the camera and is fixed here, so later motion of the
        // wreck does not bend it.
        vec3d_normalized_dir(&Death_camera.drift, &Death_camera.pos, &player_obj->pos);
        Death_camera.placed = 1;
    }

    // Keep the camera on its line from the wreck, backing off to its distance.
    vec3d dir;
    // dir points from the wreck to the camera. At 30 units and a 0.1 s frame the distance becomes
    // 31.6. Past 50 units this step stops pushing, but the drift below still adds distance, so 50
    // is no hard limit.
    float dist = vec3d_normalized_dir(&dir, &Death_camera.pos, &player_obj->pos);
    if (dist < DEATH_CAMERA_MAX_DIST) {
        dist += DEATH_CAMERA_BACKOFF_RATE * ft;
    }
    vec3d_scale_add(&Death_camera.pos, &player_obj->pos, &dir, dist);

    // After the explosion the wreck's position is carried on from here with the saved velocity,
    // which shrinks to 0.99 of itself each frame. The camera's drift follows that speed, up to 25
    // units a second, so both slow down together.
    if (game_is_player_blown_up()) {
        vec3d_scale(&Dead_player_velocity, 0.99f);
        vec3d_add_scaled(&player_obj->pos, &Dead_player_velocity, ft);
        float speed = vec3d_mag(&Dead_player_velocity);
        if (speed > DEATH_CAMERA_DRIFT_SPEED) {
            speed = DEATH_CAMERA_DRIFT_SPEED;
        }
        vec3d_add_scaled(&Death_camera.pos, &Death_camera.drift, speed * ft);
    } else {
        vec3d_add_scaled(&Death_camera.pos, &Death_camera.drift, DEATH_CAMERA_DRIFT_SPEED * ft);
        // While the ship is still dying the external and chase bits are dropped, and the velocity
        // is saved so the later glide starts at the wreck's last speed.
        Viewer_mode &= ~(VM_EXTERNAL | VM_CHASE);
        Dead_player_velocity = player_obj->phys_info.vel;
    }

    *eye_pos = Death_camera.pos;
    look_at(eye_orient, eye_pos, &player_obj->pos, nullptr);
}

// The fade of a shake: 0 at its start, 0.5 half way through span, 0 again
// at the end of span (and after it: a long shake does not swing back up).
float shake_fade(float elapsed_ms, float span_ms)
{
    // With a span of 1500, 300 ms gives 0.2, 750 gives the peak of 0.5, 1500 gives 0, and 3000
    // gives -1, which becomes 0. The span must not be zero; cockpit_view_shake passes a constant
    // or a length it has already checked to be positive.
    const float k = 0.5f - fabsf(0.5f - elapsed_ms / span_ms);
    return k > 0.0f ? k : 0.0f;
}

// The cockpit shake: the light shake of a running shudder, the ship's engine
// wash, the shudder's own shake by its intensity, and this frame's jolt.
void cockpit_view_shake(matrix *eye_orient)
{
    angles tangles = {0.0f, 0.0f, 0.0f};

    bool shuddering = false;
    float elapsed = 0.0f;
    // The length is tested as well because it is a divisor in the shudder's own fade further down.
    if (Game_shudder_stamp > 0 && Game_shudder_ms > 0) {
        if (timestamp_passed(Game_shudder_stamp)) {
            Game_shudder_stamp = -1;
        } else {
            shuddering = true;
            // Length minus time left: a 2000 ms shudder with 1500 ms to go has run for 500 ms.
            elapsed = (float)(Game_shudder_ms - timestamp_until(Game_shudder_stamp));
        }
    }

    // The fade peaks at 0.5 after 750 ms, so this part turns the view by at most 0.0175 radians,
    // about one degree, each way.
    if (shuddering) {
        // The light shake fades over a fixed 1.5 s whatever the duration.
        const float k = 0.035f * shake_fade(elapsed, SHAKE_FADE_MS);
        tangles.p += rand_signed() * k;
        tangles.h += rand_signed() * k;
    }

    const ship *shipp = ship_of_object(player_obj);
    if (shipp && shipp->wash_intensity > 0.0f) {
        const float k = 0.07f * shipp->wash_intensity;
        tangles.p += rand_signed() * k;
        tangles.h += rand_signed() * k;
        // The stick gets the light shake and the wash summed so far. The shudder's own shake is
        // added after this call, and game_whack_view sends jolts to the stick itself.
        joy_ff_view_shake(tangles.h, tangles.p);
    }

    if (shuddering) {
        // An intensity of 100 gives at most 0.25 radians each way, reached half way through the
        // shudder's whole length.
        const float k = Game_shudder_intensity / 200.0f * shake_fade(elapsed, (float)Game_shudder_ms);
        tangles.p += rand_signed() * k;
        tangles.h += rand_signed() * k;
    }

    tangles.h += View_jolt_x;
    tangles.p += View_jolt_y;

    apply_view_angles(eye_orient, &tangles);
}

void object_eye(vec3d *eye_pos, matrix *eye_orient, object *viewer)
{
    if (viewer->type == OBJ_OBSERVER) {
        observer_get_eye(eye_pos, eye_orient, viewer);
    } else if (viewer->type == OBJ_SHIP) {
        ship_get_eye(eye_pos, eye_orient, viewer);
    } else {
        *eye_pos = viewer->pos;
        *eye_orient = viewer->orient;
    }
}
}  // namespace

// Picks the frame's eye by fixed priority: a dead player, then the supernova's camera, then a free
// camera, then a view tied to an object. It also sets view_target and viewer_obj, which the
// drawing and the next simulation step rely on, so it must run before game_render_frame.
void game_compute_view_eye(vec3d *eye_pos, matrix *eye_orient)
{
    *eye_pos = vmd_zero_vector;
    *eye_orient = vmd_identity_matrix;

    // Worked out afresh each frame, so the view falls back to the player as soon as the target's
    // object is gone.
    view_target = -1;
    if ((Viewer_mode & VM_OTHER_SHIP) && Player_ai && valid_objnum(Player_ai->target_obj)) {
        view_target = Player_ai->target_obj;
    }

    // A jump of the camera leaves the nebula and starfield with state that belongs to the old
    // view. Bits that dead_player_eye changes further down are noticed here on the next frame.
    if (Viewer_mode != Last_viewer_mode || view_target != Last_view_target || View_zoom != Last_view_zoom) {
        neb2_mark_for_regen();
        starfield_camera_cut();
        Last_viewer_mode = Viewer_mode;
        Last_view_target = view_target;
        Last_view_zoom = View_zoom;
    }

    show_view_notice(view_target);

    if (Viewer_mode & VM_LOOK_DIRECTIONS) {
        view_direction_name_show();
    }

    const bool dead = game_is_player_dead();
    if (!dead) {
        Death_camera.placed = 0;  // the next death places it anew
    }

    bool shake = false;
    if (dead) {
        dead_player_eye(eye_pos, eye_orient);
    } else if (supernova_camera_cut()) {
        supernova_get_eye(eye_pos, eye_orient);
        viewer_obj = nullptr;
    } else if ((Viewer_mode & VM_FREECAMERA) && current_camera) {
        *eye_pos = current_camera->pos;
        *eye_orient = current_camera->orient;
        viewer_obj = nullptr;
        shake = supernova_get_state() == 5;
    } else {
        // The viewed target if there is one, otherwise the player's own object.
        viewer_obj = (view_target >= 0) ? &obj_array[view_target] : player_obj;
        // With nothing to look from, the eye stays at the origin with identity orientation, and
        // the nebula and clip setup below are skipped.
        if (!viewer_obj) {
            return;
        }
        object *viewer = viewer_obj;
        const float radius = viewer->radius;
        const bool own_ship = viewer == player_obj;

        // The first matching bit wins, so the warp chase overrides external, external overrides
        // chase, and chase overrides the top-down view. With none of them set the eye is the
        // object's own.
        if (Viewer_mode & VM_WARP_CHASE) {
            *eye_pos = Warp_camera.pos;
            look_at(eye_orient, eye_pos, &viewer->pos, &viewer->orient.uvec);
        } else if (Viewer_mode & VM_EXTERNAL) {
            matrix turn;
            matrix_from_angles(&turn, &external_camera_angles);
            matrix around;
            matrix_multiply(&around, &viewer->orient, &turn);
            // The eye lies along the turned forward axis, at two radii plus the chosen distance,
            // and looks back at the object. Radius 10 and distance 5 give 25 units; with zero
            // angles that is straight ahead of the nose.
            vec3d_scale_add(eye_pos, &viewer->pos, &around.fvec, 2.0f * radius + external_camera_distance);
            look_at(eye_orient, eye_pos, &viewer->pos, &viewer->orient.uvec);
            apply_view_angles(eye_orient, &free_look_angles);
        } else if (Viewer_mode & VM_CHASE) {
            // With radius 10 and no extra distance, the own ship is seen from 22.5 units back and
            // 6.25 up, another ship from 30 back and 7.5 up.
            const float back = (own_ship ? 2.25f : 3.0f) * radius + chase_camera_distance;
            const float up = (own_ship ? 0.625f : 0.75f) * radius;
            vec3d_scale_add(eye_pos, &viewer->pos, &viewer->orient.fvec, -back);
            vec3d_add_scaled(eye_pos, &viewer->orient.uvec, up);
            vec3d target = viewer->pos;
            // Aiming 1000 units ahead keeps the view nearly parallel to the own ship's nose;
            // another ship is held in the centre of the view instead.
            if (own_ship) {
                vec3d_add_scaled(&target, &viewer->orient.fvec, 1000.0f);
            }
            look_at(eye_orient, eye_pos, &target, &viewer->orient.uvec);
            apply_view_angles(eye_orient, &free_look_angles);
        } else if (Viewer_mode & VM_TOPDOWN) {
            // A quarter turn of pitch in world axes, so the top-down picture does not turn with
            // the ship.
            const angles down = {VM_PI / 2.0f, 0.0f, 0.0f};
            matrix_from_angles(eye_orient, &down);
            const ship *shipp = ship_of_object(viewer);
            // The class index is range-checked before the table is read, and an object that is not
            // a ship gets the default height below.
            const ship_class_info *sci = (shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES)
                ? &Ship_classes[shipp->ship_class]
                : nullptr;
            if (sci && sci->has_topdown_offset) {
                vec3d_add(eye_pos, &viewer->pos, &sci->topdown_offset);
            } else {
                *eye_pos = viewer->pos;
                eye_pos->y += 25.0f * radius;
            }
        } else {
            object_eye(eye_pos, eye_orient, viewer);
            shake = true;
        }
        // At this supernova stage outside views shake too; otherwise only the view from the object
        // itself does.
        if (supernova_get_state() == 5) {
            shake = true;
        }
    }

    if (shake) {
        cockpit_view_shake(eye_orient);
    }

    // Comes after the shake, so the nebula is set up with the same orientation the scene is drawn
    // with.
    neb2_render_setup(eye_pos, eye_orient);
    // The clip for the scene; the bars slide on once a frame, in the view
    // effects after the HUD.
    game_set_view_clip(0.0f);
}

// Returns the view state to what a new level expects, so that neither a view, a jolt nor a hidden
// image from the last level carries over.
void game_frame_level_reset()
{
    Last_viewer_mode = -1;
    Last_view_target = -1;
    Last_view_zoom = -1.0f;
    // -1 stands for the player, so the first own-ship view of the level is not announced.
    Last_notice_target = -1;
    Viewing_other_notice = 0;
    view_target = -1;
    Death_camera.placed = 0;
    Dead_player_velocity = {1.0f, 1.0f, 1.0f};
    View_jolt_x = 0.0f;
    View_jolt_y = 0.0f;
    Sun_glare_target = 0.0f;
    // The simulation hears and thins its effects from the eye; until the
    // level's first frame is drawn that is no camera of an earlier screen.
    r3d_reset_view();
    // The bitmap has to be released before the structure is overwritten, or its handle would be
    // lost.
    if (Special_event.bitmap >= 0) {
        bm_release(Special_event.bitmap);
    }
    Special_event = special_event_info{0, {0.0f, 0.0f, 0.0f}, 0, SE_IDLE, -1, 0.0f, 0.0f, 0.0f, 0.0f, 0};
}

// ---------------------------------------------------------------- flashes and glare

void game_flash_add(float red, float green, float blue)
{
    // The sum is limited, so repeated hits cannot pile up a flash that lasts longer than a full
    // one: 0.8 plus 0.5 gives 1.
    Game_flash_red = std::min(1.0f, std::max(-1.0f, Game_flash_red + red));
    Game_flash_green = std::min(1.0f, std::max(-1.0f, Game_flash_green + green));
    Game_flash_blue = std::min(1.0f, std::max(-1.0f, Game_flash_blue + blue));
}

void game_big_flash_start(float intensity)
{
    Big_flash_intensity = std::min(1.0f, std::max(0.0f, intensity));
    Big_flash_stamp = timestamp_now();
    if (Big_flash_stamp == 0) {
        Big_flash_stamp = 1;  // 0 means no big flash ran
    }
    Big_flash_brightness = 0.0f;
}

// A new shudder replaces the running one, length and intensity included; the two are not added.
void game_shudder_apply(int ms, float intensity)
{
    Game_shudder_stamp = timestamp(ms);
    Game_shudder_ms = ms;
    Game_shudder_intensity = intensity;
}

// Several jolts in one frame add up. They last for a single frame, because game_frame clears the
// sums before each simulation step.
void game_whack_view(float x, float y)
{
    View_jolt_x += x;
    View_jolt_y += y;
    joy_ff_view_shake(80.0f * x, 80.0f * y);
}

namespace {
// Moves a value towards zero without crossing it: 0.01 less 0.0125 gives 0, not a small negative.
// The amount must not be negative.
float decay_toward_zero(float value, float amount)
{
    if (value > 0.0f) {
        return std::max(0.0f, value - amount);
    }
    return std::min(0.0f, value + amount);
}

// Adds the three sources for one channel. A level of 0.5 gives 64, a glare of 1.5 counts as 1 and
// gives 24, a big flash of 0.25 gives 32, together 120. All three at full would be 280, hence the
// limit of 255.
int flash_channel(float accumulator)
{
    float value = accumulator * 128.0f;
    if (Sun_glare > 0.0f) {
        value += std::min(Sun_glare, SUN_GLARE_FLASH_MOST) * SUN_GLARE_FLASH_SCALE;
    }
    if (Big_flash_brightness > 0.0f) {
        value += Big_flash_brightness * 128.0f;
    }
    int v = (int)value;
    return std::min(255, std::max(0, v));
}
}  // namespace

void game_flash_update()
{
    // At this rate a full flash is gone after about 1.33 seconds.
    const float step = 0.75f * flFrametime;
    Game_flash_red = decay_toward_zero(Game_flash_red, step);
    Game_flash_green = decay_toward_zero(Game_flash_green, step);
    Game_flash_blue = decay_toward_zero(Game_flash_blue, step);

    Big_flash_brightness = 0.0f;
    if (Big_flash_stamp > 0) {
        // With intensity 0.8 the brightness is 0.4 at 750 ms, 0.8 at 1500 ms, 0.4 again at 2750 ms
        // and nears 0 at 4000 ms. Outside that span it keeps the 0 set above.
        const int elapsed = timestamp_now() - Big_flash_stamp;
        if (elapsed >= 0 && elapsed < BIG_FLASH_LENGTH_MS) {
            if (elapsed < BIG_FLASH_RISE_MS) {
                Big_flash_brightness = Big_flash_intensity * (float)elapsed / (float)BIG_FLASH_RISE_MS;
            } else {
                Big_flash_brightness =
                    Big_flash_intensity * (BIG_FLASH_FALL_MS - (float)(elapsed - BIG_FLASH_RISE_MS)) / BIG_FLASH_FALL_MS;
            }
        }
    }

    if (!palette_flash) {
        return;
    }
    const int r = flash_channel(Game_flash_red);
    const int g = flash_channel(Game_flash_green);
    const int b = flash_channel(Game_flash_blue);
    if ((r || g || b) && gr_screen.gf_flash) {
        gr_screen.gf_flash(r, g, b);
    }
}

// Works out the glare the view calls for and moves the shown glare towards it. It reads the
// current eye position and matrix, so the scene's view must already be set.
void game_sun_glare_frame(float frame_seconds)
{
    const int num_suns = starfield_count(1, 0);
    float target = 0.0f;

    if (num_suns > 0) {
        const int neb_kind = Neb2_render_mode;
        if (neb_kind >= 1 && neb_kind <= 5) {
            // The fog on the 0..5 scale of the glare rules: the fog that the
            // sun's light crosses to reach the eye, that of a point at the
            // far end of the fog along its direction (the fog at the eye
            // itself is always none, which would let the glare through the
            // cloud as through clear space).
            vec3d sun_dir = vmd_zero_vector;
            starfield_get_sun_direction(0, &sun_dir);
            vec3d through = r3d_eye_position;
            // Twice the fog's far distance plus one lies beyond the fog even when that distance is
            // 0.
            vec3d_add_scaled(&through, &sun_dir, 2.0f * Neb2_fog_far + 1.0f);
            const float fog = 5.0f * neb2_get_fog_amount_at(&through);
            if (num_suns == 1) {
                vec3d dir = vmd_zero_vector;
                starfield_get_sun_direction(0, &dir);
                const float dot = vec3d_dot(&dir, &r3d_eye_matrix.fvec);
                // Looking straight at the sun without fog and with a factor of 1.7 gives (1.0 +
                // 0.05) * 1.7 = 1.785; in full fog the first term halves, giving 0.935. A sun to
                // the side or behind gives 0.
                target = dot > 0.0f ? (dot * (0.5f + (1.0f - fog / 5.0f) * 0.5f) + 0.05f) * glare_factor : 0.0f;
            } else if (neb_kind == 4 || neb_kind == 5) {
                // The target is set relative to the shown glare, so it climbs by 2 a second up to
                // 2. That is slower than the general rate below, so this sets the pace.
                target = std::min(2.0f, frame_seconds * 2.0f + Sun_glare);
            } else {
                // Fog changes this only a little: 1 times the factor when clear, 0.9 times it in
                // full fog. The viewing direction plays no part.
                target = std::min(1.0f, (1.0f - fog / 5.0f) * 0.1f + 0.9f) * glare_factor;
            }
        } else {
            for (int i = 0; i < num_suns; i++) {
                if (!starfield_sun_has_glare(i)) {
                    continue;
                }
                vec3d dir = vmd_zero_vector;
                starfield_get_sun_direction(i, &dir);
                vertex v;
                // The test point lies 100000 units from the eye, so it moves along with the eye
                // and stands for a direction rather than a place.
                vec3d far_point = r3d_eye_position;
                vec3d_add_scaled(&far_point, &dir, 1.0e5f);
                if (r3d_rotate_vertex(&v, &far_point)) {
                    continue;  // not in view
                }
                // Ships and hull debris between the eye and the sun hide its
                // glare; the viewer's own ship never does.
                if (shipfx_sun_blocked(&r3d_eye_position, viewer_obj, i)) {
                    continue;
                }
                const float dot = vec3d_dot(&dir, &r3d_eye_matrix.fvec);
                // The high power makes the glare narrow: a dot product of 1 gives 1, 0.99 gives
                // about 0.65 and 0.9 only about 0.013. Visible suns add up.
                target += powf(dot * 0.5f + 0.5f, 85.0f);
            }
        }
    }

    Sun_glare_target = target;
    // A frame of 0.05 s allows a step of 0.3, so glare takes about a sixth of a second from 0 to
    // 1. The min and max below stop it overshooting.
    const float max_step = SUN_GLARE_RATE * frame_seconds;
    if (Sun_glare < target) {
        Sun_glare = std::min(target, Sun_glare + max_step);
    } else {
        Sun_glare = std::max(target, Sun_glare - max_step);
    }
}

// ---------------------------------------------------------------- view clip and fade

void game_set_view_clip(float frame_seconds)
{
    const int w = gr_screen.max_w;
    const int h = gr_screen.max_h;

    // A dead pilot and a supernova past its first stage watch through a
    // letterbox; the mission's cutscene bars slide in and out. The scene is
    // drawn whole on the full screen and the bars covered afterwards
    // (game_draw_view_bars), so the picture between them is the one a full
    // view would show there, sky included.
    int bar = 0;
    // The letterbox of a dead pilot or a supernova comes first, and a mission slide does not move
    // on meanwhile.
    if ((Viewer_mode & VM_DEAD_VIEW) || supernova_get_state() > 1) {
        bar = h / 4;
    } else if ((Cutscene_bar_flags & CUB_GRADUAL) && Cutscene_bar_progress < 1.0f) {
        // game_compute_view_eye passes 0 here, so only the call from the view effects moves the
        // slide. With a time of 2 s, a 0.05 s frame adds 0.025.
        Cutscene_bar_progress += frame_seconds / Cutscene_bar_time;
        if (Cutscene_bar_progress >= 1.0f) {
            Cutscene_bar_progress = 1.0f;
            Cutscene_bar_time = 1.0f;
        }
        if (Cutscene_bar_flags & CUB_CUTSCENE) {
            bar = (int)((float)(h / 8) * Cutscene_bar_progress);
        } else {
            bar = (int)((float)(h / 6) - (float)(h / 8) * Cutscene_bar_progress);
        }
    } else if (Cutscene_bar_flags & CUB_CUTSCENE) {
        bar = h / 6;
    }
    View_bar_height = bar;

    // With bars the whole screen stays open to drawing, because the bars are painted over the
    // finished scene.
    if (bar > 0 || view_percent >= 100) {
        gr_screen.gf_reset_clip();
        return;
    }
    const int p = std::max(5, view_percent);
    // The square root turns a share of the area into a share of each side. 64 percent gives sides
    // of 80 percent and a border of 20, so a screen 1024 wide loses about 102 pixels at each edge.
    const float border = 100.0f - sqrtf((float)p / 100.0f) * 100.0f;
    const int dx = (int)(border * (float)w / 200.0f);
    const int dy = (int)(border * (float)h / 200.0f);
    gr_screen.gf_set_clip(dx, dy, w - 2 * dx, h - 2 * dy, false);
}

void game_draw_view_bars()
{
    if (View_bar_height <= 0) {
        return;
    }
    const int w = gr_screen.max_w;
    const int h = gr_screen.max_h;
    // Half the height at most, so the two bars can meet but not overlap.
    const int bar = std::min(View_bar_height, h / 2);
    // Plain blending: under the additive mode the last effect may have left,
    // black would add nothing.
    gr_screen.gf_set_bitmap(-1, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_set_color(0, 0, 0);
    gr_draw_rect(0, 0, w, bar, false);
    gr_draw_rect(0, h - bar, w, bar, false);
}

void game_fade_frame(float frame_seconds)
{
    if (!is_flight_state(gameseq_get_state())) {
        return;
    }
    if (Fade_type != FI_NONE && Fade_time > 0.0f) {
        // The step is measured against the full range, whatever alpha the fade starts from: with a
        // time of 2 s, a 0.05 s frame changes alpha by 6.375. Crossing the end is pinned to
        // exactly 0 or 255.
        const float step = 255.0f / Fade_time * frame_seconds;
        if (Fade_type == FI_FADEIN) {
            Fade_tint.alpha -= step;
            if (Fade_tint.alpha <= 0.0f) {
                Fade_tint.alpha = 0.0f;
                Fade_type = FI_NONE;
            }
        } else if (Fade_type == FI_FADEOUT) {
            Fade_tint.alpha += step;
            if (Fade_tint.alpha >= 255.0f) {
                Fade_tint.alpha = 255.0f;
                Fade_type = FI_NONE;
            }
        }
    }
    // Runs even when no fade is active, which is what keeps the screen covered after a fade-out
    // has ended.
    if (gr_screen.gf_flash_alpha) {
        gr_screen.gf_flash_alpha((int)Fade_tint.red, (int)Fade_tint.green, (int)Fade_tint.blue,
                                           (int)Fade_tint.alpha);
    }
}

// Called once per drawn frame, after the HUD; it is the one place where bars and fades move on in
// time.
void game_view_effects_frame()
{
    const float ft = view_frame_time();
    game_set_view_clip(ft);
    game_fade_frame(ft);
}

// ---------------------------------------------------------------- hidden image effect

void game_special_event_trigger(object *objp, const void *hit_record)
{
    (void)hit_record;
    // One kill is held at a time. Any that come while one is pending or an image is showing are
    // dropped, not queued.
    if (!Special_event_armed || !objp || Special_event.phase != SE_IDLE || Special_event.pending) {
        return;
    }
    const ship *shipp = ship_of_object(objp);
    Special_event.pending = 1;
    // The position is copied, so the test in the scene does not need the object to exist any
    // longer.
    Special_event.pos = objp->pos;
    Special_event.large = shipp && (ship_get_class_flags(shipp) & LARGE_CLASS_FLAGS) ? 1 : 0;
}

namespace {
// In the scene: a stored kill that is on screen and close enough starts the
// effect.
void special_event_screen_test()
{
    if (!Special_event.pending) {
        return;
    }
    // Cleared before the tests, so a kill that is off screen or too far away is dropped instead of
    // waiting for the view to turn to it.
    Special_event.pending = 0;

    vertex v;
    if (r3d_rotate_vertex(&v, &Special_event.pos)) {
        return;
    }
    const float range = Special_event.large ? SPECIAL_EVENT_RANGE_LARGE : SPECIAL_EVENT_RANGE;
    if (vec3d_dist(&Special_event.pos, &r3d_eye_position) > range) {
        return;
    }
    // The ten-second gap holds back small ships only; a large one needs just an idle effect. 0 in
    // last_shown lets the first showing through.
    if (!Special_event.large && Special_event.last_shown
        && timestamp_now() - Special_event.last_shown < SPECIAL_EVENT_REPEAT_MS) {
        return;
    }

    const int bitmap = bm_load(SPECIAL_EVENT_IMAGES[rand_counted() % 2]);
    if (bitmap < 0) {
        return;
    }
    int bw = 0;
    int bh = 0;
    if (bm_get_info(bitmap, &bw, &bh, nullptr, nullptr, nullptr) < 0 || bw <= 0) {
        return;
    }
    Special_event.bitmap = bitmap;
    // An image 256 wide moves at 512 pixels a second from -256, just off the left edge. On a
    // screen 1024 wide it reaches the centre, 384, after 1.25 s and needs as long again to leave.
    Special_event.speed = 2.0f * (float)bw;
    Special_event.x = -(float)bw;
    // An image taller than the screen would make the range negative; it is then placed at the top.
    Special_event.y = rand_float01() * (float)std::max(0, gr_screen.max_h - bh);
    Special_event.phase = SE_ENTER;
    Special_event.last_shown = timestamp_now();
    snd_play(&Snds[SND_SPECIAL_EVENT]);
}

// After the HUD: moves the image across, pauses it, and lets it leave.
void special_event_frame()
{
    if (Special_event.phase == SE_IDLE) {
        return;
    }
    int bw = 0;
    int bh = 0;
    bm_get_info(Special_event.bitmap, &bw, &bh, nullptr, nullptr, nullptr);
    // Real time, so the image keeps its pace under time compression.
    const float ft = flRealframetime;
    const float centre = ((float)gr_screen.max_w - (float)bw) / 2.0f;

    switch (Special_event.phase) {
    case SE_ENTER:
        Special_event.x += Special_event.speed * ft;
        // Set exactly to the centre, since a long frame can carry the image past it.
        if (Special_event.x >= centre) {
            Special_event.x = centre;
            Special_event.phase = SE_PAUSE;
            Special_event.pause_left = SPECIAL_EVENT_PAUSE;
        }
        break;
    case SE_PAUSE:
        Special_event.pause_left -= ft;
        if (Special_event.pause_left <= 0.0f) {
            Special_event.phase = SE_LEAVE;
        }
        break;
    case SE_LEAVE:
        Special_event.x += Special_event.speed * ft;
        // Only when its left edge has passed the right side of the screen is the image gone. The
        // return keeps the drawing below from using the released bitmap.
        if (Special_event.x >= (float)gr_screen.max_w) {
            Special_event.phase = SE_IDLE;
            bm_release(Special_event.bitmap);
            Special_event.bitmap = -1;
            return;
        }
        break;
    default:
        break;
    }

    if (gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Special_event.bitmap, 0, 0, 1.0f);
        gr_draw_bitmap((int)Special_event.x, (int)Special_event.y, false);
    }
}

// ---------------------------------------------------------------- render helpers

void draw_position_display(const vec3d *eye_pos, const matrix *eye_orient)
{
    if (!Cmdline_pos || !gr_screen.gf_string) {
        return;
    }
    hud_color_set_default();
    const int fh = gr_get_font_height();
    char text[128];
    snprintf(text, sizeof(text), "X:%f Y:%f Z:%f", eye_pos->x, eye_pos->y, eye_pos->z);
    gr_screen.gf_string(20, 100 - 2 * fh, text, true);
    angles a;
    angles_from_matrix(&a, eye_orient);
    // Converts radians to degrees, printing pitch, bank and heading in that order.
    snprintf(text, sizeof(text), "Xr:%f Yr:%f Zr:%f", a.p * 57.295776f, a.b * 57.295776f, a.h * 57.295776f);
    gr_screen.gf_string(20, 100 - fh, text, true);
}

void draw_mission_time_limit()
{
    // A negative limit means the mission has none, so nothing is shown.
    if (!game_is_multiplayer() || netgame.options.mission_time_limit < 0) {
        return;
    }
    fix left = netgame.options.mission_time_limit - mission_time;
    if (left < 0) {
        left = 0;
    }
    hud_color_set_default();
    char text[64];
    snprintf(text, sizeof(text), "Mission time remaining: %d seconds", f2i(left));
    if (gr_screen.gf_string) {
        gr_screen.gf_string(TIME_LIMIT_X, TIME_LIMIT_Y, text, true);
    }
}

void handle_player_death()
{
    if (!game_is_player_blown_up()) {
        return;
    }
    // A player whose ship was lost while warping out goes to the debriefing instead of getting the
    // death popup.
    if (game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_WARPING_OUT)) {
        gameseq_post_event(GS_EVENT_DEBRIEF);
    } else if (death_popup_timestamp != -1 && death_popup_timestamp != 0 && timestamp_passed(death_popup_timestamp)) {
        death_popup_timestamp = -1;
        popupdead_start();
    }
    // A second trigger for multiplayer that runs on the wall clock in whole seconds, so it fires
    // once the difference reaches 5. The popup may already be open from the branch above.
    if (game_is_multiplayer() && death_popup_wall_time != -1 && (int)time(nullptr) - death_popup_wall_time > 4) {
        if (!popupdead_is_active()) {
            popupdead_start();
        }
        death_popup_wall_time = -1;
    }
}

// Hands an object to the scripts under name; no object removes the name.
void set_hook_object(const char *name, object *obj)
{
    if (!obj) {
        script_remove_hook_var(&Script_host, name);
        return;
    }
    const script_object_ref handle = {obj, obj->signature};
    lua_object_data data;
    data.type_index = obj->type == OBJ_SHIP ? Lua_type_ship : Lua_type_object;
    data.data = &handle;
    data.size = (int)sizeof(handle);
    script_set_hook_var(&Script_host, name, data);
}

void standalone_frame_rate()
{
    static float ring[16];
    static float sum = 0.0f;
    static int index = -1;
    if (index == -1) {
        for (float &slot : ring) {
            slot = 0.0f;
        }
        sum = 0.0f;
        index = 0;
    }
    // Keeps a running sum of the last 16 frame times by taking out the oldest and adding the
    // newest. Sixteen frames of 0.05 s sum to 0.8, which gives 20 frames a second.
    sum = sum - ring[index] + flRealframetime;
    ring[index] = flRealframetime;
    index = (index + 1) % 16;
    float fps = 30.0f;
    if (sum != 0.0f) {
        fps = (float)(game_frame_count <= 15 ? game_frame_count : 16) / sum;
    }
    standalone_show_framerate(fps);
    game_frame_count++;
}
}  // namespace

// ---------------------------------------------------------------- the frame

void game_do_frame()
{
    // Must come first, since the mission clock and the steps of game_frame depend on the frame
    // time set here.
    game_set_frametime(GS_STATE_GAME_PLAY);
    game_advance_mission_time();
    if (game_is_standalone()) {
        standalone_show_mission_time(f2fl(mission_time));
    }
    // The mouse is captured only while the frame itself runs, and released again before control
    // returns to the caller.
    if (gameseq_get_state() == GS_STATE_GAME_PLAY && mouse_flight) {
        mouse_capture = 1;
        game_frame(0);
        mouse_capture = 0;
    } else {
        game_frame(0);
        mouse_capture = 0;
    }
}

void game_frame(int paused)
{
    timer_frame_begin();

    const int state = gameseq_get_state();
    const bool flight = is_flight_state(state);
    const bool standalone = game_is_standalone();

    // A paused frame skips controls and simulation but still draws, so the lights have to be reset
    // here as well.
    if (paused) {
        light_reset();
    } else {
        // Controls, messages and drawing wait until the mission clock has passed its start time.
        if (mission_time > Mission_info.start_time) {
            mission_not_started = 0;
        }
        if (!standalone) {
            radar_frame_start();
        }
        shield_hit_frame_start();

        if (!mission_not_started && flight && !standalone) {
            // An open popup keeps the keys from flying the ship.
            if (!popup_active() && !popupdead_is_active()) {
                key_controls_frame();
                player_warp_out_request(player_obj, flFrametime);
            }
            // Clients send after reading the keys, so the message can carry this frame's input.
            if (game_is_multiplayer() && !multi_is_server() && !multi_is_observer()) {
                multi_send_control_actions();
            }
        }

        // Cleared before the simulation, whose hits add jolts, and read afterwards by the eye.
        // Clearing them after the simulation would lose them unseen.
        View_jolt_x = 0.0f;
        View_jolt_y = 0.0f;
        light_reset();
        if (game_is_multiplayer() && netgame.state == NETGAME_STATE_FROZEN) {
            return;
        }
        game_simulation_frame();
        // Outside the flight states the world is simulated but nothing is drawn.
        if (!flight) {
            return;
        }
    }

    if (!mission_not_started) {
        if (standalone) {
            standalone_frame_rate();
        } else {
            gr_screen.gf_reset_clip();
            gr_screen.gf_clear();

            vec3d eye_pos = vmd_zero_vector;
            matrix eye_orient = vmd_identity_matrix;
            set_hook_object("plr", player_obj);
            game_compute_view_eye(&eye_pos, &eye_orient);
            // Can be set only now, because game_compute_view_eye has just chosen viewer_obj.
            set_hook_object("slf", viewer_obj);

            game_render_frame(&eye_pos, &eye_orient);
            // The mission's subtitles lie over the scene, under the HUD.
            subtitles_draw_all(flFrametime);

            if (game_is_multiplayer() && local_net_player) {
                local_net_player->eye_pos = eye_pos;
                local_net_player->eye_orient = eye_orient;
            }

            script_hook *hud_hook = &Script_global_hooks[SCRIPT_HOOK_HUD];
            script_run_hook(&Script_host, hud_hook);
            // A script's override stops all the HUD passes guarded by this flag, here and further
            // down the frame.
            const bool hud_drawn = !script_run_override(&Script_host, hud_hook);
            if (hud_drawn) {
                hud_draw_target_monitor_pass();
                hud_radar_pass();
            }

            if (!multi_is_observer()) {
                hud_talking_head_frame();
                anim_render_all(0, flFrametime);
            }

            handle_player_death();

            gr_screen.gf_reset_clip();
            game_frame_rate_meter();
            control_config_frame_reset();
            draw_position_display(&eye_pos, &eye_orient);
            draw_mission_time_limit();

            if (hud_drawn) {
                // The flat HUD disappears once the supernova is past its second stage.
                if (supernova_get_state() <= 2 && (Detail_toggles & DETAIL_TOGGLE_HUD)) {
                    hud_draw_2d(flFrametime);
                    gr_screen.gf_reset_clip();
                }
                game_render_hud_3d(&eye_pos, &eye_orient);
            }

            gr_screen.gf_reset_clip();
            // Drawn after the HUD, so a fade covers it too. The hidden image and the death popup
            // follow and stay visible over the fade.
            game_view_effects_frame();
            special_event_frame();
            game_process_death_popup();
            timer_frame_end();
            if (!popup_running()) {
                gr_flip();
            }
        }
    }

    game_track_player_status();
    asteroid_throw_frame(flFrametime);
    lightning_storm_frame();
}

// ---------------------------------------------------------------- simulation

namespace {
void warp_camera_move()
{
    const float ft = flFrametime;
    float *vel[3] = {&Warp_camera.vel.x, &Warp_camera.vel.y, &Warp_camera.vel.z};
    const float desired[3] = {Warp_camera.desired_vel.x, Warp_camera.desired_vel.y, Warp_camera.desired_vel.z};
    float *pos[3] = {&Warp_camera.pos.x, &Warp_camera.pos.y, &Warp_camera.pos.z};
    // Each axis approaches its wanted velocity separately, with the same damping time; dist is the
    // way covered during the frame.
    for (int i = 0; i < 3; i++) {
        float new_vel = *vel[i];
        float dist = 0.0f;
        physics_damped_approach(Warp_camera.damp_time, desired[i], *vel[i], ft, &new_vel, &dist);
        *vel[i] = new_vel;
        *pos[i] += dist;
    }

    const float before = Warp_camera.clock;
    Warp_camera.clock += ft;
    // Comparing the clock before and after the step makes this happen exactly once, whatever the
    // frame length: 0.65 plus 0.05 gives 0.70 and crosses 0.667.
    if (before < WARP_CAMERA_TURN_TIME && Warp_camera.clock >= WARP_CAMERA_TURN_TIME) {
        // A random angle picks a sideways direction around the camera's forward axis. The sideways
        // speed is 22 whatever the angle, with 4.739 forwards added.
        const float a = rand_float01() * 2.0f * VM_PI;
        vec3d d = vmd_zero_vector;
        vec3d_add_scaled(&d, &Warp_camera.orient.rvec, sinf(a) * 22.0f);
        vec3d_add_scaled(&d, &Warp_camera.orient.uvec, -cosf(a) * 22.0f);
        vec3d_add_scaled(&d, &Warp_camera.orient.fvec, 4.739f);
        Warp_camera.desired_vel = d;
    }
    // Only the wanted velocity becomes zero; the damping then brings the camera to a gradual stop.
    if (before < WARP_CAMERA_STOP_TIME && Warp_camera.clock >= WARP_CAMERA_STOP_TIME) {
        Warp_camera.desired_vel = vmd_zero_vector;
    }
}

// Once per mission on a dogfight server: the AI-flown small ships destroy
// themselves at 2 seconds.
void multi_self_destruct_sweep()
{
    if (Game_mp_self_destruct_done || mission_time < i2f(2)) {
        return;
    }
    // Set before the loop, so the sweep does not repeat on later frames even if it finds no ship.
    Game_mp_self_destruct_done = 1;
    for (ship_obj *so : ship_objs()) {
        object *obj = ship_obj_object(so);
        if (!obj) {
            continue;
        }
        ship *shipp = ship_of_object(obj);
        if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
            continue;
        }
        if (!(ship_get_class_flags(shipp) & SWEEP_CLASS_FLAGS)) {
            continue;
        }
        // Ships that belong to a network player are spared.
        if (multi_player_index_by_object(obj) >= 0) {
            continue;
        }
        ship_self_destruct(obj);
    }
}

// The first matching look bit decides, before any other mode is considered: a chase view looking
// left gives 1, a chase view alone gives 3, and no bits at all gives 0.
int viewer_physics_mode()
{
    if (Viewer_mode & VM_LOOK_UP) {
        return 4;
    }
    if (Viewer_mode & VM_LOOK_REAR) {
        return 3;
    }
    if (Viewer_mode & VM_LOOK_LEFT) {
        return 1;
    }
    if (Viewer_mode & VM_LOOK_RIGHT) {
        return 2;
    }
    return Viewer_mode ? 3 : 0;
}

bool local_player_observes()
{
    if (!local_net_player) {
        return false;
    }
    return (local_net_player->flags & NPF_OBSERVER) || (player_obj && player_obj->type == OBJ_OBSERVER);
}

void ai_of_player_ships()
{
    if (multi_is_server()) {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_player *np = &net_players[i];
            // The server's own player is left out because the block after the loop handles it;
            // otherwise its ship would be stepped twice in a frame.
            if (!(np->flags & NPF_CONNECTED) || np == local_net_player || (np->flags & NPF_SKIP_PLAYER_AI)) {
                continue;
            }
            if (np->objnum < 0 || np->objnum >= MAX_OBJECTS) {
                continue;
            }
            object *obj = &obj_array[np->objnum];
            ship *shipp = ship_of_object(obj);
            // Ships that are dying or departing are not rearmed, and the index is checked before
            // Ai_info is read.
            if (!shipp || (shipp->flags & SHIP_LEAVING_FLAGS) || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
                continue;
            }
            ai_rearm_frame(obj, &Ai_info[shipp->ai_index], flFrametime);
        }
    }

    ship *player_ship = ship_of_object(player_obj);
    if (player_ship && !game_is_standalone() && !(player_ship->flags & SHIP_HIDDEN_FROM_SENSORS) && player_ship->ai_index >= 0
        && player_ship->ai_index < MAX_AI_INFO) {
        ai_rearm_frame(player_obj, &Ai_info[player_ship->ai_index], flFrametime);
    }
}
}  // namespace

// Moves the world on by one frame. Supernova stage 5 ends it early, and the middle part differs
// for single player, server and client.
void game_simulation_frame()
{
    if (Player && Player->control_mode != 0) {
        warp_camera_move();
    }

    // With compression locked, cameras move by real time while the world keeps to game time.
    cameras_step_all(time_compression_locked ? flRealframetime : flFrametime);

    if (multi_is_server() && (netgame.type_flags & NG_TYPE_DOGFIGHT)) {
        multi_self_destruct_sweep();
    }

    awacs_process();
    autopilot_frame();

    if (!game_is_multiplayer() && Player) {
        // The count falls by 40 a second and stops at 0, so 100 points are forgotten after 2.5
        // seconds.
        Player->friendly_fire_recent -= 20.0f * 2.0f * flFrametime;
        if (Player->friendly_fire_recent < 0.0f) {
            Player->friendly_fire_recent = 0.0f;
        }
    }

    supernova_process(flFrametime);
    // From stage 5 on, objects, goals, messages, sound and the scripts' simulation hook all stand
    // still.
    if (supernova_get_state() > 4) {
        return;
    }

    ship_process_fighter_beams();

    physics_watch_for_viewer(viewer_obj ? &viewer_obj->phys_info : nullptr, viewer_physics_mode());

    if (!game_is_multiplayer()) {
        // Arrivals come before the move, so a new ship moves in the frame it appears; goals are
        // judged on the positions after it.
        mission_eval_arrivals_departures();
        obj_move_all(flFrametime);
        mission_goals_frame();
        mission_training_frame();
    } else if (multi_is_server()) {
        // A server that is quitting stops arrivals, movement and goals but still runs the training
        // step.
        if (!multi_quit_pending()) {
            if (!(netgame.flags2 & NG_FLAG2_NO_ARRIVALS)) {
                mission_eval_arrivals_departures();
            }
            if (local_player_observes()) {
                obj_move_observer_player(flFrametime);
            }
            obj_move_all(flFrametime);
            mission_goals_frame();
        }
        mission_training_frame();
    } else {
        // A client decides neither arrivals nor goals itself; it takes in arriving ships and moves
        // objects.
        mission_training_frame();
        if (!multi_quit_pending() && !(netgame.flags2 & NG_FLAG2_NO_MOVE)) {
            multi_process_arriving_ships(flFrametime);
            if (local_player_observes()) {
                obj_move_observer_player(flFrametime);
            }
            obj_move_all(flFrametime);
        }
    }

    if (!mission_not_started) {
        message_queue_process();
    }
    message_maybe_distort();

    ai_of_player_ships();

    player_praise_check();
    player_all_alone_check();

    // A standalone server draws and plays nothing, so it skips the effects, HUD and sound.
    if (!game_is_standalone()) {
        emp_process_local(flFrametime);
        hud_frame_update();
        particle_move_all(flFrametime);
        trail_move_all(flFrametime);
        shipfx_fire_light_frame(flFrametime);
        shockwave_move_all(flFrametime);
        ssm_process();
        obj_snd_do_frame();
        const vec3d *vel = player_obj ? &player_obj->phys_info.vel : &vmd_zero_vector;
        const matrix *orient = player_obj ? &player_obj->orient : &vmd_identity_matrix;
        // The scene is drawn after the simulation, so this is the view position of the frame
        // before. game_frame_level_reset clears it so that the first frame does not hear from an
        // earlier screen.
        snd_update_listener(&r3d_view_position, vel, orient);
    }

    script_run_hook(&Script_host, &Script_global_hooks[SCRIPT_HOOK_SIMULATION]);
}

// ---------------------------------------------------------------- scene

namespace {
void set_projection_and_view(const vec3d *eye_pos, const matrix *eye_orient)
{
    if (gr_screen.gf_set_projection) {
        gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
    }
    if (gr_screen.gf_set_view) {
        gr_screen.gf_set_view(eye_pos, eye_orient);
    }
}

// Ends the two in the reverse of the order in which set_projection_and_view began them.
void end_projection_and_view()
{
    if (gr_screen.gf_end_view) {
        gr_screen.gf_end_view();
    }
    if (gr_screen.gf_end_projection) {
        gr_screen.gf_end_projection();
    }
}
}  // namespace

// Provides the map for reflections, either the mission's own image or a cube drawn from the
// starfield. It changes the current view and puts it back before returning.
void game_render_environment_map(const vec3d *eye_pos, const matrix *eye_orient)
{
    if (Cmdline_nohtl) {
        return;
    }
    if (!game_subspace_effect && Mission_info.envmap_name[0]) {
        // If the named image cannot be loaded, the cube is drawn instead.
        const int handle = bm_load(Mission_info.envmap_name);
        if (handle >= 0) {
            Game_level_envmap = handle;
            return;
        }
    }

    // Subspace is redrawn every frame and uses the dynamic target; the map for normal space is
    // drawn once into the static one.
    const int target = game_subspace_effect ? gr_screen.envmap_dynamic : gr_screen.envmap_static;
    if (target < 0 || !gr_screen.gf_bm_set_render_target) {
        return;
    }

    // One orientation per cube face: +x, -x, +y, -y, +z, -z. The up vectors of
    // the two vertical faces are mirrored between OpenGL and the others.
    const float up_sign = gr_screen.mode == GR_OPENGL ? 1.0f : -1.0f;
    const vec3d forwards[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const vec3d ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -up_sign}, {0, 0, up_sign}, {0, 1, 0}, {0, 1, 0}};
    for (int face = 0; face < 6; face++) {
        gr_screen.gf_bm_set_render_target(target, face);
        gr_screen.gf_clear();
        matrix face_orient;
        matrix_from_vectors(&face_orient, &forwards[face], &ups[face], nullptr);
        // A 90 degree view per face lets the six faces meet without gaps. Dividing by the field of
        // view at zoom 1 turns that angle into a zoom.
        r3d_set_view_matrix(eye_pos, &face_orient, (VM_PI / 2.0f) / R3D_FOV_AT_ZOOM_1);
        set_projection_and_view(eye_pos, &face_orient);
        starfield_draw(1, 0, 0, 0, 1, flFrametime);
        end_projection_and_view();
    }
    // Target -1 returns drawing to the screen. Without the view reset, the scene would be drawn
    // with the last face's orientation.
    gr_screen.gf_bm_set_render_target(-1, 0);
    r3d_set_view_matrix(eye_pos, eye_orient, View_zoom);
    Game_level_envmap = target;
}

void game_render_frame(const vec3d *eye_pos, const matrix *eye_orient)
{
    // Screen-facing bitmaps turn with the viewer's roll.
    r3d_set_view_roll(physics_viewer_roll);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(eye_pos, eye_orient, View_zoom);

    if (!multi_is_observer()) {
        hud_offsets_update(viewer_obj, (Viewer_mode & (VM_EXTERNAL | VM_CHASE)) ? 0 : 1);
    }
    if (game_is_multiplayer() && !multi_is_server()) {
        shield_hit_process_points();
    }
    // Comes before the scene's own projection and view are set, because drawing the cube sets and
    // ends its own for each face.
    if (Cmdline_env && (!Game_envmap_rendered || game_subspace_effect)) {
        game_render_environment_map(eye_pos, eye_orient);
        Game_envmap_rendered = 1;
    }
    if (!Cmdline_nohtl) {
        set_projection_and_view(eye_pos, eye_orient);
    }

    if (game_subspace_effect) {
        starfield_draw(0, 0, 0, 1, 0, flFrametime);
    } else {
        starfield_draw(1, 1, 1, 0, 0, flFrametime);
    }

    game_sun_glare_frame(flFrametime);

    bool render_viewer_last = false;
    // May ask for the viewer's own ship to be drawn last; the flag is acted on after the effects
    // below.
    obj_render_all(obj_render, &render_viewer_last);

    shield_hits_render_all(flFrametime);
    particle_render_all();
    beam_render_all(flFrametime);
    trail_render_all();
    lightning_render_all();
    neb2_render_poofs(flFrametime);

    // The suns' glows and lens flares lie over the scene.
    const int placed_suns = starfield_count(1, 0);
    for (int i = 0; i < placed_suns; i++) {
        starfield_draw_sun_glow(i);
    }

    // Clearing the depth buffer first puts the viewer's ship in front of everything already drawn,
    // however near that is.
    if (render_viewer_last && viewer_obj) {
        if (gr_screen.gf_zbuffer_clear) {
            gr_screen.gf_zbuffer_clear(true);
        }
        ship_render(viewer_obj);
    }

    if (!Cmdline_nohtl) {
        end_projection_and_view();
    }

    if (Show_net_stats) {
        multi_render_netstats();
    }
    // Needs the scene's view to place the kill on the screen, so it runs before the 3D frame ends.
    special_event_screen_test();
    r3d_end_frame(__FILE__, __LINE__);
    // The bars cover the finished scene, while the HUD, drawn later, can still lie over them.
    game_draw_view_bars();
}

void game_render_hud_3d(const vec3d *eye_pos, const matrix *eye_orient)
{
    r3d_start_frame(0, __FILE__, __LINE__);
    r3d_set_view_matrix(eye_pos, eye_orient, View_zoom);
    if (supernova_get_state() <= 2) {
        hud_late_3d_pass(flFrametime);
    }
    // Drawn after the 3D HUD, so the flash covers it as well.
    game_flash_update();
    r3d_end_frame(__FILE__, __LINE__);
}

// ---------------------------------------------------------------- death popup and player status

void game_process_death_popup()
{
    if (!popupdead_is_active()) {
        return;
    }
    const int choice = popupdead_frame();
    if (!game_is_multiplayer()) {
        switch (choice) {
        case 0: gameseq_post_event(GS_EVENT_ENTER_GAME); break;
        case 1: gameseq_post_event(GS_EVENT_END_GAME); break;
        case 2: gameseq_post_event(GS_EVENT_START_GAME); break;
        case 3:
            // After a red alert the campaign first steps back one mission, so the start event that
            // follows begins with the earlier one.
            if (red_alert_mission()) {
                mission_campaign_previous_mission();
            }
            gameseq_post_event(GS_EVENT_START_GAME);
            break;
        // Any other value means that no choice has been made yet; returning here leaves the popup
        // open for the next frame.
        default: return;
        }
    } else {
        switch (choice) {
        case 0:
            multi_respawn_request();
            event_music_player_respawn();
            break;
        case 1:
            multi_respawn_request_observer();
            event_music_player_respawn_as_observer();
            break;
        case 2: multi_request_quit(0, -1, -1, -1); break;
        default: return;
        }
    }
    popupdead_close();
}

// Records what training goals and mission conditions ask about over time: how long the speed has
// been in range, which waypoint was reached, and when target and lock last changed.
void game_track_player_status()
{
    if (!player_obj) {
        return;
    }

    training_context &tc = Training_context;
    if (tc.flags & TRAINING_CONTEXT_SPEED) {
        // The fraction is dropped, so 49.9 counts as 49 and misses a minimum of 50.
        const int speed = (int)player_obj->phys_info.fspeed;
        if (speed < tc.speed_min || speed > tc.speed_max) {
            tc.speed_in_range = 0;
        } else if (!tc.speed_in_range) {
            tc.speed_in_range = 1;
            tc.speed_since = timestamp_now();
        }
    }

    if ((tc.flags & TRAINING_CONTEXT_FLY_PATH) && tc.path >= 0 && tc.path < Num_waypoint_lists) {
        const waypoint_list &wl = Waypoint_lists[tc.path];
        const int count = std::min(wl.count, MAX_WAYPOINTS_PER_LIST);
        // After the last waypoint the goal equals the count, and this test then ends the tracking.
        if (tc.goal_waypoint >= 0 && tc.goal_waypoint < count) {
            for (int n = 0; n < count; n++) {
                // The search starts at the goal and wraps around: with 4 points and goal 2 it
                // tries 2, 3, 0, 1. The first one in reach is recorded, but only the goal itself
                // moves the goal on.
                const int i = (tc.goal_waypoint + n) % count;
                if (vec3d_dist(&player_obj->pos, &wl.waypoints[i]) <= tc.distance) {
                    tc.at_waypoint = i;
                    if (i == tc.goal_waypoint) {
                        tc.goal_waypoint++;
                        snd_play(&Snds[SND_TRAINING_WAYPOINT]);
                    }
                    break;
                }
            }
        }
    }

    if (Player_ai) {
        // The stamp is renewed when either the target or its subsystem changes, so it tells since
        // when the present pair has been held. The uninitialized value forces a first record.
        if (Sexp_player_target == SEXP_UNINITIALIZED || Sexp_player_target != Player_ai->target_obj
            || Sexp_player_target_subsys != Player_ai->target_subsys) {
            Sexp_player_target = Player_ai->target_obj;
            Sexp_player_target_subsys = Player_ai->target_subsys;
            Sexp_player_target_stamp = timestamp_now();
        }
        // The lock has its own stamp, renewed both when it is gained and when it is lost.
        if (Sexp_player_lock == SEXP_UNINITIALIZED || Sexp_player_lock != Player_ai->target_locked) {
            Sexp_player_lock = Player_ai->target_locked;
            Sexp_player_lock_stamp = timestamp_now();
        }
    }
}
