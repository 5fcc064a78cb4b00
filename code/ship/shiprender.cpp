// Drawing one ship object, and the manoeuvring-thruster batches of all ships.

#include "ship/shiprender.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "mission/missionparse.h"
#include "model/modelthrust.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "object/objectsnd.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "ship/shipfx.h"
#include "sound/sound.h"

#include <cmath>
#include <cstdlib>

// Turns the state of a ship object into draw calls. ship_render checks the object, chooses the
// projection, then sets shadow, arcs, thrusters, clip plane and insignia as shared renderer state
// before the weapon models and the hull are drawn, and resets much of it afterwards. Manoeuvring
// flames take a longer path: ship_render only collects them in this list, one batch per bitmap,
// and they appear when man_thrusters_render_all runs, so that call belongs after the ships of the
// frame. An entry with a negative bitmap is free for reuse.
std::vector<man_thruster_renderer> Man_thrusters;

// Next time the batch list is dropped; "at once" until the first frame.
static int Man_thruster_cleanout_stamp = 1;
#define MAN_THRUSTER_CLEANOUT_MS 10000

// Textured, perspective-correct, vertex colours, smooth, unlit 3-D quads.
#define MAN_THRUSTER_TMAP_FLAGS \
    (TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT | TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD | TMAP_HTL_3D_UNLIT)

// The cockpit view's own model is drawn with a near plane close to the eye.
#define SHIP_COCKPIT_NEAR_PLANE 0.05f
// Electrical arcs are drawn only while the eye is within this many radii.
#define SHIP_ARC_VIEW_RADII 50.0f
// Small ships deep in fog lock this detail level.
#define SHIP_FOG_DETAIL_LEVEL 2
// Compared with >=, so an amount of exactly 0.6 already locks the detail level.
#define SHIP_FOG_DETAIL_AMOUNT 0.6f

// ------------------------------------------------------------ batches

man_thruster_renderer *man_thruster_get_batch(int bitmap)
{
    // The whole list is searched for a match before a free entry is claimed. With entries {-1, 7},
    // a single pass asked for 7 would take the first entry and leave two batches for one bitmap.
    for (man_thruster_renderer &mtr : Man_thrusters) {
        if (mtr.bitmap == bitmap) {
            return &mtr;
        }
    }
    for (man_thruster_renderer &mtr : Man_thrusters) {
        if (mtr.bitmap < 0) {
            mtr.bitmap = bitmap;
            return &mtr;
        }
    }
    // Growing the vector may move its entries, so a pointer returned earlier is good only until
    // the next call. Callers fetch it, fill the batch and let it go.
    Man_thrusters.emplace_back();
    Man_thrusters.back().bitmap = bitmap;
    return &Man_thrusters.back();
}

