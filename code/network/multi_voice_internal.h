// Voice chat's state, for the module and its tests.
#ifndef NETWORK_MULTI_VOICE_INTERNAL_H
#define NETWORK_MULTI_VOICE_INTERNAL_H

#include "network/multi.h"
#include "network/multi_voice.h"

// The token owner while the server cools down after a talk.
#define MULTI_VOICE_COOLING ((int)0xDEADBEAD)

struct multi_voice_chunk {
    ubyte present;
    ushort decoded_size;
    ushort compressed_size;
    double gain;
};

// The one stream record: the incoming stream on a receiver, the talker's
// own recording, and on the server also the token.
struct multi_voice_stream {
    int owner;         // server: net-player index of the holder, -1 free, MULTI_VOICE_COOLING
    int expiry;        // timestamp; -1 none (the token ends, an incoming stream is stale)
    short sender_id;   // player id of the talker
    ubyte *buffers[MULTI_VOICE_MAX_CHUNKS];
    multi_voice_chunk chunks[MULTI_VOICE_MAX_CHUNKS];
    ubyte stream_id;
    int last_data;     // ticker reading of the stream's last packet, -1 none
    int play_start;    // ticker reading of the last play's start
    int play_handle;   // channel signature of the voice that started playing, -1 none
    int output_handle; // the voice layer's playback slot, -1 none
};

struct multi_voice_state {
    int initialised;
    int record_ok;
    int playback_ok;
    int quality;
    int record_time_ms;
    int hear_masks[MAX_NET_PLAYERS];  // server: bit k set = that player hears net player k
    int local_mute_mask;
    // Server: the next stream id, each slot's token-wait timestamp (-1 none)
    // and the last holder of the token, whose late packets still count
    // while the token cools down.
    ubyte next_stream_id;
    int token_wait[MAX_NET_PLAYERS];
    int last_owner;
    // The talker.
    int requested;
    int have_token;
    int recording;
    int record_end;
    int chunks_recorded;
    int next_chunk;
    ubyte my_stream_id;
    int target_mode;
    int retry;
    int play_delay;
    ubyte *output;
    int prefix_length;
    // The options screen's microphone test: whether one runs, when its
    // capture ends, and whether its last chunk was too big for a packet.
    int test_running;
    int test_end;
    int test_overflow;
    multi_voice_stream stream;
};

extern multi_voice_state Multi_voice;

#endif
