// Pilot management: the pilot images, new pilots and their defaults, the
// pilot files' checks, deletion and conversion, and the pilot console command.

#include "playerman/managepilot.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "cutscene/cutscenes.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "hud/hudconfig.h"
#include "io/joy.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "gamesequence/gamesequence.h"
#include "menuui/barracks.h"
#include "menuui/playermenu.h"
#include "mission/missioncampaign.h"
#include "missionui/missionscreencommon.h"
#include "network/multi_options.h"
#include "osapi/osregistry.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "stats/scoring.h"
#include "osapi/osutil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lists the portrait and insignia files, fills new pilots with defaults, and checks, deletes or
// offers to convert pilots by callsign. The two listing calls fill the name tables that
// pilot_new_defaults draws from at random, so they have to run first or a new pilot gets empty
// image names. A callsign passes pilot_callsign_is_valid before a file name is built from it, and
// header reading is left to pilot_file_read_header. Questions put to the user come back as 0 or 1
// for the caller to act on.
char Pilot_images[MAX_PILOT_IMAGES][MAX_FILENAME_LEN];
int Num_pilot_images = 0;
char Squad_images[MAX_PILOT_IMAGES][MAX_FILENAME_LEN];
int Num_squad_images = 0;

static int pilot_list_pcx(char (*names)[MAX_FILENAME_LEN], int path_type)
{
    char *list[MAX_PILOT_IMAGES];
    const int count = cf_get_filelist_into_array(MAX_PILOT_IMAGES, names, list, path_type, "*.pcx", CF_SORT_NAME);
    // The sort orders the pointers; the lists are kept in that order.
    char sorted[MAX_PILOT_IMAGES][MAX_FILENAME_LEN];
    // The pointers in list refer to rows of names itself, so the rows are gathered in a second
    // table first. Copying straight back could overwrite a row that a later pointer still needs,
    // for example when list[0] points at row 2 and list[1] at row 0.
    for (int i = 0; i < count; i++) {
        std::memcpy(sorted[i], list[i], MAX_FILENAME_LEN);
    }
    std::memcpy(names, sorted, sizeof(sorted[0]) * (size_t)count);
    return count;
}

void pilot_list_images()
{
    Num_pilot_images = 0;
    Num_pilot_images = pilot_list_pcx(Pilot_images, CF_TYPE_PLAYER_IMAGES);
}

void pilot_list_squad_images()
{
    Num_squad_images = 0;
    Num_squad_images = pilot_list_pcx(Squad_images, CF_TYPE_SQUAD_IMAGES);
}

void pilot_new_defaults(player *pl, int reset)
{
    if (!pl) {
        return;
    }
    if (reset) {
        hud_config_defaults();
        hud_config_color_file_read("hud_3.hcf");
        control_bindings_reset_defaults();
        player_new_pilot_flags(pl);
        // Settings written by hand may hold anything: keep to the presets.
        int speed = (int)settings_read_uint(nullptr, "ComputerSpeed", 2);
        // The cast to int turns an oversized stored value negative, 4294967295 into -1 for
        // instance, so this lower bound catches it and preset 0 is used.
        if (speed < 0) {
            speed = 0;
        } else if (speed >= DETAIL_NUM_PRESETS) {
            speed = DETAIL_NUM_PRESETS - 1;
        }
        detail_level_set(speed);
        game_skill_level = game_get_default_skill_level();
        mouse_flight = 0;
        mouse_sensitivity = 4;
        Joy_sensitivity = 9;
        Joy_dead_zone = 10;
    }

    // From here on a cloned pilot is treated like a fresh one: it loses its squadron name,
    // multiplayer flag, campaign and statistics, while the settings reset above keep their current
    // values.
    pilot_set_squad_name(pl, XSTR("Unassigned", 1255));
    pl->squad_image[0] = '\0';
    pl->flags &= ~PLAYER_FLAG_IS_MULTI;
    Campaign.filename[0] = '\0';
    pl->main_hall = 0;

    if (reset) {
        // The count also guards the remainder below, because rand() % 0 is undefined. With an
        // empty list the pilot simply has no portrait name.
        if (Num_pilot_images > 0) {
            std::strncpy(pl->pilot_image, Pilot_images[std::rand() % Num_pilot_images], MAX_FILENAME_LEN - 1);
            pl->pilot_image[MAX_FILENAME_LEN - 1] = '\0';
        } else {
            pl->pilot_image[0] = '\0';
        }
        // The handle is dropped without a release. pilot_set_squad_image releases any handle of 0
        // or more, and a record made from scratch need not hold a bitmap of its own.
        pl->squad_bitmap = -1;
        pilot_set_squad_image(pl, Num_squad_images > 0 ? Squad_images[std::rand() % Num_squad_images] : "");
    }

    scoring_clear(&pl->stats);
    pl->stats.score = 0;
    pl->stats.rank = 0;
    pl->show_tips = 1;
    network_settings.protocol = 1;
    multi_options_set_netgame_defaults(&pl->multi_host_options);
    multi_options_set_local_defaults(pl->multi_local_options);
    Stored_loadout.mission_filename[0] = '\0';

    if (reset) {
        Cutscenes_viewable = 1;
    }
}

