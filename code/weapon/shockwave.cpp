// Shockwaves: the slot table, the growing blast and its drawing, and the
// types loaded by name for the level.

#include "weapon/shockwave.h"

#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/weapon_internal.h"

#include <math.h>
#include <string.h>
#include <strings.h>

// Runs expanding blasts: each is a slot in Shockwaves paired with an object whose instance is the
// slot number. shockwave_create picks a slot and a type, makes the object and links the record
// into a live list. shockwave_move_all walks that list once per frame and calls shockwave_step,
// which ages and grows the blast, picks its frame and applies damage. A finished blast is only
// flagged dead, and shockwave_delete later unlinks and frees the slot. shockwave_level_init must
// come first, as it sets up the default type and empties the slots and the list.
std::vector<shockwave_info> Shockwave_types;
shockwave_record Shockwaves[MAX_SHOCKWAVES];
// Head of a circular list and not a shockwave itself: an empty list points back to it, and walks
// stop on reaching it.
shockwave_record Shockwave_list;

int Shockwave_default_loaded = 0;
static int Shockwave_loaded = 0;  // between level start and level close

#define SHOCKWAVE_DEFAULT_3D "shockwave.tof"
#define SHOCKWAVE_DEFAULT_2D "shockwave01"
#define SHOCKWAVE_HIT_SOUND 109
#define SHOCKWAVE_2D_TMAP_FLAGS (TMAP_FLAG_TEXTURED | TMAP_HTL_3D_UNLIT)

static shockwave_record *shockwave_of(const object *obj)
{
    if (!obj || obj->type != OBJ_SHOCKWAVE || obj->instance < 0 || obj->instance >= MAX_SHOCKWAVES) {
        return nullptr;
    }
    return &Shockwaves[obj->instance];
}

// Takes a bare slot number and insists on SW_USED, so the query functions give their fallback
// value for a freed slot instead of old data.
static const shockwave_record *shockwave_slot(int num)
{
    if (num < 0 || num >= MAX_SHOCKWAVES || !(Shockwaves[num].flags & SW_USED)) {
        return nullptr;
    }
    return &Shockwaves[num];
}

static bool shockwave_name_empty(const char *name)
{
    return !name || !name[0] || !strcasecmp(name, "none") || !strcasecmp(name, "<none>");
}

// The type's index, appending an empty entry when the name is new.
static int shockwave_find_or_add_type(const char *name)
{
    // Names are compared without case, and 2-D and 3-D types share this one list.
    for (size_t i = 0; i < Shockwave_types.size(); i++) {
        if (!strcasecmp(Shockwave_types[i].name, name)) {
            return (int)i;
        }
    }
    shockwave_info info = {};
    SAFE_STRCPY(info.name, name);
    info.bitmap = -1;
    info.model = -1;
    Shockwave_types.push_back(info);
    return (int)Shockwave_types.size() - 1;
}

int shockwave_load_type(const char *name, bool is_3d)
{
    if (shockwave_name_empty(name)) {
        return -1;
    }
    const int index = shockwave_find_or_add_type(name);
    // Taken only after the lookup, because appending a type may move the vector's storage and
    // leave earlier pointers dangling.
    shockwave_info *si = &Shockwave_types[index];
    // A type that is already loaded is returned as it is, whatever is_3d says, so a name stays the
    // kind it was first loaded as.
    if (si->bitmap >= 0 || si->model >= 0) {
        return index;
    }
    if (is_3d) {
        si->model = model_load(si->name);
        if (si->model < 0) {
            Error("Unable to load 3D shockwave '%s'!\n", si->name);
        }
    } else {
        si->bitmap = bm_load_animation(si->name, &si->frame_count, &si->fps, 1, CF_TYPE_ANY);
        if (si->bitmap < 0) {
            Error("Unable to load 2D shockwave '%s'!\n", si->name);
        }
    }
    return index;
}

void shockwave_params_load(const shockwave_params *sw)
{
    if (!sw) {
        return;
    }
    // The same order of preference as in shockwave_create, so the type loaded ahead is the one the
    // blast will look for.
    if (!shockwave_name_empty(sw->name)) {
        shockwave_load_type(sw->name, false);
    } else if (!shockwave_name_empty(sw->model_name)) {
        shockwave_load_type(sw->model_name, true);
    }
}

