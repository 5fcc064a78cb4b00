// Level page-in of what the mission's ships use, and the per-frame choice of
// engine flame and glow frames.

#include "ship/ship.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "fireball/fireballs.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "hud/hudshield.h"
#include "mission/missionparse.h"
#include "model/modelthrust.h"
#include "network/multi.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "species_defs/species_defs.h"
#include "weapon/shockwave.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <vector>

// A glow "animation" is one bitmap whose brightness flickers through the
// noise table: fifteen frames over one second.
#define THRUSTER_GLOW_FRAMES 15
#define THRUSTER_GLOW_SECONDS 1
// Flame and glow times start again beyond this many seconds so that the float
// keeps its precision over a long mission.
#define THRUSTER_TIME_RESET 100.0f

// Playback rates as multiples of real time, passed to thruster_clock_step. The afterburner and
// booster rates are fixed. The scale is multiplied by one plus the forward thrust, so idle engines
// still animate at 0.67 and full thrust of 1 gives 2 * 0.67 = 1.34.
#define THRUSTER_RATE_AFTERBURNER 1.5f
#define THRUSTER_RATE_BOOST 2.5f
#define THRUSTER_RATE_SCALE 0.67f

// Compared with bm_generation() by ship_load_thruster_anims to decide whether the species art must
// be loaded again. Zero has a second meaning there: the handles in the species records are not
// treated as stale.
static int Thruster_anims_generation = 0;  // bitmap generation of the last load, 0 never

// ------------------------------------------------------------ loading

// Loads a glow bitmap as a fifteen-frame glow animation; a warning when it
// cannot be loaded. Nothing for an empty name.
static void thruster_glow_anim_load(generic_anim *ga)
{
    // A first_frame of 0 or more means the glow is already loaded, so page-in may call this
    // repeatedly for the same class. The handle must be -1 before the first load, since a zeroed
    // record would look loaded.
    if (!ga->filename[0] || ga->first_frame >= 0) {
        return;
    }
    ga->first_frame = bm_load(ga->filename);
    if (ga->first_frame < 0) {
        // first_frame stays negative here, so a later call for the same record tries the load
        // again. The frame count and length are cleared so that nothing treats the record as an
        // animation with frames.
        Warning("Couldn't load thruster glow animation '%s'", ga->filename);
        ga->num_frames = 0;
        ga->total_time = 0;
        return;
    }
    ga->num_frames = THRUSTER_GLOW_FRAMES;
    ga->total_time = THRUSTER_GLOW_SECONDS;
}

static void generic_bitmap_load_once(generic_bitmap *gb)
{
    if (gb->filename[0] && gb->bitmap < 0) {
        generic_bitmap_load(gb);
    }
}

static void generic_anim_load_once(generic_anim *ga)
{
    if (ga->filename[0] && ga->first_frame < 0) {
        generic_anim_load(ga);
    }
}

// Cheap enough to call from the per-frame functions, as it returns at once while the bitmap
// generation is unchanged. Otherwise it walks the species and loads what has a name but no handle
// yet.
void ship_load_thruster_anims()
{
    // Once per run (per bitmap generation): art of an earlier generation is
    // gone, its handles stale.
    if (Thruster_anims_generation == bm_generation()) {
        return;
    }
    const bool stale = Thruster_anims_generation != 0;
    for (species_info &sp : Species) {
        // The load-once helpers skip a record whose handle is 0 or more, so handles from an
        // earlier generation have to go back to -1 first. Without this the species would keep
        // pointing at bitmaps that no longer exist.
        if (stale) {
            sp.thruster_pri_normal.first_frame = sp.thruster_pri_afterburn.first_frame = -1;
            sp.thruster_sec_normal.bitmap = sp.thruster_sec_afterburn.bitmap = -1;
            sp.thruster_ter_normal.bitmap = sp.thruster_ter_afterburn.bitmap = -1;
            sp.thruster_glow_normal.first_frame = sp.thruster_glow_afterburn.first_frame = -1;
        }
        generic_anim_load_once(&sp.thruster_pri_normal);
        generic_anim_load_once(&sp.thruster_pri_afterburn);
        generic_bitmap_load_once(&sp.thruster_sec_normal);
        generic_bitmap_load_once(&sp.thruster_sec_afterburn);
        generic_bitmap_load_once(&sp.thruster_ter_normal);
        generic_bitmap_load_once(&sp.thruster_ter_afterburn);
        thruster_glow_anim_load(&sp.thruster_glow_normal);
        thruster_glow_anim_load(&sp.thruster_glow_afterburn);
    }
    Thruster_anims_generation = bm_generation();
}

