// File lists: the write location first, then the index; duplicates dropped
// without regard to case; the one-shot filter; the sort modes.

#include "cf_fixture.h"

#include <algorithm>
#include <random>
#include <strings.h>

using cftest::CfileTest;
using testutil::write_file;

namespace {

// Turns a listing into values that can be compared and frees each name with mem_free. A filled
// list can go through here once: its pointers are dead afterwards, until the next cf_get_filelist
// call refills the array. With n of 0 the result is an empty vector.
std::vector<std::string> take_list(char **list, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
        out.push_back(list[i]);
        mem_free(list[i]);
    }
    return out;
}

// The filter is a bare function pointer and can carry no state, so its calls are logged at file
// scope. The log outlives a test and must be cleared before use.
std::vector<std::string> Filter_calls;

// Nonzero keeps a name, 0 drops it. The name is logged before the decision, so rejected names show
// up in the log too. The test has case: "a.cv2" is dropped, "A.cv2" would be kept.
int reject_a(const char *name)
{
    Filter_calls.push_back(name);
    return name[0] != 'a';
}

}  // namespace

class CfileListTest : public CfileTest {
protected:
    // Missions: b.cv2 and Z.cv2 in the write location; d.cv2 loose in the
    // program folder; a.cv2, B.CV2 and c.cv2 in a pack of the program folder.
    void make_missions()
    {
        // The stamps are all different (7000, 5000, 3000, and 1000 for the pack), so a sort by
        // time has one right order between the loose files and the pack.
        cftest::set_mtime(write_user("data/missions/b.cv2", "b"), 5000);
        cftest::set_mtime(write_user("data/missions/Z.cv2", "Z"), 7000);
        cftest::set_mtime(write_game("data/missions/d.cv2", "d"), 3000);
        std::string s = stage("p");
        write_file(s + "/data/missions/a.cv2", "a");
        // Differs from the loose b.cv2 by case alone. The loose one is listed first, so this one
        // must never show up in a listing.
        write_file(s + "/data/missions/B.CV2", "B");
        write_file(s + "/data/missions/c.cv2", "c");
        // Files in a pack are listed with the time of the pack: a.cv2 and c.cv2 both report 1000.
        pack(s, game() + "/data/p.bp", 1000);
        // ASSERT_EQ returns from the enclosing function on failure, so this helper has to return
        // void.
        ASSERT_EQ(init(), 0);
    }
};

TEST_F(CfileListTest, WriteLocationFirstThenTheIndexEachNameOnce)
{
    make_missions();
    char *list[16];
    int times[16];
    // The times run parallel to the names. The write location gives b and Z, the program folder d,
    // the pack a and c; the names come back without their extension.
    int n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NONE, times);
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{"b", "Z", "d", "a", "c"}));
    EXPECT_EQ(std::vector<int>(times, times + n), (std::vector<int>{5000, 7000, 3000, 1000, 1000}));

    // At most the maximum; the write location's file comes first.
    n = cf_get_filelist(1, list, CF_TYPE_MISSIONS, "*.cv2");
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{"b"}));
    // The limit of 3 is used up by the loose files, so the pack's a and c are cut off.
    n = cf_get_filelist(3, list, CF_TYPE_MISSIONS, "*.cv2");
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{"b", "Z", "d"}));

    // Any path type: the index alone.
    n = cf_get_filelist(16, list, CF_TYPE_ANY, "*.cv2");
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{"b", "Z", "d", "a", "c"}));
    // No file of that type gives 0, and there is nothing to free.
    EXPECT_EQ(cf_get_filelist(16, list, CF_TYPE_TABLES, "*.cv2"), 0);
}

