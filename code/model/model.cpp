// The model table: loading with its post-processing (destroyed versions,
// live debris, the submodel tree, detail versions, core radius, subsystem
// paths, bays), unloading, texture loading and replacement, and the copy of
// subsystem bindings.

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/model_internal.h"
#include "parse/textutil.h"
#include "ship/ship.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <strings.h>

// Keeps the table of 128 shared model records and everything that fills, counts and empties its
// slots. A load first looks for the file name in the used slots, then has the file read into a
// free slot and runs linking passes over the fresh record, which turn names and parent numbers
// into indices. Releases go through release_slot, which gives back textures and lists and clears
// the ship classes' references to the model. Use counts tie these together: loads raise them,
// unloads lower them, and a level change zeroes them before the unused models are swept out. The
// remaining functions change texture slots in the shared records, copy or complete subsystem
// definitions and set up animation state.
loaded_model Loaded_models[MAX_LOADED_MODELS];

namespace {

// Set once by model_init; model_load, model_unload_all and model_level_init test it and initialise
// the table themselves when it is still false.
bool Model_table_inited = false;
// Decides whether a slot holds a model. It is set before the file is read and cleared as the last
// step of a release.
ubyte Model_slot_used[MAX_LOADED_MODELS];
// Grows by 128 with every new load; a model's number is it plus the slot.
int Model_signature = 0;

// Paths closer than this to their second point are moved out to
// SUBSYSTEM_PATH_START from it.
const float SUBSYSTEM_PATH_MIN = 490.0f;
// Lies 10 units above the minimum, so a start that was moved out measures as far enough the next
// time the same path is looked at.
const float SUBSYSTEM_PATH_START = 500.0f;

// A zeroed record has id 0, a number model_load does not give out, and a submodel count of 0, so
// queries on an empty slot find nothing to index.
void table_clear()
{
    memset((void *)Loaded_models, 0, sizeof(Loaded_models));
    memset(Model_slot_used, 0, sizeof(Model_slot_used));
}

// The record of a model number when its slot holds exactly that model.
loaded_model *current_model(int model_num)
{
    if (model_num < 0) {
        return nullptr;
    }
    // Numbers are a multiple of 128 plus the slot, so the remainder is the slot. Example: 128 was
    // loaded into slot 0 and released, and the next load puts 256 there; a late 128 still maps to
    // slot 0 but fails the id test.
    int slot = model_num % MAX_LOADED_MODELS;
    if (!Model_slot_used[slot] || Loaded_models[slot].id != model_num) {
        return nullptr;
    }
    return &Loaded_models[slot];
}

// Frees the index lists before the array that holds their pointers, then the renderer's buffer.
// The handle ends at -1 because 0 counts as a real handle here.
void free_submodel_buffers(submodel_info *sm)
{
    for (int i = 0; i < sm->buffer_count; i++) {
        mem_free(sm->buffers[i].index_list);
    }
    sm->buffers = (buffer_data *)mem_free(sm->buffers);
    sm->buffer_count = 0;
    // The renderer's destroy function may be unset, in which case the handle is just dropped.
    if (sm->vertex_buffer >= 0 && gr_screen.gf_destroy_vertex_buffer) {
        gr_screen.gf_destroy_vertex_buffer(sm->vertex_buffer);
    }
    sm->vertex_buffer = -1;
}

// The single way out of the table, used for normal unloads, forced ones and failed loads. It needs
// a used slot with a valid id.
void release_slot(int slot)
{
    loaded_model *pm = &Loaded_models[slot];
    // Kept aside because model_free_record zeroes the record, id included, before the ship classes
    // are searched.
    int model_num = pm->id;
    // Must come before model_free_record: the texture page-out with release does nothing while the
    // model still counts as in use.
    pm->use_count = 0;
    model_free_record(pm);
    // Classes that still name this model go back to -1, so that they do not keep the number of a
    // model that is gone.
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        if (Ship_classes[i].model_num == model_num) {
            Ship_classes[i].model_num = -1;
        }
        if (Ship_classes[i].target_model_num == model_num) {
            Ship_classes[i].target_model_num = -1;
        }
    }
    memset((void *)pm, 0, sizeof(*pm));
    // Last, because the texture page-out also does nothing for a model whose slot is no longer in
    // use.
    Model_slot_used[slot] = 0;
}

