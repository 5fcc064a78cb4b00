// The per-player data slots: offering the local pilot image and squad logo,
// the decision on announced images, the once-a-second step that loads the
// players' squad logos and passes every known image on, and the slots'
// upkeep when players come and go.
//
// The images are the bundled portraits and insignia of the build and images
// of other sizes made by ImageMagick, read by the real PCX reader under the
// stub renderer the game runs without a display.

#include "network/multi_data.h"

#include "../bmpman/bm_test_util.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_data_internal.h"
#include "network/multi_missioncheck.h"
#include "network/multi_xfer.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"
#include "support/screen_art.h"
#include "support/xfer_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testutil::RecordingTransport;

// A netgame on this machine (net player 0, id 100) with the bundled player
// images in the game tree, two images of wrong sizes beside them, and three
// remote players at indexes 1..5 (ids 101..105, sockets 11..15) that are not
// connected until a test connects them.
class PlayerData : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.copy_built({"players"});
        // These odd-sized images go in before the file layer starts. Tests that add game files
        // afterwards and need them found shut it down with cfile_exit() and start the tree again.
        magick_image("data/players/images/wide.pcx", 161, 120);
        magick_image("data/players/squads/small.pcx", 64, 64);
        tree_.start();
        // gr_init_screen() changes the global screen record, so the old one is kept here and put
        // back in TearDown.
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_stub_init();
        bm_init();
        // From here network time stands still until a test advances clock_, which is how the tests
        // decide exactly when the once-a-second step is due.
        net_clock_set(&clock_);
        transport_ = std::make_unique<RecordingTransport>();

        pilot_ = player();
        // The tests read -1 as "no logo", so the local record and the remote ones all start from
        // it.
        pilot_.squad_bitmap = -1;
        Player = &pilot_;
        // A fresh multiplayer level: the slots, and the transfer with the
        // game's incoming-file decision.
        multi_level_init();
        // Identity and link are set up here, but no flags: an entry takes no part until connect()
        // or one of the become functions marks it. Index 3, for example, gets id 103 and socket
        // 13.
        for (int i = 0; i < 6; i++) {
            pilots_[i] = player();
            pilots_[i].squad_bitmap = -1;
            // The entries point straight at the fixture's records, so a name written to pilots_[i]
            // is what the game code reads, and a logo it loads shows up in
            // pilots_[i].squad_bitmap.
            net_players[i].pilot = i == 0 ? &pilot_ : &pilots_[i];
            net_players[i].player_id = (short)(100 + i);
            // The local player has no link to itself, hence -1. become_client() later replaces it
            // with the link to its server.
            net_players[i].reliable_socket = i == 0 ? -1 : 10 + i;
        }
        local_net_player = &net_players[0];
    }
    void TearDown() override
    {
        // Transfers and slots are cleared while the recording transport is still in place, so
        // anything the clean-up sends cannot reach the real reliable layer.
        xfer_reset_all();
        player_data_clear_all();
        transport_.reset();
        // The network code holds a pointer to clock_, which dies with the fixture, so the pointer
        // has to be taken back here.
        net_clock_set(nullptr);
        bm_init();
        gr_screen = saved_screen_;
    }

    // This machine as the server (images allowed unless said otherwise) or
    // as a client whose server is net player 6 on socket 9.
    void become_server(bool images_allowed = true, bool standalone = false)
    {
        game_mode = GM_MULTIPLAYER | (standalone ? GM_STANDALONE_SERVER : 0);
        // The flags are assigned, not added to, so a test can switch roles or options from one
        // case of a table to the next without leftovers.
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | (standalone ? 0 : NPF_HOST);
        // Bit 0x2 of the netgame's options is what the server consults about images. The client's
        // own choice is a different bit in a different record, set in become_client().
        netgame.options.flags = images_allowed ? 0x2 : 0;
    }
    void become_client(bool accept_images = true)
    {
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED;
        // Socket 9 appears twice on purpose: here as the link this client uploads through, and in
        // entry 6 so that messages arriving on it are recognised as the server's.
        net_players[0].reliable_socket = 9;
        net_players[0].local_options.flags = accept_images ? 0x1 : 0;
        // Entry 6 lies beyond the six that SetUp fills, so its id and socket have to be given here
        // in full.
        net_players[6].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[6].player_id = 106;
        net_players[6].reliable_socket = 9;
    }
    // The flag is added to those already set; id, socket and pilot record were prepared in SetUp.
    void connect(int index) { net_players[index].flags |= NPF_CONNECTED; }

    // A w x h palette PCX made by ImageMagick at rel in the game tree.
    void magick_image(const std::string &rel, int w, int h)
    {
        fs::create_directories(fs::path(tree_.file(rel)).parent_path());
        // The "PCX:" prefix fixes the output format whatever the file is called, and 256 colours
        // with the Palette type give the paletted kind of PCX.
        bmtest::run_convert({"-size", std::to_string(w) + "x" + std::to_string(h), "gradient:#408040-black",
                             "-colors", "256", "-type", "Palette", "PCX:" + tree_.file(rel)});
    }
    // The same as a file received into "data/multidata".
    void received_image(const std::string &name, int w, int h)
    {
        // No separator is put between the two parts, so the path relies on cfile_user_dir() ending
        // in one. The tests that build this path themselves rely on it too.
        const std::string path = std::string(cfile_user_dir()) + "data/multidata/" + name;
        fs::create_directories(fs::path(path).parent_path());
        bmtest::run_convert({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:#802020", "-colors", "256",
                             "-type", "Palette", "PCX:" + path});
    }

    // The names of the slots in use, in slot order.
    static std::vector<std::string> registered()
    {
        // Slot order equals registration order as long as slots are filled from the front and none
        // was freed in between, so tests may compare the result with an ordered list.
        std::vector<std::string> out;
        for (const player_data_slot &s : player_data_slots) {
            if (s.in_use) {
                out.push_back(s.filename);
            }
        }
        return out;
    }
    static const player_data_slot *slot_named(const char *name)
    {
        // The comparison is case-sensitive. Finding "pilota.pcx" after "PilotA.PCX" was announced
        // therefore also proves that the name was stored in lower case.
        for (const player_data_slot &s : player_data_slots) {
            if (s.in_use && !strcmp(s.filename, name)) {
                return &s;
            }
        }
        return nullptr;
    }
    // Registers an image as the server's upload decision would.
    static int register_image(const char *name, int owner_index)
    {
        // Takes the first free slot and returns its index, or -1 when the table is full. No file
        // is checked, so a test can register an image that does not exist.
        for (int i = 0; i < MAX_PLAYER_DATA_SLOTS; i++) {
            player_data_slot &s = player_data_slots[i];
            if (!s.in_use) {
                // Starting from a fresh slot removes the marks of whatever image used it before;
                // otherwise a player could count as already served with the new one.
                s = player_data_slot();
                snprintf(s.filename, sizeof(s.filename), "%s", name);
                s.in_use = 1;
                // The owner is stored as a player id while the marks are indexed by net player.
                // With owner_index 1 the slot gets owner 101 and its source mark at
                // player_state[1].
                s.owner = net_players[owner_index].player_id;
                s.player_state[owner_index] = PLAYER_DATA_SOURCE;
                return i;
            }
        }
        return -1;
    }

    // The next second of the network clock, then two network steps of the
    // game: transfers the first one starts send their headers in the next.
    void next_second()
    {
        // The clock must move before the frames run: a frame within the same second skips the
        // per-second step.
        clock_.advance_ms(1000);
        multi_frame();
        multi_frame();
    }


    // --- The peers' side of the file transfer ---------------------------

    // One 0xD7 message this machine sent.
    struct xfer_msg {
        int socket;
        int sub_type;
        // Identifies one transfer; the header, the chunks, the end and the answers to them all
        // carry it.
        ushort signature;
        std::string name;             // header
        std::vector<ubyte> chunk;     // data
    };
    // The 0xD7 messages sent from the index-th reliable send on.
    std::vector<xfer_msg> xfer_sent(size_t from = 0) const
    {
        // The start index counts all recorded sends, not just the 0xD7 ones, so a caller who wants
        // to continue later must remember transport_->sent().size() and not the size of this
        // result.
        std::vector<xfer_msg> out;
        const auto &sent = transport_->sent();
        for (size_t i = from; i < sent.size(); i++) {
            const std::vector<ubyte> &b = sent[i].bytes;
            // Four bytes are the least a message can have here: the type, the sub-type and the two
            // signature bytes.
            if (!sent[i].reliable || b.size() < 4 || b[0] != 0xD7) {
                continue;
            }
            // The signature travels low byte first, so bytes 01 60 read as 0x6001. Sub-types
            // without a branch below, such as 0, 1 and 4, keep an empty name and chunk.
            xfer_msg m{sent[i].socket, b[1], (ushort)(b[2] | (b[3] << 8)), {}, {}};
            if (m.sub_type == 2 && b.size() >= 8) {
                // In a header the name's length stands in bytes 4 to 7, low byte first, and the
                // name begins at byte 8.
                const size_t n = (size_t)(b[4] | (b[5] << 8) | (b[6] << 16) | ((size_t)b[7] << 24));
                // The length is capped at the bytes really present, so a header with too large a
                // length gives a short name instead of a read past the end.
                m.name.assign((const char *)b.data() + 8, std::min(n, b.size() - 8));
            } else if (m.sub_type == 3 && b.size() >= 6) {
                // Bytes 4 and 5 hold the chunk's length. They are skipped, and the rest of the
                // message is taken as the chunk.
                m.chunk.assign(b.begin() + 6, b.end());
            }
            out.push_back(m);
        }
        return out;
    }
    // The names of the files announced to a socket, in order.
    std::vector<std::string> announced_to(int socket) const
    {
        // Covers the whole recording since SetUp, so a list taken later in a test still contains
        // the earlier announcements.
        std::vector<std::string> out;
        for (const xfer_msg &m : xfer_sent()) {
            if (m.socket == socket && m.sub_type == 2) {
                out.push_back(m.name);
            }
        }
        return out;
    }
    static void feed(int socket, const std::vector<ubyte> &body)
    {
        // The body goes in without the leading 0xD7, and the parser must report having consumed
        // all of it. A failure here returns from feed() alone; the calling test carries on.
        ASSERT_EQ(xfer_process_packet(body.data(), (int)body.size(), socket), (int)body.size());
    }
    static std::vector<ubyte> message(int sub_type, ushort signature)
    {
        // For sub-type 2 and signature 0x6001 this gives the bytes 02 01 60, the start shared by
        // all messages the peers send.
        return {(ubyte)sub_type, (ubyte)(signature & 0xFF), (ubyte)(signature >> 8)};
    }
    static void put32(std::vector<ubyte> &out, uint v)
    {
        // Low byte first, so a length of 10 becomes 0A 00 00 00.
        for (int i = 0; i < 4; i++) {
            out.push_back((ubyte)(v >> (8 * i)));
        }
    }
    // A peer on the socket announcing a file of these bytes under name.
    static void announce(int socket, ushort signature, const std::string &name, const std::string &bytes)
    {
        // The fields follow in the order the parser reads them: name length, name, file size,
        // checksum. For "PilotA.pcx" that makes 3 + 4 + 10 + 4 + 2 = 23 bytes.
        std::vector<ubyte> body = message(2, signature);
        put32(body, (uint)name.size());
        body.insert(body.end(), name.begin(), name.end());
        put32(body, (uint)bytes.size());
        // Comes from the game's own checksum routine, so that the receiver's figure for the same
        // bytes agrees with it once the upload is complete.
        const ushort sum = checksum_16(bytes);
        body.push_back((ubyte)(sum & 0xFF));
        body.push_back((ubyte)(sum >> 8));
        feed(socket, body);
    }
    // The file layer's 16-bit checksum of the bytes.
    static ushort checksum_16(const std::string &bytes)
    {
        // The routine works on an open file, not on memory, so the bytes take a detour through a
        // temporary one. If it cannot be opened, the expectation fails and 0 is returned.
        testutil::TempDir dir;
        testutil::write_file(dir.file("f"), bytes);
        cfile *f = cf_open_raw_path(dir.file("f").c_str(), "rb");
        ushort sum = 0;
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_TRUE(cf_checksum_16(f, &sum));
            cf_close(f);
        }
        return sum;
    }
    // The rest of that peer's upload: the chunks and the end of file.
    static void upload_rest(int socket, ushort signature, const std::string &name, const std::string &bytes)
    {
        // A longer name leaves less room for data: with the 10 characters of "PilotA.pcx" a chunk
        // carries up to 476 bytes. The name must stay below 486 characters, because room is
        // unsigned and the loop advances by it.
        const size_t room = 486 - name.size();
        for (size_t at = 0; at < bytes.size(); at += room) {
            // The last chunk is usually shorter. With room for 476, a file of 1000 bytes goes out
            // as 476, 476 and 48.
            const size_t n = std::min(room, bytes.size() - at);
            std::vector<ubyte> body = message(3, signature);
            body.push_back((ubyte)(n & 0xFF));
            body.push_back((ubyte)(n >> 8));
            body.insert(body.end(), bytes.begin() + (long)at, bytes.begin() + (long)(at + n));
            feed(socket, body);
        }
        // The end message is sent even when there were no chunks, so an empty file would consist
        // of the announcement and this.
        feed(socket, message(4, signature));
    }
    // True when the last answer to the socket for the signature was a
    // refusal (sub-type 1).
    bool refused(int socket, ushort signature) const
    {
        // With no answer at all this stays -1 and the result is false. Since the whole recording
        // is searched, each announcement in a test needs a signature of its own, or an earlier
        // refusal could be mistaken for its answer.
        int last = -1;
        for (const xfer_msg &m : xfer_sent()) {
            if (m.socket == socket && m.signature == signature) {
                last = m.sub_type;
            }
        }
        return last == 1;
    }
    // Plays the receiving peer on the socket until the server has nothing
    // more for it: acknowledges every message, running the network step
    // between them. The files received by name, in the order they came.
    std::vector<std::pair<std::string, std::string>> receive_all(int socket)
    {
        std::vector<std::pair<std::string, std::string>> files;
        std::map<ushort, size_t> open;  // signature -> index in files
        // Starts at the beginning of the recording, so headers sent before this call are included.
        // A second call for the same socket would count the same files again, which is why tests
        // call it once per socket.
        size_t seen = 0;
        // The bound ends the loop if the two sides never fall silent; a normal exchange leaves
        // through the break below.
        for (int round = 0; round < 2000; round++) {
            const std::vector<xfer_msg> fresh = xfer_sent(seen);
            // Noted before any acknowledgement is fed in, so whatever the server sends in reply is
            // picked up in the next round.
            seen = transport_->sent().size();
            bool any = false;
            for (const xfer_msg &m : fresh) {
                if (m.socket != socket) {
                    continue;
                }
                any = true;
                if (m.sub_type == 2) {
                    open[m.signature] = files.size();
                    files.push_back({m.name, std::string()});
                } else if (m.sub_type == 3 && open.count(m.signature)) {
                    // Chunks are joined by signature, so files whose messages are interleaved
                    // still end up with their own bytes.
                    files[open[m.signature]].second.append(m.chunk.begin(), m.chunk.end());
                } else if (m.sub_type == 4) {
                    open.erase(m.signature);
                }
                // The sender waits for this acknowledgement before it goes on. It also lets a
                // second file that was queued behind the first one start.
                feed(socket, message(0, m.signature));
            }
            xfer_do_frame();
            // Silence needs both conditions: nothing for this socket in this round, and nothing
            // new from the frame just run. Checking the first alone could stop before the header
            // of a queued file is seen.
            if (!any && xfer_sent(seen).empty()) {
                break;
            }
        }
        return files;
    }
    std::string bundled(const std::string &rel) const { return testutil::read_file(tree_.file("data/" + rel)); }

    // Declared first, therefore destroyed last, after the other members are gone.
    testutil::SavedNetState state_;
    bmtest::GameTree tree_;
    testutil::FakeNetClock clock_;
    // Held by pointer so that a test can drop it halfway and continue on the real reliable layer,
    // as the lossy-link test does.
    std::unique_ptr<RecordingTransport> transport_;
    // Both Player and net player 0 point to this record, so pilots_[0] is attached to nobody.
    player pilot_;
    player pilots_[6];
    screen_info saved_screen_;
};