void man_thrusters_render_all()
{
    for (man_thruster_renderer &mtr : Man_thrusters) {
        if (mtr.bitmap < 0) {
            continue;
        }
        // An entry can be claimed and still hold nothing to draw; it skips the draw but is
        // released below all the same.
        if (mtr.batch.n_to_render > 0) {
            gr_screen.gf_set_bitmap(mtr.bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
            geom_batcher_render(&mtr.batch, MAN_THRUSTER_TMAP_FLAGS);
        }
        // Releases the entry but keeps its batch, so the next frame can reuse it for whatever
        // bitmap comes first.
        mtr.bitmap = -1;
    }
    // Comes after the loop, when the waiting beams have been drawn. Dropping the list from time to
    // time keeps entries from a busy moment from staying for the rest of the level.
    if (timestamp_passed(Man_thruster_cleanout_stamp)) {
        man_thrusters_free();
        Man_thruster_cleanout_stamp = timestamp(MAN_THRUSTER_CLEANOUT_MS);
    }
}

void man_thrusters_free()
{
    // The batches are freed one by one while the entries still exist; after the clear, pointers
    // from man_thruster_get_batch are dead.
    for (man_thruster_renderer &mtr : Man_thrusters) {
        geom_batcher_free(&mtr.batch);
    }
    Man_thrusters.clear();
}

void man_thrusters_level_init()
{
    // Drops whatever the previous level left and puts the stamp back to its starting value, so no
    // cleanout time carries over between levels.
    man_thrusters_free();
    Man_thruster_cleanout_stamp = 1;
}

// ------------------------------------------------------------ thrusters

static float thruster_axis_strength(float value, float max_rate)
{
    // The sign is dropped because the caller has already matched the direction: -0.5 of a maximum
    // of 2 gives 0.25. A maximum of zero gives 0 instead of a division by zero. The result isn't
    // capped, so a wish of 3 against 2 gives 1.5 and a flame longer than its nominal length.
    return max_rate > 0.0f ? fabsf(value) / max_rate : 0.0f;
}

// How hard a manoeuvring thruster fires: the first of its uses that the
// object's desired rotation or (ship-frame) desired velocity asks for.
static float man_thruster_strength(const man_thruster *mtp, const object *objp)
{
    const physics_info *pi = &objp->phys_info;
    const vec3d &rot = pi->desired_rotvel;
    const int use = mtp->use_flags;
    // The sign of the component picks which use flag counts. Rotation is tested before sliding,
    // and the first match returns at once, so a thruster flagged for both pitch and slide follows
    // the pitch while one is wanted.
    if ((rot.x < 0.0f && (use & MT_PITCH_UP)) || (rot.x > 0.0f && (use & MT_PITCH_DOWN))) {
        return thruster_axis_strength(rot.x, pi->max_rotvel.x);
    }
    if ((rot.y < 0.0f && (use & MT_ROLL_RIGHT)) || (rot.y > 0.0f && (use & MT_ROLL_LEFT))) {
        return thruster_axis_strength(rot.y, pi->max_rotvel.y);
    }
    if ((rot.z < 0.0f && (use & MT_BANK_RIGHT)) || (rot.z > 0.0f && (use & MT_BANK_LEFT))) {
        return thruster_axis_strength(rot.z, pi->max_rotvel.z);
    }
    vec3d local;
    // The desired velocity is in world axes and the use flags are in ship axes. A ship facing
    // along world x that wants 30 along world x gets local.z = 30, and with a maximum of 60 its
    // forward thrusters fire at 0.5.
    vec3d_rotate(&local, &pi->desired_vel, &objp->orient);
    if ((local.x > 0.0f && (use & MT_SLIDE_RIGHT)) || (local.x < 0.0f && (use & MT_SLIDE_LEFT))) {
        return thruster_axis_strength(local.x, pi->max_vel.x);
    }
    if ((local.y > 0.0f && (use & MT_SLIDE_UP)) || (local.y < 0.0f && (use & MT_SLIDE_DOWN))) {
        return thruster_axis_strength(local.y, pi->max_vel.y);
    }
    if ((local.z > 0.0f && (use & MT_FORWARD)) || (local.z < 0.0f && (use & MT_REVERSE))) {
        return thruster_axis_strength(local.z, pi->max_vel.z);
    }
    return 0.0f;
}

static void model_point_to_world(vec3d *out, const vec3d *local, const object *objp)
{
    vec3d turned;
    // Turns the point from ship axes to world axes first, then moves it; adding the position first
    // would swing the ship's own position around the world origin.
    vec3d_unrotate(&turned, local, &objp->orient);
    vec3d_add(out, &turned, &objp->pos);
}

static bool game_sound_valid(int snd)
{
    // Also false while the sound table isn't loaded, so callers may index Snds straight after this
    // test.
    return Snds && snd >= 0 && snd < Num_game_sounds;
}

static void ship_render_man_thrusters(object *objp, ship *shipp, const ship_class_info *sip)
{
    const int objnum = OBJ_INDEX(objp);
    // The ship's per-thruster arrays are indexed with the same i as the class list, so the count
    // is capped at MAX_SHIP_MAN_THRUSTERS.
    const int count = sip->maneuver_thruster_count < MAX_SHIP_MAN_THRUSTERS ? sip->maneuver_thruster_count
                                                                            : MAX_SHIP_MAN_THRUSTERS;
    for (int i = 0; i < count; i++) {
        const man_thruster *mtp = &sip->maneuver_thrusters[i];
        const float strength = man_thruster_strength(mtp, objp);
        vec3d world_pos;
        model_point_to_world(&world_pos, &mtp->pos, objp);

        if (strength <= 0.0f) {
            // A start time other than 0 means the thruster fired on the last pass. Clearing it
            // here makes the shutdown run once: the loop slot is given up and the stop sound is
            // played a single time.
            if (shipp->thruster_start_time[i] != 0) {
                shipp->thruster_start_time[i] = 0;
                if (shipp->thruster_loop_sound[i] >= 0) {
                    obj_snd_delete_slot(objnum, shipp->thruster_loop_sound[i]);
                    shipp->thruster_loop_sound[i] = -1;
                }
                if (game_sound_valid(mtp->stop_snd)) {
                    snd_play_3d(&Snds[mtp->stop_snd], &world_pos, &r3d_eye_position, 0.0f, &objp->phys_info.vel);
                }
            }
            continue;
        }

        const int now = timestamp_now();
        if (shipp->thruster_start_time[i] == 0) {
            // Zero is the mark for an idle thruster, so a clock reading of 0 is stored as 1.
            // Otherwise the start sound would be played again on the next pass.
            shipp->thruster_start_time[i] = now != 0 ? now : 1;
            if (game_sound_valid(mtp->start_snd)) {
                snd_play_3d(&Snds[mtp->start_snd], &world_pos, &r3d_eye_position, 0.0f, &objp->phys_info.vel);
            }
        }
        const int on_ms = now - shipp->thruster_start_time[i];
        // The negative slot keeps the loop from being assigned twice. If obj_snd_assign gives back
        // a negative slot, the next pass tries again.
        if (game_sound_valid(mtp->loop_snd) && shipp->thruster_loop_sound[i] < 0) {
            // The loop takes over once the start sound has played.
            const bool start_done =
                !game_sound_valid(mtp->start_snd) || on_ms >= snd_get_duration(Snds[mtp->start_snd].id);
            if (start_done) {
                shipp->thruster_loop_sound[i] = obj_snd_assign(objnum, mtp->loop_snd, &mtp->pos, 0);
            }
        }

        // A thruster without a texture still has its sounds, which is why this test stands below
        // the sound code.
        if (mtp->tex_id < 0) {
            continue;
        }
        const float width = mtp->radius > 0.0f ? mtp->radius : 1.0f;
        // Strength scales only the length: a length of 4 at strength 0.5 reaches 2 units along the
        // normal, at full width. A length of 0 falls back to the width, and a negative one points
        // the flame against the normal.
        const float length = (mtp->length != 0.0f ? mtp->length : width) * strength;
        vec3d tip_local = mtp->pos;
        vec3d_add_scaled(&tip_local, &mtp->norm, length);
        vec3d start, end;
        model_point_to_world(&start, &mtp->pos, objp);
        model_point_to_world(&end, &tip_local, objp);

        int bitmap = mtp->tex_id;
        if (mtp->tex_nframes > 1) {
            // The animation runs from the moment of firing and wraps. After 1234 ms at 30 frames
            // per second, 37 frames have gone by, and with 8 frames in the texture 37 % 8 = 5 is
            // added to tex_id. Two thrusters on different frames therefore land in different
            // batches.
            const int frame = (int)((float)on_ms / 1000.0f * (float)mtp->tex_fps) % mtp->tex_nframes;
            bitmap += frame < 0 ? 0 : frame;
        }
        man_thruster_renderer *mtr = man_thruster_get_batch(bitmap);
        geom_batcher_grow(&mtr->batch, 1, 0);
        geom_batcher_add_beam(&mtr->batch, &start, &end, width, 1.0f);
    }
}

// Engine flames and glows of the model's thruster banks.
static void ship_set_thruster_state(object *objp, ship *shipp, const ship_class_info *sip, uint *render_flags)
{
    // Leaving here also leaves MRF_SHOW_THRUSTERS out of the flags, so the hull is drawn without
    // the engine flames.
    if ((shipp->thruster_bitmap < 0 && shipp->thruster_glow_bitmap < 0) || (shipp->flags & SHIP_DISABLED) ||
        ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE)) {
        return;
    }
    // Each axis flickers by up to 10% either way.
    float scale[3];
    const float thrust[3] = {objp->phys_info.side_thrust, objp->phys_info.vert_thrust,
                             objp->phys_info.forward_thrust};
    for (int i = 0; i < 3; i++) {
        // Each axis draws its own random factor between 0.9 and 1.1. Full thrust of 1.0 could
        // reach 1.1, so the value is cut back to the range -1 to 1; at full thrust the flicker can
        // only dim the flame.
        float v = thrust[i] * (0.9f + 0.2f * ((float)rand() / (float)RAND_MAX));
        if (v > 1.0f) {
            v = 1.0f;
        } else if (v < -1.0f) {
            v = -1.0f;
        }
        scale[i] = v;
    }
    model_thruster_secondary extra;
    extra.secondary_glow_bitmap = shipp->thruster_secondary_glow_bitmap;
    extra.tertiary_glow_bitmap = shipp->thruster_tertiary_glow_bitmap;
    extra.rotvel = &objp->phys_info.rotvel;
    extra.primary_radius_factor = sip->thruster01_radius_factor;
    extra.secondary_width_factor = sip->thruster02_radius_factor;
    extra.tertiary_radius_factor = sip->thruster03_radius_factor;
    extra.secondary_length_factor = sip->thruster_glow_length_factor;
    const bool afterburner = (objp->phys_info.flags & (PF_AFTERBURNER_ON | PF_BOOSTER_ON)) != 0;
    model_set_thruster_info(0, scale, shipp->thruster_bitmap, shipp->thruster_glow_bitmap, shipp->thruster_glow_noise,
                            afterburner, &extra);
    *render_flags |= MRF_SHOW_THRUSTERS;
}

