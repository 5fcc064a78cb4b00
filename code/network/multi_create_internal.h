// The create game screen's own state, for its tests.
#ifndef NETWORK_MULTI_CREATE_INTERNAL_H
#define NETWORK_MULTI_CREATE_INTERNAL_H

#define MULTI_CREATE_MODE_MISSIONS 0
#define MULTI_CREATE_MODE_CAMPAIGNS 1

// The list filters: an entry shows when its type flags share a bit with
// the filter (every entry with MULTI_CREATE_FILTER_ALL).
#define MULTI_CREATE_FILTER_ALL 0x02
#define MULTI_CREATE_FILTER_COOP 0x08
#define MULTI_CREATE_FILTER_TEAMS 0x10
#define MULTI_CREATE_FILTER_DOGFIGHT 0x20

// The current filter (a MULTI_CREATE_FILTER_ value).
int multi_create_filter();
// Entries of the current list the filter shows, those the rows cannot draw
// included.
int multi_create_shown_count();

// Selects the n-th shown entry and publishes it.
void multi_create_select(int n);
// One of the 23 buttons of the screen, as pressed.
void multi_create_button_pressed(int n);
// 1 when the game may start; each refusal asks or tells with its popup.
int multi_create_commit_checks();
void multi_create_start_game();

// Back to the state before any entry: screen down, lists empty.
void multi_create_reset();

#endif
