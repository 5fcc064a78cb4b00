// Flight between real instances of the built game: a "-startgame" host and
// a client that joined from its join screen take the road into our
// cooperative mission; a script in the user folder's tables prints, every few frames,
// the mission time and where each ship is on that machine, so that each
// side's picture of the other's ship can be laid beside the owner's own.
// Where the wire itself is looked at, a relay stands between the host and
// the client.

#include "support/multi_road.h"

#include "controlconfig/controlsconfig.h"
#include "support/udp_relay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace multiroad;

// The lowest object-update level a pilot can choose and the bytes a second
// it caps the object updates at.
const int LOW_UPDATES = 0;
const double LOW_UPDATE_CAP = 1800;

// Each line: "LUA: FLY <mission time> <ship name>=(x,y,z)" for every ship,
// then " W=(x,y,z)" for every weapon in flight.
const char *const POSITION_HOOK = "flyframes = (flyframes or 0) + 1\n"
                                  "if flyframes % 5 == 0 then\n"
                                  "  local line = 'FLY ' .. mn.getMissionTime()\n"
                                  "  for i = 1, mn.getNumShips() do\n"
                                  "    local s = mn.getShipByIndex(i)\n"
                                  "    if s then line = line .. ' ' .. s.Name .. '=' .. tostring(s.Position) "
                                  "end\n"
                                  "  end\n"
                                  "  for i = 1, mn.getNumWeapons() do\n"
                                  "    local w = mn.getWeaponByIndex(i)\n"
                                  "    if w then line = line .. ' W=' .. tostring(w.Position) end\n"
                                  "  end\n"
                                  "  ba.print(line)\n"
                                  "end\n";

// The scripting table of a machine: the position lines, then more of the
// same hook.
std::string scripting_table(const std::string &more = "")
{
    return std::string("#Global Hooks\n$Simulation: [\n") + POSITION_HOOK + more + "]\n#End\n";
}

// The host's part: once the raiders are in, it kills the first of them
// and says when.
const char *const KILL_RAIDER = "if not killed and mn.getMissionTime() > 24 then\n"
                                "  local s = mn.getShipByName('Raider A')\n"
                                "  if s then\n"
                                "    s:kill()\n"
                                "    killed = true\n"
                                "    ba.print('KILL ' .. mn.getMissionTime())\n"
                                "  end\n"
                                "end\n";

struct sample {
    double time;
    double x, y, z;
};
using track = std::vector<sample>;

// The track of one ship in an instance's output, in mission-time order.
track ship_track(const std::string &output, const std::string &ship)
{
    track out;
    std::istringstream in(output);
    std::string line;
    const std::string key = " " + ship + "=(";
    while (std::getline(in, line)) {
        const size_t fly = line.find("LUA: FLY ");
        const size_t at = line.find(key);
        if (fly == std::string::npos || at == std::string::npos) {
            continue;
        }
        sample s{};
        if (std::sscanf(line.c_str() + fly + 9, "%lf", &s.time) == 1 &&
            std::sscanf(line.c_str() + at + key.size(), "%lf,%lf,%lf", &s.x, &s.y, &s.z) == 3 &&
            (out.empty() || s.time > out.back().time)) {
            out.push_back(s);
        }
    }
    return out;
}