// ------------------------------------------------------------ the rest

static bool wing_in_list(int wingnum, const int *list, int count)
{
    for (int i = 0; i < count; i++) {
        // Unused list entries may be negative, and they must not match a ship that has no wing.
        if (list[i] >= 0 && list[i] == wingnum) {
            return true;
        }
    }
    return false;
}

// The squad insignia the ship wears, -1 none.
static int ship_insignia_bitmap(const object *objp, const ship *shipp)
{
    if (game_is_multiplayer()) {
        // In multiplayer the insignia follows the pilot flying this object; wings aren't
        // consulted, and a ship without a connected pilot wears none.
        const int np = multi_player_index_by_object(objp);
        if (np >= 0 && np < MAX_NET_PLAYERS && (net_players[np].flags & NPF_CONNECTED) && net_players[np].pilot) {
            return net_players[np].pilot->squad_bitmap;
        }
        return -1;
    }
    const int wingnum = shipp->wingnum;
    if (wingnum < 0 || wingnum >= MAX_WINGS) {
        return -1;
    }
    // Ships of the starting and TVT wings wear the local player's squad insignia. This test comes
    // first, so a logo set on such a wing isn't used, even when there is no Player.
    if (wing_in_list(wingnum, Starting_wings, MAX_STARTING_WINGS) || wing_in_list(wingnum, TVT_wings, MAX_TVT_WINGS)) {
        return Player ? Player->squad_bitmap : -1;
    }
    // A wing logo applies only to wings the player isn't in. A player flying in a wing outside
    // both lists gets -1, whatever logo that wing has.
    const bool players_wing = Player_ship && Player_ship->wingnum == wingnum;
    if (!players_wing && Wings[wingnum].squad_logo_bitmap >= 0) {
        return Wings[wingnum].squad_logo_bitmap;
    }
    return -1;
}

