// Module state behind mveplayer.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CUTSCENE_MVEPLAYER_INTERNAL_H
#define CUTSCENE_MVEPLAYER_INTERNAL_H

#include "cutscene/mveplayer.h"

// 1 while the movie may go on; skip keys and opcode 0 clear it.
extern int mve_playing;

// Player state that tests read.
struct mve_player_info {
    int64_t interval_us;     // frame interval, 0 until opcode 2
    int video_created;       // opcode 5 done
    int video_mode_set;      // opcode 10 done
    int truecolor;
    int width, height;       // frame size in pixels
    int mode_w, mode_h;      // video mode size
    int left, top, right, bottom;
    float u, v;
    int scaled;
    uint frame_skip;         // units of 10 microseconds
    int frames_shown;        // frames uploaded and flipped
    int frames_decoded;
    int audio_on, audio_started, audio_compressed;
    int audio_channels, audio_bits, audio_rate;
    int audio_frames_queued;
};
// The player's state now.
mve_player_info mve_get_player_info();
// The palette (256 red, green, blue entries of 0..63).
const ubyte *mve_get_palette();
// The display buffer (mode_w x mode_h 16-bit pixels), null before opcode 10.
const ushort *mve_get_display_buffer();

#endif
