// Ship life-cycle packets in our cooperative mission, played by the mission
// runner through the game's frame: the server's run records what it sends
// its client frame by frame while the raiders arrive as a wing's wave and
// one of them dies; a client's run of the same mission replays those frames
// and has the same raiders under the same signatures, the dead one dying
// with the same debris signatures. (The engine's tables are global: the two
// machines are two runs.)

#include "network/multimsgs.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "ship/ship.h"
#include "support/flight_packets.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::RecordingTransport;
using testutil::test_address;

// The client runs use this one number for net player 1, netgame.server_addr and the sender of the
// replayed buffers, so all three name the same machine.
const int SERVER_HOST = 9;

// Holds its own copy of the bytes, because the recorder is cleared on the next frame and the
// server run is gone by the time they are replayed.
struct Sent {
    bool reliable;
    std::vector<ubyte> bytes;
};

// The raiders' signatures and states as one run ends.
struct Raider {
    int signature = -1;
    bool dying = false;
    int debris_sig = -1;
};

// Walks the whole ship table and keys the result by ship name, so two runs can be compared even if
// a raider sits in a different slot in each.
std::map<std::string, Raider> raiders()
{
    std::map<std::string, Raider> out;
    for (int i = 0; i < MAX_SHIPS; i++) {
        const ship &s = Ships[i];
        // The objnum test comes first so that a free slot never indexes obj_array. rfind with
        // position 0 matches at the start of the name and nowhere else: "Raider B" passes, "Old
        // Raider" would not.
        if (s.objnum < 0 || std::string(s.ship_name).rfind("Raider", 0) != 0) {
            continue;
        }
        Raider r;
        r.signature = obj_array[s.objnum].net_signature;
        r.dying = (s.flags & SHIP_DYING) != 0;
        r.debris_sig = s.debris_net_sig;
        out[s.ship_name] = r;
    }
    return out;
}

// Every machine starts its netgame with the signature counters at their
// kinds' first values.
void reset_signature_counters()
{
    // The counters are global and the client run follows the server run in the same process.
    // Without this reset just before each start, the second run would go on counting where the
    // first stopped and its signatures would not match.
    multi_netsig_set(1, MULTI_SIG_SHIP);
    // The four kinds start far apart: from 0x4000 up to the first asteroid value 0x6000 there are
    // 8192 debris signatures.
    multi_netsig_set(0x4000, MULTI_SIG_DEBRIS);
    multi_netsig_set(0x6000, MULTI_SIG_ASTEROID);
    multi_netsig_set(0x8000, MULTI_SIG_NON_PERMANENT);
}

// How many packets of the type a send holds (other families stepped over a
// byte at a time).
int count_of(const std::vector<ubyte> &bytes, ubyte type)
{
    int n = 0;
    for (int at = 0; at < (int)bytes.size();) {
        // A positive length means a flight packet starts at this offset. The remaining size is
        // passed along so that the helper knows where the buffer ends.
        const int len = testutil::flight_packet_length(bytes.data() + at, (int)bytes.size() - at);
        if (len <= 0) {
            at++;
            continue;
        }
        n += bytes[at] == type;
        // Jumping the whole packet keeps a payload byte that happens to equal the type from being
        // counted as another packet.
        at += len;
    }
    return n;
}

bool raider_present()
{
    return !raiders().empty();
}

