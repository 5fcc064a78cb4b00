/*
 * The HUD configuration screen (its init, do-frame and close are declared in
 * hudconfig.h). The screen edits Hud_settings directly and keeps the copy it
 * started from in Hud_settings_saved; Escape restores it.
 */
#ifndef HUD_HUDCONFIGSCREEN_H
#define HUD_HUDCONFIGSCREEN_H

// At most this many colour files are listed and saved.
#define HC_MAX_COLOR_FILES 30
// Longest colour-file name the input box accepts (".hcf" not counted).
#define HC_FILE_NAME_MAX 31

// Nonzero when name is a plain file name the screen may save under: at
// most 31 characters, no "/", "\\", ":", "..", control characters or
// leading ".". An empty name is not valid here (the screen names it).
int hud_config_file_name_valid(const char *name);

#endif
