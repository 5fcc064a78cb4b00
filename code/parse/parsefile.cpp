// Reading table files through the file layer into the parser's buffers.
#include "cfile/cfile.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"

namespace {

// Bytes looked at for byte-order marks and the scrambling signature.
const int HEADER_PEEK = 10;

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

ENGINE_NORETURN void close_and_abort(cfile *fp, int code)
{
    cf_close(fp);
    parse_abort(code);
}

}  // namespace

int read_raw_file_text(const char *filename, int path_type)
{
    return read_raw_file_text(filename, path_type, nullptr, 0);
}

int read_raw_file_text(const char *filename, int path_type, char *raw_text, int buffer_size)
{
    if (!filename) {
        parse_abort(PARSE_ABORT_NO_FILENAME);
    }
    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, path_type);
    if (!fp) {
        parse_abort(PARSE_ABORT_FILE_UNREADABLE);
    }
    int length = cf_length(fp);
    if (length <= 0) {
        close_and_abort(fp, PARSE_ABORT_FILE_UNREADABLE);
    }

    char *raw = raw_text;
    int raw_cap = buffer_size;
    if (!raw) {
        parse_text_alloc(parse_processed_size_for(length));
        raw = parse_raw_text;
        raw_cap = parse_text_buffer_size();
    } else if (raw_cap < length + 2) {
        parse_developer_warning("'%s' (%d bytes) does not fit a buffer of %d bytes.\n", filename, length, raw_cap);
        close_and_abort(fp, PARSE_ABORT_FILE_UNREADABLE);
    }

    const int peek = length < HEADER_PEEK ? length : HEADER_PEEK;
    if (cf_read(raw, 1, peek, fp) != peek) {
        close_and_abort(fp, PARSE_ABORT_FILE_UNREADABLE);
    }
    const bool scrambled = table_text_is_scrambled(raw, peek) != 0;
    if (has_refused_start((const unsigned char *)raw, peek) || cf_seek(fp, 0, CF_SEEK_SET) != 0) {
        close_and_abort(fp, PARSE_ABORT_FILE_UNREADABLE);
    }

    if (scrambled) {
        char *scrambled_text = (char *)mem_alloc((size_t)length + 1);
        const int got = cf_read(scrambled_text, 1, length, fp);
        length = table_unscramble(scrambled_text, got, raw, raw_cap - 1);
        mem_free(scrambled_text);
        if (length < 0) {
            close_and_abort(fp, PARSE_ABORT_FILE_UNREADABLE);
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

void read_file_text(const char *filename, int path_type, char *processed_text, char *raw_text, int buffer_size)
{
    if (parse_is_paused() && (!processed_text || !raw_text)) {
        Error("ERROR: Neither processed_text nor raw_text may be NULL when parsing is paused!!\n");
    }
    if (!filename) {
        parse_abort(PARSE_ABORT_NO_FILENAME);
    }
    parse_set_last_filename(filename);

    const int length = read_raw_file_text(filename, path_type, raw_text, buffer_size);
    const int needed = parse_processed_size_for(length);
    if (processed_text && buffer_size < needed) {
        parse_developer_warning("'%s' does not fit buffers of %d bytes once prepared.\n", filename, buffer_size);
        parse_abort(PARSE_ABORT_FILE_UNREADABLE);
    }
    if (!processed_text) {
        // Reading into the parser's own raw buffer already made room.
        parse_text_alloc(needed);
    }

    char *raw = raw_text ? raw_text : parse_raw_text;
    const int raw_cap = raw_text ? buffer_size : parse_text_buffer_size();
    char *processed = processed_text ? processed_text : parse_processed_text;
    const int processed_cap = processed_text ? buffer_size : parse_text_buffer_size();
    parse_preprocess(processed, processed_cap, raw, length, raw_cap);
}