TEST(FlightMission, RaidersArriveAsAWaveAndDieAlikeOnTheClient)
{
    // Declared outside both blocks, since the recording must outlive the server's runner. The
    // server block has to close before the client block opens, as both use the same global tables.
    std::vector<std::vector<Sent>> frames;
    std::map<std::string, Raider> server_raiders;
    int waves = 0, kills = 0;
    {
        // Locals are destroyed in reverse order, so this one goes last, after the runner, the role
        // and the transport.
        testutil::SavedNetState saved;
        RecordingTransport transport;
        const testutil::NetRole role(testutil::NetRole::SERVER);
        netgame.type_flags = NG_TYPE_COOP;
        // Slot 1, player id 2, host 2, reliable socket 5. With a single client, everything the
        // transport records is meant for it, so the recording needs no filter by addressee.
        testutil::add_flight_client(1, 2, 2, 5);
        MissionRunner runner;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        reset_signature_counters();
        ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
        // Stays -1 until a raider is seen, then counts frames since the arrival. The arrival frame
        // is 0, Raider B is killed at 10, and the loop ends at 30, which leaves 20 recorded frames
        // after the kill. If no raider comes, the loop gives up after 1200 frames.
        int after_arrival = -1;
        for (int f = 0; f < 30 * 40 && after_arrival < 30; f++) {
            runner.step(1);
            if (after_arrival < 0 && raider_present()) {
                after_arrival = 0;
            } else if (after_arrival >= 0 && ++after_arrival == 10) {
                // The kill falls between the step and the flush, so its packet can leave in this
                // same frame's recording.
                runner.kill_ship("Raider B");
            }
            // Clearing right before the flush leaves in sent() what this flush puts out, with
            // nothing carried over from earlier frames.
            transport.clear();
            multi_flush_send_buffers();
            std::vector<Sent> sends;
            for (const RecordingTransport::Sent &s : transport.sent()) {
                sends.push_back({s.reliable, s.bytes});
            }
            for (const Sent &s : sends) {
                waves += count_of(s.bytes, 0xD3);
                kills += count_of(s.bytes, 0xD2);
            }
            // A frame that sent nothing is stored too. Entry f therefore stands for server frame
            // f, and the client can step once per entry and stay aligned.
            frames.push_back(sends);
        }
        ASSERT_GE(after_arrival, 0) << "the raiders never came";
        // Must be read inside the block, while the server's runner still holds its world.
        server_raiders = raiders();
    }
    EXPECT_GE(waves, 1);
    EXPECT_GE(kills, 1);
    // The count is asserted before the lookup below, because operator[] on the map would add a
    // default entry for an absent name.
    ASSERT_EQ(server_raiders.size(), 3u);
    ASSERT_TRUE(server_raiders["Raider B"].dying);

    {
        testutil::SavedNetState saved;
        RecordingTransport transport;
        const testutil::NetRole role(testutil::NetRole::CLIENT);
        netgame.type_flags = NG_TYPE_COOP;
        testutil::add_flight_client(1, 1, SERVER_HOST, 5);
        // On the client, slot 1 stands for the server, so it needs the server flag as well as the
        // server's address.
        net_players[1].flags |= NPF_SERVER;
        netgame.server_addr = test_address(SERVER_HOST);
        MissionRunner runner;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        reset_signature_counters();
        ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
        const net_addr from = test_address(SERVER_HOST);
        for (const std::vector<Sent> &sends : frames) {
            // Step first, then receive: the server's sends of frame f were made after its own step
            // f, so they act on a client that has also finished step f.
            runner.step(1);
            for (const Sent &s : sends) {
                multi_process_packet_buffer(s.bytes.data(), (int)s.bytes.size(), &from, s.reliable ? 1 : 0);
            }
        }
        const std::map<std::string, Raider> client_raiders = raiders();
        // Equal sizes, together with every server name being found below, mean that both runs hold
        // the same set of raiders.
        ASSERT_EQ(client_raiders.size(), server_raiders.size());
        for (const auto &entry : server_raiders) {
            SCOPED_TRACE(entry.first);
            const auto it = client_raiders.find(entry.first);
            ASSERT_NE(it, client_raiders.end());
            EXPECT_EQ(it->second.signature, entry.second.signature);
            EXPECT_EQ(it->second.dying, entry.second.dying);
            EXPECT_EQ(it->second.debris_sig, entry.second.debris_sig);
        }

        // A wave of more ships than the wing has per wave is refused; one
        // that fits makes the bombers under the wing's signatures.
        int bomber = -1;
        for (int w = 0; w < Num_wings; w++) {
            if (!std::strcmp(Wings[w].name, "Bomber")) {
                bomber = w;
            }
        }
        // The index is used on Wings and written into the packet, so a wing that was not found
        // must stop the test here.
        ASSERT_GE(bomber, 0);
        const ushort first = (ushort)Wings[bomber].net_signature;
        // Builds a wave packet of 19 bytes: type 1, wing index 4, ship count 4, first signature 2,
        // and two zero ints of 4 each. The ints are copied in the machine's own byte order; the
        // signature goes low byte first, so 0x0123 becomes 23 01.
        const auto wave = [&](int count) {
            // The braces matter: they make a vector holding the one byte 0xD3, while parentheses
            // would make 211 zero bytes.
            std::vector<ubyte> p{0xD3};
            for (int v : {bomber, count}) {
                const ubyte *b = (const ubyte *)&v;
                p.insert(p.end(), b, b + 4);
            }
            p.push_back((ubyte)(first & 0xFF));
            p.push_back((ubyte)(first >> 8));
            for (int v : {0, 0}) {
                const ubyte *b = (const ubyte *)&v;
                p.insert(p.end(), b, b + 4);
            }
            return p;
        };
        // Collects the signatures of the bombers now in the ship table. They are sorted because
        // slot order need not follow signature order.
        const auto bombers = []() {
            std::vector<int> sigs;
            for (int i = 0; i < MAX_SHIPS; i++) {
                if (Ships[i].objnum >= 0 && std::string(Ships[i].ship_name).rfind("Bomber", 0) == 0) {
                    sigs.push_back(obj_array[Ships[i].objnum].net_signature);
                }
            }
            std::sort(sigs.begin(), sigs.end());
            return sigs;
        };
        // The refused wave goes first, while no bomber exists, so an empty list proves both that
        // the replay brought none and that this packet made none.
        const std::vector<ubyte> too_many = wave(Wings[bomber].ships_per_wave + 1);
        multi_process_packet_buffer(too_many.data(), (int)too_many.size(), &from, 1);
        EXPECT_TRUE(bombers().empty());
        const std::vector<ubyte> fits = wave(Wings[bomber].ships_per_wave);
        multi_process_packet_buffer(fits.data(), (int)fits.size(), &from, 1);
        // No step runs after the packet, so the ships must be made during its processing. The two
        // expected values hold while the wing has two ships per wave. The outer parentheses keep
        // the macro from splitting the list at its comma.
        EXPECT_EQ(bombers(), (std::vector<int>{first, first + 1}));
    }
}

