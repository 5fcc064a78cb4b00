// Table parser on arbitrary text: the input is prepared as a table and walked
// with token operations chosen by its own first bytes. Parse errors are
// tolerated (-noparseerrors) and aborts caught, as a table reader does; the
// operations whose failure is fatal by design (unknown lookup types, ship
// names, unclosed blocks) are left out.
#include "cmdline/cmdline.h"
#include "localization/localize.h"
#include "parse/parselo.h"
#include "parse/sexp.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Cmdline_noparseerrors = 1;
    if (size < 1) {
        return 0;
    }
    const size_t ops = data[0] % 16;
    const size_t op_bytes = ops < size - 1 ? ops : size - 1;
    const std::vector<uint8_t> choices(data + 1, data + 1 + op_bytes);
    const std::string text((const char *)data + 1 + op_bytes, size - 1 - op_bytes);

    try {
        read_file_text_from_string(text.c_str());
        reset_parse();
        char small[8];
        char name[NAME_LENGTH];
        char slots[3][NAME_LENGTH];
        int ints[3];
        float floats[3];
        vec3d vecs[2];
        ubyte bools[3];
        std::vector<std::string> strings;
        for (size_t round = 0; round < 64 && *parse_ptr != PARSE_EOF_CHAR; round++) {
            const char *before = parse_ptr;
            const uint8_t op = choices.empty() ? (uint8_t)round : choices[round % choices.size()];
            switch (op % 20) {
            case 0:
                stuff_string(name, STUFF_NAME, sizeof(name), ",");
                break;
            case 1:
                stuff_string(small, STUFF_RAW, sizeof(small));
                break;
            case 2:
                stuff_string(name, STUFF_NOTES, sizeof(name));
                break;
            case 3:
                stuff_string_line(small, sizeof(small));
                break;
            case 4:
                stuff_int_list(ints, 3, WEAPON_LIST_TYPE);
                break;
            case 5:
                stuff_float_list(floats, 3);
                break;
            case 6:
                stuff_vec3d_list(vecs, 2);
                break;
            case 7:
                stuff_string_list(slots, 3);
                break;
            case 8:
                stuff_string_vector(strings);
                break;
            case 9:
                stuff_bool_list(bools, 3);
                break;
            case 10: {
                int v;
                stuff_int(&v);
                break;
            }
            case 11: {
                float f;
                stuff_float_optional(&f);
                break;
            }
            case 12:
                stuff_boolean(bools, (op & 1) != 0);
                break;
            case 13:
                sexp_read_quoted_string(small, sizeof(small));
                break;
            case 14:
                skip_to_string("$", "#End");
                break;
            case 15:
                required_string_3("$", "+", "#");
                break;
            case 16: {
                char *s = stuff_string_alloc(STUFF_NAME, nullptr, 16);
                mem_free(s);
                break;
            }
            case 17:
                stuff_string_until(small, "$", sizeof(small));
                break;
            case 18:
                stuff_parenthesized_vec3d(vecs);
                break;
            default:
                advance_to_eoln(nullptr);
                ignore_white_space();
                break;
            }
            if (parse_ptr == before) {
                parse_ptr++;
            }
        }
    } catch (const parse_abort_exception &) {
    }
    return 0;
}
