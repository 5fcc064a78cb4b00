// Reading the directory of a ".bp" pack file into the file index.
//
// A pack file is a 16-byte header (signature, version, directory offset,
// entry count) and a directory of 44-byte entries (data offset, size, 32-byte
// name, time stamp), all 32-bit little-endian. The directory is a walk of the
// packed tree: a zero-size entry enters the folder of its name, or leaves the
// current one when named "..". Nothing in the directory is trusted: it must
// fit in the file, names end within 31 characters, an entry whose data lies
// outside the file is skipped and the folder path never outgrows its buffer.

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"

#include <strings.h>
#include <sys/stat.h>

void cf_read_pack_index(int root_index)
{
    const cf_root *root = cf_get_root(root_index);
    if (!root || root->type != CF_ROOT_PACK) {
        return;
    }
    FILE *fp = fopen(root->path, "rb");
    if (!fp) {
        return;
    }

    struct stat st;
    ubyte header[CF_PACK_HEADER_SIZE];
    if (fstat(fileno(fp), &st) != 0 || fread(header, 1, sizeof(header), fp) != sizeof(header)) {
        Warning("Pack file '%s' has no complete header; skipped.", root->path);
        fclose(fp);
        return;
    }
    const int64_t file_size = (int64_t)st.st_size;
    const int dir_offset = (int)cf_le32(header + 8);
    const int num_entries = (int)cf_le32(header + 12);

    if (num_entries == 0) {
        fclose(fp);
        return;
    }
    if (num_entries < 0 || dir_offset < 0 ||
        (int64_t)dir_offset + (int64_t)num_entries * CF_PACK_ENTRY_SIZE > file_size) {
        Warning("Pack file '%s': directory of %d entries at %d does not fit in %lld bytes; skipped.", root->path,
                num_entries, dir_offset, (long long)file_size);
        fclose(fp);
        return;
    }

    // The directory fits in the file, so its size is bounded by the file's.
    const size_t dir_bytes = (size_t)num_entries * CF_PACK_ENTRY_SIZE;
    ubyte *dir = (ubyte *)mem_alloc(dir_bytes, 1);
    if (!dir) {
        Warning("Pack file '%s': no memory for its directory; skipped.", root->path);
        fclose(fp);
        return;
    }
    if (fseek(fp, dir_offset, SEEK_SET) != 0 || fread(dir, 1, dir_bytes, fp) != dir_bytes) {
        Warning("Pack file '%s': directory cannot be read; skipped.", root->path);
        mem_free(dir);
        fclose(fp);
        return;
    }
    fclose(fp);

    char folder[CF_MAX_ROOT_CHARS + 1] = "";
    // Levels entered below a folder path that would not fit: their files are
    // skipped until as many ".." entries lead back.
    int overflow_depth = 0;

    for (int i = 0; i < num_entries; i++) {
        const ubyte *raw = dir + (size_t)i * CF_PACK_ENTRY_SIZE;
        const int offset = (int)cf_le32(raw + 0);
        const int size = (int)cf_le32(raw + 4);
        char name[CF_MAX_FILENAME_LENGTH];
        memcpy(name, raw + 8, CF_MAX_FILENAME_LENGTH);
        name[CF_MAX_FILENAME_LENGTH - 1] = '\0';
        const int time_stamp = (int)cf_le32(raw + 40);

        if (size == 0) {
            if (!strcasecmp(name, "..")) {
                if (overflow_depth > 0) {
                    overflow_depth--;
                } else if (!folder[0]) {
                    Warning("Pack file '%s': '..' above the top folder ignored.", root->path);
                } else {
                    char *slash = strrchr(folder, '/');
                    if (slash) {
                        *slash = '\0';
                    } else {
                        folder[0] = '\0';
                    }
                }
            } else if (overflow_depth > 0) {
                overflow_depth++;
            } else {
                size_t len = strlen(folder);
                bool sep = len > 0 && folder[len - 1] != '/';
                if (len + (sep ? 1 : 0) + strlen(name) > CF_MAX_ROOT_CHARS) {
                    Warning("Pack file '%s': folder path too long below '%s'; its files are skipped.", root->path,
                            folder);
                    overflow_depth = 1;
                } else {
                    if (sep) {
                        strcat(folder, "/");
                    }
                    strcat(folder, name);
                }
            }
            continue;
        }

        if (overflow_depth > 0) {
            continue;
        }
        if (size < 0 || offset < CF_PACK_HEADER_SIZE || (int64_t)offset + (int64_t)size > file_size) {
            Warning("Pack file '%s': entry '%s' (%d bytes at %d) lies outside the file; skipped.", root->path, name,
                    size, offset);
            continue;
        }
        if (!name[0]) {
            continue;
        }

        for (int row = 1; row < CF_MAX_PATH_TYPES; row++) {
            if (strcasecmp(folder, Pathtypes[row].path) != 0 || !cf_name_belongs_to_row(name, row)) {
                continue;
            }
            cf_file_entry *entry = cf_add_file_entry();
            if (!entry) {
                mem_free(dir);
                return;
            }
            SAFE_STRCPY(entry->name_ext, name);
            entry->root_index = root_index;
            entry->pathtype_index = row;
            entry->write_time = time_stamp;
            entry->size = size;
            entry->pack_offset = offset;
        }
    }
    mem_free(dir);
}
