// The mission check's state, shared by the module and its tests: no other
// module includes this header.
#ifndef NETWORK_MULTI_MISSIONCHECK_INTERNAL_H
#define NETWORK_MULTI_MISSIONCHECK_INTERNAL_H

// This machine's signature of the current mission file, -1 and -1 until
// computed or when the file cannot be read.
extern int Multi_current_file_length;
extern short Multi_current_file_checksum;

#endif
