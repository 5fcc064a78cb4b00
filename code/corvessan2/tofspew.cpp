// The model statistics dump "tofspew.txt" (option "-tofspew", command
// "tofspew"): polygon counts of every model file, whole and by detail level.

#include "corvessan2/corvessan2.h"

#include "cfile/cfile.h"
#include "model/model.h"

#include <cstring>
#include <string>

namespace {

const int TOFSPEW_MAX_FILES = 1000;
// Models stay loaded until this many were written, to bound memory.
const int TOFSPEW_UNLOAD_EVERY = 124;

struct tofspew_walk {
    FILE *fp;
    const loaded_model *pm;
    int model_num;
    int (*count_polys)(int model_num, int submodel);
    int steps_left;  // guards against a broken tree in the file
};

bool tofspew_valid_submodel(const tofspew_walk &w, int sm)
{
    return sm >= 0 && sm < w.pm->submodel_count;
}

// Writes the lines of every submodel below sm, depth first, children before
// their parent; returns the faces below sm and adds the destroyed ones.
int tofspew_below(tofspew_walk &w, int sm, int *destroyed)
{
    int total = 0;
    for (int child = w.pm->submodels[sm].first_child; tofspew_valid_submodel(w, child) && w.steps_left > 0;
         child = w.pm->submodels[child].next_sibling) {
        w.steps_left--;
        int child_destroyed = 0;
        const int below = tofspew_below(w, child, &child_destroyed);
        const submodel_info &info = w.pm->submodels[child];
        const int own = w.count_polys(w.model_num, child);
        fprintf(w.fp, "Submodel %s total : %d faces\n", info.name, own);
        total += own + below;
        // A destroyed version's own faces stand for everything destroyed
        // beneath it.
        *destroyed += strstr(info.name, "-destroyed") ? own : child_destroyed;
    }
    return total;
}

}  // namespace

void game_tofspew_model(FILE *fp, const char *name, int model_num, const loaded_model *pm,
                        int (*count_polys)(int model_num, int submodel))
{
    fprintf(fp, "%s\n", name);
    fprintf(fp, "RAW\n");
    int model_total = 0;
    for (int i = 0; i < pm->submodel_count; i++) {
        const int faces = count_polys(model_num, i);
        fprintf(fp, "Submodel %s total : %d faces\n", pm->submodels[i].name, faces);
        model_total += faces;
    }
    fprintf(fp, "Model total %d\n", model_total);
    fprintf(fp, "BY LOD\n\n");

    const int levels = pm->detail_level_count < MAX_MODEL_DETAIL_LEVELS ? pm->detail_level_count
                                                                         : MAX_MODEL_DETAIL_LEVELS;
    for (int level = 0; level < levels; level++) {
        fprintf(fp, "LOD %d\n", level);
        tofspew_walk w = {fp, pm, model_num, count_polys, pm->submodel_count};
        const int root = pm->detail_level_roots[level];
        if (!tofspew_valid_submodel(w, root)) {
            continue;
        }
        int destroyed = 0;
        const int below = tofspew_below(w, root, &destroyed);
        const int own = count_polys(model_num, root);
        fprintf(fp, "Submodel %s total : %d faces\n", pm->submodels[root].name, own);
        const int total = own + below;
        fprintf(fp, "TOTAL: %d\n", total);
        fprintf(fp, "TOTAL not counting destroyed faces %d\n", total - destroyed);
        fprintf(fp, "TOTAL destroyed faces %d\n\n", destroyed);
    }
    fprintf(fp, "------------------------------------------------------------------------\n\n");
}

void game_tofspew()
{
    char **list = (char **)mem_alloc(sizeof(char *) * TOFSPEW_MAX_FILES);
    const int count = cf_get_filelist(TOFSPEW_MAX_FILES, list, CF_TYPE_MODELS, "*.tof", CF_SORT_NONE);

    FILE *fp = fopen("tofspew.txt", "wt");
    if (fp) {
        for (int i = 0; i < count; i++) {
            const std::string file = std::string(list[i]) + ".tof";
            const int model_num = model_load(file.c_str());
            const loaded_model *pm = model_num >= 0 ? model_get_polymodel(model_num) : nullptr;
            if (pm) {
                game_tofspew_model(fp, list[i], model_num, pm, model_count_polys);
            }
            if ((i + 1) % TOFSPEW_UNLOAD_EVERY == 0) {
                model_unload_all();
            }
        }
        fclose(fp);
        model_unload_all();
    }

    for (int i = 0; i < count; i++) {
        mem_free(list[i]);
    }
    mem_free(list);
}
