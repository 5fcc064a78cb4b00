// Network options: "multi.cfg" read from the data folder of a temporary
// game root, on a client and on a standalone server; the port rule from the
// command line and the settings file up to the port the socket layer binds;
// and the options packet (0x28) from its senders through the receive walk,
// with who may change the netgame, the effects of each sub-code, the bytes
// each consumes and the packets dropped for lengths past their fields.

#include "network/multi_options.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/net_clock.h"
#include "network/tsnet_internal.h"
#include "osapi/osregistry.h"
#include "osapi/osutil.h"
#include "playerman/player.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_transport.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The settings file's folder does not exist yet in a fresh home.
void make_settings_folder()
{
    // The path comes back as memory this function owns, so it is released with mem_free once the
    // folders are made. A null path skips both steps.
    if (char *path = settings_file_path()) {
        make_dirs_for_path(path);
        mem_free(path);
    }
}

using testutil::FakeNetClock;
using testutil::NetworkRecorder;
using testutil::SavedNetState;
using testutil::ScopedNetLog;
using Bytes = std::vector<ubyte>;

// A game root with "multi.cfg" (or none) in its data folder, the settings
// file of its home, and the command-line values the options read; all put
// back afterwards.
class NetworkOptions : public ::testing::Test {
protected:
    // Stores the three command-line globals before it changes them, since TearDown puts them back
    // from these copies. A port of -1 stands for "-port not given", so a test that sets nothing
    // gets the port from the settings file or the default.
    void SetUp() override
    {
        saved_standalone_ = Cmdline_standalone;
        saved_port_ = Cmdline_port;
        saved_multilog_ = Cmdline_multilog;
        Cmdline_standalone = 0;
        Cmdline_port = -1;
        Cmdline_multilog = 0;
        log_.reset(new ScopedNetLog());
    }
    // Releases the log first, while the test's command-line values still stand, and then restores
    // those values.
    void TearDown() override
    {
        log_.reset();
        Cmdline_standalone = saved_standalone_;
        Cmdline_port = saved_port_;
        Cmdline_multilog = saved_multilog_;
    }

    // Writes "multi.cfg" and restarts the file layer so that it sees it.
    void write_cfg(const std::string &text)
    {
        // The order matters: the path is built from the file layer as it stands, the text is
        // written, and only then is the layer shut down and started again on the same game root.
        // Without the restart, a file written after start-up might not be seen.
        char path[CF_MAX_PATH_LENGTH];
        cf_build_path(path, sizeof(path), CF_TYPE_DATA, "multi.cfg");
        testutil::write_file(path, text);
        cfile_exit();
        const std::string exe = log_->game_root() + "/cv2.exe";
        // A fatal assertion returns from this helper only, not from the test that called it.
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
    }
    // The standalone flag has to be set before the parse, because the reader skips several keys on
    // a client. Each call replaces the whole file, so nothing from an earlier text remains in it.
    void read(const std::string &text, bool standalone)
    {
        write_cfg(text);
        Cmdline_standalone = standalone ? 1 : 0;
        multi_options_read_config();
    }

    // Declared before the log, so it is built first and destroyed last: the saved network state
    // goes back only after the log is gone.
    SavedNetState net_;
    std::unique_ptr<ScopedNetLog> log_;

private:
    int saved_standalone_ = 0;
    int saved_port_ = -1;
    int saved_multilog_ = 0;
};

// The uneven spacing is deliberate: a tab after one key, blanks at the end of a value, an
// upper-case key, an empty line, a line of blanks and an unknown key. The tests expect the keys
// around them to be read as usual. The two tests that use this text expect different results from
// the keys after "+tqo".
const char *const Every_key =
    "+user_server users.example.net\n"
    "+game_server\tgames.example.net  \n"
    "+CHAT_SERVER chat.example.net\n"
    "+rank_url http://rank.example.net/ranks\n"
    "+create_url http://rank.example.net/create\n"
    "+verify_url http://rank.example.net/verify\n"
    "+banner_url http://rank.example.net/banner\n"
    "+datarate 28800\n"
    "+http_proxy proxy.example.net:3128\n"
    "\n"
    "+no_such_key 5\n"
    "   \n"
    "+tqo anything\n"
    "+name Evening Practice\n"
    "+no_voice\n"
    "+max_players 6\n"
    "+ban Someone\n"
    "+passwd s3cr3t-word\n"
    "+med_update\n";

// With the standalone flag set, each value checked here comes from its key, apart from the
// protocol, which has no key in the text. The proxy value is split at its colon:
// "proxy.example.net:3128" gives the host and the number 3128. The server name keeps its inner
// space, so the value is the rest of the line and not one word.
TEST_F(NetworkOptions, EveryKeyOnAStandaloneServer)
{
    read(Every_key, true);
    const network_options &n = network_settings;
    EXPECT_EQ(n.protocol, NET_TCP);
    EXPECT_STREQ(n.user_server, "users.example.net");
    EXPECT_STREQ(n.game_server, "games.example.net");
    EXPECT_STREQ(n.chat_server, "chat.example.net");
    EXPECT_STREQ(n.rank_url, "http://rank.example.net/ranks");
    EXPECT_STREQ(n.create_url, "http://rank.example.net/create");
    EXPECT_STREQ(n.verify_url, "http://rank.example.net/verify");
    EXPECT_STREQ(n.banner_url, "http://rank.example.net/banner");
    EXPECT_EQ(n.datarate, 28800);
    EXPECT_STREQ(n.http_proxy, "proxy.example.net");
    EXPECT_EQ(n.http_proxy_port, 3128);
    EXPECT_STREQ(n.server_name, "Evening Practice");
    EXPECT_EQ(n.voice, 0);
    EXPECT_EQ(n.max_players, 6);
    EXPECT_STREQ(n.server_password, "s3cr3t-word");
    EXPECT_EQ(n.obj_update_level, 1);
    // The password is a secret: the start-up writes it nowhere.
    EXPECT_EQ(log_->contents().find("s3cr3t"), std::string::npos);
}

