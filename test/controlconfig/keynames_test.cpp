/*
 * Checks how key codes and joystick buttons turn into display names, and names back into actions,
 * in English, German and French. The fixture selects a language by setting two global flags and
 * rebuilding the name tables, so the flags, the tables and the bindings in Control_config are
 * state shared by all the tests. Each test starts from English names with default bindings and may
 * then switch language or overwrite bindings freely, because the teardown puts both back.
 */
#include <gtest/gtest.h>

#include <string>

#include "controlconfig/controlsconfig.h"
#include "controlconfig/controlsconfig_internal.h"
#include "io/key.h"
#include "localization/localize.h"

namespace {

// Chooses a language for the name tables and restores English afterwards.
class KeyNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        control_bindings_reset_defaults();
        use(0, 0);
    }
    // English comes back before the reset because the defaults differ by language: a reset under
    // German gives the German keys, as GermanDefaultsTradeYAndZ shows.
    void TearDown() override
    {
        use(0, 0);
        control_bindings_reset_defaults();
    }
    // The flags must be set before key_names_init(), which builds the names and adjusts the
    // default keys for the language they select. Passing 0 for both means English.
    void use(int german, int french)
    {
        Lcl_language_german = german;
        Lcl_language_french = french;
        key_names_init();
    }
};

}  // namespace

TEST_F(KeyNames, KeyCodeTextPerLanguage)
{
    // The low byte of a code is the key, and higher bits are modifiers: 0x3014 is 0x2000 (Alt) +
    // 0x1000 (Shift) + 0x14 (T). Alt is written first.
    struct {
        int german;
        int french;
        int key;
        // Accented letters are single bytes given as hex escapes. A literal is split where the
        // next letter is itself a hex digit: without the split in "\x90" "chap", the c would be
        // read as part of the escape.
        const char *text;
    } cases[] = {
        {0, 0, -1, "None"},
        {0, 0, 0x14, "T"},
        {0, 0, 0x1014, "Shift-T"},
        {0, 0, 0x3014, "Alt-Shift-T"},
        {0, 0, 0x4014, "T"},           // Ctrl adds nothing
        {0, 0, 0x0814, "T"},           // nor does the developer bit
        {0, 0, 0x1054, "Shift-"},      // a code without a name: only prefixes
        {0, 0, 0x39, "Spacebar"},
        {0, 0, 0xc8, "Up Arrow"},
        {0, 0, 0x2b, "\\"},
        {0, 1, 0x1014, "Maj.-T"},
        {0, 1, 0x01, "\x90" "chap"},
        {0, 1, 0x0e, "Fl\x82" "che Ret."},
        {0, 1, 0x4b, "Pav\x82 4"},
        {0, 1, 0x2039, "Alt-Espace"},
        {1, 0, 0x1014, "Shift-T"},
        {1, 0, 0x15, "Z"},
        {1, 0, 0x2c, "Y"},
        {1, 0, 0x0d, "\xE1"},
        {1, 0, 0x0e, "R\x81" "cktaste"},
        {1, 0, 0x53, "Num ,"},
        {1, 0, 0x37, "Num *"},
        {1, 0, 0xd0, "Pfeil Runter"},
    };
    for (const auto &c : cases) {
        use(c.german, c.french);
        // The std::string makes this compare characters; two plain char pointers would be compared
        // by address.
        EXPECT_EQ(std::string(key_code_text(c.key)), c.text) << std::hex << c.key;
    }
}

TEST_F(KeyNames, ButtonNamesPerLanguage)
{
    // Entries 0 to 31 are buttons, named by index plus one, and the hat directions start at 32.
    EXPECT_STREQ(joy_button_name_table[0], "Button 1");
    EXPECT_STREQ(joy_button_name_table[31], "Button 32");
    EXPECT_STREQ(joy_button_name_table[32], "Hat Back");
    EXPECT_STREQ(joy_button_name_table[35], "Hat Right");
    use(0, 1);
    EXPECT_STREQ(joy_button_name_table[4], "Bouton 5");
    EXPECT_STREQ(joy_button_name_table[32], "Chapeau Arri\xE8" "re");
    use(1, 0);
    EXPECT_STREQ(joy_button_name_table[9], "Knopf 10");
    EXPECT_STREQ(joy_button_name_table[33], "Hut Vorne");
    EXPECT_STREQ(key_name_table[0x39], "Leertaste");
    EXPECT_STREQ(key_name_table[0x54], "");
}