// ---------------------------------------------------------------------------
// Offering the local images.

struct offer_case {
    const char *what;
    const char *pilot_image;
    const char *squad_image;
    // Portrait first, then insignia, since that is the order in which the offer registers them.
    std::vector<std::string> registered;  // in order
    const char *pilot_after;              // the record's names afterwards
    const char *squad_after;
};

TEST_F(PlayerData, TheServerRegistersItsOwnImagesOfTheRightSizesOnly)
{
    // The longest name an image may have; with ".pcx" it fills the record.
    const std::string long_name(27, 'p');
    // 27 characters and the 4 of ".pcx" make 31, which together with the terminating zero is 32.
    const std::string long_pcx = long_name + ".pcx";
    // The table keeps plain pointers into long_name and long_pcx, so both strings have to outlive
    // it and must not be changed after this point.
    const std::vector<offer_case> cases = {
        {"bundled portrait and insignia, names without extension", "pilot01", "squad02",
         {"pilot01.pcx", "squad02.pcx"}, "pilot01.pcx", "squad02.pcx"},
        {"names with the extension keep it", "pilot03.pcx", "squad01.PCX", {"pilot03.pcx", "squad01.PCX"},
         "pilot03.pcx", "squad01.PCX"},
        {"an insignia is no portrait and a portrait no insignia", "squad01", "pilot02", {}, "squad01", "pilot02"},
        {"161 x 120 and 64 x 64 are wrong sizes", "wide", "small", {}, "wide", "small"},
        {"missing files", "nobody", "nothing.pcx", {}, "nobody", "nothing.pcx"},
        {"empty names", "", "", {}, "", ""},
        {"the longest name", long_name.c_str(), "squad03", {long_pcx, "squad03.pcx"}, long_pcx.c_str(),
         "squad03.pcx"},
    };
    magick_image("data/players/images/" + long_name + ".pcx", 160, 120);
    // The long-named portrait was added after SetUp started the file layer, which has to be
    // started afresh to find it.
    cfile_exit();
    tree_.start();
    // The images of wrong sizes do load: only their sizes keep them back.
    for (const char *name : {"wide", "small"}) {
        const int handle = bm_load(name);
        ASSERT_GE(handle, 0) << name;
        bm_release(handle);
    }

    become_server();
    for (const offer_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The slots carry over from one case to the next unless cleared, and the comparison below
        // expects this case's names alone.
        player_data_clear_all();
        snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "%s", c.pilot_image);
        snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "%s", c.squad_image);

        player_data_offer_own_images();

        EXPECT_EQ(registered(), c.registered);
        EXPECT_STREQ(pilot_.pilot_image, c.pilot_after);
        EXPECT_STREQ(pilot_.squad_image, c.squad_after);
        for (const std::string &name : c.registered) {
            const player_data_slot *s = slot_named(name.c_str());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->owner, 100);
            EXPECT_EQ(s->player_state[0], PLAYER_DATA_SOURCE);
            // Unsent for the others means that the per-second step still owes them the image,
            // whether they are connected now or join later.
            for (int i = 1; i < MAX_NET_PLAYERS; i++) {
                EXPECT_EQ(s->player_state[i], PLAYER_DATA_UNSENT);
            }
        }
        EXPECT_TRUE(transport_->sent().empty()) << "the server sends nothing when it registers";
    }
}