static void shockwave_link(shockwave_record *sw)
{
    // Before the first level start the head is still zeroed; making it point to itself lets the
    // linking below work without special cases.
    if (!Shockwave_list.next) {
        Shockwave_list.next = Shockwave_list.prev = &Shockwave_list;
    }
    sw->prev = Shockwave_list.prev;
    sw->next = &Shockwave_list;
    Shockwave_list.prev->next = sw;
    Shockwave_list.prev = sw;
}

static void shockwave_unlink(shockwave_record *sw)
{
    // A record that was never linked has null links and is passed over.
    if (sw->next && sw->prev) {
        sw->prev->next = sw->next;
        sw->next->prev = sw->prev;
    }
    sw->next = sw->prev = nullptr;
}

// Sets the links to null without mending the neighbours, so a linked record has to go through
// shockwave_unlink first.
static void shockwave_clear_slot(shockwave_record *sw)
{
    sw->flags = 0;
    sw->objnum = -1;
    sw->model = -1;
    sw->next = sw->prev = nullptr;
    // Without this, a new blast in the slot would spare the ships its predecessor hit.
    sw->hit_list.clear();
}

int shockwave_create(int parent_objnum, const vec3d *pos, const shockwave_params *sw, int flags, int delay_ms)
{
    if (!sw || !pos) {
        return -1;
    }
    // The life is the outer radius over the speed: a blast that does not
    // grow would never end.
    if (!(sw->speed > 0.0f)) {
        Warning("Shockwave with a speed of %f refused: shockwaves need a positive speed.\n", sw->speed);
        return -1;
    }

    int num = -1;
    for (int i = 0; i < MAX_SHOCKWAVES; i++) {
        if (!(Shockwaves[i].flags & SW_USED)) {
            num = i;
            break;
        }
    }
    if (num < 0) {
        return -1;
    }

    int type = -1;
    // The 2-D name is tried first, then the model name; if both are empty or "none", the default
    // type 0 is used, provided it has a bitmap or a model.
    if (!shockwave_name_empty(sw->name)) {
        type = shockwave_load_type(sw->name, false);
    }
    if (type < 0 && !shockwave_name_empty(sw->model_name)) {
        type = shockwave_load_type(sw->model_name, true);
    }
    if (type < 0) {
        if (Shockwave_types.empty() || (Shockwave_types[0].bitmap < 0 && Shockwave_types[0].model < 0)) {
            return -1;
        }
        type = 0;
    }

    // A weapon's blast belongs to the ship that fired it, so kills are
    // credited to the shooter.
    int real_parent = parent_objnum;
    int weapon_class = -1;
    if (parent_objnum >= 0 && parent_objnum < MAX_OBJECTS && obj_array[parent_objnum].type == OBJ_WEAPON) {
        const object *wobj = &obj_array[parent_objnum];
        // Read now and passed to obj_create below, so the blast does not depend on the weapon
        // object afterwards.
        real_parent = wobj->parent;
        if (wobj->instance >= 0 && wobj->instance < MAX_WEAPONS) {
            weapon_class = Weapons[wobj->instance].weapon_info_index;
        }
    }

    shockwave_record *swp = &Shockwaves[num];
    // The assignments that follow do not touch the hit list, so it has to be emptied here.
    shockwave_clear_slot(swp);
    swp->model = Shockwave_types[type].model;
    swp->flags = flags | SW_USED;
    swp->speed = sw->speed;
    swp->inner_radius = sw->inner_radius;
    swp->outer_radius = sw->outer_radius;
    swp->damage = sw->damage;
    swp->blast = sw->blast;
    swp->radius = 1.0f;
    swp->pos = *pos;
    swp->type = type;
    swp->frame_bitmap = -1;
    swp->age = 0.0f;
    // -1 is kept as the mark for no delay; other delays become a timestamp that shockwave_waiting
    // tests.
    swp->start_stamp = delay_ms == -1 ? -1 : timestamp(delay_ms);
    swp->rotation = sw->rotation;
    swp->damage_type = sw->damage_type;
    // An outer radius of 200 at speed 100 gives a life of 2 seconds. The animation is timed by
    // this value, while the growth ends by radius.
    swp->life = sw->outer_radius / sw->speed;
    swp->weapon_class = weapon_class;

    angles a;
    a.p = sw->rotation.x;
    a.b = sw->rotation.y;
    a.h = sw->rotation.z;
    matrix orient;
    matrix_from_angles(&orient, &a);
    // The slot number becomes the object's instance, which is how shockwave_of finds the record
    // again.
    const int objnum = obj_create(OBJ_SHOCKWAVE, real_parent, num, &orient, pos, sw->outer_radius, OBJ_FLAG_RENDERS);
    if (objnum < 0) {
        // SW_USED is already set at this point, so without the clearing the slot would stay taken
        // with no object to free it.
        shockwave_clear_slot(swp);
        return -1;
    }
    swp->objnum = objnum;
    // Linked only once the object exists, so the list holds no record without an object number.
    shockwave_link(swp);
    return objnum;
}