double distance(const sample &a, const sample &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Where the track has the ship at the time, between its two nearest
// samples; false outside the track.
bool at_time(const track &t, double time, sample *out)
{
    for (size_t i = 1; i < t.size(); i++) {
        if (t[i - 1].time <= time && time <= t[i].time) {
            const double span = t[i].time - t[i - 1].time;
            const double f = span > 0 ? (time - t[i - 1].time) / span : 0;
            *out = {time, t[i - 1].x + (t[i].x - t[i - 1].x) * f, t[i - 1].y + (t[i].y - t[i - 1].y) * f,
                    t[i - 1].z + (t[i].z - t[i - 1].z) * f};
            return true;
        }
    }
    return false;
}

// Whether a line of the script's at or after the mission time shows a
// weapon within the radius of the ship, as that machine sees both.
bool weapon_near(const std::string &output, const std::string &ship, double since, double radius)
{
    std::istringstream in(output);
    std::string line;
    const std::string key = " " + ship + "=(";
    while (std::getline(in, line)) {
        const size_t fly = line.find("LUA: FLY ");
        const size_t at = line.find(key);
        sample at_ship{};
        if (fly == std::string::npos || at == std::string::npos ||
            std::sscanf(line.c_str() + fly + 9, "%lf", &at_ship.time) != 1 || at_ship.time < since ||
            std::sscanf(line.c_str() + at + key.size(), "%lf,%lf,%lf", &at_ship.x, &at_ship.y, &at_ship.z) != 3) {
            continue;
        }
        for (size_t w = line.find(" W=("); w != std::string::npos; w = line.find(" W=(", w + 1)) {
            sample shot{};
            if (std::sscanf(line.c_str() + w + 4, "%lf,%lf,%lf", &shot.x, &shot.y, &shot.z) == 3 &&
                distance(shot, at_ship) < radius) {
                return true;
            }
        }
    }
    return false;
}

// The last mission time an instance's script printed; -1 before any line.
double last_time(const std::string &output)
{
    const size_t fly = output.rfind("LUA: FLY ");
    double time = -1;
    if (fly == std::string::npos || std::sscanf(output.c_str() + fly + 9, "%lf", &time) != 1) {
        return -1;
    }
    return time;
}

class RealWindowMultiFlight : public RealWindowMultiRoad {
protected:
    // The pilots fly with the game's default keys.
    void SetUp() override
    {
        RealWindowMultiRoad::SetUp();
        std::string bindings;
        for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
            bindings += std::string(i ? "," : "") + "[" + std::to_string(Control_config[i].key_default) + "," +
                        std::to_string(Control_config[i].joy_default) + "]";
        }
        pilot_json_ = "{\"bindings\": [" + bindings + "]}";
    }

    static multirig::InstanceOptions with_script(const std::string &more = "")
    {
        multirig::InstanceOptions options;
        options.files["data/tables/scripting.tbl"] = scripting_table(more);
        return options;
    }

    // Until the instance has printed positions of the ship up to the
    // mission time.
    bool wait_track(multirig::Instance &instance, const std::string &ship, double until, int timeout_s)
    {
        const auto end = Clock::now() + std::chrono::seconds(timeout_s);
        while (Clock::now() < end && instance.running()) {
            const track t = ship_track(instance.output(), ship);
            if (!t.empty() && t.back().time >= until) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }


    // Holds the key down for a while in the player's window.
    static void hold(multirig::Instance &player, const std::string &keysym, int ms)
    {
        player.focus();
        player.screen()->key_down(keysym);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        player.screen()->key_up(keysym);
    }

    // Presses the full throttle key until the player's own ship has gone
    // some way from where it was.
    bool full_throttle(multirig::Instance &player, const std::string &ship)
    {
        if (!wait_track(player, ship, 0, SCREEN_TIMEOUT_S)) {
            return false;
        }
        const sample start = ship_track(player.output(), ship).back();
        for (int i = 0; i < 30 && player.running(); i++) {
            hold(player, "backslash", 300);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            if (distance(ship_track(player.output(), ship).back(), start) > 10.0) {
                return true;
            }
        }
        ADD_FAILURE() << ship << " does not move on " << player.endpoint();
        return false;
    }
};

// At full throttle on both machines, each player's own ship goes forward on
// its own machine, and the other machine's picture of it follows within
// the smoothing error: the distance covered in half a second, with room
// for the mission clocks' offset.
TEST_F(RealWindowMultiFlight, EachPlayersShipMovedByItsThrottleMovesOnTheOtherMachine)
{
    multirig::Instance &host = start_host("mp-convoy", with_script());
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, with_script());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());

    // Keys in the first moments of flight (the warp-in) are not taken: the
    // throttle goes to full again until the ship is under way.
    ASSERT_TRUE(full_throttle(host, "Alpha 1")) << rig_.report();
    ASSERT_TRUE(full_throttle(client, "Alpha 2")) << rig_.report();
    const double begin = std::max(ship_track(host.output(), "Alpha 1").back().time,
                                  ship_track(client.output(), "Alpha 2").back().time);
    const double seconds = 5;
    ASSERT_TRUE(wait_track(host, "Alpha 2", begin + seconds, 30)) << rig_.report();
    ASSERT_TRUE(wait_track(client, "Alpha 1", begin + seconds, 30)) << rig_.report();

    struct side {
        multirig::Instance *owner, *other;
        const char *ship;
    };
    for (const side &s : {side{&host, &client, "Alpha 1"}, side{&client, &host, "Alpha 2"}}) {
        SCOPED_TRACE(s.ship);
        const track own = ship_track(s.owner->output(), s.ship);
        const track seen = ship_track(s.other->output(), s.ship);
        sample own_begin, own_end, seen_begin, seen_end;
        const double last = std::min(own.back().time, seen.back().time);
        ASSERT_TRUE(at_time(own, begin, &own_begin) && at_time(own, last, &own_end));
        ASSERT_TRUE(at_time(seen, begin, &seen_begin) && at_time(seen, last, &seen_end));
        const double moved = distance(own_begin, own_end);
        const double speed = moved / (last - begin);
        EXPECT_GT(moved, 50.0) << "the throttle did not move the ship";
        EXPECT_GT(distance(seen_begin, seen_end), moved / 2) << "the other machine's picture stood still";
        EXPECT_LT(distance(own_end, seen_end), speed * 0.5 + 20.0)
            << "owner at (" << own_end.x << "," << own_end.y << "," << own_end.z << "), other machine at ("
            << seen_end.x << "," << seen_end.y << "," << seen_end.z << ")";
    }
}