// Our cooperative mission with a courier of no wing that arrives after two
// seconds.
std::string courier_mission()
{
    std::ifstream in(std::string(SOURCE_ROOT_DIR) + "/data/missions/mp-convoy.cv2");
    std::stringstream text;
    text << in.rdbuf();
    std::string mission = text.str();
    const std::string courier = "$Name: Courier\n$Class: Wayfarer\n$Team: Friendly\n$Location: -60.0, 40.0, 300.0\n"
                                "$Orientation:\n\t1.0, 0.0, 0.0,\n\t0.0, 1.0, 0.0,\n\t0.0, 0.0, 1.0\n"
                                "$AI Behavior: None\n$Cargo 1: Spare Parts\n$Arrival Location: Hyperspace\n"
                                "$Arrival Cue: ( has-time-elapsed 2 )\n$Departure Location: Hyperspace\n"
                                "$Departure Cue: ( false )\n$Determination: 10\n\n";
    // The entry goes in front of Raider A's. If that text is not found, for example because the
    // file could not be read, the mission comes back unchanged and the caller's check for the
    // courier fails.
    const size_t at = mission.find("$Name: Raider A");
    if (at != std::string::npos) {
        mission.insert(at, courier);
    }
    return mission;
}

// Gives -1 while the courier is not in the ship table or has no object, which lets the test tell
// "not arrived" from a real signature.
int courier_signature()
{
    const int shipnum = ship_find_by_name("Courier", 0);
    return shipnum >= 0 && Ships[shipnum].objnum >= 0 ? obj_array[Ships[shipnum].objnum].net_signature : -1;
}

