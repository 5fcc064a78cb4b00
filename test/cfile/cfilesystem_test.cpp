// Search roots, pack files, the file index and lookups, on real folders and
// real ".bp" files in a temporary tree.

#include "cf_fixture.h"

#include <filesystem>
#include <set>

using cftest::CfileTest;
using cftest::raw_entry;
using cftest::raw_pack;
using cftest::root_count;
using testutil::write_file;

namespace {

// Program folder paths are expected with links resolved and a closing "/". canonical() throws if
// the folder does not exist, so call this only after the folder has been made.
std::string canonical_dir(const std::string &path)
{
    return std::filesystem::canonical(path).string() + "/";
}

// In a pack directory, size 0 marks a folder: the entries after it lie inside it until a ".."
// entry goes back up.
raw_entry folder_entry(const std::string &name)
{
    return {16, 0, name, 0};
}

// The offset counts from the start of the pack, not of its data. The data given to raw_pack begins
// at byte 16, so offset 16 is its first byte.
raw_entry file_entry(const std::string &name, int64_t offset, int64_t size)
{
    return {offset, size, name, 77};
}

// Names of the index entries of a path type.
std::set<std::string> indexed_names(int type)
{
    // Reads the index alone, so files written after init() do not appear. The set drops repeated
    // names, and the names keep the case they were stored with.
    std::set<std::string> names;
    for (int i = 0; i < cf_get_file_count(); i++) {
        const cf_file_entry *e = cf_get_file_entry(i);
        if (type == CF_TYPE_ANY || e->pathtype_index == type) {
            names.insert(e->name_ext);
        }
    }
    return names;
}

}  // namespace

TEST_F(CfileTest, RootOrderWithTwoMods)
{
    // The mods have to be known before init(), which builds the roots from them.
    set_mods({"a", "b"});
    testutil::TempDir extra;
    // Each folder root holds a pack in its own folder and one in "data";
    // the names are chosen so that sorting by path alone would put "data"
    // first.
    for (const std::string &root : {user() + "/a", user() + "/b", user(), game() + "/a", game() + "/b", game(),
                                    extra.path()}) {
        // A pack without entries is still a root, so it can mark its place in the order without
        // adding files to the index.
        write_file(root + "/data/0.bp", cftest::raw_pack("", {}));
        write_file(root + "/z.bp", cftest::raw_pack("", {}));
    }
    ASSERT_EQ(init(extra.path().c_str()), 0);

    // The program folder is reported with links resolved, while the user folder and the extra
    // folder are compared as they were given.
    const std::string g = canonical_dir(game());
    const std::vector<std::string> folders = {user() + "/a/", user() + "/b/", user() + "/",
                                              g + "a/",       g + "b/",       g,
                                              extra.path() + "/"};
    // Seven folders with three roots each make 21. Folder i is at 3i, the pack beside it at 3i+1
    // and the pack in its "data" at 3i+2; the plain program folder (i = 5) therefore has roots 15
    // to 17.
    ASSERT_EQ(root_count(), (int)folders.size() * 3);
    for (size_t i = 0; i < folders.size(); i++) {
        const cf_root *folder = cf_get_root((int)i * 3);
        const cf_root *pack_top = cf_get_root((int)i * 3 + 1);
        const cf_root *pack_data = cf_get_root((int)i * 3 + 2);
        EXPECT_EQ(std::string(folder->path), folders[i]);
        EXPECT_EQ(folder->type, CF_ROOT_FOLDER);
        EXPECT_EQ(std::string(pack_top->path), folders[i] + "z.bp");
        EXPECT_EQ(pack_top->type, CF_ROOT_PACK);
        EXPECT_EQ(std::string(pack_data->path), folders[i] + "data/0.bp");
    }
    // The index after the last root gives null, which is what loops over the roots stop on.
    EXPECT_EQ(cf_get_root((int)folders.size() * 3), nullptr);
    // The player root is the user folder itself, even with mods active.
    EXPECT_EQ(std::string(cf_player_root()), user() + "/");

    // The write location is the first mod in the user folder.
    char path[CF_MAX_PATH_LENGTH];
    // Builds the path only; x.tbl has not been created.
    ASSERT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_TABLES, "x.tbl"), 1);
    EXPECT_EQ(std::string(path), user() + "/a/data/tables/x.tbl");
}

