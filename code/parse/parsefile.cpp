// Reading table files through the file layer into the parser's buffers.
#include "cfile/cfile.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"

#include <strings.h>

namespace {

// Bytes looked at for byte-order marks and the scrambling signature.
const int HEADER_PEEK = 10;

// Each mark is tested only when enough bytes were read, so a one-byte file "A" skips both marks
// and is accepted. An empty head or a zero first byte is refused.
bool has_refused_start(const unsigned char *head, int n)
{
    if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        return true;  // UTF-8 byte-order mark
    }
    if (n >= 2 && ((head[0] == 0xFE && head[1] == 0xFF) || (head[0] == 0xFF && head[1] == 0xFE))) {
        return true;  // UTF-16 byte-order marks
    }
    return n < 1 || head[0] == 0;
}

// Why the last file that could not be read was refused, for the report of
// the reader that gives up on it.
enum parse_unreadable_reason {
    PARSE_UNREADABLE_MISSING,
    PARSE_UNREADABLE_EMPTY,
    PARSE_UNREADABLE_NOT_TEXT,  // a byte-order mark or a zero first byte
    PARSE_UNREADABLE_OTHER,     // a failed read, too big for the buffers, undecodable
};

struct parse_unreadable_file {
    char name[PARSE_FILENAME_SIZE];
    int path_type;
    int reason;
};

// One record, for the last failure. parse_abort is given only a code, so the name and reason wait
// here until parse_abort_report matches them by file name.
parse_unreadable_file Parse_unreadable = {"", CF_TYPE_ANY, PARSE_UNREADABLE_OTHER};

// Closes the file and fills the record first, because parse_abort does not come back. fp is null
// when nothing is open.
ENGINE_NORETURN void abort_unreadable(cfile *fp, const char *filename, int path_type, int reason)
{
    if (fp) {
        cf_close(fp);
    }
    SAFE_STRCPY(Parse_unreadable.name, filename);
    Parse_unreadable.path_type = path_type;
    Parse_unreadable.reason = reason;
    parse_abort(PARSE_ABORT_FILE_UNREADABLE);
}

// The folder of the data root that holds the path type, for messages.
std::string data_folder_text(int path_type)
{
    std::string folder = cfile_program_dir();
    if (path_type >= 1 && path_type < CF_MAX_PATH_TYPES && Pathtypes[path_type].path[0]) {
        folder += "/";
        folder += Pathtypes[path_type].path;
    }
    return folder;
}