TEST_F(CfileListTest, DiskPatternHasCaseIndexTailDoesNot)
{
    write_user("data/missions/UP.CV2", "u");
    write_user("data/missions/low.cv2", "l");
    write_user("data/missions/.hidden.cv2", "h");
    write_user("data/missions/notes.txt", "n");
    // The folder's own name fits "*.cv2", but it is not a file and must not be listed, nor must
    // the file inside it.
    write_user("data/missions/folder.cv2/x.cv2", "x");
    ASSERT_EQ(init(), 0);
    char *list[16];
    int n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*.cv2");
    // Disk: ".hidden" and "low" ("*" matches a leading "."); then the index
    // adds "UP".
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{".hidden", "low", "UP"}));
    // "*" takes notes.txt as well. The expected order ignores case: "UP" comes after "notes",
    // though 'U' is the smaller byte.
    n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*");
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{".hidden", "low", "notes", "UP"}));
}

TEST_F(CfileListTest, FilterSeesFullNamesAndLastsOneCall)
{
    make_missions();
    char *list[16];
    Filter_calls.clear();
    // Has to be set again before each listing that wants it, since the call resets it to null.
    cf_filelist_filter = reject_a;
    int n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*.cv2");
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{"b", "Z", "d", "c"}));
    // Duplicates are dropped before the filter is asked.
    EXPECT_EQ(Filter_calls, (std::vector<std::string>{"b.cv2", "Z.cv2", "d.cv2", "a.cv2", "c.cv2"}));
    EXPECT_EQ(cf_filelist_filter, nullptr);

    char slots[16][CF_MAX_FILENAME_LENGTH];
    cf_filelist_filter = reject_a;
    // A maximum of 0 lists nothing but must still use up the filter; left in place, it would act
    // on a later, unrelated listing.
    EXPECT_EQ(cf_get_filelist_into_array(0, slots, nullptr, CF_TYPE_MISSIONS, "*.cv2"), 0);
    EXPECT_EQ(cf_filelist_filter, nullptr);
    cf_filelist_filter = reject_a;
    EXPECT_EQ(cf_get_filelist(0, list, CF_TYPE_MISSIONS, "*.cv2"), 0);
    EXPECT_EQ(cf_filelist_filter, nullptr);
    // Five names, with "a" back among them, show that no filter is left; with reject_a still set
    // there would be four.
    EXPECT_EQ(cf_get_filelist_into_array(16, slots, nullptr, CF_TYPE_MISSIONS, "*.cv2"), 5);
}

TEST_F(CfileListTest, SortByNameAndByTime)
{
    make_missions();
    char *list[16];
    int times[16];
    // Byte order would put "Z" (90) before "a" (97); the sort ignores case, so it comes last. The
    // times move along with the names.
    int n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NAME, times);
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{"a", "b", "c", "d", "Z"}));
    EXPECT_EQ(std::vector<int>(times, times + n), (std::vector<int>{1000, 5000, 1000, 3000, 7000}));

    n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_TIME, times);
    std::vector<std::string> by_time = take_list(list, n);
    ASSERT_EQ(n, 5);
    // Only three names are compared: a and c share the time 1000, and their order is not fixed
    // here. The times can be checked in full.
    EXPECT_EQ(std::vector<std::string>(by_time.begin(), by_time.begin() + 3),
              (std::vector<std::string>{"Z", "b", "d"}));
    EXPECT_EQ(std::vector<int>(times, times + n), (std::vector<int>{7000, 5000, 3000, 1000, 1000}));

    // Without a time stamps array the sort still happens.
    n = cf_get_filelist(16, list, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_TIME, nullptr);
    std::vector<std::string> no_times = take_list(list, n);
    EXPECT_EQ(no_times, by_time);

    char slots[16][CF_MAX_FILENAME_LENGTH];
    char *ptrs[16];
    // The sort moves the pointers alone: ptrs[0] ends up pointing at the slot that holds "a",
    // while slot 0 still holds "b", the first name listed.
    n = cf_get_filelist_into_array(16, slots, ptrs, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NAME);
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(ptrs[0], "a");
    EXPECT_STREQ(ptrs[4], "Z");
    EXPECT_STREQ(slots[0], "b");  // the slots stay where they were filled
    // Without a pointer array nothing is sorted.
    n = cf_get_filelist_into_array(16, slots, nullptr, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NAME);
    EXPECT_STREQ(slots[0], "b");
    EXPECT_STREQ(slots[4], "c");
}

