// The online lobby's chat client.

#include "irc/irc.h"

#include "cfile/cfile.h"

#include <cstring>
#include <filesystem>
#include <strings.h>

IRC_Client lobby_irc_client;

static const char *const FULL_NAME = "CV2Core User";
static const int USER_MODE = 8;
// Both the name irc_parse_server_line looks up and the stem of the log file's name.
static const char *const SERVER_CHANNEL = "server";

// The quit comes first because it still needs the open socket. The list owns its nodes and their
// channels, so both are deleted here, and pointers handed out by irc_find_channel or
// irc_add_channel die with the client.
IRC_Client::~IRC_Client()
{
    irc_quit(this, "Bye!");
    irc_channel_node *node = channels;
    while (node) {
        // Read before the node is deleted, since the link goes with it.
        irc_channel_node *next = node->next;
        delete node->channel;
        delete node;
        node = next;
    }
    channels = nullptr;
    current = nullptr;
}

// Channels and their scroll-back survive a reconnect; only the socket and the partial line are
// reset. A true result means the registration lines were handed to the socket, not that the server
// accepted them: no reply is awaited here.
bool irc_connect_and_register(IRC_Client *client, const char *nick, const char *password, const char *host,
                              ushort port)
{
    if (!client || !host || !host[0]) {
        return false;
    }
    // A fresh connection on every visit: an earlier one is closed first.
    client->socket.Close();
    // Half a line left from the old connection would otherwise be glued to the first line of the
    // new one.
    client->unfinished.clear();
    if (!client->socket.OpenConnection(host, port)) {
        return false;
    }
    // A std::string must not be built from a null pointer.
    const std::string name = nick ? nick : "";
    // The IRC protocol wants PASS before NICK and USER, so this order matters.
    if (password && password[0]) {
        irc_send_line(client, std::string("PASS ") + password);
    }
    irc_send_line(client, "NICK " + name);
    irc_send_user(client, name, USER_MODE, FULL_NAME);
    client->registered = true;
    return true;
}

// The single way out to the socket: all the command builders end here, so the connected test and
// the line ending live in one place. The result of the send is dropped, and callers are not told
// of a failure.
void irc_send_line(IRC_Client *client, const std::string &line)
{
    if (!client || !client->socket.connected) {
        return;
    }
    const std::string out = line + "\r\n";
    (void)client->socket.Send(out.data(), (int)out.size(), 0);
}

void irc_send_user(IRC_Client *client, const std::string &user, int mode, const std::string &full_name)
{
    irc_send_line(client, "USER " + user + " * " + std::to_string(mode) + " :" + full_name);
}

// The colon marks the last IRC parameter, which lets the text contain blanks.
void irc_send_privmsg(IRC_Client *client, const std::string &target, const std::string &text)
{
    irc_send_line(client, "PRIVMSG " + target + " :" + text);
}

void irc_send_notice(IRC_Client *client, const std::string &target, const std::string &text)
{
    irc_send_line(client, "NOTICE " + target + " :" + text);
}

// Without a message the colon part is left out too: "PART #a", against "PART #a :bye".
void irc_send_part(IRC_Client *client, const std::string &channel, const std::string &message)
{
    irc_send_line(client, "PART " + channel + (message.empty() ? "" : " :" + message));
}

void irc_send_kick(IRC_Client *client, const std::string &channel, const std::string &nick,
                   const std::string &reason)
{
    irc_send_line(client, "KICK " + channel + " " + nick + " :" + reason);
}

void irc_send_mode(IRC_Client *client, const std::string &target, const std::string &modes,
                   const std::string &arguments)
{
    irc_send_line(client, "MODE " + target + " " + modes + (arguments.empty() ? "" : " " + arguments));
}

void irc_send_oper(IRC_Client *client, const std::string &name, const std::string &password)
{
    irc_send_line(client, "OPER " + name + " " + password);
}

void irc_send_kill(IRC_Client *client, const std::string &nick, const std::string &comment)
{
    irc_send_line(client, "KILL " + nick + " " + comment);
}

// The line has to go out before the close, because irc_send_line drops anything once the socket is
// not connected. Calling this on a closed client sends nothing and just resets the state again.
void irc_send_quit(IRC_Client *client, const std::string &message)
{
    if (!client) {
        return;
    }
    irc_send_line(client, "QUIT" + (message.empty() ? std::string() : " :" + message));
    client->registered = false;
    // The server closes its end after a QUIT: so do we, so that the next
    // visit can connect again.
    client->socket.Close();
    client->unfinished.clear();
}

void irc_quit(IRC_Client *client, const std::string &message)
{
    const std::string copy = message;
    irc_send_quit(client, copy);
}

void irc_send_list(IRC_Client *client)
{
    irc_send_line(client, "LIST");
}

