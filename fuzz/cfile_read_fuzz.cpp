// Reading a file through the file layer: raw, typed and version-gated reads,
// strings, lines, run-length data, seeks and checksums, chosen by the input,
// on a loose file, a memory-mapped one, or a file inside a pack (where every
// position is relative to the packed file).
//
// Input: one mode byte (bits 0-1: 0 or 3 loose, 1 packed, 2 memory-mapped),
// one count byte N, N operation pairs (operation, parameter), then the
// file's contents.
//
// What must hold: every read gives the file's own bytes at the position the
// handle reports; run-length data unpacks as a plain decoder of the format
// unpacks it; the end of the file and the checksums agree with the contents.
#include "fuzz_util.h"

#include "cfile/cfile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int SIZES[] = {0, 1, 2, 3, 4, 7, 64, 300, 4096};
const int NUM_SIZES = (int)(sizeof(SIZES) / sizeof(SIZES[0]));

// The run-length format as the file layer documents it: packet byte P, count
// (P & 0x7F) + 1; high bit: one byte repeated, else that many literal bytes.
// A packet crossing the end of the output is consumed whole. Returns the
// bytes written; *used receives the bytes consumed.
int64_t reference_rle(const std::string &src, size_t pos, int64_t total, std::vector<uint8_t> &out, size_t *used)
{
    out.clear();
    size_t p = pos;
    while ((int64_t)out.size() < total && p < src.size()) {
        const uint8_t packet = (uint8_t)src[p++];
        const int count = (packet & 0x7F) + 1;
        const int64_t room = total - (int64_t)out.size() < count ? total - (int64_t)out.size() : count;
        if (packet & 0x80) {
            if (p >= src.size()) {
                break;
            }
            out.insert(out.end(), (size_t)room, (uint8_t)src[p++]);
        } else {
            const size_t avail = src.size() - p;
            const size_t take = (size_t)room < avail ? (size_t)room : avail;
            out.insert(out.end(), src.begin() + (long)p, src.begin() + (long)(p + take));
            p += take;
            if ((int64_t)take < room) {
                break;
            }
            if (count > room) {
                const size_t skip = (size_t)(count - room);
                if (skip > src.size() - p) {
                    p = src.size();
                    break;
                }
                p += skip;
            }
        }
    }
    *used = p - pos;
    return (int64_t)out.size();
}

// A pack holding the contents as "data/tables/fuzz.tbl", with some bytes
// around them so that the packed file does not start at the pack's start.
std::string make_pack(const std::string &contents)
{
    std::string pack;
    auto put32 = [&pack](uint32_t v) {
        for (int i = 0; i < 4; i++) {
            pack.push_back((char)((v >> (8 * i)) & 0xFF));
        }
    };
    auto put_entry = [&](uint32_t offset, uint32_t size, const char *name) {
        put32(offset);
        put32(size);
        char field[32] = {0};
        strncpy(field, name, sizeof(field) - 1);
        pack.append(field, sizeof(field));
        put32(1000);
    };
    pack = "CVBP";
    put32(2);
    const uint32_t data_offset = 16 + 5;
    const uint32_t dir_offset = data_offset + (uint32_t)contents.size() + 3;
    put32(dir_offset);
    put32(5);
    pack += "front";
    pack += contents;
    pack += "end";
    put_entry(0, 0, "data");
    put_entry(0, 0, "tables");
    put_entry(data_offset, (uint32_t)contents.size(), "fuzz.tbl");
    put_entry(0, 0, "..");
    put_entry(0, 0, "..");
    return pack;
}

struct reader {
    cfile *file;
    const std::string &contents;

    size_t pos() const { return (size_t)cf_tell(file); }
    // The bytes of the file from the current position, at most n.
    std::string expected(size_t n) const
    {
        const size_t p = pos();
        return p >= contents.size() ? std::string() : contents.substr(p, n);
    }
};

