// The readers that the mission reader's section files (missionparse*.cpp)
// share, and the name tables both ship sections use. Nothing else includes
// this header.
#ifndef MISSION_MISSIONPARSE_SECTIONS_INTERNAL_H
#define MISSION_MISSIONPARSE_SECTIONS_INTERNAL_H

#include "mission/missionparse.h"

#include <cstddef>

// "$Arrival Location:" and "$Departure Location:" names, compared without
// regard to case.
extern const char *const Arrival_location_names[MAX_ARRIVAL_NAMES];
extern const char *const Departure_location_names[MAX_DEPARTURE_NAMES];

// Copies src into a slot of size bytes, cut to fit.
void mission_copy_name(char *dest, const char *src, size_t size);
// Reads a name after a key that was already consumed.
void mission_read_name(char *out, int size);
// Reads a name and looks it up in a name list; -1 and the parser's warning
// when it is not there.
int mission_read_name_lookup(const char *const *list, int count, const char *label);
// Reads an anchor name: its special value, or its Anchor_names index.
int mission_read_anchor();
// Reads a list of path names: the index of the matching or new
// Path_restrictions record, -1 for an empty list or a full table.
int mission_read_path_restriction();
// Reads a delay in seconds; a negative one is fatal with the message.
int mission_read_delay(const char *fatal_format, const char *name);
// Reads a formula; when it holds already, the arrival delay starts now.
int mission_read_arrival_cue(int delay_seconds, int *arrival_delay);

#endif
