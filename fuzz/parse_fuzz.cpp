// Table parser on arbitrary table text: the text is read the way a table
// reader reads it (from memory, into caller buffers, from a file through the
// file layer, or as add-on tables) and walked with token operations chosen by
// the input, every string kind, number, list, lookup and skip among them.
//
// Input: one mode byte, one count byte N, N operation pairs (operation,
// parameter), then the table text. A bare text with two zero bytes in front
// is walked with every operation in turn.
//
// Mode bits: 0 tolerate parse errors (-noparseerrors); 1-2 how the text is
// read (0 from memory, 1 into caller buffers, 2 from a table file, 3 as
// add-on tables); 3 nest the walk in a paused parse of a second text.
#include "fuzz_util.h"

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "parse/textutil_internal.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int STRING_KINDS[] = {STUFF_NAME,     STUFF_DATE,      STUFF_NOTES,      STUFF_FILESPEC,
                            STUFF_BRIEFING_TEXT, STUFF_PATHNAME, STUFF_LONG_NAME, STUFF_MULTI_TEXT,
                            STUFF_RAW,      STUFF_RAW_NAME};
const int NUM_KINDS = (int)(sizeof(STRING_KINDS) / sizeof(STRING_KINDS[0]));
// Buffer sizes around the edges the readers use.
const int SIZES[] = {1, 2, 8, 31, 32, 33, 128, 4096};
const int NUM_SIZES = (int)(sizeof(SIZES) / sizeof(SIZES[0]));
const char *const TOKENS[] = {"$Name:", "#End", "+", "$", "#", "(", ")", ",", "XSTR", "$end_multi_text",
                              "$End Notes:", "\"", "+Sub", "#Start", "", ";"};
const int NUM_TOKENS = (int)(sizeof(TOKENS) / sizeof(TOKENS[0]));
const char *const TERMINATORS[] = {nullptr, ",", "()", " \t"};

const flag_def_list FLAGS[] = {{"big", 1}, {"small", 2}, {"stealth", 4}, {"", 8}};

char Names[6][NAME_LENGTH] = {"Alpha", "Beta", "gamma", "", "XSTR(\"Delta\", 5)", "Epsilon"};
int Name_count = 4;

struct walk {
    explicit walk(const std::vector<uint8_t> &o) : ops(o) {}
    ~walk() { mem_free(held); }
    walk(const walk &) = delete;
    walk &operator=(const walk &) = delete;
    const std::vector<uint8_t> &ops;  // pairs (operation, parameter)
    char *held = nullptr;             // string kept across operations
};

int size_of(uint8_t param)
{
    return SIZES[param % NUM_SIZES];
}

const char *token_of(uint8_t param)
{
    return TOKENS[param % NUM_TOKENS];
}

// A fixed-pitch measure: 7 pixels a character, 10 a line.
void measure(int *w, int *h, const char *text, int len)
{
    const int n = len == 9999 ? (int)strlen(text) : len;
    if (w) {
        *w = 7 * n;
    }
    if (h) {
        *h = 10;
    }
}

// The text helpers that work on strings read from tables (names, briefing
// text): replacement, suffixes, plurals and wrapping.
void text_helpers(uint8_t param)
{
    char line[256];
    stuff_string(line, STUFF_NAME, sizeof(line));
    const size_t len = strlen(line);

    const int size = (int)len + (param % 8) * 4;
    std::vector<char> text((size_t)size + 1);
    memcpy(text.data(), line, len + 1);
    replace_substring_all(text.data(), token_of(param), (param & 0x40) ? "" : "$replacement", size, param >> 6);
    fuzz_check(strlen(text.data()) <= (size_t)size, "a replacement grew past its size");
    memcpy(text.data(), line, len + 1);
    replace_substring_once(text.data(), "a", "bcd", size, 0);
    fuzz_check(strlen(text.data()) <= (size_t)size, "a replacement grew past its size");

    name_cmp_ignore_plural(line, Names[param % 6]);
    std::vector<char> name(line, line + len + 1);
    strip_name_suffix(name.data());

    const int width = 7 * (param % 16);
    int lengths[8];
    const char *starts[8];
    const int lines = split_text_into_lines(line, width, lengths, starts, 8, (param & 1) ? '$' : 0);
    fuzz_check(lines >= 0 && lines <= 8, "more lines than allowed");
    for (int i = 0; i < lines; i++) {
        fuzz_check(starts[i] >= line && lengths[i] >= 0 && starts[i] + lengths[i] <= line + len,
                   "a wrapped line lies outside its text");
    }
    std::vector<char> cut(line, line + len + 1);
    const char *rest = split_text_once_at_width(cut.data(), width);
    fuzz_check(!rest || (rest >= cut.data() && rest <= cut.data() + len), "the rest of a cut text lies outside it");
}

