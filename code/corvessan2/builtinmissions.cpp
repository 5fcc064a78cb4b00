// The files of the data that ships with the game, and their lookup.

#include "corvessan2/corvessan2.h"
#include "corvessan2/builtinmissions_internal.h"

#include <strings.h>

// First the default campaign, then the single-player campaign missions, the
// missions also played cooperatively, the multiplayer campaign and the
// multiplayer missions.
const builtin_mission_info builtin_mission_table[BUILTIN_MISSION_COUNT] = {
    {"zorevoze.cc2", BMT_SHIPPED | BMT_CAMPAIGN_FILE, ""},
    {"zv-01.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-02.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-03.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-04.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-05.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-06.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-07.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-08.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-09.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-10.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-11.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-12.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-13.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-14.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-15.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-16.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-17.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-18.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-19.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-20.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-21.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-22.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-23.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-24.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-25.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-26.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-27.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-28.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-29.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-30.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-31.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-32.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-33.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-34.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-35.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-36.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-37.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-38.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-39.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-40.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-41.cv2", BMT_SHIPPED | BMT_SINGLE, ""},
    {"zv-coop1.cv2", BMT_SHIPPED | BMT_MULTI | BMT_SINGLE, ""},
    {"zv-coop2.cv2", BMT_SHIPPED | BMT_MULTI | BMT_SINGLE, ""},
    {"zv-coop3.cv2", BMT_SHIPPED | BMT_MULTI | BMT_SINGLE, ""},
    {"zv-coop4.cv2", BMT_SHIPPED | BMT_MULTI | BMT_SINGLE, ""},
    {"zv-multi.cc2", BMT_SHIPPED | BMT_MULTI | BMT_CAMPAIGN_FILE, ""},
    {"zm-01.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-02.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-03.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-04.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-05.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-06.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-07.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-08.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-09.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-10.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-11.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-12.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-13.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-14.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-15.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-16.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-17.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-18.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-19.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_2"},
    {"zm-20.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-21.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-22.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-23.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-24.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-25.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-26.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-27.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-28.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-29.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-30.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-31.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-32.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-33.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-34.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-35.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-36.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-37.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-38.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-39.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-40.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-41.cv2", BMT_SHIPPED | BMT_MULTI, "CORVESSAN2_3"},
    {"zm-42.cv2", BMT_SHIPPED | BMT_MULTI, ""},
    {"zm-43.cv2", BMT_SHIPPED | BMT_MULTI, ""},
    {"zm-44.cv2", BMT_SHIPPED | BMT_MULTI, ""},
    {"zm-45.cv2", BMT_SHIPPED | BMT_MULTI, ""},
};

// The earlier extern declaration in builtinmissions_internal.h gives this constant external
// linkage; without that include a const at file scope would be private to this source. The same
// macro sizes the array, so the count and the table's extent cannot drift apart. The rows add up
// as 1 + 41 + 4 + 1 + 45 = 92. When adding a file, raise BUILTIN_MISSION_COUNT as well: an extra
// row does not compile, while a count set too high leaves zeroed entries with empty names at the
// end.
const int builtin_mission_count = BUILTIN_MISSION_COUNT;

// Scans the table linearly, at most 92 comparisons, and hands out a pointer into the constant
// table itself. The caller must not free it, and it stays valid for the whole run. Since nothing
// is copied, subtracting builtin_mission_table from the result gives the entry's index.
const builtin_mission_info *game_find_builtin_mission(const char *filename)
{
    // strcasecmp must not be given a null pointer, so a missing name is answered here as not
    // found.
    if (!filename) {
        return nullptr;
    }
    // Table order decides only between equal names, and the rows hold no duplicates, so reordering
    // them would not change which file is found. The default campaign must still stay at index 0,
    // as the internal header promises.
    for (int i = 0; i < builtin_mission_count; i++) {
        // strcasecmp returns 0 for equal strings, hence the negation. The whole name has to match,
        // extension included: "ZV-01.CV2" finds entry 1, but "zv-01" or a name with a folder in
        // front finds nothing. Each stored name must fit its 32-byte field with the terminator, so
        // 31 characters is the limit.
        if (!strcasecmp(builtin_mission_table[i].name, filename)) {
            // The entry carries the flags and the release tag along with the name, so one lookup
            // is enough to tell a campaign file from a mission.
            return &builtin_mission_table[i];
        }
    }
    // Reached for a file that is not in the table, and for an empty filename too, since every row
    // has a name. Callers must test for null before reading the flags or the tag.
    return nullptr;
}
