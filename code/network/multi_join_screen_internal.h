// The join game screen's own pieces, shared by its source and its tests
// only: no other module includes this header.
#ifndef NETWORK_MULTI_JOIN_SCREEN_INTERNAL_H
#define NETWORK_MULTI_JOIN_SCREEN_INTERNAL_H

#include "network/multiutil.h"
#include "network/tsnet.h"

// The action of one of the screen's eleven buttons (0-10; another index is
// refused on the notify line).
void multi_join_button_pressed(int n);
// Selection by click and join by double click in the list area.
void multi_join_process_list_click();
// The timed queries, pings, messages and expiry of the list.
void multi_join_periodic();
// Fills and sends the join request for the selected game.
void multi_join_send_request(int observer);
// Creating a game: the update warnings, the host flags, the tracker mark.
void multi_join_create_game();
// The update warnings (kind 1 short, 2 the explanation): the popup choice.
int multi_join_warn_low_updates(int kind);
int multi_join_warn_medium_updates(int kind);
// Refills the known-server ring from the tracker or "tcp.cfg"; queries it.
void multi_join_load_server_list();
void multi_join_query_servers();
// Drops expired games, keeping the selection and the view on listed ones.
void multi_join_remove_expired();
// The slider's callbacks.
void multi_join_scroll_up();
void multi_join_scroll_down();
// Polled by the "Joining netgame" popup: 1 once a game is listed, else -1.
int multi_join_connect_poll();
void multi_join_draw_game_list();
void multi_join_draw_status(join_game_entry *game, int y);
// The modal password popup: open, then run until Commit (1, the typed text
// in passwd, room for 17 bytes) or Cancel (0).
void multi_password_popup_open();
int multi_password_popup_run(char *passwd);

// "-connect": a numeric dotted IPv4 address, optionally ":port" (1-65535,
// digits only; 7808 when not given). 1 with the address filled, else 0.
int multi_join_parse_connect(const char *text, net_addr *addr);
// A port text of digits only, 1 to 65535.
int multi_join_parse_port(const char *text, ushort *port);

// What the screen holds, for tests.
struct join_screen_view {
    int up = 0;
    join_game_entry *selected = nullptr;
    int selected_index = -1;
    join_game_entry *first = nullptr;
    int first_index = -1;
    int join_stamp = -1;
    int lan_query_stamp = -1;
    int refresh_stamp = -1;
    int connect_active = 0;
    net_addr connect_addr = {};
    int password_popup_open = 0;
    int slider_positions = 0;
};
join_screen_view multi_join_screen_view();
// Closes the screen and forgets all of its state, the found games and the
// known servers (tests).
void multi_join_screen_reset();

#endif
