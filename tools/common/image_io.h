/*
 * Plain image input and output for the generators: binary and text PNM
 * (PGM and PPM, several images one after another in one file, as ImageMagick
 * writes them) and Truevision TGA (raw and run-length, 8, 24 and 32 bits),
 * plus an uncompressed 24-bit TGA writer.
 *
 * Invariants:
 * - A ToolImage always holds width x height pixels of red, green and blue
 *   bytes, rows top to bottom; grey inputs are widened to three equal bytes.
 * - Readers return false (with a reason) on anything they do not take; they
 *   never read past the data they were given.
 */
#ifndef TOOLS_COMMON_IMAGE_IO_H
#define TOOLS_COMMON_IMAGE_IO_H

#include "tool_common.h"

#include <cctype>
#include <string>
#include <vector>

struct ToolImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3

    const uint8_t *pixel(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// Skips blanks and '#' comments of a PNM header; reads one decimal number.
inline bool image_pnm_number(const std::vector<uint8_t> &data, size_t &pos, int &out)
{
    while (pos < data.size()) {
        if (data[pos] == '#') {
            while (pos < data.size() && data[pos] != '\n') {
                pos++;
            }
        } else if (isspace(data[pos])) {
            pos++;
        } else {
            break;
        }
    }
    if (pos >= data.size() || !isdigit(data[pos])) {
        return false;
    }
    long value = 0;
    while (pos < data.size() && isdigit(data[pos])) {
        value = value * 10 + (data[pos] - '0');
        if (value > 1000000) {
            return false;
        }
        pos++;
    }
    out = (int)value;
    return true;
}

// Reads every PNM image (P2, P3, P5, P6; maximum value up to 65535) in data,
// appending to images. Returns false with why set on a malformed image.
inline bool image_read_pnm(const std::vector<uint8_t> &data, std::vector<ToolImage> &images, std::string &why)
{
    size_t pos = 0;
    while (true) {
        while (pos < data.size() && isspace(data[pos])) {
            pos++;
        }
        if (pos >= data.size()) {
            break;
        }
        if (pos + 2 > data.size() || data[pos] != 'P') {
            why = "not a PNM image";
            return false;
        }
        char kind = (char)data[pos + 1];
        if (kind != '2' && kind != '3' && kind != '5' && kind != '6') {
            why = "unsupported PNM kind (only P2, P3, P5 and P6)";
            return false;
        }
        pos += 2;
        int w, h, maxval;
        if (!image_pnm_number(data, pos, w) || !image_pnm_number(data, pos, h) ||
            !image_pnm_number(data, pos, maxval)) {
            why = "bad PNM header";
            return false;
        }
        if (w < 1 || h < 1 || w > 65535 || h > 65535 || maxval < 1 || maxval > 65535) {
            why = "PNM size or maximum value out of range";
            return false;
        }
        int channels = (kind == '3' || kind == '6') ? 3 : 1;
        bool binary = (kind == '5' || kind == '6');
        int sample_bytes = maxval > 255 ? 2 : 1;
        size_t samples = (size_t)w * h * channels;
        ToolImage img;
        img.width = w;
        img.height = h;
        img.rgb.resize((size_t)w * h * 3);
        std::vector<int> values(samples);
        if (binary) {
            pos++;  // the single blank after the maximum value
            if (pos + samples * sample_bytes > data.size()) {
                why = "PNM pixel data cut short";
                return false;
            }
            for (size_t i = 0; i < samples; i++) {
                if (sample_bytes == 2) {
                    values[i] = (data[pos] << 8) | data[pos + 1];
                    pos += 2;
                } else {
                    values[i] = data[pos++];
                }
            }
        } else {
            for (size_t i = 0; i < samples; i++) {
                if (!image_pnm_number(data, pos, values[i])) {
                    why = "PNM text pixel data cut short";
                    return false;
                }
            }
        }
        for (size_t p = 0; p < (size_t)w * h; p++) {
            for (int c = 0; c < 3; c++) {
                int v = values[p * channels + (channels == 3 ? c : 0)];
                if (v > maxval) {
                    v = maxval;
                }
                img.rgb[p * 3 + c] = (uint8_t)((v * 255 + maxval / 2) / maxval);
            }
        }
        images.push_back(img);
    }
    if (images.empty()) {
        why = "no image in PNM file";
        return false;
    }
    return true;
}

// Reads one TGA image: types 1/9 (colour-mapped, 8-bit indices, 24/32-bit map),
// 2/10 (true colour, 24 or 32 bits) and 3/11 (grey, 8 bits), either row order.
inline bool image_read_tga(const std::vector<uint8_t> &data, ToolImage &img, std::string &why)
{
    if (data.size() < 18) {
        why = "TGA header cut short";
        return false;
    }
    int id_length = data[0];
    int map_type = data[1];
    int type = data[2];
    int map_first = data[3] | (data[4] << 8);
    int map_length = data[5] | (data[6] << 8);
    int map_bits = data[7];
    int w = data[12] | (data[13] << 8);
    int h = data[14] | (data[15] << 8);
    int depth = data[16];
    int descriptor = data[17];
    bool rle = type >= 9;
    int base_type = rle ? type - 8 : type;
    if (base_type < 1 || base_type > 3 || w < 1 || h < 1) {
        why = "unsupported TGA image type or size";
        return false;
    }
    if ((base_type == 2 && depth != 24 && depth != 32) || (base_type != 2 && depth != 8)) {
        why = "unsupported TGA pixel depth";
        return false;
    }
    size_t pos = 18 + id_length;
    std::vector<uint8_t> palette;  // rgb per entry
    if (map_type != 0) {
        if (map_bits != 24 && map_bits != 32) {
            why = "unsupported TGA colour map entry size";
            return false;
        }
        size_t entry = map_bits / 8;
        if (pos + entry * map_length > data.size()) {
            why = "TGA colour map cut short";
            return false;
        }
        palette.resize((size_t)(map_first + map_length) * 3, 0);
        for (int i = 0; i < map_length; i++) {
            const uint8_t *e = &data[pos + entry * i];
            palette[(map_first + i) * 3 + 0] = e[2];
            palette[(map_first + i) * 3 + 1] = e[1];
            palette[(map_first + i) * 3 + 2] = e[0];
        }
        pos += entry * map_length;
    }
    if (base_type == 1 && palette.empty()) {
        why = "colour-mapped TGA without a colour map";
        return false;
    }
    int bytes = depth / 8;
    size_t count = (size_t)w * h;
    std::vector<uint8_t> raw(count * bytes);
    if (!rle) {
        if (pos + raw.size() > data.size()) {
            why = "TGA pixel data cut short";
            return false;
        }
        memcpy(raw.data(), &data[pos], raw.size());
    } else {
        size_t done = 0;
        while (done < count) {
            if (pos >= data.size()) {
                why = "TGA run-length data cut short";
                return false;
            }
            int header = data[pos++];
            size_t n = (size_t)(header & 0x7f) + 1;
            if (n > count - done) {
                n = count - done;
            }
            if (header & 0x80) {
                if (pos + bytes > data.size()) {
                    why = "TGA run-length data cut short";
                    return false;
                }
                for (size_t i = 0; i < n; i++) {
                    memcpy(&raw[(done + i) * bytes], &data[pos], bytes);
                }
                pos += bytes;
            } else {
                if (pos + n * bytes > data.size()) {
                    why = "TGA run-length data cut short";
                    return false;
                }
                memcpy(&raw[done * bytes], &data[pos], n * bytes);
                pos += n * bytes;
            }
            done += n;
        }
    }
    img.width = w;
    img.height = h;
    img.rgb.assign(count * 3, 0);
    bool top_down = (descriptor & 0x20) != 0;
    for (int y = 0; y < h; y++) {
        int src_row = top_down ? y : h - 1 - y;
        for (int x = 0; x < w; x++) {
            const uint8_t *s = &raw[((size_t)src_row * w + x) * bytes];
            uint8_t *d = &img.rgb[((size_t)y * w + x) * 3];
            if (base_type == 2) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            } else if (base_type == 3) {
                d[0] = d[1] = d[2] = s[0];
            } else {
                size_t index = s[0];
                if ((index + 1) * 3 > palette.size()) {
                    why = "TGA colour index outside the colour map";
                    return false;
                }
                memcpy(d, &palette[index * 3], 3);
            }
        }
    }
    return true;
}

