/*
 * Medals and badges of "medals.tbl", their German names, and the medals
 * screen.
 *
 * Invariants callers rely on:
 * - A medal's position in Medals is its index everywhere: medal_counts of
 *   the statistics, the regions of the medals screen, mission_medal.
 * - Num_medals == Medals.size() and never exceeds SCORING_MAX_MEDALS (the
 *   statistics record counts 18 medals); further entries are dropped with a
 *   warning.
 * - Badges (badge_kills above 0) appear in rising order of kills.
 */
#ifndef STATS_MEDALS_H
#define STATS_MEDALS_H

#include "globalincs/pstypes.h"
#include "playerman/player.h"

#include <vector>

#define MEDAL_NAME_LEN 32

// One entry of "medals.tbl". Copying copies the promotion text too.
struct medal_stuff {
    char name[MEDAL_NAME_LEN];
    char bitmap[MEDAL_NAME_LEN];  // extension ignored when pictures are named
    int bitmap_versions;          // pictures for repeated awards, 1 default
    int badge_kills;              // kills for a badge, 0 for a medal
    int badge_index;              // position among the badges; 0 for medals
    char voice_file[MEDAL_NAME_LEN];  // badges only
    char *promotion_text;             // owned, null none; badges only

    medal_stuff();
    medal_stuff(const medal_stuff &other);
    medal_stuff &operator=(const medal_stuff &other);
    ~medal_stuff();
};

extern std::vector<medal_stuff> Medals;
extern int Num_medals;

// Region of the medals screen's mask that stands for the rank insignia.
#define MEDAL_RANK_REGION 12
// Regions of the medals screen (one per medal place).
#define MEDAL_REGION_COUNT 18
// Hotspot of the exit button on the mask.
#define MEDAL_EXIT_HOTSPOT 18

// Reads "medals.tbl" at start-up; a parse failure, and badges out of kill
// order, end the program.
void medals_parse_table();
// Empties Medals.
void medals_close();
// Index of the medal of that name (case ignored); -1 for none or a null
// name.
int medals_lookup(const char *name);

// With the German language, replaces an English medal name by its German
// partner, cut to fit the max_len bytes of the buffer; other names stay.
void medal_name_translate(char *name, int max_len);

// The picture name of a medal held count times at base resolution res
// (GR_640 or GR_1024): its bitmap without extension, "a", "b", ... for the
// second, third ... version, "2_" in front at 1024x768. Cut to size bytes.
void medal_bitmap_name(char *out, int size, const medal_stuff &medal, int count, int res);

// Opens the medals screen for pl; modal is 1 when a caller runs its own loop.
// A missing background or mask picture ends the program.
void medal_screen_init(player *pl, int modal);
// One frame; 0 when a modal caller should end its loop, else 1.
int medal_screen_do_frame();
// Closes the medals screen and frees its bitmaps.
void medal_screen_close();

#endif
