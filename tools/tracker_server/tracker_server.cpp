// tracker_server: a scripted stand-in for the online tracker, for tests.
//
//   tracker_server --listen 127.0.0.1:PORT --script FILE --record FILE
//                  [--port-file FILE] [--time-limit SECONDS]
//                  [--dump-replies DIR]
//
// Speaks the tracker's side of the tracker protocol over TCP on a loopback
// address only (PORT 0: the kernel picks; --port-file receives it, written
// through a rename once listening). Serves any number of connections from
// one poll loop; client messages are taken by their id and known size and
// reassembled across reads. Answers come from the script (one directive a
// line; a word starting with '#' begins a comment, except in a wall text):
//
//   login accept <session> | login refuse
//   pilot <status> | pilot 0 <score> <missions> <flight_time> <last_flown>
//       <kills> <assists> <friendly_kills> <p_fired> <p_hits>
//       <p_friendly_hits> <s_fired> <s_hits> <s_friendly_hits> <rank> <k> <m>
//   check <verdict> | update <result>
//       (each request of these kinds takes the next line of its kind; the
//       last one repeats; a kind with no line is not answered)
//   mission <name> <crc> | mission-file <name> <path>
//   table <name> <crc>   | table-file <name> <path>
//   ban <mask>
//   server <name> <dotted_ip> <port> <players> <type_flags>
//   servers <n>          (n generated records "game<i>" after the scripted ones)
//   pong [on|off]        (answer pings; on by default)
//   on-connect ACTION | after-ms <ms> ACTION | after-recv <id> ACTION
//       ACTION: ping <value> | wall <text...> | garbage <id> | close
//       (per connection; an after-recv line fires at the first message of
//       that id)
//   no-reply <id>        (never answer that request id)
//   wrong-first <id> [<wrong_id>]
//       (first an unrelated message: 8 bytes of wrong_id when given, else a
//       reply of another kind of the same shape)
//   delay <ms> | bytewise on|off | split <n> | oversize on|off
//   negative-count on|off | term-nonzero on|off
//       (fault modes: they hold for the replies and actions of the lines
//       after them; a list takes the modes of its last entry line, or those
//       at the end of the script when it has none)
//
// Every event goes to the record file, one line each, flushed at once:
//   <ms> connect <conn>        <ms> close <conn>    (the client closed)
//   <ms> shut <conn>           (this server closed it)
//   <ms> recv <conn> <id> <size> <hex>   <ms> send <conn> <id> <size>
//   <ms> fail <text>
// Stops by itself after the time limit (default 120 s) with status 0.

#include "../common/tool_common.h"

#include "cfile/cfile.h"

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/socket.h>