// The cloak of the next model drawn; the model renderer ends it after each
// model, so every model of a cloaked ship sets it again.
static void ship_setup_cloak(ship *shipp)
{
    // Stage 2 passes the ship's own cloak alpha, stage 1 a fixed 255. In other stages nothing is
    // set and the model is drawn plainly.
    if (shipp->cloak_stage == 2) {
        model_setup_cloak(&shipp->cloak_tex_shift, 1, shipp->cloak_alpha);
    } else if (shipp->cloak_stage == 1) {
        model_setup_cloak(&shipp->cloak_tex_shift, 0, 255);
    }
}

// The weapon models on the ship's gun and missile points.
static void ship_render_weapon_models(object *objp, ship *shipp, const ship_class_info *sip, uint render_flags)
{
    loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm || !sip->draw_weapon_models) {
        return;
    }
    // The thruster state set up before this call describes the ship's engines, so the flag is
    // taken off for the weapon models.
    const uint flags = render_flags & ~MRF_SHOW_THRUSTERS;
    const ship_weapon *swp = &shipp->weapons;
    // From here on positions are in ship axes, which is why the models below are drawn with the
    // identity matrix at the raw bank points. The early return stands above this line, so each
    // start has its matching done.
    r3d_start_instance_matrix(&objp->pos, &objp->orient, true);
    for (int bank = 0; bank < swp->num_primary_banks && bank < MAX_SHIP_PRIMARY_BANKS; bank++) {
        const int weapon = swp->primary_bank_weapons[bank];
        if (weapon < 0 || weapon >= MAX_WEAPON_TYPES || !sip->draw_primary_models[bank] || bank >= pm->gun_bank_count) {
            continue;
        }
        const int wmodel = Weapon_classes[weapon].external_model_num;
        loaded_model *wpm = model_get_polymodel(wmodel);
        if (wmodel < 0 || !wpm) {
            continue;
        }
        const model_fire_bank *gb = &pm->gun_banks[bank];
        // The angle lives in the loaded weapon model, which other ships with the same weapon
        // share. It is set for this bank and put back to 0 after its slots, so that it doesn't
        // carry over to the next user.
        wpm->gun_rotation_angle = shipp->primary_rotate_angle[bank];
        for (int k = 0; k < gb->slot_count && k < MAX_MODEL_BANK_SLOTS; k++) {
            ship_setup_cloak(shipp);
            model_render(wmodel, &vmd_identity_matrix, &gb->points[k], flags);
        }
        wpm->gun_rotation_angle = 0.0f;
    }
    for (int bank = 0; bank < swp->num_secondary_banks && bank < MAX_SHIP_SECONDARY_BANKS; bank++) {
        const int weapon = swp->secondary_bank_weapons[bank];
        if (weapon < 0 || weapon >= MAX_WEAPON_TYPES || !sip->draw_secondary_models[bank] ||
            bank >= pm->missile_bank_count) {
            continue;
        }
        const int wmodel = Weapon_classes[weapon].external_model_num;
        if (wmodel < 0 || !model_get_polymodel(wmodel)) {
            continue;
        }
        const model_fire_bank *mb = &pm->missile_banks[bank];
        const float wradius = model_get_radius(wmodel);
        for (int k = 0; k < mb->slot_count && k < MAX_MODEL_BANK_SLOTS && k < MAX_SHIP_BANK_SLOTS; k++) {
            // The reload state is a fraction: 0 means an empty point, which draws nothing, and 1 a
            // missile fully in place.
            const float loaded = shipp->secondary_point_reload_pct[bank][k];
            if (loaded <= 0.0f) {
                continue;
            }
            // A missile still being reloaded sits back in its rail.
            vec3d at = mb->points[k];
            // With a radius of 4 and a quarter of the reload done, the missile sits 0.75 * 4 = 3
            // units behind its point.
            at.z -= (1.0f - loaded) * wradius;
            ship_setup_cloak(shipp);
            model_render(wmodel, &vmd_identity_matrix, &at, flags);
        }
    }
    r3d_done_instance(true);
}