// One texture map: the name as an animation first, then as a single bitmap.
bool load_texture_map(model_texture_map *map, const char *name)
{
    int frames = 0;
    int fps = 0;
    int handle = bm_load_animation(name, &frames, &fps, 0, -1);
    if (handle >= 0) {
        map->animated = 1;
        map->frame_count = frames;
        // Frame count over frame rate: 30 frames at 15 per second last 2 seconds. Rates below 1
        // are taken as 1, which also avoids a division by zero.
        map->total_time = (float)frames / (float)(fps > 1 ? fps : 1);
    } else {
        map->frame_count = 1;
        handle = bm_load(name);
    }
    map->loaded_handle = handle;
    map->current_handle = handle;
    return handle >= 0;
}

// Handles become -1 rather than 0 because a handle of 0 counts as loaded.
void clear_texture_map(model_texture_map *map)
{
    map->loaded_handle = -1;
    map->current_handle = -1;
    map->animated = 0;
    map->frame_count = 0;
    map->total_time = 0.0f;
}

// Step 5 of a load: name and name + "-destroyed" are linked both ways.
void link_destroyed_versions(loaded_model *pm)
{
    // All links are reset in a pass of their own: the next loop writes intact_version into
    // submodels that may come before or after the current one, and a shared loop would wipe some
    // of them.
    for (int i = 0; i < pm->submodel_count; i++) {
        pm->submodels[i].destroyed_version = -1;
        pm->submodels[i].intact_version = -1;
    }
    for (int i = 0; i < pm->submodel_count; i++) {
        char destroyed[MODEL_NAME_LEN + 16];
        snprintf(destroyed, sizeof(destroyed), "%s-destroyed", pm->submodels[i].name);
        for (int j = 0; j < pm->submodel_count; j++) {
            if (!strcasecmp(pm->submodels[j].name, destroyed)) {
                pm->submodels[i].destroyed_version = j;
                pm->submodels[j].intact_version = i;
                // The first submodel with a matching name wins; the comparison ignores case.
                break;
            }
        }
    }
}

// Step 6: every submodel named "...debris-<name>..." is live debris of <name>.
void link_live_debris(loaded_model *pm)
{
    for (int i = 0; i < pm->submodel_count; i++) {
        submodel_info *sm = &pm->submodels[i];
        char pattern[MODEL_NAME_LEN + 16];
        snprintf(pattern, sizeof(pattern), "debris-%s", sm->name);
        sm->live_debris_count = 0;
        for (int j = 0; j < pm->submodel_count; j++) {
            if (!strstr(pm->submodels[j].name, pattern)) {
                continue;
            }
            // Pieces past the seventh are left out of the list and do not get the live-debris mark
            // from this submodel; the load goes on with a warning.
            if (sm->live_debris_count < MAX_LIVE_DEBRIS) {
                sm->live_debris[sm->live_debris_count++] = j;
                pm->submodels[j].is_live_debris = 1;
            } else {
                Warning("Model %s has more than %d live debris pieces of submodel '%s'", pm->filename,
                        MAX_LIVE_DEBRIS, sm->name);
            }
        }
    }
}

// Step 7: children are prepended, so each list runs last-numbered first.
void link_tree(loaded_model *pm)
{
    // Reset for the whole model first, since a child may be numbered before its parent and the
    // loop below writes to both.
    for (int i = 0; i < pm->submodel_count; i++) {
        pm->submodels[i].child_count = 0;
        pm->submodels[i].first_child = -1;
        pm->submodels[i].next_sibling = -1;
    }
    for (int j = 0; j < pm->submodel_count; j++) {
        int p = pm->submodels[j].parent;
        if (p >= 0) {
            // The old head becomes the new child's sibling before the child takes its place;
            // swapped, the rest of the list would be lost. Children 1, 2 and 3 of submodel 0 end
            // up as 3, 2, 1.
            pm->submodels[j].next_sibling = pm->submodels[p].first_child;
            pm->submodels[p].first_child = j;
            pm->submodels[p].child_count++;
        }
    }
}