namespace {

// ---------------------------------------------------------------- protocol

// Client messages: id and size.
const std::map<int, int> CLIENT_SIZES = {
    {1, 12}, {3, 212}, {4, 136}, {5, 4}, {7, 4}, {13, 8}, {14, 8}, {15, 68}, {17, 8}, {20, 9636}, {21, 76},
};

// Ids of messages from the client. The numbering is separate for each direction: 5 asks for the
// mission list here but is the login reply in the enum below, so an id has a meaning only together
// with its sender. An id that is to be received also needs its size in CLIENT_SIZES, because
// read_from finds the end of a message from that table alone.
enum {
    ID_GET_SERVER_LIST = 1,
    ID_HEARTBEAT = 3,
    ID_LOGIN = 4,
    ID_GET_MISSIONS = 5,
    ID_GET_TABLES = 7,
    ID_PING = 13,
    ID_PONG = 14,
    ID_MISSION_CHECK = 15,
    ID_GET_BANLIST = 17,
    ID_PILOT_UPDATE = 20,
    ID_GET_PILOT = 21,
};

// Ids of messages to the client. Ping and pong have the same numbers in both directions, since
// either side may ping the other.
enum {
    REPLY_LOGIN = 5,
    REPLY_MISSION_LIST = 6,
    REPLY_TABLE_LIST = 8,
    REPLY_PILOT_DATA = 10,
    REPLY_PILOT_UPDATE = 12,
    REPLY_PING = 13,
    REPLY_PONG = 14,
    REPLY_MISSION_CHECK = 16,
    REPLY_BANLIST = 18,
    REPLY_WALL = 19,
};

const int SERVER_RECORD_BYTES = 228;
// The size of a whole wall message, its 4-byte id included, which leaves 252 bytes for the text.
const int WALL_BYTES = 256;
// Counts announced in oversize mode: each makes its reply larger than the
// client's 16384-byte buffer.
const int OVERSIZE_BAN_COUNT = 1100;
// In a file list this gives 8 + 300 * 64 = 19208 bytes. In a pilot reply the 300 entries of 72
// bytes and the 72 bytes before them make 21672, with m at 0.
const int OVERSIZE_LIST_COUNT = 300;
// Generated or scripted entry counts beyond this are a script error.
const int MAX_SCRIPT_COUNT = 100000;

// Reads four bytes, lowest first, whatever the byte order of the host. The bytes are widened to
// unsigned before the shift, because a top byte of 128 or more shifted by 24 would not fit a
// signed int. The caller must make sure that four bytes are there.
int32_t get_i32(const uint8_t *at)
{
    return (int32_t)((uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24);
}

// Writes exactly field bytes, so whatever follows keeps its offset. Shorter text is filled up with
// zeros. Text as long as the field or longer is cut and ends without a zero: a mask of 16
// characters fills the 16-byte ban field completely.
void put_text(ByteWriter &w, const std::string &text, size_t field)
{
    for (size_t i = 0; i < field; i++) {
        w.put_u8(i < text.size() ? (uint8_t)text[i] : 0);
    }
}

// ---------------------------------------------------------------- script

// Fault modes; each reply keeps the modes in force at its line.
struct Faults {
    // Counted from the moment the reply is queued. Actions do not use it, see queue_action.
    int delay_ms = 0;
    int chunk = 0;  // bytes per write, 0 whole messages
    bool oversize = false;
    bool negative_count = false;
    bool term_nonzero = false;
    // Not a fault mode, but it travels with them. A server line after a servers line replaces the
    // whole Faults of the list, and the count survives because read_script's running Faults still
    // holds it.
    int generated_servers = 0;
};

// Something the server does without being asked. Which of value and text counts depends on kind;
// CLOSE uses neither. The same type serves timed and after-recv lines, so both kinds of trigger
// share queue_action.
struct Action {
    enum Kind { PING, WALL, GARBAGE, CLOSE } kind = PING;
    int value = 0;  // ping value or garbage id
    std::string text;
    Faults faults;
};

struct TimedAction {
    int64_t at_ms = 0;  // after the accept
    Action action;
};

struct RecvAction {
    int id = 0;
    Action action;
};

struct LoginReply {
    bool accept = false;
    int session = 0;
    Faults faults;
};

struct PilotReply {
    int status = 0;
    int fields[16] = {};  // script order: 13 statistics, rank, k, m
    Faults faults;
};

struct ValueReply {
    int value = 0;
    Faults faults;
};

struct FileEntry {
    std::string name;
    uint32_t crc = 0;
};

struct ServerEntry {
    std::string name;
    std::string ip;
    int port = 0;
    int players = 0;
    int type_flags = 0;
};

// A list reply's entries and the modes of its last entry line.
template <typename T>
struct ListReply {
    std::vector<T> entries;
    Faults faults;
    bool has_line = false;
};

// The parsed script. It is filled once by read_script and then only read: progress through it is
// kept outside, in the counters of Server and the done flags of each Connection. Pointers handed
// out by Server::take rely on these vectors staying as they are.
struct Script {
    std::vector<LoginReply> logins;
    std::vector<PilotReply> pilots;
    std::vector<ValueReply> checks;
    std::vector<ValueReply> updates;
    ListReply<FileEntry> missions;
    ListReply<FileEntry> tables;
    ListReply<std::string> bans;
    ListReply<ServerEntry> servers;
    bool pong = true;
    Faults pong_faults;
    bool pong_has_line = false;
    std::vector<TimedAction> timed;      // on-connect is at 0
    std::vector<RecvAction> after_recv;
    std::set<int> no_reply;
    std::map<int, int> wrong_first;      // request id -> wrong id (0: a reply of another kind)
};

// Carries the script's path and current line so that an error from any parsing helper names the
// place. read_script advances line_number; the helpers just read it.
struct ScriptReader {
    std::string path;
    int line_number = 0;

    [[noreturn]] void fail(const std::string &what) const
    {
        tool_fail("%s:%d: %s", path.c_str(), line_number, what.c_str());
    }

    // Accepts the signed and the unsigned 32-bit range together, so that -1 and a crc such as
    // 4294967295 both pass; callers cast to the type they need, and 4294967295 cast to int becomes
    // -1. An empty word is reported as missing, which is how an absent argument shows up.
    int64_t number(const std::string &word) const
    {
        if (word.empty()) {
            fail("a number is missing");
        }
        char *end = nullptr;
        errno = 0;
        // The base is chosen here rather than left to strtoll, so a leading zero does not mean
        // octal: 010 is ten. A bare 0x is taken as decimal, stops at the x and is rejected by the
        // check for leftover characters.
        const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        const long long v = strtoll(word.c_str(), &end, hex ? 16 : 10);
        if (errno != 0 || *end != '\0' || v < -2147483648LL || v > 4294967295LL) {
            fail("'" + word + "' is not a 32-bit number");
        }
        return v;
    }

    // For values that set a number of entries, a time in ms or a piece size. The bound keeps a
    // mistyped number from building an enormous list, and the result fits an int.
    int count(const std::string &word) const
    {
        const int64_t v = number(word);
        if (v < 0 || v > MAX_SCRIPT_COUNT) {
            fail("'" + word + "' is not a count from 0 to " + std::to_string(MAX_SCRIPT_COUNT));
        }
        return (int)v;
    }

    // An empty word fails as well, so a directive whose on or off may be left out has to check the
    // word count before calling this. No return is needed at the end because fail does not return.
    bool on_off(const std::string &word) const
    {
        if (word == "on") {
            return true;
        }
        if (word == "off") {
            return false;
        }
        fail("expected on or off, not '" + word + "'");
    }
};

// Takes the checksum of the whole file when the script is read, so a later change to the file does
// not alter the answer. An unreadable file is reported as an error of the script line that names
// it.
uint32_t file_crc(const ScriptReader &reader, const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, bytes)) {
        reader.fail("cannot read '" + path + "'");
    }
    return cf_crc32_update(0, bytes.data(), (int)bytes.size());
}

// The words after the first n of a line, as written.
std::string rest_of_line(const std::string &line, int n)
{
    // Each turn skips the blanks before a word and then the word itself. With n = 3, "after-ms 50
    // wall  a  # b" gives "a  # b": the blanks before the text go, those inside it stay, and the #
    // is kept because the raw line is used instead of the split words.
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) {
            return "";
        }
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) {
            return "";
        }
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.substr(at);
}

// words[first...] as an action; line holds the words as written.
Action parse_action(const ScriptReader &reader, const std::vector<std::string> &words, size_t first,
                    const std::string &line, const Faults &faults)
{
    Action a;
    a.faults = faults;
    if (first >= words.size()) {
        reader.fail("an action is missing");
    }
    const std::string &kind = words[first];
    // A missing word becomes an empty string, which number then reports with the script line,
    // instead of an access past the end of words.
    auto arg = [&](size_t i) { return first + i < words.size() ? words[first + i] : std::string(); };
    if (kind == "ping") {
        a.kind = Action::PING;
        a.value = (int)reader.number(arg(1));
    } else if (kind == "wall") {
        a.kind = Action::WALL;
        // first is the index of the action word, so first + 1 words stand before the text. For an
        // on-connect line first is 1 and two words are skipped; for after-ms and after-recv it is
        // 2 and three are skipped.
        a.text = rest_of_line(line, (int)first + 1);
    } else if (kind == "garbage") {
        a.kind = Action::GARBAGE;
        // Here the number becomes the id of the message, not its value; queue_action sends it with
        // a value of 0.
        a.value = (int)reader.number(arg(1));
    } else if (kind == "close") {
        a.kind = Action::CLOSE;
    } else {
        reader.fail("unknown action '" + kind + "'");
    }
    return a;
}

