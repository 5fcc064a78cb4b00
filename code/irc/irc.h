/*
 * The online lobby's chat client: one IRC connection (lines end "\r\n",
 * port 6667), registered with the player's online login, slash commands
 * typed by the user turned into IRC commands, the server's lines read once
 * per frame, its pings answered, and what it says kept in one scroll-back
 * ("server") that the lobby draws and that is logged to "server.txt" in
 * "data/multidata".
 *
 * Invariants callers rely on:
 * - Server lines are kept and logged as plain text, never used as a format;
 *   lines the client sends are never logged (the PASS line holds the
 *   password).
 * - A line cut by a read is kept and joined with the next read.
 * - Every QUIT closes the connection: the next lobby visit opens a new one.
 */
#ifndef IRC_IRC_H
#define IRC_IRC_H

#include "globalincs/pstypes.h"
#include "tracker/tcp_socket.h"

#include <fstream>
#include <string>
#include <vector>

#define IRC_CHANNEL_SLOTS 512
#define IRC_CHANNEL_MAX_LINES 511
#define IRC_READ_BUFFER 32768
#define IRC_DEFAULT_PORT 6667

struct irc_channel {
    std::string name;
    std::string lines[IRC_CHANNEL_SLOTS];  // oldest first
    int line_count = 0;
    std::ofstream log;
    bool log_open = false;
};

struct irc_channel_node {
    irc_channel *channel = nullptr;
    irc_channel_node *next = nullptr;
    irc_channel_node *prev = nullptr;
};

class IRC_Client {
public:
    IRC_Client() = default;
    // Quits with "Bye!", frees every channel (closing its log) and the
    // socket.
    ~IRC_Client();
    IRC_Client(const IRC_Client &) = delete;
    IRC_Client &operator=(const IRC_Client &) = delete;

    TCP_Socket socket;
    bool registered = false;
    irc_channel_node *channels = nullptr;  // newest first
    irc_channel_node *current = nullptr;   // the newest channel
    // The end of the last read after its last "\r\n": the first part of a
    // line the next read completes.
    std::string unfinished;
};

// The lobby's client, alive for the whole run.
extern IRC_Client lobby_irc_client;

// Opens a new connection to host:port and registers: "PASS password" (left
// out when the password is null or empty), "NICK nick" and the USER line.
// False, with nothing sent, when the connection cannot be opened.
bool irc_connect_and_register(IRC_Client *client, const char *nick, const char *password, const char *host,
                              ushort port);
// Sends line + "\r\n" in one write while connected; nothing otherwise.
void irc_send_line(IRC_Client *client, const std::string &line);

// The command builders: each sends one line.
void irc_send_user(IRC_Client *client, const std::string &user, int mode, const std::string &full_name);
void irc_send_privmsg(IRC_Client *client, const std::string &target, const std::string &text);
void irc_send_notice(IRC_Client *client, const std::string &target, const std::string &text);
void irc_send_part(IRC_Client *client, const std::string &channel, const std::string &message);
void irc_send_kick(IRC_Client *client, const std::string &channel, const std::string &nick,
                   const std::string &reason);
void irc_send_mode(IRC_Client *client, const std::string &target, const std::string &modes,
                   const std::string &arguments);
void irc_send_oper(IRC_Client *client, const std::string &name, const std::string &password);
void irc_send_kill(IRC_Client *client, const std::string &nick, const std::string &comment);
// "QUIT" (with " :message" when there is one); unregisters and closes the
// connection.
void irc_send_quit(IRC_Client *client, const std::string &message);
void irc_quit(IRC_Client *client, const std::string &message);
void irc_send_list(IRC_Client *client);

// The first n - 1 words up to a blank each, then the rest; a text with too
// few blanks repeats its last word ("abc" in 2 parts: "abc", "abc").
std::vector<std::string> irc_split_words(const std::string &text, int n);
// The pieces before each separator (empty ones too), and a non-empty
// remainder after the last.
std::vector<std::string> irc_split_on(const std::string &text, const std::string &separator);

// A line the user typed: a slash command is sent as its IRC command; any
// other line sends nothing.
void irc_parse_user_command(IRC_Client *client, const std::string &typed);
// One read of what the server sent (at most 32767 bytes), cut into its
// complete lines; an unfinished last line waits for the next read.
std::vector<std::string> irc_receive_lines(IRC_Client *client);
// Acts on one server line: welcome texts into "server", PING answered,
// every other line shown as it came. Makes "server" on the run's first line.
void irc_parse_server_line(IRC_Client *client, const std::string &line);
// Once per lobby frame: reads and acts on the server's lines.
void irc_frame(IRC_Client *client);

// A new channel at the head of the list, made current, its log opened for
// appending ("<name>.txt" in "data/multidata", cut to 31 characters).
irc_channel *irc_add_channel(IRC_Client *client, const std::string &name);
// Adds a line to the scroll-back (the oldest goes past 511) and the log.
void irc_channel_add_line(irc_channel *channel, const std::string &text);
// The channel of that name, or null.
irc_channel *irc_find_channel(IRC_Client *client, const std::string &name);

#endif
