// Key and joystick-button names in English, French and German, the text of a
// key code, and the lookup from a key name to the action it is the default of.
//
// Bytes above 0x7F are characters of the game font's encoding, kept as
// single bytes; string pieces are split after each escape so that a following
// letter is not read as part of it.

#include "controlconfig/controlsconfig.h"
#include "controlconfig/controlsconfig_internal.h"

#include "io/joy.h"
#include "io/key.h"
#include "localization/localize.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Fills English, French and German name tables for keys and joystick buttons, then uses them to
// turn bindings into text and key names back into actions. The tables are filled during static
// initialisation; key_names_init later points the two table pointers at the chosen language and
// adjusts a few defaults in Control_config. Displayed text goes through those pointers, while the
// lookup by name compares key names with the English table in every language. The key text lives
// in one static buffer, so a caller must use or copy it before asking for another.
#define KEY_NAME_COUNT 256

enum { KEYNAMES_ENGLISH, KEYNAMES_GERMAN, KEYNAMES_FRENCH };

static const char *Key_names_english[KEY_NAME_COUNT];
static const char *Key_names_french[KEY_NAME_COUNT];
static const char *Key_names_german[KEY_NAME_COUNT];
static const char *Joy_names_english[JOY_TOTAL_BUTTONS];
static const char *Joy_names_french[JOY_TOTAL_BUTTONS];
static const char *Joy_names_german[JOY_TOTAL_BUTTONS];
// The button tables hold only pointers, so the numbered names need storage that outlives
// joy_names_fill. The first index is a KEYNAMES_ value, which must stay within 0 to 2.
static char Joy_number_names[3][JOY_NUM_BUTTONS][16];

static int Key_names_language = KEYNAMES_ENGLISH;

const char *const *key_name_table = Key_names_english;
const char *const *joy_button_name_table = Joy_names_english;

// The result of key_code_text, kept until the next call.
static char Key_text[64];