// Step 8: submodel "xxa" has lower-detail versions "xxb" to "xxh".
void link_detail_versions(loaded_model *pm)
{
    // Compares each pair of names of equal length. A pair counts when exactly one character
    // differs, at whatever position, and it is an 'a' here and a 'b' to 'h' there, ignoring the
    // case of that letter.
    for (int j = 0; j < pm->submodel_count; j++) {
        submodel_info *sm = &pm->submodels[j];
        sm->detail_count = 0;
        for (int k = 0; k < MAX_SUBMODEL_DETAILS; k++) {
            sm->details[k] = -1;
        }
        for (int d = 0; d < pm->debris_count; d++) {
            if (pm->debris_submodels[d] == j) {
                sm->blown_off_at_start = 1;
            }
        }
        size_t len = strlen(sm->name);
        if (len == 0) {
            continue;
        }
        for (int k = 0; k < pm->submodel_count; k++) {
            const char *other = pm->submodels[k].name;
            if (k == j || strlen(other) != len) {
                continue;
            }
            int diffs = 0;
            size_t at = 0;
            // Counts the differences and remembers the last one; with exactly one difference, that
            // is the position of the detail letter.
            for (size_t c = 0; c < len; c++) {
                if (sm->name[c] != other[c]) {
                    diffs++;
                    at = c;
                }
            }
            if (diffs != 1) {
                continue;
            }
            int mine = tolower((ubyte)sm->name[at]);
            int theirs = tolower((ubyte)other[at]);
            if (mine != 'a' || theirs < 'b' || theirs > 'h') {
                continue;
            }
            // Slot 0 is for 'b', slot 6 for 'h'. The count follows the highest letter found, so
            // "guna" with "gunb" and "gunc" gets details 0 and 1 and a count of 2.
            sm->details[theirs - 'b'] = k;
            if (sm->detail_count < theirs - 'a') {
                sm->detail_count = theirs - 'a';
            }
        }
        // The versions must run without a gap. With 'b' and 'd' but no 'c' the count is 3 and slot
        // 1 is still -1, so the count drops to 0 and no lower detail is used.
        for (int k = 0; k < sm->detail_count; k++) {
            if (sm->details[k] < 0) {
                sm->detail_count = 0;
                break;
            }
        }
    }
}

// Step 10: half the smallest extent of the detail-0 root's box, raised to
// clear the eye points on that root.
void compute_core_radius(loaded_model *pm)
{
    // Relies on the reader having checked the detail roots. Example: a box of 10 by 20 by 6 gives
    // 3; an eye on the root 4 units from its origin raises that to 4.1.
    int root = pm->detail_level_roots[0];
    const submodel_info *sm = &pm->submodels[root];
    float dx = fabsf(sm->box_max.x - sm->box_min.x);
    float dy = fabsf(sm->box_max.y - sm->box_min.y);
    float dz = fabsf(sm->box_max.z - sm->box_min.z);
    float smallest = dx < dy ? dx : dy;
    if (dz < smallest) {
        smallest = dz;
    }
    pm->core_radius = smallest * 0.5f;
    for (int i = 0; i < pm->eye_count; i++) {
        if (pm->eyes[i].parent != root) {
            continue;
        }
        float needed = vec3d_mag(&pm->eyes[i].position) + 0.1f;
        if (pm->core_radius < needed) {
            pm->core_radius = needed;
        }
    }
}

// Builds a lower-case name in out, at most size bytes with the terminator. The suffix gets only
// the room the name left, so a long name shortens the suffix instead of overrunning the buffer.
void texture_name_with_suffix(char *out, size_t size, const char *name, const char *suffix)
{
    engine_strlcpy(out, name, size);
    size_t len = strlen(out);
    engine_strlcpy(out + len, suffix, size - len);
    for (char *c = out; *c; c++) {
        *c = (char)tolower((ubyte)*c);
    }
}

}  // namespace

// ------------------------------------------------------------------ table

void model_init()
{
    if (Model_table_inited) {
        return;
    }
    table_clear();
    Model_table_inited = true;
    // Registered behind the flag, so repeated calls do not queue the exit handler again.
    atexit(model_unload_all);
}

loaded_model *model_get_polymodel(int model_num)
{
    if (model_num < 0) {
        return nullptr;
    }
    // Unlike current_model this does not compare the id, so code that releases or alters a model
    // should look it up through current_model.
    return &Loaded_models[model_num % MAX_LOADED_MODELS];
}

int model_slot_in_use(int slot)
{
    return (slot >= 0 && slot < MAX_LOADED_MODELS && Model_slot_used[slot]) ? 1 : 0;
}

float model_get_radius(int model_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    return pm ? pm->radius : 0.0f;
}

float model_get_core_radius(int model_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    return pm ? pm->core_radius : 0.0f;
}