// The same text as in the test before, now read as a client. The shared keys still apply, while
// name, voice, player limit, password and update level keep their defaults: "", 1, -1, "" and 2.
TEST_F(NetworkOptions, StandaloneOnlyKeysAreIgnoredOnAClient)
{
    read(Every_key, false);
    const network_options &n = network_settings;
    EXPECT_STREQ(n.user_server, "users.example.net");
    EXPECT_EQ(n.datarate, 28800);
    EXPECT_STREQ(n.http_proxy, "proxy.example.net");
    EXPECT_STREQ(n.server_name, "");
    EXPECT_EQ(n.voice, 1);
    EXPECT_EQ(n.max_players, -1);
    EXPECT_STREQ(n.server_password, "");
    EXPECT_EQ(n.obj_update_level, 2);
}

// A value outside its range falls back to the default and is not moved to the nearest limit: a
// data rate of 3999 gives 11000, not 4000, and 13 players give -1, not 12. Text that is no number
// counts as out of range too. Of two update keys the later one wins, so med followed by low gives
// 0.
TEST_F(NetworkOptions, RangesAtAndBeyondTheirLimits)
{
    struct Case {
        const char *line;
        int datarate;
        int max_players;
        int update_level;
    } cases[] = {
        {"+datarate 4000", 4000, -1, 2},     {"+datarate 3999", 11000, -1, 2},
        {"+datarate -5", 11000, -1, 2},      {"+datarate lots", 11000, -1, 2},
        {"+max_players 1", 11000, 1, 2},     {"+max_players 12", 11000, 12, 2},
        {"+max_players 13", 11000, -1, 2},   {"+max_players 0", 11000, -1, 2},
        {"+low_update", 11000, -1, 0},       {"+high_update", 11000, -1, 2},
        {"+lan_update", 11000, -1, 3},       {"+med_update\n+low_update", 11000, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Read as a standalone server, because a client would ignore the player limit and the
        // update keys. Each case depends on the reader setting its defaults afresh, or the value
        // of the case before would show through.
        read(std::string(c.line) + "\n", true);
        EXPECT_EQ(network_settings.datarate, c.datarate);
        EXPECT_EQ(network_settings.max_players, c.max_players);
        EXPECT_EQ(network_settings.obj_update_level, c.update_level);
    }
}

// Each long value is expected to keep its first characters, one fewer than the size of its field,
// which leaves room for the terminating zero.
TEST_F(NetworkOptions, LongValuesAreCutToTheirFields)
{
    const std::string server(300, 's');
    const std::string name(40, 'n');
    const std::string password(20, 'p');
    // A line past 511 characters: its rest is read as a line of its own,
    // which names no key; the next line still counts.
    const std::string url = "+rank_url " + std::string(600, 'u') + "\n";
    // The key and its blank take 10 characters, so the first 511 characters of the long line hold
    // 501 of the 600 letters. The other 99 arrive as a separate line that starts with no known
    // key. The data rate after it shows that reading goes on.
    read("+user_server " + server + "\n+name " + name + "\n+passwd " + password + "\n" + url +
             "+datarate 9000\n",
         true);
    EXPECT_EQ(std::string(network_settings.user_server), server.substr(0, MULTI_OPTIONS_STRING_LEN - 1));
    EXPECT_EQ(std::string(network_settings.server_name), name.substr(0, MULTI_OPTIONS_NAME_LEN - 1));
    EXPECT_EQ(std::string(network_settings.server_password), password.substr(0, MULTI_OPTIONS_PASSWD_LEN - 1));
    EXPECT_EQ(std::string(network_settings.rank_url), std::string(MULTI_OPTIONS_STRING_LEN - 1, 'u'));
    EXPECT_EQ(network_settings.datarate, 9000);
}

// The second line replaces the first even though it has no port. Host and port are cleared
// together, so the 8080 of the first line must not survive next to an empty host.
TEST_F(NetworkOptions, AProxyWithoutAPortClearsTheHost)
{
    read("+http_proxy proxy.example.net:8080\n+http_proxy proxy-only\n", false);
    EXPECT_STREQ(network_settings.http_proxy, "");
    EXPECT_EQ(network_settings.http_proxy_port, 0);
}

TEST_F(NetworkOptions, AMissingFileLeavesTheDefaults)
{
    // Fills the settings with a byte pattern that is no default, so a field the reader forgot to
    // set would fail its check below. No "multi.cfg" is written in this test, so what is found
    // afterwards comes from the defaults and the command line.
    std::memset(static_cast<void *>(&network_settings), 0x33, sizeof(network_settings));
    Cmdline_multilog = 1;
    multi_options_read_config();
    const network_options &n = network_settings;
    EXPECT_EQ(n.protocol, NET_TCP);
    EXPECT_EQ(n.port, TSNET_DEFAULT_PORT);
    EXPECT_EQ(n.multilog, 1);
    EXPECT_EQ(n.datarate, 11000);
    EXPECT_EQ(n.max_players, -1);
    EXPECT_EQ(n.obj_update_level, 2);
    EXPECT_EQ(n.voice, 1);
    EXPECT_STREQ(n.user_server, "");
    EXPECT_STREQ(n.server_password, "");
    EXPECT_STREQ(n.server_name, "");
}

// The bundled "multi.cfg" changes nothing; with its examples switched on,
// each is a key that takes effect.
TEST_F(NetworkOptions, TheBundledFileSetsNothingAndItsExamplesAreKeys)
{
    const std::string bundled = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/multi.cfg");
    ASSERT_FALSE(bundled.empty());
    Cmdline_standalone = 1;
    // Read before any "multi.cfg" is in the game root, so this gives the plain defaults. The
    // standalone flag is already set, so both reads run in the same mode and differ by the file
    // alone.
    multi_options_read_config();
    const network_options defaults = network_settings;
    read(bundled, true);
    // Compares the whole structure byte by byte, so even a change behind the end of a short string
    // would show.
    EXPECT_EQ(std::memcmp(&defaults, &network_settings, sizeof(defaults)), 0);

    std::string examples;
    size_t at = 0;
    while (at < bundled.size()) {
        size_t end = bundled.find('\n', at);
        // The last line may lack a newline. Its end is then the end of the text, and the step to
        // end + 1 finishes the loop.
        if (end == std::string::npos) {
            end = bundled.size();
        }
        const std::string line = bundled.substr(at, end - at);
        // An example is a line that starts with "# +". Cutting two characters leaves the key in
        // place: "# +datarate 28800" becomes "+datarate 28800". Ordinary remarks have no plus sign
        // there and are left out.
        if (line.compare(0, 3, "# +") == 0) {
            examples += line.substr(2) + "\n";
        }
        at = end + 1;
    }
    read(examples, true);
    const network_options &n = network_settings;
    EXPECT_STREQ(n.user_server, "users.example.net");
    EXPECT_STREQ(n.game_server, "games.example.net");
    EXPECT_STREQ(n.chat_server, "chat.example.net");
    EXPECT_STREQ(n.banner_url, "http://ranks.example.net/banner");
    EXPECT_EQ(n.datarate, 28800);
    EXPECT_STREQ(n.http_proxy, "proxy.example.net");
    EXPECT_EQ(n.http_proxy_port, 3128);
    EXPECT_STREQ(n.server_name, "Evening Practice");
    EXPECT_STREQ(n.server_password, "secret");
    EXPECT_EQ(n.max_players, 8);
    EXPECT_EQ(n.voice, 0);
    // The last update key read stands.
    EXPECT_EQ(n.obj_update_level, 3);
}

// The bound port of the socket layer's game socket.
int bound_port(const tsnet_endpoint *ep)
{
    sockaddr_in local = {};
    socklen_t len = sizeof(local);
    // Returns -1 when there is no socket or its address cannot be read, which no expected port
    // equals. The kernel reports the port in network byte order, hence the conversion below.
    if (ep->socket_fd < 0 || getsockname(ep->socket_fd, (sockaddr *)&local, &len) != 0) {
        return -1;
    }
    return ntohs(local.sin_port);
}

// Follows the port through two stages: the choice made by multi_options_read_config, checked in
// network_settings.port, and the port the endpoint ends up with. The option wins over the setting,
// and the setting wins over the default.
TEST_F(NetworkOptions, PortRuleEndsInThePortTheSocketLayerBinds)
{
    const int free_port = testutil::free_udp_port();
    const int other_port = testutil::free_udp_port();
    // The socket layer replaces ports below 1024 by its default, so a lower free port could not
    // give the expected results.
    ASSERT_GE(free_port, 1024);
    struct Case {
        const char *what;
        int option;       // "-port", -1 not given
        // Wider than 32 bits so that -1 can mean "not set" beside each possible unsigned value.
        // Only the low 16 bits count: 65536 + 5000 gives port 5000, and 65536 alone gives 0, which
        // leads to the default.
        long long force;  // ForcePort, -1 not set
        int expected;
        // False where the default port is used, since another process may hold it; for those cases
        // only the chosen number is checked, not the binding.
        bool bind_check;  // the port is one the kernel had free
    } cases[] = {
        {"the option", free_port, -1, free_port, true},
        {"the option over the setting", free_port, other_port, free_port, true},
        {"the setting", -1, other_port, other_port, true},
        {"the setting's low 16 bits", -1, 65536LL + other_port, other_port, true},
        {"a setting with low bits zero", -1, 65536, TSNET_DEFAULT_PORT, false},
        {"a setting of 0", -1, 0, TSNET_DEFAULT_PORT, false},
        {"neither", -1, -1, TSNET_DEFAULT_PORT, false},
        // The option's 0 stands; the socket layer then takes 7808.
        {"the option 0", 0, other_port, 0, false},
    };
    FakeNetClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home for each case, so that a ForcePort written by one case is not found by the
        // next. The new home has no settings folder yet, so that is made first.
        testutil::ScopedHome home;
        make_settings_folder();
        if (c.force >= 0) {
            ASSERT_NE(settings_write_uint(nullptr, "ForcePort", (uint)c.force), 0);
        }
        Cmdline_port = c.option;
        multi_options_read_config();
        EXPECT_EQ(network_settings.port, c.expected);

        // Each case gets its own endpoint, selected before tsnet_init so that the call works on
        // it. The clock is declared outside the loop and so outlives every endpoint that points to
        // it.
        tsnet_endpoint *ep = tsnet_endpoint_create();
        ep->clock = &clock;
        tsnet_endpoint *old = tsnet_select(ep);
        tsnet_init(network_settings.protocol, network_settings.port);
        // The socket layer's own range check: 1024 to 65534 is kept, and anything else becomes the
        // default. That is why the option 0 appears as 0 in the settings but as the default port
        // in the endpoint.
        const int in_layer = c.expected >= 1024 && c.expected <= 65534 ? c.expected : TSNET_DEFAULT_PORT;
        EXPECT_EQ(ep->port, in_layer);
        if (c.bind_check) {
            EXPECT_EQ(ep->network_status, NETWORK_STATUS_RUNNING);
            EXPECT_EQ(bound_port(ep), c.expected);
        }
        // The shutdown takes no endpoint and so must come while this case's endpoint is still
        // selected. The old one is selected again before the endpoint is destroyed, so the
        // selection never points to a deleted object.
        tsnet_shutdown();
        tsnet_select(old);
        tsnet_endpoint_destroy(ep);
    }
}

