// Checksum lists of the local missions and tables, written as statements for
// the tracker's database; the validation of the local files against the
// tracker's lists; the global ban list; the status screen of the blocking
// tracker requests.

#include "network/multi_validate.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "network/multi_log.h"
#include "network/multiutil.h"
#include "network/stand_server.h"
#include "network/tsnet.h"
#include "tracker/tracker.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

const int SPEW_MOD_TEXT_MAX = 127;
// The local files a validation looks at.
const int VALIDATE_MAX_FILES = 1024;
// Local file names, extension included, are kept in 33-byte buffers.
const size_t LOCAL_NAME_MAX = 32;
// A line of "banlist.cfg" is read up to this many characters.
const int BANLIST_LINE_MAX = 31;

const char *const MISSION_PATTERN = "*.cv2";
const char *const MISSION_EXT = ".cv2";
const char *const TABLE_PATTERN = "*.tbl";
const char *const TABLE_EXT = ".tbl";

const char *const TEXT_QUERYING = "Querying CV2NetD:";
const char *const TEXT_GOT_REPLY = "Got CV2NetD Reply:";

// The local files of a kind, each with its extension, at most max_files in
// the order the file layer finds them. A name longer than the buffers that
// hold it is left out with a log line: cut, it could name another file.
std::vector<std::string> local_files(int max_files, int path_type, const char *pattern, const char *ext,
                                     const char *what)
{
    std::vector<std::string> names;
    if (max_files < 1) {
        return names;
    }
    char **list = (char **)mem_alloc(sizeof(char *) * (size_t)max_files);
    const int count = cf_get_filelist(max_files, list, path_type, pattern, CF_SORT_NONE);
    for (int i = 0; i < count; i++) {
        const std::string name = cf_add_ext(list[i], ext);
        if (name.empty() || name.size() > LOCAL_NAME_MAX) {
            multi_log_printf("%s: %s%s is longer than %d characters, left out", what, list[i], ext,
                             (int)LOCAL_NAME_MAX);
        } else {
            names.push_back(name);
        }
        mem_free(list[i]);
    }
    mem_free(list);
    return names;
}

void spew_crcs(int max_files, const char *filename, int path_type, const char *pattern, const char *ext,
               const char *db_table, const char *what)
{
    if (max_files < 1 || !filename) {
        return;
    }
    const std::string mod = multi_sql_escape(multi_spew_mod_text().c_str());
    const std::vector<std::string> names = local_files(max_files, path_type, pattern, ext, what);

    // The working folder, not a path type: the list is a tool's output.
    FILE *out = fopen(filename, "wt");
    if (!out) {
        return;
    }
    for (const std::string &name : names) {
        uint crc = 0;
        if (!cf_checksum_file_crc32(name.c_str(), &crc, -1, CF_TYPE_ANY)) {
            continue;
        }
        const std::string quoted = multi_sql_escape(name.c_str());
        fprintf(out, "# %s\t:\t%u\n", name.c_str(), crc);
        fprintf(out, "INSERT INTO %s SET FileName=\"%s\", CRC32=\"%u\", Mod=\"%s\";\n\n", db_table, quoted.c_str(),
                crc, mod.c_str());
    }
    fclose(out);
}

// What differs between the mission and the table validation.
struct validation_kind {
    const char *verdict_file;
    bool delete_first;             // a previous file goes even when the tracker cannot be reached
    const char *standalone_title;  // the first standalone status text
    const char *asking_text;       // on the status screen before the request; null: nothing shown
    bool progress_on_screen;       // "Validating ..." on the status screen (off a standalone server)
    int path_type;
    const char *pattern;
    const char *ext;
    bool quoted;                   // the name between apostrophes
    const char *log_what;
    tracker_file_entry *(*fetch)(int *count, TCP_Socket &sock, int timeout_s);
};

const validation_kind MISSION_VALIDATION = {
    "mvalid.cfg", true, "Validating missions", "Asking TQO Server for Mission CRCs", true,
    CF_TYPE_MISSIONS, MISSION_PATTERN, MISSION_EXT, true, "Mission Validation", tracker_get_mission_list,
};

const validation_kind TABLE_VALIDATION = {
    "tvalid.cfg", false, "Validating tables", nullptr, false,
    CF_TYPE_TABLES, TABLE_PATTERN, TABLE_EXT, false, "Table Validation", tracker_get_table_list,
};

// A text for the standalone server's status hooks; nothing elsewhere.
void standalone_status(const char *text)
{
    if (game_is_standalone()) {
        standalone_set_state_text(text);
    }
}

// The verdict of one local file against the tracker's list: the first entry
// of the same name (case ignored) with the same checksum makes it valid;
// every entry of the name looked at is logged.
const char *file_verdict(const validation_kind &kind, const char *name, uint crc, const tracker_file_entry *list,
                         int count)
{
    const char *verdict = " ... (not on server)\n";
    for (int i = 0; i < count; i++) {
        if (strcasecmp(list[i].name, name) != 0) {
            continue;
        }
        multi_log_printf("%s: %s  =>  client checksum: %u, server checksum: %u", kind.log_what, name, crc,
                         list[i].checksum);
        if (list[i].checksum == crc) {
            return " ... valid\n";
        }
        verdict = " ... invalid\n";
    }
    return verdict;
}