float model_get_submodel_radius(int model_num, int submodel_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    // An empty slot has a submodel count of 0, so every submodel number is turned away here before
    // the null list is read.
    if (!pm || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return 0.0f;
    }
    return pm->submodels[submodel_num].radius;
}

int model_load(const char *filename, int n_subsystems, model_subsystem_info *subsystems, int must_exist,
               int duplicate)
{
    if (!Model_table_inited) {
        model_init();
    }
    int free_slot = -1;
    // The search for a loaded copy must visit all used slots, since the name may sit behind a free
    // one. A forced duplicate does not look for the name and stops at the first free slot.
    for (int i = 0; i < MAX_LOADED_MODELS; i++) {
        if (!Model_slot_used[i]) {
            if (free_slot < 0) {
                free_slot = i;
                if (duplicate) {
                    break;
                }
            }
            continue;
        }
        if (!duplicate && !strcasecmp(Loaded_models[i].filename, filename)) {
            // A hit returns before the file is read, so the subsystem definitions passed in are
            // left unbound on this path; model_copy_subsystem_bindings can fill them from
            // definitions that were bound.
            Loaded_models[i].use_count++;
            return Loaded_models[i].id;
        }
    }
    if (free_slot < 0) {
        Error("Too many models");
    }

    // Starts the numbering over while there is still room for one more step of 128 plus a slot
    // number, so the id cannot overflow.
    if (Model_signature > INT_MAX - 2 * MAX_LOADED_MODELS) {
        Model_signature = 0;
    }
    // Grows even when the load later fails, so a slot that is filled again gets a different
    // number. The first load into slot 0 gets 128.
    Model_signature += MAX_LOADED_MODELS;

    loaded_model *pm = &Loaded_models[free_slot];
    memset((void *)pm, 0, sizeof(*pm));
    pm->id = Model_signature + free_slot;
    pm->use_count = 0;
    // Marked before the read so that a refused file can go through release_slot like a complete
    // model.
    Model_slot_used[free_slot] = 1;

    if (model_read_file(pm, filename, n_subsystems, subsystems, must_exist) < 0) {
        // The reader left the definitions as they were.
        release_slot(free_slot);
        return -1;
    }
    // Counted only now: until the read has succeeded, nobody holds this model.
    pm->use_count = 1;

    // The passes work on names, parents, boxes and paths from the reader, so they must follow it.
    // The subsystem paths also need the submodel numbers that the reader bound into the
    // definitions.
    link_destroyed_versions(pm);
    link_live_debris(pm);
    link_tree(pm);
    link_detail_versions(pm);
    model_octants_create(pm);
    compute_core_radius(pm);
    model_set_subsystem_paths(pm, subsystems ? n_subsystems : 0, subsystems);
    model_find_bay_paths(pm);
    return pm->id;
}

// Also has to cope with the partly filled record of a refused file, which is why the loops test
// the list pointer as well as the count. Inner lists are freed before the arrays that point to
// them.
void model_free_record(loaded_model *pm)
{
    // First, because it finds the model by its id and reads texture and glow bank handles that are
    // freed or zeroed further down.
    model_page_out_textures(pm->id, true);

    mem_free(pm->bay_list);
    pm->bay_list = nullptr;
    for (int i = 0; pm->paths && i < pm->path_count; i++) {
        for (int j = 0; pm->paths[i].points && j < pm->paths[i].point_count; j++) {
            mem_free(pm->paths[i].points[j].turrets);
        }
        mem_free(pm->paths[i].points);
    }
    pm->paths = (model_path_info *)mem_free(pm->paths);
    pm->shield_vertices = (vec3d *)mem_free(pm->shield_vertices);
    pm->shield_faces = (model_shield_face *)mem_free(pm->shield_faces);
    pm->missile_banks = (model_fire_bank *)mem_free(pm->missile_banks);
    for (int i = 0; pm->docks && i < pm->dock_count; i++) {
        mem_free(pm->docks[i].paths);
    }
    pm->docks = (model_dock_point *)mem_free(pm->docks);
    for (int i = 0; pm->thruster_banks && i < pm->thruster_bank_count; i++) {
        mem_free(pm->thruster_banks[i].points);
    }
    pm->thruster_banks = (model_thruster_bank *)mem_free(pm->thruster_banks);
    for (int i = 0; pm->glow_banks && i < pm->glow_bank_count; i++) {
        mem_free(pm->glow_banks[i].points);
    }
    pm->glow_banks = (model_glow_bank *)mem_free(pm->glow_banks);
    model_octants_free(pm);

    for (int i = 0; pm->submodels && i < pm->submodel_count; i++) {
        if (!Cmdline_nohtl) {
            free_submodel_buffers(&pm->submodels[i]);
        }
        mem_free(pm->submodels[i].data);
    }
    pm->submodels = (submodel_info *)mem_free(pm->submodels);
    pm->cross_sections = (model_cross_section *)mem_free(pm->cross_sections);
    pm->light_points = (model_light *)mem_free(pm->light_points);
    pm->gun_banks = (model_fire_bank *)mem_free(pm->gun_banks);
    // Leaves null pointers and zero counts, so nothing in the record refers to freed memory.
    memset((void *)pm, 0, sizeof(*pm));
}