void shockwave_delete(object *obj)
{
    shockwave_record *sw = shockwave_of(obj);
    if (!sw) {
        return;
    }
    // Unlinking has to come first: clearing the slot wipes the links needed to join the
    // neighbours.
    shockwave_unlink(sw);
    shockwave_clear_slot(sw);
}

// Whether a delayed shockwave is still waiting; clears the delay once it
// has run out.
static bool shockwave_waiting(shockwave_record *sw, bool clear)
{
    if (sw->start_stamp == -1) {
        return false;
    }
    // A stamp of 0 waits for good, as it is never compared with the clock.
    if (sw->start_stamp == 0 || !timestamp_passed(sw->start_stamp)) {
        return true;
    }
    // Only the step clears the stamp; rendering asks with clear false, so drawing does not change
    // the state of the blast.
    if (clear) {
        sw->start_stamp = -1;
    }
    return false;
}

static bool shockwave_has_hit(const shockwave_record *sw, int signature)
{
    // Signatures are compared and not object numbers, because an object slot can be used again by
    // another ship.
    for (int sig : sw->hit_list) {
        if (sig == signature) {
            return true;
        }
    }
    return false;
}

void shockwave_step(object *obj, float frametime)
{
    shockwave_record *sw = shockwave_of(obj);
    if (!sw || shockwave_waiting(sw, true)) {
        return;
    }

    // Age starts counting after the delay, so a delayed blast still plays its animation from the
    // first frame.
    sw->age += frametime;

    const shockwave_info *si = sw->type >= 0 && sw->type < (int)Shockwave_types.size() ? &Shockwave_types[sw->type]
                                                                                        : nullptr;
    if (si && si->bitmap >= 0) {
        int frame = shockwave_frame_index(obj->instance, si->frame_count);
        // Because the frame index is rounded, the animation runs out slightly before the life
        // does: with 10 frames and a life of 2 seconds, index 10 comes at 1.9 seconds. The object
        // is flagged dead then, but this step still draws on the last frame and goes on to apply
        // damage.
        if (frame > si->frame_count - 1) {
            obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            frame = si->frame_count - 1;
        }
        if (frame < 0) {
            frame = 0;
        }
        // Relies on the frames of an animation having consecutive bitmap numbers.
        sw->frame_bitmap = si->bitmap + frame;
    }

    sw->radius += frametime * sw->speed;
    // The step that passes the outer radius only clamps and flags the object; it returns before
    // the walk and hits nothing.
    if (sw->radius > sw->outer_radius) {
        sw->radius = sw->outer_radius;
        obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        return;
    }

    obj_walk walk;
    obj_walk_start(&walk);
    for (object *objp = obj_walk_next(&walk); objp; objp = obj_walk_next(&walk)) {
        if (objp->type == OBJ_SHIP) {
            if (objp->instance < 0 || objp->instance >= MAX_SHIPS) {
                continue;
            }
            const ship *shipp = &Ships[objp->instance];
            // Navigation buoys are left out entirely, so they take neither damage nor push.
            if (shipp->ship_class >= 0 && (Ship_classes[shipp->ship_class].flags & SCF_NAVBUOY)) {
                continue;
            }
            if (shockwave_has_hit(sw, objp->signature)) {
                continue;
            }
        } else if (objp->type != OBJ_ASTEROID) {
            continue;
        }

        float damage = 0.0f;
        float blast = 0.0f;
        // On -1 the object is skipped without being noted in the hit list, so a ship not hit in
        // this frame is tested again in later ones as the radius grows.
        if (weapon_area_calc_damage(objp, &sw->pos, sw->inner_radius, sw->outer_radius, sw->blast, sw->damage,
                                    &blast, &damage, sw->radius) == -1) {
            continue;
        }

        if (objp->type == OBJ_SHIP) {
            // Noted before the damage is applied, so later steps skip this ship.
            sw->hit_list.push_back(objp->signature);
            ship_apply_blast_damage(objp, obj, &sw->pos, damage);
            weapon_area_apply_blast(objp, &sw->pos, blast, 1);
        } else {
            // No signature is stored for an asteroid, which is why it can be hit again in the next
            // step.
            asteroid_hit(objp, nullptr, nullptr, damage);
        }

        if (objp == player_obj && Snds && SHOCKWAVE_HIT_SOUND < Num_game_sounds) {
            // Blasts of dying ships and mission operators have no weapon
            // class to scale by: full volume.
            float volume = 1.0f;
            if (sw->weapon_class >= 0 && sw->weapon_class < Num_weapon_types &&
                Weapon_classes[sw->weapon_class].damage > 0.0f) {
                // The share of the weapon's full damage sets the loudness, with a floor of 0.4:
                // for a class with damage 100, a hit of 80 plays at 0.8 and a hit of 25 at 0.4.
                volume = damage / Weapon_classes[sw->weapon_class].damage;
                if (volume < 0.4f) {
                    volume = 0.4f;
                }
            }
            snd_play(&Snds[SHOCKWAVE_HIT_SOUND], 0.0f, volume, 1);
        }
    }
    obj_walk_stop(&walk);
}