// For n above 0 the result has exactly n entries, whatever the text, so callers index it without
// checking the size. Blanks are not merged: "a  b" (two blanks) in 3 parts gives "a", "" and "b".
// With n of 0 or less the result is empty.
std::vector<std::string> irc_split_words(const std::string &text, int n)
{
    std::vector<std::string> parts;
    std::string rest = text;
    for (int i = 0; i < n - 1; i++) {
        const size_t blank = rest.find(' ');
        if (blank == std::string::npos) {
            parts.push_back(rest);
        } else {
            parts.push_back(rest.substr(0, blank));
            // The blank goes too, so the rest starts at the next word.
            rest.erase(0, blank + 1);
        }
    }
    if (n > 0) {
        parts.push_back(rest);
    }
    return parts;
}

std::vector<std::string> irc_split_on(const std::string &text, const std::string &separator)
{
    std::vector<std::string> pieces;
    // An empty separator would be found at the same place again and again, and the loop below
    // would not end.
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.push_back(text);
        }
        return pieces;
    }
    size_t start = 0;
    // "a\r\n\r\nb" split on "\r\n" gives "a", "" and "b"; a separator at the very end adds no
    // empty piece.
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

namespace {

// How the text after the slash word is cut before the sender sees it. With whole and none the
// parts vector stays empty, so such a sender must not index it.
enum class split_kind { whole, two, three, none };
struct user_command {
    const char *word;
    split_kind split;
    void (*send)(IRC_Client *client, const std::string &rest, const std::vector<std::string> &parts);
};

// A row's split must match what its sender reads: p[1] needs two, p[2] needs three. The lambdas
// capture nothing, which is what lets them convert to the plain function pointer. The first
// matching row wins.
const user_command USER_COMMANDS[] = {
    {"/nick", split_kind::whole, [](IRC_Client *c, const std::string &r, const auto &) { irc_send_line(c, "NICK " + r); }},
    {"/mode", split_kind::three, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_mode(c, p[0], p[1], p[2]); }},
    {"/kick", split_kind::three, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_kick(c, p[0], p[1], p[2]); }},
    {"/part", split_kind::two, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_part(c, p[0], p[1]); }},
    {"/join", split_kind::whole, [](IRC_Client *c, const std::string &r, const auto &) { irc_send_line(c, "JOIN " + r); }},
    {"/msg", split_kind::two, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_privmsg(c, p[0], p[1]); }},
    {"/notice", split_kind::two, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_notice(c, p[0], p[1]); }},
    {"/quit", split_kind::whole, [](IRC_Client *c, const std::string &r, const auto &) { irc_send_quit(c, r); }},
    {"/oper", split_kind::two, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_oper(c, p[0], p[1]); }},
    {"/kill", split_kind::two, [](IRC_Client *c, const std::string &, const auto &p) { irc_send_kill(c, p[0], p[1]); }},
    {"/names", split_kind::whole, [](IRC_Client *c, const std::string &r, const auto &) { irc_send_line(c, "NAMES " + r); }},
    {"/list", split_kind::none, [](IRC_Client *c, const std::string &, const auto &) { irc_send_list(c); }},
    {"/raw", split_kind::whole, [](IRC_Client *c, const std::string &r, const auto &) { irc_send_line(c, r); }},
};

}  // namespace

// "/msg Ace hello there" is cut into "/msg" and "Ace hello there", then into "Ace" and "hello
// there", and goes out as "PRIVMSG Ace :hello there".
void irc_parse_user_command(IRC_Client *client, const std::string &typed)
{
    const std::vector<std::string> words = irc_split_words(typed, 2);
    const std::string &command = words[0];
    const std::string &rest = words[1];
    for (const user_command &c : USER_COMMANDS) {
        // The whole word is compared without regard to case, so "/JOIN" works and "/joi" does not.
        if (strcasecmp(command.c_str(), c.word) != 0) {
            continue;
        }
        std::vector<std::string> parts;
        if (c.split == split_kind::two) {
            parts = irc_split_words(rest, 2);
        } else if (c.split == split_kind::three) {
            parts = irc_split_words(rest, 3);
        }
        c.send(client, rest, parts);
        return;
    }
}

std::vector<std::string> irc_receive_lines(IRC_Client *client)
{
    std::vector<std::string> lines;
    if (!client || !client->socket.connected || !client->socket.DataWaiting()) {
        return lines;
    }
    std::vector<char> buffer(IRC_READ_BUFFER, 0);
    const int got = client->socket.Receive(buffer.data(), IRC_READ_BUFFER - 1, 0);
    // An error or a closed connection yields no lines and leaves the partial line as it was.
    if (got <= 0) {
        return lines;
    }
    // A zero byte ends the text as the reader sees it.
    const size_t length = strnlen(buffer.data(), (size_t)got);
    std::string text = client->unfinished + std::string(buffer.data(), length);
    client->unfinished.clear();
    // The search runs over the joined text, so a "\r" and "\n" that arrive in separate reads are
    // still found. With "PI" held back and "NG :x\r\nNOT" read, "PING :x" is returned and "NOT" is
    // held.
    const size_t last = text.rfind("\r\n");
    if (last == std::string::npos) {
        client->unfinished = text;
        return lines;
    }
    client->unfinished = text.substr(last + 2);
    text.erase(last + 2);
    return irc_split_on(text, "\r\n");
}