template <typename T>
void add_entry(ListReply<T> &list, const T &entry, const Faults &faults)
{
    list.entries.push_back(entry);
    list.faults = faults;
    list.has_line = true;
}

// Reads the script in one pass. The variable faults holds the modes in force, and each directive
// that leads to a reply or an action copies them, so a later mode line does not reach back to
// earlier ones. Any mistake ends the program through reader.fail, so a Script that is returned has
// passed all checks made here.
Script read_script(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, bytes)) {
        tool_fail("cannot read the script '%s'", path.c_str());
    }
    Script s;
    Faults faults;
    ScriptReader reader;
    reader.path = path;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the one an editor shows.
        reader.line_number++;
        // The split into words would drop the carriage return as white space, but a wall text is
        // cut from the raw line and would carry it to the client.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream split(line);
        std::vector<std::string> words;
        // Extraction does not yield an empty word, so w[0] exists. The comment test looks at the
        // start of a word only: a#b is one ordinary word, while "a #b" leaves just a.
        for (std::string w; split >> w && w[0] != '#';) {
            words.push_back(w);
        }
        if (words.empty()) {
            continue;
        }
        const std::string &d = words[0];
        // Gives an empty string for a word that is not there. number, count and on_off all fail on
        // that, so the directives below need no length check of their own for a required argument.
        auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
        if (d == "login") {
            LoginReply r;
            r.faults = faults;
            if (word(1) == "accept") {
                r.accept = true;
                r.session = (int)reader.number(word(2));
            } else if (word(1) != "refuse") {
                reader.fail("login takes accept <session> or refuse");
            }
            s.logins.push_back(r);
        } else if (d == "pilot") {
            PilotReply r;
            r.faults = faults;
            r.status = (int)reader.number(word(1));
            if (r.status == 0) {
                // The directive, the status and 16 numbers make 18 words.
                if (words.size() != 18) {
                    reader.fail("pilot 0 takes 16 numbers");
                }
                for (int i = 0; i < 16; i++) {
                    // words[2] goes to fields[0], so rank from words[15] lands in fields[13], k in
                    // fields[14] and m in fields[15]. pilot_reply depends on these positions.
                    r.fields[i] = (int)reader.number(words[2 + i]);
                }
                // k and m are loop counts in pilot_reply, so they need the same upper bound as
                // other counts. A negative one passes; it is announced as written and sends no
                // entries.
                if (r.fields[14] > MAX_SCRIPT_COUNT || r.fields[15] > MAX_SCRIPT_COUNT) {
                    reader.fail("too many pilot entries");
                }
            }
            s.pilots.push_back(r);
        } else if (d == "check" || d == "update") {
            ValueReply r;
            r.faults = faults;
            r.value = (int)reader.number(word(1));
            (d == "check" ? s.checks : s.updates).push_back(r);
        } else if (d == "mission" || d == "table" || d == "mission-file" || d == "table-file") {
            if (words.size() != 3) {
                reader.fail(d + " takes a name and a " + (d.find("-file") != std::string::npos ? "path" : "crc"));
            }
            FileEntry e;
            e.name = words[1];
            // A crc above 2147483647 is fine here, since number also takes the unsigned range.
            e.crc = d.find("-file") != std::string::npos ? file_crc(reader, words[2]) : (uint32_t)reader.number(words[2]);
            add_entry(d[0] == 'm' ? s.missions : s.tables, e, faults);
        } else if (d == "ban") {
            if (words.size() != 2) {
                reader.fail("ban takes one mask");
            }
            add_entry(s.bans, words[1], faults);
        } else if (d == "server") {
            if (words.size() != 6) {
                reader.fail("server takes a name, an address, a port, players and type flags");
            }
            ServerEntry e;
            e.name = words[1];
            e.ip = words[2];
            e.port = (int)reader.number(words[3]);
            e.players = (int)reader.number(words[4]);
            e.type_flags = (int)reader.number(words[5]);
            add_entry(s.servers, e, faults);
        } else if (d == "servers") {
            // Set in the running modes rather than in the list alone, so the count is still there
            // when a later server line copies the modes over s.servers.faults. A second servers
            // line replaces the first count.
            faults.generated_servers = reader.count(word(1));
            s.servers.faults = faults;
            s.servers.has_line = true;
        } else if (d == "pong") {
            // Without a word the directive means on. The modes are taken in either case, and the
            // last pong line decides.
            s.pong = words.size() < 2 || reader.on_off(words[1]);
            s.pong_faults = faults;
            s.pong_has_line = true;
        } else if (d == "on-connect") {
            TimedAction t;
            t.action = parse_action(reader, words, 1, line, faults);
            s.timed.push_back(t);
        } else if (d == "after-ms") {
            TimedAction t;
            // Time is counted from the accept of each connection, so two clients that connect at
            // different moments both get the action at their own time.
            t.at_ms = reader.count(word(1));
            t.action = parse_action(reader, words, 2, line, faults);
            s.timed.push_back(t);
        } else if (d == "after-recv") {
            RecvAction r;
            r.id = (int)reader.number(word(1));
            r.action = parse_action(reader, words, 2, line, faults);
            s.after_recv.push_back(r);
        } else if (d == "no-reply") {
            s.no_reply.insert((int)reader.number(word(1)));
        } else if (d == "wrong-first") {
            // An omitted id is stored as 0, which wrong_message takes as the request to choose a
            // message itself. A later line for the same request id replaces the earlier one.
            s.wrong_first[(int)reader.number(word(1))] = words.size() > 2 ? (int)reader.number(words[2]) : 0;
        } else if (d == "delay") {
            faults.delay_ms = reader.count(word(1));
        } else if (d == "bytewise") {
            // bytewise and split set the same field, so the later of the two holds, and bytewise
            // off also ends an earlier split.
            faults.chunk = reader.on_off(word(1)) ? 1 : 0;
        } else if (d == "split") {
            faults.chunk = reader.count(word(1));
        } else if (d == "oversize") {
            faults.oversize = words.size() < 2 || reader.on_off(words[1]);
        } else if (d == "negative-count") {
            faults.negative_count = words.size() < 2 || reader.on_off(words[1]);
        } else if (d == "term-nonzero") {
            faults.term_nonzero = words.size() < 2 || reader.on_off(words[1]);
        } else {
            reader.fail("unknown directive '" + d + "'");
        }
    }
    // Lists and pongs with no line of their own take the modes at the end.
    if (!s.missions.has_line) {
        s.missions.faults = faults;
    }
    if (!s.tables.has_line) {
        s.tables.faults = faults;
    }
    if (!s.bans.has_line) {
        s.bans.faults = faults;
    }
    if (!s.servers.has_line) {
        s.servers.faults = faults;
    }
    if (!s.pong_has_line) {
        s.pong_faults = faults;
    }
    return s;
}

