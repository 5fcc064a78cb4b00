// Fireballs: the tables, loading and page-in of their animations, the level
// of detail by on-screen size, creation with warp sounds, the per-frame
// animation and the drawing of explosions (warp holes go to the warp effect).

#include "fireball/fireballs.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs_internal.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"

#include <cmath>
#include <cstring>

// Table entries become per-type animation data in Fireball_types, and live fireballs take slots in
// Fireballs, each tied to an object whose instance is the slot number. fireball_level_init must
// run first, because it loads the types and marks the slots free. fireball_create then claims a
// slot, picks a detail level and a lifetime, and chooses the first frame. Each later
// fireball_process_post ages the fireball and picks the frame that fireball_render draws. Expired
// fireballs are only flagged dead on their object; fireball_delete is what gives the slot back.
fireball_type Fireball_types[MAX_FIREBALL_TYPES];
// A slot is free while its objnum is negative. The other fields of a free slot are stale and mean
// nothing.
fireball Fireballs[MAX_FIREBALLS];
// Goes up as the last step of a successful fireball_create and down in fireball_delete, so it
// matches the number of slots with a non-negative objnum.
int Num_fireballs = 0;
std::vector<fireball_lod_checker> Fireball_lod_checkers;

int Warp_glow_bitmap = -1;
int Warp_ball_bitmap = -1;
int Warp_model = -1;

// fireball_level_init clears this and fireball_page_in reads it, so it has to be set between those
// two calls to have an effect.
int Ambrith_warp_used = 0;
// Keeps tables and animations to one load for all levels. It also tells fireball_level_close
// whether the slots have ever been initialised.
int Fireball_tables_read = 0;

