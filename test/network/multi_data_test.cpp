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
#include "network/multi.h"
#include "network/multi_data_internal.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testutil::RecordingTransport;

// A netgame on this machine (net player 0, id 100) with the bundled player
// images in the game tree, two images of wrong sizes beside them, and three
// remote players at indexes 1..3 (ids 101..103, sockets 11..13) that are not
// connected until a test connects them.
class PlayerData : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.copy_built({"players"});
        magick_image("players/images/wide.pcx", 161, 120);
        magick_image("players/squads/small.pcx", 64, 64);
        tree_.start();
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_stub_init();
        bm_init();
        net_clock_set(&clock_);
        transport_ = std::make_unique<RecordingTransport>();

        pilot_ = player();
        pilot_.squad_bitmap = -1;
        Player = &pilot_;
        for (int i = 0; i < 4; i++) {
            pilots_[i] = player();
            pilots_[i].squad_bitmap = -1;
            net_players[i].pilot = i == 0 ? &pilot_ : &pilots_[i];
            net_players[i].player_id = (short)(100 + i);
            net_players[i].reliable_socket = i == 0 ? -1 : 10 + i;
        }
        local_net_player = &net_players[0];
        player_data_clear_all();
    }
    void TearDown() override
    {
        player_data_clear_all();
        transport_.reset();
        net_clock_set(nullptr);
        bm_init();
        gr_screen = saved_screen_;
    }

    // This machine as the server (images allowed unless said otherwise) or
    // as a client whose server is net player 4 on socket 9.
    void become_server(bool images_allowed = true, bool standalone = false)
    {
        game_mode = GM_MULTIPLAYER | (standalone ? GM_STANDALONE_SERVER : 0);
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | (standalone ? 0 : NPF_HOST);
        netgame.options.flags = images_allowed ? 0x2 : 0;
    }
    void become_client(bool accept_images = true)
    {
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED;
        net_players[0].reliable_socket = 9;
        net_players[0].local_options.flags = accept_images ? 0x1 : 0;
        net_players[4].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[4].player_id = 104;
        net_players[4].reliable_socket = 9;
    }
    void connect(int index) { net_players[index].flags |= NPF_CONNECTED; }

    // A w x h palette PCX made by ImageMagick at rel in the game tree.
    void magick_image(const std::string &rel, int w, int h)
    {
        fs::create_directories(fs::path(tree_.file(rel)).parent_path());
        bmtest::run_convert({"-size", std::to_string(w) + "x" + std::to_string(h), "gradient:#408040-black",
                             "-colors", "256", "-type", "Palette", "PCX:" + tree_.file(rel)});
    }
    // The same as a file received into "data/multidata".
    void received_image(const std::string &name, int w, int h)
    {
        const std::string path = std::string(cfile_user_dir()) + "data/multidata/" + name;
        fs::create_directories(fs::path(path).parent_path());
        bmtest::run_convert({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:#802020", "-colors", "256",
                             "-type", "Palette", "PCX:" + path});
    }

    // The names of the slots in use, in slot order.
    static std::vector<std::string> registered()
    {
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
        for (int i = 0; i < MAX_PLAYER_DATA_SLOTS; i++) {
            player_data_slot &s = player_data_slots[i];
            if (!s.in_use) {
                s = player_data_slot();
                snprintf(s.filename, sizeof(s.filename), "%s", name);
                s.in_use = 1;
                s.owner = net_players[owner_index].player_id;
                s.player_state[owner_index] = PLAYER_DATA_SOURCE;
                return i;
            }
        }
        return -1;
    }

    // The next second of the network clock, then one network step of the
    // game.
    void next_second()
    {
        clock_.advance_ms(1000);
        multi_frame();
    }

    testutil::SavedNetState state_;
    bmtest::GameTree tree_;
    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    player pilot_;
    player pilots_[4];
    screen_info saved_screen_;
};

// ---------------------------------------------------------------------------
// Offering the local images.