TEST_F(CfileTest, EachRootOutranksTheOnesAfterIt)
{
    set_mods({"a", "b"});
    testutil::TempDir extra;
    // Copies of t.tbl from the last root to the first; after each one is
    // added, the lookups must find it.
    struct source {
        std::string root;
        bool packed;
    };
    // From weakest to strongest. In each folder the pack comes before the loose copy, because a
    // loose file outranks the packs of its own folder; mod "a" outranks "b", and both outrank the
    // plain folder. Each step leaves the older copies in place, so the new one has to beat them
    // all.
    const std::vector<source> sources = {
        {extra.path(), false}, {game(), true},         {game(), false},       {game() + "/b", true},
        {game() + "/b", false}, {game() + "/a", true}, {game() + "/a", false}, {user(), true},
        {user(), false},        {user() + "/b", true}, {user() + "/b", false}, {user() + "/a", true},
        {user() + "/a", false},
    };
    for (size_t i = 0; i < sources.size(); i++) {
        const source &src = sources[i];
        const std::string label = "copy " + std::to_string(i);
        if (src.packed) {
            std::string s = stage("s" + std::to_string(i));
            write_file(s + "/data/tables/t.tbl", label);
            // The number in the pack name keeps the packs of different steps apart.
            pack(s, src.root + "/data/p" + std::to_string(i) + ".bp");
        } else {
            write_file(src.root + "/data/tables/t.tbl", label);
        }
        // The index is built by init() alone, so without a restart the new copy could be missed.
        cfile_exit();
        ASSERT_EQ(init(extra.path().c_str()), 0);
        for (int type : {CF_TYPE_TABLES, CF_TYPE_ANY}) {
            // The upper-case name shows that the index lookup ignores case.
            cfile *f = cf_open("T.TBL", "rb", CFILE_NORMAL, type);
            ASSERT_NE(f, nullptr) << label;
            EXPECT_EQ(read_all(f), label) << "type " << type;
            cf_close(f);
        }
        int offset = -1;
        find("t.tbl", CF_TYPE_TABLES, nullptr, &offset);
        // Tells the two kinds of copy apart: a loose file starts at offset 0, while in a pack the
        // header comes first and the offset cannot be 0.
        EXPECT_EQ(offset != 0, src.packed) << label;
    }
}

TEST_F(CfileTest, FilesWrittenAfterStartUpAreFoundInTheWriteLocation)
{
    std::string s = stage("p");
    write_file(s + "/data/tables/t.tbl", "packed");
    write_file(s + "/data/missions/m.cv2", "packed");
    // Both names are in the index as packed files before the loose copies are written, so each
    // lookup has two candidates.
    pack(s, user() + "/data/p.bp");
    ASSERT_EQ(init(), 0);

    for (const char *name : {"t.tbl", "m.cv2"}) {
        int type = strstr(name, ".tbl") ? CF_TYPE_TABLES : CF_TYPE_MISSIONS;
        // With no mod set, writing goes to the user folder itself, under the folder of the type.
        cfile *w = cf_open(name, "wb", CFILE_NORMAL, type);
        ASSERT_NE(w, nullptr);
        cf_puts("written", w);
        cf_close(w);
    }
    // Missions are in the loose-first mask; tables only by their own type.
    int offset = -1;
    EXPECT_EQ(find("m.cv2", CF_TYPE_ANY, nullptr, &offset), user() + "/data/missions/m.cv2");
    EXPECT_EQ(offset, 0);
    // Asked for as any type, a table is answered from the index, so the packed copy wins over the
    // newer loose one. Asked for as a table, the write location is tried first.
    EXPECT_EQ(find("t.tbl", CF_TYPE_ANY), user() + "/data/p.bp");
    EXPECT_EQ(find("t.tbl", CF_TYPE_TABLES), user() + "/data/tables/t.tbl");

    // Never re-indexed: a new name in the tables folder is not found as any type.
    cfile *w = cf_open("new.tbl", "wb", CFILE_NORMAL, CF_TYPE_TABLES);
    ASSERT_NE(w, nullptr);
    cf_close(w);
    // The empty string is how find() reports a miss.
    EXPECT_EQ(find("new.tbl", CF_TYPE_ANY), "");
    EXPECT_NE(find("new.tbl", CF_TYPE_TABLES), "");
}