namespace {

// The add-on tables name the types by these identifiers, tried in this order.
const char *const Fireball_type_ids[MAX_FIREBALL_TYPES] = {
    "+Explosion_Medium", "+Warp_Effect", "+Ambrith_Effect", "+Asteroid", "+Explosion_Large1", "+Explosion_Large2",
};

// Detail toggle bit that lets explosions be made at all.
const int DETAIL_TOGGLE_FIREBALLS = 0x100;

// Texture-map flags of fireball bitmaps: textured, world-space vertices on
// the hardware path.
const int FIREBALL_TMAP_FLAGS = TMAP_FLAG_TEXTURED | TMAP_HTL_3D_UNLIT;

// Game sounds of the warp holes.
const int SND_CAPITAL_WARP_IN = 69;
const int SND_CAPITAL_WARP_OUT = 70;
const int SND_WARP_IN = 45;

// Ship kinds whose warp holes sound bigger: the capital-ship and the
// cruiser-size kinds.
const uint WARP_CAPITAL_KINDS = SCF_HUGE_SHIP;
// Taking the huge-ship bits out keeps the two groups disjoint, so a capital ship cannot also pass
// the cruiser test.
const uint WARP_CRUISER_KINDS = SCF_BIG_SHIP & ~SCF_HUGE_SHIP;

// Appends the file's entries to Fireball_lod_checkers without touching the types;
// fireball_parse_tables resolves them once all tables are read. It serves both the main table and,
// as a callback, each add-on table.
void fireball_parse_file(const char *filename)
{
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        required_string("#Start");
        while (required_string_either("#End", "$Name:")) {
            fireball_lod_checker entry;
            memset(&entry, 0, sizeof(entry));
            // -1 marks an entry that names no type, which is later placed by its position in the
            // list.
            entry.type = -1;
            entry.num_lods = 1;

            required_string("$Name:");
            stuff_string(entry.filename, STUFF_NAME, (int)sizeof(entry.filename));

            // An add-on entry has to name its type. The first five identifiers are tried as
            // optional, and only when none matches is the sixth demanded.
            if (parse_modular_table_flag) {
                for (int i = 0; i < MAX_FIREBALL_TYPES - 1 && entry.type < 0; i++) {
                    if (optional_string(Fireball_type_ids[i])) {
                        entry.type = i;
                    }
                }
                if (entry.type < 0 && required_string(Fireball_type_ids[MAX_FIREBALL_TYPES - 1])) {
                    entry.type = MAX_FIREBALL_TYPES - 1;
                }
            }

            if (optional_string("$LOD:")) {
                stuff_int(&entry.num_lods);
                if (entry.num_lods > MAX_FIREBALL_LOD) {
                    entry.num_lods = MAX_FIREBALL_LOD;
                }
                // A type needs at least its own animation.
                if (entry.num_lods < 1) {
                    entry.num_lods = 1;
                }
            }
            Fireball_lod_checkers.push_back(entry);
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        // The rest of this file is dropped; what it listed so far stays.
        Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
    }
    // Stands after the catch so that an aborted parse also closes what was opened before the try.
    lcl_externalization_close();
}

// Sets only the base file name and the level count. The names of the higher levels are derived
// from these later, so every call must come before that step in fireball_parse_tables.
void set_type_from_entry(int type, const fireball_lod_checker &entry)
{
    fireball_type *fbt = &Fireball_types[type];
    SAFE_STRCPY(fbt->lod[0].filename, entry.filename);
    fbt->lod_count = entry.num_lods;
}

// The types whose every level is loaded and paged in: the plain warp hole
// only ever uses its first.
int lods_used(int type)
{
    const int count = Fireball_types[type].lod_count;
    // With three levels in the table, the plain warp hole yields 1 and another type 3. A type with
    // no entry has count 0 and yields 0, so the loading loops skip it.
    return (type == FIREBALL_WARP && count > 1) ? 1 : count;
}

void fireball_load_data()
{
    for (int i = 0; i < MAX_FIREBALL_TYPES; i++) {
        fireball_type *fbt = &Fireball_types[i];
        for (int j = 0; j < lods_used(i); j++) {
            fireball_lod *lod = &fbt->lod[j];
            // Also fills num_frames and fps, from which explosion lifetimes and the frame to show
            // are worked out.
            lod->bitmap_id = bm_load_animation(lod->filename, &lod->num_frames, &lod->fps, 1, CF_TYPE_ANY);
            if (lod->bitmap_id < 0) {
                Error("Could not load %s anim file\n", lod->filename);
            }
        }
    }

    if (Warp_glow_bitmap < 0) {
        Warp_glow_bitmap = bm_load("warpglow01");
    }
    if (Warp_ball_bitmap < 0) {
        Warp_ball_bitmap = bm_load("warpball01");
    }
}

// Maps an object to its slot, or to null for a null object, another object type or an instance out
// of range. It does not check that the slot is in use; callers that care test objnum themselves.
fireball *fireball_of(const object *obj)
{
    if (!obj || obj->type != OBJ_FIREBALL || obj->instance < 0 || obj->instance >= MAX_FIREBALLS) {
        return nullptr;
    }
    return &Fireballs[obj->instance];
}

void play_game_sound_3d(int index, const object *obj, int priority, float range_factor)
{
    // An index outside the sound table plays nothing, so callers may pass a negative index for
    // silence.
    if (!Snds || index < 0 || index >= Num_game_sounds) {
        return;
    }
    snd_play_3d(&Snds[index], &obj->pos, &r3d_eye_position, obj->radius, nullptr, 0, 1.0f, priority, nullptr,
                range_factor);
}

// The frame to show now; a plain explosion whose animation has run out
// marks its object dead.
void fireball_set_framenum(int num)
{
    fireball *fb = &Fireballs[num];
    if (fb->objnum < 0 || fb->type < 0 || fb->type >= MAX_FIREBALL_TYPES) {
        return;
    }
    object *obj = &obj_array[fb->objnum];
    const fireball_type *fbt = &Fireball_types[fb->type];
    // Returning here leaves current_bitmap as it was. For a new fireball that is -1, which
    // fireball_render skips.
    if (fb->lod < 0 || fb->lod >= fbt->lod_count || fb->lod >= MAX_FIREBALL_LOD) {
        return;
    }
    const fireball_lod *lod = &fbt->lod[(int)fb->lod];
    const int frames = lod->num_frames;
    if (frames <= 0) {
        return;
    }

    if (fb->type == FIREBALL_WARP || fb->type == FIREBALL_AMBRITH_WARP) {
        int n = 0;
        if (lod->fps > 0) {
            // Warp holes loop at the animation's own rate, as the formula comes down to elapsed
            // time times fps, rounded. With 30 frames at 15 fps and 2.5 seconds elapsed, n is 38
            // and wraps to frame 8. With orient 1 the animation runs backwards and shows frame 21
            // instead.
            n = (int)((float)frames * fb->time_elapsed / ((float)frames / (float)lod->fps) + 0.5f);
        }
        n = n < 0 ? 0 : n % frames;
        fb->current_bitmap = fb->orient == 1 ? lod->bitmap_id + frames - n - 1 : lod->bitmap_id + n;
    } else {
        // Explosions stretch the animation over total_time and play it once. With 20 frames over 2
        // seconds, 1.0 seconds gives frame 10, while 1.96 gives 20, which is past the end: the
        // object is marked dead and frame 19 is held. Rounding thus ends an explosion about half a
        // frame before its full time.
        int n = fb->total_time > 0.0f ? (int)(fb->time_elapsed / fb->total_time * (float)frames + 0.5f) : 0;
        if (n > frames - 1) {
            obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            n = frames - 1;
        }
        fb->current_bitmap = lod->bitmap_id + (n < 0 ? 0 : n);
    }
}

}  // namespace