int pilot_verify_file(const char *filename, int single, int *rank)
{
    if (!filename) {
        return -1;
    }
    char name[CALLSIGN_LEN + 1];
    // Works on a copy of at most CALLSIGN_LEN characters, so the caller's text stays untouched
    // while "Alpha.pl2" is reduced to "Alpha".
    std::snprintf(name, sizeof(name), "%s", filename);
    char *dot = std::strchr(name, '.');
    if (dot) {
        *dot = '\0';
    }
    if (!pilot_callsign_is_valid(name)) {
        return -1;
    }
    char file[CALLSIGN_LEN + 8];
    int is_multi = 0;
    int file_rank = 0;
    int result;
    if (single) {
        std::snprintf(file, sizeof(file), "%s.pl2", name);
        result = pilot_file_read_header(file, CF_TYPE_SINGLE_PLAYERS, PILOT_FILE_VERSION_SINGLE, nullptr, &is_multi,
                                        &file_rank);
        // Falls back to the earlier extension only when the ".pl2" could not be opened. A damaged
        // ".pl2" keeps its own error and is reported as -2 instead of being hidden by an older
        // file.
        if (result == ENOENT) {
            std::snprintf(file, sizeof(file), "%s.plr", name);
            result = pilot_file_read_header(file, CF_TYPE_SINGLE_PLAYERS, PILOT_FILE_VERSION_SINGLE, nullptr,
                                            &is_multi, &file_rank);
        }
    } else {
        std::snprintf(file, sizeof(file), "%s.plr", name);
        result = pilot_file_read_header(file, CF_TYPE_MULTI_PLAYERS, PILOT_FILE_VERSION_MULTI, nullptr, &is_multi,
                                        &file_rank);
    }
    if (result == ENOENT) {
        return -1;
    }
    if (result != 0) {
        return -2;
    }
    // The rank is stored before the kind is compared, so a final -1 for a pilot of the wrong kind
    // can still have changed it.
    if (rank) {
        *rank = file_rank;
    }
    // Both sides are reduced to 0 or 1 before comparing. With single = 1 and a header marked
    // multiplayer this is 1 == 0, which gives -1.
    return (is_multi ? 1 : 0) == (single ? 0 : 1) ? 0 : -1;
}

int pilot_delete_file(const char *filename, int single)
{
    (void)single;  // the list the screen shows decides which pilot goes
    if (!filename) {
        return 0;
    }
    char base[PATH_BASE_NAME_MAX + 1];
    path_base_name(filename, base);
    if (!pilot_callsign_is_valid(base)) {
        return 0;
    }
    // The same pair of lists is shown by two screens, each with its own mode variable, so the game
    // state decides which one to consult. A nonzero mode selects the multiplayer folder and
    // extension.
    const bool multi =
        gameseq_get_state() == GS_STATE_BARRACKS_MENU ? Barracks_mode != 0 : Player_select_mode != 0;
    char file[PATH_BASE_NAME_MAX + 8];
    std::snprintf(file, sizeof(file), "%s%s", base, multi ? ".plr" : ".pl2");
    const int deleted = cf_delete(file, multi ? CF_TYPE_MULTI_PLAYERS : CF_TYPE_SINGLE_PLAYERS) ? 1 : 0;
    // The campaign saves go only after the pilot file itself is gone, so a failed deletion leaves
    // the pilot with its progress.
    if (deleted) {
        mission_campaign_delete_all_saves(base, multi ? 1 : 0);
    }
    return deleted;
}