// Makes the next ship_load_thruster_anims run its loaders again. As the stored generation is then
// 0, that run does not reset the handles first, and records that still hold a handle are left as
// they are.
void ship_thruster_anims_forget()
{
    Thruster_anims_generation = 0;
}

static bool model_is_live(int model_num)
{
    // The id must equal the handle that was asked for, so a record that now belongs to another
    // model does not pass, and neither does one without submodels.
    const loaded_model *pm = model_get_polymodel(model_num);
    return pm && pm->id == model_num && pm->submodel_count > 0;
}

// Pages in the frames the bitmap really has: a glow loaded as one still
// image counts fifteen flicker frames but owns one slot, and the slots after
// it belong to other bitmaps.
static void page_in_anim(const generic_anim *ga)
{
    if (ga->first_frame < 0) {
        return;
    }
    int frames = 1;
    bm_get_info(ga->first_frame, nullptr, nullptr, nullptr, &frames);
    // The smaller of the two counts wins. A still image with 15 flicker frames reports 1, and 15 <
    // 1 is false, so one frame is paged in; a 20-frame bitmap whose animation uses 15 pages in 15.
    if (ga->num_frames > 0 && ga->num_frames < frames) {
        frames = ga->num_frames;
    }
    bm_page_in_texture(ga->first_frame, frames > 0 ? frames : 1);
}

static void page_in_bitmap(const generic_bitmap *gb)
{
    if (gb->bitmap >= 0) {
        bm_page_in_texture(gb->bitmap);
    }
}

static void thruster_particle_page_in(thruster_particle_info *tp)
{
    if (!tp->bitmap_name[0] || !strcasecmp(tp->bitmap_name, "none")) {
        return;
    }
    // The handle and frame count are kept in the class record, so the animation is loaded at the
    // first page-in and later ones reuse it. Both an empty name and "none" mean there is no
    // particle.
    if (tp->bitmap < 0) {
        int fps = 0;
        tp->bitmap = bm_load_animation(tp->bitmap_name, &tp->frame_count, &fps, 0, CF_TYPE_ANY);
    }
    if (tp->bitmap >= 0) {
        bm_page_in_texture(tp->bitmap, tp->frame_count > 0 ? tp->frame_count : 1);
    }
}

// Pages in the model's textures and then the art that belongs to the class. A ship_class of -1 is
// a valid request for the model's textures alone; ship_page_in uses it for ships whose model
// differs from their class's model.
void ship_page_in_textures(int model_num, int ship_class)
{
    if (!model_is_live(model_num)) {
        return;
    }
    model_page_in_textures(model_num, ship_class);
    if (ship_class < 0 || ship_class >= Num_ship_classes) {
        return;
    }
    ship_class_info *sip = &Ship_classes[ship_class];
    if (sip->afterburner_trail_bitmap >= 0) {
        bm_page_in_texture(sip->afterburner_trail_bitmap);
    }
    thruster_glow_anim_load(&sip->thruster_flame);
    thruster_glow_anim_load(&sip->thruster_flame_afterburner);
    page_in_anim(&sip->thruster_flame);
    page_in_anim(&sip->thruster_flame_afterburner);
    generic_bitmap *glows[] = {&sip->thruster_glow, &sip->thruster_glow_afterburner, &sip->thruster_secondary_glow,
                               &sip->thruster_secondary_glow_afterburner};
    for (generic_bitmap *gb : glows) {
        generic_bitmap_load_once(gb);
        page_in_bitmap(gb);
    }
    for (int i = 0; i < sip->thruster_particle_count && i < MAX_THRUSTER_PARTICLES; i++) {
        thruster_particle_page_in(&sip->thruster_particles[i]);
    }
    for (int i = 0; i < sip->afterburner_particle_count && i < MAX_THRUSTER_PARTICLES; i++) {
        thruster_particle_page_in(&sip->afterburner_particles[i]);
    }
}

