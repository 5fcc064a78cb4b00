// Add-on tables: every ".tbm" file matching a base table's pattern, read
// after the base table by the same reader.
#include "cfile/cfile.h"
#include "parse/parselo.h"

ubyte parse_modular_table_flag = 0;

int parse_modular_tables(const char *pattern, void (*reader)(const char *filename), int path_type, int sort)
{
    if (!pattern || !reader) {
        return 0;
    }
    char names[MAX_TBL_PARTS][CF_MAX_FILENAME_LENGTH];
    char *order[MAX_TBL_PARTS];
    const int count = cf_get_filelist_into_array(MAX_TBL_PARTS, names, order, path_type, pattern, sort);

    parse_modular_table_flag = 1;
    try {
        for (int i = 0; i < count; i++) {
            char filename[CF_MAX_FILENAME_LENGTH + 4];
            snprintf(filename, sizeof(filename), "%s.tbm", order[i]);
            reader(filename);
        }
    } catch (...) {
        // A reader that lets an abort through must not leave the flag up.
        parse_modular_table_flag = 0;
        throw;
    }
    parse_modular_table_flag = 0;
    return count;
}
