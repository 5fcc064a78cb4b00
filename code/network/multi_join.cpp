// Joining a netgame: the server's evaluation of a join request, the
// acceptance into a free slot, the open restricted-join question and its
// answer keys, the removal's counterpart of the set-up, and the client's
// lists of found games and known servers.

#include "network/multi_join.h"

#include "network/multi.h"
#include "network/multi_data.h"
#include "network/multi_log.h"
#include "network/multi_observer.h"
#include "network/multi_options.h"
#include "network/multi_pause.h"
#include "network/multi_ping.h"
#include "network/multi_validate.h"
#include "network/multimsgs.h"
#include "network/multiteamselect.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "network/stand_server.h"

#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "hud/hudescort.h"
#include "io/key.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstring>
#include <new>
#include <strings.h>

// Decides on the server whether a machine may join and gives it a slot, and on the client keeps
// the ring of games that have replied. A request is judged by multi_evaluate_join_request; an
// accepted one goes to multi_add_joining_player, which fills a net_players entry and a Players
// record and then sends the acceptance. A request that needs the host's word waits in
// Restricted_join until a key answers it or multi_join_restricted_frame lets it lapse.
// NETGAME_FLAG_JOINING links these steps: while it is set, the evaluation turns further joiners
// away. Both lists are circular, so a walk has to stop when it is back at the head.
join_game_entry *active_game_list = nullptr;
// Has to equal the number of nodes in the ring, since the screen's scrolling and slider are worked
// out from it. Whoever links or unlinks a node changes this count as well.
int active_game_count = 0;

namespace {

multi_restricted_join Restricted_join;

// The newest version that is still refused.
const int JOIN_OLDEST_REFUSED_VERSION = 45;
// More uncounted observers than this and no observer gets in.
const int JOIN_MAX_UNCOUNTED_OBSERVERS = 4;
// A standalone server's own entry takes one of the twelve slots.
const int JOIN_MAX_STANDALONE_PLAYERS = MAX_NET_PLAYERS - 1;

// An in-game joiner waits this long before its first ship packets.
const int JOIN_INGAME_WAIT_MS = 1500;
// Pixel width of a joiner's short callsign.
const int JOIN_SHORT_CALLSIGN_WIDTH = 80;

// Found games live this long without a fresh reply (local broadcasts come
// often, so their games go sooner).
const int JOIN_LIST_TIMEOUT_MS = 67500;
// One and a half times the join screen's query interval: 7500 ms against a query every 5000 ms,
// and 67500 ms against one every 45000 ms. If either interval is raised above its timeout, listed
// games would vanish between two queries.
const int JOIN_LIST_BROADCAST_TIMEOUT_MS = 7500;

// A paused mission counts as under way, so code that tests this also covers a game that is merely
// halted.
bool netgame_under_way()
{
    return netgame.state == NETGAME_STATE_IN_MISSION || netgame.state == NETGAME_STATE_PAUSED;
}

// The bans: the operator's callsign list, the ban list file and the kick
// ban table.
bool join_request_banned(const join_request *jr, const net_addr *addr)
{
    // The callsign list is consulted on a standalone server alone; the two address checks hold on
    // every server.
    return (game_is_standalone() && standalone_is_banned(jr->callsign)) || multi_banlist_contains(addr) ||
           multi_ban_table_contains(addr);
}

void copy_field(char *dst, size_t size, const char *src)
{
    // A null source gives an empty text, so callers may pass a name that is not there.
    engine_strlcpy(dst, src ? src : "", size);
}

}  // namespace

multi_restricted_join *multi_join_restricted()
{
    return &Restricted_join;
}

void multi_join_restricted_frame()
{
    multi_restricted_join &q = Restricted_join;
    // A stamp of -1 means that no question is open, and it has to be tested before the timestamp
    // is looked at. When the question lapses, the server also clears the joining flag; if that
    // stayed set, every later request that reached its check would get JOIN_DENY_JR_INGAME_JOIN.
    if (q.stamp == -1 || !timestamp_passed(q.stamp)) {
        return;
    }
    q.stamp = -1;
    q.code = MULTI_JOIN_QUERY_NONE;
    if (multi_is_server()) {
        netgame.flags &= ~NETGAME_FLAG_JOINING;
    }
}