TEST_F(PlayerData, AServerThatDoesNotAllowImagesRegistersNoneOfItsOwn)
{
    become_server(false);
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot01");
    snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "squad01");

    player_data_offer_own_images();

    EXPECT_TRUE(registered().empty());
    EXPECT_STREQ(pilot_.pilot_image, "pilot01.pcx") << "the name is completed all the same";
    EXPECT_STREQ(pilot_.squad_image, "squad01.pcx");
}

TEST_F(PlayerData, AStandaloneServerOffersNothing)
{
    // Images are allowed here, so the standalone mode is the one thing that can keep the two valid
    // names from being registered.
    become_server(true, true);
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot01");
    snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "squad01");

    player_data_offer_own_images();

    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(transport_->sent().empty());
}

TEST_F(PlayerData, MoreImagesThanSlotsAreNotRegistered)
{
    become_server();
    // The fillers belong to player 1 and need no files, as registering alone takes a slot.
    for (int i = 0; i < MAX_PLAYER_DATA_SLOTS; i++) {
        ASSERT_GE(register_image(("full" + std::to_string(i) + ".pcx").c_str(), 1), 0);
    }
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot01");

    player_data_offer_own_images();

    EXPECT_EQ(slot_named("pilot01.pcx"), nullptr);
    EXPECT_EQ(registered().size(), (size_t)MAX_PLAYER_DATA_SLOTS);
}