void ship_class_page_in_model(int ship_class)
{
    if (ship_class < 0 || ship_class >= Num_ship_classes) {
        return;
    }
    // The result replaces model_num even when the load fails, so callers have to check the handle;
    // ship_page_in_textures does so through model_is_live. The subsystem definitions are handed
    // over together with the model file.
    ship_class_info *sip = &Ship_classes[ship_class];
    sip->model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
}

// ------------------------------------------------------------ page-in

static void mark_bank_weapons(const ship_weapon *swp)
{
    for (int i = 0; i < swp->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        weapon_class_mark_used(swp->primary_bank_weapons[i]);
    }
    for (int i = 0; i < swp->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        weapon_class_mark_used(swp->secondary_bank_weapons[i]);
    }
}

// The class's model: shared with a class already holding the same file,
// else its own, else loaded now.
static void ship_page_in_class_model(int ship_class)
{
    ship_class_info *sip = &Ship_classes[ship_class];
    for (int j = 0; j < Num_ship_classes; j++) {
        const ship_class_info *other = &Ship_classes[j];
        // The match is on the file name, ignoring case, and the other class must hold a live
        // model; a handle left from an unloaded model does not count. The search stops at the
        // first such class.
        if (j == ship_class || other->model_num < 0 || !model_is_live(other->model_num) ||
            strcasecmp(other->model_file, sip->model_file) != 0) {
            continue;
        }
        // Equal handles mean that this class already refers to the same model, so its subsystem
        // bindings are left alone.
        if (sip->model_num != other->model_num && sip->subsystems && other->subsystems) {
            for (int k = 0; k < sip->subsystem_count; k++) {
                // Cleared before the copy so that no definition keeps a binding to an earlier
                // model. With 12 definitions here and 9 in the other class, 9 are offered to the
                // copy and the last 3 stay at -1.
                sip->subsystems[k].subobj_num = -1;
                sip->subsystems[k].model_num = -1;
            }
            const int count =
                sip->subsystem_count < other->subsystem_count ? sip->subsystem_count : other->subsystem_count;
            model_copy_subsystem_bindings(count, sip->subsystems, other->subsystems);
            sip->paths_fixed_up = 1;
        }
        break;
    }
    // Loading a model already in memory counts one more use, so that the
    // clean-up after the page-in keeps every model a used class needs.
    ship_class_page_in_model(ship_class);
}