void fireball_parse_tables()
{
    Fireball_lod_checkers.clear();
    fireball_parse_file("fireball.tbl");
    parse_modular_tables("*-fbl.tbm", fireball_parse_file);

    // Types that no entry fills keep a lod_count of 0, which makes fireball_create refuse them.
    memset(Fireball_types, 0, sizeof(Fireball_types));
    for (int i = 0; i < MAX_FIREBALL_TYPES; i++) {
        for (fireball_lod &lod : Fireball_types[i].lod) {
            lod.bitmap_id = -1;
        }
    }

    // The first six entries without an identifier fill the types in order;
    // entries naming their type (the add-ons) then override.
    for (size_t j = 0; j < Fireball_lod_checkers.size() && j < MAX_FIREBALL_TYPES; j++) {
        // The index counts every entry, including those that name a type: an untyped entry at
        // index 3 fills type 3 whatever stands before it.
        if (Fireball_lod_checkers[j].type < 0) {
            set_type_from_entry((int)j, Fireball_lod_checkers[j]);
        }
    }
    // Runs in reading order, so when several entries name the same type the last one wins.
    for (const fireball_lod_checker &entry : Fireball_lod_checkers) {
        if (entry.type >= 0 && entry.type < MAX_FIREBALL_TYPES) {
            set_type_from_entry(entry.type, entry);
        }
    }

    for (fireball_type &fbt : Fireball_types) {
        // Level 0 keeps the table's name and the others add their number: "boom" with three levels
        // gives "boom", "boom_1" and "boom_2". This must follow the overrides, which replace only
        // the base name.
        for (int k = 1; k < fbt.lod_count; k++) {
            snprintf(fbt.lod[k].filename, sizeof(fbt.lod[k].filename), "%s_%d", fbt.lod[0].filename, k);
        }
    }

    Fireball_lod_checkers.clear();
}

void fireball_level_init()
{
    if (!Fireball_tables_read) {
        fireball_parse_tables();
        fireball_load_data();
        Fireball_tables_read = 1;
    }

    // Only marks the slots free and deletes no objects, so fireballs of an earlier level must
    // already be gone, as fireball_level_close sees to.
    for (fireball &fb : Fireballs) {
        fb.objnum = -1;
    }
    Num_fireballs = 0;
    Ambrith_warp_used = 0;

    Warp_model = -1;
    // When the model file is not found, Warp_model stays at -1.
    if (cf_exists_in_search_path("warp.tof", CF_TYPE_MODELS)) {
        Warp_model = model_load("warp.tof");
    }
}