TEST_F(PlayerData, OpeningTheCreateGameScreenRegistersTheHostsImages)
{
    become_server();
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot02");
    snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "squad03");

    // Goes through the screen's own opening instead of calling the offer directly, so the test
    // fails if the screen stops making it.
    multi_host_setup_init();

    EXPECT_EQ(registered(), (std::vector<std::string>{"pilot02.pcx", "squad03.pcx"}));
}

// ---------------------------------------------------------------------------
// Players coming and going.

TEST_F(PlayerData, ANewPlayerAtAnIndexIsDueEveryImageAgain)
{
    become_server();
    const int a = register_image("a.pcx", 1);
    const int b = register_image("b.pcx", 2);
    player_data_slots[a].player_state[3] = PLAYER_DATA_SENT;
    player_data_slots[b].player_state[3] = PLAYER_DATA_SENT;
    // A mark for player 1 in the second slot lets the test see that the reset clears one column of
    // the table and not whole slots.
    player_data_slots[b].player_state[1] = PLAYER_DATA_SENT;

    player_data_reset_player(3);

    EXPECT_EQ(player_data_slots[a].player_state[3], PLAYER_DATA_UNSENT);
    EXPECT_EQ(player_data_slots[b].player_state[3], PLAYER_DATA_UNSENT);
    EXPECT_EQ(player_data_slots[a].player_state[1], PLAYER_DATA_SOURCE) << "other indexes keep theirs";
    EXPECT_EQ(player_data_slots[b].player_state[1], PLAYER_DATA_SENT);
    // Below the range, one past its end, and far outside it.
    for (int bad : {-1, MAX_NET_PLAYERS, 1000}) {
        player_data_reset_player(bad);  // nothing happens
    }
    EXPECT_EQ(player_data_slots[b].player_state[1], PLAYER_DATA_SENT);
}