TEST_F(NetworkOptions, LocalOptionsAndHostOptionsComeFromThePilot)
{
    // The pilot lives on this test's stack, so the global Player must point elsewhere again before
    // the test ends.
    player pilot = player();
    player *saved = Player;
    Player = &pilot;
    testutil::ScopedHome home;
    make_settings_folder();
    ASSERT_NE(settings_write_string(SETTINGS_TRACKER_SECTION, "SquadName", "Night Owls"), 0);
    pilot.multi_local_options[0] = 0x15;
    pilot.multi_local_options[1] = 3;
    // The defaults go in first and two fields are changed after them. The check for endgame_set 3
    // below thus shows that an untouched default is carried over together with the changed values.
    multi_options_set_netgame_defaults(&pilot.multi_host_options);
    pilot.multi_host_options.kill_limit = 25;
    pilot.multi_host_options.squad_set = 0;

    net_player entry;
    multi_options_fill_local(&entry.local_options, &entry);
    EXPECT_EQ(entry.local_options.flags, 0x15u);
    EXPECT_EQ(entry.local_options.obj_update_level, 3);
    EXPECT_STREQ(entry.squad_name, "Night Owls");
    // Null arguments must be accepted without a crash; the same goes for the load with a null
    // pointer further down.
    multi_options_fill_local(nullptr, nullptr);

    multi_server_options options;
    multi_options_load_player_netgame(&options);
    EXPECT_EQ(options.kill_limit, 25);
    EXPECT_EQ(options.squad_set, 0);
    EXPECT_EQ(options.endgame_set, 3);
    multi_options_load_player_netgame(nullptr);
    Player = saved;
}

