// Mission language. Its tables stay empty and no operator belongs to a
// submenu until the language itself is built; the quoted-string reader that
// the table parser's lists use is complete.
#include "parse/sexp.h"

#include "globalincs/pstypes.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"

// Holds the start values of the mission language's tables and trackers, and reads quoted strings
// from the table parser's text. Each table has one blank row beside a count of 0, so loops must go
// by the count. The string reader advances the shared parse_ptr, which its caller then continues
// from.
training_context Training_context = {0, -1, 0.0f, 0, -1, 0, 0, 0, 0};
int Sexp_player_target = SEXP_UNINITIALIZED;
ship_subsys *Sexp_player_target_subsys = nullptr;
int Sexp_player_target_stamp = 0;
int Sexp_player_lock = SEXP_UNINITIALIZED;
int Sexp_player_lock_stamp = 0;

sexp_operator Sexp_operators[1] = {{nullptr, 0, 0, 0}};
int Num_sexp_operators = 0;
sexp_menu Sexp_operator_menus[1] = {{nullptr, 0}};
int Num_sexp_operator_menus = 0;
sexp_menu Sexp_change_submenus[1] = {{nullptr, 0}};
int Num_sexp_change_submenus = 0;
sexp_help_text Sexp_help_texts[1] = {{0, nullptr}};
int Num_sexp_help_texts = 0;

int sexp_operator_submenu(int op_value)
{
    ENGINE_STUB();
    (void)op_value;
    return -1;
}

int sexp_read_quoted_string(char *dest, int size)
{
    if (!dest || size <= 0) {
        return 0;
    }
    if (!parse_at_end(parse_ptr)) {
        parse_ptr++;
    }
    int length = 0;
    int stored = 0;
    while (*parse_ptr != '"' && *parse_ptr != '\n' && !parse_at_end(parse_ptr)) {
        // One byte is kept for the terminator, while length counts on past the cut. With size 5
        // and the text abcdef, abcd is stored, length reaches 6, the warning fires as 6 > 4, and 4
        // is returned.
        if (stored < size - 1) {
            dest[stored++] = *parse_ptr;
        }
        length++;
        parse_ptr++;
    }
    dest[stored] = '\0';
    if (length > size - 1) {
        parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", dest, length, size - 1);
    }
    if (*parse_ptr == '"') {
        parse_ptr++;
    } else {
        parse_error_report(0, "Missing closing quotation mark: [%s].\n", dest);
    }
    return stored;
}

void sexp_sound_level_close()
{
    ENGINE_STUB();
}