void model_unload(int model_num, int force)
{
    loaded_model *pm = current_model(model_num);
    if (!pm) {
        return;
    }
    if (!force) {
        // A count of 2 drops to 1 and the model stays; 1 drops to 0 and it is released. After
        // model_level_init the count may be 0 already, and then a single unload releases the
        // model.
        pm->use_count--;
        if (pm->use_count > 0) {
            return;
        }
    }
    release_slot(model_num % MAX_LOADED_MODELS);
}

// Closes the cycle begun by model_level_init: models that were loaded again since then have a
// count above 0 and stay, the others go. Run before the new level's loads, it would throw out
// models about to be reused.
void model_unload_unused()
{
    for (int i = 0; i < MAX_LOADED_MODELS; i++) {
        if (Model_slot_used[i] && Loaded_models[i].use_count <= 0) {
            release_slot(i);
        }
    }
}

void model_unload_all()
{
    if (!Model_table_inited) {
        model_init();
        return;
    }
    for (int i = 0; i < MAX_LOADED_MODELS; i++) {
        if (Model_slot_used[i]) {
            release_slot(i);
        }
    }
}

void model_level_init()
{
    if (!Model_table_inited) {
        model_init();
        return;
    }
    // The models stay in memory with a count of 0, so a load of the same name during the new level
    // finds them without reading the file.
    for (int i = 0; i < MAX_LOADED_MODELS; i++) {
        if (Model_slot_used[i]) {
            Loaded_models[i].use_count = 0;
        }
    }
}

// --------------------------------------------------------------- textures

void model_load_texture(loaded_model *pm, int i, const char *name)
{
    if (i < 0 || i >= MAX_MODEL_TEXTURES) {
        return;
    }
    model_texture_slot *slot = &pm->textures[i];
    // All three maps are emptied first, so each early return below leaves -1 handles rather than
    // those of the previous texture.
    clear_texture_map(&slot->base);
    clear_texture_map(&slot->glow);
    clear_texture_map(&slot->shine);
    slot->ambient = 0;
    slot->transparent = 0;

    char lower[MODEL_TEXTURE_NAME_LEN];
    texture_name_with_suffix(lower, sizeof(lower), name, "");

    // These names stand for surfaces without a bitmap: the slot stays empty, with no warning and
    // both flags at 0.
    if (strstr(lower, "thruster") || strstr(lower, "invisible") || strstr(lower, "warpmap")) {
        return;
    }
    // "window-trans" counts as transparent, while "hull-transport" does not, because "-transpo"
    // rules it out.
    if ((strstr(lower, "-trans") && !strstr(lower, "-transpo")) || strstr(lower, "shockwave")) {
        slot->transparent = 1;
    }
    if (strstr(lower, "-amb")) {
        slot->ambient = 1;
    }

    if (!load_texture_map(&slot->base, lower)) {
        clear_texture_map(&slot->base);
        Warning("Couldn't open texture '%s'\nreferenced by model '%s'\n", lower, pm->filename);
        return;
    }

    // A standalone server loads the base maps but no glow or shine maps.
    bool standalone = game_is_standalone();
    if (Cmdline_glow && !standalone) {
        char glow[MODEL_TEXTURE_NAME_LEN];
        texture_name_with_suffix(glow, sizeof(glow), lower, "-glow");
        // A missing glow or shine map is normal, so the map is just emptied, without a warning.
        if (!load_texture_map(&slot->glow, glow)) {
            clear_texture_map(&slot->glow);
        }
    }
    if (Cmdline_spec && !standalone) {
        char shine[MODEL_TEXTURE_NAME_LEN];
        texture_name_with_suffix(shine, sizeof(shine), lower, "-shine");
        if (!load_texture_map(&slot->shine, shine)) {
            clear_texture_map(&slot->shine);
        }
    }
}

