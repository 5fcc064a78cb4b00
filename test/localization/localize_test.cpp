// Localisation: languages, XSTR tags, word replacement, localised folders
// and German name forms.
#include "localization/localize.h"
#include "localization/localize_internal.h"
#include "parse/parse_test_util.h"
#include "playerman/player.h"
#include "stats/scoring.h"
#include "support/test_util.h"
#include "parse/parselo_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// No test here opens a translation file or reads the program texts. Switching the language
// therefore shows only its effect on flags, folders and the like, and tags are checked in English.
class LocalizeTest : public parsetest::ParseTest {
protected:
    void SetUp() override
    {
        parsetest::ParseTest::SetUp();
        lcl_init(LCL_ENGLISH);
        Player = nullptr;
    }
    void TearDown() override
    {
        Player = nullptr;
        lcl_init(LCL_ENGLISH);
        parsetest::ParseTest::TearDown();
    }

    // Makes record 0 the local player with a call sign and a named rank.
    void make_player(const char *callsign, int rank, const char *rank_name)
    {
        // The rank is both stored in the record and used as an index into Ranks, so it must be
        // valid there. TearDown in this class resets only the Player pointer, so each test sets
        // the names it relies on.
        Player = &Players[0];
        SAFE_STRCPY(Player->callsign, callsign);
        Player->stats.rank = rank;
        SAFE_STRCPY(Ranks[rank].name, rank_name);
    }

    // As a member, the temporary home exists before SetUp runs and until after TearDown, so every
    // lcl_init in this class falls within its lifetime.
    testutil::ScopedHome home_;
};

// max is the size passed to the call, and id the value expected back: the tag's own number, -1 for
// a tag that cannot be read, or -2 for text taken as it stands, which includes an XSTR with empty
// quotes and no number.
struct tag_case {
    const char *text;
    int max;
    const char *out;
    int id;
};