TEST_F(CfileTest, PacksAreSortedByRowThenPathWithoutCase)
{
    for (const char *pack_name : {"b.bp", "A.bp", "C.BP"}) {
        const std::string name = pack_name;
        std::string s = stage(name);
        // The contents name the pack, so reading same.tbl tells which pack won.
        write_file(s + "/data/tables/same.tbl", name);
        pack(s, game() + "/data/" + name);
    }
    std::string s = stage("top");
    write_file(s + "/data/tables/same.tbl", "top");
    pack(s, game() + "/zz.bp");
    // ".bpx" only begins like the pack extension and must not be taken for a pack; "C.BP" must be,
    // whatever its case.
    write_file(game() + "/data/notapack.bpx", "x");
    ASSERT_EQ(init(), 0);

    const std::string g = canonical_dir(game());
    std::vector<std::string> packs;
    for (int i = 0; cf_get_root(i); i++) {
        if (cf_get_root(i)->type == CF_ROOT_PACK) {
            packs.push_back(cf_get_root(i)->path);
        }
    }
    // "zz.bp" would be last by name but leads, because the folder itself comes before its "data".
    // Within "data", byte order would give A, C, b; without case it is A, b, C.
    EXPECT_EQ(packs, (std::vector<std::string>{g + "zz.bp", g + "data/A.bp", g + "data/b.bp", g + "data/C.BP"}));
    // Counts the pack at the top together with the three in "data".
    EXPECT_EQ(cf_count_packs_in_root(g.c_str()), 4);
    cfile *f = cf_open("same.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "top");
    cf_close(f);
}

TEST_F(CfileTest, PackedFoldersMapToPathTypes)
{
    std::string s = stage("p");
    // A packed file is indexed if its folder belongs to a path type and its extension is one that
    // type accepts. The last four rows each break this: an unknown folder, ".wav" among tables, no
    // extension, and a subfolder that has no type of its own.
    struct {
        const char *rel;
        const char *name;
        int type;  // 0: not indexed
    } files[] = {
        {"intro.mve", "intro.mve", CF_TYPE_ROOT},
        {"data/tables/t.tbl", "t.tbl", CF_TYPE_TABLES},
        {"data/tables/part.tb", "part.tb", CF_TYPE_TABLES},  // a piece of ".tbl"
        {"DATA/Tables/upper.TBL", "upper.TBL", CF_TYPE_TABLES},
        {"data/missions/m.cv2", "m.cv2", CF_TYPE_MISSIONS},
        {"data/sounds/8b22k/s.wav", "s.wav", CF_TYPE_SOUNDS_8B22K},
        {"data/voice/briefing/v.ogg", "v.ogg", CF_TYPE_VOICE_BRIEFINGS},
        {"data/players/cfg.hcf", "cfg.hcf", CF_TYPE_PLAYERS_MAIN},
        {"data/unknown/u.tbl", "u.tbl", 0},
        {"data/tables/w.wav", "w.wav", 0},
        {"data/tables/noext", "noext", 0},
        {"data/tables/sub/deep.tbl", "deep.tbl", 0},
    };
    for (const auto &f : files) {
        write_file(s + "/" + f.rel, std::string("contents of ") + f.name);
    }
    pack(s, game() + "/data/p.bp");
    ASSERT_EQ(init(), 0);

    for (const auto &f : files) {
        int size = -1;
        int offset = -1;
        // A file that should not be indexed is looked up as any type, so that a wrong entry would
        // be noticed under whichever type it was filed.
        std::string path = find(f.name, f.type ? f.type : CF_TYPE_ANY, &size, &offset);
        if (!f.type) {
            EXPECT_EQ(path, "") << f.rel;
            continue;
        }
        EXPECT_EQ(path, canonical_dir(game()) + "data/p.bp") << f.rel;
        // The size is that of the file, not of the pack: "contents of " is 12 characters, so t.tbl
        // has 12 + 5 = 17.
        EXPECT_EQ(size, (int)strlen("contents of ") + (int)strlen(f.name));
        EXPECT_GE(offset, CF_PACK_HEADER_SIZE);
        EXPECT_EQ(find(f.name, CF_TYPE_ANY), path) << f.rel;
        // Asks for a type that differs from the right one; a file must not be found under it.
        EXPECT_EQ(find(f.name, f.type == CF_TYPE_MODELS ? CF_TYPE_MAPS : CF_TYPE_MODELS), "") << f.rel;
        cfile *h = cf_open(f.name, "rb", CFILE_NORMAL, f.type);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(read_all(h), std::string("contents of ") + f.name);
        cf_close(h);
    }
    // t.tbl is in the index, so these two misses come from the type number and not from the name.
    EXPECT_EQ(find("t.tbl", 0), "");
    EXPECT_EQ(find("t.tbl", 37), "");
}

TEST_F(CfileTest, LooseFilesAreIndexedWhateverTheirCase)
{
    // On a file system with case, "Data/Tables" and "data/tables" are two folders, and files from
    // both are indexed as tables.
    write_game("Data/Tables/Ships.TBL", "ships");
    write_game("data/tables/noext", "x");
    // The whole name is an extension, which is enough to be indexed; "noext" is not.
    write_game("data/tables/.tbl", "dot");
    // 31 + 4 = 35 characters is more than an index entry takes, so the file is left out and not
    // cut short.
    write_game("data/tables/" + std::string(31, 'L') + ".tbl", "long");
    write_game("data/tables/folder.tbl/inner.tbl", "inner");
    write_game("data/players/single/p.pl2", "pilot");
    ASSERT_EQ(init(), 0);

    std::set<std::string> tables = indexed_names(CF_TYPE_TABLES);
    EXPECT_EQ(tables, (std::set<std::string>{".tbl", "Ships.TBL"}));
    EXPECT_EQ(indexed_names(CF_TYPE_SINGLE_PLAYERS).size(), 0u);

    // The path returned has the case found on disk, not that of the request; otherwise it could
    // not be opened on a file system with case.
    EXPECT_EQ(find("ships.tbl", CF_TYPE_TABLES), canonical_dir(game()) + "Data/Tables/Ships.TBL");
    cfile *f = cf_open("SHIPS.tbl", "rb", CFILE_NORMAL, CF_TYPE_ANY);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "ships");
    cf_close(f);
    // Pilot folders of the program folder are never searched.
    EXPECT_EQ(find("p.pl2", CF_TYPE_ANY), "");
}