TEST_F(PlayerData, ALeavingOwnersImagesAreFreedAndOnlyTheirs)
{
    become_server();
    // The owners are interleaved: a1 in slot 0, b in slot 1, a2 in slot 2. Removing player 1 frees
    // slots 0 and 2, so the next registration lands in 0, and b must not have moved or vanished.
    register_image("a1.pcx", 1);
    register_image("b.pcx", 2);
    register_image("a2.pcx", 1);

    // Takes the net player index, while the slots hold the id 101, so the entry in net_players
    // must still have its id when this is called.
    player_data_remove_owner(1);

    EXPECT_EQ(registered(), (std::vector<std::string>{"b.pcx"}));
    // The freed slots are taken again first.
    EXPECT_EQ(register_image("c.pcx", 3), 0);
    for (int bad : {-1, MAX_NET_PLAYERS}) {
        player_data_remove_owner(bad);
    }
    // The two left are b.pcx and c.pcx; the indexes out of range removed neither.
    EXPECT_EQ(registered().size(), 2u);
}

TEST_F(PlayerData, ANewMultiplayerLevelFreesEverySlot)
{
    become_server();
    register_image("a.pcx", 1);
    register_image("b.pcx", 2);

    multi_level_init();

    EXPECT_TRUE(registered().empty());
}

// ---------------------------------------------------------------------------
// The per-second step: squad logos.

TEST_F(PlayerData, ConnectedPlayersSquadLogosLoadAtTheirSizeOnly)
{
    become_client();
    for (int i = 1; i <= 3; i++) {
        connect(i);
    }
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "squad01.pcx");
    snprintf(pilots_[2].squad_image, sizeof(pilots_[2].squad_image), "small.pcx");   // 64 x 64
    snprintf(pilots_[3].squad_image, sizeof(pilots_[3].squad_image), "later.pcx");   // not here yet
    // Loads the same insignia beforehand, to show that the step gives the player a separate handle
    // and does not share one another user might release.
    const int shared = bm_load("squad01");
    ASSERT_GE(shared, 0);

    next_second();

    ASSERT_GE(pilots_[1].squad_bitmap, 0);
    EXPECT_NE(pilots_[1].squad_bitmap, shared) << "a bitmap of its own";
    int w = 0;
    int h = 0;
    EXPECT_GE(bm_get_info(pilots_[1].squad_bitmap, &w, &h), 0);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(pilots_[2].squad_bitmap, -1) << "a logo of another size is not used";
    EXPECT_EQ(pilots_[3].squad_bitmap, -1);

    // The logo arrives into the multiplayer cache: within the same second
    // nothing runs, at the next it loads.
    received_image("later.pcx", 128, 128);
    // The clock has not moved since the last step, so this frame does not look for the file
    // although it is now there.
    multi_frame();
    EXPECT_EQ(pilots_[3].squad_bitmap, -1);
    // Remembered to show that the next step leaves a logo of the right size alone. Loading it anew
    // each second would change the handle.
    const int first = pilots_[1].squad_bitmap;
    next_second();
    EXPECT_GE(pilots_[3].squad_bitmap, 0);
    EXPECT_EQ(pilots_[1].squad_bitmap, first) << "a loaded logo is kept";
    EXPECT_EQ(pilots_[2].squad_bitmap, -1);
}

TEST_F(PlayerData, AReceivedLogoOfAWrongSizeOrNoImageStaysUnused)
{
    become_client();
    connect(1);
    connect(2);
    // One row too many: the width is right, so the height has to be checked as well.
    received_image("tall.pcx", 128, 129);
    // A header the reader does not take.
    testutil::write_file(std::string(cfile_user_dir()) + "data/multidata/junk.pcx", std::string(300, 'x'));
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "tall.pcx");
    snprintf(pilots_[2].squad_image, sizeof(pilots_[2].squad_image), "junk.pcx");

    next_second();
    // A second step makes sure that a later attempt does not accept what the first one turned
    // down.
    next_second();

    EXPECT_EQ(pilots_[1].squad_bitmap, -1);
    EXPECT_EQ(pilots_[2].squad_bitmap, -1);
}

TEST_F(PlayerData, ALogoLoadedByTheJoinIsDroppedWhenItHasAnotherSize)
{
    become_server();
    connect(1);
    connect(2);
    connect(3);
    // The join stores the names the players announced and loads them.
    pilot_set_squad_image(&pilots_[1], "small.pcx");  // 64 x 64
    pilot_set_squad_image(&pilots_[2], "squad02.pcx");
    // The join loads the image whatever its size, so a valid handle does not prove a usable logo.
    // The step has to measure it and fall back to -1.
    ASSERT_GE(pilots_[1].squad_bitmap, 0);
    const int kept = pilots_[2].squad_bitmap;
    ASSERT_GE(kept, 0);
    // A cleared record says handle 0, which is none.
    snprintf(pilots_[3].squad_image, sizeof(pilots_[3].squad_image), "squad03.pcx");
    pilots_[3].squad_bitmap = 0;

    next_second();

    EXPECT_EQ(pilots_[1].squad_bitmap, -1);
    EXPECT_EQ(pilots_[2].squad_bitmap, kept);
    int w = 0;
    int h = 0;
    EXPECT_GE(bm_get_info(pilots_[3].squad_bitmap, &w, &h), 0);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
}

TEST_F(PlayerData, PlayersNotConnectedGetNoLogo)
{
    become_client();
    // The insignia exists and has the right size, so the missing connected flag is the only reason
    // for it not to load.
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "squad01.pcx");

    next_second();

    EXPECT_EQ(pilots_[1].squad_bitmap, -1);
}

// ---------------------------------------------------------------------------
// Through the file transfer: uploads, decisions and distribution.