// Writes into the shared record, so everything drawn with this model number shows the new
// textures. A stale number does nothing.
void model_apply_texture_replacements(int model_num, const char *ship_name)
{
    loaded_model *pm = current_model(model_num);
    if (!pm || !ship_name) {
        return;
    }
    // The mission keeps its replacements with the parse object of each ship.
    for (int p = 0; p < Num_parse_objects && p < MAX_PARSE_OBJECTS; p++) {
        const parse_object *pobj = &Parse_objects[p];
        if (strcmp(pobj->name, ship_name) != 0) {
            continue;
        }
        int count = pobj->texture_replace_count;
        if (count > MAX_TEXTURE_REPLACEMENTS) {
            count = MAX_TEXTURE_REPLACEMENTS;
        }
        for (int e = 0; e < count; e++) {
            const texture_replacement *tr = &pobj->texture_replacements[e];
            for (int i = 0; i < pm->texture_count; i++) {
                int handle = pm->textures[i].base.loaded_handle;
                // Slots without a base bitmap have no file name to compare, so they cannot be
                // replaced.
                if (handle < 0) {
                    continue;
                }
                char file[MODEL_FILENAME_LEN];
                bm_get_filename(handle, file);
                // Cut at the first dot, since the mission gives names without extension:
                // "hull.dds" is compared as "hull".
                char *dot = strchr(file, '.');
                if (dot) {
                    *dot = '\0';
                }
                if (!strcasecmp(file, tr->old_texture)) {
                    model_load_texture(pm, i, tr->new_texture);
                    // One entry changes one slot. Later entries see the slots as earlier ones left
                    // them, so their order matters.
                    break;
                }
            }
        }
    }
}

// ------------------------------------------------------ subsystem bindings

void model_copy_subsystem_bindings(int count, model_subsystem_info *dest, const model_subsystem_info *source)
{
    for (int i = 0; i < count; i++) {
        const model_subsystem_info *src = &source[i];
        for (int j = 0; j < count; j++) {
            model_subsystem_info *dst = &dest[j];
            // The comparison gives 0 for a match. Each source entry fills the first destination of
            // its name, and the two lists may be in different order.
            if (name_cmp_ignore_plural(dst->subobj_name, src->subobj_name)) {
                continue;
            }
            // The whole word is replaced, including bits the destination had of its own. The owned
            // blocks, stepped_rotation and triggered_rotations, are not copied, which keeps two
            // definitions from owning the same memory.
            dst->flags = src->flags;
            dst->subobj_num = src->subobj_num;
            dst->model_num = src->model_num;
            dst->type = src->type;
            dst->position = src->position;
            dst->radius = src->radius;
            dst->turn_rate = src->turn_rate;
            dst->turret_barrel_submodel = src->turret_barrel_submodel;
            SAFE_STRCPY(dst->name, src->name);
            if (src->type == SUBSYSTEM_TURRET) {
                dst->turret_fov = src->turret_fov;
                dst->turret_firing_point_count = src->turret_firing_point_count;
                dst->turret_normal = src->turret_normal;
                dst->turret_matrix = src->turret_matrix;
                for (int k = 0; k < src->turret_firing_point_count && k < MAX_TURRET_FIRING_POINTS; k++) {
                    dst->turret_firing_points[k] = src->turret_firing_points[k];
                }
            }
            if (src->flags & MSS_CREWSPOT) {
                SAFE_STRCPY(dst->crewspot, src->crewspot);
            }
            break;
        }
    }
}

// The low two bits of i go round one z face, so consecutive corners on it share an edge; i of 4
// and up repeats that at max z. Corner 6 has low bits 2 and so takes max x, max y and max z.
void model_box_corners(const vec3d *box_min, const vec3d *box_max, vec3d corners[8])
{
    for (int i = 0; i < 8; i++) {
        // Corners 1, 2, 5, 6 take max x; 2, 3, 6, 7 max y; 4 to 7 max z.
        bool max_x = (i & 3) == 1 || (i & 3) == 2;
        bool max_y = (i & 3) >= 2;
        bool max_z = i >= 4;
        corners[i].x = max_x ? box_max->x : box_min->x;
        corners[i].y = max_y ? box_max->y : box_min->y;
        corners[i].z = max_z ? box_max->z : box_min->z;
    }
}

