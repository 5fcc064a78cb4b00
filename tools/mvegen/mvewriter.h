/*
 * Our MVE writer: the file header, chunks of opcode segments laid out field
 * by field, palettes, decoding maps, block-coded frames in both depths (a
 * simple encoder choosing among copy, fill, two-colour pattern and raw
 * blocks) and raw or DPCM audio frames.
 *
 * Invariants:
 * - Segments are written exactly as given: a test can write lengths and
 *   fields that no sound movie holds, to check the reader refuses them.
 * - The encoder's frames decode back to the frames it was given, pixel for
 *   pixel (the near encoder's to the frames it reports); its DPCM frames
 *   decode to the samples it reports.
 */
#ifndef TOOLS_MVEGEN_MVEWRITER_H
#define TOOLS_MVEGEN_MVEWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace mvegen {

typedef std::vector<uint8_t> bytes;

// Little-endian field helpers.
void put_u8(bytes &out, uint32_t v);
void put_u16(bytes &out, uint32_t v);
void put_u32(bytes &out, uint32_t v);

// The 26-byte file header.
bytes file_header();

// A file under construction: chunks of segments.
class MveWriter {
public:
    MveWriter();
    // Starts a chunk of the given type (the reader ignores it).
    void begin_chunk(uint16_t type = 0);
    // Appends a segment to the open chunk: its length is data.size() unless
    // length_override is given (a lying length for malformed files).
    void segment(uint8_t opcode, uint8_t version, const bytes &data, int length_override = -1);
    // Raw bytes at the end of the open chunk (stray bytes).
    void raw(const bytes &data);
    // Closes the chunk: writes its 4-byte header and body.
    void end_chunk();
    // The whole file so far (header and closed chunks).
    const bytes &data() const { return out_; }

    // Segments of each opcode, in the layouts the reader expects.
    void end_movie();                                 // 0
    void end_chunk_opcode();                          // 1
    void timer(uint32_t rate, int16_t subdivision);   // 2
    void audio_create(uint8_t version, uint16_t flags, uint16_t rate, uint32_t min_buffer = 0);  // 3
    void audio_start();                               // 4
    void video_create(uint8_t version, int16_t w_blocks, int16_t h_blocks, int16_t truecolor);  // 5
    void show_frame();                                // 7
    void audio_frame(uint16_t mask, const bytes &samples);  // 8, uncompressed: length field = size + 8
    void audio_frame_dpcm(uint16_t mask, const bytes &segment_data);  // 8, built by dpcm_encode
    void audio_silence(uint16_t mask, uint16_t length);  // 9
    void video_mode(int16_t w, int16_t h);             // 10
    void palette(int16_t first, int16_t count, const bytes &rgb);  // 12, rgb of 0..63
    void codemap(const bytes &map);                   // 15
    void video_data(uint16_t flags, const bytes &frame);  // 17

private:
    bytes out_;
    bytes chunk_;
    uint16_t chunk_type_;
    bool open_;
};

// A frame as the decoder holds it: w x h pixels (multiples of 8), 1 byte
// (palette index) or 16-bit 1-5-5-5 words.
struct Frame {
    int w = 0, h = 0;
    int depth = 8;  // 8 or 16
    std::vector<uint16_t> px;
    uint16_t at(int x, int y) const { return px[(size_t)y * w + x]; }
    void set(int x, int y, uint16_t c) { px[(size_t)y * w + x] = c; }
};
Frame make_frame(int w, int h, int depth, uint16_t fill = 0);

// An encoded frame: the decoding map and the video data (16-bit data
// starts with the second stream's offset).
struct Encoded {
    bytes map;
    bytes data;
    int op_count[16] = {0};
};
// Encodes cur for a decoder whose previous frame holds prev (null: none):
// copy (0) where the block equals prev, fill (14), two-colour pattern (7),
// or the 64 pixels (11).
Encoded encode_frame(const Frame &cur, const Frame *prev);
// The same for pictures that need not come back exactly (16-bit frames): a
// block may differ from cur by up to tolerance in each 5-bit channel, so
// that more blocks are copies, fills or two-colour patterns (a tolerance of
// 0, or an 8-bit frame, codes as encode_frame does). shown receives the
// frame the decoder holds afterwards, the prev of the next frame.
Encoded encode_frame_near(const Frame &cur, const Frame *prev, int tolerance, Frame *shown);

// DPCM: codes interleaved 16-bit samples (two predictor chains, even and
// odd samples, as the decoder runs them) into an opcode 8 segment's data.
// The samples the decoder will produce are written to decoded.
bytes dpcm_encode(uint16_t mask, const std::vector<int16_t> &samples, std::vector<int16_t> *decoded);

// The DPCM delta of each byte (the decoder's table).
int dpcm_delta(int byte);

// A 16-bit 1-5-5-5 colour from 8-bit components.
uint16_t rgb555(int r, int g, int b);

}  // namespace mvegen

#endif