void run_op(reader &r, uint8_t op, uint8_t param)
{
    const int size = SIZES[param % NUM_SIZES];
    const int len = (int)r.contents.size();
    switch (op % 12) {
    case 0: {
        const int elsize = 1 + (param >> 4) % 4;
        const int nelem = size;
        const std::string want = r.expected((size_t)elsize * (size_t)nelem);
        std::vector<char> buf((size_t)elsize * (size_t)nelem + 1);
        const int got = cf_read(buf.data(), elsize, nelem, r.file);
        fuzz_check(got == (int)want.size() / elsize, "a read gave a wrong element count");
        fuzz_check(!memcmp(buf.data(), want.data(), (size_t)got * (size_t)elsize), "a read gave other bytes");
        break;
    }
    case 1: {
        const int ver = param & 3;
        cf_set_version(r.file, (param >> 2) & 3);
        switch ((param >> 4) % 7) {
        case 0:
            cf_read_float(r.file, ver, 1.5f);
            break;
        case 1:
            cf_read_int(r.file, ver, -7);
            break;
        case 2:
            cf_read_uint(r.file, ver, 7);
            break;
        case 3:
            cf_read_short(r.file, ver, -3);
            break;
        case 4:
            cf_read_ushort(r.file, ver, 3);
            break;
        case 5:
            cf_read_ubyte(r.file, ver, 9);
            break;
        default:
            cf_read_char(r.file, ver, 'x');
            break;
        }
        break;
    }
    case 2: {
        // A 32-bit value reads as its four bytes, little-endian.
        const std::string want = r.expected(4);
        cf_set_version(r.file, 0);
        const int v = cf_read_int(r.file, 0, 0x5A5A5A5A);
        if (want.size() == 4) {
            const uint32_t le = (uint32_t)(uint8_t)want[0] | (uint32_t)(uint8_t)want[1] << 8 |
                                (uint32_t)(uint8_t)want[2] << 16 | (uint32_t)(uint8_t)want[3] << 24;
            fuzz_check((uint32_t)v == le, "an int read is not little-endian");
        } else {
            fuzz_check(v == 0x5A5A5A5A, "an int read past the end is not the default");
        }
        break;
    }
    case 3: {
        vec3d v;
        const vec3d deflt = {1.0f, 2.0f, 3.0f};
        cf_read_vector(&v, r.file, param & 1, (param & 2) ? &deflt : nullptr);
        break;
    }
    case 4: {
        std::vector<char> buf((size_t)size + 1);
        cf_read_string(size ? buf.data() : nullptr, size, r.file);
        if (size > 0) {
            fuzz_check(strlen(buf.data()) < (size_t)size, "a string overran its buffer");
        }
        break;
    }
    case 5: {
        std::vector<char> buf((size_t)size + 1);
        const size_t before = r.pos();
        cf_read_string_len(size ? buf.data() : nullptr, size, r.file);
        if (size > 0) {
            fuzz_check(strlen(buf.data()) < (size_t)size, "a counted string overran its buffer");
        }
        // The rest of a long string is skipped at most to the end.
        fuzz_check(r.pos() <= (before > (size_t)len ? before : (size_t)len), "a counted string left the file");
        break;
    }
    case 6: {
        const int elsize = 1 + (param >> 4) % 3;
        const int nelem = size;
        const size_t start = r.pos();
        std::vector<uint8_t> want;
        size_t used = 0;
        const int64_t want_bytes =
            start <= r.contents.size() ? reference_rle(r.contents, start, (int64_t)elsize * nelem, want, &used) : 0;
        std::vector<uint8_t> buf((size_t)elsize * (size_t)nelem + 1);
        const int got = cf_read_rle(buf.data(), elsize, nelem, r.file);
        fuzz_check(got == (int)(want_bytes / elsize), "run-length data gave a wrong element count");
        fuzz_check(want_bytes == 0 || !memcmp(buf.data(), want.data(), (size_t)want_bytes), "run-length data unpacked wrong");
        if (start <= r.contents.size()) {
            fuzz_check(r.pos() == start + used, "run-length data left the position wrong");
        }
        break;
    }
    case 7: {
        std::vector<char> buf((size_t)size + 1);
        char *line = cf_gets(size ? buf.data() : nullptr, size, r.file);
        if (line && size > 0) {
            fuzz_check(strlen(line) < (size_t)size, "a line overran its buffer");
        }
        break;
    }
    case 8: {
        static const int OFFSETS[] = {0, 1, -1, 4, -4, 1 << 20, -(1 << 30), 0x7FFFFFF0};
        const int where = (param >> 3) % 4;  // 3: a bad origin
        const size_t before = r.pos();
        const int result = cf_seek(r.file, OFFSETS[param % 8], where);
        if (result != 0) {
            fuzz_check(r.pos() == before, "a refused seek moved the position");
        }
        break;
    }
    case 9:
        fuzz_check(cf_eof(r.file) == (cf_tell(r.file) >= len ? 1 : 0), "the end of file disagrees with the size");
        fuzz_check(cf_length(r.file) == len, "the length is not the file's");
        break;
    case 10: {
        const size_t before = r.pos();
        const int max_size = (param & 1) ? -1 : size;
        uint crc = 0;
        if (cf_checksum_crc32(r.file, &crc, max_size) == 1) {
            fuzz_check(r.pos() == before, "a checksum moved the position");
            const size_t n = max_size < 0 || (size_t)max_size > r.contents.size() ? r.contents.size() : (size_t)max_size;
            fuzz_check(crc == cf_crc32_update(0, (const ubyte *)r.contents.data(), (int)n),
                       "the checksum is not the CRC of the contents");
        }
        ushort sum = 0;
        cf_checksum_16(r.file, &sum, max_size);
        break;
    }
    default: {
        // Back to a known place now and then.
        cf_seek(r.file, (int)(param % (len + 1)), CF_SEEK_SET);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const size_t count = in.byte() % 64;
    const std::string op_bytes = in.take(2 * count);
    const std::string contents = in.rest();

    const std::string loose = fuzz_user_dir() + "/data/tables/fuzz.tbl";
    const std::string pack = fuzz_root_dir() + "/data/fuzz.bp";
    // A pack cannot hold an empty file (a zero size marks a folder).
    const int kind = (mode & 3) == 1 && contents.empty() ? 0 : mode & 3;
    cfile *file = nullptr;
    if (kind == 1) {
        fuzz_remove_file(loose);
        const std::string bytes = make_pack(contents);
        fuzz_write_file(pack, bytes.data(), bytes.size());
        fuzz_rebuild_index();
        file = cf_open("fuzz.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
        fuzz_check(file != nullptr, "the packed file cannot be opened");
    } else {
        fuzz_write_file(loose, contents.data(), contents.size());
        if (kind == 2) {
            file = cf_open("fuzz.tbl", "rb", CFILE_MEMORY_MAPPED, CF_TYPE_TABLES);
            if (contents.empty()) {
                fuzz_check(file == nullptr, "an empty file was mapped");
                return 0;
            }
            fuzz_check(file != nullptr, "the file cannot be mapped");
            fuzz_check(cf_mapped_length(file) == (int)contents.size() &&
                           !memcmp(cf_mapped_data(file), contents.data(), contents.size()),
                       "the mapping is not the file");
            cf_close(file);
            file = cf_open("fuzz.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
        } else {
            file = cf_open("fuzz.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
        }
        fuzz_check(file != nullptr, "the loose file cannot be opened");
    }

    reader r{file, contents};
    fuzz_check(cf_length(file) == (int)contents.size(), "the length is not the file's");
    for (size_t k = 0; k + 1 < op_bytes.size(); k += 2) {
        run_op(r, (uint8_t)op_bytes[k], (uint8_t)op_bytes[k + 1]);
    }
    if (op_bytes.empty()) {
        for (int k = 0; k < 24; k++) {
            run_op(r, (uint8_t)k, (uint8_t)(k * 37));
        }
    }
    cf_close(file);
    if (kind == 1) {
        fuzz_remove_file(pack);
        fuzz_rebuild_index();
    }
    return 0;
}