// Works in two halves: first it counts the classes in use and marks the weapons carried by present
// and arriving ships, then it loads the art of each counted class. Species, squad and per-ship
// textures follow. A used entry is tested only for zero or not zero.
void ship_page_in()
{
    std::vector<int> used((size_t)(Num_ship_classes > 0 ? Num_ship_classes : 1), 0);
    Assertion(!used.empty(), "ship_class_used != NULL");

    for (int i = 0; i < Num_ship_classes; i++) {
        // Support ship classes count as used whether or not the mission places one.
        if (Ship_classes[i].flags & SCF_SUPPORT) {
            used[(size_t)i]++;
        }
    }

    for (ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
            continue;
        }
        used[(size_t)shipp->ship_class]++;
        if (Ship_classes[shipp->ship_class].flags & SCF_AMBRITH) {
            Ambrith_warp_used = 1;
        }
        mark_bank_weapons(&shipp->weapons);
        // The subsystem list is circular with its head inside the ship, so the walk ends on
        // returning to the head. The null test covers a list that was not linked.
        for (const ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            mark_bank_weapons(&ss->weapons);
        }
    }

    for (const parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->ship_class >= 0 && p->ship_class < Num_ship_classes) {
            used[(size_t)p->ship_class]++;
        }
        for (int i = 0; Subsys_status && i < p->status_entry_count; i++) {
            const int index = p->first_status_entry + i;
            // The entries of one arriving ship lie one after another from first_status_entry, in
            // an array shared by the parse objects. Reading stops at the first index outside the
            // Subsys_index entries in use.
            if (index < 0 || index >= Subsys_index) {
                break;
            }
            const subsys_status *sss = &Subsys_status[index];
            for (int b = 0; b < 3; b++) {
                if (sss->primary_banks[b] != SUBSYS_STATUS_NO_CHANGE) {
                    weapon_class_mark_used(sss->primary_banks[b]);
                }
            }
            for (int b = 0; b < 4; b++) {
                if (sss->secondary_banks[b] != SUBSYS_STATUS_NO_CHANGE) {
                    weapon_class_mark_used(sss->secondary_banks[b]);
                }
            }
        }
    }

    for (int i = 0; i < Num_ship_classes; i++) {
        if (!used[(size_t)i]) {
            continue;
        }
        ship_class_info *sip = &Ship_classes[i];
        hud_shield_class_page_in(i);
        // Must come before the texture call, which reads the model_num set here and does nothing
        // for a model that is not live.
        ship_page_in_class_model(i);
        ship_page_in_textures(sip->model_num, i);
        for (int b = 0; b < sip->primary_bank_count && b < MAX_SHIP_PRIMARY_BANKS; b++) {
            weapon_class_mark_used(sip->primary_bank_weapons[b]);
        }
        for (int b = 0; b < sip->secondary_bank_count && b < MAX_SHIP_SECONDARY_BANKS; b++) {
            weapon_class_mark_used(sip->secondary_bank_weapons[b]);
        }
        weapon_class_mark_used(sip->countermeasure_type);
        for (int k = 0; sip->subsystems && k < sip->subsystem_count; k++) {
            const model_subsystem_info *def = &sip->subsystems[k];
            for (int b = 0; b < MAX_SUBSYS_PRIMARY_BANKS; b++) {
                weapon_class_mark_used(def->primary_banks[b]);
            }
            for (int b = 0; b < MAX_SUBSYS_SECONDARY_BANKS; b++) {
                weapon_class_mark_used(def->secondary_banks[b]);
            }
        }
        shockwave_params_load(&sip->shockwave);
    }

    ship_load_thruster_anims();
    for (const species_info &sp : Species) {
        page_in_anim(&sp.thruster_pri_normal);
        page_in_anim(&sp.thruster_pri_afterburn);
        page_in_bitmap(&sp.thruster_sec_normal);
        page_in_bitmap(&sp.thruster_sec_afterburn);
    }

    if (game_is_multiplayer()) {
        for (const net_player &np : net_players) {
            if ((np.flags & NPF_CONNECTED) && np.pilot && np.pilot->squad_bitmap >= 0) {
                bm_page_in_texture(np.pilot->squad_bitmap);
            }
        }
    } else if (Player && Player->squad_bitmap >= 0) {
        bm_page_in_texture(Player->squad_bitmap);
    }
    for (int i = 0; i < Num_wings && i < MAX_WINGS; i++) {
        if (Wings[i].squad_logo_bitmap >= 0) {
            bm_page_in_texture(Wings[i].squad_logo_bitmap);
        }
    }

    for (ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        if (!shipp) {
            continue;
        }
        if (shipp->ship_replacement_textures) {
            for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
                if (shipp->ship_replacement_textures[t] >= 0) {
                    bm_page_in_texture(shipp->ship_replacement_textures[t]);
                }
            }
        }
        // A ship may fly with a model other than its class's. The class art has been paged in by
        // the loop over the used classes, so only this model's own textures are still needed.
        if (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes &&
            shipp->model_num != Ship_classes[shipp->ship_class].model_num) {
            ship_page_in_textures(shipp->model_num, -1);
        }
    }
}

// ------------------------------------------------------------ frames

// One animation clock: advances time at rate, keeps it inside the animation
// and returns the frame index 0..frames-1; time 0 and frame 0 for an
// animation without length.
static int thruster_clock_step(const generic_anim *ga, float *time, float frametime, float rate)
{
    if (ga->total_time <= 0 || ga->num_frames <= 0) {
        *time = 0.0f;
        return 0;
    }
    float t = *time + frametime * rate;
    // fmodf keeps the sign of its first argument, so a negative time would give a negative frame.
    // A forward thrust below -1 makes the rate negative and can lead here.
    if (t < 0.0f) {
        t = 0.0f;
    }
    if (t > THRUSTER_TIME_RESET) {
        t = 0.0f;
    }
    const float total = (float)ga->total_time;
    t = fmodf(t, total);
    *time = t;
    // With 15 frames over 1 second, a time of 0.95 plus a step of 0.1 at rate 1 gives 1.05, which
    // wraps to 0.05 and frame 0; a time of 0.5 gives 7.5 and so frame 7. The limits below hold the
    // index in range if rounding pushes it to num_frames.
    int frame = (int)((float)ga->num_frames * t / total);
    if (frame < 0) {
        frame = 0;
    }
    if (frame > ga->num_frames - 1) {
        frame = ga->num_frames - 1;
    }
    return frame;
}