static void ship_render_warp_anim(const object *objp, const ship *shipp, const ship_class_info *sip)
{
    if (shipp->warp_anim_bitmap < 0 || timestamp_passed(shipp->warp_end_time) ||
        !timestamp_is_set(shipp->warp_end_time)) {
        return;
    }
    float r = (shipp->flags & SHIP_DEPART_WARP) ? sip->warpout_radius : sip->warpin_radius;
    // A class without its own warp radius uses the radius of the ship's model.
    if (r <= 0.0f) {
        r = model_get_radius(shipp->model_num);
    }
    // The two ends lie r ahead of and r behind the ship's position, so the effect is 2r long and
    // centred on the ship.
    vec3d front = objp->pos;
    vec3d_add_scaled(&front, &objp->orient.fvec, r);
    vec3d back = objp->pos;
    vec3d_add_scaled(&back, &objp->orient.fvec, -r);

    const int duration = shipp->warp_end_time - shipp->warp_start_time;
    const int elapsed = timestamp_now() - shipp->warp_start_time;
    int frame = 0;
    if (duration > 0 && shipp->warp_anim_nframes > 0) {
        // Spreads the frames evenly over the warp: 500 ms into 2000 ms with 12 frames gives frame
        // 3. At the very end the formula would give 12, one past the last, hence the clamp.
        frame = (int)((float)elapsed / (float)duration * (float)shipp->warp_anim_nframes);
        if (frame < 0) {
            frame = 0;
        }
        if (frame > shipp->warp_anim_nframes - 1) {
            frame = shipp->warp_anim_nframes - 1;
        }
    }
    gr_screen.gf_set_bitmap(shipp->warp_anim_bitmap + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    const int saved = gr_screen.gf_zbuffer_get();
    // The depth buffer is switched off so that the hull, already drawn inside the rod, doesn't
    // hide it. The earlier mode is restored after the draw.
    gr_screen.gf_zbuffer_set(0);
    vertex templates[4];  // the rod reads one template per corner
    memset(templates, 0, sizeof(templates));
    r3d_draw_rod(&front, r, &back, r, templates, TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT | TMAP_HTL_3D_UNLIT);
    gr_screen.gf_zbuffer_set(saved);
}

static void ship_cockpit_projection(float z_near)
{
    // The view is ended before the projection and set again after it, because it is nested inside.
    // The eye stays the same; only the near plane changes.
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, z_near, gr_view_far);
    gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
}

