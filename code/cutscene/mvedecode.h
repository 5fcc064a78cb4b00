/*
 * The MVE video and audio decoders: frames rebuilt 8 x 8 block by block from
 * a decoding map (one 4-bit block opcode per block) and encoded video data,
 * in an 8-bit palette form and a 16-bit 1-5-5-5 form, and the DPCM
 * decompressor of compressed audio frames. They touch no device.
 *
 * Invariants callers rely on:
 * - Every read stays inside the map, data or segment length given; a block
 *   whose data is missing, whose opcode is 6, or whose copy source lies
 *   (even partly) outside the frame is left unchanged.
 * - Blocks are taken in pairs from each map byte (low nibble left): in a row
 *   of an odd number of blocks the last block is left unchanged.
 * - Writes stay inside the current frame of mve_frame_state.
 */
#ifndef CUTSCENE_MVEDECODE_H
#define CUTSCENE_MVEDECODE_H

#include "globalincs/pstypes.h"

// The frames the decoders work on: width x height pixels each (multiples of
// 8), rows width pixels apart; 1 byte per pixel in palette movies, 2 in
// true-colour movies. The player fills it when it creates the buffers and
// swaps the two pointers on request.
struct mve_frames {
    int width, height;
    ubyte *current;
    ubyte *previous;
};
extern mve_frames mve_frame_state;

// Decodes an 8-bit frame into frame (mve_frame_state.current in the player);
// copies read frame and mve_frame_state.previous. Null or short inputs leave
// the blocks they cannot cover unchanged.
void mve_decode_frame8(ubyte *frame, const ubyte *map, int map_length, const ubyte *data, int data_length);
// The same for a 16-bit frame: data starts with the u16 offset of the second
// stream, from which opcodes 2 to 4 take their byte.
void mve_decode_frame16(ushort *frame, const ubyte *map, int map_length, const ubyte *data, int data_length);

// Decompresses the audio frame whose segment data (length bytes, from the
// segment's first data byte) is given into out, which holds at least
// (u16 at offset 4) + 4 bytes. Returns the bytes written: the two start
// values and one sample per delta byte present, at most L / 2 of them; 0
// when the segment is shorter than its 10 fixed bytes.
int mve_audio_decompress(short *out, const ubyte *segment, int length);

#endif
