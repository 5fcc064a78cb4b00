// Medals and badges, their German names, and the medals screen.

#include "stats/medals.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "menuui/snazzyui.h"
#include "missionui/missionscreencommon.h"
#include "ui/ui.h"
#include "parse/parselo.h"
#include "stats/scoring.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Loads the medal table into Medals, translates medal names for German players, and runs a screen
// that shows one player's medals and rank. medals_parse_table must run before the lookup or the
// screen, since both read Medals up to Num_medals. A medal's index there ties the rest together:
// it also selects the player's count, the loaded bitmap, the screen position and the mouse region.
// medal_screen_init loads the art into file-level state, medal_screen_do_frame draws from it until
// the player leaves, and medal_screen_close releases it.
std::vector<medal_stuff> Medals;
int Num_medals = 0;

// ---------------------------------------------------------------------------
// Records

medal_stuff::medal_stuff()
{
    // A fresh record is a plain medal: one bitmap version, no kill threshold and no promotion
    // text. The parser overwrites just what the table entry supplies, so these values stand for
    // missing optional fields.
    name[0] = 0;
    bitmap[0] = 0;
    bitmap_versions = 1;
    badge_kills = 0;
    badge_index = 0;
    voice_file[0] = 0;
    promotion_text = nullptr;
}

// Gives each record its own copy of the promotion text, to be released with mem_free. Null stays
// null, which is how a medal without badge data is copied.
static char *medal_copy_text(const char *text)
{
    if (!text) {
        return nullptr;
    }
    const size_t len = std::strlen(text) + 1;
    char *copy = (char *)mem_alloc(len);
    std::memcpy(copy, text, len);
    return copy;
}

// Needed because promotion_text is owned: a memberwise copy would leave two records freeing the
// same block. push_back in the parser and any regrowth of Medals go through here, as the class has
// no move constructor.
medal_stuff::medal_stuff(const medal_stuff &other)
{
    std::memcpy(name, other.name, sizeof(name));
    std::memcpy(bitmap, other.bitmap, sizeof(bitmap));
    bitmap_versions = other.bitmap_versions;
    badge_kills = other.badge_kills;
    badge_index = other.badge_index;
    std::memcpy(voice_file, other.voice_file, sizeof(voice_file));
    promotion_text = medal_copy_text(other.promotion_text);
}

medal_stuff &medal_stuff::operator=(const medal_stuff &other)
{
    // Self-assignment must be skipped, or the names would be copied onto themselves with memcpy,
    // which forbids overlapping ranges.
    if (this != &other) {
        // The new text is allocated before the old one is freed, so the record still holds its
        // former text while the copy is made.
        char *text = medal_copy_text(other.promotion_text);
        mem_free(promotion_text);
        std::memcpy(name, other.name, sizeof(name));
        std::memcpy(bitmap, other.bitmap, sizeof(bitmap));
        bitmap_versions = other.bitmap_versions;
        badge_kills = other.badge_kills;
        badge_index = other.badge_index;
        std::memcpy(voice_file, other.voice_file, sizeof(voice_file));
        promotion_text = text;
    }
    return *this;
}

medal_stuff::~medal_stuff()
{
    mem_free(promotion_text);
}

// ---------------------------------------------------------------------------
// "medals.tbl"

int medals_lookup(const char *name)
{
    // Matching ignores case and the first match wins. A null name ends the loop at once and gives
    // -1, as does an empty table. While the table is being parsed Num_medals is still 0, so
    // nothing is found.
    for (int i = 0; name && i < Num_medals && i < (int)Medals.size(); i++) {
        if (!strcasecmp(Medals[i].name, name)) {
            return i;
        }
    }
    return -1;
}

void medals_close()
{
    // Destroying the records frees their promotion texts, so pointers into Medals must not be kept
    // across this call.
    Medals.clear();
    Num_medals = 0;
}