TEST_F(CfileTest, PilotFilesComeFromTheUserFolderWhenAModIsActive)
{
    // With a mod active the write location is the mod's folder, yet pilot files must still come
    // from the user folder above it.
    set_mods({"a"});
    write_user("data/players/single/p.pl2", "pilot");
    write_user("data/players/multi/m.plr", "multi");
    write_user("a/data/players/single/modded.pl2", "not here");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(find("p.pl2", CF_TYPE_SINGLE_PLAYERS), user() + "/data/players/single/p.pl2");
    EXPECT_EQ(find("p.pl2", CF_TYPE_ANY), user() + "/data/players/single/p.pl2");
    EXPECT_EQ(find("m.plr", CF_TYPE_MULTI_PLAYERS), user() + "/data/players/multi/m.plr");
    EXPECT_EQ(find("modded.pl2", CF_TYPE_ANY), "");
    // Pilot files are found on disk at lookup time and do not enter the index.
    EXPECT_EQ(indexed_names(CF_TYPE_SINGLE_PLAYERS).size(), 0u);
}

TEST_F(CfileTest, ExtensionListEarliestIndexEntryWins)
{
    // The user folder is indexed before the program folder.
    write_user("data/movies/intro.mve", "mve");
    write_game("data/movies/intro.ogg", "ogg");
    ASSERT_EQ(init(), 0);
    const char *exts[] = {".ogg", ".mve", ".avi", ".mpg"};
    char path[CF_MAX_PATH_LENGTH];
    int size = -1;
    int offset = -1;
    // Returns the position in exts of the extension found, here 1 for ".mve". Although ".ogg"
    // stands first in the list, the order of the index decides.
    EXPECT_EQ(cf_find_file_ext_list("intro", 4, exts, CF_TYPE_ANY, sizeof(path), path, &size, &offset), 1);
    EXPECT_EQ(std::string(path), user() + "/data/movies/intro.mve");
    EXPECT_EQ(size, 3);
    EXPECT_EQ(offset, 0);
    // The given extension is replaced.
    EXPECT_EQ(cf_find_file_ext_list("intro.avi", 4, exts, CF_TYPE_MOVIES, sizeof(path), path, &size, &offset), 1);
    // With a count of 1 only ".ogg" is considered, so the earlier ".mve" no longer hides it.
    EXPECT_EQ(cf_find_file_ext_list("intro", 1, exts, CF_TYPE_MOVIES, sizeof(path), path, &size, &offset), 0);
    EXPECT_EQ(std::string(path), canonical_dir(game()) + "data/movies/intro.ogg");

    // The write location comes first: root type 1 is in the loose-first mask.
    write_user("intro.ogg", "loose ogg");
    EXPECT_EQ(cf_find_file_ext_list("intro", 4, exts, CF_TYPE_ANY, sizeof(path), path, &size, &offset), 0);
    EXPECT_EQ(std::string(path), user() + "/intro.ogg");

    // Refusals: a folder in the name, nothing found, no extensions.
    EXPECT_EQ(cf_find_file_ext_list("data/intro", 4, exts, CF_TYPE_ANY, sizeof(path), path, &size, &offset), -1);
    EXPECT_EQ(cf_find_file_ext_list("outro", 4, exts, CF_TYPE_ANY, sizeof(path), path, &size, &offset), -1);
    EXPECT_EQ(cf_find_file_ext_list("intro", 0, exts, CF_TYPE_ANY, sizeof(path), path, &size, &offset), -1);
    std::string long_base(28, 'i');  // with ".ogg" past 31 characters
    write_game("data/movies/" + long_base + ".ogg", "x");
    EXPECT_EQ(cf_find_file_ext_list(long_base.c_str(), 4, exts, CF_TYPE_ANY, sizeof(path), path, &size, &offset),
              -1);
}