TEST_F(CfileListTest, MirroredPairPassOnAddOnTables)
{
    // One pass compares entry i with its mirror n-1-i and swaps the two if they are out of order.
    // {b, c, a} swaps b and a, giving {a, c, b}; the middle entry has no partner, so the list is
    // not fully sorted.
    struct {
        std::vector<std::string> order;  // list order: mod 1, 2, 3
        std::vector<std::string> want;
    } cases[] = {
        {{"c", "b", "a"}, {"a", "b", "c"}},
        {{"b", "c", "a"}, {"a", "c", "b"}},
    };
    for (const auto &c : cases) {
        // The second case needs an empty user folder and a fresh index, or the files of the first
        // would be listed as well.
        cfile_exit();
        std::filesystem::remove_all(user());
        set_mods({"m1", "m2", "m3"});
        for (size_t i = 0; i < c.order.size(); i++) {
            // One file per mod makes the order of the mods, not of the names, decide the list
            // before the sort.
            write_user("m" + std::to_string(i + 1) + "/data/tables/" + c.order[i] + "-shp.tbm", "x");
        }
        ASSERT_EQ(init(), 0);

        char slots[32][CF_MAX_FILENAME_LENGTH];
        char *ptrs[32];
        int times[32];
        int n = cf_get_filelist_into_array(32, slots, ptrs, CF_TYPE_TABLES, "*-shp.tbm", CF_SORT_MIRRORED, times);
        ASSERT_EQ(n, 3);
        for (int i = 0; i < n; i++) {
            // Unlike with CF_SORT_NAME, the slots themselves are expected in the final order, and
            // ptrs[i] is slot i itself, not just an equal string.
            EXPECT_EQ(std::string(slots[i]), c.want[(size_t)i] + "-shp");
            EXPECT_EQ(ptrs[i], slots[i]);
        }

        char *list[32];
        n = cf_get_filelist(32, list, CF_TYPE_TABLES, "*-shp.tbm", CF_SORT_MIRRORED);
        std::vector<std::string> got = take_list(list, n);
        EXPECT_EQ(got, (std::vector<std::string>{c.want[0] + "-shp", c.want[1] + "-shp", c.want[2] + "-shp"}));
    }
}

TEST_F(CfileListTest, SlotListsSkipNamesTooLongForASlot)
{
    // The length counts without the extension: 31 characters and the terminator take 32 bytes,
    // while 32 characters need one more.
    write_user("data/missions/" + std::string(31, 's') + ".cv2", "fits");
    write_user("data/missions/" + std::string(32, 'l') + ".cv2", "too long");
    ASSERT_EQ(init(), 0);
    char slots[4][CF_MAX_FILENAME_LENGTH];
    int n = cf_get_filelist_into_array(4, slots, nullptr, CF_TYPE_MISSIONS, "*.cv2");
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::string(slots[0]), std::string(31, 's'));

    char *list[4];
    // Allocated names have no such limit, so both files are listed here.
    n = cf_get_filelist(4, list, CF_TYPE_MISSIONS, "*.cv2");
    EXPECT_EQ(take_list(list, n), (std::vector<std::string>{std::string(32, 'l'), std::string(31, 's')}));
}