// ---------------------------------------------------------------- replies

std::vector<uint8_t> small_message(int id, int value)
{
    // Eight bytes, the id and one value. Ping, pong, mission check and pilot update replies all
    // have this shape, and so do garbage messages.
    ByteWriter w;
    w.put_i32(id);
    w.put_i32(value);
    return w.bytes;
}

// Builds 16 bytes: the id, one byte for the verdict with three zero bytes that bring the session
// to offset 8, the session, and four more zeros. A refused login has session 0 from the default of
// LoginReply.
std::vector<uint8_t> login_reply(const LoginReply &r)
{
    ByteWriter w;
    w.put_i32(REPLY_LOGIN);
    w.put_u8(r.accept ? 1 : 0);
    w.put_zeros(3);
    w.put_i32(r.session);
    w.put_zeros(4);
    return w.bytes;
}

// A non-zero status ends the message after 8 bytes. Otherwise 13 statistics, k, rank and m follow,
// 72 bytes up to there, then 72 bytes for each of the k entries and 4 for each of the m. With k =
// 2 and m = 3 that is 72 + 144 + 12 = 228 bytes.
std::vector<uint8_t> pilot_reply(const PilotReply &r)
{
    ByteWriter w;
    w.put_i32(REPLY_PILOT_DATA);
    w.put_i32(r.status);
    if (r.status != 0) {
        return w.bytes;
    }
    int k = r.fields[14];
    const int m = r.fields[15];
    // The announced count and the number of entries sent are kept apart because negative-count
    // announces -1 and sends none. When both modes are on, oversize wins.
    int k_sent = k;
    if (r.faults.oversize) {
        k = k_sent = OVERSIZE_LIST_COUNT;
    } else if (r.faults.negative_count) {
        k = -1;
        k_sent = 0;
    }
    for (int i = 0; i < 13; i++) {
        w.put_i32(r.fields[i]);
    }
    w.put_i32(k);
    // The message has k before rank, while the script gives rank before k, hence fields[13] after
    // the k written above.
    w.put_i32(r.fields[13]);
    w.put_i32(m);
    for (int i = 0; i < k_sent; i++) {
        put_text(w, "class" + std::to_string(i), 68);
        w.put_i32(i + 1);
    }
    for (int j = 0; j < m; j++) {
        w.put_i32(j + 1);
    }
    return w.bytes;
}

// A counted list: the announced count and the entries sent follow the
// modes; oversize pads with generated entries up to its count.
template <typename T, typename Put>
std::vector<uint8_t> counted_list(int id, const ListReply<T> &list, int oversize_count, Put put_entry,
                                  const std::function<T(int)> &filler)
{
    // Works on a copy, because the script's own list must be the same for the next request.
    std::vector<T> entries = list.entries;
    int announced = (int)entries.size();
    if (list.faults.oversize) {
        // Filling starts after the scripted entries, so those stay at the front. Two scripted
        // files and a count of 300 give 298 fillers, numbered from 2. A list already longer than
        // the count gets no fillers and is sent whole.
        for (int i = (int)entries.size(); i < oversize_count; i++) {
            entries.push_back(filler(i));
        }
        announced = (int)entries.size();
    } else if (list.faults.negative_count) {
        // Only the announced number changes; the entries still follow it, unlike in pilot_reply,
        // where none are sent.
        announced = -1;
    }
    ByteWriter w;
    w.put_i32(id);
    w.put_i32(announced);
    for (const T &e : entries) {
        put_entry(w, e);
    }
    return w.bytes;
}

std::vector<uint8_t> file_list(int id, const ListReply<FileEntry> &list)
{
    // The entry type is spelled out because a lambda cannot be matched against
    // std::function<T(int)> by deduction; with T given, it converts.
    return counted_list<FileEntry>(
        id, list, OVERSIZE_LIST_COUNT,
        [](ByteWriter &w, const FileEntry &e) {
            put_text(w, e.name, 60);
            w.put_u32(e.crc);
        },
        [](int i) {
            FileEntry e;
            e.name = "extra" + std::to_string(i);
            e.crc = (uint32_t)i;
            return e;
        });
}