// The quick "none of these names" answer agrees with looking each name up,
// as files come and go in the write folders after start-up (folders made
// later, names and folders in another case, the index's own files).
TEST_F(CfileTest, QuickMissAgreesWithLookingEachNameUp)
{
    write_game("data/maps/indexed.tga", "tga");
    ASSERT_EQ(init(), 0);
    const char *exts[] = {".eff", ".ani", ".dds", ".tga"};
    struct step {
        const char *what;
        std::string write;  // relative to the user folder, before the look-up
        const char *stem;
        int type;
    };
    // The steps run in order on one user folder, and their files stay. An empty write only looks
    // up: both later "cached" rows rely on the file made before them. Since init() is not
    // repeated, the written files are not in the index.
    const std::vector<step> steps = {
        {"nothing anywhere", "", "hull01", CF_TYPE_ANY},
        {"in the index", "", "indexed", CF_TYPE_ANY},
        {"in the index, other type", "", "indexed", CF_TYPE_MISSIONS},
        {"written to the user folder", "late.ani", "late", CF_TYPE_ANY},
        {"written to a folder made later", "data/cache/cached.dds", "cached", CF_TYPE_ANY},
        {"its own type only", "", "cached", CF_TYPE_CACHE},
        {"not in another type", "", "cached", CF_TYPE_MISSIONS},
        {"folder in another case", "Data/Missions/upper.eff", "upper", CF_TYPE_ANY},
        {"name in another case", "data/missions/MixedCase.TGA", "mixedcase", CF_TYPE_ANY},
        {"a player folder", "data/players/single/pilot.eff", "pilot", CF_TYPE_ANY},
        {"folder there, name not", "", "absent", CF_TYPE_ANY},
    };
    for (const step &st : steps) {
        if (!st.write.empty()) {
            write_user(st.write, "x");
        }
        // The reference answer: 1 as soon as one of the four full names is found, otherwise 0.
        // cf_may_find_any must give the same without going through the names one by one.
        int any = 0;
        for (const char *ext : exts) {
            const std::string name = std::string(st.stem) + ext;
            any = any || !find(name.c_str(), st.type).empty();
        }
        EXPECT_EQ(cf_may_find_any(st.stem, 4, exts, st.type), any) << st.what;
    }
    // No extensions, or no name, means that nothing can be found, so the answer is 0.
    EXPECT_EQ(cf_may_find_any("hull01", 0, exts, CF_TYPE_ANY), 0);
    EXPECT_EQ(cf_may_find_any(nullptr, 4, exts, CF_TYPE_ANY), 0);
}

// ---------------------------------------------------------------------------
// Malformed packs: refused, or only their sound entries taken, never a crash
// ---------------------------------------------------------------------------

