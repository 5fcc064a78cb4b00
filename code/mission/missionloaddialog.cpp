// The mission load dialog: every mission file on disk, the recently played
// missions and a campaign filter; starts the chosen mission outside any
// campaign.

#include "mission/missionloaddialog.h"

#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

// Capacity of both tables of file names, and the limit handed to cf_get_filelist, so the listing
// cannot outgrow Load_mission_files.
#define LOAD_DIALOG_MAX_FILES 256
#define LOAD_DIALOG_PATTERN "*.cv2"

static UI_WINDOW Load_window;
static UI_BUTTON Load_ok_button;
static UI_BUTTON Load_cancel_button;
static UI_LISTBOX Load_filter_list;
static UI_LISTBOX Load_recent_list;
static UI_LISTBOX Load_mission_list;

// Owned strings: cf_get_filelist fills the slots and mission_load_dialog_close frees them with
// mem_free. The list box is given this same array, so the entries must stay in place while the
// dialog is open.
static char *Load_mission_files[LOAD_DIALOG_MAX_FILES];
static int Load_num_mission_files = 0;
static char *Load_player_missions[LOAD_DIALOG_MAX_FILES];
static int Load_num_player_missions = 0;
// Storage for the missions of the campaign chosen last. The pointer table after it exists because
// the list box takes an array of pointers, not rows of 32 characters.
static char Load_campaign_missions[MAX_CAMPAIGN_MISSIONS][32];
static char *Load_campaign_mission_ptrs[MAX_CAMPAIGN_MISSIONS];
static int Load_num_campaign_missions = 0;
// Two entries more than there can be campaigns, for the fixed filters at 0 and 1; campaign n sits
// at n + 2.
static char Load_filter_names[MAX_CAMPAIGNS + 2][32];
static char *Load_filter_ptrs[MAX_CAMPAIGNS + 2];
static char *Load_recent_ptrs[MAX_RECENT_MISSIONS];

// The filter whose names the mission list currently holds. It also decides which array an item
// index refers to in load_mission_list_name, so it must change together with the list's contents.
static int Load_filter_applied = 0;
// Last seen current items; kept from one opening to the next.
static int Load_last_mission_item = -1;
static int Load_last_recent_item = -1;

void mission_load_dialog_init()
{
    Load_num_mission_files = cf_get_filelist(LOAD_DIALOG_MAX_FILES, Load_mission_files, CF_TYPE_MISSIONS,
                                             LOAD_DIALOG_PATTERN, CF_SORT_NAME);
    Load_num_player_missions = 0;

    Load_window.create(100, 100, 500, 300, 0);
    Load_ok_button.create(&Load_window, "Ok", 125, 420, 80, 40, 0, 0);
    Load_cancel_button.create(&Load_window, "Cancel", 250, 420, 80, 40, 0, 0);
    Load_cancel_button.set_hotkey(KEY_ESC);

    Load_mission_list.create(&Load_window, 450, 150, 150, 200, Load_num_mission_files, Load_mission_files, nullptr,
                             -1);
    // Clamped to 0..MAX_RECENT_MISSIONS because the count comes from outside this dialog and
    // Load_recent_ptrs has only that many slots.
    const int num_recent = Num_recent_missions < 0 ? 0
                           : (Num_recent_missions > MAX_RECENT_MISSIONS ? MAX_RECENT_MISSIONS : Num_recent_missions);
    for (int i = 0; i < num_recent; i++) {
        // Points into Recent_missions without copying, so these entries are not freed on close.
        Load_recent_ptrs[i] = Recent_missions[i];
    }
    Load_recent_list.create(&Load_window, 250, 150, 150, 200, num_recent, Load_recent_ptrs, nullptr, -1);
    Load_mission_list.set_focus();
    Load_mission_list.set_current(0);

    // Has to run before the filter names are built, since they are taken from the campaign list's
    // names and count.
    campaign_list_build(0, 1, 0);
    SAFE_STRCPY(Load_filter_names[0], "All campaigns");
    SAFE_STRCPY(Load_filter_names[1], "Player Missions");
    int num_filters = 2;
    for (int i = 0; i < Campaign_list_count && num_filters < MAX_CAMPAIGNS + 2; i++) {
        // A campaign without a name still gets an entry, an empty one. Skipping it would shift the
        // later entries and break the filter - 2 mapping to campaign indices.
        SAFE_STRCPY(Load_filter_names[num_filters], Campaign_list_names[i] ? Campaign_list_names[i] : "");
        num_filters++;
    }
    for (int i = 0; i < num_filters; i++) {
        Load_filter_ptrs[i] = Load_filter_names[i];
    }
    Load_filter_list.create(&Load_window, 50, 150, 150, 200, num_filters, Load_filter_ptrs, nullptr, -1);
    // Matches the full file list the mission list was created with, so the first frame does not
    // apply the filter again.
    Load_filter_applied = 0;
    Load_filter_list.set_current(0);
}