// The checks run in a fixed order and the first that fails gives the code, so a request with
// several faults reports the earliest one. A new check therefore also changes what refused
// machines are told, depending on where it is put.
int multi_evaluate_join_request(const join_request *jr, const net_addr *addr)
{
    if (!jr || !addr) {
        return JOIN_DENY_JR_STATE;
    }
    const bool observer = (jr->flags & JOIN_FLAG_AS_OBSERVER) != 0;
    const bool standalone = game_is_standalone();
    const int players = multi_count_players();
    const int observers = multi_count_observers();

    if (jr->version <= JOIN_OLDEST_REFUSED_VERSION) {
        return JOIN_DENY_JR_BAD_VERSION;
    }
    // A paused game is refused here, so further down netgame_under_way can be true for a running
    // mission alone.
    if (netgame.state != NETGAME_STATE_FORMING && netgame.state != NETGAME_STATE_IN_MISSION) {
        return JOIN_DENY_JR_STATE;
    }
    if (netgame.state == NETGAME_STATE_IN_MISSION && !Cmdline_ingame_join) {
        return JOIN_DENY_JR_STATE;
    }
    if (standalone && players == 0) {
        // The first player takes charge of the server and sets the game's
        // password himself, but a banned machine stays out.
        if (join_request_banned(jr, addr)) {
            return JOIN_DENY_JR_BANNED;
        }
        if (standalone_requires_password() && std::strcmp(jr->passwd, network_settings.server_password) != 0) {
            return JOIN_DENY_JR_PASSWD;
        }
        // The return skips the capacity, mode and rank checks below, which concern a game that
        // already has players. An observer cannot be first, because the first player becomes the
        // host.
        return observer ? JOIN_DENY_JR_NOOBS : -1;
    }
    // With four observers present a fifth is refused here, whatever the netgame's own
    // max_observers says.
    if (observer && observers >= JOIN_MAX_UNCOUNTED_OBSERVERS) {
        return JOIN_DENY_JR_FULL;
    }
    if (standalone && players >= JOIN_MAX_STANDALONE_PLAYERS) {
        return JOIN_DENY_JR_FULL;
    }
    if (players >= MAX_NET_PLAYERS) {
        return JOIN_DENY_JR_FULL;
    }
    // A limit of -1 means that the operator set none.
    if (network_settings.max_players != -1 && players >= network_settings.max_players) {
        return JOIN_DENY_JR_FULL;
    }
    if (netgame_under_way() && netgame.mode == NETGAME_MODE_CLOSED) {
        return JOIN_DENY_JR_CLOSED;
    }
    if (netgame.mode == NETGAME_MODE_PASSWORD && std::strcmp(jr->passwd, netgame.passwd) != 0) {
        return JOIN_DENY_JR_PASSWD;
    }
    if (netgame.state == NETGAME_STATE_FORMING && (netgame.flags & NETGAME_FLAG_TEMP_CLOSED)) {
        return JOIN_DENY_JR_TEMP_CLOSED;
    }
    // The base rank itself is admitted in both rank modes. With rank_base 3, "above" refuses rank
    // 2 and takes 3, and "below" refuses rank 4 and takes 3.
    if (netgame.mode == NETGAME_MODE_RANK_ABOVE && (int)jr->player_rank < netgame.rank_base) {
        return JOIN_DENY_JR_RANK_LOW;
    }
    if (netgame.mode == NETGAME_MODE_RANK_BELOW && (int)jr->player_rank > netgame.rank_base) {
        return JOIN_DENY_JR_RANK_HIGH;
    }
    if (standalone && standalone_is_banned(jr->callsign)) {
        return JOIN_DENY_JR_BANNED;
    }
    if (multi_banlist_contains(addr)) {
        return JOIN_DENY_JR_BANNED;
    }
    // A player who enters a running mission needs a ship to fly, so with no candidate left on
    // either team the game counts as full. An observer needs none.
    if (netgame_under_way() && !observer) {
        int team0 = 0;
        int team1 = 0;
        multi_count_team_ship_slots(&team0, &team1);
        if (team0 == 0 && team1 == 0) {
            return JOIN_DENY_JR_FULL;
        }
    }
    if (netgame.flags & NETGAME_FLAG_JOINING) {
        return JOIN_DENY_JR_INGAME_JOIN;
    }
    // Counts the newcomer in: with max_observers 2 and two present, 3 > 2 refuses.
    if (observer && observers + 1 > (int)netgame.options.max_observers) {
        return JOIN_DENY_JR_FULL;
    }
    if (netgame.mode == NETGAME_MODE_RESTRICTED && netgame_under_way()) {
        return JOIN_QUERY_RESTRICTED;
    }
    if (multi_ban_table_contains(addr)) {
        return JOIN_DENY_JR_BANNED;
    }
    if (multi_player_index_by_address(addr) >= 0) {
        return JOIN_DENY_JR_DUP;
    }
    return -1;
}