// Asks only; the conversion itself happens in pilot_file_read when it finds no ".pl2" and loads
// the ".plr" instead.
int pilot_offer_conversion(const char *callsign, int single)
{
    if (!single || !pilot_callsign_is_valid(callsign)) {
        return 0;
    }
    char file[CALLSIGN_LEN + 8];
    std::snprintf(file, sizeof(file), "%s.plr", callsign);
    if (!cf_exists(file, CF_TYPE_SINGLE_PLAYERS)) {
        return 0;
    }
    char text[300];
    std::snprintf(text, sizeof(text),
                  "This will cause the pilot '%s' to be converted to CVO format. The conversion process is not "
                  "reversible and you will no longer be able to use this pilot in earlier versions of Corvessan "
                  "(including CV2 retail). Do you want to continue?",
                  callsign);
    const int choice = popup(0, 2, XSTR("&No", 506), XSTR("&Yes", 505), "%s", text);
    return choice == 1 ? 0 : 1;
}

int pilot_duplicate_warning()
{
    const int choice = popup(0, 2, XSTR("&No", 47), XSTR("&Yes", 48), "%s",
                             XSTR("Warning\nA duplicate pilot exists\nOverwrite?", 49));
    return choice == 1 ? 1 : 0;
}

void pilot_set_squad_name(player *pl, const char *name)
{
    if (!pl) {
        return;
    }
    std::memset(pl->squad_name, 0, sizeof(pl->squad_name));
    if (name) {
        std::strncpy(pl->squad_name, name, NAME_LENGTH_SQUAD);
    }
}

// image must not point at pl->squad_image: that field is zeroed before image is looked at, so the
// name would already be empty. Callers with a stored name pass a separate buffer, as
// pilot_file_read does.
void pilot_set_squad_image(player *pl, const char *image)
{
    if (!pl) {
        return;
    }
    if (pl->squad_bitmap >= 0) {
        bm_release(pl->squad_bitmap);
    }
    pl->squad_bitmap = -1;
    std::memset(pl->squad_image, 0, sizeof(pl->squad_image));
    if (!image || !image[0]) {
        return;
    }
    std::strncpy(pl->squad_image, image, MAX_FILENAME_LEN - 1);
    pl->squad_bitmap = bm_load(pl->squad_image);
    if (pl->squad_bitmap >= 0 && bm_lock(pl->squad_bitmap, 16, BMP_TEX_OTHER)) {
        // Locked once so that the converted image stays resident.
        bm_unlock(pl->squad_bitmap);
    }
}

static void pilot_console_usage()
{
    console_printf("Usage: pilot keyword\nWhere keyword can be in the following forms:\n");
    console_printf("pilot reset\t\t\tResets campaign stats.\n");
}

CONSOLE_COMMAND(pilot, "Changes pilot stats. (Like reset campaign)")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_NONE);
        if ((console_arg_type & CONSOLE_ARG_WORD) && !std::strcmp(console_arg_text, "reset")) {
            // With no campaign loaded there is nothing to reset, and the command ends without a
            // message.
            if (Campaign.filename[0]) {
                // A local copy is handed on so that neither call below works with a pointer into
                // the Campaign record while the campaign is being deleted and loaded again.
                char campaign[sizeof(Campaign.filename)];
                std::memcpy(campaign, Campaign.filename, sizeof(campaign));
                mission_campaign_delete_save(campaign);
                mission_campaign_load(campaign, nullptr, 1);
            }
        } else {
            pilot_console_usage();
        }
    }
    if (console_help) {
        pilot_console_usage();
        console_status = 0;
    }
}