TEST_F(KeyNames, GermanDefaultsTradeYAndZ)
{
    use(1, 0);
    // 0x15 and 0x2c swap names between English and German, so the defaults swap too and the action
    // stays on the key labelled Y. Only the low byte changes: the Alt in 0x202c and the Shift in
    // 0x1015 remain.
    EXPECT_EQ(Control_config[TARGET_SHIP_IN_RETICLE].key_default, 0x2c);
    EXPECT_EQ(Control_config[TARGET_LAST_TRANMISSION_SENDER].key_default, 0x202c);
    EXPECT_EQ(Control_config[REVERSE_THRUST].key_default, 0x15);
    EXPECT_EQ(Control_config[DISARM_MESSAGE].key_default, 0x1015);
    EXPECT_EQ(Control_config[REVERSE_THRUST].key_id, 0x15);  // a binding on the default follows it
    Control_config[REVERSE_THRUST].key_id = 0x30;
    use(0, 0);
    EXPECT_EQ(Control_config[REVERSE_THRUST].key_id, 0x30);  // a chosen binding stays
    use(1, 0);
    // A reset takes the defaults of the language in force, here the German 0x2c.
    control_bindings_reset_defaults();
    EXPECT_EQ(Control_config[TARGET_SHIP_IN_RETICLE].key_id, 0x2c);
    use(0, 0);
    EXPECT_EQ(Control_config[TARGET_SHIP_IN_RETICLE].key_default, 0x15);
    EXPECT_EQ(Control_config[REVERSE_THRUST].key_default, 0x2c);
}

TEST_F(KeyNames, ActionByKeyNamePerLanguage)
{
    struct {
        int french;
        const char *name;
        int action;
    } cases[] = {
        {0, "T", TARGET_NEXT},
        {0, "Shift-T", TARGET_PREV},
        {0, "shift-t", TARGET_PREV},
        {0, "Alt-T", STOP_TARGETING_SHIP},
        {0, "ALT-shift-E", ESCORT_CLEAR},
        {0, "Alt-Shift-Q", HUD_TARGETBOX_TOGGLE_WIREFRAME},
        {0, "Alt-", -1},
        {0, "Alt", -1},
        {0, "Shift", -1},
        {0, "Shift-", -1},
        {0, "", -1},
        {0, "Spacebar", FIRE_SECONDARY},
        {0, "pad 8", PITCH_FORWARD},
        {0, "Shift-Pad Enter", DOWN_SLIDE_THRUST},
        {0, "Q", SHIELD_EQUALIZE},
        {0, "F1", -1},                 // a key no action has by default
        {0, "Nonsense", -1},
        {1, "Maj.-T", TARGET_PREV},
        {1, "Shift-T", -1},
        {1, "Spacebar", FIRE_SECONDARY},  // always the English names
        {1, "Espace", -1},
    };
    for (const auto &c : cases) {
        // Modifier prefixes are matched in the current language, so "Shift-T" finds nothing in
        // French, where "Maj.-T" does.
        use(0, c.french);
        EXPECT_EQ(control_action_by_key_name(c.name), c.action) << c.name;
    }
    EXPECT_EQ(control_action_by_key_name(nullptr), -1);
}

TEST_F(KeyNames, CurrentBindingTexts)
{
    // "Target Ship in Reticle": its key, else its button, else "none", with
    // the modifiers of the key spelt out.
    EXPECT_STREQ(control_binding_text("Target Ship in Reticle"), "Y");
    // An id of -1 means unbound, so the text falls back from the key to the joystick button.
    Control_config[TARGET_SHIP_IN_RETICLE].key_id = -1;
    EXPECT_STREQ(control_binding_text("Target Ship in Reticle"), "Button 5");
    Control_config[TARGET_SHIP_IN_RETICLE].joy_id = -1;
    EXPECT_STREQ(control_binding_text("Target Ship in Reticle"), "none");
    Control_config[TARGET_SHIP_IN_RETICLE].key_id = 0x3015;
    EXPECT_STREQ(control_binding_text("Target Ship in Reticle"), "Alt-Shift-Y");

    // By action name: key, else button, else "none"; null for no action.
    control_bindings_reset_defaults();
    EXPECT_STREQ(control_binding_text("Fire Primary Weapon"), "Left Ctrl");
    EXPECT_STREQ(control_binding_text("fire secondary weapon"), "Spacebar");
    EXPECT_STREQ(control_binding_text("View Rear"), "Hat Back");
    EXPECT_STREQ(control_binding_text("Bank When Pressed"), "none");
    Control_config[AFTERBURNER].key_id = -1;
    EXPECT_STREQ(control_binding_text("Afterburner"), "Button 6");
    // An unknown action gives null, which callers can tell apart from the "none" of a known action
    // with nothing bound.
    EXPECT_EQ(control_binding_text("Make Coffee"), nullptr);
    EXPECT_EQ(control_binding_text(""), nullptr);  // the terminator is no action
    EXPECT_EQ(control_binding_text(nullptr), nullptr);
    use(0, 1);
    EXPECT_STREQ(control_binding_text("Target Previous Ship"), "Maj.-T");
}