int shockwave_frame_index(int num, int frame_count)
{
    // The test on life also keeps the division below from dividing by zero.
    if (num < 0 || num >= MAX_SHOCKWAVES || Shockwaves[num].life <= 0.0f) {
        return 0;
    }
    const shockwave_record *sw = &Shockwaves[num];
    // Adding 0.5 before the cast rounds to the nearest frame: age 1 of life 2 with 10 frames gives
    // 5.5, cut to 5. The result can equal frame_count, so callers must clamp it, as shockwave_step
    // does.
    return (int)(sw->age / sw->life * (float)frame_count + 0.5f);
}

void shockwave_render(object *obj)
{
    shockwave_record *sw = shockwave_of(obj);
    if (!sw || shockwave_waiting(sw, false)) {
        return;
    }
    // A 2-D blast has no frame until its first step has run, so there is nothing to draw yet.
    if (sw->frame_bitmap < 0 && sw->model < 0) {
        return;
    }

    if (Mission_info.flags & MISSION_FLAG_FULLNEB) {
        gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    }

    if (sw->model >= 0) {
        // At radius 100 the model is drawn at scale 2, and with an outer radius of 200 the fade
        // value is 0.5, reaching 0 at full size.
        const float scale = sw->radius / 50.0f;
        model_set_scale_and_fade(scale, scale, scale, -1, 1.0f - sw->radius / sw->outer_radius);
        const float dist = vec3d_dist_quick(&sw->pos, &r3d_eye_position);
        // The level rises with distance and falls as the blast grows: at distance 1000, radius 25
        // gives level 4 and radius 100 gives level 1. The radius test avoids a division by zero.
        model_set_locked_detail_level(sw->radius > 0.0f ? (int)(dist / (10.0f * sw->radius)) : 0);
        model_render(sw->model, &obj->orient, &sw->pos, SHOCKWAVE_MODEL_RENDER_FLAGS, OBJ_INDEX(obj));
        // Scale and fade are settings outside this call, so they are put back to keep the next
        // model from being drawn with the blast's values.
        model_set_scale_and_fade(1.0f, 1.0f, 1.0f, -1, -1.0f);
        return;
    }

    vertex p = {};
    // Without hardware transform the point is rotated into view space here; otherwise it is handed
    // over in world coordinates.
    if (Cmdline_nohtl) {
        r3d_rotate_vertex(&p, &sw->pos);
    } else {
        r3d_transfer_vertex(&p, &sw->pos);
    }
    gr_screen.gf_set_bitmap(sw->frame_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.3f);
    r3d_draw_rotated_bitmap(&p, sw->rotation.x * 3.1415927f / 180.0f, sw->radius, SHOCKWAVE_2D_TMAP_FLAGS, 0.0f);
}

// This and the queries below take the slot number, that is the object's instance, not the object
// number that shockwave_create returns.
int shockwave_weapon_class(int num)
{
    const shockwave_record *sw = shockwave_slot(num);
    return sw ? sw->weapon_class : -1;
}

float shockwave_outer_radius(int num)
{
    const shockwave_record *sw = shockwave_slot(num);
    return sw ? sw->outer_radius : 0.0f;
}

float shockwave_inner_radius(int num)
{
    const shockwave_record *sw = shockwave_slot(num);
    return sw ? sw->inner_radius : 0.0f;
}

float shockwave_damage(int num)
{
    const shockwave_record *sw = shockwave_slot(num);
    return sw ? sw->damage : 0.0f;
}

int shockwave_damage_type(int num)
{
    const shockwave_record *sw = shockwave_slot(num);
    return sw ? sw->damage_type : -1;
}