TEST_F(LocalizeTest, TagsResolveToTheirEnglishTextInEnglish)
{
    parsetest::start_parse("x\n");
    // Cutting a text does not lose its id: "Alphabet" with a maximum of 5 gives "Alpha" and still
    // 3. A negative number in a tag is handed back unchanged, as -4 shows.
    const std::vector<tag_case> cases = {
        {"XSTR(\"Alpha\", 12)", 63, "Alpha", 12},
        {"xstr( \"Beta Wing\" , 1569 )", 63, "Beta Wing", 1569},
        {"XSTR(\"Alpha\")", 63, "XSTR(\"Alpha\")", -1},
        {"XSTR(Alpha, 12)", 63, "XSTR(Alpha, 12)", -1},
        {"XSTR(\"Alpha\", 12", 63, "XSTR(\"Alpha\", 12", -1},
        {"Alpha", 63, "Alpha", -2},
        {"Plain text that is long", 63, "Plain text that is long", -2},
        {"XSTR(\"\")", 63, "XSTR(\"\")", -2},
        {"XSTR(\"Alphabet\", 3)", 5, "Alpha", 3},
        {"Too long for five", 5, "Too l", -2},
        {"XSTR(\"Negative\", -4)", 63, "Negative", -4},
    };
    for (const auto &c : cases) {
        char out[64];
        // The buffer is filled with a visible character so that a missing terminator makes the
        // comparison fail. The id starts at 99, which no case expects, for a similar reason.
        memset(out, 'z', sizeof(out));
        int id = 99;
        lcl_ext_localize(c.text, out, c.max, &id);
        EXPECT_STREQ(out, c.out) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
}

TEST_F(LocalizeTest, MalformedTagsWarn)
{
    parsetest::start_parse("x\n");
    char out[64];
    // A null id pointer is accepted when the caller wants only the text.
    lcl_ext_localize("XSTR(Alpha, 12)", out, 63, nullptr);
    EXPECT_STREQ(parse_last_report(), "internal default file(line 1:\nWarning: Error parsing XSTR() tag XSTR(Alpha, 12)\n");
    // The quoted text is fine here and the comma is missing, so the tag fails at its number and
    // gets a different message from the unquoted one above.
    lcl_ext_localize("XSTR(\"Alpha\" 12)", out, 63, nullptr);
    EXPECT_STREQ(parse_last_report(),
                 "internal default file(line 1:\nWarning: Error parsing id# in XSTR() tag XSTR(\"Alpha\" 12)\n");
    lcl_ext_localize("XSTR(\"Alphabet\", 3)", out, 5, nullptr);
    EXPECT_STREQ(parse_last_report(),
                 "internal default file(line 1:\nWarning: Token too long: [Alphabet].  Length = 8.  Max is 5.\n");
}

TEST_F(LocalizeTest, ReplacementWordsNeedAPlayer)
{
    char text[128] = "$callsign ($RANK) says $quote$semicolon$Quote";
    // Without a player nothing is replaced, not even $quote and $semicolon, which need no player
    // data. The text therefore stays whole for the second half of the test, where $RANK and $Quote
    // show that case does not matter.
    lcl_replace_stuff(text, 127);
    EXPECT_STREQ(text, "$callsign ($RANK) says $quote$semicolon$Quote");

    make_player("Vega", 2, "Lieutenant");
    lcl_replace_stuff(text, 127);
    EXPECT_STREQ(text, "Vega (Lieutenant) says \";\"");

    // Every occurrence, also one at the very start of the text.
    char repeated[64] = "$semicolon a $semicolon b $semicolon";
    lcl_replace_stuff(repeated, 63);
    EXPECT_STREQ(repeated, "; a ; b ;");

    // A replacement that would not fit the size is not made.
    char tight[16] = "hi $callsign";
    make_player("AVeryLongCallsign", 0, "Ensign");
    // The call sign has 17 characters, so the result would need 20 where 15 are allowed. The word
    // stays complete instead of being replaced by a cut name.
    lcl_replace_stuff(tight, 15);
    EXPECT_STREQ(tight, "hi $callsign");
}

TEST_F(LocalizeTest, TableStringsReplaceWordsOnceAPlayerExists)
{
    // The words are replaced while stuff_string runs, so the player has to exist before that call.
    make_player("Vega", 0, "Ensign");
    parsetest::start_parse("$Text: Ready$semicolon $callsign\n");
    required_string("$Text:");
    char out[64];
    stuff_string(out, STUFF_NAME, sizeof(out));
    EXPECT_STREQ(out, "Ready; Vega");

    // Raw strings keep the words.
    parsetest::start_parse("$semicolon\n");
    // The player is still set, so the string type alone makes the difference.
    stuff_string(out, STUFF_RAW, sizeof(out));
    EXPECT_STREQ(out, "$semicolon");
}

TEST_F(LocalizeTest, ProgramTextsFallBackToEnglish)
{
    EXPECT_STREQ(xstr_lookup("Fallback", 5), "Fallback");
    EXPECT_STREQ(XSTR("Out of range", 1570), "Out of range");
    EXPECT_STREQ(XSTR("Negative", -1), "Negative");
    // An id just below the range and one just past its end both report an offset of 0.
    EXPECT_EQ(lcl_get_xstr_offset(-1, 0), 0);
    EXPECT_EQ(lcl_get_xstr_offset(XSTR_SIZE, 1), 0);
}

TEST_F(LocalizeTest, LanguagesSetTheirFlagsAndSpecialCharacters)
{
    // The case holds the address of the flag, so the loop reads its value after lcl_init has
    // changed it.
    struct lang_case {
        int lang;
        int special;
        const int *flag;
    };
    const std::vector<lang_case> cases = {
        {LCL_ENGLISH, 127, &Lcl_language_english},
        {LCL_GERMAN, 164, &Lcl_language_german},
        {LCL_FRENCH, 164, &Lcl_language_french},
        {LCL_POLISH, 127, &Lcl_language_polish},
    };
    for (const auto &c : cases) {
        lcl_init(c.lang);
        EXPECT_EQ(Lcl_current_lang, c.lang);
        EXPECT_EQ(lcl_special_chars, c.special);
        EXPECT_EQ(*c.flag, 1);
        // With the language's own flag at 1, a sum of 1 means that the other flags are off,
        // including the one set by the previous pass.
        EXPECT_EQ(Lcl_language_english + Lcl_language_german + Lcl_language_french + Lcl_language_polish, 1);
    }
}

TEST_F(LocalizeTest, LanguageSettingChoosesTheLanguage)
{
    const std::string settings = home_.file("Library/MRV Zorevoze/cv2_core.ini");
    testutil::write_file(settings, "[Default]\nLanguage=german\n");
    // The argument -1 makes lcl_init take the language from the settings file. The name matches
    // although it is written in lower case.
    lcl_init(-1);
    EXPECT_EQ(Lcl_current_lang, LCL_GERMAN);
    EXPECT_EQ(Lcl_language_german, 1);

    testutil::write_file(settings, "[Default]\nLanguage=Latin\n");
    // German was current until now, so English here comes from the fallback for an unknown name
    // and is not left over.
    lcl_init(-1);
    EXPECT_EQ(Lcl_current_lang, LCL_ENGLISH);

    testutil::write_file(settings, "[Default]\n");
    lcl_init(-1);
    EXPECT_EQ(Lcl_current_lang, LCL_ENGLISH);
}

TEST_F(LocalizeTest, LanguageFolderGoesBeforeTheLastComponent)
{
    char path[64] = "data/voice/briefing/brief01.wav";
    lcl_add_dir(path, sizeof(path));
    EXPECT_STREQ(path, "data/voice/briefing/brief01.wav");

    lcl_init(LCL_GERMAN);
    EXPECT_EQ(lcl_add_dir(path, sizeof(path)), 1);
    EXPECT_STREQ(path, "data/voice/briefing/gr/brief01.wav");

    char bare[16] = "file.tbl";
    // A path without a slash gets the folder at its front.
    lcl_add_dir(bare, sizeof(bare));
    EXPECT_STREQ(bare, "gr/file.tbl");

    // Nothing is written past the buffer: parts that do not fit are left out.
    char tight[12] = "ab/cdefgh";
    // "ab/gr/cdefgh" needs 13 bytes with its terminator and the buffer has 12, so the last
    // component is dropped whole, not cut short.
    lcl_add_dir(tight, sizeof(tight));
    EXPECT_LT(strlen(tight), sizeof(tight));
    EXPECT_STREQ(tight, "ab/gr/");
}

TEST_F(LocalizeTest, GermanTargetNames)
{
    struct name_case {
        const char *name;
        const char *german;
    };
    // A number after the name is kept. "Alpha 1" has no German form, and "sentry" shows that the
    // match depends on case.
    const std::vector<name_case> cases = {
        {"Sentry 3", "Sperrgesch\x81tz 3"}, {"Big Support 1", "Versorger 1"},  {"Unknown", "Unbekannt"},
        {"Drone", "Drohne"},                {"Jump Node 2", "Sprungknoten 2"}, {"Instructor", "Ausbilder"},
        {"Alpha 1", "Alpha 1"},             {"sentry", "sentry"},
    };
    for (const auto &c : cases) {
        char name[64];
        SAFE_STRCPY(name, c.name);
        // The current language is still English here: the function translates regardless of it, so
        // the decision to call it lies with the caller.
        lcl_translate_target_name(name, sizeof(name));
        EXPECT_STREQ(name, c.german) << c.name;
    }

    // A German form longer than the buffer leaves the name alone.
    char small[8] = "Sentry";
    // The German form seen above for "Sentry" takes 13 characters and a terminator, against a
    // buffer of 8.
    lcl_translate_target_name(small, sizeof(small));
    EXPECT_STREQ(small, "Sentry");

    char role[32] = "CARGO";
    lcl_translate_name(role, sizeof(role));
    EXPECT_STREQ(role, "Fracht");
}

}  // namespace
