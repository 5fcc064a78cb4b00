// "help.tbl" and "menu.tbl": the help overlay reader (sections found by
// prefix, the four element kinds, the limits) and the region-menu reader
// (sections, captions, mask values and keys, the caller's bounds).
//
// Input: a mode byte (bit 0: "menu.tbl", else "help.tbl"; for "menu.tbl"
// bits 1-2 pick the region capacity 0, 1, 3 or 10), then the table text.
//
// What must hold: no read or write outside the tables and buffers (the
// sanitizers watch them); at most 50 elements of each kind per overlay and
// 21 vertices per polyline, every vertex pointer pointing at its own vertex,
// labels of at most 128 characters; at most as many regions as the caller
// has room for, names and captions terminated inside their buffers.
#include "fuzz_util.h"

#include "menuui/snazzyui.h"
#include "popup/contexthelp.h"
#include "popup/contexthelp_internal.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check_help()
{
    for (const help_overlay_def &def : Help_overlay_defs) {
        fuzz_check(def.plinecount >= 0 && def.plinecount <= HELP_MAX_ITEM, "too many polylines");
        fuzz_check(def.textcount >= 0 && def.textcount <= HELP_MAX_ITEM, "too many labels");
        fuzz_check(def.rbracketcount >= 0 && def.rbracketcount <= HELP_MAX_ITEM, "too many right brackets");
        fuzz_check(def.lbracketcount >= 0 && def.lbracketcount <= HELP_MAX_ITEM, "too many left brackets");
        for (int i = 0; i < def.plinecount; i++) {
            const int n = def.plinelist[0][i].vtx_count;
            fuzz_check(n >= 0 && n <= HELP_MAX_PLINE_VERTICES, "too many vertices");
            for (int res = 0; res < HELP_NUM_RES; res++) {
                for (int v = 0; v < n; v++) {
                    fuzz_check(def.plinelist[res][i].pvtx[v] == &def.plinelist[res][i].vtx[v],
                               "a vertex pointer points elsewhere");
                }
            }
        }
        for (int i = 0; i < def.textcount; i++) {
            const char *s = def.textlist[0][i].string;
            fuzz_check(s != nullptr && strlen(s) <= HELP_MAX_STRING_LENGTH, "a label is missing or too long");
        }
    }
}

void read_menu(const char *name, int capacity)
{
    const char CANARY = 0x5a;
    char bkg[33], mask[33];
    memset(bkg, CANARY, sizeof(bkg));
    memset(mask, CANARY, sizeof(mask));
    snazzy_region regions[11];
    memset(regions, CANARY, sizeof(regions));
    int count = -1;
    read_menu_tbl(name, bkg, 32, mask, 32, regions, &count, capacity, 1);
    fuzz_check(count >= 0 && count <= capacity, "more regions than room");
    fuzz_check(bkg[32] == CANARY && mask[32] == CANARY, "a name ran past its buffer");
    const unsigned char *past = (const unsigned char *)&regions[capacity];
    for (size_t i = 0; i < sizeof(snazzy_region); i++) {
        fuzz_check(past[i] == (unsigned char)CANARY, "a region was written past the caller's room");
    }
    for (int i = 0; i < count; i++) {
        fuzz_check(memchr(regions[i].caption, 0, sizeof(regions[i].caption)) != nullptr,
                   "a caption is not terminated");
        fuzz_check(regions[i].click_sound_index == 0, "a region lost its click sound");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int mode = data[0];
    const std::string text((const char *)data + 1, size - 1);

    if (mode & 1) {
        fuzz_write_file(fuzz_user_dir() + "/data/tables/menu.tbl", text.data(), text.size());
        fuzz_rebuild_index();
        static const int capacities[4] = {0, 1, 3, 10};
        const int capacity = capacities[(mode >> 1) & 3];
        try {
            read_menu("MAIN HALL", capacity);
            read_menu("TRAINING MENU", capacity);
        } catch (const fuzz_fatal &) {
            fuzz_close_open_files();
        }
        return 0;
    }

    fuzz_write_file(fuzz_user_dir() + "/data/tables/help.tbl", text.data(), text.size());
    fuzz_rebuild_index();
    try {
        help_overlay_parse_table();
    } catch (const fuzz_fatal &) {
        fuzz_close_open_files();
    }
    check_help();
    help_overlay_free_texts();
    return 0;
}