// A ship of no wing arrives on a client when the server's SHIP_CREATE
// names its parse object's signature, and not before.
TEST(FlightMission, AShipOfNoWingArrivesWithTheServersNotice)
{
    const std::string mission = courier_mission();
    ASSERT_NE(mission.find("$Name: Courier"), std::string::npos);
    std::vector<std::vector<Sent>> frames;
    int server_sig = -1, creates = 0, arrival_frame = -1;
    {
        testutil::SavedNetState saved;
        RecordingTransport transport;
        const testutil::NetRole role(testutil::NetRole::SERVER);
        netgame.type_flags = NG_TYPE_COOP;
        testutil::add_flight_client(1, 2, 2, 5);
        MissionRunner runner;
        runner.use_bundled_data();
        // Both runs register the same text under this name before start loads it, so they begin
        // from identical missions.
        runner.mission("mp-courier.cv2", mission);
        runner.set_multiplayer(true);
        reset_signature_counters();
        ASSERT_TRUE(runner.start("mp-courier.cv2")) << runner.report_text();
        for (int f = 0; f < 30 * 5; f++) {
            runner.step(1);
            transport.clear();
            multi_flush_send_buffers();
            std::vector<Sent> sends;
            for (const RecordingTransport::Sent &s : transport.sent()) {
                sends.push_back({s.reliable, s.bytes});
                const int n = count_of(s.bytes, 0xD4);
                creates += n;
                // Keeps the first frame that carried a create packet; the client run checks for
                // the courier at that same index.
                if (n && arrival_frame < 0) {
                    arrival_frame = f;
                }
            }
            frames.push_back(sends);
        }
        server_sig = courier_signature();
    }
    ASSERT_GT(server_sig, 0);
    EXPECT_EQ(creates, 1);
    ASSERT_GE(arrival_frame, 0);

    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role(testutil::NetRole::CLIENT);
    netgame.type_flags = NG_TYPE_COOP;
    testutil::add_flight_client(1, 1, SERVER_HOST, 5);
    net_players[1].flags |= NPF_SERVER;
    netgame.server_addr = test_address(SERVER_HOST);
    MissionRunner runner;
    runner.use_bundled_data();
    runner.mission("mp-courier.cv2", mission);
    runner.set_multiplayer(true);
    reset_signature_counters();
    ASSERT_TRUE(runner.start("mp-courier.cv2")) << runner.report_text();
    const net_addr from = test_address(SERVER_HOST);
    for (int f = 0; f < (int)frames.size(); f++) {
        runner.step(1);
        // Checked after the client's step but before the frame's packets are handed over. By now
        // the client has run as many frames as the server had at the arrival, so an absent courier
        // shows that the cue alone does not bring it in.
        if (f == arrival_frame) {
            EXPECT_EQ(courier_signature(), -1) << "arrived on its own";
        }
        for (const Sent &s : frames[f]) {
            multi_process_packet_buffer(s.bytes.data(), (int)s.bytes.size(), &from, s.reliable ? 1 : 0);
        }
    }
    EXPECT_EQ(courier_signature(), server_sig);
}