// The flame and glow step shared by ships and missiles (either animation may
// be null: none).
static void thruster_anims_step(const generic_anim *flame, const generic_anim *glow, float rate, float frametime,
                                int *flame_bitmap, float *flame_time, int *glow_bitmap, float *glow_time,
                                float *glow_alpha)
{
    if (flame && flame->first_frame >= 0) {
        const int frame = thruster_clock_step(flame, flame_time, frametime, rate);
        *flame_bitmap = flame->first_frame + frame;
    } else {
        *flame_time = 0.0f;
        *flame_bitmap = -1;
    }
    if (glow && glow->first_frame >= 0) {
        // A glow does not step through bitmaps. The frame only selects a noise value for the
        // brightness, while the bitmap stays the first one, which is why fifteen frames can rest
        // on a single image.
        const int frame = thruster_clock_step(glow, glow_time, frametime, rate);
        *glow_bitmap = glow->first_frame;
        *glow_alpha = Flicker_noise[frame % FLICKER_NOISE_COUNT];
    } else {
        *glow_time = 0.0f;
        *glow_bitmap = -1;
        *glow_alpha = 1.0f;
    }
}

void ship_thruster_anim_frame(ship *shipp, object *objp, float frametime)
{
    if (!shipp || !objp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return;
    }
    ship_load_thruster_anims();
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const species_info *sp =
        (sip->species >= 0 && sip->species < (int)Species.size()) ? &Species[(size_t)sip->species] : nullptr;

    const uint pflags = objp->phys_info.flags;
    const bool boosted = (pflags & (PF_AFTERBURNER_ON | PF_BOOSTER_ON)) != 0;
    float rate;
    // The afterburner is tested first, so it sets the rate when both flags are up, although the
    // booster's rate is higher. Either flag selects the afterburner art.
    if (pflags & PF_AFTERBURNER_ON) {
        rate = THRUSTER_RATE_AFTERBURNER;
    } else if (pflags & PF_BOOSTER_ON) {
        rate = THRUSTER_RATE_BOOST;
    } else {
        rate = (1.0f + objp->phys_info.forward_thrust) * THRUSTER_RATE_SCALE;
    }
    const generic_anim *flame = sp ? (boosted ? &sp->thruster_pri_afterburn : &sp->thruster_pri_normal) : nullptr;
    // In the class record the thruster_flame fields hold the glow animation; the flame itself
    // comes from the species. A ship of unknown species therefore has no flame but may still have
    // a glow.
    const generic_anim *glow = boosted ? &sip->thruster_flame_afterburner : &sip->thruster_flame;
    thruster_anims_step(flame, glow, rate, frametime, &shipp->thruster_bitmap, &shipp->thruster_frame,
                        &shipp->thruster_glow_bitmap, &shipp->thruster_glow_frame, &shipp->thruster_glow_noise);
    // The names shift by one step between the records: the ship's secondary glow comes from the
    // class's thruster_glow, and its tertiary glow from the class's thruster_secondary_glow.
    shipp->thruster_secondary_glow_bitmap =
        boosted ? sip->thruster_glow_afterburner.bitmap : sip->thruster_glow.bitmap;
    shipp->thruster_tertiary_glow_bitmap =
        boosted ? sip->thruster_secondary_glow_afterburner.bitmap : sip->thruster_secondary_glow.bitmap;
}

void weapon_thruster_anim_frame(weapon_instance *wp, object *objp, float frametime)
{
    if (!wp || !objp) {
        return;
    }
    // Weapon classes carry no flame or glow animations of their own: a
    // missile burns with the normal flame and glow of its shooter's species
    // (none without a shooter).
    ship_load_thruster_anims();
    const species_info *sp =
        (wp->species >= 0 && wp->species < (int)Species.size()) ? &Species[(size_t)wp->species] : nullptr;
    // A missile has no afterburner or booster case; its rate follows the forward thrust alone, by
    // the same formula as an unboosted ship.
    const float rate = (1.0f + objp->phys_info.forward_thrust) * THRUSTER_RATE_SCALE;
    thruster_anims_step(sp ? &sp->thruster_pri_normal : nullptr, sp ? &sp->thruster_glow_normal : nullptr, rate,
                        frametime, &wp->thruster_bitmap, &wp->thruster_frame, &wp->thruster_glow_bitmap,
                        &wp->thruster_glow_frame, &wp->thruster_glow_noise);
}