int shockwave_flags_of(int num)
{
    const shockwave_record *sw = shockwave_slot(num);
    return sw ? sw->flags : 0;
}

void shockwave_level_init()
{
    if (!Shockwave_default_loaded) {
        // Types may have been loaded by name before the first level start; emptying the list makes
        // the default land at index 0, where shockwave_create and shockwave_level_close expect it.
        Shockwave_types.clear();
        int index = -1;
        if (cf_exists_in_search_path(SHOCKWAVE_DEFAULT_3D, CF_TYPE_MODELS)) {
            const int model = model_load(SHOCKWAVE_DEFAULT_3D);
            if (model >= 0) {
                index = shockwave_find_or_add_type(SHOCKWAVE_DEFAULT_3D);
                Shockwave_types[index].model = model;
            }
        }
        // The 2-D animation is tried only when the default model is absent or did not load.
        if (index < 0) {
            int frames = 0;
            int fps = 0;
            const int bitmap = bm_load_animation(SHOCKWAVE_DEFAULT_2D, &frames, &fps, 1, CF_TYPE_ANY);
            if (bitmap >= 0) {
                index = shockwave_find_or_add_type(SHOCKWAVE_DEFAULT_2D);
                Shockwave_types[index].bitmap = bitmap;
                Shockwave_types[index].frame_count = frames;
                Shockwave_types[index].fps = fps;
            }
        }
        if (index < 0) {
            Error("ERROR:  Unable to open neither 3D nor 2D default shockwaves!!");
        }
        Shockwave_default_loaded = 1;
    } else if (!Shockwave_types.empty() && Shockwave_types[0].model >= 0) {
        // The model number is fetched again by name at later level starts, while a 2-D default
        // keeps its bitmap handle from the first one.
        Shockwave_types[0].model = model_load(Shockwave_types[0].name);
    }

    // The list is emptied together with the slots, since clearing a slot does not take it off the
    // list.
    Shockwave_list.next = Shockwave_list.prev = &Shockwave_list;
    for (int i = 0; i < MAX_SHOCKWAVES; i++) {
        shockwave_clear_slot(&Shockwaves[i]);
    }
    Shockwave_loaded = 1;
}

void shockwave_page_in()
{
    for (shockwave_info &si : Shockwave_types) {
        if (si.bitmap >= 0) {
            bm_page_in_texture(si.bitmap, si.frame_count);
        } else if (si.model >= 0) {
            // Stores the number returned by this load, so that paging in uses the current one.
            si.model = model_load(si.name);
            model_page_in_textures(si.model);
        }
    }
}

void shockwave_level_close()
{
    // A second close, or one before any level start, does nothing.
    if (!Shockwave_loaded) {
        return;
    }
    for (shockwave_record *sw = Shockwave_list.next; sw && sw != &Shockwave_list; sw = sw->next) {
        if (sw->objnum >= 0 && sw->objnum < MAX_OBJECTS) {
            // Objects are only flagged here, which leaves the links intact while the loop follows
            // them.
            obj_array[sw->objnum].flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        }
    }
    for (size_t i = 0; i < Shockwave_types.size(); i++) {
        shockwave_info *si = &Shockwave_types[i];
        // Type 0 stays in the list for the next level. Its bitmap is unloaded and not released,
        // because shockwave_level_init does not load the animation again and goes on using the
        // same handle.
        if (i == 0) {
            if (si->bitmap >= 0) {
                bm_unload(si->bitmap);
            } else if (si->model >= 0) {
                model_page_out_textures(si->model, false);
            }
            continue;
        }
        if (si->bitmap >= 0) {
            bm_release(si->bitmap);
        }
        if (si->model >= 0) {
            model_unload(si->model);
        }
    }
    // Indices above 0 are invalid from here on; shockwave_step checks a record's type against the
    // size of the list before using it.
    if (Shockwave_types.size() > 1) {
        Shockwave_types.resize(1);
    }
    Shockwave_loaded = 0;
}

void shockwave_move_all(float frametime)
{
    // A step may delete objects (a ship dying of its damage), but never a
    // shockwave: the next link is safe to take after it.
    shockwave_record *sw = Shockwave_list.next;
    while (sw && sw != &Shockwave_list) {
        shockwave_record *next = sw->next;
        if (sw->objnum >= 0 && sw->objnum < MAX_OBJECTS) {
            shockwave_step(&obj_array[sw->objnum], frametime);
        }
        sw = next;
    }
}
