// The call observer of the main game file: the seam through which tests watch
// the order of the frame's, the level's and the key poll's calls.

#include "corvessan2/corvessan2.h"

#include <cctype>
#include <cstring>

game_call_observer Game_call_observer = nullptr;
int Game_call_result = 0;

namespace {
bool is_name_char(char c)
{
    return isalnum((unsigned char)c) || c == '_' || c == '.' || c == '>' || c == '-';
}
}

int game_call_begin(const char *call_text, int *result)
{
    if (!Game_call_observer) {
        return 1;
    }

    // The called function is the name in front of the first "(": "a = f(x)"
    // gives "f", "gr_screen.gf_clear()" gives "gr_screen.gf_clear".
    char name[64] = "";
    const char *paren = strchr(call_text, '(');
    if (paren) {
        const char *start = paren;
        while (start > call_text && is_name_char(start[-1])) {
            start--;
        }
        // "->" belongs to the name, a lone "-" or ">" does not.
        while (start < paren && (*start == '-' || *start == '>')) {
            start++;
        }
        size_t len = (size_t)(paren - start);
        if (len >= sizeof(name)) {
            len = sizeof(name) - 1;
        }
        memcpy(name, start, len);
        name[len] = '\0';
    } else {
        SAFE_STRCPY(name, call_text);
    }

    *result = 0;
    return Game_call_observer(name, call_text, result);
}