// "tables" for the tables' path type; empty for any type or the root.
std::string folder_name(int path_type)
{
    if (path_type < 1 || path_type >= CF_MAX_PATH_TYPES) {
        return "";
    }
    const char *path = Pathtypes[path_type].path;
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

std::string parse_abort_report(const char *filename, int code)
{
    char text[PARSE_MESSAGE_SIZE];
    if (!filename) {
        filename = "";
    }
    // The record is used only when both the code and the file name fit; a report about another
    // file or another kind of abort gets the general message with its code.
    if (code != PARSE_ABORT_FILE_UNREADABLE || strcasecmp(Parse_unreadable.name, filename) != 0) {
        snprintf(text, sizeof(text), PARSE_ABORT_MESSAGE, filename, code);
        return text;
    }
    const int type = Parse_unreadable.path_type;
    if (Parse_unreadable.reason == PARSE_UNREADABLE_MISSING) {
        const std::string name = folder_name(type);
        if (name.empty()) {
            snprintf(text, sizeof(text), "\"%s\" not found in the data root (%s).", filename,
                     data_folder_text(type).c_str());
        } else {
            snprintf(text, sizeof(text), "\"%s\" not found in the data root's %s folder (%s).", filename,
                     name.c_str(), data_folder_text(type).c_str());
        }
        return text;
    }
    char path[CF_MAX_PATH_LENGTH] = "";
    if (!cf_find_file(filename, type, (int)sizeof(path), path, nullptr, nullptr)) {
        SAFE_STRCPY(path, filename);
    }
    switch (Parse_unreadable.reason) {
    case PARSE_UNREADABLE_EMPTY:
        snprintf(text, sizeof(text), "\"%s\" is empty (%s).", filename, path);
        break;
    case PARSE_UNREADABLE_NOT_TEXT:
        snprintf(text, sizeof(text),
                 "\"%s\" is not a table: it begins with a zero byte or a Unicode byte-order mark (%s).", filename,
                 path);
        break;
    default:
        snprintf(text, sizeof(text), "\"%s\" could not be read (%s).", filename, path);
        break;
    }
    return text;
}

int read_raw_file_text(const char *filename, int path_type)
{
    return read_raw_file_text(filename, path_type, nullptr, 0);
}

// Reads the file as it is or unscrambled, ends it with a zero byte and returns the length without
// that byte. With raw_text null it uses the parser's own buffer, made large enough here; a
// caller's buffer has a fixed size and must hold the file's length + 2, so 100 bytes need 102.
// Failures leave through parse_abort.
int read_raw_file_text(const char *filename, int path_type, char *raw_text, int buffer_size)
{
    if (!filename) {
        parse_abort(PARSE_ABORT_NO_FILENAME);
    }
    // Forgets the previous failure, so that an old reason cannot be reported for this file.
    Parse_unreadable.name[0] = '\0';
    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, path_type);
    if (!fp) {
        // A file that exists but cannot be opened is not reported as missing.
        abort_unreadable(nullptr, filename, path_type,
                         cf_exists_in_search_path(filename, path_type) ? PARSE_UNREADABLE_OTHER
                                                                        : PARSE_UNREADABLE_MISSING);
    }
    int length = cf_length(fp);
    if (length <= 0) {
        abort_unreadable(fp, filename, path_type, PARSE_UNREADABLE_EMPTY);
    }

    char *raw = raw_text;
    int raw_cap = buffer_size;
    if (!raw) {
        parse_text_alloc(parse_processed_size_for(length));
        raw = parse_raw_text;
        raw_cap = parse_text_buffer_size();
    } else if (raw_cap < length + 2) {
        parse_developer_warning("'%s' (%d bytes) does not fit a buffer of %d bytes.\n", filename, length, raw_cap);
        abort_unreadable(fp, filename, path_type, PARSE_UNREADABLE_OTHER);
    }

    const int peek = length < HEADER_PEEK ? length : HEADER_PEEK;
    if (cf_read(raw, 1, peek, fp) != peek) {
        abort_unreadable(fp, filename, path_type, PARSE_UNREADABLE_OTHER);
    }
    const bool scrambled = table_text_is_scrambled(raw, peek) != 0;
    if (has_refused_start((const unsigned char *)raw, peek)) {
        abort_unreadable(fp, filename, path_type, PARSE_UNREADABLE_NOT_TEXT);
    }
    // The peek moved the read position; without going back, the text would lack up to its first
    // ten bytes.
    if (cf_seek(fp, 0, CF_SEEK_SET) != 0) {
        abort_unreadable(fp, filename, path_type, PARSE_UNREADABLE_OTHER);
    }

    if (scrambled) {
        // Decoding needs a second buffer because raw receives the result. It is freed before the
        // length check, as abort_unreadable does not return.
        char *scrambled_text = (char *)mem_alloc((size_t)length + 1);
        const int got = cf_read(scrambled_text, 1, length, fp);
        // The limit of raw_cap - 1 keeps a byte for the final zero, and length becomes that of the
        // decoded text.
        length = table_unscramble(scrambled_text, got, raw, raw_cap - 1);
        mem_free(scrambled_text);
        if (length < 0) {
            abort_unreadable(fp, filename, path_type, PARSE_UNREADABLE_OTHER);
        }
    } else {
        length = cf_read(raw, 1, length, fp);
    }
    raw[length] = '\0';
    cf_close(fp);
    return length;
}

void read_file_text(const char *filename, int path_type)
{
    read_file_text(filename, path_type, nullptr, nullptr, 0);
}

// Fetches the raw text, then prepares it into the processed buffer. Either pointer may be null by
// itself, in which case the parser's own buffer stands in; buffer_size applies to each buffer
// given.
void read_file_text(const char *filename, int path_type, char *processed_text, char *raw_text, int buffer_size)
{
    // Falling back on the parser's own buffers would overwrite the text of the paused parse, so
    // both must come from the caller.
    if (parse_is_paused() && (!processed_text || !raw_text)) {
        Error("ERROR: Neither processed_text nor raw_text may be NULL when parsing is paused!!\n");
    }
    if (!filename) {
        parse_abort(PARSE_ABORT_NO_FILENAME);
    }
    parse_set_last_filename(filename);

    const int length = read_raw_file_text(filename, path_type, raw_text, buffer_size);
    const int needed = parse_processed_size_for(length);
    // The raw text may fit where the prepared text does not, so the size is tested again now that
    // the length is known. The file is already closed, hence the null.
    if (processed_text && buffer_size < needed) {
        parse_developer_warning("'%s' does not fit buffers of %d bytes once prepared.\n", filename, buffer_size);
        abort_unreadable(nullptr, filename, path_type, PARSE_UNREADABLE_OTHER);
    }
    if (!processed_text) {
        // Reading into the parser's own raw buffer already made room.
        parse_text_alloc(needed);
    }

    // Taken after parse_text_alloc, so that pointers and sizes are those of the buffers as they
    // stand after any growth.
    char *raw = raw_text ? raw_text : parse_raw_text;
    const int raw_cap = raw_text ? buffer_size : parse_text_buffer_size();
    char *processed = processed_text ? processed_text : parse_processed_text;
    const int processed_cap = processed_text ? buffer_size : parse_text_buffer_size();
    parse_preprocess(processed, processed_cap, raw, length, raw_cap);
}