TEST(CfileList, IndexNameMatchesComparesTheTail)
{
    // Only the text from the "*" on, or from the extension if there is no "*", is compared with
    // the end of the name, ignoring case. What stands before the "*" is not looked at: "a*b"
    // accepts "xxb". A name shorter than the whole pattern fails, so "a.tbl" (5) does not match
    // "ships.tbl" (9).
    struct {
        const char *pattern;
        const char *name;
        int want;
    } cases[] = {
        {"*-shp.tbm", "x-shp.tbm", 1},
        {"*-shp.tbm", "X-SHP.TBM", 1},
        {"*-shp.tbm", "-shp.tbm", 0},  // shorter than the pattern
        {"*-shp.tbm", "x-wep.tbm", 0},
        {"*.cv2", "m.CV2", 1},
        {"ships.tbl", "weapons.tbl", 1},  // no "*": only the extension counts
        {"ships.tbl", "a.tbl", 0},
        {"ships", "anything", 1},
        {"*", "a", 1},
        {"a*b", "xxb", 1},
    };
    for (const auto &c : cases) {
        cf_file_entry e = {};
        engine_strlcpy(e.name_ext, c.name, sizeof(e.name_ext));
        EXPECT_EQ(cf_index_name_matches(c.pattern, &e), c.want) << c.pattern << " " << c.name;
    }
}

TEST(CfileList, SortModesOnPlainArrays)
{
    // By name: the gap sort gives the same order as any correct sort.
    std::mt19937 rng(99);
    // The fixed seed gives the same names on each run. The running number at the end keeps them
    // distinct even without case; equal names would let two correct sorts disagree.
    std::vector<std::string> names;
    for (int i = 0; i < 200; i++) {
        std::string name;
        for (int k = 0; k < 6; k++) {
            int letter = (int)(rng() % 26);
            name += (char)((rng() & 1) ? 'a' + letter : 'A' + letter);
        }
        name += std::to_string(i);
        names.push_back(name);
    }
    std::vector<char *> list;
    for (std::string &n : names) {
        // The list points into the strings of names, which must not be resized or changed while
        // the list is in use.
        list.push_back(&n[0]);
    }
    cf_sort_filelist((int)list.size(), list.data(), CF_SORT_NAME);
    std::vector<std::string> sorted(names);
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (size_t i = 0; i < sorted.size(); i++) {
        ASSERT_EQ(std::string(list[i]), sorted[i]) << i;
    }

    // By time: newest first, names move with their times, ties keep order.
    char n0[] = "old", n1[] = "new", n2[] = "mid", n3[] = "mid2";
    char *by_time[] = {n0, n1, n2, n3};
    // 10, 30, 20, 20 becomes 30, 20, 20, 10, with "mid" still ahead of "mid2".
    int times[] = {10, 30, 20, 20};
    cf_sort_filelist(4, by_time, CF_SORT_TIME, times);
    EXPECT_STREQ(by_time[0], "new");
    EXPECT_STREQ(by_time[1], "mid");
    EXPECT_STREQ(by_time[2], "mid2");
    EXPECT_STREQ(by_time[3], "old");
    EXPECT_EQ(times[0], 30);
    EXPECT_EQ(times[3], 10);

    // Mirrored pairs: one pass, only the outer pairs compared.
    char a[] = "c", b[] = "b", c[] = "a";
    char *mirrored[] = {a, b, c};
    cf_sort_filelist(3, mirrored, CF_SORT_MIRRORED);
    EXPECT_STREQ(mirrored[0], "a");
    EXPECT_STREQ(mirrored[1], "b");
    EXPECT_STREQ(mirrored[2], "c");
    char d[] = "b", e[] = "c", f[] = "a";
    char *mirrored2[] = {d, e, f};
    cf_sort_filelist(3, mirrored2, CF_SORT_MIRRORED);
    EXPECT_STREQ(mirrored2[0], "a");
    EXPECT_STREQ(mirrored2[1], "c");
    EXPECT_STREQ(mirrored2[2], "b");

    // Unknown modes and a time sort without times leave the list alone.
    char *unchanged[] = {d, e, f};
    cf_sort_filelist(3, unchanged, 7);
    cf_sort_filelist(3, unchanged, CF_SORT_TIME, nullptr);
    EXPECT_EQ(unchanged[0], d);
    EXPECT_EQ(unchanged[2], f);
}