// One token operation.
void run_op(walk &w, uint8_t op, uint8_t param)
{
    const int size = size_of(param);
    std::vector<char> buf((size_t)size);
    const char *terms = TERMINATORS[(param >> 4) % 4];
    switch (op % 41) {
    case 0:
        stuff_string(buf.data(), STRING_KINDS[(param >> 3) % NUM_KINDS], size, terms);
        break;
    case 1:
        stuff_string_line(buf.data(), size);
        break;
    case 2:
        stuff_string_until(buf.data(), token_of(param >> 3), size);
        break;
    case 3:
        mem_free(stuff_string_alloc(STRING_KINDS[param % NUM_KINDS], terms, size_of(param >> 4)));
        break;
    case 4:
        stuff_string_alloc_replace(&w.held, STRING_KINDS[param % NUM_KINDS], terms, size_of(param >> 4));
        break;
    case 5:
        copy_text_until(buf.data(), parse_ptr, token_of(param >> 3), size);
        break;
    case 6:
        copy_to_terminator(buf.data(), terms, parse_ptr, size - 1);
        break;
    case 7:
        copy_to_next_white(buf.data(), parse_ptr, size - 1);
        break;
    case 8: {
        static const char *const PAIRS[][2] = {{"(", ")"}, {"#Start", "#End"}, {"[", "]"}, {"$begin", "$end"}};
        const auto &pair = PAIRS[param % 4];
        mem_free(alloc_block(pair[0], pair[1]));
        break;
    }
    case 9: {
        int v;
        stuff_int(&v);
        break;
    }
    case 10: {
        ubyte v;
        stuff_ubyte(&v);
        break;
    }
    case 11: {
        float v;
        stuff_float(&v);
        break;
    }
    case 12: {
        float v;
        stuff_float_optional(&v);
        break;
    }
    case 13: {
        std::vector<int> v((size_t)(param % 5) + 1);
        stuff_int_array(v.data(), (int)v.size());
        break;
    }
    case 14: {
        std::vector<float> v((size_t)(param % 5) + 1);
        stuff_float_array(v.data(), (int)v.size());
        break;
    }
    case 15: {
        vec3d v;
        stuff_vec3d(&v);
        break;
    }
    case 16: {
        vec3d v;
        stuff_parenthesized_vec3d(&v);
        break;
    }
    case 17: {
        matrix m;
        stuff_matrix(&m);
        break;
    }
    case 18: {
        std::vector<int> v((size_t)(param % 4) + 1);
        // Every lookup type, the unknown one (fatal by design) included.
        stuff_int_list(v.data(), (int)v.size() - (param >> 7), (param >> 2) % 6);
        break;
    }
    case 19: {
        std::vector<float> v((size_t)(param % 4) + 1);
        stuff_float_list(v.data(), (int)v.size());
        break;
    }
    case 20: {
        std::vector<vec3d> v((size_t)(param % 3) + 1);
        stuff_vec3d_list(v.data(), (int)v.size());
        break;
    }
    case 21: {
        std::vector<std::array<char, NAME_LENGTH>> slots((size_t)(param % 4) + 1);
        stuff_string_list(reinterpret_cast<char(*)[NAME_LENGTH]>(slots.data()), (int)slots.size());
        break;
    }
    case 22: {
        std::vector<std::string> list;
        stuff_string_vector(list);
        break;
    }
    case 23: {
        int flags = 0;
        stuff_flag_list(&flags, FLAGS, 1 + param % 4);
        break;
    }
    case 24: {
        std::vector<ubyte> v((size_t)(param % 4) + 1);
        stuff_bool_list(v.data(), (int)v.size());
        break;
    }
    case 25: {
        ubyte b;
        int i;
        int flags = 0;
        switch (param % 3) {
        case 0:
            stuff_boolean(&b, (param & 8) != 0);
            break;
        case 1:
            stuff_boolean_int(&i, (param & 8) != 0);
            break;
        default:
            stuff_boolean_flag(&flags, 6, (param & 8) != 0);
            break;
        }
        break;
    }
    case 26:
        optional_string(token_of(param));
        break;
    case 27:
        required_string(token_of(param));
        break;
    case 28:
        required_string_either(token_of(param), token_of(param >> 4));
        break;
    case 29:
        required_string_3(token_of(param), token_of(param >> 2), token_of(param >> 4));
        break;
    case 30:
        if (param & 1) {
            check_for_string(token_of(param >> 1));
        } else {
            check_for_string_raw(token_of(param >> 1));
        }
        break;
    case 31:
        skip_to_string(token_of(param), (param & 0x80) ? "#End" : nullptr);
        break;
    case 32:
        if (param & 1) {
            skip_to_start_of_string(token_of(param >> 1), (param & 0x80) ? "#" : nullptr);
        } else {
            skip_to_start_of_string_either(token_of(param >> 1), token_of(param >> 4), "#End");
        }
        break;
    case 33: {
        int index = -1;
        switch (param % 4) {
        case 0:
            stuff_string_index(STRING_KINDS[(param >> 2) % NUM_KINDS], Names, Name_count);
            break;
        case 1:
            stuff_name_lookup(token_of(param >> 2), &index, STUFF_NAME, Names, Name_count, "test");
            break;
        case 2:
            find_and_stuff_optional(token_of(param >> 2), &index, STUFF_NAME, Names, Name_count, "test");
            break;
        default:
            find_and_stuff_or_add(token_of(param >> 2), &index, STUFF_NAME, Names, &Name_count, 6);
            break;
        }
        break;
    }
    case 34:
        sexp_read_quoted_string(buf.data(), size);
        break;
    case 35:
        advance_to_eoln(terms);
        break;
    case 36:
        ignore_white_space();
        break;
    case 37:
        ignore_blanks();
        break;
    case 38:
        get_line_num();
        break;
    case 39:
        text_helpers(param);
        break;
    default:
        if (*parse_ptr != PARSE_EOF_CHAR && *parse_ptr) {
            parse_ptr++;
        }
        break;
    }
}

