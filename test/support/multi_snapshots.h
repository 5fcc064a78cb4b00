// What the game's test program for the multiplayer rig
// (test/network/multi_game_program.cpp) reports on its output: its state
// changes and, once per second of mission time, a snapshot of every object
// that carries a network signature; and the comparison of two machines'
// snapshots of the same mission.
#ifndef TEST_SUPPORT_MULTI_SNAPSHOTS_H
#define TEST_SUPPORT_MULTI_SNAPSHOTS_H

#include <map>
#include <string>
#include <vector>

namespace multisnap {

// The program's file name beside the tests.
const char *const PROGRAM = "multi_game_program";

struct signed_object {
    unsigned signature = 0;
    int type = 0;
    int klass = -1;
    int team = -1;
    double x = 0, y = 0, z = 0;
    double hull = 0;
};

// One machine's snapshots of one mission: by mission second, by signature.
// Only snapshots closed by their "snap" line are kept. What only that
// machine has under its signature (shots other than missiles and
// countermeasures, a standalone server's own ship) is only counted.
using snapshot = std::map<unsigned, signed_object>;
struct mission_snapshots {
    std::string mission;
    std::map<long, snapshot> seconds;
    std::map<long, int> own_signed;
};

// Every mission the output entered, in order (a mission flown again, or the
// next one of a campaign, is an entry of its own).
std::vector<mission_snapshots> read_snapshots(const std::string &output);

// The values of the output's "<key> <value>" lines in order ("state" gives
// the state names, "netstate" and "netgame" the net player's and the
// netgame's states).
std::vector<std::string> reported(const std::string &output, const std::string &key);
// The last such value; "" when none.
std::string last_reported(const std::string &output, const std::string &key);

// How far apart the two machines may see the same object.
struct tolerance {
    // Seconds a creation or a deletion may take to reach the other machine.
    long creation_s = 1;
    // A weapon's: a client keeps a missile up to two seconds past its life
    // and lets it go without a word from the server.
    long weapon_creation_s = 3;
    // Metres apart beyond what the object covers in the given share of a
    // second (the smoothing of the other machine's picture and the offset
    // of the two mission clocks).
    double position_m = 25;
    double position_share_s = 0.75;
    // Weapons are no object updates' business: the other machine makes its
    // copy when the firing packet arrives and flies it from there, so a
    // copy trails by the packet's way (several frames on a loaded machine).
    double weapon_share_s = 1.5;
    // Hull points apart beyond the share of the larger hull, with the
    // hull the other machine had a second before or after.
    double hull_points = 2;
    double hull_share = 0.03;
    // The most the two mission clocks may be apart (each machine's starts
    // as it enters the mission): the comparison lays each second of one
    // side beside the other's at the offset that fits the ships best.
    double clock_offset_s = 3;
    // The seconds before and after a second whose ships give the offset
    // there (a machine whose frames run long falls behind as it goes).
    long offset_window_s = 5;
    // The first seconds of the mission, while the other machine's picture
    // still waits for the first updates, compare no positions.
    long settle_s = 3;
};

// Compares the snapshots of the seconds both machines reported, from the
// first up to the last but one that both have, each second of one side
// beside the other side's at the clocks' offset around that second: the same set of signed
// objects (an object missing on one side is allowed when that side has it
// a second before or after, or it came or went within the creation time on
// the other), of the same type, class and team, the positions and hulls
// within the tolerance. "" when they agree, else the first object that
// differs, with both sides' views of it.
std::string first_difference(const mission_snapshots &a, const mission_snapshots &b, const std::string &name_a,
                             const std::string &name_b, const tolerance &tol = {});

// The offset (seconds, within the limit, in steps of 0.05) to add to a's
// mission time for b's at the same moment: the one that puts b's ships
// nearest a's over a's seconds from..to.
double clock_offset(const mission_snapshots &a, const mission_snapshots &b, double limit_s, long from = 0,
                    long to = 1L << 30);

// A few lines about the snapshots (seconds, objects per type) for reports.
std::string summary(const mission_snapshots &s);

}  // namespace multisnap

#endif