TEST_F(PlayerData, AJoinedClientUploadsItsTwoImagesToTheServerOneAfterTheOther)
{
    become_client();
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot01");
    snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "squad01");

    // Offered by the client setup screen as it opens.
    testutil::copy_screen_art(tree_.game(), {"MultiJoinWait", "MJW_", "MC_CF_00"});
    // The copied screen art is found after a restart of the file layer.
    cfile_exit();
    tree_.start();
    // Opening the screen queues both uploads. Closing it straight away does not cancel them, as
    // the transfers below show.
    multi_join_wait_init();
    multi_join_wait_close();
    xfer_do_frame();

    EXPECT_EQ(announced_to(9), (std::vector<std::string>{"pilot01.pcx"})) << "the logo waits its turn";
    const auto files = receive_all(9);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "pilot01.pcx");
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary image; the
    // other image comparisons do the same.
    EXPECT_TRUE(files[0].second == bundled("players/images/pilot01.pcx"));
    EXPECT_EQ(files[1].first, "squad01.pcx");
    EXPECT_TRUE(files[1].second == bundled("players/squads/squad01.pcx"));
    EXPECT_EQ(xfer_find_by_name("pilot01.pcx"), -1) << "finished sends free their slots";
    EXPECT_TRUE(registered().empty()) << "a client keeps no table";
}

TEST_F(PlayerData, AClientWithoutAServerLinkUploadsNothing)
{
    become_client();
    // Has to come after become_client(), which sets the link to socket 9.
    net_players[0].reliable_socket = -1;
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot01");

    player_data_offer_own_images();
    xfer_do_frame();

    EXPECT_TRUE(xfer_sent().empty());
    // The image was not queued either, so it could not go out later when a link appears.
    EXPECT_EQ(xfer_find_by_name("pilot01.pcx"), -1);
}

struct client_case {
    const char *what;
    bool accept_option;
    const char *name;
    // 9 is the server's socket; 5 belongs to no entry set up by the fixture.
    int socket;
    bool existing;  // a copy lies in "data/multidata" already
    bool accepted;
};

TEST_F(PlayerData, AClientTakesTheServersImagesOnlyWhenItsOptionSaysSo)
{
    const std::vector<client_case> cases = {
        {"accepted, stored under the lower-case name", true, "Pilot07.PCX", 9, false, true},
        {"the option is off", false, "pilot08.pcx", 9, false, false},
        {"a copy exists", true, "pilot09.pcx", 9, true, false},
        {"not an image", true, "notes.txt", 9, false, false},
        {"an image name inside another", true, "a.pcx.txt", 9, false, false},
        {"not from the server", true, "pilot10.pcx", 5, false, false},
    };
    const std::string image = bundled("players/images/pilot02.pcx");
    const std::string multidata = std::string(cfile_user_dir()) + "data/multidata/";
    // Raised before each announcement, so the first case uses 0x4001 and refused() never sees the
    // answer to another case.
    ushort signature = 0x4000;
    for (const client_case &c : cases) {
        SCOPED_TRACE(c.what);
        become_client(c.accept_option);
        std::string lower = c.name;
        for (char &ch : lower) {
            // The cast is needed because tolower() is undefined for negative values, which a plain
            // char can hold.
            ch = (char)tolower((unsigned char)ch);
        }
        if (c.existing) {
            testutil::write_file(multidata + lower, "the copy here");
        }
        signature++;
        announce(c.socket, signature, c.name, image);
        EXPECT_EQ(refused(c.socket, signature), !c.accepted);
        if (c.accepted) {
            // The rest is sent only after acceptance; a refused transfer has no slot that could
            // take the chunks.
            upload_rest(c.socket, signature, c.name, image);
            EXPECT_TRUE(testutil::read_file(multidata + lower) == image);
            EXPECT_EQ(xfer_find_by_name(lower.c_str()), -1) << "the slot freed itself";
        } else if (c.existing) {
            // The text differs from the image, so an overwritten copy would be noticed.
            EXPECT_EQ(testutil::read_file(multidata + lower), "the copy here");
        } else {
            EXPECT_FALSE(testutil::file_exists(multidata + lower));
        }
        EXPECT_TRUE(registered().empty());
    }
}

struct server_case {
    const char *what;
    bool images_allowed;
    const char *name;
    int socket;
    bool existing;
    bool full;           // all 40 slots taken
    // Kept apart from registered because the two can differ: when a copy exists the upload is
    // refused, yet the image is registered and passed on from that copy.
    bool accepted;
    bool registered;     // with the sender (player id 101) as owner
};

TEST_F(PlayerData, ALogoTheServerSendsIsLoadedForItsPlayerOnlyAtItsSize)
{
    become_client();
    connect(1);
    connect(2);
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "squadb.pcx");
    snprintf(pilots_[2].squad_image, sizeof(pilots_[2].squad_image), "squadc.pcx");
    // Written to a folder the logo search does not cover, so the images reach the game by transfer
    // alone.
    magick_image("scratch/squadb.pcx", 128, 128);
    magick_image("scratch/squadc.pcx", 120, 128);
    // A first search fails here on purpose. The step has to look again later and must not remember
    // the name as missing.
    next_second();
    EXPECT_EQ(pilots_[1].squad_bitmap, -1) << "not here yet";

    ushort signature = 0x7000;
    for (const char *name : {"squadb.pcx", "squadc.pcx"}) {
        const std::string bytes = testutil::read_file(tree_.file(std::string("scratch/") + name));
        // The signatures are 0x7001 and 0x7002, one for each upload.
        announce(9, ++signature, name, bytes);
        ASSERT_FALSE(refused(9, signature));
        upload_rest(9, signature, name, bytes);
    }
    next_second();

    int w = 0;
    int h = 0;
    ASSERT_GE(pilots_[1].squad_bitmap, 0);
    EXPECT_GE(bm_get_info(pilots_[1].squad_bitmap, &w, &h), 0);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(pilots_[2].squad_bitmap, -1) << "120 x 128 is no squad logo";
}