// Reads the images of a file by its extension (".tga"; anything else is taken
// as PNM). Fails the tool when the file cannot be read or understood.
inline void image_load_file(const std::string &path, std::vector<ToolImage> &images)
{
    std::vector<uint8_t> data;
    if (!tool_read_file(path, data)) {
        tool_fail("cannot read image '%s'", path.c_str());
    }
    std::string why;
    std::string lower = path;
    for (char &c : lower) {
        c = (char)tolower((unsigned char)c);
    }
    bool ok;
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".tga") == 0) {
        ToolImage img;
        ok = image_read_tga(data, img, why);
        if (ok) {
            images.push_back(img);
        }
    } else {
        ok = image_read_pnm(data, images, why);
    }
    if (!ok) {
        tool_fail("'%s': %s", path.c_str(), why.c_str());
    }
}

// An uncompressed 24-bit TGA, rows stored top to bottom (descriptor 0x20).
inline std::vector<uint8_t> image_encode_tga24(const ToolImage &img)
{
    ByteWriter out;
    out.put_u8(0);  // no image id
    out.put_u8(0);  // no colour map
    out.put_u8(2);  // raw true colour
    out.put_zeros(5);
    out.put_u16(0);
    out.put_u16(0);
    out.put_u16((uint32_t)img.width);
    out.put_u16((uint32_t)img.height);
    out.put_u8(24);
    out.put_u8(0x20);
    for (size_t p = 0; p < (size_t)img.width * img.height; p++) {
        out.put_u8(img.rgb[p * 3 + 2]);
        out.put_u8(img.rgb[p * 3 + 1]);
        out.put_u8(img.rgb[p * 3 + 0]);
    }
    return out.bytes;
}

#endif