static void ship_render_shield_hits(object *objp, ship *shipp)
{
    // Clearing the count makes a second call in the same frame do nothing. ship_render relies on
    // this, since it can call here for the viewer's ship and again at its end.
    if (shipp->shield_hits_this_frame > 0) {
        ship_shield_hits_create(objp);
        shipp->shield_hits_this_frame = 0;
    }
}

void ship_render(object *objp)
{
    ship *shipp = ship_of_object(objp);
    // The ship must also point back at this object; a stale link between the two draws nothing.
    if (!shipp || shipp->objnum != OBJ_INDEX(objp) || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];

    bool cockpit_projection = false;
    if (objp == viewer_obj) {
        if (ship_show_velocity_dot && objp == player_obj) {
            // Adding 3 units of the forward vector keeps a direction even at rest, when the dot
            // sits straight ahead. At 3 units of pure sideways speed it stands 45 degrees off the
            // nose. The distance is fixed at 20 units, so the dot shows direction, not speed.
            vec3d dir = objp->phys_info.vel;
            vec3d_add_scaled(&dir, &objp->orient.fvec, 3.0f);
            vec3d_normalize_quiet(&dir);
            vec3d dot = objp->pos;
            vec3d_add_scaled(&dot, &dir, 20.0f);
            gr_set_color(0, 128, 0);
            r3d_draw_sphere_at_point(&dot, 0.1f);
        }
        // Done before the cockpit test below, which may return without reaching the usual call at
        // the end.
        if (Show_shield_hits) {
            ship_render_shield_hits(objp, shipp);
        }
        // From the cockpit only a class that shows its own hull is drawn, on
        // a near plane close enough for the pilot's seat; seen from outside
        // the ship is drawn like any other.
        if (!(Viewer_mode & VM_OUTSIDE_VIEWS)) {
            if (!(sip->flags2 & SCF2_SHOW_SHIP)) {
                return;
            }
            if (!Cmdline_nohtl) {
                ship_cockpit_projection(SHIP_COCKPIT_NEAR_PLANE);
                // Remembered so that the normal near plane comes back after the hull; without
                // that, later drawing would keep the cockpit's projection.
                cockpit_projection = true;
            }
        }
    }

    dock_walk_info walk = {};
    dock_evaluate_tree(objp, &walk, ship_dock_group_warping_check);
    // The walk covers the whole docked group, so the ship found here may be a partner of this one.
    // Its flags and warp plane then decide how this ship is drawn. If nothing is found the zeroed
    // result stays null and the ship is drawn unclipped.
    const object *warp_objp = walk.results.objp_value;
    const ship *warp_shipp = warp_objp ? ship_of_object(warp_objp) : nullptr;

    // During the first arrival stage the hull, weapons and thrusters are skipped, while shield
    // hits and the warp animation below still run.
    if (!warp_shipp || !(warp_shipp->flags & SHIP_ARRIVING_STAGE_1)) {
        light_set_in_shadow(Ship_shadows && shipfx_in_ship_shadow(objp) ? 1 : 0);
        ship_set_model_instance(objp);

        if (vec3d_dist(&r3d_eye_position, &objp->pos) < SHIP_ARC_VIEW_RADII * objp->radius) {
            for (int i = 0; i < MAX_SHIP_ARCS; i++) {
                if (timestamp_is_set(shipp->arc_end_stamp[i])) {
                    model_submodel_add_arc(shipp->model_num, -1, &shipp->arc_ends[i][0], &shipp->arc_ends[i][1],
                                           shipp->arc_kind[i]);
                }
            }
        }

        // A ship breaking apart is drawn entirely by shipfx_render_split_ship, without the
        // thruster, cloak, fog and insignia steps of the other branch.
        if (shipp->large_ship_blowup_index >= 0) {
            shipfx_render_split_ship(objp);
        } else {
            uint render_flags = 0;
            ship_render_man_thrusters(objp, shipp, sip);
            ship_set_thruster_state(objp, shipp, sip, &render_flags);

            shipfx_fire_light_apply(objp, shipp);
            const bool clip = warp_shipp && warp_shipp->ship_class >= 0 && warp_shipp->ship_class < Num_ship_classes &&
                              Ship_classes[warp_shipp->ship_class].warpout_type == WT_DEFAULT;
            // The plane is set before the weapon models as well as the hull, so both are cut at
            // the warp effect. It is ended under the same condition, to keep start and end paired.
            if (clip) {
                r3d_start_user_clip_plane(&warp_shipp->warp_effect_pos, &warp_shipp->warp_effect_normal);
            }

            model_set_insignia_bitmap(ship_insignia_bitmap(objp, shipp));

            const bool fogged = (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
            const float fog_amount = fogged ? neb2_object_fog_amount(objp) : 0.0f;
            if (shipp->cloak_stage == 2) {
                render_flags |= MRF_UNLIT | MRF_FORCE_BITMAP;
            }

            // Drawn before the detail lock is added to the flags, so the lock applies to the hull
            // only.
            ship_render_weapon_models(objp, shipp, sip, render_flags);

            if (fogged && (sip->flags & SCF_SMALL_SHIP) && fog_amount >= SHIP_FOG_DETAIL_AMOUNT) {
                model_set_locked_detail_level(SHIP_FOG_DETAIL_LEVEL);
                render_flags |= MRF_LOCK_DETAIL;
            }
            // Set again here because the weapon models just drawn have used up the earlier
            // setting.
            ship_setup_cloak(shipp);
            model_render(shipp->model_num, &objp->orient, &objp->pos, render_flags, OBJ_INDEX(objp), -1,
                         shipp->ship_replacement_textures);

            // The insignia is shared renderer state; left in place, it could show up on the next
            // model drawn.
            model_set_insignia_bitmap(-1);
            gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
            if (clip) {
                r3d_end_user_clip_plane();
            }
        }
        light_set_in_shadow(0);
    }

    ship_clear_model_instance(objp);
    ship_render_shield_hits(objp, shipp);
    if (cockpit_projection) {
        // Put back before the warp animation, which is drawn with the normal near plane.
        ship_cockpit_projection(gr_view_near);
    }
    ship_render_warp_anim(objp, shipp, sip);
}
