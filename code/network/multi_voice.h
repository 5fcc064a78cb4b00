/*
 * Real-time voice chat of multiplayer games: the push-to-talk key, the
 * server's speaking token, the VOICE packet (0xD8) with its sub-types, the
 * routing of a talker's chunks to his audience and the playback of a
 * received stream framed by game sounds 64 (start) and 65 (end).
 *
 * Invariants callers rely on:
 * - One player talks at a time: the server grants the token to one player,
 *   takes it back 7 s after his last packet, and cools down for 1 s after
 *   the last data before granting it again; a player who had it waits the
 *   netgame's voice token wait before his next turn.
 * - The talker of a stream is who the server says it is: the server takes
 *   data and end notices only from the player holding (or just releasing)
 *   the token with the stream id it granted, and a client takes VOICE only
 *   from its server.
 * - Capture goes through the voice layer (sound/rtvoice.h); where it offers
 *   none, the key asks for the token but nothing is recorded.
 * - Main thread only.
 */
#ifndef NETWORK_MULTI_VOICE_H
#define NETWORK_MULTI_VOICE_H

#include "globalincs/pstypes.h"

struct packet_header_info;

// Sub-types of VOICE (the byte after the type).
#define MULTI_VOICE_TOKEN_GRANT 0
#define MULTI_VOICE_TOKEN_DENY 1
#define MULTI_VOICE_TOKEN_REVOKE 2
#define MULTI_VOICE_TOKEN_RELEASE 3
#define MULTI_VOICE_TOKEN_REQUEST 4
#define MULTI_VOICE_MUTE_LIST 5
#define MULTI_VOICE_DATA 6
#define MULTI_VOICE_END 7

// Chunk buffers of a stream and the most a talker records.
#define MULTI_VOICE_MAX_CHUNKS 33
#define MULTI_VOICE_MAX_RECORDED 32
// Bytes of one chunk buffer: a larger compressed size is refused.
#define MULTI_VOICE_CHUNK_ROOM 16384
// Bytes of 8-bit samples one played stream holds, framing sounds included.
#define MULTI_VOICE_OUTPUT_SIZE 81920
// The game sounds that frame a played stream.
#define MULTI_VOICE_START_SOUND 64
#define MULTI_VOICE_END_SOUND 65

// Sets voice chat up the first time (availability of capture and output,
// the start sound, the buffers); afterwards resets the talker, the token and
// the hearing masks (a new multiplayer level).
void multi_voice_init();
// Closes voice chat (program shutdown); nothing when it was never set up.
void multi_voice_close();
// Voice chat's work of one network step: sending recorded chunks, the
// push-to-talk key, the server's token upkeep and the start of playback.
void multi_voice_frame();
// Handler of VOICE (0xD8).
void multi_voice_process_packet(const ubyte *packet, packet_header_info *hinfo);

// The netgame's voice quality (1..10) and longest message (1..5000 ms);
// values outside those ranges, or equal to the current ones, change nothing.
// The server keeps them in the netgame options and, unless it is a
// standalone server, sends the options when anything changed.
void multi_voice_set_quality(int quality, int record_time_ms);
// The players this machine hears: bit k clear = not net player k. The
// server applies it at once, a client sends it to the server.
void multi_voice_set_mute_mask(int mask);

// The hearing mask this machine last set (all bits at start).
int multi_voice_mute_mask();

// The options screen's microphone test. Capture is available when voice
// chat could set recording up (1), else 0.
int multi_voice_record_ok();
// Starts a 3000 ms test capture unless one runs: any output and capture are
// stopped first; a capture that does not start leaves no test running.
void multi_voice_test_start();
// Ends the test capture and clears the overflow flag.
void multi_voice_test_stop();
int multi_voice_test_running();
// Ends the test once its time is up.
void multi_voice_test_check_timeout();
// The voice output's playback slot, -1 none.
int multi_voice_get_output_buffer();
// 1 when the last test chunk was too big for a voice packet.
int multi_voice_test_overflow();
// The voice layer's per-chunk callback during the test: hands the chunk to
// the options screen.
void multi_voice_test_capture_callback();

// The voice state shown by the HUD and the screens: 0 none, 1 refused (for
// up to 1 s), 2 recording, 3 a stream started playing this network step.
int multi_voice_status();

// The voice layer's per-chunk capture callback: stores the chunk just
// captured in the talker's stream (at most 32; the 33rd stops the talk).
void multi_voice_capture_callback();

// The console's "multi voice qos n": on the server, sets the quality to n
// (1..10) and prints "Quality of sound : %d\n"; anything else does nothing.
void multi_voice_quality_command();

#endif