void multi_add_joining_player(const join_request *jr, const net_addr *addr, int team)
{
    if (!jr || !addr) {
        return;
    }
    int slot = -1;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if (!(net_players[i].flags & NPF_CONNECTED)) {
            slot = i;
            break;
        }
    }
    const int pilot_num = multi_first_free_player_record();
    // The caller made sure of a free slot; without one nothing is indexed.
    if (slot < 0 || pilot_num < 0) {
        multi_log_printf("No free slot for joining player %s", jr->callsign);
        return;
    }
    const short player_id = multi_get_new_player_id();
    const bool observer = (jr->flags & JOIN_FLAG_AS_OBSERVER) != 0;
    if (observer) {
        multi_observer_init_player(slot, jr->callsign, addr, &Players[pilot_num]);
    } else {
        multi_create_net_player(slot, pilot_num, jr->callsign, addr, -1, player_id);
    }
    // From here on both records have been set up by one of the two calls above.
    // multi_create_net_player overwrites the whole entry, so flags and names of the request must
    // be written after it, or they would be lost.
    net_player *np = &net_players[slot];
    player *pl = &Players[pilot_num];

    copy_field(pl->pilot_image, sizeof(pl->pilot_image), jr->image_filename);
    pilot_set_squad_image(pl, "");
    pilot_set_squad_image(pl, jr->squad_filename);
    player_data_reset_player(slot);

    const bool ingame = netgame_under_way();
    if (ingame) {
        np->flags |= NPF_INGAME_JOIN;
        np->ingame_join_flags = 0;
    }

    np->flags |= NPF_CONNECTED;
    np->player_id = player_id;
    np->tracker_id = jr->tracker_id;
    copy_field(np->squad_name, sizeof(np->squad_name), jr->squad_name);
    if (jr->flags & JOIN_FLAG_TABLES_INVALID) {
        np->flags |= NPF_TABLES_INVALID;
    }
    np->join_time = net_clock_get()->calendar_seconds();

    // The code tells the newcomer its role. An observer of a running mission gets 0x4 | 0x1 = 0x5.
    // NPF_HOST was set by multi_create_net_player for the first player on a standalone server, and
    // that player also moves the game on to host set-up.
    int code = ACCEPT_PLAYER;
    int accept_team = -1;
    if (observer) {
        code = ingame ? (ACCEPT_OBSERVER | ACCEPT_INGAME) : ACCEPT_OBSERVER;
    } else if (np->flags & NPF_HOST) {
        code = ACCEPT_HOST;
        netgame.host = np;
        netgame.state = NETGAME_STATE_STD_HOST_SETUP;
    } else if (ingame) {
        if (netgame.type_flags & NG_TYPE_TEAM) {
            // The team is taken over in team games alone; in others accept_team stays -1 and the
            // argument is ignored.
            np->team = team;
            accept_team = team;
        }
        code = ACCEPT_INGAME;
        np->wait_stamp = timestamp(JOIN_INGAME_WAIT_MS);
    }
    send_join_accepted(slot, code, accept_team);

    // Closes the game to other joiners while this one is coming in. Joining players and observers
    // alike carry NPF_INGAME_JOIN when the mission is under way.
    if (np->flags & NPF_INGAME_JOIN) {
        netgame.flags |= NETGAME_FLAG_JOINING;
    }
    np->local_options.flags = (uint)jr->player_options_flags;
    np->local_options.obj_update_level = jr->player_options_update;

    if (game_is_standalone()) {
        standalone_add_player(np);
    } else if (gameseq_get_state() == GS_STATE_MULTI_HOST_SETUP) {
        multi_play_join_sound(np);
    }
    multi_client_status_stamp_reset(slot);
}