void model_set_subsystem_paths(loaded_model *pm, int n_subsystems, model_subsystem_info *subsystems)
{
    if (!subsystems) {
        return;
    }
    for (int i = 0; i < n_subsystems; i++) {
        // Here -1 means "not yet searched"; entries still at -1 after their search become -2.
        subsystems[i].path_index = -1;
    }
    for (int i = 0; i < n_subsystems; i++) {
        model_subsystem_info *psub = &subsystems[i];
        for (int p = 0; p < pm->path_count; p++) {
            model_path_info *path = &pm->paths[p];
            bool mine = !name_cmp_ignore_plural(path->parent_name, psub->subobj_name);
            // Special points have subobj_num -1 and paths without a parent have parent_submodel
            // -1. Without the first test, every such pair would match.
            if (psub->subobj_num != -1 && path->parent_submodel == psub->subobj_num) {
                mine = true;
            }
            if (!mine) {
                continue;
            }
            psub->path_index = p;
            if (path->point_count >= 2) {
                vec3d *first = &path->points[0].position;
                const vec3d *second = &path->points[1].position;
                // The first point is placed on the line from the second through its old position.
                // A start 100 units away ends up 500 away; one at 495 stays. The points belong to
                // the shared model, so the move holds for all its users.
                if (vec3d_dist(first, second) < SUBSYSTEM_PATH_MIN) {
                    vec3d dir;
                    vec3d_normalized_dir(&dir, first, second);
                    vec3d_scale_add(first, second, &dir, SUBSYSTEM_PATH_START);
                }
            }
            break;
        }
        if (psub->path_index == -1) {
            psub->path_index = -2;
        }
    }
}

void model_find_bay_paths(loaded_model *pm)
{
    // Frees the list of an earlier call, so the bays can be rebuilt at any time.
    mem_free(pm->bay_list);
    pm->bay_list = (model_bay_list *)mem_alloc(sizeof(model_bay_list));
    pm->bay_list->count = 0;
    for (int i = 0; i < MAX_MODEL_BAYS; i++) {
        pm->bay_list->paths[i] = -1;
    }
    for (int p = 0; p < pm->path_count; p++) {
        const char *name = pm->paths[p].name;
        if (strncasecmp(name, "$bay", 4) != 0) {
            continue;
        }
        // Takes at most two characters after "$bay", and reads the second only if the first is not
        // the terminator. "$bay01" gives bay 1 in entry 0, "$bay10" bay 10 in entry 9; text that
        // is no number gives 0 and is skipped.
        char digits[3] = {name[4], name[4] ? name[5] : '\0', '\0'};
        int bay = atoi(digits);
        if (bay >= 1 && bay <= MAX_MODEL_BAYS) {
            pm->bay_list->paths[bay - 1] = p;
            pm->bay_list->count++;
        }
    }
}

// ------------------------------------------------ triggered animation state

static void triggered_rotation_clear(triggered_rotation *tr)
{
    // Zero first, then -1 wherever 0 would already mean something: type 0 is ANIM_TRIGGER_INITIAL,
    // and a reverse_delay of -1 asks for it to be computed.
    memset(tr, 0, sizeof(*tr));
    tr->reverse_delay = -1;
    tr->type = ANIM_TRIGGER_NONE;
    tr->subtype = -1;
    tr->instance = -1;
    tr->start_sound = -1;
    tr->loop_sound = -1;
    tr->end_sound = -1;
}

void model_anim_state_init(model_anim_state *state)
{
    // Must come before the loop, because it would wipe the -1 marks in both queues.
    memset(state, 0, sizeof(*state));
    for (int i = 0; i < MAX_ANIM_QUEUE; i++) {
        triggered_rotation_clear(&state->queue[i]);
        triggered_rotation_clear(&state->scratch_queue[i]);
    }
    state->current_instance = -1;
    state->start_sound = -1;
    state->loop_sound = -1;
    state->end_sound = -1;
    state->sound_handle = -1;
}

// The state holds its queues by value and has no pointers, so there is no memory to free.
void model_anim_state_destroy(model_anim_state *state)
{
    (void)state;
}