namespace {

// An empty set means that the pack is expected to add no files at all; otherwise the set lists
// exactly the entries that survive.
struct bad_pack_case {
    const char *what;
    std::string bytes;
    std::set<std::string> indexed;  // expected table names from the pack
};

std::vector<bad_pack_case> bad_pack_cases()
{
    std::vector<bad_pack_case> cases;
    const std::string data = "0123456789";
    // The smallest sound pack: down into data/tables, one file, then ".." twice back to the top.
    // ok.tbl covers bytes 16 to 25, which is all ten bytes of data.
    const std::vector<raw_entry> good = {folder_entry("data"), folder_entry("tables"), file_entry("ok.tbl", 16, 10),
                                         folder_entry(".."), folder_entry("..")};

    cases.push_back({"sound pack", raw_pack(data, good), {"ok.tbl"}});
    cases.push_back({"empty file", "", {}});
    cases.push_back({"truncated header", raw_pack(data, good).substr(0, 10), {}});
    std::string truncated = raw_pack(data, good);
    // Only the tail is lost and ok.tbl is listed earlier, yet nothing may be indexed: a directory
    // that does not fit in the file condemns the whole pack.
    cases.push_back({"truncated directory", truncated.substr(0, truncated.size() - 30), {}});
    cases.push_back({"huge count", raw_pack(data, good, -1, 0x7FFFFFFF), {}});
    // As a signed 32-bit number 0xFFFFFFFF is -1, which would pass a check for an upper limit
    // alone.
    cases.push_back({"negative count", raw_pack(data, good, -1, 0xFFFFFFFF), {}});
    // Six entries are announced and five are there, so the sixth would be read past the end of the
    // file.
    cases.push_back({"count one too many", raw_pack(data, good, -1, (int64_t)good.size() + 1), {}});
    cases.push_back({"directory past the end", raw_pack(data, good, 100000), {}});
    cases.push_back({"negative directory offset", raw_pack(data, good, 0x80000000), {}});

    // Here the directory itself is sound, and bad entries are dropped one by one. For wrap.tbl,
    // offset plus size is 0xFFFFFFE0, or -32 in signed 32 bits, so a sum taken in that width would
    // look small enough. last.tbl ends exactly at the last data byte, 25, and must be kept.
    cases.push_back({"entries outside the file",
                     raw_pack(data, {folder_entry("data"), folder_entry("tables"), file_entry("ok.tbl", 16, 10),
                                     file_entry("past.tbl", 20, 100000), file_entry("huge.tbl", 16, 0x7FFFFFFF),
                                     file_entry("wrap.tbl", 0x7FFFFFF0, 0x7FFFFFF0), file_entry("neg.tbl", 16, -5),
                                     file_entry("neg_offset.tbl", -16, 4), file_entry("header.tbl", 0, 4),
                                     file_entry("last.tbl", 25, 1)}),
                     {"ok.tbl", "last.tbl"}});

    // 26 + 2 + 4 = 32 characters leave no room for a terminator. The name is cut to 31 and ends in
    // ".tb", which still counts as a table; after.tbl shows that the next entry is read from the
    // right place.
    std::string unterminated = "abcdefghijklmnopqrstuvwxyz01.tbl";
    cases.push_back({"unterminated name",
                     raw_pack(data, {folder_entry("data"), folder_entry("tables"), file_entry(unterminated, 16, 10),
                                     file_entry("after.tbl", 16, 2)}),
                     {unterminated.substr(0, 31), "after.tbl"}});

    // A ".." at the top stays at the top, so "data" and "tables" still open the right folder.
    cases.push_back({"'..' above the top",
                     raw_pack(data, {folder_entry(".."), folder_entry(".."), folder_entry("data"),
                                     folder_entry("tables"), file_entry("up.tbl", 16, 3)}),
                     {"up.tbl"}});

    // Deeper than the folder path can hold: the files there are skipped and
    // the walk comes back to the right folder.
    std::vector<raw_entry> deep = {folder_entry("data"), folder_entry("tables")};
    // Forty names of 30 characters, each with a separator, add 1240 characters to the path.
    // Folders that no longer fit must still be counted, or the forty ".." entries would climb too
    // far and back.tbl would not land in data/tables.
    for (int i = 0; i < 40; i++) {
        deep.push_back(folder_entry(std::string(30, (char)('a' + i % 26))));
    }
    deep.push_back(file_entry("deep.tbl", 16, 1));
    for (int i = 0; i < 40; i++) {
        deep.push_back(folder_entry(".."));
    }
    deep.push_back(file_entry("back.tbl", 16, 1));
    cases.push_back({"folder path beyond its buffer", raw_pack(data, deep), {"back.tbl"}});

    // An empty file cannot be told from a folder, as both have size 0. inside.tbl therefore lies
    // in a folder "empty.tbl" that has no type, and ".." leads back to data/tables for
    // outside.tbl.
    cases.push_back({"zero-size file opens a folder",
                     raw_pack(data, {folder_entry("data"), folder_entry("tables"), file_entry("empty.tbl", 16, 0),
                                     file_entry("inside.tbl", 16, 1), folder_entry(".."),
                                     file_entry("outside.tbl", 16, 1)}),
                     {"outside.tbl"}});
    return cases;
}

}  // namespace