// Clears both records before filling them, so nothing of an earlier user of the slot remains.
// Numbers out of range leave both tables untouched and still give 1. The caller adds NPF_CONNECTED
// itself.
int multi_create_net_player(int net_player_num, int pilot_num, const char *callsign, const net_addr *addr,
                            int ship_class, short player_id)
{
    if (net_player_num < 0 || net_player_num >= MAX_NET_PLAYERS || pilot_num < 0 || pilot_num >= MAX_PLAYERS) {
        return 1;
    }
    net_player *np = &net_players[net_player_num];
    const bool local = np == local_net_player;
    *np = net_player();
    // Counted after the entry was cleared, so that what the slot held before does not weigh in.
    // The result decides below whether this player becomes the standalone server's host.
    const int players_before = multi_count_players();

    np->flags = NPF_NETWORKING;
    // Any class outside the table, -1 among them, falls back to the default player ship, and to
    // class 0 with a warning when that name is unknown.
    if (ship_class < 0 || ship_class >= Num_ship_classes) {
        if (Num_ship_classes <= 0) {
            Error("No ships have been loaded, but we are attempting to set a ship!!");
        } else {
            ship_class = ship_class_lookup_by_name(ship_default_player_ship_name());
            if (ship_class < 0) {
                ship_class = 0;
                Warning("Invalid default player ship specified in ship tables. Setting to %s",
                        Ship_classes[0].name);
            }
        }
    }

    player *pl = &Players[pilot_num];
    *pl = player();
    multi_net_player_init_from_join(np, addr, ship_class, pl);
    if (local) {
        np->flags |= NPF_NETWORKING;
    } else {
        np->control_history_count = 0;
        np->last_heard_ms = net_clock_get()->milliseconds();
        np->reliable_socket = -1;
        np->kick_stamp = -1;
        np->voice_state = -1;
        multi_ping_record_init(&np->ping);
        np->wait_stamp = timestamp_now();
        np->file_xfer_index = -1;
        np->unreliable_buffer_size = 0;
        np->reliable_buffer_size = 0;
    }

    copy_field(pl->callsign, sizeof(pl->callsign), callsign);
    player_set_short_callsign(pl, JOIN_SHORT_CALLSIGN_WIDTH);
    pl->flags |= PLAYER_FLAG_IN_USE;
    pl->objnum = -1;
    pl->squad_bitmap = -1;

    // The first player on an otherwise empty standalone server takes charge of it.
    if (game_is_standalone() && players_before == 0) {
        np->flags |= NPF_HOST;
    }
    np->player_id = player_id;
    if (local) {
        np->loss_bytes_sent = 0;
        np->loss_percent = -1;
        np->loss_bytes_reported = 0;
        np->loss_status = -1;
    }
    if (netgame_under_way()) {
        hud_escort_ensure_net_player(player_id);
    }
    return 1;
}

void multi_count_team_ship_slots(int *team0, int *team1)
{
    int counts[MULTI_TEAM_COUNT] = {0, 0};
    // The used-object list is a ring whose head is a sentinel and no object, so the walk starts
    // behind it and ends on reaching it.
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        // The instance is checked before it indexes Ships. Without OBJ_FLAG_COULD_BE_PLAYER a ship
        // is not open to a joiner.
        if (o->type != OBJ_SHIP || !(o->flags & OBJ_FLAG_COULD_BE_PLAYER) || o->instance < 0 ||
            o->instance >= MAX_SHIPS) {
            continue;
        }
        counts[teamselect_is_second_team_ship(Ships[o->instance].ship_name) ? 1 : 0]++;
    }
    if (team0) {
        *team0 = counts[0];
    }
    if (team1) {
        *team1 = counts[1];
    }
}

// ---------------------------------------------------------------------------
// The answer to a restricted join, and the keys of multiplayer.

namespace {

// The team the key gives for the open question, -1 a refusal, -2 a key the
// question does not take.
int restricted_answer(int code, int key)
{
    // For the yes-or-no questions Y gives the team the question named: 1 for
    // MULTI_JOIN_QUERY_TEAM1, otherwise 0. For the choice of teams key 1 gives team 0 and key 2
    // team 1; it has no refusing key, so that question can otherwise only lapse.
    switch (code) {
    case MULTI_JOIN_QUERY_ACCEPT:
    case MULTI_JOIN_QUERY_TEAM0:
    case MULTI_JOIN_QUERY_TEAM1:
        if (key == KEY_Y) {
            return code == MULTI_JOIN_QUERY_TEAM1 ? 1 : 0;
        }
        return key == KEY_N ? -1 : -2;
    case MULTI_JOIN_QUERY_EITHER_TEAM:
        if (key == KEY_1) {
            return 0;
        }
        return key == KEY_2 ? 1 : -2;
    default:
        return -2;
    }
}

// 1 when the key answered the open restricted-join question.
int multi_join_answer_key(int key)
{
    multi_restricted_join &q = Restricted_join;
    if (q.stamp == -1) {
        return 0;
    }
    const int team = restricted_answer(q.code, key);
    // A key that does not fit leaves the question open and is passed on to other handlers.
    if (team == -2) {
        return 0;
    }
    q.stamp = -1;
    q.code = MULTI_JOIN_QUERY_NONE;
    // A host that is a client holds just the question, so it sends its answer to the server:
    // sub-code 2 to refuse, 1 with the team to accept. The server holds the request and address
    // and acts on them directly.
    if (!multi_is_server()) {
        if (team < 0) {
            send_restricted_join_query("null", 2, MULTI_JOIN_QUERY_NONE);
        } else {
            send_restricted_join_query("null", 1, team);
        }
        return 1;
    }
    if (team >= 0) {
        multi_add_joining_player(&q.request, &q.addr, team);
    } else {
        // The question held the netgame closed to other joiners; a refusal
        // opens it again, as the host's refusal from afar does.
        netgame.flags &= ~NETGAME_FLAG_JOINING;
    }
    return 1;
}

}  // namespace