void medals_parse_table()
{
    // Starting empty lets the table be read again without appending to the earlier list.
    medals_close();
    try {
        read_file_text("medals.tbl", CF_TYPE_TABLES);
        reset_parse();
        required_string("#Medals");
        // Numbers the badges in table order, apart from the medal index. With a medal, a badge, a
        // medal and a badge, the badges sit at medal indexes 1 and 3 but get badge_index 0 and 1.
        int num_badges = 0;
        bool warned = false;
        while (required_string_either("#End", "$Name:")) {
            medal_stuff m;
            required_string("$Name:");
            stuff_string(m.name, STUFF_NAME, sizeof(m.name));
            required_string("$Bitmap:");
            stuff_string(m.bitmap, STUFF_NAME, sizeof(m.bitmap));
            if (optional_string("$Num mods:")) {
                stuff_int(&m.bitmap_versions);
            }
            // A kill count is what makes an entry a badge. The wave file tags and the promotion
            // text are accepted only after it, and the promotion text is then mandatory.
            if (optional_string("+Num Kills:")) {
                stuff_int(&m.badge_kills);
                // The three wave file tags share one field, so when several are given the last one
                // read here stays: Base over 2, and 2 over 1.
                if (optional_string("$Wavefile 1:")) {
                    stuff_string(m.voice_file, STUFF_NAME, sizeof(m.voice_file));
                }
                if (optional_string("$Wavefile 2:")) {
                    stuff_string(m.voice_file, STUFF_NAME, sizeof(m.voice_file));
                }
                if (optional_string("$Wavefile Base:")) {
                    stuff_string(m.voice_file, STUFF_NAME, sizeof(m.voice_file));
                }
                required_string("$Promotion Text:");
                char text[PROMOTION_TEXT_MAX + 1];
                stuff_string(text, STUFF_MULTI_TEXT, sizeof(text));
                m.promotion_text = medal_copy_text(text);
                m.badge_index = num_badges++;
            }
            // The statistics record counts SCORING_MAX_MEDALS medals.
            if ((int)Medals.size() >= SCORING_MAX_MEDALS) {
                if (!warned) {
                    Warning("medals.tbl holds more than %d medals; the rest are ignored.", SCORING_MAX_MEDALS);
                    warned = true;
                }
                // Surplus entries are still parsed in full so that the reader reaches "#End".
                // Badges among them use up numbers, but nothing after them is kept, so the stored
                // badge indexes have no gaps.
                continue;
            }
            Medals.push_back(m);
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        Error("%s", parse_abort_report("medals.tbl", abort.code).c_str());
    }
    Num_medals = (int)Medals.size();

    // Checks that kill thresholds never fall from one badge to the next. Thresholds 50, 100, 75
    // fail at 75, because highest is then 100; 50, 50, 100 pass. Entries with 0 kills are skipped,
    // so plain medals may stand anywhere between badges.
    int highest = 0;
    for (const medal_stuff &m : Medals) {
        if (m.badge_kills != 0 && m.badge_kills < highest) {
            Error("Badges must appear sorted by lowest kill # first in medals.tbl\n"
                  "Ask the table's author to list the badges from the fewest kills up.");
        }
        if (m.badge_kills > highest) {
            highest = m.badge_kills;
        }
    }
}

// ---------------------------------------------------------------------------
// German names

struct medal_name_pair {
    // The English text is the search key and must equal the table's name exactly, including case.
    // The German texts are spelled in plain ASCII, such as "Gruendermedaille".
    const char *english;
    const char *german;
};

static const medal_name_pair Medal_german_names[] = {
    {"Corvessan Cross", "Corvessan-Kreuz"},
    {"Order of the Bright Wake", "Orden der hellen Spur"},
    {"Pathfinder Star", "Pfadfinderstern"},
    {"Shield of the Outer Reach", "Schild der Aeusseren Weite"},
    {"Nightwatch Ribbon", "Nachtwachenband"},
    {"Relay Defence Medal", "Relaisschutzmedaille"},
    {"Convoy Guardian Medal", "Konvoischutzmedaille"},
    {"Long Patrol Ribbon", "Band der langen Streife"},
    {"Wounded Pilot Ribbon", "Verwundetenband"},
    {"Deep Space Service Medal", "Tiefraum-Dienstmedaille"},
    {"Rescue Star", "Rettungsstern"},
    {"Founders' Medal", "Gruendermedaille"},
    {"Rank", "Rang"},
    {"Fleet Commendation", "Flottenbelobigung"},
    {"Bronze Wing", "Bronzeschwinge"},
    {"Silver Wing", "Silberschwinge"},
    {"Gold Wing", "Goldschwinge"},
    {"Unit Merit Pennant", "Verdienstwimpel der Einheit"},
};

// Replaces the name in place, so max_len must be the size of the whole buffer and not the length
// of the current text: "Rescue Star" needs 12 bytes, "Rettungsstern" 14. Names without an entry
// stay as they are, and nothing changes unless German is active.
void medal_name_translate(char *name, int max_len)
{
    if (!name || max_len <= 0 || !Lcl_language_german) {
        return;
    }
    for (const medal_name_pair &pair : Medal_german_names) {
        if (!std::strcmp(name, pair.english)) {
            engine_strlcpy(name, pair.german, (size_t)max_len);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The medals screen

// The two base resolutions, GR_640 and GR_1024.
#define MEDAL_NUM_RESOLUTIONS 2

// Positions of the medal places by medal index (index 12: the rank
// insignia), per base resolution.
static const int Medal_coords[MEDAL_NUM_RESOLUTIONS][MEDAL_REGION_COUNT][2] = {
    {{89, 47}, {486, 47}, {129, 130}, {208, 132}, {361, 131}, {439, 130}, {64, 234}, {153, 234}, {239, 241},
     {326, 240}, {411, 234}, {494, 234}, {189, 80}, {283, 91}, {372, 76}, {403, 76}, {435, 76}, {300, 152}},
    {{143, 75}, {777, 75}, {206, 208}, {333, 212}, {578, 210}, {703, 208}, {103, 374}, {245, 374}, {383, 386},
     {522, 384}, {658, 374}, {790, 374}, {302, 128}, {453, 146}, {595, 121}, {646, 121}, {696, 121}, {480, 244}},
};

// These tables are indexed directly by Medal_res, in the order GR_640, GR_1024.
static const char *const Medal_background_names[MEDAL_NUM_RESOLUTIONS] = {"MedalsDisplayEmpty", "2_MedalsDisplayEmpty"};
static const char *const Medal_mask_names[MEDAL_NUM_RESOLUTIONS] = {"Medals-m", "2_Medals-m"};
static const char *const Medal_exit_names[MEDAL_NUM_RESOLUTIONS] = {"MEB_18", "2_MEB_18"};
static const int Medal_exit_coords[MEDAL_NUM_RESOLUTIONS][2] = {{574, 432}, {919, 691}};
static const int Medal_exit_text_coords[MEDAL_NUM_RESOLUTIONS][2] = {{587, 416}, {943, 673}};
static const int Medal_callsign_y[MEDAL_NUM_RESOLUTIONS] = {54, 89};
// Left edge, text row and width of the strip in which the name under the pointer is centred.
static const int Medal_name_line[MEDAL_NUM_RESOLUTIONS][3] = {{241, 458, 300}, {386, 734, 480}};
static const int Medal_screen_width[MEDAL_NUM_RESOLUTIONS] = {640, 1024};

// The interface sound of the exit.
static const int MEDAL_EXIT_SOUND = 7;

static player *Medal_player = nullptr;
static int Medal_modal = 0;
static int Medal_res = GR_640;
static int Medal_background = -1;
// Bitmap handles by medal index, with -1 for a medal that is not shown. medal_screen_init must
// fill this before a frame is drawn or the screen is closed, because 0 passes the handle tests.
static int Medal_bitmaps[SCORING_MAX_MEDALS];
static int Medal_rank_bitmap = -1;
static snazzy_region Medal_regions[MEDAL_REGION_COUNT];
static UI_WINDOW Medal_window;
static UI_BUTTON Medal_exit_buttons[MEDAL_NUM_RESOLUTIONS];

// Builds the file name for the number of times a medal was won. The count is capped at
// bitmap_versions; the first version has no suffix, the second gets "a", the third "b". With
// bitmap "star.pcx", 3 versions, a count of 5 and GR_1024, n is 3 and the result is "2_starb".
void medal_bitmap_name(char *out, int size, const medal_stuff &medal, int count, int res)
{
    if (!out || size <= 0) {
        return;
    }
    char base[MEDAL_NAME_LEN];
    SAFE_STRCPY(base, medal.bitmap);
    // The extension has to go before the suffix is added, or the letter would land behind it. The
    // cut is made at the first dot.
    char *dot = std::strchr(base, '.');
    if (dot) {
        *dot = 0;
    }
    const int n = count < medal.bitmap_versions ? count : medal.bitmap_versions;
    char suffix[2] = {0, 0};
    if (n >= 2) {
        suffix[0] = (char)('a' + (n - 2));
    }
    std::snprintf(out, (size_t)size, "%s%s%s", res == GR_1024 ? "2_" : "", base, suffix);
}

static void medal_highlight_sound()
{
    gamesnd_play_highlight_sound();
}

void medal_screen_init(player *pl, int modal)
{
    // Only the pointer is kept, so the player must stay valid until medal_screen_close. Null is
    // allowed and gives a screen without medals, rank or callsign.
    Medal_player = pl;
    Medal_modal = modal;
    // Any resolution other than GR_1024 uses the GR_640 layout, which keeps the value a valid
    // index into the position and name tables.
    Medal_res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    const int r = Medal_res;

    snazzy_menu_init();
    // The window comes first because the exit button, its label and the mask are all attached to
    // it.
    Medal_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    UI_BUTTON &exit = Medal_exit_buttons[r];
    exit.create(&Medal_window, "", Medal_exit_coords[r][0], Medal_exit_coords[r][1], 60, 30, 0, 1);
    exit.set_highlight_action(medal_highlight_sound);
    exit.set_bmaps(Medal_exit_names[r], 3, 1);
    exit.link_hotspot(MEDAL_EXIT_HOTSPOT);
    Medal_window.add_xstr("Exit", 1466, Medal_exit_text_coords[r][0], Medal_exit_text_coords[r][1], &exit,
                          UI_XSTR_COLOR_GREEN);

    Medal_background = bm_load(Medal_background_names[r]);
    if (Medal_background < 0) {
        Error("Error loading medal background bitmap %s", Medal_background_names[r]);
    }
    const int mask = bm_load(Medal_mask_names[r]);
    if (mask < 0) {
        Error("Error loading medal mask file %s", Medal_mask_names[r]);
    }
    // The window keeps the mask locked as 8-bit pixels and releases it.
    Medal_window.set_mask_bmap_id(mask, Medal_mask_names[r]);

    for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
        Medal_bitmaps[i] = -1;
        // A medal the player lacks, or an index past the end of a short table, keeps the handle -1
        // and is not drawn. A failed load here is tolerated in the same way, whereas the
        // background and mask raise an error.
        const int count = pl ? pl->stats.medal_counts[i] : 0;
        if (i < Num_medals && count > 0) {
            // The 4 extra bytes cover the "2_" prefix and the suffix letter.
            char name[MEDAL_NAME_LEN + 4];
            medal_bitmap_name(name, sizeof(name), Medals[i], count, r);
            Medal_bitmaps[i] = bm_load(name);
        }
    }

    Medal_rank_bitmap = -1;
    // The rank is checked against Num_ranks before it indexes Ranks; outside that range no
    // insignia is loaded.
    if (pl && pl->stats.rank >= 0 && pl->stats.rank < Num_ranks) {
        char name[RANK_NAME_LEN + 4];
        std::snprintf(name, sizeof(name), "%s%s", r == GR_1024 ? "2_" : "", Ranks[pl->stats.rank].bitmap);
        Medal_rank_bitmap = bm_load(name);
    }

    // Each region is registered under its own index, so the number snazzy_menu_do returns can be
    // used directly as a medal index.
    for (int i = 0; i < MEDAL_REGION_COUNT; i++) {
        snazzy_menu_add_region(&Medal_regions[i], "", i, 0, -1);
    }
}

static void medal_draw_bitmap(int handle, int x, int y)
{
    // Lets callers pass handles unchecked: negative ones, and a renderer without a bitmap
    // function, draw nothing.
    if (handle < 0 || !gr_screen.gf_set_bitmap) {
        return;
    }
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(x, y, true);
}

// The name under the pointer, centred in the name line.
static void medal_draw_name(const char *name, int count)
{
    char text[MEDAL_NAME_LEN + 16];
    char shown[MEDAL_NAME_LEN];
    // Translation overwrites its buffer, so it works on a copy and the name in Medals or Ranks
    // stays English.
    SAFE_STRCPY(shown, name);
    medal_name_translate(shown, sizeof(shown));
    if (count > 1) {
        std::snprintf(text, sizeof(text), "%s (%d)", shown, count);
    } else {
        SAFE_STRCPY(text, shown);
    }
    const int *line = Medal_name_line[Medal_res];
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    gr_set_color_record(&alpha_color_pale_green);
    // For a text 100 wide at GR_640 this gives x = 241 + (300 - 100) / 2 = 341. A text wider than
    // the strip yields a negative offset and overhangs both sides equally.
    gr_printf(line[0] + (line[2] - w) / 2, line[1], "%s", text);
}

// Leaves the screen: a modal caller ends its loop (0), else the state
// machine goes back (1).
static int medal_leave()
{
    if (Medal_modal) {
        return 0;
    }
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
    return 1;
}

// Returns 0 when a modal caller should end its loop, and 1 otherwise. Outside modal use, leaving
// merely posts an event, so the rest of the frame is still drawn and flipped.
int medal_screen_do_frame()
{
    const int r = Medal_res;
    // Must come before the exit button is tested, as this call handles the window's input for the
    // frame.
    const int key = Medal_window.process();
    if (key == KEY_ESC) {
        // The window has taken the key from the queue, so the region menu
        // below never sees it: a modal caller's loop ends here.
        if (!medal_leave()) {
            return 0;
        }
    }

    int bw = 0;
    int bh = 0;
    bm_get_info(Medal_background, &bw, &bh);
    // A background that does not match the screen size could leave old pixels around it, so the
    // screen is cleared first.
    if ((bw != gr_screen.max_w || bh != gr_screen.max_h) && gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    medal_draw_bitmap(Medal_background, 0, 0);

    if (key == (KEY_CTRLED_BIT | KEY_ENTER) || Medal_exit_buttons[r].pressed()) {
        gamesnd_play_interface_sound(MEDAL_EXIT_SOUND);
        if (!medal_leave()) {
            return 0;
        }
    }

    // Drawn after the background so that the medals lie on top of it. The loop runs over all
    // slots, relying on the -1 handles to skip medals not held.
    for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
        medal_draw_bitmap(Medal_bitmaps[i], Medal_coords[r][i][0], Medal_coords[r][i][1]);
    }
    medal_draw_bitmap(Medal_rank_bitmap, Medal_coords[r][MEDAL_RANK_REGION][0], Medal_coords[r][MEDAL_RANK_REGION][1]);

    if (Medal_player) {
        int w = 0;
        gr_get_string_size(&w, nullptr, Medal_player->callsign);
        gr_set_color_record(&alpha_color_pale_green);
        // Centred on the base width of the layout, not the real screen width: a callsign 100 wide
        // starts at (640 - 100) / 2 = 270 at GR_640.
        gr_printf((Medal_screen_width[r] - w) / 2, Medal_callsign_y[r], "%s", Medal_player->callsign);
    }

    int action = SNAZZY_ACTION_NONE;
    // Finds the region under the pointer from the mask pixels held by the window, so the window
    // must still exist here.
    const int region = snazzy_menu_do(Medal_window.mask_pixels, Medal_window.mask_width, Medal_window.mask_height,
                                      MEDAL_REGION_COUNT, Medal_regions, &action, 1);
    if (region == SNAZZY_ESCAPE) {
        if (!medal_leave()) {
            return 0;
        }
    } else if (region == MEDAL_RANK_REGION) {
        // The rank region is tested before the medal regions, so its place names the player's rank
        // even if the table has a medal with that index.
        if (Medal_player && Medal_player->stats.rank >= 0 && Medal_player->stats.rank < Num_ranks) {
            medal_draw_name(Ranks[Medal_player->stats.rank].name, 1);
        }
    } else if (region >= 0 && region < MEDAL_REGION_COUNT && region < Num_medals && Medal_player) {
        const int count = Medal_player->stats.medal_counts[region];
        // Pointing at a medal the player has not won shows no name.
        if (count > 0) {
            medal_draw_name(Medals[region].name, count);
        }
    }

    // The window is drawn last, putting the exit button over the background, and then the finished
    // frame is shown.
    Medal_window.draw();
    gr_flip();
    return 1;
}

void medal_screen_close()
{
    // Handles go back to -1 once released, so a second call does not release them again.
    if (Medal_background >= 0) {
        bm_release(Medal_background);
        Medal_background = -1;
    }
    for (int &h : Medal_bitmaps) {
        if (h >= 0) {
            bm_release(h);
        }
        h = -1;
    }
    if (Medal_rank_bitmap >= 0) {
        bm_release(Medal_rank_bitmap);
        Medal_rank_bitmap = -1;
    }
    // The player belongs to the caller, so the pointer is only dropped.
    Medal_player = nullptr;
    Medal_window.destroy();
    snazzy_menu_close();
    common_free_interface_palette();
}