// A support request on the server reaches a client as SUPPORT_SHIP_UPDATE,
// which sets up the support ship there as well; the ship then arrives with
// the server's SHIP_CREATE at the server's position and signature, and takes
// its waiting ship over.
TEST(FlightMission, TheSupportShipArrivesAsOnTheServer)
{
    std::vector<std::vector<Sent>> frames;
    int request_frame = 5, requests = 0, creates = 0, server_sig = -1;
    vec3d server_pos = {0.0f, 0.0f, 0.0f};
    // Finds the ship by its flag rather than by name. The pointer leads into the global object
    // table, so the server block copies signature and position out before its run ends.
    const auto support_ship = []() -> object * {
        for (int i = 0; i < MAX_SHIPS; i++) {
            if (Ships[i].objnum >= 0 && (Ships[i].flags & SHIP_WARPED_SUPPORT)) {
                return &obj_array[Ships[i].objnum];
            }
        }
        return nullptr;
    };
    // Does nothing if Alpha 2 is not found; the assertion on Support_ship_arriving after the call
    // catches that case.
    const auto request = []() {
        const int shipnum = ship_find_by_name("Alpha 2", 0);
        if (shipnum >= 0) {
            mission_warp_in_support_ship(&obj_array[Ships[shipnum].objnum]);
        }
    };
    {
        testutil::SavedNetState saved;
        RecordingTransport transport;
        const testutil::NetRole role(testutil::NetRole::SERVER);
        netgame.type_flags = NG_TYPE_COOP;
        testutil::add_flight_client(1, 2, 2, 5);
        MissionRunner runner;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        reset_signature_counters();
        ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
        for (int f = 0; f < 30 * 10; f++) {
            runner.step(1);
            // Made after the step and before the flush, so the notice can leave with frame 5, the
            // index at which the client run checks for the waiting ship.
            if (f == request_frame) {
                request();
                ASSERT_NE(Support_ship_arriving, nullptr);
            }
            transport.clear();
            multi_flush_send_buffers();
            std::vector<Sent> sends;
            for (const RecordingTransport::Sent &s : transport.sent()) {
                sends.push_back({s.reliable, s.bytes});
                requests += count_of(s.bytes, 0x0C);
                creates += count_of(s.bytes, 0xD4);
            }
            frames.push_back(sends);
        }
        const object *support = support_ship();
        ASSERT_NE(support, nullptr) << "no support ship came";
        server_sig = support->net_signature;
        server_pos = support->pos;
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(creates, 1);

    testutil::SavedNetState saved;
    RecordingTransport transport;
    const testutil::NetRole role(testutil::NetRole::CLIENT);
    netgame.type_flags = NG_TYPE_COOP;
    testutil::add_flight_client(1, 1, SERVER_HOST, 5);
    net_players[1].flags |= NPF_SERVER;
    netgame.server_addr = test_address(SERVER_HOST);
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    reset_signature_counters();
    ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
    const net_addr from = test_address(SERVER_HOST);
    for (int f = 0; f < (int)frames.size(); f++) {
        runner.step(1);
        for (const Sent &s : frames[f]) {
            multi_process_packet_buffer(s.bytes.data(), (int)s.bytes.size(), &from, s.reliable ? 1 : 0);
        }
        // The client never calls request() itself, so a waiting ship at this point comes from the
        // replayed packets.
        if (f == request_frame) {
            EXPECT_NE(Support_ship_arriving, nullptr);
        }
    }
    const object *support = support_ship();
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->net_signature, server_sig);
    EXPECT_EQ(Support_ship_arriving, nullptr);
    // The client has moved its own copy since the arrival, so x is compared within 50 units rather
    // than exactly.
    EXPECT_NEAR(support->pos.x, server_pos.x, 50.0f);
    const ship *sship = &Ships[support->instance];
    ASSERT_GE(sship->ai_index, 0);
    const ai_info *aip = &Ai_info[sship->ai_index];
    bool rearming = false;
    for (int g = 0; g < MAX_AI_GOALS; g++) {
        // Any goal slot may hold the rearm order. The null test has to come before the std::string
        // is built, since building one from a null pointer is undefined.
        rearming = rearming || (aip->goals[g].mode == GOAL_REARM_SHIP && aip->goals[g].target_name &&
                                std::string(aip->goals[g].target_name) == "Alpha 2");
    }
    EXPECT_TRUE(rearming);
}

}  // namespace