struct offer_case {
    const char *what;
    const char *pilot_image;
    const char *squad_image;
    std::vector<std::string> registered;  // in order
    const char *pilot_after;              // the record's names afterwards
    const char *squad_after;
};

TEST_F(PlayerData, TheServerRegistersItsOwnImagesOfTheRightSizesOnly)
{
    const std::string long_name(28, 'p');  // ".pcx" would not fit the record
    const std::vector<offer_case> cases = {
        {"bundled portrait and insignia, names without extension", "pilot01", "squad02",
         {"pilot01.pcx", "squad02.pcx"}, "pilot01.pcx", "squad02.pcx"},
        {"names with the extension keep it", "pilot03.pcx", "squad01.PCX", {"pilot03.pcx", "squad01.PCX"},
         "pilot03.pcx", "squad01.PCX"},
        {"an insignia is no portrait and a portrait no insignia", "squad01", "pilot02", {}, "squad01", "pilot02"},
        {"161 x 120 and 64 x 64 are wrong sizes", "wide", "small", {}, "wide", "small"},
        {"missing files", "nobody", "nothing.pcx", {}, "nobody", "nothing.pcx"},
        {"empty names", "", "", {}, "", ""},
        {"a name the extension does not fit", long_name.c_str(), "squad03", {"squad03.pcx"}, long_name.c_str(),
         "squad03.pcx"},
    };
    // The long name exists, as a portrait, so only its length stops it.
    magick_image("players/images/" + long_name + ".pcx", 160, 120);
    cfile_exit();
    tree_.start();

    become_server();
    for (const offer_case &c : cases) {
        SCOPED_TRACE(c.what);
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
    player_data_slots[b].player_state[1] = PLAYER_DATA_SENT;

    player_data_reset_player(3);

    EXPECT_EQ(player_data_slots[a].player_state[3], PLAYER_DATA_UNSENT);
    EXPECT_EQ(player_data_slots[b].player_state[3], PLAYER_DATA_UNSENT);
    EXPECT_EQ(player_data_slots[a].player_state[1], PLAYER_DATA_SOURCE) << "other indexes keep theirs";
    EXPECT_EQ(player_data_slots[b].player_state[1], PLAYER_DATA_SENT);
    for (int bad : {-1, MAX_NET_PLAYERS, 1000}) {
        player_data_reset_player(bad);  // nothing happens
    }
    EXPECT_EQ(player_data_slots[b].player_state[1], PLAYER_DATA_SENT);
}

TEST_F(PlayerData, ALeavingOwnersImagesAreFreedAndOnlyTheirs)
{
    become_server();
    register_image("a1.pcx", 1);
    register_image("b.pcx", 2);
    register_image("a2.pcx", 1);

    player_data_remove_owner(1);

    EXPECT_EQ(registered(), (std::vector<std::string>{"b.pcx"}));
    // The freed slots are taken again first.
    EXPECT_EQ(register_image("c.pcx", 3), 0);
    for (int bad : {-1, MAX_NET_PLAYERS}) {
        player_data_remove_owner(bad);
    }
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
    multi_frame();
    EXPECT_EQ(pilots_[3].squad_bitmap, -1);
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
    received_image("tall.pcx", 128, 129);
    // A header the reader does not take.
    testutil::write_file(std::string(cfile_user_dir()) + "data/multidata/junk.pcx", std::string(300, 'x'));
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "tall.pcx");
    snprintf(pilots_[2].squad_image, sizeof(pilots_[2].squad_image), "junk.pcx");

    next_second();
    next_second();

    EXPECT_EQ(pilots_[1].squad_bitmap, -1);
    EXPECT_EQ(pilots_[2].squad_bitmap, -1);
}

TEST_F(PlayerData, PlayersNotConnectedGetNoLogo)
{
    become_client();
    snprintf(pilots_[1].squad_image, sizeof(pilots_[1].squad_image), "squad01.pcx");

    next_second();

    EXPECT_EQ(pilots_[1].squad_bitmap, -1);
}

}  // namespace