TEST_F(PlayerData, TheServerTakesAndRegistersUploadsByItsNetgameOption)
{
    const std::vector<server_case> cases = {
        {"accepted and registered", true, "PilotA.PCX", 11, false, false, true, true},
        {"images not allowed", false, "pilota.pcx", 11, false, false, false, false},
        {"no player on the socket", true, "pilota.pcx", 77, false, false, false, false},
        {"no slot free", true, "pilota.pcx", 11, false, true, false, false},
        {"a copy exists: refused but passed on as the sender's", true, "pilota.pcx", 11, true, false, false, true},
        {"a copy exists, images not allowed", false, "pilota.pcx", 11, true, false, false, false},
        {"a mission from a client", true, "duel.cv2", 11, false, false, false, false},
    };
    const std::string image = bundled("players/images/pilot03.pcx");
    const std::string multidata = std::string(cfile_user_dir()) + "data/multidata/";
    ushort signature = 0x5000;
    for (const server_case &c : cases) {
        SCOPED_TRACE(c.what);
        become_server(c.images_allowed);
        connect(1);
        // Most cases announce the same name, so slots and file have to be cleared each time, or
        // one case would decide the next.
        player_data_clear_all();
        fs::remove(multidata + "pilota.pcx");
        if (c.existing) {
            testutil::write_file(multidata + "pilota.pcx", image);
        }
        if (c.full) {
            for (int i = 0; i < MAX_PLAYER_DATA_SLOTS; i++) {
                // The fillers belong to player 2, so none of them can pass for an image of the
                // sender, player 1.
                register_image(("full" + std::to_string(i) + ".pcx").c_str(), 2);
            }
        }
        signature++;
        announce(c.socket, signature, c.name, image);
        EXPECT_EQ(refused(c.socket, signature), !c.accepted);
        const player_data_slot *s = slot_named("pilota.pcx");
        EXPECT_EQ(s != nullptr, c.registered);
        if (s) {
            // The announcement does not say who sent it. The server gets from socket 11 to net
            // player 1 and so to id 101.
            EXPECT_EQ(s->owner, 101);
            EXPECT_EQ(s->player_state[1], PLAYER_DATA_SOURCE);
        }
        if (c.accepted) {
            upload_rest(c.socket, signature, c.name, image);
            EXPECT_TRUE(testutil::read_file(multidata + "pilota.pcx") == image);
        } else if (!c.existing) {
            EXPECT_FALSE(testutil::file_exists(multidata + "pilota.pcx"));
        }
        // Checked in every case, as nothing here may ever put a mission into the cache.
        EXPECT_FALSE(testutil::file_exists(multidata + "duel.cv2"));
    }
}

TEST_F(PlayerData, ThreeClientsAndALaterJoinerGetEveryImageButTheirOwn)
{
    become_server();
    for (int i = 1; i <= 3; i++) {
        connect(i);
    }
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot01");
    snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "squad01");
    multi_host_setup_init();
    ASSERT_EQ(registered(), (std::vector<std::string>{"pilot01.pcx", "squad01.pcx"}));

    // Client A (index 1) uploads its portrait; until it has arrived nobody
    // is offered it.
    magick_image("scratch/pilota.pcx", 160, 120);
    const std::string a_image = testutil::read_file(tree_.file("scratch/pilota.pcx"));
    announce(11, 0x6001, "PilotA.pcx", a_image);
    // The portrait already has its slot but not yet its complete file, so it is not announced to
    // anyone. The insignia is missing from the lists because it waits behind the portrait
    // pilot01.pcx, which no client has acknowledged.
    next_second();
    for (int socket : {11, 12, 13}) {
        EXPECT_EQ(announced_to(socket), (std::vector<std::string>{"pilot01.pcx"})) << socket;
    }
    upload_rest(11, 0x6001, "PilotA.pcx", a_image);
    next_second();

    const player_data_slot *a = slot_named("pilota.pcx");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->player_state[1], PLAYER_DATA_SOURCE);
    // No client has acknowledged anything at this point: the mark is set when the transfer is
    // handed over, not when it is finished.
    EXPECT_EQ(a->player_state[2], PLAYER_DATA_SENT);
    EXPECT_EQ(a->player_state[3], PLAYER_DATA_SENT);
    EXPECT_EQ(a->player_state[0], PLAYER_DATA_UNSENT) << "the server itself is never sent anything";

    // Each peer's files by name (the queue decides their order).
    using files = std::map<std::string, std::string>;
    auto received = [this](int socket) {
        files out;
        for (const auto &f : receive_all(socket)) {
            // emplace() reports false when the name is already in the map, which turns a second
            // copy of a file into a failure.
            EXPECT_TRUE(out.emplace(f.first, f.second).second) << f.first << " came twice";
        }
        return out;
    };
    const files server_images = {{"pilot01.pcx", bundled("players/images/pilot01.pcx")},
                                 {"squad01.pcx", bundled("players/squads/squad01.pcx")}};
    files all = server_images;
    all["pilota.pcx"] = a_image;
    // Client A gets the server's two images and not its own portrait, because its mark in that
    // slot is the source mark.
    EXPECT_TRUE(received(11) == server_images);
    EXPECT_TRUE(received(12) == all);
    EXPECT_TRUE(received(13) == all);

    // Nothing is sent twice.
    const size_t before = xfer_sent().size();
    next_second();
    next_second();
    EXPECT_EQ(xfer_sent().size(), before);

    // A fourth client joins later: everything at the next second.
    connect(4);
    // connect() just sets a flag, so the index is reset separately; that way a joiner never
    // inherits the marks of someone who held the index before.
    player_data_reset_player(4);
    next_second();
    EXPECT_TRUE(received(14) == all);

    // A leaves: its portrait is offered to nobody from now on.
    player_data_remove_owner(1);
    connect(5);
    player_data_reset_player(5);
    next_second();
    EXPECT_TRUE(received(15) == server_images);
}