void mission_load_dialog_swap_focus()
{
    // With nothing to show on one side there is nowhere to move to, so the current item stays
    // where it is.
    if (Num_recent_missions <= 0 || Load_num_mission_files <= 0) {
        return;
    }
    UI_LISTBOX *target;
    if (Load_mission_list.current() >= 0) {
        Load_mission_list.set_current(-1);
        // Cleared along with the list's item so that the next frame does not take the clearing for
        // a change by the player. The target's new item 0 does differ from its remembered -1,
        // which makes it the list changed last.
        Load_last_mission_item = -1;
        target = &Load_recent_list;
    } else if (Load_recent_list.current() >= 0) {
        Load_recent_list.set_current(-1);
        Load_last_recent_item = -1;
        target = &Load_mission_list;
    } else {
        return;
    }
    target->set_focus();
    target->set_current(0);
}

// The list the mission list shows for a filter entry.
static void load_apply_filter(int filter)
{
    Load_filter_applied = filter;
    if (filter == 0) {
        Load_mission_list.set_new_list(Load_num_mission_files, Load_mission_files);
    } else if (filter == 1) {
        Load_mission_list.set_new_list(Load_num_player_missions, Load_player_missions);
    } else {
        // Undoes the offset of the two fixed entries: filter 2 is campaign 0, filter 5 is campaign
        // 3.
        const int campaign = filter - 2;
        if (campaign >= 0 && campaign < Campaign_list_count && Campaign_list_files[campaign]) {
            // A file the reader cannot read leaves the names of the last read.
            // The list holds names without their extension; the reader wants
            // the file's name.
            char file[CF_MAX_FILENAME_LENGTH + 4];
            const char *name = Campaign_list_files[campaign];
            // A name that already contains a dot is used as it is; otherwise "abc" becomes
            // "abc.cc2".
            if (strchr(name, '.')) {
                SAFE_STRCPY(file, name);
            } else {
                snprintf(file, sizeof(file), "%s.cc2", name);
            }
            mission_campaign_read_mission_list(file, Load_campaign_missions, &Load_num_campaign_missions);
        }
        int count = Load_num_campaign_missions;
        if (count < 0) {
            count = 0;
        }
        if (count > MAX_CAMPAIGN_MISSIONS) {
            count = MAX_CAMPAIGN_MISSIONS;
        }
        for (int i = 0; i < count; i++) {
            Load_campaign_mission_ptrs[i] = Load_campaign_missions[i];
        }
        Load_mission_list.set_new_list(count, Load_campaign_mission_ptrs);
    }
}

// The name of item in the mission list under the filter applied, or null.
static const char *load_mission_list_name(int item)
{
    if (item < 0) {
        return nullptr;
    }
    if (Load_filter_applied == 0) {
        return item < Load_num_mission_files ? Load_mission_files[item] : nullptr;
    }
    if (Load_filter_applied == 1) {
        return item < Load_num_player_missions ? Load_player_missions[item] : nullptr;
    }
    return item < Load_num_campaign_missions && item < MAX_CAMPAIGN_MISSIONS ? Load_campaign_missions[item] : nullptr;
}

