// The reader of the game test program's reports and the comparison of two
// machines' snapshots that the whole-game rig tests rest on: it must pass
// two pictures of one world and catch each kind of difference.

#include "support/multi_snapshots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using multisnap::mission_snapshots;

// A ship (signature 5) flying along x at 100 m/s, a freighter standing
// still (signature 6) and, from second 4 to 5, a missile (signature 40), as
// the program prints them from the mission time `from` on for `seconds`
// seconds, with the ship seen `lag` seconds late.
std::string output(double lag, const std::function<void(long, std::string &)> &edit = {}, long seconds = 10)
{
    std::string out = "state GS_STATE_GAME_PLAY\nnetstate 10\nmission mp-test.cv2\n";
    for (long t = 0; t < seconds; t++) {
        std::string lines;
        char line[160];
        std::snprintf(line, sizeof(line), "obj %ld 5 1 3 0 %.1f 0.0 0.0 140.0 0\n", t, 100.0 * ((double)t - lag));
        lines += line;
        std::snprintf(line, sizeof(line), "obj %ld 6 1 7 0 500.0 20.0 0.0 900.0 0\n", t);
        lines += line;
        if (t >= 4 && t <= 5) {
            std::snprintf(line, sizeof(line), "obj %ld 40 2 2 1 %.1f 0.0 0.0 10.0 0\n", t, 50.0 * (double)t);
            lines += line;
        }
        if (edit) {
            edit(t, lines);
        }
        int count = 0;
        for (char c : lines) {
            count += c == '\n';
        }
        out += lines + "snap " + std::to_string(t) + " " + std::to_string(count) + "\n";
    }
    return out;
}

mission_snapshots read(const std::string &text)
{
    const std::vector<mission_snapshots> all = multisnap::read_snapshots(text);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? mission_snapshots{} : all[0];
}

void replace(std::string &text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}

TEST(MultiSnapshots, ReadsTheReportsAndKeepsOnlyClosedSnapshots)
{
    std::string text = output(0) + "mission mp-next.cv2\nobj 0 5 1 3 0 1 2 3 4 0\nobj 0 5 2 1 0 1 2 3 4 1\nsnap 0 2\nobj 1 5 1 3 0 1 2 3 4 0\n";
    text += "state GS_STATE_DEBRIEF\n";
    const std::vector<mission_snapshots> all = multisnap::read_snapshots(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].mission, "mp-test.cv2");
    EXPECT_EQ(all[0].seconds.size(), 10u);
    EXPECT_EQ(all[0].seconds.at(4).size(), 3u);
    EXPECT_EQ(all[0].seconds.at(3).at(6).hull, 900.0);
    EXPECT_EQ(all[1].mission, "mp-next.cv2");
    EXPECT_EQ(all[1].seconds.size(), 1u) << "second 1 has no closing line";
    // A primary shot is counted, not compared: its signature is the machine's own.
    EXPECT_EQ(all[1].seconds.at(0).size(), 1u);
    EXPECT_EQ(all[1].own_signed.at(0), 1);
    EXPECT_EQ(multisnap::reported(text, "state"),
              (std::vector<std::string>{"GS_STATE_GAME_PLAY", "GS_STATE_DEBRIEF"}));
    EXPECT_EQ(multisnap::last_reported(text, "netstate"), "10");
    EXPECT_EQ(multisnap::last_reported(text, "netgame"), "");

    // A snapshot whose count does not match its lines is not kept.
    std::string short_snap = output(0);
    replace(short_snap, "snap 2 2", "snap 2 3");
    EXPECT_EQ(read(short_snap).seconds.count(2), 0u);
}

TEST(MultiSnapshots, TheSameWorldAgreesAcrossTheMissionClocksOffset)
{
    const mission_snapshots a = read(output(0));
    for (double lag : {0.0, 0.3, 1.0, -1.2}) {
        SCOPED_TRACE(lag);
        const mission_snapshots b = read(output(lag));
        EXPECT_NEAR(multisnap::clock_offset(a, b, 2), lag, 0.051);
        EXPECT_EQ(multisnap::first_difference(a, b, "host", "client"), "");
    }
}

// One machine's frames ran long: its clock fell behind by a tenth of a
// second each second (two at the end), and the two pictures still agree.
TEST(MultiSnapshots, AClockThatFallsBehindAsTheMissionGoesStillAgrees)
{
    const mission_snapshots a = read(output(0, {}, 20));
    std::string drifting = output(0, {}, 20);
    for (long t = 0; t < 20; t++) {
        char from[64], to[64];
        std::snprintf(from, sizeof(from), "obj %ld 5 1 3 0 %.1f ", t, 100.0 * (double)t);
        std::snprintf(to, sizeof(to), "obj %ld 5 1 3 0 %.1f ", t, 100.0 * ((double)t + 0.1 * (double)t));
        replace(drifting, from, to);
    }
    const mission_snapshots b = read(drifting);
    EXPECT_NEAR(multisnap::clock_offset(a, b, 3, 0, 2), -0.1, 0.11);
    EXPECT_NEAR(multisnap::clock_offset(a, b, 3, 16, 18), -1.6, 0.2);
    EXPECT_EQ(multisnap::first_difference(a, b, "host", "client"), "");
}

