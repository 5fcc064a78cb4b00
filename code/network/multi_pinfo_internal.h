// The pilot information popup's value texts, for the module and its tests.
#ifndef NETWORK_MULTI_PINFO_INTERNAL_H
#define NETWORK_MULTI_PINFO_INTERNAL_H

#include "globalincs/pstypes.h"

struct scoring_record;

// The nine statistic lines, in drawing order.
enum {
    PILOT_INFO_RANK = 0,
    PILOT_INFO_MISSIONS,
    PILOT_INFO_FLIGHT_TIME,
    PILOT_INFO_LAST_FLOWN,
    PILOT_INFO_KILLS,
    PILOT_INFO_PRIMARY_SHOTS,
    PILOT_INFO_PRIMARY_HIT,
    PILOT_INFO_SECONDARY_SHOTS,
    PILOT_INFO_SECONDARY_HIT,
    PILOT_INFO_NUM_STATS
};
#define PILOT_INFO_TEXT_LEN 64

// The nine value texts of an all-time record; all empty for a null record.
void pilot_info_format_stats(const scoring_record *stats, char (*values)[PILOT_INFO_TEXT_LEN]);
// Hits times 100 over shots, cut to an integer; 0 without shots.
int pilot_info_hit_percent(uint hits, uint shots);
// "%m/%d/%y %H:%M" in UTC; "No missions flown" for 0; empty when the time
// does not convert.
void pilot_info_format_last_flown(int32_t last_flown, char *out, int size);
// What an image box without a loaded image says.
const char *pilot_info_image_box_text(int has_name, int transferring, int images_wanted);

#endif