void fireball_page_in()
{
    for (int i = 0; i < MAX_FIREBALL_TYPES; i++) {
        if (i == FIREBALL_AMBRITH_WARP && !Ambrith_warp_used) {
            continue;
        }
        const fireball_type *fbt = &Fireball_types[i];
        for (int j = 0; j < lods_used(i); j++) {
            if (fbt->lod[j].bitmap_id >= 0) {
                bm_page_in_texture(fbt->lod[j].bitmap_id, fbt->lod[j].num_frames);
            }
        }
    }
    if (Warp_glow_bitmap >= 0) {
        bm_page_in_texture(Warp_glow_bitmap, 1);
    }
    if (Warp_ball_bitmap >= 0) {
        bm_page_in_texture(Warp_ball_bitmap, 1);
    }
}

int fireball_select_lod(const vec3d *pos, int fb_type, float size)
{
    if (fb_type < 0 || fb_type >= MAX_FIREBALL_TYPES) {
        return 1;
    }
    const fireball_type *fbt = &Fireball_types[fb_type];

    // Behind the eye the fireball is measured as if straight ahead.
    int w = 0, t = 0, behind = 0;
    // The size is measured with the level 0 bitmap whatever level ends up chosen, so the result
    // does not depend on the current level.
    const int off_screen =
        r3d_measure_bitmap_from_eye(fbt->lod[0].bitmap_id, pos, size, View_zoom, true, &w, &t, &behind);
    int level = 0;
    if (off_screen) {
        level = 1;
    } else if (Detail.effects_detail == 4) {
        // Higher levels stand for smaller sizes. With t at 64 and effects_detail 4, w up to 8
        // gives level 3, up to 32 level 2, up to 99 level 1, and anything larger level 0. The
        // other settings below use 8, 21 and 76, so a w of 28 gives level 2 here but level 1
        // there.
        if (w <= t / 8) {
            level = 3;
        } else if (w <= t / 2) {
            level = 2;
        } else if ((float)w <= 1.56f * (float)t) {
            level = 1;
        }
    } else {
        if (w <= t / 8) {
            level = 3;
        } else if (w <= t / 3) {
            level = 2;
        } else if ((float)w <= 1.2f * (float)t) {
            level = 1;
        }
    }
    level += behind;
    // The cap also covers what behind adds. A type without levels caps to -1, which the return
    // turns into 0.
    if (level > fbt->lod_count - 1) {
        level = fbt->lod_count - 1;
    }
    return level < 0 ? 0 : level;
}

