/*
 * Localisation: the program runs in English, German, French or Polish.
 * Program texts carry an XSTR id looked up in "strings.tbl"; texts inside
 * tables carry XSTR tags translated through "tstrings.tbl" while the table
 * is read.
 *
 * Invariants callers rely on:
 * - After lcl_init exactly one language flag is set; until then the program
 *   is English.
 * - xstr_lookup never fails: it falls back to the English text it is given.
 * - Every table reader brackets its parse with lcl_externalization_open and
 *   lcl_externalization_close; strings read through stuff_string resolve
 *   their XSTR tags on the way.
 * - Translations are read from the open file on demand through a position
 *   index; they are never all held in memory.
 */
#ifndef LOCALIZATION_LOCALIZE_H
#define LOCALIZATION_LOCALIZE_H

#include "globalincs/pstypes.h"

#define LCL_NUM_LANGUAGES 4
#define LCL_LANG_NAME_LEN 32

#define LCL_ENGLISH 0
#define LCL_GERMAN 1
#define LCL_FRENCH 2
#define LCL_POLISH 3

// Ids of "strings.tbl": 0 to XSTR_SIZE - 1.
#define XSTR_SIZE 1570
// Entries of the translation index of "tstrings.tbl".
#define LCL_MAX_POINTERS 4500
// Longest translation and id read from "tstrings.tbl".
#define LCL_MAX_TEXT 4095
#define LCL_MAX_ID 127

// The program text of an id in the current language.
#define XSTR(english, id) xstr_lookup((english), (id))

struct lang_info {
    char lang_name[LCL_LANG_NAME_LEN + 1];  // "English", "German", ...
    char lang_ext[LCL_LANG_NAME_LEN + 1];   // folder of localised files, empty for English
};

struct lcl_xstr {
    char *str;     // owned copy, null when the id has no text
    int offset_x;  // per-language pixel nudges of the dialog gadgets
    int offset_y;
};

// Current language index, 0 to 3.
extern int Lcl_current_lang;
// Language flags; exactly one of these and the English and Polish ones of
// the module is set after lcl_init.
extern int Lcl_language_german;
extern int Lcl_language_french;
// First code of the font's special glyphs: 127 (English, Polish) or 164
// (German, French).
extern int lcl_special_chars;

// Chooses the language (0 to 3, or -1 for the "Language" setting; an
// unknown name gives English) and, for any but English, builds the
// translation index.
void lcl_init(int lang = -1);
// Fills xstr_table from "strings.tbl"; fatal "Strings.tbl is corrupt" for a
// missing language section or a malformed line.
void lcl_read_strings_tbl();
// Builds the translation index of the current language from "tstrings.tbl";
// a missing file or section only warns.
void lcl_read_tstrings_tbl();
// Frees the texts of xstr_table and the translation file name.
void lcl_xstr_close();

// The text of id; the English text itself when the table is not read yet,
// the id is outside 0 to XSTR_SIZE - 1 or the entry is empty.
const char *xstr_lookup(const char *english, int id);
// X offset (which = 0) or y offset (which = 1) of an id; 0 outside the table.
int lcl_get_xstr_offset(int id, int which);

// Resolves an XSTR tag of text into out (at most max characters; out holds
// max + 1 bytes and is always terminated), then applies lcl_replace_stuff.
// *id (may be null) receives the tag's id, -1 for a malformed tag and -2 for
// text without a tag.
void lcl_ext_localize(const char *text, char *out, int max, int *id);
// Replaces "$callsign", "$rank", "$quote" and "$semicolon" (case ignored)
// wherever the result fits size characters; nothing while no player exists.
void lcl_replace_stuff(char *text, int size);
// What "$callsign" and "$rank" stand for: the current player's callsign and
// rank name (a null one leaves its word). False while no player exists. The
// player code installs it from program start; null: never a player.
typedef bool (*lcl_player_words_fn)(const char **callsign, const char **rank_name);
void lcl_set_player_words_source(lcl_player_words_fn fn);

// Opens the translation file for a table parse (not in English).
void lcl_externalization_open();
// Closes it when open.
void lcl_externalization_close();

// Puts the language's folder in front of the path's last component (path
// holds size bytes); English leaves it unchanged. Returns 1.
int lcl_add_dir(char *path, int size);

// German forms of built-in names, written over the name (a buffer of size
// bytes; a form that does not fit leaves the name as it was). Callers test
// the German flag first.
void lcl_translate_weapon_name(char *name, int size);
void lcl_translate_name(char *name, int size);
void lcl_translate_ship_class_name(char *name, int size);
void lcl_translate_target_name(char *name, int size);

#endif