// ---------------------------------------------------------------------------
// The options packet.

// Who sent a packet to the receiver.
enum Sender { HOST, CLIENT, UNKNOWN, SERVER };
// The receiving machine.
enum Receiver { ON_SERVER, ON_CLIENT, ON_STANDALONE };

// The names are indexed by the enum value, so their order must follow that of Sender. The same
// holds for receiver_name and Receiver.
const char *sender_name(Sender s)
{
    static const char *const names[] = {"host", "client", "unknown", "server"};
    return names[s];
}
const char *receiver_name(Receiver r)
{
    static const char *const names[] = {"server", "client", "standalone"};
    return names[r];
}

// A packet built field by field as its sender writes it.
struct Packet {
    Bytes bytes;
    // Keeps the low 8 bits of the value. Each writer returns the packet itself, so that the calls
    // can be chained in field order.
    Packet &u8(int v)
    {
        bytes.push_back((ubyte)v);
        return *this;
    }
    // Writes the lowest byte first: 0x14 becomes 14 00 00 00, and -1 becomes four bytes of ff. The
    // shift is done on an unsigned value, so negative numbers have a defined result.
    Packet &i32(int v)
    {
        for (int i = 0; i < 4; i++) {
            bytes.push_back((ubyte)((uint)v >> (8 * i)));
        }
        return *this;
    }
    // A string is its length in four bytes and then its characters, with no terminating zero:
    // "duel.cv2" takes 4 + 8 = 12 bytes.
    Packet &str(const std::string &s)
    {
        i32((int)s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// The 34 bytes of sub-code 0 for options.
Bytes options_packet(const multi_server_options &o)
{
    Packet p;
    // This line makes 14 bytes: the type, the sub-code, two settings, two zero bytes and two
    // 4-byte values. The next adds 4 single bytes and the last four 4-byte values, so 14 + 4 + 16
    // = 34. The zeros belong to the layout and must stay.
    p.u8(0x28).u8(0).u8(o.squad_set).u8(o.endgame_set).u8(0).u8(0).i32(o.flags).i32((int)o.respawn);
    p.u8(o.max_observers).u8(o.skill_level).u8(o.voice_qos).u8(0);
    p.i32(o.voice_token_wait).i32(o.voice_record_time).i32(o.mission_time_limit).i32(o.kill_limit);
    return p.bytes;
}

class OptionsPacket : public ::testing::Test {
protected:
    void SetUp() override
    {
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        saved_skill_ = game_skill_level;
        std::memcpy(saved_mission_, Current_mission_filename, sizeof(saved_mission_));
        // Voice is on by default here, because a standalone server without voice adds a bit to the
        // options it stores, and the comparisons with the chosen options would then fail.
        network_settings.voice = 1;
    }
    void TearDown() override
    {
        log_.reset();
        // The clock is a member of this fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        net_clock_set(nullptr);
        game_skill_level = saved_skill_;
        std::memcpy(Current_mission_filename, saved_mission_, sizeof(saved_mission_));
    }

    // Entry 0 is this machine (a server is its own host); entry 1 the host
    // of a standalone server, the server of a client, or a client of a
    // server; entries 2 and 3 further clients.
    void receive_as(Receiver r)
    {
        // Resets all players and the netgame, including anything queued on the reliable buffers. A
        // test that still needs queued bytes has to copy them before it changes the role. The four
        // connected entries then get the ids 100 to 103.
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        game_mode = GM_MULTIPLAYER | (r == ON_STANDALONE ? GM_STANDALONE_SERVER : 0);
        local_net_player = &net_players[0];
        for (int i = 0; i < 4; i++) {
            net_players[i].flags = NPF_CONNECTED;
            net_players[i].player_id = (short)(100 + i);
            net_players[i].reliable_socket = 10 + i;
        }
        switch (r) {
        case ON_SERVER: net_players[0].flags |= NPF_SERVER | NPF_HOST; break;
        case ON_STANDALONE:
            net_players[0].flags |= NPF_SERVER;
            net_players[1].flags |= NPF_HOST;
            break;
        case ON_CLIENT:
            net_players[1].flags |= NPF_SERVER | NPF_HOST;
            netgame.server = &net_players[1];
            break;
        }
    }
    // Turns a sender into the player id the handler is given. A pair without an entry of its own
    // yields -1, and 55 lies outside the ids 100 to 103, so it matches no connected player.
    short id_of(Receiver r, Sender s) const
    {
        switch (s) {
        case HOST: return r == ON_CLIENT ? -1 : 101;  // a client has no separate host
        case SERVER: return r == ON_CLIENT ? 101 : -1;
        case CLIENT: return 102;
        default: return 55;  // no connected entry
        }
    }
    // Calls the handler on an exactly sized copy, as from the player id.
    packet_header_info dispatch(const Bytes &bytes, short from_id)
    {
        // The heap block is exactly as long as the packet, so a memory checker can notice a read
        // past the last byte, which spare room in a vector might hide.
        std::unique_ptr<ubyte[]> data(new ubyte[bytes.size()]);
        std::memcpy(data.get(), bytes.data(), bytes.size());
        packet_header_info hinfo;
        hinfo.buffer_end = data.get() + bytes.size();
        hinfo.id = from_id;
        multi_options_process_packet(data.get(), &hinfo);
        // The block is freed on return, so buffer_end in the returned copy no longer points to
        // valid memory. The callers use only bytes_processed and malformed.
        return hinfo;
    }

    FakeNetClock clock_;
    SavedNetState net_;
    std::unique_ptr<ScopedNetLog> log_;

private:
    int saved_skill_ = 0;
    char saved_mission_[MISSION_FILENAME_LEN] = {};
};

// Options a host might choose, unlike the defaults.
multi_server_options chosen_options()
{
    multi_server_options o;
    // The values have to differ from the defaults, because the tests take a mismatch as proof that
    // a packet was not applied. The flags leave out 0x20 and 0x4, which the toggle and voice test
    // watches for.
    o.squad_set = 0;
    o.endgame_set = 1;
    o.flags = 0x1;
    o.respawn = 7;
    o.max_observers = 1;
    o.skill_level = 4;
    o.voice_qos = 6;
    o.voice_token_wait = 1500;
    o.voice_record_time = 3000;
    o.mission_time_limit = 600 * F1_0;
    o.kill_limit = 15;
    return o;
}

bool same_options(const multi_server_options &a, const multi_server_options &b)
{
    // Compares the eleven fields that the packet carries. A field added to the packet has to be
    // added here too, or its loss would go unnoticed.
    return a.squad_set == b.squad_set && a.endgame_set == b.endgame_set && a.flags == b.flags &&
           a.respawn == b.respawn && a.max_observers == b.max_observers && a.skill_level == b.skill_level &&
           a.voice_qos == b.voice_qos && a.voice_token_wait == b.voice_token_wait &&
           a.voice_record_time == b.voice_record_time && a.mission_time_limit == b.mission_time_limit &&
           a.kill_limit == b.kill_limit;
}

// Runs the real senders, compares their bytes with a packet built by hand, and feeds those bytes
// to the handler in another role. A sender and a handler that were wrong in the same way would
// still fail the comparison in the middle.
TEST_F(OptionsPacket, SendersWriteTheLayoutTheHandlerReads)
{
    // A client (the host of a standalone server) queues each sub-code on
    // its own reliable buffer, which goes to the server.
    receive_as(ON_CLIENT);
    net_player &self = net_players[0];
    netgame.options = chosen_options();
    std::snprintf(netgame.name, sizeof(netgame.name), "%s", "Friday Game");
    std::snprintf(netgame.passwd, sizeof(netgame.passwd), "%s", "letmein");
    // In password mode the name packet ends with the password string; in the rank mode used by the
    // next test it ends with a 4-byte rank base instead.
    netgame.mode = NETGAME_MODE_PASSWORD;
    netgame.security = 77;
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    netgame.respawn = 4;
    std::snprintf(netgame.mission_name, sizeof(netgame.mission_name), "%s", "duel.cv2");
    std::snprintf(netgame.campaign_name, sizeof(netgame.campaign_name), "%s", "tour.cc2");
    self.local_options.flags = 0x14;
    self.local_options.obj_update_level = 1;

    multi_options_send_netgame();
    multi_options_send_local();
    multi_options_send_name_and_mode(&netgame);
    multi_options_send_mission_choice(&netgame, 0);
    multi_options_send_mission_choice(&netgame, 1);
    // Both copies are taken before the role changes, since receive_as empties the buffers and the
    // netgame.
    const Bytes queued(self.reliable_buffer, self.reliable_buffer + self.reliable_buffer_size);
    const netgame_info sent = netgame;

    Bytes expected = options_packet(chosen_options());
    Packet rest;
    rest.u8(0x28).u8(1).i32(0x14).i32(1);
    rest.u8(0x28).u8(2).str("Friday Game").i32(NETGAME_MODE_PASSWORD).i32(77).str("letmein");
    rest.u8(0x28).u8(3).i32(NG_TYPE_DOGFIGHT).i32(4).u8(0).str("duel.cv2");
    rest.u8(0x28).u8(3).i32(NG_TYPE_DOGFIGHT).i32(4).u8(1).str("tour.cc2");
    expected.insert(expected.end(), rest.bytes.begin(), rest.bytes.end());
    ASSERT_EQ(queued, expected);

    // The standalone server takes them from its host, packet by packet.
    NetworkRecorder recorder;
    receive_as(ON_STANDALONE);
    // The sizes follow from the fields. The name packet is 2 + 15 + 8 + 11 = 36 bytes. A mission
    // choice is 2 for the header, 9 for type, respawns and campaign byte, and 4 + 8 for the name,
    // which makes 23.
    const int lengths[] = {34, 10, 1 + 1 + 4 + 11 + 4 + 4 + 4 + 7, 1 + 1 + 9 + 4 + 8, 1 + 1 + 9 + 4 + 8};
    size_t at = 0;
    for (int length : lengths) {
        const Bytes one(queued.begin() + (long)at, queued.begin() + (long)at + length);
        const packet_header_info hinfo = dispatch(one, 101);
        EXPECT_EQ(hinfo.bytes_processed, length);
        EXPECT_EQ(hinfo.malformed, 0);
        at += (size_t)length;
    }
    EXPECT_TRUE(same_options(netgame.options, sent.options));
    EXPECT_EQ(net_players[1].local_options.flags, 0x14u);
    EXPECT_EQ(net_players[1].local_options.obj_update_level, 1);
    EXPECT_STREQ(netgame.name, "Friday Game");
    EXPECT_STREQ(netgame.passwd, "letmein");
    EXPECT_EQ(netgame.mode, NETGAME_MODE_PASSWORD);
    EXPECT_EQ(netgame.security, 77);
    EXPECT_EQ(netgame.type_flags, (uint)NG_TYPE_DOGFIGHT);
    // The options packet first set the respawns to 7 on this standalone server; the mission
    // choice, which comes later, then set them to 4.
    EXPECT_EQ(netgame.respawn, 4);
    EXPECT_STREQ(netgame.mission_name, "duel.cv2");
    EXPECT_STREQ(Current_mission_filename, "duel.cv2");
    EXPECT_STREQ(netgame.campaign_name, "tour.cc2");
    EXPECT_EQ(netgame.campaign_mode, 1);
    // A campaign that cannot be read allows no players.
    EXPECT_EQ(netgame.max_players, 0);
    EXPECT_EQ(recorder.count("game_update"), 2);

    // The server sends its options to every other connected player; a
    // server sends no local options.
    receive_as(ON_SERVER);
    netgame.options = chosen_options();
    multi_options_send_netgame();
    multi_options_send_local();
    EXPECT_EQ(net_players[0].reliable_buffer_size, 0);
    for (int i = 1; i < 4; i++) {
        const Bytes got(net_players[i].reliable_buffer,
                        net_players[i].reliable_buffer + net_players[i].reliable_buffer_size);
        EXPECT_EQ(got, options_packet(chosen_options())) << i;
    }
}

TEST_F(OptionsPacket, WhoMayChangeTheNetgameAndWhatEachSubCodeDoes)
{
    const Bytes sub0 = options_packet(chosen_options());
    const Bytes sub1 = Packet().u8(0x28).u8(1).i32(0x10).i32(3).bytes;
    // The last number is the rank base, present because of the rank mode. The length is 2 + 4 + 6
    // + 4 + 4 + 4 = 24.
    const Bytes sub2 = Packet().u8(0x28).u8(2).str("Ranked").i32(NETGAME_MODE_RANK_ABOVE).i32(9).i32(4).bytes;
    const Bytes sub3 = Packet().u8(0x28).u8(3).i32(NG_TYPE_COOP).i32(5).u8(0).str("patrol.cv2").bytes;
    // An unknown sub-code has no known fields, so only its two header bytes count as consumed,
    // although four more follow here.
    const Bytes sub9 = Packet().u8(0x28).u8(9).i32(1).bytes;
    struct Case {
        const Bytes *packet;
        int sub_code;
        Sender sender;
        Receiver receiver;
        bool applied;
        // The bytes consumed are the same whether the packet is applied or refused. A refused
        // packet still has to be read to its end, because the receive walk finds the next packet
        // by this length.
        int length;
    } cases[] = {
        {&sub0, 0, CLIENT, ON_SERVER, false, 34},
        {&sub0, 0, UNKNOWN, ON_SERVER, false, 34},   {&sub0, 0, SERVER, ON_CLIENT, true, 34},
        {&sub0, 0, CLIENT, ON_CLIENT, false, 34},    {&sub0, 0, UNKNOWN, ON_CLIENT, false, 34},
        {&sub0, 0, HOST, ON_STANDALONE, true, 34},   {&sub0, 0, CLIENT, ON_STANDALONE, false, 34},
        {&sub1, 1, CLIENT, ON_SERVER, true, 10},     {&sub1, 1, UNKNOWN, ON_SERVER, false, 10},
        {&sub1, 1, HOST, ON_STANDALONE, true, 10},   {&sub2, 2, HOST, ON_STANDALONE, true, 24},
        {&sub2, 2, CLIENT, ON_STANDALONE, false, 24}, {&sub2, 2, UNKNOWN, ON_SERVER, false, 24},
        {&sub2, 2, SERVER, ON_CLIENT, true, 24},     {&sub3, 3, HOST, ON_STANDALONE, true, 25},
        {&sub3, 3, CLIENT, ON_SERVER, false, 25},
        {&sub3, 3, UNKNOWN, ON_STANDALONE, false, 25}, {&sub9, 9, CLIENT, ON_SERVER, false, 2},
        {&sub9, 9, UNKNOWN, ON_CLIENT, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("sub-code ") + std::to_string(c.sub_code) + " from " + sender_name(c.sender) +
                     " on " + receiver_name(c.receiver));
        NetworkRecorder recorder;
        receive_as(c.receiver);
        const short from = id_of(c.receiver, c.sender);
        const int sender_index = multi_player_index_by_id(from);
        const netgame_info before = netgame;
        // Starts at 1 so that the 4 in the chosen options shows clearly whether the skill level
        // was taken over.
        game_skill_level = 1;
        const packet_header_info hinfo = dispatch(*c.packet, from);
        EXPECT_EQ(hinfo.bytes_processed, c.length);
        EXPECT_EQ(hinfo.malformed, 0);
        switch (c.sub_code) {
        case 0: {
            EXPECT_EQ(same_options(netgame.options, chosen_options()), c.applied);
            EXPECT_EQ(game_skill_level, c.applied ? 4 : 1);
            // Respawns follow the options on a standalone server only.
            EXPECT_EQ(netgame.respawn, c.applied && c.receiver == ON_STANDALONE ? 7 : 0);
            // A standalone server passes the options on to everyone but
            // itself and the sender.
            for (int i = 1; i < 4; i++) {
                // The sender already has these options and is left out. On a plain server or a
                // client nothing is passed on, so the buffers there stay empty.
                const bool forwarded = c.applied && c.receiver == ON_STANDALONE && i != sender_index;
                EXPECT_EQ(net_players[i].reliable_buffer_size, forwarded ? 34 : 0) << i;
            }
            break;
        }
        case 1:
            if (c.applied) {
                EXPECT_EQ(net_players[sender_index].local_options.flags, 0x10u);
                EXPECT_EQ(net_players[sender_index].local_options.obj_update_level, 3);
            }
            // The local options may change for the sender's entry only. When the packet is
            // refused, no entry at all may change.
            for (int i = 0; i < 4; i++) {
                if (i != sender_index || !c.applied) {
                    EXPECT_EQ(net_players[i].local_options.flags, 0u) << i;
                }
            }
            break;
        case 2:
            EXPECT_EQ(std::string(netgame.name), c.applied ? "Ranked" : "");
            EXPECT_EQ(netgame.mode, c.applied ? NETGAME_MODE_RANK_ABOVE : 0);
            EXPECT_EQ(netgame.security, c.applied ? 9 : 0);
            EXPECT_EQ(netgame.rank_base, c.applied ? 4 : 0);
            break;
        case 3:
            EXPECT_EQ(netgame.type_flags, c.applied ? (uint)NG_TYPE_COOP : 0u);
            EXPECT_EQ(netgame.respawn, c.applied ? 5 : 0);
            EXPECT_EQ(std::string(netgame.mission_name), c.applied ? "patrol.cv2" : "");
            // The mission file is not here: its player count cannot be read.
            EXPECT_EQ(netgame.max_players, c.applied ? -1 : before.max_players);
            EXPECT_EQ(recorder.count("game_update"), c.applied ? 1 : 0);
            break;
        default:
            EXPECT_TRUE(same_options(netgame.options, before.options));
            EXPECT_EQ(recorder.calls().size(), 0u);
            break;
        }
    }
}

// The bit 0x20 in the options is a request and not a state: it flips the closed flag of the
// netgame and is then removed from the stored options. The first request closes the game and the
// second opens it again.
TEST_F(OptionsPacket, TheClosedToggleRunsOnceAndAStandaloneWithoutVoiceTurnsVoiceOff)
{
    receive_as(ON_STANDALONE);
    multi_server_options o = chosen_options();
    o.flags |= 0x20;
    const Bytes toggle = options_packet(o);
    dispatch(toggle, 101);
    EXPECT_EQ(netgame.flags & NETGAME_FLAG_TEMP_CLOSED, (uint)NETGAME_FLAG_TEMP_CLOSED);
    EXPECT_EQ(netgame.options.flags & 0x20, 0);
    // The forwarded copy is the packet as it came.
    const Bytes forwarded(net_players[2].reliable_buffer,
                          net_players[2].reliable_buffer + net_players[2].reliable_buffer_size);
    EXPECT_EQ(forwarded, toggle);
    // The stored options no longer ask for the toggle: sending them again,
    // however often, leaves the flag.
    for (int i = 0; i < 3; i++) {
        dispatch(options_packet(netgame.options), 101);
    }
    EXPECT_EQ(netgame.flags & NETGAME_FLAG_TEMP_CLOSED, (uint)NETGAME_FLAG_TEMP_CLOSED);
    dispatch(toggle, 101);
    EXPECT_EQ(netgame.flags & NETGAME_FLAG_TEMP_CLOSED, 0u);

    // With voice off, the standalone server adds the bit 0x4 to what it stores: the flags arrive
    // as 0x1 and are kept as 0x5.
    network_settings.voice = 0;
    dispatch(options_packet(chosen_options()), 101);
    EXPECT_EQ(netgame.options.flags & 0x4, 0x4);
    // With the game-mode bit 0x400 a standalone server keeps its respawns.
    netgame.respawn = 2;
    game_mode |= 0x400;
    dispatch(options_packet(chosen_options()), 101);
    EXPECT_EQ(netgame.respawn, 2);
}

// The campaign name in the packet equals the one already set, so the limit of 5 has to survive. A
// new lookup of this file, which is not there, would have replaced it, as the sender test shows
// with its result of 0.
TEST_F(OptionsPacket, TheSameCampaignKeepsItsPlayerLimit)
{
    receive_as(ON_STANDALONE);
    std::snprintf(netgame.campaign_name, sizeof(netgame.campaign_name), "%s", "c.cc2");
    netgame.max_players = 5;
    const Bytes team = Packet().u8(0x28).u8(3).i32(0x2).i32(1).u8(1).str("c.cc2").bytes;
    dispatch(team, 101);
    EXPECT_EQ(netgame.type_flags, 0x2u);
    EXPECT_EQ(netgame.campaign_mode, 1);
    // The same campaign is not looked up again.
    EXPECT_EQ(netgame.max_players, 5);
}

// Checks lengths on both sides of each limit. Kept packets also have their size checked: the one
// with the 32-character name is 2 + 36 + 8 = 46 bytes, and the one with the 19-character password
// 2 + 5 + 8 + 23 = 38.
TEST_F(OptionsPacket, MalformedLengthsDropThePacket)
{
    const std::string name33(33, 'n');
    const std::string password20(20, 'p');
    struct Case {
        const char *what;
        Bytes bytes;
        bool drops;
        int length;  // when kept
    } cases[] = {
        {"a name of 32 characters", Packet().u8(0x28).u8(2).str(std::string(32, 'n')).i32(1).i32(0).bytes, false,
         1 + 1 + 4 + 32 + 8},
        {"a name of 33 characters", Packet().u8(0x28).u8(2).str(name33).i32(1).i32(0).bytes, true, 0},
        {"a password of 19 characters",
         Packet().u8(0x28).u8(2).str("G").i32(3).i32(0).str(std::string(19, 'p')).bytes, false, 1 + 1 + 5 + 8 + 23},
        {"a password of 20 characters", Packet().u8(0x28).u8(2).str("G").i32(3).i32(0).str(password20).bytes, true,
         0},
        {"a name length past the packet", Packet().u8(0x28).u8(2).i32(400).i32(1).bytes, true, 0},
        {"a negative name length", Packet().u8(0x28).u8(2).i32(-1).i32(1).i32(0).bytes, true, 0},
        {"a password length past the packet", Packet().u8(0x28).u8(2).str("G").i32(3).i32(0).i32(12).bytes, true,
         0},
        {"a mission name of 33 characters", Packet().u8(0x28).u8(3).i32(1).i32(1).u8(0).str(name33).bytes, true, 0},
        {"a mission name length past the packet", Packet().u8(0x28).u8(3).i32(1).i32(1).u8(0).i32(30).bytes, true,
         0},
        {"options cut short", [] {
             Bytes b = options_packet(chosen_options());
             // The cut falls inside a number: the voice token wait occupies bytes 18 to 21, and
             // only two of its four bytes are left.
             b.resize(20);
             return b;
         }(),
         true, 0},
        {"local options cut short", Packet().u8(0x28).u8(1).i32(5).bytes, true, 0},
        {"a skill level outside the game's", [] {
             multi_server_options o = chosen_options();
             // Levels count from 0, so the number of levels is the first value outside the range.
             o.skill_level = NUM_SKILL_LEVELS;
             return options_packet(o);
         }(),
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        receive_as(ON_STANDALONE);
        const packet_header_info hinfo = dispatch(c.bytes, 101);
        EXPECT_EQ(hinfo.malformed != 0, c.drops);
        // Nothing of a dropped packet may take effect, not even fields read before the bad one.
        // The packet with the 20-character password starts with the valid name "G", yet the name
        // has to stay empty.
        if (c.drops) {
            EXPECT_STREQ(netgame.name, "");
            EXPECT_STREQ(netgame.passwd, "");
            EXPECT_STREQ(netgame.mission_name, "");
            EXPECT_EQ(netgame.options.kill_limit, multi_server_options().kill_limit);
        } else {
            EXPECT_EQ(hinfo.bytes_processed, c.length);
        }
    }

    // Through the receive walk the drop takes the rest of the buffer with it.
    receive_as(ON_STANDALONE);
    // The receive walk is given an address and no player id, so the host's entry needs the address
    // that the buffer is said to come from.
    net_players[1].addr = testutil::test_address(5, 4001);
    Bytes buffer = Packet().u8(0x28).u8(2).str(name33).i32(1).i32(0).bytes;
    // A valid options packet from the host follows the bad one. It would be applied by itself, so
    // the unchanged options at the end show that the walk stopped at the first packet.
    const Bytes after = options_packet(chosen_options());
    buffer.insert(buffer.end(), after.begin(), after.end());
    // Remembers the end of the log, so that only text written by this walk is searched for the
    // drop message.
    const size_t before = log_->contents().size();
    multi_process_packet_buffer(buffer.data(), (int)buffer.size(), &net_players[1].addr, 1);
    EXPECT_NE(log_->contents().find("Dropped ", before), std::string::npos) << log_->contents();
    EXPECT_STREQ(netgame.name, "");
    EXPECT_FALSE(same_options(netgame.options, chosen_options()));
}

// A name may have no extension, or the one that belongs to its kind in either case: cv2 for a
// mission and cc2 for a campaign. Separators, a colon and ".." are refused. An empty name is
// taken. The limit is 31 characters, and 26 letters + 1 digit + 4 for the extension reach it
// exactly.
TEST_F(OptionsPacket, TheMissionChoiceTakesOnlyABareFileName)
{
    struct Case {
        const char *name;
        int campaign;
        bool taken;
    } cases[] = {
        {"patrol.cv2", 0, true},
        {"patrol", 0, true},
        {"PATROL.CV2", 0, true},
        {"tour.cc2", 1, true},
        {"", 0, true},
        {"../patrol.cv2", 0, false},
        {"..", 0, false},
        {"missions/patrol.cv2", 0, false},
        {"missions\\patrol.cv2", 0, false},
        {"c:patrol.cv2", 0, false},
        {"/etc/passwd", 0, false},
        {"patrol.tbl", 0, false},
        {"tour.cv2", 1, false},
        {"patrol.cc2", 0, false},
        {"abcdefghijklmnopqrstuvwxyz1.cv2", 0, true},    // 31 characters
        {"abcdefghijklmnopqrstuvwxyz12.cv2", 0, false},  // 32
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRecorder recorder;
        receive_as(ON_STANDALONE);
        // Known names are put in place first, so that a refused choice can be told apart from one
        // that cleared the field.
        std::snprintf(netgame.mission_name, sizeof(netgame.mission_name), "%s", "before.cv2");
        std::snprintf(netgame.campaign_name, sizeof(netgame.campaign_name), "%s", "before.cc2");
        std::snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", "before.cv2");
        const Bytes packet = Packet().u8(0x28).u8(3).i32(NG_TYPE_COOP).i32(2).u8(c.campaign).str(c.name).bytes;
        const packet_header_info hinfo = dispatch(packet, 101);
        // A refused name is not a malformed packet: it is consumed in full and the walk can go on.
        // So 32 characters are merely refused here, while the 33 characters in the test before
        // drop the packet.
        EXPECT_EQ(hinfo.malformed, 0);
        EXPECT_EQ(hinfo.bytes_processed, (int)packet.size());
        const char *field = c.campaign ? netgame.campaign_name : netgame.mission_name;
        EXPECT_EQ(std::string(field), c.taken ? c.name : (c.campaign ? "before.cc2" : "before.cv2"));
        if (!c.campaign) {
            EXPECT_EQ(std::string(Current_mission_filename), c.taken ? c.name : "before.cv2");
        }
        // The choice is taken or refused as a whole. With a refused name the type flags stay 0 and
        // no game update is sent.
        EXPECT_EQ(netgame.type_flags, c.taken ? (uint)NG_TYPE_COOP : 0u);
        EXPECT_EQ(recorder.count("game_update"), c.taken ? 1 : 0);
    }
}

}  // namespace