// These spellings are also what control_action_by_key_name accepts, so renaming a key here changes
// which names that lookup finds.
static void key_names_fill_english(const char **t)
{
    // Codes without a name get an empty string, not a null pointer, because strncat and strcasecmp
    // later read entries without a check.
    for (int i = 0; i < KEY_NAME_COUNT; i++) {
        t[i] = "";
    }
    static const char *const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // The row ends with "0", so "1" is at 0x02 and "0" at 0x02 + 9 = 0x0B.
    for (int i = 0; i < 10; i++) {
        t[0x02 + i] = digits[i];
    }
    static const char *const row1[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
    for (int i = 0; i < 10; i++) {
        t[0x10 + i] = row1[i];
    }
    static const char *const row2[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L"};
    for (int i = 0; i < 9; i++) {
        t[0x1E + i] = row2[i];
    }
    static const char *const row3[] = {"Z", "X", "C", "V", "B", "N", "M"};
    for (int i = 0; i < 7; i++) {
        t[0x2C + i] = row3[i];
    }
    static const char *const fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; i++) {
        t[0x3B + i] = fkeys[i];
    }
    t[0x01] = "Esc";
    t[0x0C] = "-";
    t[0x0D] = "=";
    t[0x0E] = "Backspace";
    t[0x0F] = "Tab";
    t[0x1A] = "[";
    t[0x1B] = "]";
    t[0x1C] = "Enter";
    t[0x1D] = "Left Ctrl";
    t[0x27] = ";";
    t[0x28] = "'";
    t[0x29] = "`";
    t[0x2A] = "Shift";
    t[0x2B] = "\\";
    t[0x33] = ",";
    t[0x34] = ".";
    t[0x35] = "/";
    t[0x36] = "Shift";
    t[0x37] = "Pad *";
    t[0x38] = "Alt";
    t[0x39] = "Spacebar";
    t[0x3A] = "Caps Lock";
    t[0x45] = "Pause";
    t[0x46] = "Scroll Lock";
    t[0x47] = "Pad 7";
    t[0x48] = "Pad 8";
    t[0x49] = "Pad 9";
    t[0x4A] = "Pad -";
    t[0x4B] = "Pad 4";
    t[0x4C] = "Pad 5";
    t[0x4D] = "Pad 6";
    t[0x4E] = "Pad +";
    t[0x4F] = "Pad 1";
    t[0x50] = "Pad 2";
    t[0x51] = "Pad 3";
    t[0x52] = "Pad 0";
    t[0x53] = "Pad .";
    t[0x57] = "F11";
    t[0x58] = "F12";
    t[0x9C] = "Pad Enter";
    t[0x9D] = "Right Ctrl";
    t[0xB5] = "Pad /";
    t[0xB7] = "Print Scrn";
    t[0xB8] = "Alt";
    t[0xC5] = "Num Lock";
    t[0xC7] = "Home";
    t[0xC8] = "Up Arrow";
    t[0xC9] = "Page Up";
    t[0xCB] = "Left Arrow";
    t[0xCD] = "Right Arrow";
    t[0xCF] = "End";
    t[0xD0] = "Down Arrow";
    t[0xD1] = "Page Down";
    t[0xD2] = "Insert";
    t[0xD3] = "Delete";
}

// The keypad keys 0x47-0x53 in table order.
static const int Keypad_codes[] = {0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53};

// Starts from the English names, so a code not set here, such as Tab or a letter, keeps its
// English text.
static void key_names_fill_french(const char **t)
{
    key_names_fill_english(t);
    static const char *const pad[] = {"Pav\x82 7", "Pav\x82 8", "Pav\x82 9", "Pav\x82 -", "Pav\x82 4",
                                      "Pav\x82 5", "Pav\x82 6", "Pav\x82 +", "Pav\x82 1", "Pav\x82 2",
                                      "Pav\x82 3", "Pav\x82 0", "Pav\x82 ."};
    // pad must follow the order of Keypad_codes: pad[3], the minus key, goes to Keypad_codes[3] =
    // 0x4A. The keypad's *, / and Enter lie outside that run and are set one by one below.
    for (int i = 0; i < 13; i++) {
        t[Keypad_codes[i]] = pad[i];
    }
    t[0x01] = "\x90" "chap";
    t[0x0E] = "Fl\x82" "che Ret.";
    t[0x1C] = "Entr\x82" "e";
    t[0x1D] = "Ctrl Gauche";
    t[0x2A] = "Maj.";
    t[0x36] = "Maj.";
    t[0x37] = "Pav\x82 *";
    t[0x39] = "Espace";
    t[0x3A] = "Verr. Maj.";
    t[0x46] = "Arret defil";
    t[0x9C] = "Pav\x82 Entr";
    t[0x9D] = "Ctrl Droite";
    t[0xB5] = "Pav\x82 /";
    t[0xB7] = "Impr \x82" "cran";
    t[0xC5] = "Verr num";
    t[0xC7] = "Orig.";
    t[0xC8] = "Fl\x82" "che Haut";
    t[0xC9] = "Page Haut";
    t[0xCB] = "Fl\x82" "che Gauche";
    t[0xCD] = "Fl\x82" "che Droite";
    t[0xCF] = "Fin";
    t[0xD0] = "Fl\x82" "che Bas";
    t[0xD1] = "Page Bas";
    t[0xD2] = "Inser";
    t[0xD3] = "Suppr";
}

static void key_names_fill_german(const char **t)
{
    key_names_fill_english(t);
    static const char *const pad[] = {"Num 7", "Num 8", "Num 9", "Num -", "Num 4", "Num 5", "Num 6",
                                      "Num +", "Num 1", "Num 2", "Num 3", "Num 0", "Num ,"};
    for (int i = 0; i < 13; i++) {
        t[Keypad_codes[i]] = pad[i];
    }
    t[0x0C] = "Akzent '";
    t[0x0D] = "\xE1";
    t[0x0E] = "R\x81" "cktaste";
    // English has "Y" at 0x15 (0x10 + 5) and "Z" at 0x2C. Both labels are exchanged here, matching
    // the codes traded in German_defaults.
    t[0x15] = "Z";
    t[0x1A] = "\x9A";
    t[0x1B] = "+";
    t[0x1C] = "Eingabe";
    t[0x1D] = "Strg Links";
    t[0x27] = "\x99";
    t[0x28] = "\xAE";
    t[0x2B] = "#";
    t[0x2C] = "Y";
    t[0x35] = "-";
    t[0x37] = "Num *";
    t[0x39] = "Leertaste";
    t[0x3A] = "Hochstell";
    t[0x46] = "Rollen";
    t[0x9C] = "Num Eingabe";
    t[0x9D] = "Strg Rechts";
    t[0xB5] = "Num /";
    t[0xB7] = "Druck";
    t[0xC7] = "Pos 1";
    t[0xC8] = "Pfeil Hoch";
    t[0xC9] = "Bild Hoch";
    t[0xCB] = "Pfeil Links";
    t[0xCD] = "Pfeil Rechts";
    t[0xCF] = "Ende";
    t[0xD0] = "Pfeil Runter";
    t[0xD1] = "Bild Runter";
    t[0xD2] = "Einfg";
    t[0xD3] = "Entf";
}

// Fills one language's button table: numbered buttons first, then the four hat directions. t needs
// room for JOY_NUM_BUTTONS + 4 entries, and the hat strings must stay alive because only their
// pointers are stored.
static void joy_names_fill(const char **t, int lang, const char *word, const char *const hat[4])
{
    for (int i = 0; i < JOY_NUM_BUTTONS; i++) {
        // Names count from 1 while indices count from 0, so index 0 reads "Button 1". snprintf
        // cuts a longer word to 15 characters plus the terminator.
        snprintf(Joy_number_names[lang][i], sizeof(Joy_number_names[lang][i]), "%s %d", word, i + 1);
        t[i] = Joy_number_names[lang][i];
    }
    for (int i = 0; i < 4; i++) {
        t[JOY_NUM_BUTTONS + i] = hat[i];
    }
}

// The return value exists only so that a static initialiser can run this function.
static bool key_names_build()
{
    key_names_fill_english(Key_names_english);
    key_names_fill_french(Key_names_french);
    key_names_fill_german(Key_names_german);
    static const char *const hat_en[4] = {"Hat Back", "Hat Forward", "Hat Left", "Hat Right"};
    static const char *const hat_fr[4] = {"Chapeau Arri\350re", "Chapeau Avant", "Chapeau Gauche",
                                          "Chapeau Droite"};
    static const char *const hat_de[4] = {"Hut Hinten", "Hut Vorne", "Hut Links", "Hut Rechts"};
    joy_names_fill(Joy_names_english, KEYNAMES_ENGLISH, "Button", hat_en);
    joy_names_fill(Joy_names_french, KEYNAMES_FRENCH, "Bouton", hat_fr);
    joy_names_fill(Joy_names_german, KEYNAMES_GERMAN, "Knopf", hat_de);
    return true;
}

// Built before main, so the English names are there before key_names_init.
static const bool Key_names_built = key_names_build();

// The four defaults that trade Y and Z on a German keyboard.
struct german_default {
    int action;
    // Both codes carry the modifier bits above the key's own code: 0x2015 is key 0x15 with 0x2000
    // added. Within a row only the key part differs.
    short english_key;
    short german_key;
};
static const german_default German_defaults[] = {
    {TARGET_SHIP_IN_RETICLE, 0x0015, 0x002C},
    {TARGET_LAST_TRANMISSION_SENDER, 0x2015, 0x202C},
    {REVERSE_THRUST, 0x002C, 0x0015},
    {DISARM_MESSAGE, 0x102C, 0x1015},
};

void key_names_init()
{
    (void)Key_names_built;
    // German is tested first, so it wins if both flags are set.
    if (Lcl_language_german) {
        Key_names_language = KEYNAMES_GERMAN;
        key_name_table = Key_names_german;
        joy_button_name_table = Joy_names_german;
    } else if (Lcl_language_french) {
        Key_names_language = KEYNAMES_FRENCH;
        key_name_table = Key_names_french;
        joy_button_name_table = Joy_names_french;
    } else {
        Key_names_language = KEYNAMES_ENGLISH;
        key_name_table = Key_names_english;
        joy_button_name_table = Joy_names_english;
    }
    // Set both ways, so that choosing the language again gives its defaults.
    // A binding still on the old default follows it.
    for (const german_default &d : German_defaults) {
        control_config_item *item = &Control_config[d.action];
        short key = Key_names_language == KEYNAMES_GERMAN ? d.german_key : d.english_key;
        // Compare before key_default is overwritten below, or an untouched binding could not be
        // told from a changed one. Going to German, REVERSE_THRUST at 0x2C with default 0x2C moves
        // to 0x15; if the player had bound 0x1E, only its default changes.
        if (item->key_id == item->key_default) {
            item->key_id = key;
        }
        item->key_default = key;
    }
}

// German shares "Shift" with English, as its name table does. The word is used both to write key
// text and to parse it.
static const char *key_shift_word()
{
    return Key_names_language == KEYNAMES_FRENCH ? "Maj." : "Shift";
}

// Modifiers are written in the order Alt, then Shift, the same order control_action_by_key_name
// reads. A code without a name gives just its modifier prefix, or an empty string.
const char *key_code_text(int key)
{
    if (key < 0) {
        return "None";
    }
    Key_text[0] = '\0';
    if (key & KEY_ALTED_BIT) {
        strcat(Key_text, "Alt-");
    }
    if (key & KEY_SHIFTED_BIT) {
        strcat(Key_text, key_shift_word());
        strcat(Key_text, "-");
    }
    // The longest prefix, "Alt-Shift-", takes 10 characters, leaving 64 - 10 - 1 = 53 for the
    // name; the 1 is for the terminator.
    strncat(Key_text, key_name_table[key & KEY_MASK], sizeof(Key_text) - strlen(Key_text) - 1);
    return Key_text;
}

// Searches default keys, not current bindings, so the answer depends on the defaults
// key_names_init has set. Alt must come before Shift: "Shift-Alt-X" leaves "Alt-X", which is no
// key name, and gives -1.
int control_action_by_key_name(const char *name)
{
    if (!name) {
        return -1;
    }
    const char *rest = name;
    int bits = 0;
    if (strncasecmp(rest, "Alt", 3) == 0) {
        // Skips the separator too, whatever character it is, but never steps past the terminator
        // when the name is just "Alt".
        rest += rest[3] ? 4 : 3;
        bits |= KEY_ALTED_BIT;
    }
    // The modifier word follows the chosen language although the key name is matched in English,
    // so French expects "Maj.-Y".
    const char *shift = key_shift_word();
    size_t shift_len = strlen(shift);
    if (strncasecmp(rest, shift, shift_len) == 0) {
        if (!rest[shift_len]) {
            return -1;
        }
        rest += shift_len + 1;
        bits |= KEY_SHIFTED_BIT;
    }
    // An empty rest, as from "Alt-", would otherwise match the first unnamed entry of the table,
    // which is an empty string.
    if (!*rest) {
        return -1;
    }
    int scan = -1;
    for (int i = 0; i < KEY_NAME_COUNT; i++) {
        // The first match wins where two codes share a name.
        if (strcasecmp(rest, Key_names_english[i]) == 0) {
            scan = i;
            break;
        }
    }
    if (scan < 0) {
        return -1;
    }
    int code = scan | bits;
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        // The whole code must match, modifiers included, so "Y" does not find an action whose
        // default is Shift-Y. Among equal defaults the lowest action number is returned.
        if (Control_config[i].key_default == code) {
            return i;
        }
    }
    return -1;
}

// The text of an action's current binding: key, else button, else none_text.
static const char *control_binding_of(int action, const char *none_text)
{
    const control_config_item *item = &Control_config[action];
    if (item->key_id >= 0) {
        return key_code_text(item->key_id);
    }
    // The upper bound keeps a button number outside the name table from being used as an index.
    if (item->joy_id >= 0 && item->joy_id < JOY_TOTAL_BUTTONS) {
        return joy_button_name_table[item->joy_id];
    }
    return none_text;
}

// Null means the action name is unknown or null, while "none" means the action exists but has no
// key or usable button. For a key the result points into the shared key text buffer.
const char *control_binding_text(const char *action_name)
{
    if (!action_name) {
        return nullptr;
    }
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        if (strcasecmp(action_name, Control_config[i].text) == 0) {
            return control_binding_of(i, "none");
        }
    }
    return nullptr;
}