std::vector<uint8_t> ban_list(const ListReply<std::string> &list)
{
    // Each mask takes 16 bytes, so the oversize reply has 8 + 1100 * 16 = 17608. Filler 300 is
    // "10.1.44.": 300 / 256 is 1 and 300 % 256 is 44.
    return counted_list<std::string>(
        REPLY_BANLIST, list, OVERSIZE_BAN_COUNT, [](ByteWriter &w, const std::string &mask) { put_text(w, mask, 16); },
        [](int i) { return "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + "."; });
}

// Fixed layout of 228 bytes: id 0 at offset 0, the name in 65 bytes from 4, zeros up to 200,
// players as 16 bits with two zero bytes, type flags at 204, the address in 16 bytes from 208 and
// the port at 224. A changed field width must be made up for in the zeros, or the later fields
// move.
std::vector<uint8_t> server_record(const ServerEntry &e)
{
    ByteWriter w;
    w.put_i32(0);
    put_text(w, e.name, 65);
    w.put_zeros(200 - 69);
    w.put_i16(e.players);
    w.put_zeros(2);
    w.put_i32(e.type_flags);
    put_text(w, e.ip, 16);
    w.put_i32(e.port);
    return w.bytes;
}

ServerEntry generated_server(int i)
{
    ServerEntry e;
    e.name = "game" + std::to_string(i);
    e.ip = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    e.port = 7900 + i;
    e.players = i % 12;
    return e;
}

// The text is cut at 252 bytes, and one of exactly that length ends without a zero.
std::vector<uint8_t> wall_message(const std::string &text)
{
    ByteWriter w;
    w.put_i32(REPLY_WALL);
    put_text(w, text, WALL_BYTES - 4);
    return w.bytes;
}

// ---------------------------------------------------------------- server

// Times are kept in microseconds: a pause of 1 ms between pieces must be a
// whole millisecond, not the rest of the current one.
int64_t now_us()
{
    using namespace std::chrono;
    // The first call fixes time zero, which is why main calls this before anything slow. A steady
    // clock keeps delays and the time limit correct when the system time is set.
    static const steady_clock::time_point start = steady_clock::now();
    return duration_cast<microseconds>(steady_clock::now() - start).count();
}

const int64_t US_PER_MS = 1000;

// One message, or one close, waiting to go out. pos above 0 means that it has begun, and then
// nothing else may be sent on the connection until it is complete. A close has no bytes, so code
// that reads the id from bytes must handle it first.
struct Outgoing {
    int64_t ready_us = 0;
    std::vector<uint8_t> bytes;
    int chunk = 0;
    bool close = false;
    size_t pos = 0;
    int64_t next_write_us = 0;
};

// State of one client. in holds received bytes that do not make a full message yet. timed_done and
// recv_done run parallel to script_.timed and script_.after_recv, one flag per line. Once gone is
// set the descriptor is closed and must not be used; the object itself stays until main removes it
// at the end of the round.
struct Connection {
    int fd = -1;
    int number = 0;
    int64_t accepted_us = 0;
    std::vector<uint8_t> in;
    std::deque<Outgoing> out;
    std::vector<bool> timed_done;
    std::vector<bool> recv_done;
    bool want_write = false;  // the socket was full
    bool gone = false;
};

// Holds the script and what has been used of it. The position in the login, pilot, check and
// update lines is shared by all connections: if one client took the first login line, the next
// client to log in gets the second. Timed and after-recv lines start afresh for each connection.
class Server {
public:
    Server(Script script, FILE *record, std::string dump_dir)
        : script_(std::move(script)), record_(record), dump_dir_(std::move(dump_dir))
    {
    }

    // The attribute lets the compiler check the arguments. It counts the hidden this as argument
    // 1, so the format is 2 and the values start at 3.
    void log(const char *format, ...) __attribute__((format(printf, 2, 3)));

    void accept_all(int listen_fd);
    void read_from(Connection &c);
    void run_timed(Connection &c);
    // Writes what is due; a connection that ended is marked gone.
    void write_to(Connection &c);
    // When (microseconds) the connection next has something to do, -1
    // never; its output counts only while the socket takes more.
    int64_t next_due(const Connection &c) const;

    std::vector<std::unique_ptr<Connection>> connections;

private:
    void handle(Connection &c, int id, const std::vector<uint8_t> &message);
    void queue(Connection &c, std::vector<uint8_t> bytes, const Faults &faults, int64_t delay_ms);
    void queue_action(Connection &c, const Action &a);
    void queue_reply(Connection &c, int request_id, std::vector<uint8_t> bytes, const Faults &faults);
    std::vector<uint8_t> wrong_message(int request_id) const;
    void end(Connection &c, const char *kind);

    // Hands out the replies in script order and then repeats the last. With two lines the third
    // request has next = 2, and min(2, 1) picks index 1 again. Returns null when the script has no
    // such line. The empty check must come first, as size() - 1 would wrap around.
    template <typename T>
    const T *take(const std::vector<T> &replies, size_t &next)
    {
        if (replies.empty()) {
            return nullptr;
        }
        const T *r = &replies[std::min(next, replies.size() - 1)];
        next++;
        return r;
    }

    Script script_;
    FILE *record_;
    std::string dump_dir_;
    int next_number_ = 1;
    int dumps_ = 0;
    size_t next_login_ = 0, next_pilot_ = 0, next_check_ = 0, next_update_ = 0;
};

void Server::log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Whole milliseconds, rounded down. The flush below lets a test follow the file while the
    // server runs.
    fprintf(record_, "%lld ", (long long)(now_us() / US_PER_MS));
    vfprintf(record_, format, args);
    fputc('\n', record_);
    fflush(record_);
    va_end(args);
}

void Server::accept_all(int listen_fd)
{
    // Takes all waiting clients and ends when accept4 fails, normally because none is left. This
    // needs the listening socket to be non-blocking, otherwise the last call would hold up the
    // poll loop.
    for (;;) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        const int one = 1;
        // Without this the kernel may hold back a small piece while an earlier one is
        // unacknowledged and join it with the next, which would undo bytewise and split.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->number = next_number_++;
        c->accepted_us = now_us();
        c->timed_done.assign(script_.timed.size(), false);
        c->recv_done.assign(script_.after_recv.size(), false);
        log("connect %d", c->number);
        // Queues the on-connect actions right away, since their time is 0. They go out in the same
        // round, because main writes to all connections, new ones included, after accepting.
        run_timed(*c);
        connections.push_back(std::move(c));
    }
}

void Server::end(Connection &c, const char *kind)
{
    // The flag makes the log line and the close happen once. Closing the number a second time
    // could hit another client, as the kernel reuses descriptors.
    if (!c.gone) {
        log("%s %d", kind, c.number);
        close(c.fd);
        c.gone = true;
    }
}

void Server::read_from(Connection &c)
{
    uint8_t buffer[65536];
    const ssize_t got = recv(c.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    // Nothing to read just now, so the connection stays. Zero bytes, meaning the client closed,
    // and other errors both end it below, and a partly received message is dropped with it.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (got <= 0) {
        end(c, "close");
        return;
    }
    c.in.insert(c.in.end(), buffer, buffer + got);
    // One read may hold several messages or part of one. With 20 bytes, a 12-byte server list
    // request and an 8-byte ping are handled in turn; 100 bytes of a 212-byte heartbeat wait in
    // c.in until a later read brings the rest.
    while (!c.gone && c.in.size() >= 4) {
        const int id = get_i32(c.in.data());
        const auto known = CLIENT_SIZES.find(id);
        if (known == CLIENT_SIZES.end()) {
            log("fail unknown-id %d", id);
            // Without a size the start of the next message cannot be found, so all buffered bytes
            // go, even if valid messages follow. The connection stays open, and the next read is
            // taken as starting at an id.
            c.in.clear();
            return;
        }
        const size_t size = (size_t)known->second;
        if (c.in.size() < size) {
            return;
        }
        const std::vector<uint8_t> message(c.in.begin(), c.in.begin() + (long)size);
        c.in.erase(c.in.begin(), c.in.begin() + (long)size);
        std::string hex;
        hex.reserve(size * 2);
        static const char DIGITS[] = "0123456789abcdef";
        for (uint8_t b : message) {
            hex += DIGITS[b >> 4];
            hex += DIGITS[b & 15];
        }
        log("recv %d %d %d %s", c.number, id, (int)size, hex.c_str());
        handle(c, id, message);
    }
}