void walk_text(walk &w, int rounds)
{
    const size_t pairs = w.ops.size() / 2;
    // Where the prepared text ends: no operation may pass it.
    const char *end = parse_ptr;
    while (*end != PARSE_EOF_CHAR && *end) {
        end++;
    }
    for (int round = 0; round < rounds && *parse_ptr != PARSE_EOF_CHAR; round++) {
        const char *before = parse_ptr;
        if (pairs == 0) {
            run_op(w, (uint8_t)round, (uint8_t)(round * 7));
        } else {
            const size_t k = (size_t)round % pairs;
            run_op(w, w.ops[2 * k], w.ops[2 * k + 1]);
        }
        fuzz_check(parse_ptr >= before && parse_ptr <= end, "the parse position left the text");
        if (parse_ptr == before && *parse_ptr != PARSE_EOF_CHAR) {
            parse_ptr++;
        }
    }
}

std::vector<uint8_t> *Current_ops;
std::string Current_inner;
int Current_mode;

// A walk of the text, nested in a paused parse of a second text when asked.
void walk_current()
{
    walk w(*Current_ops);
    if (Current_mode & 8) {
        // An inner text read while the outer one is paused, into buffers of
        // its own, as a reader of embedded text does.
        pause_parse();
        const int inner_size = parse_processed_size_for((int)Current_inner.size()) + 16;
        std::vector<char> processed((size_t)inner_size), raw((size_t)inner_size);
        try {
            read_file_text_from_string(Current_inner.c_str(), processed.data(), raw.data(), inner_size);
            reset_parse(processed.data());
            walk_text(w, 8);
        } catch (const parse_abort_exception &) {
        }
        unpause_parse();
    }
    walk_text(w, 64);
}

void read_tbm(const char *filename)
{
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        walk_current();
    } catch (const parse_abort_exception &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    split_text_set_measure(measure);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const size_t count = in.byte() % 32;
    const std::string op_bytes = in.take(2 * count);
    std::vector<uint8_t> ops(op_bytes.begin(), op_bytes.end());
    const std::string text = in.rest();
    // The inner text of a nested parse: the first line.
    Current_inner = text.substr(0, text.find('\n'));
    Current_ops = &ops;
    Current_mode = mode;
    Cmdline_noparseerrors = (mode & 1) ? 1 : 0;
    Name_count = 4;

    try {
        switch ((mode >> 1) & 3) {
        case 0:
            read_file_text_from_string(text.c_str());
            reset_parse();
            walk_current();
            break;
        case 1: {
            // Caller buffers: sized from the text, or too small for it.
            const int needed = parse_processed_size_for((int)strlen(text.c_str()));
            const int buffer_size = (mode & 0x10) ? needed / 2 + 1 : needed;
            std::vector<char> processed((size_t)buffer_size), raw((size_t)buffer_size);
            read_file_text_from_string(text.c_str(), processed.data(), raw.data(), buffer_size);
            reset_parse(processed.data());
            walk_current();
            break;
        }
        case 2: {
            const std::string path = fuzz_user_dir() + "/data/tables/fuzz.tbl";
            fuzz_write_file(path, text.data(), text.size());
            read_file_text("fuzz.tbl", CF_TYPE_TABLES);
            reset_parse();
            walk_current();
            break;
        }
        default: {
            // Two add-on tables: the text split at its middle line.
            const size_t cut = text.find('\n', text.size() / 2);
            const std::string first = text.substr(0, cut);
            const std::string second = cut == std::string::npos ? "" : text.substr(cut + 1);
            fuzz_write_file(fuzz_user_dir() + "/data/tables/a-fuz.tbm", first.data(), first.size());
            fuzz_write_file(fuzz_user_dir() + "/data/tables/b-fuz.tbm", second.data(), second.size());
            parse_modular_tables("*-fuz.tbm", read_tbm, CF_TYPE_TABLES, (mode >> 5) & 3);
            fuzz_check(parse_modular_table_flag == 0, "the add-on table flag stays up");
            break;
        }
        }
    } catch (const parse_abort_exception &) {
    } catch (const fuzz_fatal &) {
        // The process would have ended; a paused parse must not carry over.
        unpause_parse();
        parse_modular_table_flag = 0;
    }
    return 0;
}