TEST(MultiSnapshots, EachKindOfDifferenceIsTheFirstReported)
{
    struct difference {
        const char *what;
        std::function<void(long, std::string &)> edit;
        const char *expected;
    };
    const difference cases[] = {
        {"a ship missing for good", [](long t, std::string &l) { if (t >= 3) replace(l, "obj " + std::to_string(t) + " 6 ", "obj " + std::to_string(t) + " 66 "); },
         "second 4: object 6 of host missing on client"},
        {"another class", [](long t, std::string &l) { if (t == 6) replace(l, " 6 1 7 0 ", " 6 1 8 0 "); },
         "second 6: object 6 of host of another type, class or team on client"},
        {"another team", [](long t, std::string &l) { if (t == 6) replace(l, " 6 1 7 0 ", " 6 1 7 1 "); },
         "second 6: object 6 of host of another type, class or team on client"},
        {"elsewhere", [](long t, std::string &l) { if (t == 5) replace(l, "500.0 20.0", "500.0 320.0"); },
         "second 5: object 6 of host elsewhere on client"},
        {"a weapon far behind its copy", [](long t, std::string &l) { if (t == 4) replace(l, "obj 4 40 2 2 1 200.0", "obj 4 40 2 2 1 20.0"); },
         "second 4: object 40 of host elsewhere on client"},
        {"another hull", [](long t, std::string &l) { if (t >= 5) replace(l, "0.0 900.0", "0.0 700.0"); },
         "second 5: object 6 of client with another hull on host"},
    };
    const mission_snapshots a = read(output(0));
    for (const difference &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string found = multisnap::first_difference(a, read(output(0, c.edit)), "host", "client");
        EXPECT_EQ(found.substr(0, std::string(c.expected).size()), c.expected) << found;
    }
}

TEST(MultiSnapshots, CreationsAndDeletionsMayArriveLate)
{
    const mission_snapshots a = read(output(0));
    // The missile of seconds 4 and 5 shows a second late on the other side,
    // or not at all, as it lived only those two seconds.
    const mission_snapshots late = read(output(0, [](long t, std::string &l) {
        if (t == 4) {
            replace(l, "obj 4 40 ", "obj 4 41 ");
        }
        if (t == 6) {
            l += "obj 6 40 2 2 1 300.0 0.0 0.0 10.0 0\n";
        }
    }));
    const std::string late_found = multisnap::first_difference(a, late, "host", "client");
    EXPECT_EQ(late_found.find("object 40 "), std::string::npos) << late_found;
    // The freighter gone from second 6 on the other side only: its deletion
    // may take a second, not more.
    const mission_snapshots gone = read(output(0, [](long t, std::string &l) {
        if (t >= 6) {
            replace(l, "obj " + std::to_string(t) + " 6 1 7 0 500.0 20.0 0.0 900.0 0\n", "");
        }
    }));
    EXPECT_EQ(multisnap::first_difference(a, gone, "host", "client").substr(0, 44),
              "second 7: object 6 of host missing on client");
    // Gone from second 7 on the first side: a second apart is allowed.
    const mission_snapshots gone_a = read(output(0, [](long t, std::string &l) {
        if (t >= 7) {
            replace(l, "obj " + std::to_string(t) + " 6 1 7 0 500.0 20.0 0.0 900.0 0\n", "");
        }
    }));
    EXPECT_EQ(multisnap::first_difference(gone_a, gone, "host", "client"), "");

    // A client keeps a missile up to two seconds past its life: three
    // seconds more are allowed, not seven.
    const mission_snapshots longer = read(output(0, {}, 16));
    for (long last : {8L, 12L}) {
        const mission_snapshots kept = read(output(
            0,
            [last](long t, std::string &l) {
                if (t >= 6 && t <= last) {
                    l += "obj " + std::to_string(t) + " 40 2 2 1 " + std::to_string(50 * t) + ".0 0.0 0.0 10.0 0\n";
                }
            },
            16));
        const std::string found = multisnap::first_difference(longer, kept, "host", "client");
        EXPECT_EQ(found.substr(0, 45), last == 8 ? "" : "second 9: object 40 of client missing on host")
            << found;
    }
}

}  // namespace