// Puts a message in the queue, ready delay_ms from now. Nothing is sent here; write_to does that
// later in the main loop. Of the modes only chunk is read, so a caller that wants the scripted
// delay has to pass it.
void Server::queue(Connection &c, std::vector<uint8_t> bytes, const Faults &faults, int64_t delay_ms)
{
    Outgoing o;
    o.ready_us = now_us() + delay_ms * US_PER_MS;
    o.bytes = std::move(bytes);
    o.chunk = faults.chunk;
    c.out.push_back(std::move(o));
}

// Actions are ready at once, so the delay mode has no effect on them, while chunk does. The close
// goes through the same queue as the messages: a wall line followed by a close line sends the
// whole text before the connection ends.
void Server::queue_action(Connection &c, const Action &a)
{
    switch (a.kind) {
    case Action::PING:
        queue(c, small_message(REPLY_PING, a.value), a.faults, 0);
        break;
    case Action::WALL:
        queue(c, wall_message(a.text), a.faults, 0);
        break;
    case Action::GARBAGE:
        queue(c, small_message(a.value, 0), a.faults, 0);
        break;
    case Action::CLOSE: {
        Outgoing o;
        o.ready_us = now_us();
        o.close = true;
        c.out.push_back(std::move(o));
        break;
    }
    }
}

// A message of another kind than the awaited reply, of the same shape: an
// 8-byte reply before a fixed-size one, a whole counted list before a list.
std::vector<uint8_t> Server::wrong_message(int request_id) const
{
    // The result is used without a test for the end of the map, so this may be called only for a
    // request id that has a wrong-first line. queue_reply checks that.
    const auto chosen = script_.wrong_first.find(request_id);
    if (chosen->second != 0) {
        return small_message(chosen->second, 0);
    }
    ListReply<FileEntry> one;
    FileEntry e;
    e.name = "wrong";
    e.crc = 1;
    one.entries.push_back(e);
    switch (request_id) {
    case ID_LOGIN:
    case ID_PILOT_UPDATE:
        return small_message(REPLY_MISSION_CHECK, 1);
    case ID_MISSION_CHECK:
        return small_message(REPLY_PILOT_UPDATE, 1);
    case ID_GET_MISSIONS:
        return file_list(REPLY_TABLE_LIST, one);
    default:
        return file_list(REPLY_MISSION_LIST, one);
    }
}

// Both messages get the same modes and delay. The wrong one is queued first and is ready no later
// than the real one, so it also goes out first.
void Server::queue_reply(Connection &c, int request_id, std::vector<uint8_t> bytes, const Faults &faults)
{
    if (script_.wrong_first.count(request_id)) {
        queue(c, wrong_message(request_id), faults, faults.delay_ms);
    }
    queue(c, std::move(bytes), faults, faults.delay_ms);
}

void Server::handle(Connection &c, int id, const std::vector<uint8_t> &message)
{
    // A silenced request does not use up a script line of its kind. The after-recv loop at the end
    // still runs for it, so a script can suppress a reply and send something else in its place.
    if (!script_.no_reply.count(id)) {
        switch (id) {
        case ID_GET_SERVER_LIST: {
            const Faults &f = script_.servers.faults;
            std::vector<ServerEntry> list = script_.servers.entries;
            // Generated records are appended to a copy when the request comes, after the scripted
            // ones.
            for (int i = 0; i < f.generated_servers; i++) {
                list.push_back(generated_server(i));
            }
            ServerEntry term;
            term.name = "TERM";
            // The list ends with a TERM record whose players are 0. In term-nonzero mode one with
            // players = 1 is put before it, so the client receives both in that order.
            if (f.term_nonzero) {
                term.players = 1;
                list.push_back(term);
                term.players = 0;
            }
            list.push_back(term);
            for (const ServerEntry &e : list) {
                // Each record is a message of its own, with its own line in the record file. They
                // bypass queue_reply, so a wrong-first line has no effect on this request.
                queue(c, server_record(e), f, f.delay_ms);
            }
            break;
        }
        case ID_LOGIN:
            if (const LoginReply *r = take(script_.logins, next_login_)) {
                queue_reply(c, id, login_reply(*r), r->faults);
            } else {
                log("fail unscripted %d", id);
            }
            break;
        case ID_GET_MISSIONS:
            queue_reply(c, id, file_list(REPLY_MISSION_LIST, script_.missions), script_.missions.faults);
            break;
        case ID_GET_TABLES:
            queue_reply(c, id, file_list(REPLY_TABLE_LIST, script_.tables), script_.tables.faults);
            break;
        case ID_PING:
            if (script_.pong) {
                // Returns the value that came with the ping. Reading at offset 4 is within bounds
                // because read_from passes on a ping only with all its 8 bytes.
                queue_reply(c, id, small_message(REPLY_PONG, get_i32(&message[4])), script_.pong_faults);
            }
            break;
        case ID_MISSION_CHECK:
            if (const ValueReply *r = take(script_.checks, next_check_)) {
                queue_reply(c, id, small_message(REPLY_MISSION_CHECK, r->value), r->faults);
            } else {
                log("fail unscripted %d", id);
            }
            break;
        case ID_GET_BANLIST:
            queue_reply(c, id, ban_list(script_.bans), script_.bans.faults);
            break;
        case ID_PILOT_UPDATE:
            if (const ValueReply *r = take(script_.updates, next_update_)) {
                queue_reply(c, id, small_message(REPLY_PILOT_UPDATE, r->value), r->faults);
            } else {
                log("fail unscripted %d", id);
            }
            break;
        case ID_GET_PILOT:
            if (const PilotReply *r = take(script_.pilots, next_pilot_)) {
                queue_reply(c, id, pilot_reply(*r), r->faults);
            } else {
                log("fail unscripted %d", id);
            }
            break;
        default:  // heartbeat and pong: nothing to answer
            break;
        }
    }
    // Runs after the reply is queued, so an undelayed reply goes out before the action. A delayed
    // one does not: with delay 200 and a close on the same id, the close is ready first and the
    // reply is lost.
    for (size_t i = 0; i < script_.after_recv.size(); i++) {
        if (script_.after_recv[i].id == id && !c.recv_done[i]) {
            c.recv_done[i] = true;
            queue_action(c, script_.after_recv[i].action);
        }
    }
}