void mission_load_dialog_do_frame()
{
    // Only the low byte is compared, so bits set above it do not keep a key from matching.
    const int k = Load_window.process(-1, 1) & 0xff;
    if (k == KEY_LEFT || k == KEY_RIGHT) {
        mission_load_dialog_swap_focus();
    } else if (k == KEY_ESC) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }

    const int filter = Load_filter_list.current();
    // Done before the choice is looked up below, so that an item index and the array it is
    // resolved against belong to the same filter. A negative current item keeps the filter in
    // force.
    if (filter != Load_filter_applied && filter >= 0) {
        load_apply_filter(filter);
    }

    // Only one of the two lists keeps a current item: the one changed last.
    const int mission_item = Load_mission_list.current();
    if (mission_item != Load_last_mission_item) {
        Load_recent_list.set_current(-1);
        Load_last_recent_item = -1;
        Load_last_mission_item = mission_item;
    }
    const int recent_item = Load_recent_list.current();
    // Example: mission item 4 is current and recent goes from -1 to 2. The mission list is
    // cleared, and both remembered values are updated to -1 and 2, so the next frame sees no
    // change. If both lists change in one frame, the mission list wins, because its check has
    // already cleared the recent one.
    if (recent_item != Load_last_recent_item) {
        Load_mission_list.set_current(-1);
        Load_last_mission_item = -1;
        Load_last_recent_item = recent_item;
    }

    if (Load_cancel_button.pressed()) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }

    int from_recent = 0;
    int choice;
    // Ok takes the current item, the mission list first. Without Ok, a choice counts only when a
    // list reports a selected item.
    if (Load_ok_button.pressed()) {
        choice = Load_mission_list.current();
        if (choice < 0) {
            choice = Load_recent_list.current();
            from_recent = 1;
        }
    } else {
        choice = Load_mission_list.selected();
        if (choice < 0) {
            choice = Load_recent_list.selected();
            from_recent = 1;
        }
    }

    if (choice >= 0) {
        const char *name = nullptr;
        if (from_recent) {
            // Checked against the array size as well, since the count is clamped only in
            // mission_load_dialog_init.
            name = choice < Num_recent_missions && choice < MAX_RECENT_MISSIONS ? Recent_missions[choice] : nullptr;
        } else {
            name = load_mission_list_name(choice);
        }
        // The strict comparison leaves room for the terminator, so the copy below is never cut
        // short.
        if (name && strlen(name) < sizeof(Current_mission_filename)) {
            Campaign.current_mission = -1;
            SAFE_STRCPY(Current_mission_filename, name);
            gameseq_post_event(GS_EVENT_START_GAME);
        } else if (name) {
            // Cutting it could name another file.
            Warning("Mission name \"%s\" is too long to load", name);
        }
    }

    gr_screen.gf_clear();
    gr_set_color_record(&alpha_color_bright_blue);
    gr_printf(0x8000, 10, "Select Mission");
    gr_printf(50, 135, "Campaign Filter");
    gr_printf(250, 135, "Recently Played");
    gr_printf(450, 135, "Mission List");
    Load_window.draw();
    gr_flip();
}

void mission_load_dialog_close()
{
    // The counts drop to 0 after the strings are freed, so a second close frees nothing twice and
    // load_mission_list_name no longer reaches the released entries.
    for (int i = 0; i < Load_num_mission_files; i++) {
        Load_mission_files[i] = (char *)mem_free(Load_mission_files[i]);
    }
    Load_num_mission_files = 0;
    for (int i = 0; i < Load_num_player_missions; i++) {
        Load_player_missions[i] = (char *)mem_free(Load_player_missions[i]);
    }
    Load_num_player_missions = 0;
    Load_window.destroy();
}