// Weapons between the machines, with both ships still where they started
// (the first hostiles arrive far away): the host's lasers show beside its
// ship on the client; the client's missile, launched on the server, shows
// beside the client's ship on the host; the client's self-destruct takes
// its ship out of both machines' worlds.
TEST_F(RealWindowMultiFlight, ShotsMissilesAndASelfDestructReachTheOtherMachine)
{
    multirig::Instance &host = start_host("mp-convoy", with_script());
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, with_script());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_track(host, "Alpha 2", 0, SCREEN_TIMEOUT_S)) << rig_.report();
    ASSERT_TRUE(wait_track(client, "Alpha 1", 0, SCREEN_TIMEOUT_S)) << rig_.report();
    const double radius = 150;

    // Keys in the first moments of flight are not taken: fire until shots
    // show.
    const double host_fires = last_time(client.output());
    bool shots = false;
    for (int i = 0; i < 10 && !shots; i++) {
        hold(host, "Control_L", 800);
        shots = wait_output(client, [&](const std::string &o) { return weapon_near(o, "Alpha 1", host_fires, radius); },
                            2);
    }
    EXPECT_TRUE(shots) << "no shot of the host's on the client\n" << rig_.report();
    EXPECT_TRUE(weapon_near(host.output(), "Alpha 1", host_fires, radius)) << "the host fired nothing";

    // The lasers' life ends before the launch.
    const auto no_weapons = [](const std::string &o) {
        const size_t fly = o.rfind("LUA: FLY ");
        return fly != std::string::npos && o.find(" W=(", fly) == std::string::npos;
    };
    ASSERT_TRUE(wait_output(host, no_weapons, 20)) << rig_.report();
    const double client_launches = last_time(host.output());
    bool missile = false;
    for (int i = 0; i < 5 && !missile; i++) {
        hold(client, "space", 300);
        missile = wait_output(
            host, [&](const std::string &o) { return weapon_near(o, "Alpha 2", client_launches, radius); }, 3);
    }
    EXPECT_TRUE(missile) << "no missile of the client's on the host\n" << rig_.report();

    hold(client, "shift+End", 300);
    const auto gone = [](const std::string &o) {
        const size_t fly = o.rfind("LUA: FLY ");
        return fly != std::string::npos && o.find(" Alpha 2=(", fly) == std::string::npos &&
               o.find(" Alpha 1=(", fly) != std::string::npos;
    };
    EXPECT_TRUE(wait_output(client, gone, 30)) << "the client's ship lives on on the client\n" << rig_.report();
    EXPECT_TRUE(wait_output(host, gone, 30)) << "the client's ship lives on on the host\n" << rig_.report();
}