// Queues each timed action once, when the connection is old enough. If several have come due since
// the last call they are queued in script order, not by their times.
void Server::run_timed(Connection &c)
{
    const int64_t age_us = now_us() - c.accepted_us;
    for (size_t i = 0; i < script_.timed.size(); i++) {
        if (!c.timed_done[i] && age_us >= script_.timed[i].at_ms * US_PER_MS) {
            c.timed_done[i] = true;
            queue_action(c, script_.timed[i].action);
        }
    }
}

// The message to write now: the one begun, else the earliest ready one
// (queue order among equals).
Outgoing *current(Connection &c, int64_t now)
{
    Outgoing *best = nullptr;
    for (Outgoing &o : c.out) {
        // A begun message goes first even while it waits between pieces; switching to another
        // would mix their bytes in the stream.
        if (o.pos > 0) {
            return &o;
        }
        // The strict comparison keeps the first of several with equal times, which preserves queue
        // order. A reply delayed to a later time does not hold up one that is ready now.
        if (o.ready_us <= now && (!best || o.ready_us < best->ready_us)) {
            best = &o;
        }
    }
    return best;
}

void Server::write_to(Connection &c)
{
    // Sends until nothing is due, the socket is full, a pause between pieces applies or the
    // connection ends. The message is chosen anew on each turn, since finishing one removes it
    // from the queue and makes the old pointer invalid.
    for (;;) {
        const int64_t now = now_us();
        Outgoing *o = current(c, now);
        if (!o || o->next_write_us > now) {
            return;
        }
        if (o->close) {
            // Anything still queued, such as a reply with a longer delay, is dropped with the
            // connection.
            end(c, "shut");
            return;
        }
        size_t n = o->bytes.size() - o->pos;
        // With split 100 a record of 228 bytes goes out as 100, 100 and 28.
        if (o->chunk > 0 && (size_t)o->chunk < n) {
            n = (size_t)o->chunk;
        }
        // MSG_NOSIGNAL turns a write to a connection the client has closed into an error code;
        // without it the SIGPIPE signal would end the whole server.
        const ssize_t sent = send(c.fd, o->bytes.data() + o->pos, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Makes main poll for POLLOUT and makes next_due leave the output aside until a
                // send succeeds again.
                c.want_write = true;
            } else if (errno != EINTR) {
                log("fail write %d: %s", c.number, strerror(errno));
                end(c, "close");
            }
            return;
        }
        c.want_write = false;
        // The kernel may take fewer bytes than offered, so the position moves by what was really
        // sent and the rest follows on a later turn.
        o->pos += (size_t)sent;
        if (o->pos < o->bytes.size()) {
            if (o->chunk > 0) {
                // A pause between pieces, so that each arrives in a read of its own.
                o->next_write_us = now_us() + US_PER_MS;
            }
            continue;
        }
        // The bytes are complete here and start with an id, as closes were dealt with above. The
        // send line therefore marks the moment the last byte was given to the kernel, not when the
        // message was queued.
        const int id = get_i32(o->bytes.data());
        log("send %d %d %d", c.number, id, (int)o->bytes.size());
        if (!dump_dir_.empty()) {
            char name[64];
            // The counter runs over all connections, so file names sort in the order messages were
            // completed: the first, if a login reply, is 0001-5.bin.
            snprintf(name, sizeof(name), "/%04d-%d.bin", ++dumps_, id);
            tool_write_file(dump_dir_ + name, o->bytes);
        }
        // The finished message need not be at the front, since an earlier one may still be waiting
        // for its delay. It is found by address.
        for (auto it = c.out.begin(); it != c.out.end(); ++it) {
            if (&*it == o) {
                c.out.erase(it);
                break;
            }
        }
    }
}

// Must agree with write_to about what can be sent. A time reported too early makes the main loop
// spin, one reported too late delays the message. The result may lie in the past, which main turns
// into no wait at all.
int64_t Server::next_due(const Connection &c) const
{
    int64_t due = -1;
    auto consider = [&](int64_t at) {
        if (due < 0 || at < due) {
            due = at;
        }
    };
    // A message begun is finished before any other starts.
    const Outgoing *begun = nullptr;
    for (const Outgoing &o : c.out) {
        if (o.pos > 0) {
            begun = &o;
        }
    }
    // The queued times have usually passed already, so counting them would make ppoll return at
    // once over and over while the socket is full. Timed actions below still count.
    if (c.want_write) {
        // Nothing until poll says the socket takes more.
    } else if (begun) {
        consider(begun->next_write_us);
    } else {
        for (const Outgoing &o : c.out) {
            consider(o.ready_us);
        }
    }
    for (size_t i = 0; i < script_.timed.size(); i++) {
        if (!c.timed_done[i]) {
            consider(c.accepted_us + script_.timed[i].at_ms * US_PER_MS);
        }
    }
    return due;
}

