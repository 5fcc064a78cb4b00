// Mission variables: the mission file's variable list, persistent values
// brought back at load, "$name" replacement in texts and the counts.
#include "sexp/sexp.h"

#include "globalincs/pstypes.h"
#include "mission/missioncampaign.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "playerman/player.h"

// Holds the mission's variables in one fixed array of slots, shared by loading, lookup, text
// replacement and counting. At load, mission_parse_variables_section has sexp_parse_variables fill
// slots from the mission text and then has sexp_restore_persistent_variables overwrite matching
// ones with saved values, so the restore must follow the parse. A slot counts as taken once its
// type carries SEXP_VARIABLE_IN_USE; lookup, replacement and counts skip slots without it. The
// lowest bit of type marks a block, which the restore and both counts leave out.
sexp_variable Sexp_variables[MAX_SEXP_VARIABLES];

// A self-referring value ("$a" holding "$a") would otherwise be expanded for
// ever.
#define SEXP_MAX_REPLACEMENTS 256

// Case matters here, unlike in sexp_restore_from. A null name and an unknown name both give -1, so
// the result must be tested before it is used as an index.
int get_index_sexp_variable_name(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
        if ((Sexp_variables[i].type & SEXP_VARIABLE_IN_USE) && !strcmp(Sexp_variables[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// Reads one quoted item of an entry; abandons the load when there is none.
static void sexp_variable_quoted(char *dest, int size)
{
    ignore_blanks();
    if (*parse_ptr != '"') {
        parse_error_report(1, "Reading sexp variable list.  Found [%c].  Expecting '\"'.\n", *parse_ptr);
        parse_abort(PARSE_ABORT_LIST_NO_PAREN);
    }
    sexp_read_quoted_string(dest, size);
}

// The quoted word next in the text (after white space) when there is one;
// consumed only when it is accepted or unknown.
static bool sexp_next_quoted_word(char *word, int size)
{
    ignore_white_space();
    if (*parse_ptr != '"') {
        return false;
    }
    // Reading moves parse_ptr, so it is put back and the word stays in the text. A caller that
    // wants to consume the word reads it a second time.
    char *saved = parse_ptr;
    sexp_read_quoted_string(word, size);
    parse_ptr = saved;
    return true;
}

// An entry is a slot number and three quoted items (name, value, kind), then up to two optional
// quoted words. The result counts the entries read, including those dropped for want of a usable
// slot, so it can exceed MAX_SEXP_VARIABLES.
int sexp_parse_variables()
{
    required_string("$Variables:");
    ignore_white_space();
    if (*parse_ptr != '(') {
        parse_error_report(1, "Reading sexp variable list.  Found [%c].  Expecting '('.\n", *parse_ptr);
        parse_abort(PARSE_ABORT_LIST_NO_PAREN);
    }
    parse_ptr++;
    ignore_white_space();

    int count = 0;
    while (*parse_ptr != ')') {
        // Only a closing parenthesis ends the loop, so the end of the text has to be tested on
        // each pass.
        if (parse_at_end(parse_ptr)) {
            parse_error_report(1, "Reading sexp variable list.  Found the end of the text.  Expecting ')'.\n");
            parse_abort(PARSE_ABORT_LIST_NO_PAREN);
        }
        int slot = 0;
        char name[TOKEN_LENGTH];
        char value[TOKEN_LENGTH];
        char kind[TOKEN_LENGTH];
        char *before = parse_ptr;
        stuff_int(&slot);
        sexp_variable_quoted(name, sizeof(name));
        sexp_variable_quoted(value, sizeof(value));
        sexp_variable_quoted(kind, sizeof(kind));
        if (parse_ptr == before) {
            parse_abort(PARSE_ABORT_LIST_NO_PAREN);
        }

        int type;
        if (!strcasecmp(kind, "number")) {
            type = SEXP_VARIABLE_NUMBER;
        } else if (!strcasecmp(kind, "string")) {
            type = SEXP_VARIABLE_STRING;
        } else if (!strcasecmp(kind, "block")) {
            type = SEXP_VARIABLE_BLOCK;
        } else {
            Error("SEXP variable '%s' is an unknown type!", name);
        }

        char word[TOKEN_LENGTH];
        // A word other than "network-variable" stays unread, so the next check sees it as the
        // persistence word.
        if (sexp_next_quoted_word(word, sizeof(word)) && !strcasecmp(word, "network-variable")) {
            sexp_read_quoted_string(word, sizeof(word));
            type |= SEXP_VARIABLE_NETWORK;
        }
        if (sexp_next_quoted_word(word, sizeof(word))) {
            sexp_read_quoted_string(word, sizeof(word));
            if (!strcasecmp(word, "player-persistent")) {
                type |= SEXP_VARIABLE_PLAYER_PERSISTENT;
            } else if (!strcasecmp(word, "campaign-persistent")) {
                type |= SEXP_VARIABLE_CAMPAIGN_PERSISTENT;
            } else {
                parse_developer_warning("Error parsing sexp variables - unknown persistence type encountered.  You "
                                        "can continue from here without trouble.");
            }
        }

        count++;
        // Slot -1 asks for the first free slot. A number inside the array is taken as given and
        // replaces whatever the slot held.
        if (slot == -1) {
            for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
                if (Sexp_variables[i].type == SEXP_VARIABLE_FREE) {
                    slot = i;
                    break;
                }
            }
            if (slot == -1) {
                slot = -2;  // no free slot: dropped
            }
        } else if (slot >= MAX_SEXP_VARIABLES) {
            parse_error_report(1, "Sexp variable '%s' has slot %d; slots go from 0 to %d.\n", name, slot,
                               MAX_SEXP_VARIABLES - 1);
            slot = -2;
        }
        if (slot >= 0) {
            sexp_variable &v = Sexp_variables[slot];
            SAFE_STRCPY(v.text, value);
            SAFE_STRCPY(v.name, name);
            // Up to here type holds only the kind and the options. Without the in-use bit, lookup
            // and replacement would pass over the slot.
            v.type = type | SEXP_VARIABLE_IN_USE;
        }
        ignore_white_space();
    }
    parse_ptr++;
    return count;
}

// Names are compared without case, and the search does not stop at a match, so slots with equal
// names all get the value. The stored type replaces the slot's whole type, flags included.
static void sexp_restore_from(const sexp_variable *stored, int stored_count, int count)
{
    if (!stored) {
        return;
    }
    for (int s = 0; s < stored_count; s++) {
        if (stored[s].type & 1) {
            continue;  // a block is never a variable
        }
        // count includes dropped entries, so it needs the array size as a second bound.
        for (int i = 0; i < count && i < MAX_SEXP_VARIABLES; i++) {
            if (!strcasecmp(Sexp_variables[i].name, stored[s].name)) {
                Sexp_variables[i].type = stored[s].type;
                SAFE_STRCPY(Sexp_variables[i].text, stored[s].text);
            }
        }
    }
}

// Brings back persistent values into slots 0 to count - 1: completed campaign
// missions in order, then the player (later ones win). Blocks never.
static void sexp_restore_persistent_variables(int count)
{
    int missions = Campaign.num_missions;
    if (missions > MAX_CAMPAIGN_MISSIONS) {
        missions = MAX_CAMPAIGN_MISSIONS;
    }
    // If missions 0 and 2 are completed and stored 5 and 8 under one name, the slot ends up with
    // 8, unless the player's own value replaces it below.
    for (int m = 0; m < missions; m++) {
        const campaign_mission &cm = Campaign.missions[m];
        if (cm.completed == 1) {
            sexp_restore_from(cm.saved_variables, cm.num_saved_variables, count);
        }
    }
    if (Player) {
        int stored = Player->num_variables;
        if (stored > MAX_SEXP_VARIABLES) {
            stored = MAX_SEXP_VARIABLES;
        }
        sexp_restore_from(Player->variables, stored, count);
    }
}

// Without the section in the mission file, the slots stay as they are and no saved value is
// brought back.
void mission_parse_variables_section()
{
    if (!optional_string("#Sexp_variables")) {
        return;
    }
    int count = sexp_parse_variables();
    sexp_restore_persistent_variables(count);
}

// Position of the first "$" + name in text, case ignored; null when none.
static char *sexp_find_reference(char *text, const char *name, int name_length)
{
    for (char *p = strchr(text, '$'); p; p = strchr(p + 1, '$')) {
        if (!strncasecmp(p + 1, name, (size_t)name_length)) {
            return p;
        }
    }
    return nullptr;
}

// Returns 1 when at least one reference was replaced, not how many. size is that of the whole
// buffer, terminator included.
int sexp_replace_variables_in_text(char *text, int size)
{
    if (!text || size <= 0) {
        return 0;
    }
    int replaced = 0;
    int replacements = 0;
    char *scan = strchr(text, '$');
    while (scan && replacements < SEXP_MAX_REPLACEMENTS) {
        int slot = -1;
        int name_length = 0;
        for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
            if (!(Sexp_variables[i].type & SEXP_VARIABLE_IN_USE)) {
                continue;
            }
            int length = (int)strnlen(Sexp_variables[i].name, TOKEN_LENGTH - 1);
            // The name need only be a prefix of what follows the dollar sign, and the lowest
            // matching slot wins. With "a" in slot 0 and "ab" in slot 1, "$ab" is read as "$a"
            // followed by "b".
            if (length > 0 && !strncmp(scan + 1, Sexp_variables[i].name, (size_t)length)) {
                slot = i;
                name_length = length;
                break;
            }
        }
        if (slot < 0) {
            scan = strchr(scan + 1, '$');
            continue;
        }
        char *at = sexp_find_reference(text, Sexp_variables[slot].name, name_length);
        const char *value = Sexp_variables[slot].text;
        int value_length = (int)strnlen(value, TOKEN_LENGTH - 1);
        int text_length = (int)strlen(text);
        // A value that does not fit leaves its reference in the text. "Hi $who" with the value
        // "Alice" needs 7 - 4 + 5 + 1 = 9 bytes, so a size of 8 skips it.
        if (!at || text_length - (name_length + 1) + value_length + 1 > size) {
            scan = strchr(scan + 1, '$');
            continue;
        }
        // The tail moves first, together with its terminator, to open or close the gap for the
        // value. The two ranges can overlap, which rules out memcpy here.
        memmove(at + value_length, at + 1 + name_length, strlen(at + 1 + name_length) + 1);
        memcpy(at, value, (size_t)value_length);
        replaced = 1;
        replacements++;
        // Scanning resumes at the start of the inserted value, so references inside a value are
        // expanded too.
        scan = strchr(at, '$');
    }
    return replaced;
}

// Blocks take up slots but are not counted, so the result can be lower than the number of slots in
// use.
int sexp_variable_count()
{
    int count = 0;
    for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
        if ((Sexp_variables[i].type & SEXP_VARIABLE_IN_USE) && !(Sexp_variables[i].type & 1)) {
            count++;
        }
    }
    return count;
}

int sexp_campaign_persistent_count()
{
    int count = 0;
    for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
        int type = Sexp_variables[i].type;
        if ((type & SEXP_VARIABLE_IN_USE) && !(type & 1) && (type & SEXP_VARIABLE_CAMPAIGN_PERSISTENT)) {
            count++;
        }
    }
    return count;
}