// A client of low object updates is sent no more than its level's cap of
// bytes a second, while both ships fly and the mission's ships move around
// them: counted on the wire, at a relay between the host and the client,
// every datagram included. The cap is also the whole budget here (the host
// flies at high updates, whose budget of the data rate is larger).
TEST_F(RealWindowMultiFlight, TheBytesSentToALowUpdateClientStayWithinItsCap)
{
    multirig::Instance &host = start_host("mp-convoy", with_script());
    ASSERT_FALSE(HasFailure());
    testutil::UdpRelay relay("127.0.0." + std::to_string(rig_.take_host()), host.ip(), host.port());
    ASSERT_TRUE(relay.ok());
    const std::string keys = pilot_json_;
    pilot_json_.insert(pilot_json_.size() - 1, ", \"local\": [5, " + std::to_string(LOW_UPDATES) + "]");
    multirig::Instance &client = join_at("Ann", host, relay.endpoint(), with_script());
    pilot_json_ = keys;
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(full_throttle(host, "Alpha 1")) << rig_.report();

    const auto from = Clock::now();
    const double seconds = 10;
    ASSERT_TRUE(wait_track(client, "Alpha 1", last_time(client.output()) + seconds, 60)) << rig_.report();
    const auto to = Clock::now();
    const double span = std::chrono::duration<double>(to - from).count();
    const double rate = relay.bytes_to_players(from, to) / span;
    EXPECT_LE(rate, LOW_UPDATE_CAP) << "over " << span << " s";
    // The updates of the moving ships, at least, went through.
    EXPECT_GT(rate, 100.0) << "over " << span << " s";
}

// The mission time of the first line of the script's that no longer has
// the ship after lines that had it; -1 while it lives on or before it
// showed.
double gone_since(const std::string &output, const std::string &ship)
{
    std::istringstream in(output);
    std::string line;
    const std::string key = " " + ship + "=(";
    bool seen = false;
    while (std::getline(in, line)) {
        const size_t fly = line.find("LUA: FLY ");
        double time = 0;
        if (fly == std::string::npos || std::sscanf(line.c_str() + fly + 9, "%lf", &time) != 1) {
            continue;
        }
        if (line.find(key) != std::string::npos) {
            seen = true;
        } else if (seen) {
            return time;
        }
    }
    return -1;
}

// The first debris signature of every death notice without a killer that
// the server sent on the wire (inside the reliable layer's datagrams): the
// type byte, the ship's and the killer's (none) signatures, the debris
// signature, the damage, no self-destruct, not vaporized, no player.
std::vector<int> debris_signatures_sent(const std::vector<testutil::UdpRelay::Datagram> &datagrams)
{
    const unsigned char SHIP_KILL_TYPE = 0xD2;
    const int FIRST_DEBRIS_SIG = 0x4000, LAST_DEBRIS_SIG = 0x5FFF;
    const size_t LENGTH = 14;
    std::vector<int> out;
    for (const auto &d : datagrams) {
        const std::vector<unsigned char> &b = d.bytes;
        for (size_t i = 0; i + LENGTH <= b.size(); i++) {
            const int sig = b[i + 5] | (b[i + 6] << 8);
            if (b[i] == SHIP_KILL_TYPE && b[i + 3] == 0 && b[i + 4] == 0 && sig >= FIRST_DEBRIS_SIG &&
                sig <= LAST_DEBRIS_SIG && b[i + 11] == 0 && b[i + 12] == 0 && b[i + 13] == 0 &&
                std::find(out.begin(), out.end(), sig) == out.end()) {
                out.push_back(sig);
            }
        }
    }
    return out;
}