// Returns the new object's number, or a negative value when the type is unusable, explosions are
// switched off, no room can be made or the object cannot be created.
int fireball_create(const vec3d *pos, int fb_type, int parent_obj, float size, int reverse,
                    const vec3d *velocity, float warp_lifetime, int ship_class, const matrix *orient_override,
                    int low_res, int extra_flags, int warp_open_sound, int warp_close_sound)
{
    if (fb_type < 0 || fb_type >= MAX_FIREBALL_TYPES) {
        return -1;
    }
    const fireball_type *fbt = &Fireball_types[fb_type];
    const bool warp = fb_type == FIREBALL_WARP || fb_type == FIREBALL_AMBRITH_WARP;
    if (fbt->lod_count <= 0) {
        return -1;
    }
    // Warp holes are made even with the detail toggle off; only explosions depend on it.
    if (!(Detail_toggles & DETAIL_TOGGLE_FIREBALLS) && !warp) {
        return -1;
    }

    int slot = -1;
    // With either pool full, the first fireball that fireball_is_perishable gives up is deleted
    // and its slot reused. The count stays right only if that deletion brings fireball_delete to
    // run for the slot, since Num_fireballs is raised again at the end.
    if (Num_fireballs >= MAX_FIREBALLS || obj_count >= MAX_OBJECTS) {
        for (int i = 0; i < MAX_FIREBALLS; i++) {
            const int objnum = Fireballs[i].objnum;
            if (objnum >= 0 && fireball_is_perishable(&obj_array[objnum])) {
                obj_delete(objnum);
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            return -1;
        }
    } else {
        for (int i = 0; i < MAX_FIREBALLS; i++) {
            if (Fireballs[i].objnum < 0) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            return -1;
        }
    }

    int lod = fireball_select_lod(pos, fb_type, size);
    if (low_res && lod < fbt->lod_count - 1) {
        lod++;
    }
    // The plain warp hole has bitmaps loaded for level 0 only (see lods_used); any other level
    // would have no frame to show.
    if (fb_type == FIREBALL_WARP) {
        lod = 0;
    }

    fireball *fb = &Fireballs[slot];
    fb->lod = (sbyte)lod;
    fb->flags = extra_flags;
    fb->warp_open_sound_index = warp_open_sound;
    fb->warp_close_sound_index = warp_close_sound;

    matrix orient;
    if (orient_override) {
        orient = *orient_override;
    } else if (parent_obj < 0 || parent_obj >= MAX_OBJECTS) {
        matrix_set_identity(&orient);
    } else {
        orient = obj_array[parent_obj].orient;
    }

    // The slot number becomes the object's instance, which is how fireball_of finds the way back.
    // fb->objnum is set only after this succeeds, so a failure does not claim the slot.
    const int objnum = obj_create(OBJ_FIREBALL, parent_obj, slot, &orient, pos, size, OBJ_FLAG_RENDERS);
    if (objnum < 0) {
        return objnum;
    }
    object *obj = &obj_array[objnum];

    fb->type = fb_type;
    fb->time_elapsed = 0.0f;
    fb->objnum = objnum;
    fb->current_bitmap = -1;

    // The meaning of orient depends on the type: one of 8 orientations for the medium explosion,
    // whole degrees from 0 to 359 for the asteroid and large ones, and the playing direction for
    // warp holes.
    switch (fb_type) {
    case FIREBALL_EXPLOSION_MEDIUM:
        fb->orient = (rand_counted() >> 8) & 7;
        break;
    case FIREBALL_ASTEROID:
    case FIREBALL_EXPLOSION_LARGE1:
    case FIREBALL_EXPLOSION_LARGE2:
        fb->orient = (rand_counted() >> 8) % 360;
        break;
    default: {
        // Without a valid ship class the caller's own opening sound is used; otherwise the class
        // decides, and the size flag set here later selects the closing sound.
        if (ship_class < 0 || ship_class >= Num_ship_classes) {
            play_game_sound_3d(fb->warp_open_sound_index, obj, 2, 1.0f);
        } else {
            const uint class_flags = Ship_classes[ship_class].flags;
            if (class_flags & WARP_CAPITAL_KINDS) {
                fb->flags |= FBF_WARP_CAPITAL_SIZE;
                play_game_sound_3d(SND_CAPITAL_WARP_IN, obj, 2, 1.0f);
            } else if (class_flags & WARP_CRUISER_KINDS) {
                fb->flags |= FBF_WARP_CRUISER_SIZE;
                play_game_sound_3d(SND_WARP_IN, obj, 2, 6.0f);
            } else {
                play_game_sound_3d(SND_WARP_IN, obj, 2, 1.0f);
            }
        }
        if (reverse) {
            fb->orient = 1;
            // Negating the forward and right vectors but not the up vector turns the warp hole
            // half a turn about its up axis and keeps the matrix a proper rotation.
            vec3d_scale(&obj->orient.fvec, -1.0f);
            vec3d_scale(&obj->orient.rvec, -1.0f);
        } else {
            fb->orient = 0;
        }
        break;
    }
    }

    if (warp) {
        fb->total_time = warp_lifetime;
    } else {
        const fireball_lod *l = &fbt->lod[lod];
        // An explosion lasts as long as the animation of its chosen level: 45 frames at 15 fps
        // give 3 seconds. With no frame rate the lifetime is 0, so the first positive frame time
        // ends it.
        fb->total_time = l->fps > 0 ? (float)l->num_frames / (float)l->fps : 0.0f;
    }

    // Needs type, lod, orient, objnum and both times in place, so it comes after all of them.
    fireball_set_framenum(slot);

    if (velocity) {
        obj->flags |= OBJ_FLAG_PHYSICS;
        physics_info *pi = &obj->phys_info;
        pi->mass = 1.0f;
        pi->side_slip_time_const = 0.0f;
        pi->rotdamp = 0.0f;
        // Current and desired velocity are set alike so that the fireball has no speed difference
        // to make up and drifts on as it started.
        pi->vel = *velocity;
        pi->max_vel = *velocity;
        pi->desired_vel = *velocity;
        pi->speed = vec3d_mag(velocity);
        pi->max_rotvel = vmd_zero_vector;
    }

    Num_fireballs++;
    return objnum;
}

void fireball_delete(object *obj)
{
    fireball *fb = fireball_of(obj);
    if (!fb) {
        return;
    }
    // The test keeps a second call for the same slot from lowering the count twice.
    if (fb->objnum >= 0) {
        Num_fireballs--;
    }
    fb->objnum = -1;
}

void fireball_process_pre(object *obj, float frametime)
{
    (void)obj;
    (void)frametime;
}

void fireball_process_post(object *obj, float frametime)
{
    fireball *fb = fireball_of(obj);
    if (!fb || fb->objnum < 0) {
        return;
    }

    fb->time_elapsed += frametime;
    if (fb->time_elapsed > fb->total_time) {
        obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    }

    // Checked once per warp hole, when less time is left than the closing phase takes. The flag is
    // set even if neither branch plays a sound, so holes that are neither capital-sized nor marked
    // FBF_WARP_VIA_SEXP close silently.
    if ((fb->type == FIREBALL_WARP || fb->type == FIREBALL_AMBRITH_WARP) &&
        !(fb->flags & FBF_WARP_CLOSE_SOUND_PLAYED) && fb->total_time - fb->time_elapsed < FIREBALL_WARP_OPEN_TIME) {
        if (fb->flags & FBF_WARP_CAPITAL_SIZE) {
            play_game_sound_3d(SND_CAPITAL_WARP_OUT, obj, 1, 1.0f);
        } else if (fb->flags & FBF_WARP_VIA_SEXP) {
            play_game_sound_3d(fb->warp_close_sound_index, obj, 1, 1.0f);
        }
        fb->flags |= FBF_WARP_CLOSE_SOUND_PLAYED;
    }

    fireball_set_framenum(obj->instance);
}

// Opening and closing mirror each other around a stretch at full radius. The 0.4 power makes the
// hole grow fast at first: halfway through the opening time it already has about 76 percent of
// max_radius, and the same again with half the closing time left. Once no time is left the radius
// is 0, which also keeps a negative base out of powf.
float fireball_warp_radius(float elapsed, float total, float max_radius)
{
    if (elapsed < FIREBALL_WARP_OPEN_TIME) {
        return powf(elapsed / FIREBALL_WARP_OPEN_TIME, 0.4f) * max_radius;
    }
    if (elapsed < total - FIREBALL_WARP_OPEN_TIME) {
        return max_radius;
    }
    const float left = total - elapsed;
    return left > 0.0f ? powf(left / FIREBALL_WARP_OPEN_TIME, 0.4f) * max_radius : 0.0f;
}

void fireball_render(object *obj)
{
    fireball *fb = fireball_of(obj);
    if (!fb || fb->current_bitmap < 0) {
        return;
    }

    if (Mission_info.flags & MISSION_FLAG_FULLNEB) {
        gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    }

    vertex p = {};
    // The software path needs the position rotated into view space, while the hardware path takes
    // it in world coordinates.
    if (Cmdline_nohtl) {
        r3d_rotate_vertex(&p, &obj->pos);
    } else {
        r3d_transfer_vertex(&p, &obj->pos);
    }

    switch (fb->type) {
    case FIREBALL_EXPLOSION_MEDIUM:
        gr_screen.gf_set_bitmap(fb->current_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.3f);
        r3d_draw_bitmap(&p, fb->orient, obj->radius, FIREBALL_TMAP_FLAGS, 0.0f);
        break;

    case FIREBALL_ASTEROID:
    case FIREBALL_EXPLOSION_LARGE1:
    case FIREBALL_EXPLOSION_LARGE2:
        gr_screen.gf_set_bitmap(fb->current_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.3f);
        // Turns the stored degrees into radians: 90 becomes about 1.571.
        r3d_draw_rotated_bitmap(&p, (float)fb->orient * 3.1415927f / 180.0f, obj->radius, FIREBALL_TMAP_FLAGS,
                                0.0f);
        break;

    case FIREBALL_WARP:
    case FIREBALL_AMBRITH_WARP: {
        const float r = fireball_warp_radius(fb->time_elapsed, fb->total_time, obj->radius);
        // A warp hole without a lifetime counts as fully elapsed, which avoids a division by zero.
        const float life = fb->total_time > 0.0f ? fb->time_elapsed / fb->total_time : 1.0f;
        warp_effect_render(obj, &obj->orient, &obj->pos, fb->current_bitmap, r, life, obj->radius,
                           fb->flags & FBF_WARP_3D);
        break;
    }

    default:
        break;
    }
}

// Tells fireball_create what it may sacrifice when full: a medium explosion at any time, the
// asteroid and large ones only while they lack OBJ_FLAG_WAS_RENDERED, and warp holes never.
int fireball_is_perishable(object *obj)
{
    const fireball *fb = fireball_of(obj);
    if (!fb) {
        return 0;
    }
    switch (fb->type) {
    case FIREBALL_EXPLOSION_MEDIUM:
        return 1;
    case FIREBALL_ASTEROID:
    case FIREBALL_EXPLOSION_LARGE1:
    case FIREBALL_EXPLOSION_LARGE2:
        return (obj->flags & OBJ_FLAG_WAS_RENDERED) ? 0 : 1;
    default:
        return 0;
    }
}

// Can be negative once the fireball has outlived its time, unlike fireball_life_left_fraction,
// which stops at 0. With a total of 4 seconds and 3 elapsed, this gives 1 and the fraction is
// 0.25.
float fireball_life_left(object *obj)
{
    const fireball *fb = fireball_of(obj);
    return fb ? fb->total_time - fb->time_elapsed : 0.0f;
}

float fireball_lifetime(object *obj)
{
    const fireball *fb = fireball_of(obj);
    return fb ? fb->total_time : 0.0f;
}

float fireball_life_left_fraction(object *obj)
{
    const fireball *fb = fireball_of(obj);
    if (!fb || fb->total_time <= 0.0f) {
        return 0.0f;
    }
    const float fraction = (fb->total_time - fb->time_elapsed) / fb->total_time;
    return fraction > 0.0f ? fraction : 0.0f;
}

void fireball_level_close()
{
    // Before the first fireball_level_init the slots have not been marked free, so their objnum
    // values must not be used to delete objects.
    if (!Fireball_tables_read) {
        return;
    }
    for (fireball &fb : Fireballs) {
        if (fb.objnum >= 0) {
            obj_delete(fb.objnum);
        }
    }
}

// Leaves Fireball_tables_read set, so a later fireball_level_init would reuse the loaded types
// instead of reading the tables again.
void fireball_close()
{
    fireball_level_close();
    warp_effect_close();
}
