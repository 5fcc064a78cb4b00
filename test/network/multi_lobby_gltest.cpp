// The online lobby in the built game under the virtual display: a mod's
// "scripting.tbl" posts the lobby's event from the pilot screen, the lobby
// registers with a real IRC server (ngircd), a command typed into its box
// reaches a second client, and that client's lines appear in the lobby's
// chat list and log.

#include "support/gl_test_util.h"
#include "support/irc_server.h"
#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lit pixels of the chat list (list 3 at 1024x768), where lines show.
int text_pixels(const gltest::tga_image &s)
{
    int n = 0;
    for (int y = 265; y < 265 + 315 && y < s.height; y++) {
        for (int x = 310; x < 310 + 660 && x < s.width; x++) {
            const gltest::rgb p = s.at(x, y);
            n += p.r + p.g + p.b > 200;
        }
    }
    return n;
}

// The chat log wherever the file layer put it under the user folder (the
// first data root: with a mod, the mod's folder).
std::string chat_log(const std::string &user)
{
    for (const char *place : {"/lobbytest/data/multidata/server.txt", "/data/multidata/server.txt"}) {
        const std::string text = testutil::read_file(user + place);
        if (!text.empty()) {
            return text;
        }
    }
    return "";
}

}  // namespace

TEST(RealWindowLobby, TypedCommandsGoToTheChatServerAndItsLinesShow)
{
    const std::string why = screentest::skip_reason();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    // The second client is not read while the test waits on the game's
    // pictures: the server must not drop it for a missed ping meanwhile.
    irctest::Ngircd server(32, false, 120);
    ASSERT_TRUE(server.up()) << server.output();
    irctest::PlainClient other;
    ASSERT_TRUE(other.connect_to(server.ip(), server.port(), "wingman", ""));

    testutil::TempDir home;
    const std::string user = home.file("Library/MRV Zorevoze");
    testutil::write_file(user + "/lobbytest/data/tables/scripting.tbl",
                         "#State Hooks\n"
                         "$State: GS_STATE_INITIAL_PLAYER_SELECT\n"
                         "$Hook: [ba.setEvent(\"GS_EVENT_NET_CHAT\")]\n"
                         "#End\n");
    testutil::write_file(user + "/data/multi.cfg", "+chat_server " + server.ip() + "\n");
    screentest::Options opt;
    opt.res = 1;
    opt.home = home.path();
    opt.args = {"-mod", "lobbytest"};
    opt.extra_settings = "[TQO]\nLogin=acepilot\n";
    screentest::Driver game(opt);
    ASSERT_TRUE(game.started()) << game.report();

    // Registered: the welcome lands in the "server" channel's log.
    bool welcomed = false;
    for (int i = 0; i < 300 && !welcomed; i++) {
        welcomed = chat_log(user).find("Welcome to the Internet Relay Network acepilot") !=
                   std::string::npos;
        other.pump();
    }
    ASSERT_TRUE(welcomed) << game.report() << server.output();
    ASSERT_TRUE(game.wait_for_shot([](const gltest::tga_image &s) { return text_pixels(s) > 2000; }, 30))
        << "no chat lines drawn\n" << game.report();
    const int before = text_pixels(game.last_shot());

    // A press and a release in frames of their own focus the box.
    game.move(315 + 40, 615 + 4);
    game.screenshot();
    game.mouse_down();
    game.screenshot();
    game.mouse_up();
    game.screenshot();
    // A key at a time, each in a frame of its own.
    for (char c : std::string("/msg wingman hello from the game")) {
        game.type(std::string(1, c));
        game.screenshot();
    }
    game.key("Return");
    EXPECT_TRUE(other.wait_for(":acepilot!~acepilot@127.0.0.1 PRIVMSG wingman :hello from the game", 20000))
        << testing::PrintToString(other.lines()) << game.report();

    for (int i = 0; i < 12; i++) {
        other.send_line("PRIVMSG acepilot :line " + std::to_string(i) + " from the wingman");
    }
    bool logged = false;
    for (int i = 0; i < 300 && !logged; i++) {
        logged = chat_log(user).find("PRIVMSG acepilot :line 11 from the wingman") != std::string::npos;
        other.pump();
    }
    EXPECT_TRUE(logged) << game.report();
    EXPECT_TRUE(game.wait_for_shot([&](const gltest::tga_image &s) { return text_pixels(s) > before + 500; }, 30))
        << "before " << before << ", now " << text_pixels(game.last_shot()) << "\n" << game.report();

}