sockaddr_in parse_listen(const std::string &text)
{
    sockaddr_in at;
    memset(&at, 0, sizeof(at));
    at.sin_family = AF_INET;
    // The last colon separates the port, so whatever stands before it must pass as an address
    // below.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        tool_fail("%s has no port", text.c_str());
    }
    const std::string host = text.substr(0, colon);
    char *end = nullptr;
    const long port = strtol(text.c_str() + colon + 1, &end, 10);
    if (colon + 1 == text.size() || *end != '\0' || port < 0 || port > 65535) {
        tool_fail("%s has no valid port", text.c_str());
    }
    if (!inet_aton(host.c_str(), &at.sin_addr)) {
        tool_fail("%s is not a dotted address", host.c_str());
    }
    if ((ntohl(at.sin_addr.s_addr) >> 24) != 127) {
        tool_fail("refusing to listen on %s: loopback addresses (127.0.0.0/8) only", host.c_str());
    }
    at.sin_port = htons((uint16_t)port);
    return at;
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "tracker_server";
    // Starts the clock, so that record times and the time limit count from here.
    now_us();
    std::string listen_text, script_path, record_path, port_file, dump_dir;
    double time_limit_s = 120.0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto next = [&]() { return tool_option_value(argc, argv, i); };
        if (arg == "--listen") {
            listen_text = next();
        } else if (arg == "--script") {
            script_path = next();
        } else if (arg == "--record") {
            record_path = next();
        } else if (arg == "--port-file") {
            port_file = next();
        } else if (arg == "--time-limit") {
            time_limit_s = atof(next().c_str());
        } else if (arg == "--dump-replies") {
            dump_dir = next();
        } else {
            tool_fail("unknown argument %s", arg.c_str());
        }
    }
    if (listen_text.empty() || script_path.empty() || record_path.empty()) {
        tool_fail("usage: tracker_server --listen 127.0.0.1:PORT --script FILE --record FILE [--port-file FILE] "
                  "[--time-limit SECONDS] [--dump-replies DIR]");
    }
    // Written as a negation so that a NaN fails too, as it compares false with everything. Text
    // that is not a number comes out of atof as 0 and is also refused.
    if (!(time_limit_s > 0.0)) {
        tool_fail("the time limit must be above 0");
    }
    // The address and the script are checked before the record or port file is created, so a port
    // file written by this run means that the script was accepted.
    const sockaddr_in at = parse_listen(listen_text);
    Script script = read_script(script_path);
    if (!dump_dir.empty()) {
        mkdir(dump_dir.c_str(), 0755);
    }
    FILE *record = fopen(record_path.c_str(), "w");
    if (!record) {
        tool_fail("cannot create '%s': %s", record_path.c_str(), strerror(errno));
    }

    const int listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets a test restart the server on a fixed port while connections of the previous run are
    // still in TIME_WAIT.
    setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (listen_fd < 0 || bind(listen_fd, (const sockaddr *)&at, sizeof(at)) != 0 || listen(listen_fd, 16) != 0) {
        tool_fail("cannot listen on %s: %s", listen_text.c_str(), strerror(errno));
    }
    sockaddr_in bound;
    socklen_t bound_len = sizeof(bound);
    // When port 0 was asked for, this is where the chosen port becomes known.
    getsockname(listen_fd, (sockaddr *)&bound, &bound_len);
    if (!port_file.empty()) {
        // A program waiting for the port file finds either nothing from this run or the complete
        // number, as rename replaces the name in one step. The socket already listens, so it can
        // connect at once.
        const std::string temp = port_file + ".tmp";
        tool_write_text(temp, std::to_string(ntohs(bound.sin_port)) + "\n");
        if (rename(temp.c_str(), port_file.c_str()) != 0) {
            tool_fail("cannot write '%s': %s", port_file.c_str(), strerror(errno));
        }
    }

    Server server(std::move(script), record, dump_dir);
    const int64_t end_us = (int64_t)(time_limit_s * 1e6);
    std::vector<pollfd> fds;
    // One round waits, accepts, reads, queues what is due, writes and removes ended connections.
    // The order lets a request that has just arrived be answered in the same round.
    while (now_us() < end_us) {
        fds.clear();
        fds.push_back({listen_fd, POLLIN, 0});
        // Sleeps for a second at most, less when the time limit or something due on a connection
        // comes sooner.
        int64_t wait_us = std::min<int64_t>(end_us - now_us(), 1000 * US_PER_MS);
        for (const auto &c : server.connections) {
            // Connection i is at fds[i + 1], after the listening socket. The reading loop depends
            // on this, so nothing may be removed from connections in between. POLLOUT is asked for
            // only after a full socket, because a socket with room would otherwise wake the loop
            // all the time.
            fds.push_back({c->fd, (short)(POLLIN | (c->want_write ? POLLOUT : 0)), 0});
            const int64_t due = server.next_due(*c);
            if (due >= 0) {
                wait_us = std::min(wait_us, due - now_us());
            }
        }
        // Something overdue gives a negative wait, which ppoll would reject as invalid.
        wait_us = std::max<int64_t>(wait_us, 0);
        // ppoll takes nanoseconds, so short pauses between pieces are not rounded to whole
        // milliseconds: 1500 microseconds become 0 s and 1500000 ns.
        const timespec wait = {(time_t)(wait_us / 1000000), (long)(wait_us % 1000000) * 1000};
        ppoll(fds.data(), fds.size(), &wait, nullptr);
        if (fds[0].revents & POLLIN) {
            server.accept_all(listen_fd);
        }
        // Bounded by fds, not by connections: clients accepted just above are at the end of
        // connections and have no entry in fds for this round.
        for (size_t i = 1; i < fds.size(); i++) {
            Connection &c = *server.connections[i - 1];
            // Hang-up and error are also passed to read_from, where recv reports them and the
            // connection is ended and logged in one place.
            if (!c.gone && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                server.read_from(c);
            }
        }
        for (auto &c : server.connections) {
            if (!c->gone) {
                // Before write_to, so that an action due now is sent in this round.
                server.run_timed(*c);
            }
            if (!c->gone) {
                server.write_to(*c);
            }
        }
        // Removal waits until the loops that use positions are done. The index stays put after an
        // erase, because the next connection has moved into that place.
        for (size_t i = 0; i < server.connections.size();) {
            if (server.connections[i]->gone) {
                server.connections.erase(server.connections.begin() + (long)i);
            } else {
                i++;
            }
        }
    }
    // Clients still connected at the time limit are closed directly, without a shut line in the
    // record.
    for (auto &c : server.connections) {
        close(c->fd);
    }
    close(listen_fd);
    fclose(record);
    return 0;
}