// The order sets who gets a key first: the message system, then the open question. A Y that the
// message system takes is thus not read as an answer.
int multi_handle_key(int key)
{
    if (key > 0) {
        if (multi_msg_handle_key(key)) {
            return 1;
        }
        if (multi_join_answer_key(key)) {
            return 1;
        }
    }
    // While a message is being typed every key counts as used, so game controls do not react to
    // it.
    if (multi_msg_typing()) {
        return 1;
    }
    return multi_pause_eat_keys() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The list of games found on the network.

namespace {

// The two rings of this module: a node goes in at the end, the head stays.
template <typename Node>
void ring_append(Node *&head, Node *node)
{
    // head->prev is the tail. Appending C to A, B links C between B and A, and the head stays A; a
    // single node points to itself both ways.
    if (head) {
        node->next = head;
        node->prev = head->prev;
        head->prev->next = node;
        head->prev = node;
    } else {
        node->next = node->prev = node;
        head = node;
    }
}

template <typename Node>
void ring_free(Node *&head)
{
    if (head) {
        Node *node = head;
        do {
            // The link is read before the node is deleted, as it is gone afterwards.
            Node *next = node->next;
            delete node;
            node = next;
        } while (node != head);
    }
    head = nullptr;
}

// Copies what a fresh reply may change. Address, ping record and timeout belong to the entry and
// are kept.
void join_list_copy_reply(join_game_entry *e, const join_game_entry *game)
{
    SAFE_STRCPY(e->name, game->name);
    SAFE_STRCPY(e->mission_name, game->mission_name);
    SAFE_STRCPY(e->title, game->title);
    e->num_players = game->num_players;
    e->flags = game->flags;
}

// The found game of that server address (the port aside), null when none.
join_game_entry *multi_join_list_find(const net_addr *addr)
{
    if (!addr || !active_game_list) {
        return nullptr;
    }
    join_game_entry *e = active_game_list;
    do {
        if (tsnet_addr_equal(&e->server_addr, addr)) {
            return e;
        }
        e = e->next;
    } while (e != active_game_list);
    return nullptr;
}

}  // namespace

join_game_entry *multi_join_list_update_game(const join_game_entry *game)
{
    if (!game) {
        return nullptr;
    }
    join_game_entry *e = multi_join_list_find(&game->server_addr);
    if (e) {
        join_list_copy_reply(e, game);
    } else {
        e = new (std::nothrow) join_game_entry();
        if (!e) {
            return nullptr;
        }
        ring_append(active_game_list, e);
        active_game_count++;
        // Has to follow the increment, because the slider's range is computed from
        // active_game_count.
        multi_join_update_slider();
        e->server_addr = game->server_addr;
        join_list_copy_reply(e, game);
        multi_ping_record_init(&e->ping);
        // The start time is noted before the ping leaves, so that the reply is measured from the
        // sending.
        e->ping.ping_start_ms = net_clock_get()->milliseconds();
        multi_send_ping(&e->server_addr);
    }
    const bool broadcasts = network_settings.protocol == NET_TCP && Player &&
                            (Player->multi_local_options[0] & LOCAL_OPTION_BROADCAST);
    // Runs for new and known games alike; each reply thus extends the entry's life.
    e->timeout = timestamp(broadcasts ? JOIN_LIST_BROADCAST_TIMEOUT_MS : JOIN_LIST_TIMEOUT_MS);
    return e;
}

// Frees the entries but not the join screen's pointers to them. The screen drops its selection and
// first row before it calls this.
void multi_join_list_clear()
{
    ring_free(active_game_list);
    active_game_count = 0;
}

// Gives null when memory runs out; otherwise the item is already linked and the list owns it.
server_item *multi_server_list_add()
{
    server_item *item = new (std::nothrow) server_item();
    if (item) {
        ring_append(Multi_join_server_list, item);
    }
    return item;
}

void multi_server_list_clear()
{
    ring_free(Multi_join_server_list);
}
