// The multiplayer tab's state, for the module and its tests.
#ifndef NETWORK_OPTIONSMULTI_INTERNAL_H
#define NETWORK_OPTIONSMULTI_INTERNAL_H

#include "network/multi.h"
#include "network/optionsmulti.h"

#define OM_MAX_ADDRESSES 100
// Addresses read from the file at most (one slot stays for the user).
#define OM_MAX_ADDRESSES_READ 99
#define OM_ADDRESS_LEN 254
#define OM_FIELD_LEN 32
#define OM_TEST_BUFFER_SIZE 49152
#define OM_TEST_CHUNK_SIZE 4096
#define OM_MESSAGE_MS 8000
#define OM_ADDRESS_FILE "Tcp.cfg"

#define OM_PAGE_NONE (-1)
#define OM_PAGE_GENERAL 0
#define OM_PAGE_VOICE 1

#define OM_MIC_IDLE (-1)
#define OM_MIC_RECORDING 0
#define OM_MIC_PLAYING 1

// Popup result of an address the check accepted.
#define OM_ADDRESS_OK 10

struct options_multi_hear_entry {
    int net_index;
    int hear;
};

struct options_multi_state {
    int inited;
    int page;
    int protocol;
    int broadcast;
    int tracker_on;
    char addresses[OM_MAX_ADDRESSES][OM_ADDRESS_LEN + 1];
    int address_count;
    int address_selected;
    int address_top;
    int address_input_open;
    int obj_update_level;
    int images;
    int to_multidata;
    int flush_cache;
    int voice_on;
    options_multi_hear_entry hearing[MAX_NET_PLAYERS];
    int hearing_count;
    int hearing_selected;
    int hearing_top;
    int mic_state;
    ubyte test_buffer[OM_TEST_BUFFER_SIZE];
    int test_filled;
    ubyte chunk[OM_TEST_CHUNK_SIZE];
    int chunk_length;
    int play_handle;
    char message[OM_ADDRESS_LEN + 1];
    int message_until;  // timestamp; 0 none
    int focus_field;    // the login field that had the focus last frame, -1 none
};

extern options_multi_state Options_multi;

// The address list read from the file (the list is emptied first).
void options_multi_read_addresses();
// Adds an address the way the add popup does once it is accepted.
void options_multi_add_address(const char *text);

#endif