// A raider the host's script kills dies on the client too, a death roll
// long after the kill on both machines (it leaves both worlds within a few
// seconds of each other, not at once), and the death notice that reached
// the client carried the first debris signature of the mission for the
// pieces it breaks into.
TEST_F(RealWindowMultiFlight, AnEnemyKilledOnTheServerDiesOnTheClient)
{
    multirig::Instance &host = start_host("mp-convoy", with_script(KILL_RAIDER));
    ASSERT_FALSE(HasFailure());
    testutil::UdpRelay relay("127.0.0." + std::to_string(rig_.take_host()), host.ip(), host.port());
    ASSERT_TRUE(relay.ok());
    multirig::Instance &client = join_at("Ann", host, relay.endpoint(), with_script());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(wait_track(client, "Raider A", 0, SCREEN_TIMEOUT_S)) << "no raider on the client\n" << rig_.report();
    ASSERT_TRUE(wait_output(
        host, [](const std::string &o) { return o.find("LUA: KILL ") != std::string::npos; }, SCREEN_TIMEOUT_S))
        << rig_.report();
    double killed = -1;
    const std::string host_output = host.output();
    std::sscanf(host_output.c_str() + host_output.find("LUA: KILL ") + 10, "%lf", &killed);

    double on_host = -1, on_client = -1;
    EXPECT_TRUE(wait_output(
        host, [&](const std::string &o) { return (on_host = gone_since(o, "Raider A")) >= 0; }, 30))
        << rig_.report();
    EXPECT_TRUE(wait_output(
        client, [&](const std::string &o) { return (on_client = gone_since(o, "Raider A")) >= 0; }, 30))
        << "the raider lives on on the client\n"
        << rig_.report();
    EXPECT_GT(on_host, killed + 0.5) << "no death roll on the host";
    EXPECT_GT(on_client, killed + 0.5) << "no death roll on the client";
    EXPECT_NEAR(on_client, on_host, 3.0);

    const std::vector<int> sigs = debris_signatures_sent(relay.to_players());
    ASSERT_EQ(sigs.size(), 1u);
    EXPECT_EQ(sigs[0], 0x4000);
}
// The light pixels of a rectangle of the shot: text drawn there (in the
// dim grey of the host's own colour too) over a dark box or space.
int light_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
{
    int n = 0;
    for (int py = y; shot.ok && py < y + h && py < shot.height; py++) {
        for (int px = x; px < x + w && px < shot.width; px++) {
            const gltest::rgb c = shot.at(px, py);
            if (std::max({c.r, c.g, c.b}) > 60) {
                n++;
            }
        }
    }
    return n;
}

// Where the chat lines of the create game screen, of the client setup
// screen and the HUD messages in flight are written (window pixels), and
// how many light pixels more a new line of a few letters at least makes.
struct rect {
    int x, y, w, h;
};
const rect LOBBY_CHAT_LINES = {328, 18, 640, 120};
// The input line of the create game screen's chat box.
const int CREATE_CHAT_INPUT_X = 428, CREATE_CHAT_INPUT_Y = 168;
const rect HUD_MESSAGES = {0, 0, 700, 140};
const int NEW_LINE_PIXELS = 40;

class RealWindowMultiChat : public RealWindowMultiFlight {
protected:
    // Types the text and Enter into the player's window.
    static void type_line(multirig::Instance &player, const std::string &text)
    {
        for (const char c : text) {
            press(player, c == ' ' ? "space" : std::string(1, c));
        }
        press(player, "Return");
    }

    // The light pixels of the rectangle once the display shows what pred
    // accepts (the screen is up); -1 when it did not.
    static int light_on(multirig::Instance &instance, const rect &r,
                        const std::function<bool(const gltest::tga_image &)> &pred)
    {
        gltest::tga_image shot;
        if (!wait_display(instance, pred, SCREEN_TIMEOUT_S, &shot)) {
            return -1;
        }
        return light_pixels(shot, r.x, r.y, r.w, r.h);
    }

    // Until the rectangle of the display has a new line beside the count
    // before.
    bool new_line(multirig::Instance &instance, const rect &r, int before,
                  const std::function<bool(const gltest::tga_image &)> &screen)
    {
        return wait_display(
            instance,
            [&](const gltest::tga_image &s) {
                return screen(s) && light_pixels(s, r.x, r.y, r.w, r.h) >= before + NEW_LINE_PIXELS;
            },
            20);
    }
};

const auto ON_CREATE = [](const gltest::tga_image &s) { return multirig::shows(s, "MultiCreate"); };
const auto ON_SETUP = [](const gltest::tga_image &s) { return multirig::shows(s, "MultiJoinWait"); };
const auto IN_FLIGHT = [](const gltest::tga_image &s) {
    return s.ok && !multirig::shows(s, "MPPause") && !multirig::shows(s, "MultiSynch");
};
const auto PAUSED = [](const gltest::tga_image &s) { return multirig::shows(s, "MPPause"); };