// Two machines over a real reliable connection on a lossy loopback link:
// the server passes its own images on to a client, whose incoming-file
// decision (the game's, run with the client's records) takes them into its
// multiplayer cache.
TEST_F(PlayerData, OverALossyLinkTheServersImagesReachAClientThatTakesThem)
{
    become_server();
    snprintf(pilot_.pilot_image, sizeof(pilot_.pilot_image), "pilot02");
    snprintf(pilot_.squad_image, sizeof(pilot_.squad_image), "squad03");
    multi_host_setup_init();
    transport_.reset();  // the real reliable layer from here on

    testutil::XferPair pair;
    lossy_link_config config;
    // A fixed seed for the link's random losses.
    config.seed = 11;
    config.loss = 0.2;
    config.duplicate = 0.1;
    config.reorder = 0.1;
    config.delay_ms = 10;
    // Both directions are made lossy, so acknowledgements get lost as well as data.
    pair.sender().endpoint->set_link(config);
    pair.receiver().endpoint->set_link(config);
    connect(1);
    // Replaces the socket 11 from SetUp, which means nothing on the real connection.
    net_players[1].reliable_socket = pair.sender().socket;
    // The client machine: its own net player, connected to its server by
    // the receiver's socket, taking images.
    pair.receiver().incoming = [&pair](int slot) {
        // Both machines share the same globals in this process. For the length of the decision,
        // local_net_player and entry 7 are swapped for the client's and then put back, so that the
        // server's code never runs with them.
        net_player *const server_local = local_net_player;
        const net_player client_entry = net_players[7];
        net_players[7] = net_player();
        net_players[7].flags = NPF_CONNECTED;
        net_players[7].reliable_socket = pair.receiver().socket;
        // Without this bit the client's decision would refuse both images.
        net_players[7].local_options.flags = 0x1;
        local_net_player = &net_players[7];
        multi_incoming_file(slot);
        local_net_player = server_local;
        net_players[7] = client_entry;
    };

    const std::string multidata = std::string(cfile_user_dir()) + "data/multidata/";
    auto arrived = [&] {
        return testutil::read_file(multidata + "pilot02.pcx") == bundled("players/images/pilot02.pcx") &&
               testutil::read_file(multidata + "squad03.pcx") == bundled("players/squads/squad03.pcx");
    };
    // Runs until both files match byte for byte, or gives up after 120 seconds of simulated time,
    // which is 12000 steps of 10 ms.
    for (int ms = 0; ms < 120000 && !arrived(); ms += 10) {
        {
            // Selects the sender as the machine in use for this call. The inner block ends that
            // before pair.step() handles the machines itself.
            testutil::XferMachine::Use use(pair.sender());
            player_data_frame();
        }
        pair.step(10);
    }
    EXPECT_TRUE(arrived());
    EXPECT_EQ(testutil::xfer_folder_files(CF_TYPE_MULTI_CACHE), (std::vector<std::string>{"pilot02.pcx", "squad03.pcx"}))
        << "no temporary file is left";
    EXPECT_EQ(pair.receiver().announced, (std::vector<std::string>{"pilot02.pcx", "squad03.pcx"}))
        << "each image once";
    EXPECT_EQ(slot_named("pilot02.pcx")->player_state[1], PLAYER_DATA_SENT);
}

TEST_F(PlayerData, AnImageThatCannotBeSentYetIsTriedAgainEverySecond)
{
    become_server();
    connect(1);
    // Registered without a file behind it, and owned by player 2, so that player 1 is due to get
    // it.
    register_image("late.pcx", 2);

    next_second();
    EXPECT_TRUE(announced_to(11).empty());
    // A send that could not start leaves the mark unsent, and that is what brings the image up
    // again at the next second.
    EXPECT_EQ(slot_named("late.pcx")->player_state[1], PLAYER_DATA_UNSENT);

    received_image("late.pcx", 160, 120);
    next_second();
    EXPECT_EQ(announced_to(11), (std::vector<std::string>{"late.pcx"}));
    EXPECT_EQ(slot_named("late.pcx")->player_state[1], PLAYER_DATA_SENT);
}

TEST_F(PlayerData, ThePausedNetworkStepPassesImagesOnToo)
{
    become_server();
    connect(1);
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "squad02.pcx");
    register_image("pilot03.pcx", 0);

    // The same sequence as next_second(), but through the paused frame.
    clock_.advance_ms(1000);
    multi_frame_paused();
    multi_frame_paused();

    EXPECT_EQ(announced_to(11), (std::vector<std::string>{"pilot03.pcx"}));
    EXPECT_GE(pilots_[1].squad_bitmap, 0);
}

TEST_F(PlayerData, ATransferThatTimesOutIsNotTriedAgain)
{
    become_server();
    connect(1);
    register_image("pilot03.pcx", 0);
    next_second();
    ASSERT_EQ(announced_to(11), (std::vector<std::string>{"pilot03.pcx"}));

    // Player 1 never answers: the transfer times out and frees its slot.
    EXPECT_NE(xfer_find_by_name("pilot03.pcx"), -1);
    // Transfer timeouts run on the game's timestamps and not on the network clock, so this ticker
    // has to be moved by hand and restored afterwards.
    const int ticker = timestamp_now();
    timestamp_set_ticker(ticker + 11000);
    // The timeout is noticed when a transfer frame runs; moving the ticker alone frees nothing.
    xfer_do_frame();
    EXPECT_EQ(xfer_find_by_name("pilot03.pcx"), -1);
    next_second();
    next_second();
    // Goes back to the saved value but never below 2: a saved 0 becomes 2, a saved 500 stays 500.
    timestamp_set_ticker(ticker >= 2 ? ticker : 2);

    EXPECT_EQ(announced_to(11).size(), 1u);
    // The mark stays at sent after the timeout, and so the step passes the image over. An image
    // whose send never started remains unsent and is tried again.
    EXPECT_EQ(slot_named("pilot03.pcx")->player_state[1], PLAYER_DATA_SENT);
}

TEST_F(PlayerData, AClientPassesNothingOn)
{
    become_client();
    connect(1);
    // Slot, bundled file and connected player are all in place, so a server would send here; being
    // a client is what prevents it.
    register_image("pilot01.pcx", 0);

    next_second();

    EXPECT_TRUE(xfer_sent().empty());
}

}  // namespace