TEST_F(CfileTest, MalformedPacksAreRefusedWithoutACrash)
{
    // A loose file that has to survive each bad pack: it shows that refusing a pack does not stop
    // the rest of the start-up.
    write_game("data/tables/good.tbl", "good");
    for (const bad_pack_case &c : bad_pack_cases()) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same pack, so only one bad pack is present at a time; the
        // restart after it rebuilds the index.
        write_file(game() + "/data/bad.bp", c.bytes);
        cfile_exit();
        ASSERT_EQ(init(), 0);
        std::set<std::string> names = indexed_names(CF_TYPE_TABLES);
        // erase() returns 1 only if the loose file was indexed. What is left in the set came from
        // the pack.
        EXPECT_EQ(names.erase("good.tbl"), 1u);
        EXPECT_EQ(names, c.indexed);
        for (const std::string &name : c.indexed) {
            int size = -1;
            int offset = -1;
            ASSERT_NE(find(name.c_str(), CF_TYPE_TABLES, &size, &offset), "") << name;
            ASSERT_GE(offset, CF_PACK_HEADER_SIZE);
            // Whatever was indexed must lie wholly inside the file; the sum is taken as size_t so
            // that it cannot overflow an int.
            ASSERT_LE((size_t)offset + (size_t)size, c.bytes.size());
            cfile *f = cf_open(name.c_str(), "rb", CFILE_NORMAL, CF_TYPE_TABLES);
            ASSERT_NE(f, nullptr) << name;
            // Compared with the raw bytes of the pack at the reported place, so offset, size and
            // reading have to agree.
            EXPECT_EQ(read_all(f), c.bytes.substr((size_t)offset, (size_t)size)) << name;
            cf_close(f);
        }
    }
}

TEST_F(CfileTest, IndexAndRootLimitsStopWithoutACrash)
{
    // 33000 one-byte entries sharing their data: the index keeps 32768.
    std::vector<raw_entry> many = {folder_entry("data"), folder_entry("tables")};
    // The entries may share one data byte, because an entry's range is only checked against the
    // file, not against other entries. This keeps the pack small.
    for (int i = 0; i < 33000; i++) {
        char name[32];
        snprintf(name, sizeof(name), "e%05d.tbl", i);
        many.push_back(file_entry(name, 16, 1));
    }
    write_file(game() + "/data/many.bp", raw_pack("x", many));
    write_game("data/tables/good.tbl", "good");

    // More packs than roots can hold.
    const std::string empty_pack = raw_pack("", {});
    // The packs are empty, so they use up roots but no places in the index.
    for (int i = 0; i < CF_MAX_ROOTS + 10; i++) {
        char name[32];
        snprintf(name, sizeof(name), "data/tables/r%05d.bp", i);
        write_game(name, empty_pack);
    }
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(root_count(), CF_MAX_ROOTS);
    EXPECT_EQ(cf_get_file_count(), CF_MAX_FILES);
    EXPECT_NE(find("good.tbl", CF_TYPE_TABLES), "");
    // good.tbl is loose and indexed before the packs of its folder, so it takes one of the 32768
    // places. The pack gets the other 32767, e00000 to e32766, and e32767 is the first one left
    // out.
    EXPECT_NE(find("e32766.tbl", CF_TYPE_TABLES), "");
    EXPECT_EQ(find("e32767.tbl", CF_TYPE_TABLES), "");
    // A file indexed before the limit was reached must still open and read normally.
    cfile *f = cf_open("e00000.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "x");
    cf_close(f);
}
