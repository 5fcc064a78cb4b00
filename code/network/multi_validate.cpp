// Checksum lists of the local missions and tables, written as statements for
// the tracker's database.

#include "network/multi_validate.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"

namespace {

const int SPEW_MOD_TEXT_MAX = 127;

void spew_crcs(int max_files, const char *filename, int path_type, const char *pattern, const char *ext,
               const char *db_table)
{
    if (max_files < 1 || !filename) {
        return;
    }
    const std::string mod = multi_sql_escape(multi_spew_mod_text().c_str());

    char **list = (char **)mem_alloc(sizeof(char *) * (size_t)max_files);
    const int count = cf_get_filelist(max_files, list, path_type, pattern, CF_SORT_NONE);

    // The working folder, not a path type: the list is a tool's output.
    FILE *out = fopen(filename, "wt");
    if (out) {
        for (int i = 0; i < count; i++) {
            const std::string name = cf_add_ext(list[i], ext);
            uint crc = 0;
            if (!cf_checksum_file_crc32(name.c_str(), &crc, -1, CF_TYPE_ANY)) {
                continue;
            }
            const std::string quoted = multi_sql_escape(name.c_str());
            fprintf(out, "# %s\t:\t%u\n", name.c_str(), crc);
            fprintf(out, "INSERT INTO %s SET FileName=\"%s\", CRC32=\"%u\", Mod=\"%s\";\n\n", db_table,
                    quoted.c_str(), crc, mod.c_str());
        }
        fclose(out);
    }

    for (int i = 0; i < count; i++) {
        mem_free(list[i]);
    }
    mem_free(list);
}

}  // namespace

std::string multi_sql_escape(const char *text)
{
    std::string out;
    if (!text) {
        return out;
    }
    for (const char *p = text; *p; p++) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\x1a': out += "\\Z"; break;
        default: out += *p; break;
        }
    }
    return out;
}

std::string multi_spew_mod_text()
{
    const cmdline_option *mod = cmdline_find_option("-mod");
    if (!mod || !mod->found || !mod->args) {
        return "";
    }
    std::string text(mod->args, strnlen(mod->args, SPEW_MOD_TEXT_MAX));
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
        text.pop_back();
    }
    return text;
}

void multi_spew_mission_crcs(int max_files, const char *filename)
{
    spew_crcs(max_files, filename, CF_TYPE_MISSIONS, "*.cv2", ".cv2", "Missions");
}

void multi_spew_table_crcs(int max_files, const char *filename)
{
    spew_crcs(max_files, filename, CF_TYPE_TABLES, "*.tbl", ".tbl", "cvtables");
}

void multi_tracker_validate_missions()
{
    ENGINE_STUB();
}

void multi_tracker_validate_tables()
{
    ENGINE_STUB();
}

int multi_banlist_contains(const net_addr *addr)
{
    ENGINE_STUB();
    (void)addr;
    return 0;
}

void multi_update_banlist()
{
    ENGINE_STUB();
}

void multi_tracker_status_text(const char *text)
{
    ENGINE_STUB();
    (void)text;
}