void validate_files(const validation_kind &kind)
{
    if (!tracker_enabled) {
        return;
    }
    if (kind.delete_first) {
        cf_delete(kind.verdict_file, CF_TYPE_DATA);
    }
    if (!tracker_socket.connected) {
        tracker_connect();
    }
    if (!tracker_socket.connected) {
        return;
    }

    const bool standalone = game_is_standalone();
    if (standalone) {
        standalone_tracker_query_start();
    }
    standalone_status(kind.standalone_title);
    standalone_status(TEXT_QUERYING);
    if (kind.asking_text) {
        multi_tracker_status_text(kind.asking_text);
    }
    int count = 0;
    tracker_file_entry *list = kind.fetch(&count, tracker_socket, TRACKER_TIMEOUT_LONG);
    if (!list) {
        count = 0;
    }
    standalone_status(TEXT_GOT_REPLY);

    const std::vector<std::string> names =
        local_files(VALIDATE_MAX_FILES, kind.path_type, kind.pattern, kind.ext, kind.log_what);
    cfile *out = cf_open(kind.verdict_file, "wt", CFILE_NORMAL, CF_TYPE_DATA);
    for (const std::string &name : names) {
        const std::string progress = "Validating " + name;
        if (standalone) {
            standalone_set_state_text(progress.c_str());
        } else if (kind.progress_on_screen) {
            multi_tracker_status_text(progress.c_str());
        }
        uint crc = 0;
        cf_checksum_file_crc32(name.c_str(), &crc, -1, CF_TYPE_ANY);
        const char *verdict = file_verdict(kind, name.c_str(), crc, list, count);
        if (out) {
            const std::string line = (kind.quoted ? "'" + name + "'" : name) + verdict;
            cf_puts(line.c_str(), out);
        }
    }
    if (out) {
        cf_close(out);
    }
    delete[] list;
    if (standalone) {
        standalone_tracker_query_end();
    }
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
    spew_crcs(max_files, filename, CF_TYPE_MISSIONS, MISSION_PATTERN, MISSION_EXT, "Missions", "Mission checksum list");
}

void multi_spew_table_crcs(int max_files, const char *filename)
{
    spew_crcs(max_files, filename, CF_TYPE_TABLES, TABLE_PATTERN, TABLE_EXT, "cvtables", "Table checksum list");
}

void multi_tracker_validate_missions()
{
    validate_files(MISSION_VALIDATION);
}

void multi_tracker_validate_tables()
{
    validate_files(TABLE_VALIDATION);
}

void multi_update_banlist()
{
    if (!tracker_enabled || !tracker_socket.connected) {
        return;
    }
    cf_delete("banlist.cfg", CF_TYPE_DATA);
    const bool standalone = game_is_standalone();
    if (standalone) {
        standalone_tracker_query_start();
    }
    standalone_status("Updating Global Banlist");
    standalone_status(TEXT_QUERYING);
    multi_tracker_status_text("Asking TQO Server for IP Banlist Masks");
    int count = 0;
    tracker_ban_mask *masks = tracker_get_banlist(&count, tracker_socket, TRACKER_TIMEOUT_SHORT);
    if (!masks) {
        count = 0;
    }
    standalone_status(TEXT_GOT_REPLY);

    cfile *out = cf_open("banlist.cfg", "wt", CFILE_NORMAL, CF_TYPE_DATA);
    if (out) {
        for (int i = 0; i < count; i++) {
            cf_puts(masks[i].mask, out);
            cf_puts("\n", out);
        }
        cf_close(out);
    }
    delete[] masks;
    if (standalone) {
        standalone_tracker_query_end();
    }
}

int multi_banlist_contains(const net_addr *addr)
{
    if (!addr || !tracker_enabled || !tracker_socket.connected) {
        return 0;
    }
    char text[64];
    tsnet_addr_to_text(text, addr);
    cfile *in = cf_open("banlist.cfg", "rt", CFILE_NORMAL, CF_TYPE_DATA);
    if (!in) {
        return 0;
    }
    int banned = 0;
    char line[BANLIST_LINE_MAX + 2];
    while (!banned && cf_gets(line, (int)sizeof(line), in)) {
        size_t len = strlen(line);
        const bool whole = len > 0 && line[len - 1] == '\n';
        if (whole) {
            line[--len] = '\0';
        } else if (len > (size_t)BANLIST_LINE_MAX) {
            // An overlong line counts by its start only; its rest is not a
            // mask of its own.
            line[BANLIST_LINE_MAX] = '\0';
            len = BANLIST_LINE_MAX;
            char rest[BANLIST_LINE_MAX + 2];
            while (cf_gets(rest, (int)sizeof(rest), in)) {
                const size_t n = strlen(rest);
                if (n > 0 && rest[n - 1] == '\n') {
                    break;
                }
            }
        }
        if (len > 0 && strncasecmp(text, line, len) == 0) {
            banned = 1;
        }
    }
    cf_close(in);
    return banned;
}

void multi_tracker_status_text(const char *text)
{
    multi_draw_please_wait_screen(text, true);
}