// The comparison is exact, including case. Should two channels share a name, the newer one is
// found, as the list runs newest first.
irc_channel *irc_find_channel(IRC_Client *client, const std::string &name)
{
    for (irc_channel_node *node = client ? client->channels : nullptr; node; node = node->next) {
        if (node->channel->name == name) {
            return node->channel;
        }
    }
    return nullptr;
}

// Does not look for an existing channel of that name, so callers try irc_find_channel first. The
// client's list keeps ownership of the returned channel.
irc_channel *irc_add_channel(IRC_Client *client, const std::string &name)
{
    if (!client) {
        return nullptr;
    }
    irc_channel *channel = new irc_channel();
    channel->name = name;
    // 27 characters of the name plus the 4 of ".txt" make at most 31.
    std::string file = name.substr(0, 31 - 4) + ".txt";
    char path[4096];
    if (cf_build_path(path, (int)sizeof(path), CF_TYPE_MULTI_CACHE, file.c_str())) {
        // Taking the error code keeps a failed directory creation from throwing. If the log then
        // cannot be opened, log_open stays false and the channel works without a log.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        channel->log.open(path, std::ios::out | std::ios::app);
        channel->log_open = channel->log.is_open();
    }
    irc_channel_node *node = new irc_channel_node();
    node->channel = channel;
    node->next = client->channels;
    if (client->channels) {
        client->channels->prev = node;
    }
    client->channels = node;
    client->current = node;
    return channel;
}

void irc_channel_add_line(irc_channel *channel, const std::string &text)
{
    if (!channel) {
        return;
    }
    // At 511 lines the entries move down one slot, the count drops to 510, and the new text lands
    // in slot 510, which brings the count back to 511. The array's order therefore stays oldest
    // first, with no ring index for readers to handle.
    while (channel->line_count >= IRC_CHANNEL_MAX_LINES) {
        for (int i = 1; i < channel->line_count; i++) {
            channel->lines[i - 1] = std::move(channel->lines[i]);
        }
        channel->line_count--;
    }
    channel->lines[channel->line_count] = text;
    if (channel->log_open) {
        channel->log << text << '\n';
        // Flushed per line, so the text has left the stream's buffer even if the program ends
        // abruptly.
        channel->log.flush();
    }
    channel->line_count++;
}

// Removes one leading colon, the mark of a last parameter; further colons belong to the text.
static std::string without_colon(const std::string &text)
{
    return !text.empty() && text[0] == ':' ? text.substr(1) : text;
}

void irc_parse_server_line(IRC_Client *client, const std::string &line)
{
    if (!client) {
        return;
    }
    irc_channel *server = irc_find_channel(client, SERVER_CHANNEL);
    if (!server) {
        server = irc_add_channel(client, SERVER_CHANNEL);
    }
    const std::vector<std::string> first = irc_split_words(line, 2);
    std::string command, text;
    // A leading colon means the line names its sender first. ":srv 001 Ace :Welcome" gives the
    // command "001" and the text ":Welcome", with the addressee "Ace" skipped.
    if (!first[0].empty() && first[0][0] == ':') {
        const std::vector<std::string> rest = irc_split_words(first[1], 3);
        command = rest[0];
        text = rest[2];
    } else {
        command = first[0];
        // This relies on irc_split_words repeating a lone word: "PING :abc" has no blank after the
        // command, so the second part is again ":abc", and the answer becomes "PONG abc".
        text = irc_split_words(first[1], 2)[1];
    }

    if (command == "001" || command == "002" || command == "003" || command == "004" || command == "005") {
        const std::string welcome = without_colon(text);
        if (!welcome.empty()) {
            irc_channel_add_line(server, welcome);
        }
        // Returns so that the raw line is not shown as well.
        return;
    }
    // No return here, so a ping is answered and then also shown like other lines.
    if (strcasecmp(command.c_str(), "PING") == 0) {
        irc_send_line(client, "PONG " + without_colon(text));
    }
    if (!line.empty() && client->current) {
        irc_channel_add_line(client->current->channel, line);
    }
}

void irc_frame(IRC_Client *client)
{
    for (const std::string &line : irc_receive_lines(client)) {
        irc_parse_server_line(client, line);
    }
}
