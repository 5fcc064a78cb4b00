// ".bp" pack files: the input is a pack file in a data folder of the program
// root; the file layer indexes it as it does at start-up, then every file
// the index took from it is looked up, opened by name, read whole, read in
// lines and strings, sought in, listed and checksummed.
//
// What must hold: every entry taken from the pack lies inside the pack file
// and has a terminated name; a valid name opens, and reading it gives exactly
// the pack's bytes at the entry (the first entry of that name and folder wins).
#include "fuzz_util.h"

#include "cfile/cfile.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// At most this many entries are opened per input (the index may hold more).
const int MAX_OPENED = 64;

std::string lower(const char *s)
{
    std::string out(s);
    for (char &c : out) {
        c = (char)tolower((unsigned char)c);
    }
    return out;
}

void read_entry(const cf_file_entry *entry, const std::string &pack)
{
    cfile *file = cf_open(entry->name_ext, "rb", CFILE_NORMAL, entry->pathtype_index);
    fuzz_check(file != nullptr, "an indexed file cannot be opened");
    const std::string expected = pack.substr((size_t)entry->pack_offset, (size_t)entry->size);
    fuzz_check(cf_length(file) == entry->size, "a packed file's length is not its entry's");

    // Whole, in pieces of an odd size.
    std::string got;
    char piece[61];
    for (;;) {
        const int n = cf_read(piece, 1, (int)sizeof(piece), file);
        if (n <= 0) {
            break;
        }
        got.append(piece, (size_t)n);
    }
    fuzz_check(got == expected, "a packed file reads other bytes than the pack holds");
    fuzz_check(cf_eof(file) == 1, "the end of a packed file is not reached");

    // Positions are the packed file's own.
    fuzz_check(cf_seek(file, -1, CF_SEEK_SET) != 0, "a seek before a packed file's start was allowed");
    fuzz_check(cf_seek(file, 0, CF_SEEK_END) == 0 && cf_tell(file) == entry->size, "seek to the end went wrong");
    char byte;
    fuzz_check(cf_read(&byte, 1, 1, file) == 0, "a read past a packed file's end gave bytes");
    cf_seek(file, entry->size / 2, CF_SEEK_SET);
    if (entry->size > 0) {
        fuzz_check(cf_read(&byte, 1, 1, file) == 1 && byte == expected[(size_t)entry->size / 2],
                   "a read after a seek gave another byte");
    }

    // Lines, strings and values to the end.
    cf_seek(file, 0, CF_SEEK_SET);
    char line[40];
    int lines = 0;
    while (lines < 256 && cf_gets(line, sizeof(line), file)) {
        fuzz_check(strlen(line) < sizeof(line), "a line overran its buffer");
        lines++;
    }
    cf_seek(file, 0, CF_SEEK_SET);
    char text[16];
    for (int i = 0; i < 64 && !cf_eof(file); i++) {
        cf_read_string(text, sizeof(text), file);
        cf_read_string_len(text, sizeof(text), file);
        cf_read_float(file);
        cf_read_short(file);
    }

    uint crc = 0;
    fuzz_check(cf_checksum_crc32(file, &crc) == 1, "a packed file cannot be checksummed");
    fuzz_check(crc == cf_crc32_update(0, (const ubyte *)expected.data(), (int)expected.size()),
               "a packed file's checksum is not that of its bytes");
    cf_close(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string pack((const char *)data, size);
    const std::string path = fuzz_root_dir() + "/data/fuzz.bp";
    fuzz_write_file(path, pack.data(), pack.size());
    fuzz_rebuild_index();

    int pack_root = -1;
    for (int i = 0; cf_get_root(i); i++) {
        const cf_root *root = cf_get_root(i);
        const size_t len = strlen(root->path);
        if (root->type == CF_ROOT_PACK && len >= 12 && !strcmp(root->path + len - 12, "data/fuzz.bp")) {
            pack_root = i;
        }
    }
    fuzz_check(pack_root >= 0, "the pack file is not a root");

    // The first entry of each name and folder is the one lookups find.
    std::map<std::pair<std::string, int>, int> first;
    int opened = 0;
    for (int i = 0; i < cf_get_file_count(); i++) {
        const cf_file_entry *entry = cf_get_file_entry(i);
        if (entry->root_index != pack_root) {
            continue;
        }
        fuzz_check(memchr(entry->name_ext, 0, sizeof(entry->name_ext)) != nullptr, "an entry name is not terminated");
        fuzz_check(entry->name_ext[0] != '\0', "an entry without a name was indexed");
        fuzz_check(entry->size >= 0 && entry->pack_offset >= CF_PACK_HEADER_SIZE &&
                       (uint64_t)entry->pack_offset + (uint64_t)entry->size <= (uint64_t)pack.size(),
                   "an indexed entry lies outside the pack");
        const auto key = std::make_pair(lower(entry->name_ext), entry->pathtype_index);
        if (first.count(key)) {
            continue;
        }
        first[key] = i;
        if (cf_is_valid_name(entry->name_ext) && opened < MAX_OPENED) {
            read_entry(entry, pack);
            opened++;
        }
    }

    // Lookups and lists over what the pack added.
    int looked_up = 0;
    for (const auto &item : first) {
        if (looked_up++ == MAX_OPENED) {
            break;
        }
        const cf_file_entry *entry = cf_get_file_entry(item.second);
        int found_size = -1;
        int found_offset = -1;
        char found_path[CF_MAX_PATH_LENGTH];
        if (cf_find_file(entry->name_ext, entry->pathtype_index, sizeof(found_path), found_path, &found_size,
                         &found_offset)) {
            fuzz_check(found_size == entry->size && found_offset == entry->pack_offset,
                       "a lookup found another entry than the first of its name");
        }
        cf_exists_in_search_path(entry->name_ext);
    }
    for (int type : {CF_TYPE_TABLES, CF_TYPE_MAPS, CF_TYPE_DATA}) {
        char *names[32];
        const int n = cf_get_filelist(32, names, type, "*", CF_SORT_NAME);
        for (int i = 0; i < n; i++) {
            mem_free(names[i]);
        }
        char slots[32][CF_MAX_FILENAME_LENGTH];
        char *order[32];
        cf_get_filelist_into_array(32, slots, order, type, "*.*", CF_SORT_MIRRORED);
    }
    return 0;
}