// A line the client types on its setup screen shows in the host's chat box
// on the create game screen, and one the host types there shows on the
// client's; in flight, a line the client types after its
// "message all" key shows among the host's HUD messages, and the host's among
// the client's.
TEST_F(RealWindowMultiChat, ChatLinesGoBothWaysBeforeTheMissionAndInFlight)
{
    multirig::Instance &host = start_host("mp-convoy", with_script());
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, with_script());
    ASSERT_FALSE(HasFailure());

    int before = light_on(host, LOBBY_CHAT_LINES, ON_CREATE);
    ASSERT_GE(before, 0) << rig_.report();
    type_line(client, "hello");
    EXPECT_TRUE(new_line(host, LOBBY_CHAT_LINES, before, ON_CREATE)) << "no chat line on the host\n" << rig_.report();
    before = light_on(client, LOBBY_CHAT_LINES, ON_SETUP);
    ASSERT_GE(before, 0) << rig_.report();
    click_at(host, CREATE_CHAT_INPUT_X, CREATE_CHAT_INPUT_Y);
    type_line(host, "welcome");
    EXPECT_TRUE(new_line(client, LOBBY_CHAT_LINES, before, ON_SETUP)) << "no chat line on the client\n"
                                                                      << rig_.report();

    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_track(client, "Alpha 1", 0, SCREEN_TIMEOUT_S)) << rig_.report();
    ASSERT_TRUE(wait_track(host, "Alpha 2", 0, SCREEN_TIMEOUT_S)) << rig_.report();

    struct side {
        multirig::Instance *from, *to;
        const char *text;
    };
    for (const side &s : {side{&client, &host, "hello again"}, side{&host, &client, "welcome back"}}) {
        SCOPED_TRACE(s.text);
        before = light_on(*s.to, HUD_MESSAGES, IN_FLIGHT);
        ASSERT_GE(before, 0) << rig_.report();
        press(*s.from, "1");
        type_line(*s.from, s.text);
        EXPECT_TRUE(new_line(*s.to, HUD_MESSAGES, before, IN_FLIGHT)) << rig_.report();
    }
}

// The client's pause key pauses both machines: both show the pause screen
// and neither's mission clock runs; the host's pause key resumes both, and
// the clocks go on from where they stopped.
TEST_F(RealWindowMultiChat, TheClientPausesBothMachinesAndTheHostResumes)
{
    multirig::Instance &host = start_host("mp-convoy", with_script());
    ASSERT_FALSE(HasFailure());
    multirig::Instance &client = join_from_join_screen("Ann", host, with_script());
    ASSERT_FALSE(HasFailure());
    fly_the_road(host, host, {&client});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(wait_track(client, "Alpha 1", 1, SCREEN_TIMEOUT_S)) << rig_.report();
    ASSERT_TRUE(wait_track(host, "Alpha 2", 1, SCREEN_TIMEOUT_S)) << rig_.report();

    press(client, "Pause");
    EXPECT_TRUE(wait_display(client, PAUSED, SCREEN_TIMEOUT_S)) << "the client is not paused\n" << rig_.report();
    EXPECT_TRUE(wait_display(host, PAUSED, SCREEN_TIMEOUT_S)) << "the host is not paused\n" << rig_.report();
    ASSERT_FALSE(HasFailure());
    const double host_stopped = last_time(host.output()), client_stopped = last_time(client.output());
    // A few seconds on the pause screens.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(last_time(host.output()), host_stopped) << "the host's clock ran in the pause";
    EXPECT_EQ(last_time(client.output()), client_stopped) << "the client's clock ran in the pause";

    press(host, "Pause");
    EXPECT_TRUE(wait_display(host, IN_FLIGHT, SCREEN_TIMEOUT_S)) << rig_.report();
    EXPECT_TRUE(wait_display(client, IN_FLIGHT, SCREEN_TIMEOUT_S)) << rig_.report();
    for (multirig::Instance *player : {&host, &client}) {
        const double stopped = player == &host ? host_stopped : client_stopped;
        EXPECT_TRUE(wait_output(
            *player, [&](const std::string &o) { return last_time(o) > stopped + 0.5; }, 30))
            << player->endpoint() << " did not resume\n"
            << rig_.report();
        // The first line after the pause is a frame or so on, not the
        // pause's length.
        double first_after = -1;
        const std::string o = player->output();
        for (size_t at = o.find("LUA: FLY "); at != std::string::npos; at = o.find("LUA: FLY ", at + 1)) {
            double t = 0;
            if (std::sscanf(o.c_str() + at + 9, "%lf", &t) == 1 && t > stopped) {
                first_after = t;
                break;
            }
        }
        EXPECT_LT(first_after - stopped, 1.0) << player->endpoint();
    }
}

}  // namespace
