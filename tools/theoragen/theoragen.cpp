// theoragen: writes small Ogg Theora files with picture offsets, which
// ffmpeg never writes (and a patched header would break the page checksum).
//
//   theoragen -o OUT.ogg [--size W H] [--picture W H] [--offset X Y]
//             [--frames N] [--fps N] [--yuv Y U V]
//
// The frame size must be a multiple of 16; the picture (default the frame)
// lies at the offset inside it. Every frame is one flat colour (default
// Y 81, U 90, V 240: a red). Video only, 4:2:0.
#include "../common/tool_common.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

namespace {

void write_pages(ogg_stream_state *os, ByteWriter &out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
        out.put_bytes(page.header, (size_t)page.header_len);
        out.put_bytes(page.body, (size_t)page.body_len);
    }
}

int arg_int(int argc, char **argv, int &i)
{
    if (i + 1 >= argc) {
        tool_fail("missing value after %s", argv[i]);
    }
    return atoi(argv[++i]);
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "theoragen";
    std::string output;
    int w = 64, h = 48, pw = 0, ph = 0, ox = 0, oy = 0, frames = 5, fps = 15;
    int yv = 81, uv = 90, vv = 240;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--size") {
            w = arg_int(argc, argv, i);
            h = arg_int(argc, argv, i);
        } else if (a == "--picture") {
            pw = arg_int(argc, argv, i);
            ph = arg_int(argc, argv, i);
        } else if (a == "--offset") {
            ox = arg_int(argc, argv, i);
            oy = arg_int(argc, argv, i);
        } else if (a == "--frames") {
            frames = arg_int(argc, argv, i);
        } else if (a == "--fps") {
            fps = arg_int(argc, argv, i);
        } else if (a == "--yuv") {
            yv = arg_int(argc, argv, i);
            uv = arg_int(argc, argv, i);
            vv = arg_int(argc, argv, i);
        } else {
            tool_fail("usage: theoragen -o OUT.ogg [--size W H] [--picture W H] [--offset X Y] [--frames N] "
                      "[--fps N] [--yuv Y U V]");
        }
    }
    if (output.empty() || w <= 0 || h <= 0 || w % 16 || h % 16 || frames <= 0 || fps <= 0) {
        tool_fail("need -o, a frame size in multiples of 16, frames and fps above 0");
    }
    if (pw == 0) {
        pw = w - ox;
        ph = h - oy;
    }
    if (pw <= 0 || ph <= 0 || ox + pw > w || oy + ph > h) {
        tool_fail("the picture does not fit the frame");
    }

    theora_info ti;
    theora_info_init(&ti);
    ti.width = (ogg_uint32_t)w;
    ti.height = (ogg_uint32_t)h;
    ti.frame_width = (ogg_uint32_t)pw;
    ti.frame_height = (ogg_uint32_t)ph;
    ti.offset_x = (ogg_uint32_t)ox;
    ti.offset_y = (ogg_uint32_t)oy;
    ti.fps_numerator = (ogg_uint32_t)fps;
    ti.fps_denominator = 1;
    ti.aspect_numerator = 1;
    ti.aspect_denominator = 1;
    ti.colorspace = OC_CS_UNSPECIFIED;
    ti.pixelformat = OC_PF_420;
    ti.target_bitrate = 0;
    ti.quality = 48;
    ti.quick_p = 1;
    ti.dropframes_p = 0;
    ti.keyframe_auto_p = 1;
    ti.keyframe_frequency = 64;
    ti.keyframe_frequency_force = 64;
    ti.keyframe_data_target_bitrate = 0;
    ti.keyframe_auto_threshold = 80;
    ti.keyframe_mindistance = 8;
    ti.noise_sensitivity = 1;
    ti.sharpness = 0;

    theora_state td;
    if (theora_encode_init(&td, &ti) != 0) {
        tool_fail("the encoder refuses these settings");
    }
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7e0);
    ByteWriter out;
    ogg_packet op;
    theora_encode_header(&td, &op);
    ogg_stream_packetin(&os, &op);
    write_pages(&os, out, true);
    theora_comment tc;
    theora_comment_init(&tc);
    theora_encode_comment(&tc, &op);
    ogg_stream_packetin(&os, &op);
    free(op.packet);
    theora_encode_tables(&td, &op);
    ogg_stream_packetin(&os, &op);
    write_pages(&os, out, true);

    std::vector<unsigned char> y((size_t)w * h, (unsigned char)yv);
    std::vector<unsigned char> u((size_t)(w / 2) * (h / 2), (unsigned char)uv);
    std::vector<unsigned char> v((size_t)(w / 2) * (h / 2), (unsigned char)vv);
    yuv_buffer yuv;
    yuv.y_width = w;
    yuv.y_height = h;
    yuv.y_stride = w;
    yuv.uv_width = w / 2;
    yuv.uv_height = h / 2;
    yuv.uv_stride = w / 2;
    yuv.y = y.data();
    yuv.u = u.data();
    yuv.v = v.data();
    for (int n = 0; n < frames; n++) {
        if (theora_encode_YUVin(&td, &yuv) != 0) {
            tool_fail("the encoder refuses frame %d", n);
        }
        theora_encode_packetout(&td, n == frames - 1, &op);
        ogg_stream_packetin(&os, &op);
        write_pages(&os, out, false);
    }
    write_pages(&os, out, true);
    ogg_stream_clear(&os);
    theora_comment_clear(&tc);
    theora_clear(&td);
    theora_info_clear(&ti);
    tool_write_file(output, out.bytes);
    return 0;
}
