// Search roots, path types, the file index and the lookups by name.

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// Maps a file name and a path type to a place on disk or inside a pack file. cf_build_file_index
// first builds the list of search roots and then walks it in order, so an entry's number is also
// its priority: the earlier entry wins a lookup. Path types are row numbers of the table below,
// which gives each its folder and the extensions that may be indexed from it. Lookups try the
// write location on disk before the index, because files written later are not indexed. Names are
// matched without regard to case throughout, by listing folders when the spelling as written does
// not exist.
const cf_path_type Pathtypes[CF_MAX_PATH_TYPES] = {
    {CF_TYPE_INVALID, "", "", CF_TYPE_INVALID},
    {CF_TYPE_ROOT, "", ".mve .avi .mpg .ogg", CF_TYPE_ROOT},
    {CF_TYPE_DATA, "data", ".cfg .log .txt", CF_TYPE_ROOT},
    {CF_TYPE_MAPS, "data/maps", ".pcx .ani .eff .tga .jpg .dds", CF_TYPE_DATA},
    {CF_TYPE_TEXT, "data/text", ".txt .net", CF_TYPE_DATA},
    {CF_TYPE_MISSIONS, "data/missions", ".cv2 .cc2 .ntl .ssv", CF_TYPE_DATA},
    {CF_TYPE_MODELS, "data/models", ".tof", CF_TYPE_DATA},
    {CF_TYPE_TABLES, "data/tables", ".tbl .tbm", CF_TYPE_DATA},
    {CF_TYPE_SOUNDS, "data/sounds", ".wav .ogg", CF_TYPE_DATA},
    {CF_TYPE_SOUNDS_8B22K, "data/sounds/8b22k", ".wav .ogg", CF_TYPE_SOUNDS},
    {CF_TYPE_SOUNDS_16B11K, "data/sounds/16b11k", ".wav .ogg", CF_TYPE_SOUNDS},
    {CF_TYPE_VOICE, "data/voice", "", CF_TYPE_DATA},
    {CF_TYPE_VOICE_BRIEFINGS, "data/voice/briefing", ".wav .ogg", CF_TYPE_VOICE},
    {CF_TYPE_VOICE_CMD_BRIEF, "data/voice/command_briefings", ".wav .ogg", CF_TYPE_VOICE},
    {CF_TYPE_VOICE_DEBRIEFINGS, "data/voice/debriefing", ".wav .ogg", CF_TYPE_VOICE},
    {CF_TYPE_VOICE_PERSONAS, "data/voice/personas", ".wav .ogg", CF_TYPE_VOICE},
    {CF_TYPE_VOICE_SPECIAL, "data/voice/special", ".wav .ogg", CF_TYPE_VOICE},
    {CF_TYPE_VOICE_TRAINING, "data/voice/training", ".wav .ogg", CF_TYPE_VOICE},
    {CF_TYPE_MUSIC, "data/music", ".wav .ogg", CF_TYPE_DATA},
    {CF_TYPE_MOVIES, "data/movies", ".mve .msb .avi .mpg .ogg", CF_TYPE_DATA},
    {CF_TYPE_INTERFACE, "data/interface", ".pcx .ani .dds .tga", CF_TYPE_DATA},
    {CF_TYPE_FONT, "data/fonts", ".bf", CF_TYPE_DATA},
    {CF_TYPE_EFFECTS, "data/effects", ".ani .eff .pcx .neb .tga .jpg .dds", CF_TYPE_DATA},
    {CF_TYPE_HUD, "data/hud", ".ani .pcx .tga", CF_TYPE_DATA},
    {CF_TYPE_PLAYERS, "data/players", "", CF_TYPE_DATA},
    {CF_TYPE_PLAYER_IMAGES, "data/players/images", ".pcx", CF_TYPE_PLAYERS},
    {CF_TYPE_CACHE, "data/cache", ".clr .tmp .ibx", CF_TYPE_DATA},
    {CF_TYPE_PLAYERS_MAIN, "data/players", ".hcf", CF_TYPE_DATA},
    {CF_TYPE_SINGLE_PLAYERS, "data/players/single", ".pl2 .cs2 .plr .csg .css", CF_TYPE_PLAYERS_MAIN},
    {CF_TYPE_MULTI_PLAYERS, "data/players/multi", ".plr", CF_TYPE_DATA},
    {CF_TYPE_MULTI_CACHE, "data/multidata", ".pcx .cv2 .txt", CF_TYPE_DATA},
    {CF_TYPE_CONFIG, "data/config", ".cfg", CF_TYPE_DATA},
    {CF_TYPE_SQUAD_IMAGES, "data/players/squads", ".pcx", CF_TYPE_DATA},
    {CF_TYPE_DEMOS, "data/demos", ".cvd", CF_TYPE_DATA},
    {CF_TYPE_CBANIMS, "data/cbanims", ".ani", CF_TYPE_DATA},
    {CF_TYPE_INTEL_ANIMS, "data/intelanims", ".ani", CF_TYPE_DATA},
    {CF_TYPE_SCRIPTS, "data/scripts", ".lua .lc", CF_TYPE_DATA},
};

// Roots and entries live in fixed blocks so that a record never moves once
// added; callers may keep pointers for the whole run.
static cf_root *Root_blocks[CF_MAX_ROOT_BLOCKS];
// Roots are appended and never removed singly, so a root's number stays valid until
// cf_free_file_index. Root 0 is also the write location for the types that are not pilot types.
static int Num_roots = 0;
static cf_file_entry *File_blocks[CF_MAX_FILE_BLOCKS];
static int Num_files = 0;
// Base of the three pilot path types. It stays empty when the user folder is too long to be
// stored, and cf_write_location_parts then falls back to the path of root 0.
static char Player_root[CF_MAX_ROOT_CHARS + 1];

// Index entries by lower-cased name, each list in index order, so that a
// lookup finds the first candidate without scanning the whole index. Brought
// up to date lazily as entries are added.
static std::unordered_map<std::string, std::vector<int>> Name_lookup;
// Number of index entries already entered in Name_lookup. It must go back to 0 whenever the map is
// cleared, or the entries below it would never be found by name.
static int Name_lookup_count = 0;

// Warn once per index build when a limit is reached.
static int Root_limit_warned = 0;
static int File_limit_warned = 0;

static bool cf_is_valid_type(int type)
{
    return type > CF_TYPE_INVALID && type < CF_MAX_PATH_TYPES;
}

// The range test has to come before the shift, since shifting a 32-bit value by 32 or more is
// undefined. Counting table rows from 0, row 32 (CF_TYPE_SQUAD_IMAGES) and those after it are
// therefore reached through the index alone when any type is searched.
static bool cf_in_loose_first_mask(int type)
{
    // A 32-bit mask: types 32 and above are never in it.
    return cf_is_valid_type(type) && type < 32 && ((CF_LOOSE_FIRST_MASK >> type) & 1u);
}

// ---------------------------------------------------------------------------
// Folder helpers
// ---------------------------------------------------------------------------

static bool cf_listing_less(const std::string &a, const std::string &b)
{
    int c = strcasecmp(a.c_str(), b.c_str());
    if (c != 0) {
        return c < 0;
    }
    // The tie-break makes the order total: "A.tbl" comes before "a.tbl" whatever order the folder
    // was read in. Without it two such names would count as equal and std::sort could leave them
    // either way round.
    return strcmp(a.c_str(), b.c_str()) < 0;
}

bool cf_list_folder(const char *folder, std::vector<std::string> &names)
{
    // Cleared before the folder is opened, so a caller that ignores the result sees an empty list
    // after a failure.
    names.clear();
    DIR *dir = opendir(folder && *folder ? folder : ".");
    if (!dir) {
        return false;
    }
    struct dirent *de;
    while ((de = readdir(dir)) != nullptr) {
        if (!strcmp(de->d_name, ".") || !strcmp(de->d_name, "..")) {
            continue;
        }
        names.emplace_back(de->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), cf_listing_less);
    return true;
}

// Folder listings used by the case-insensitive look, kept while the folder's
// identity and modification time (to the nanosecond) stay the same: any entry
// added, removed or renamed changes the time, so a stale listing is never used.
namespace {
// One remembered listing. ok is false when the folder could not be opened, so that failure is
// remembered too and not tried again while the folder's identity and time stay the same.
struct cf_cached_listing {
    dev_t dev;
    ino_t ino;
    struct timespec mtime;
    bool ok;
    std::vector<std::string> names;
};
}  // namespace

static std::unordered_map<std::string, cf_cached_listing> Listing_cache;
static const size_t CF_LISTING_CACHE_MAX = 256;

// The names of a folder, read again only when its device, inode or modification time differs from
// the remembered one. The pointer leads into the cache: a later call may refill or clear it, so
// callers must take what they need before calling again. Null means that the folder does not
// exist, is not a folder or cannot be opened.
static const std::vector<std::string> *cf_list_folder_cached(const std::string &folder)
{
    const std::string key = folder.empty() ? "." : folder;
    struct stat st;
    if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return nullptr;
    }
    auto it = Listing_cache.find(key);
    if (it != Listing_cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
        return it->second.ok ? &it->second.names : nullptr;
    }
    // A full cache is emptied as a whole, which is what can end the life of every listing handed
    // out earlier. It merely costs reading the folders again.
    if (Listing_cache.size() >= CF_LISTING_CACHE_MAX) {
        Listing_cache.clear();
    }
    cf_cached_listing &entry = Listing_cache[key];
    // The identity and time were taken before the listing is read. If the folder changes in
    // between and gets a new time, the older one stored here no longer matches and the next call
    // reads the folder again.
    entry.dev = st.st_dev;
    entry.ino = st.st_ino;
    entry.mtime = st.st_mtim;
    entry.ok = cf_list_folder(key.c_str(), entry.names);
    return entry.ok ? &entry.names : nullptr;
}

int cf_stat_regular(const char *path, int64_t *size, int *mtime)
{
    struct stat st;
    // Folders, devices and broken links all fail here, and the outputs are then left untouched, so
    // callers must test the result before using them.
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        return 0;
    }
    if (size) {
        *size = (int64_t)st.st_size;
    }
    if (mtime) {
        *mtime = (int)st.st_mtime;
    }
    return 1;
}

// True for anything that exists, folders included; callers that need a file check with
// cf_stat_regular as well.
static bool cf_path_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Depth-first search for existing paths: at each level the name as written
// first, then the names differing from it only in case, in listing order.
// Stops at the first path found unless all are asked for.
static bool cf_resolve_existing(const std::string &path, const std::vector<std::string> &components, size_t index,
                                std::vector<std::string> &found, bool all)
{
    // Every component has been matched. The path is stored without a closing "/", and callers add
    // one back when the relative path had it.
    if (index == components.size()) {
        found.push_back(path);
        return true;
    }
    const std::string &want = components[index];
    const bool last = index + 1 == components.size();
    const std::vector<std::string> *listing = cf_list_folder_cached(path);
    // Also ends a branch where a regular file stands in the place of a folder; the caller's loop
    // then goes on with the next spelling.
    if (!listing) {
        return false;
    }
    // The matches are copied out: the recursion below may refresh the cache.
    std::vector<std::string> matches;
    for (const std::string &name : *listing) {
        // With "Data" and "data" both on disk and "data" wanted, the matches become "data",
        // "Data": the exact name goes to the front, the others keep listing order.
        if (name == want) {
            matches.insert(matches.begin(), name);
        } else if (!strcasecmp(name.c_str(), want.c_str())) {
            matches.push_back(name);
        }
    }
    bool any = false;
    for (const std::string &name : matches) {
        // A spelling that leads nowhere is given up and the next one tried. For "data/maps", if
        // "data" holds no "maps" in any case but "Data" does, the search comes back from "data"
        // and finds "Data/maps".
        if (cf_resolve_existing(path + name + (last ? "" : "/"), components, index + 1, found, all)) {
            any = true;
            if (!all) {
                return true;
            }
        }
    }
    return any;
}

// Variant for callers that want a single path: it asks for the first hit and leaves out unchanged
// when there is none.
static bool cf_resolve_existing(const std::string &path, const std::vector<std::string> &components, size_t index,
                                std::string &out)
{
    std::vector<std::string> found;
    if (!cf_resolve_existing(path, components, index, found, false)) {
        return false;
    }
    out = found.front();
    return true;
}

static void cf_split_path(const std::string &relative, std::vector<std::string> &components)
{
    components.clear();
    size_t start = 0;
    while (start < relative.size()) {
        size_t slash = relative.find('/', start);
        size_t end = (slash == std::string::npos) ? relative.size() : slash;
        // Empty parts are dropped, so "data//maps/" gives "data" and "maps". A closing "/" is lost
        // this way, which is why the callers look at the last character of the relative path
        // themselves.
        if (end > start) {
            components.push_back(relative.substr(start, end - start));
        }
        start = end + 1;
    }
}

static int cf_copy_result(const std::string &result, char *out, int out_size)
{
    // The text needs one byte more than its length for the terminator: 10 characters fit in a
    // buffer of 11 but not of 10. A result that does not fit leaves an empty string, never a cut
    // path. Callers have already checked that out has at least one byte.
    if ((int)result.size() >= out_size) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, result.c_str(), result.size() + 1);
    return 1;
}

int cf_find_existing_case(const char *base, const char *rel, char *out, int out_size)
{
    if (!out || out_size < 1) {
        return 0;
    }
    out[0] = '\0';
    const std::string path = base ? base : "";
    const std::string relative = rel ? rel : "";
    std::string result = path + relative;
    // When the path exists as written a single stat call settles it; folders are listed only for
    // names spelled differently or absent.
    if (!cf_path_exists(result)) {
        std::vector<std::string> components;
        cf_split_path(relative, components);
        std::string found;
        // No components means rel was empty or held only "/", so there is no name left whose case
        // could differ and the base itself is missing.
        if (components.empty() || !cf_resolve_existing(path, components, 0, found)) {
            return 0;
        }
        result = found + (relative.back() == '/' ? "/" : "");
    }
    return cf_copy_result(result, out, out_size);
}

void cf_find_all_cases(const char *base, const char *rel, std::vector<std::string> &paths)
{
    paths.clear();
    const std::string path = base ? base : "";
    const std::string relative = rel ? rel : "";
    std::vector<std::string> components;
    cf_split_path(relative, components);
    // The row of the root folder has an empty relative path. The base is then the one possible
    // result, given back if it exists.
    if (components.empty()) {
        if (cf_path_exists(path + relative)) {
            paths.push_back(path + relative);
        }
        return;
    }
    std::vector<std::string> found;
    cf_resolve_existing(path, components, 0, found, true);
    // Components exist here, so relative is not empty and back() may be called. The "/" is put
    // back because callers append file names directly to these folders.
    const bool trailing = relative.back() == '/';
    for (const std::string &f : found) {
        paths.push_back(trailing ? f + "/" : f);
    }
}

int cf_resolve_case(const char *base, const char *rel, char *out, int out_size)
{
    if (!out || out_size < 1) {
        return 0;
    }
    out[0] = '\0';
    const std::string path = base ? base : "";
    const std::string relative = rel ? rel : "";

    std::string result = path + relative;
    // The common case: the file is there as written.
    if (!relative.empty() && !cf_path_exists(result)) {
        std::vector<std::string> components;
        cf_split_path(relative, components);
        const bool trailing = relative.back() == '/';

        std::string found;
        if (components.empty()) {
            result = path + relative;
        } else if (cf_resolve_existing(path, components, 0, found)) {
            result = found + (trailing ? "/" : "");
        } else {
            // The whole path exists in no case: keep the deepest folder that
            // does (its names as found on disk) and the rest as written.
            result = path;
            size_t kept = 0;
            // Tries ever shorter leading parts; the full path has just failed, so it starts one
            // component short. With base "/u/", rel "data/config/x.cfg" and just "/u/Data" on
            // disk, "data/config" fails, "data" gives "/u/Data" with kept at 1, and the rest is
            // added as written: "/u/Data/config/x.cfg".
            for (size_t k = components.size() - 1; k > 0; k--) {
                std::vector<std::string> prefix(components.begin(), components.begin() + (long)k);
                if (cf_resolve_existing(path, prefix, 0, found)) {
                    result = found + "/";
                    kept = k;
                    break;
                }
            }
            // When no leading folder was found kept is still 0 and result is the base, so the
            // whole relative path is added as written. A "/" goes between components, and after
            // the last one only if rel ended with one.
            for (size_t i = kept; i < components.size(); i++) {
                result += components[i];
                if (i + 1 < components.size() || trailing) {
                    result += '/';
                }
            }
        }
    }
    return cf_copy_result(result, out, out_size);
}

// ---------------------------------------------------------------------------
// Roots and entries
// ---------------------------------------------------------------------------

int cf_add_root(const char *path, int type)
{
    if (!path || strlen(path) > CF_MAX_ROOT_CHARS) {
        Warning("Root path '%s' is too long; skipped.", path ? path : "");
        return -1;
    }
    if (Num_roots >= CF_MAX_ROOTS) {
        if (!Root_limit_warned) {
            Warning("Too many search roots (%d); '%s' and later ones are skipped.", CF_MAX_ROOTS, path);
            Root_limit_warned = 1;
        }
        return -1;
    }
    // A block is allocated when its first record is needed. Existing blocks are not resized, which
    // is what keeps pointers to earlier roots valid.
    int block = Num_roots / CF_ROOTS_PER_BLOCK;
    if (!Root_blocks[block]) {
        Root_blocks[block] = (cf_root *)mem_alloc(sizeof(cf_root) * CF_ROOTS_PER_BLOCK);
        memset(Root_blocks[block], 0, sizeof(cf_root) * CF_ROOTS_PER_BLOCK);
    }
    cf_root *root = &Root_blocks[block][Num_roots % CF_ROOTS_PER_BLOCK];
    SAFE_STRCPY(root->path, path);
    root->type = type;
    return Num_roots++;
}

cf_file_entry *cf_add_file_entry()
{
    if (Num_files >= CF_MAX_FILES) {
        if (!File_limit_warned) {
            Warning("The file index is full (%d entries); later files are not indexed.", CF_MAX_FILES);
            File_limit_warned = 1;
        }
        return nullptr;
    }
    int block = Num_files / CF_FILES_PER_BLOCK;
    if (!File_blocks[block]) {
        File_blocks[block] = (cf_file_entry *)mem_alloc(sizeof(cf_file_entry) * CF_FILES_PER_BLOCK);
    }
    cf_file_entry *entry = &File_blocks[block][Num_files % CF_FILES_PER_BLOCK];
    memset(entry, 0, sizeof(*entry));
    // The entry counts as part of the index from here on and cannot be taken back. Callers
    // therefore do all their checks before asking for one and fill in every field straight away.
    Num_files++;
    return entry;
}

const cf_root *cf_get_root(int n)
{
    if (n < 0 || n >= Num_roots) {
        return nullptr;
    }
    return &Root_blocks[n / CF_ROOTS_PER_BLOCK][n % CF_ROOTS_PER_BLOCK];
}

int cf_get_file_count()
{
    return Num_files;
}

const cf_file_entry *cf_get_file_entry(int n)
{
    if (n < 0 || n >= Num_files) {
        return nullptr;
    }
    return &File_blocks[n / CF_FILES_PER_BLOCK][n % CF_FILES_PER_BLOCK];
}

const char *cf_player_root()
{
    return Player_root;
}

// Drops all roots and entries; pointers from cf_get_root and cf_get_file_entry are dead
// afterwards. Listing_cache is left alone, since it is checked against the folder at each use.
void cf_free_file_index()
{
    for (int i = 0; i < CF_MAX_ROOT_BLOCKS; i++) {
        // The slot takes the value mem_free returns, because cf_add_root allocates a block only
        // where it finds a null slot.
        Root_blocks[i] = (cf_root *)mem_free(Root_blocks[i]);
    }
    for (int i = 0; i < CF_MAX_FILE_BLOCKS; i++) {
        File_blocks[i] = (cf_file_entry *)mem_free(File_blocks[i]);
    }
    Num_roots = 0;
    Num_files = 0;
    // The map holds entry numbers, which would point at unrelated files once a new index is filled
    // in.
    Name_lookup.clear();
    Name_lookup_count = 0;
    Player_root[0] = '\0';
    Root_limit_warned = 0;
    File_limit_warned = 0;
}

int cf_name_belongs_to_row(const char *name, int row)
{
    if (!cf_is_valid_type(row)) {
        return 0;
    }
    const char *dot = strrchr(name, '.');
    // A name without a dot belongs to no row.
    if (!dot) {
        return 0;
    }
    std::string ext(dot);
    for (char &c : ext) {
        c = (char)tolower((unsigned char)c);
    }
    // The dot is part of the text searched for: "Ship.TOF" is looked up as ".tof". A row with an
    // empty extension list matches nothing, so CF_TYPE_VOICE and CF_TYPE_PLAYERS index no files.
    // CF_TYPE_PLAYERS shares its folder with CF_TYPE_PLAYERS_MAIN, and the ".hcf" files there go
    // to the latter.
    return strstr(Pathtypes[row].extensions, ext.c_str()) != nullptr;
}

// The folder of a row relative to a root: "" for the root itself, else the
// row's folder and "/".
static std::string cf_row_folder(int row)
{
    const char *folder = Pathtypes[row].path;
    return *folder ? std::string(folder) + "/" : std::string();
}

// ---------------------------------------------------------------------------
// Pack files of a root folder
// ---------------------------------------------------------------------------

struct cf_found_pack {
    std::string path;
    // Table row whose folder the pack was found in; it decides the order of the packs within a
    // root.
    int row;
};

static void cf_collect_packs(const char *root_path, std::vector<cf_found_pack> &found)
{
    found.clear();
    for (int row = 1; row < CF_MAX_PATH_TYPES; row++) {
        std::string rel = cf_row_folder(row);
        if (strlen(root_path) + rel.size() + 1 > CF_MAX_ROOT_CHARS) {
            Warning("Path '%s' too long to add '%s' safely.", root_path, Pathtypes[row].path);
            continue;
        }
        std::vector<std::string> folders;
        // Packs may lie in the folder of any row and under any spelling of it, so every existing
        // spelling is listed.
        cf_find_all_cases(root_path, rel.c_str(), folders);
        for (const std::string &folder : folders) {
            std::vector<std::string> names;
            if (!cf_list_folder(folder.c_str(), names)) {
                continue;
            }
            for (const std::string &name : names) {
                if (fnmatch("*.bp", name.c_str(), FNM_CASEFOLD) != 0) {
                    continue;
                }
                std::string full = folder + name;
                if (full.size() > CF_MAX_ROOT_CHARS) {
                    Warning("Pack file path '%s' is too long; skipped.", full.c_str());
                    continue;
                }
                // Leaves out a folder that happens to be named like a pack.
                if (!cf_stat_regular(full.c_str(), nullptr, nullptr)) {
                    continue;
                }
                found.push_back({full, row});
            }
        }
    }
}

// Lower row first; within a row by full path, case ignored.
static bool pack_file_compare(const cf_found_pack &a, const cf_found_pack &b)
{
    if (a.row != b.row) {
        // A pack in the root folder itself comes before one in "data", whatever their names:
        // "zz.bp" of row 1 is added ahead of "data/aa.bp" of row 2, so its files win a lookup.
        return a.row < b.row;
    }
    return strcasecmp(a.path.c_str(), b.path.c_str()) < 0;
}

int cf_count_packs_in_root(const char *root_path)
{
    std::vector<cf_found_pack> found;
    cf_collect_packs(root_path, found);
    return (int)found.size();
}

void cf_index_packs_in_root(const char *root_path)
{
    std::vector<cf_found_pack> found;
    cf_collect_packs(root_path, found);
    // Paths that differ only in case compare as equal; a stable sort keeps them in the order they
    // were collected, which is itself fixed by the sorted listings.
    std::stable_sort(found.begin(), found.end(), pack_file_compare);
    for (const cf_found_pack &pack : found) {
        cf_add_root(pack.path.c_str(), CF_ROOT_PACK);
    }
}

// ---------------------------------------------------------------------------
// Root list and index
// ---------------------------------------------------------------------------

static void cf_add_folder_root(const std::string &path)
{
    if (path.size() > CF_MAX_ROOT_CHARS) {
        Warning("Root path '%s' is too long; skipped.", path.c_str());
        return;
    }
    // The folder gets its number before its packs do, so its loose files are indexed first and win
    // over packed files of the same name and type. If the folder cannot be added, its packs are
    // left out too.
    if (cf_add_root(path.c_str(), CF_ROOT_FOLDER) >= 0) {
        cf_index_packs_in_root(path.c_str());
    }
}

// Adds the roots in order of priority: mods in the user folder, the user folder, mods in the
// working folder, the working folder, then the extra root. Changing this order changes both which
// copy of a file wins and which folder becomes root 0, the write location. With a mod given, root
// 0 is normally the first mod's folder in the user folder.
void cf_build_root_list(const char *extra_root)
{
    const std::string user_dir = cfile_user_dir();

    // Mods in the user folder.
    for (const char *mod = Cmdline_mod; mod && *mod; mod += strlen(mod) + 1) {
        // Cmdline_mod holds several names one after another, each ended by a zero byte and the
        // list by an empty name: "modA\0modB\0\0" gives two roots. Adding the mod's name straight
        // to user_dir relies on that ending with "/".
        cf_add_folder_root(user_dir + mod + "/");
    }

    // The user folder itself: also the base of the pilot folders.
    if (user_dir.size() <= CF_MAX_ROOT_CHARS) {
        SAFE_STRCPY(Player_root, user_dir.c_str());
    }
    cf_add_folder_root(user_dir);

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) {
        Error("Can't get current working directory -- %d", errno);
    }
    std::string working = cwd;
    // The working folder has no closing "/" unless it is "/" itself, and every folder root must
    // end with one because relative paths are appended to it.
    if (working.empty() || working.back() != '/') {
        working += '/';
    }
    for (const char *mod = Cmdline_mod; mod && *mod; mod += strlen(mod) + 1) {
        cf_add_folder_root(working + mod + "/");
    }
    cf_add_folder_root(working);

    if (extra_root && *extra_root && strlen(extra_root) <= CF_MAX_ROOT_CHARS) {
        std::string extra = extra_root;
        if (extra.back() != '/') {
            extra += '/';
        }
        cf_add_folder_root(extra);
    }
}

// Adds the files of one folder of a row; false when the index is full.
static bool cf_index_loose_folder(int root_index, int row, const std::string &folder)
{
    std::vector<std::string> names;
    if (!cf_list_folder(folder.c_str(), names)) {
        // A folder that cannot be read is not a reason to stop indexing; false is kept for a full
        // index.
        return true;
    }
    for (const std::string &name : names) {
        // A name without a dot has no extension and could not belong to the row, so it is dropped
        // before the disk is asked about it.
        if (name.find('.') == std::string::npos) {
            continue;
        }
        std::string full = folder + name;
        if (full.size() > CF_MAX_PATH_CHARS) {
            continue;
        }
        int64_t size;
        int mtime;
        if (!cf_stat_regular(full.c_str(), &size, &mtime)) {
            continue;
        }
        if (!cf_name_belongs_to_row(name.c_str(), row)) {
            continue;
        }
        // Tested after the row check, so the warnings from here on concern files that would really
        // have been indexed.
        if (name.size() >= CF_MAX_FILENAME_LENGTH) {
            Warning("File name '%s' is too long for the file index; skipped.", full.c_str());
            continue;
        }
        // The size field of an entry and the lookup outputs are int, so a larger value could not
        // be represented.
        if (size > INT_MAX) {
            Warning("File '%s' is too large; skipped.", full.c_str());
            continue;
        }
        cf_file_entry *entry = cf_add_file_entry();
        if (!entry) {
            return false;
        }
        SAFE_STRCPY(entry->name_ext, name.c_str());
        entry->root_index = root_index;
        entry->pathtype_index = row;
        entry->write_time = mtime;
        entry->size = (int)size;
        entry->pack_offset = 0;
    }
    return true;
}

void cf_index_loose_files(int root_index)
{
    const cf_root *root = cf_get_root(root_index);
    if (!root || root->type != CF_ROOT_FOLDER) {
        return;
    }
    for (int row = 1; row < CF_MAX_PATH_TYPES; row++) {
        // Pilot folders are reached only through the write location.
        if (row == CF_TYPE_SINGLE_PLAYERS || row == CF_TYPE_MULTI_PLAYERS) {
            continue;
        }
        // Data made where case does not matter may spell a folder in several
        // ways; every spelling is indexed.
        std::vector<std::string> folders;
        cf_find_all_cases(root->path, cf_row_folder(row).c_str(), folders);
        for (const std::string &folder : folders) {
            if (!cf_index_loose_folder(root_index, row, folder)) {
                // No further entry can be added once the index is full, so the remaining rows are
                // not looked at.
                return;
            }
        }
    }
}

// Rebuilds everything from nothing, which makes all earlier root and entry pointers invalid. The
// root list is complete before any file is indexed, and entries are then added root by root, so a
// file of an earlier root has a lower number than its namesake in a later one.
void cf_build_file_index(const char *extra_root)
{
    cf_free_file_index();
    cf_build_root_list(extra_root);
    for (int i = 0; i < Num_roots; i++) {
        const cf_root *root = cf_get_root(i);
        if (root->type == CF_ROOT_FOLDER) {
            cf_index_loose_files(i);
        } else {
            cf_read_pack_index(i);
        }
    }
}

// ---------------------------------------------------------------------------
// Paths and lookups
// ---------------------------------------------------------------------------

int cf_is_valid_name(const char *filename)
{
    if (!filename || !*filename) {
        return 0;
    }
    // strnlen stops one character past the limit, so a very long text is not read to its end.
    if (strnlen(filename, CF_MAX_NAME_CHARS + 1) > CF_MAX_NAME_CHARS) {
        return 0;
    }
    // With both kinds of separator refused here and "." and ".." below, a valid name is a single
    // component and cannot lead out of the folder it is appended to.
    if (strchr(filename, '/') || strchr(filename, '\\')) {
        return 0;
    }
    if (!strcmp(filename, ".") || !strcmp(filename, "..")) {
        return 0;
    }
    return 1;
}

// Copies text whole or not at all. A null out counts as success, so callers can ask whether a file
// exists without wanting its path; otherwise a failure leaves an empty string if there is room for
// one.
static bool cf_copy_out(char *out, int max_out, const char *text)
{
    if (!out) {
        return true;
    }
    size_t len = strlen(text);
    if (max_out < 1 || len >= (size_t)max_out) {
        if (max_out > 0) {
            out[0] = '\0';
        }
        return false;
    }
    memcpy(out, text, len + 1);
    return true;
}

// The base folder and the path below it of a name in a path type's write
// location. False for a bad type or when the layer is not running.
static bool cf_write_location_parts(int path_type, const char *filename, const char **base, std::string &rel)
{
    const cf_root *root0 = cf_get_root(0);
    if (!cfile_is_initialized() || !root0 || !cf_is_valid_type(path_type)) {
        return false;
    }
    *base = root0->path;
    // These three types live below the user folder even when a mod's folder is root 0. The other
    // rows below "data/players", such as CF_TYPE_PLAYER_IMAGES, are not among them and use root 0.
    if (path_type == CF_TYPE_PLAYERS_MAIN || path_type == CF_TYPE_SINGLE_PLAYERS ||
        path_type == CF_TYPE_MULTI_PLAYERS) {
        if (Player_root[0]) {
            *base = Player_root;
        }
    } else if (root0->type != CF_ROOT_FOLDER) {
        // A pack cannot be written to, so with a pack as root 0 these types have no write
        // location.
        return false;
    }
    rel = cf_row_folder(path_type);
    if (filename) {
        rel += filename;
    }
    return true;
}

int cf_build_path(char *filepath, int max_out, int path_type, const char *filename, int localized)
{
    (void)localized;  // a language's own copy is not preferred; the plain name is used
    if (!filepath || max_out < 1) {
        return 0;
    }
    filepath[0] = '\0';
    if (filename && !cf_is_valid_name(filename)) {
        return 0;
    }
    if (!cfile_is_initialized() || !cf_get_root(0)) {
        // Before the layer is running there are no roots to build on: a name is given back as it
        // stands, and a request for a folder fails.
        return filename ? (cf_copy_out(filepath, max_out, filename) ? 1 : 0) : 0;
    }
    const char *base = nullptr;
    std::string rel;
    if (!cf_write_location_parts(path_type, filename, &base, rel)) {
        return 0;
    }
    // The path need not exist. For a new file this gives the existing folders in their spelling on
    // disk followed by the rest as written.
    return cf_resolve_case(base, rel.c_str(), filepath, max_out);
}

// Fills the lookup outputs for a loose file found at path.
static int cf_found_loose(const char *path, int64_t size, int max_out, char *pack_filename, int *size_out,
                          int *offset_out)
{
    if (size > INT_MAX) {
        return 0;
    }
    // Copied before size and offset are set, so a path that does not fit leaves both as they were.
    if (!cf_copy_out(pack_filename, max_out, path)) {
        return 0;
    }
    if (size_out) {
        *size_out = (int)size;
    }
    if (offset_out) {
        *offset_out = 0;
    }
    return 1;
}

// The direct look at the write location of one path type.
static int cf_try_write_location(const char *name, int type, int max_out, char *pack_filename, int *size_out,
                                 int *offset_out)
{
    const char *base = nullptr;
    std::string rel;
    char path[CF_MAX_PATH_LENGTH];
    if (!cf_write_location_parts(type, name, &base, rel) ||
        !cf_find_existing_case(base, rel.c_str(), path, sizeof(path))) {
        return 0;
    }
    int64_t size;
    // cf_find_existing_case accepts folders too; this refuses a folder that bears the name asked
    // for.
    if (!cf_stat_regular(path, &size, nullptr)) {
        return 0;
    }
    return cf_found_loose(path, size, max_out, pack_filename, size_out, offset_out);
}

// Fills the lookup outputs for index entry e.
static int cf_found_entry(const cf_file_entry *e, int max_out, char *pack_filename, int *size_out, int *offset_out)
{
    const cf_root *root = cf_get_root(e->root_index);
    if (!root) {
        return 0;
    }
    if (root->type == CF_ROOT_PACK) {
        // For a packed file the path is that of the pack, and the offset tells where in it the
        // data begins. A loose file has its own path and offset 0.
        if (!cf_copy_out(pack_filename, max_out, root->path)) {
            return 0;
        }
    } else {
        std::string rel = cf_row_folder(e->pathtype_index) + e->name_ext;
        char path[CF_MAX_PATH_LENGTH];
        // The row's folder is spelled as in the table, so the real spelling is looked up on disk
        // again. This also gives 0 for a file that has been removed since the index was built.
        if (!cf_find_existing_case(root->path, rel.c_str(), path, sizeof(path))) {
            return 0;
        }
        if (!cf_copy_out(pack_filename, max_out, path)) {
            return 0;
        }
    }
    if (size_out) {
        *size_out = e->size;
    }
    if (offset_out) {
        *offset_out = root->type == CF_ROOT_PACK ? e->pack_offset : 0;
    }
    return 1;
}

static void cf_clear_outputs(int max_out, char *pack_filename, int *size, int *offset)
{
    if (pack_filename && max_out > 0) {
        pack_filename[0] = '\0';
    }
    if (size) {
        *size = 0;
    }
    if (offset) {
        *offset = 0;
    }
}

static std::string cf_lower(const char *text)
{
    std::string out(text);
    for (char &c : out) {
        // tolower is defined for unsigned char values and EOF, so a byte above 127 must not reach
        // it as a negative char.
        c = (char)tolower((unsigned char)c);
    }
    return out;
}

// The first index entry named name (case ignored) whose path type is
// path_type (any for CF_TYPE_ANY); -1 when there is none.
static int cf_first_entry_named(const char *name, int path_type)
{
    // Enters the entries added since the last lookup. With 500 entries and a count of 0 the first
    // call enters all 500 and later calls enter none. Going upwards keeps each list in ascending
    // order, which the search below relies on.
    for (; Name_lookup_count < Num_files; Name_lookup_count++) {
        Name_lookup[cf_lower(cf_get_file_entry(Name_lookup_count)->name_ext)].push_back(Name_lookup_count);
    }
    auto it = Name_lookup.find(cf_lower(name));
    if (it == Name_lookup.end()) {
        return -1;
    }
    for (int n : it->second) {
        // The first match has the lowest number and so the highest priority.
        if (path_type == CF_TYPE_ANY || cf_get_file_entry(n)->pathtype_index == path_type) {
            return n;
        }
    }
    return -1;
}

int cf_find_file(const char *filespec, int path_type, int max_out, char *pack_filename, int *size, int *offset,
                 int localized)
{
    (void)localized;
    cf_clear_outputs(max_out, pack_filename, size, offset);
    if (!cf_is_valid_name(filespec)) {
        return 0;
    }
    if (path_type != CF_TYPE_ANY && !cf_is_valid_type(path_type)) {
        return 0;
    }

    // Files written during the run are not indexed: look at the write
    // location first.
    if (path_type == CF_TYPE_ANY) {
        // With any type allowed, the types in the mask are tried in table order and the first hit
        // wins, so a lower row is preferred.
        for (int type = 1; type < CF_MAX_PATH_TYPES; type++) {
            if (cf_in_loose_first_mask(type) &&
                cf_try_write_location(filespec, type, max_out, pack_filename, size, offset)) {
                return 1;
            }
        }
    } else if (cf_try_write_location(filespec, path_type, max_out, pack_filename, size, offset)) {
        return 1;
    }

    // The map compares whole names with their extension, so "ship.pcx" does not find "ship.dds".
    const int n = cf_first_entry_named(filespec, path_type);
    if (n >= 0 && cf_found_entry(cf_get_file_entry(n), max_out, pack_filename, size, offset)) {
        return 1;
    }
    cf_clear_outputs(max_out, pack_filename, size, offset);
    return 0;
}

// A quick test ahead of a full lookup: 0 means that none of the names was found, 1 that at least
// one is indexed or lies in a write location. It does not tell which.
int cf_may_find_any(const char *stem, int ext_num, const char **ext_list, int path_type)
{
    if (!stem || !ext_list || ext_num < 1) {
        return 0;
    }
    if (path_type != CF_TYPE_ANY && !cf_is_valid_type(path_type)) {
        return 0;
    }
    std::vector<std::string> names;
    for (int i = 0; i < ext_num; i++) {
        if (!ext_list[i]) {
            continue;
        }
        // The stem is used as given and not cut at a dot, so "a.b" with ".ogg" is looked for as
        // "a.b.ogg".
        std::string name = std::string(stem) + ext_list[i];
        if (cf_is_valid_name(name.c_str())) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        return 0;
    }
    // The index first: it is in memory. An entry counts even if its file has
    // gone since (the caller then looks the names up one by one).
    for (const std::string &name : names) {
        if (cf_first_entry_named(name.c_str(), path_type) >= 0) {
            return 1;
        }
    }
    // The write locations: a type's folder looked for once, its names only
    // when it is there (most are not, outside a player's own folders). A
    // folder found missing rules out the folders below it.
    std::vector<std::string> missing;
    for (int type = 1; type < CF_MAX_PATH_TYPES; type++) {
        const bool tried = (path_type == CF_TYPE_ANY) ? cf_in_loose_first_mask(type) : (type == path_type);
        if (!tried) {
            continue;
        }
        const char *base = nullptr;
        std::string rel;
        if (!cf_write_location_parts(type, nullptr, &base, rel)) {
            continue;
        }
        // Base plus first folder, such as the "data/" of "data/maps/", is the key for folders
        // found missing. Once "data/" is known to be absent, "data/sounds/" below the same base is
        // passed over without asking the disk. The base belongs to the key because pilot types may
        // use another one.
        std::string first = base;
        const size_t slash = rel.find('/');
        if (slash != std::string::npos) {
            first += rel.substr(0, slash + 1);
        }
        if (std::find(missing.begin(), missing.end(), first) != missing.end()) {
            continue;
        }
        char folder[CF_MAX_PATH_LENGTH];
        // The root row has an empty path and so no first folder to test; it goes straight on to
        // the base itself.
        if (slash != std::string::npos &&
            !cf_find_existing_case(base, rel.substr(0, slash + 1).c_str(), folder, sizeof(folder))) {
            missing.push_back(first);
            continue;
        }
        if (!cf_find_existing_case(base, rel.c_str(), folder, sizeof(folder))) {
            continue;
        }
        for (const std::string &name : names) {
            // No outputs are wanted, only whether the file exists; cf_copy_out takes a null buffer
            // as success, so the size of 0 does no harm.
            if (cf_try_write_location(name.c_str(), type, 0, nullptr, nullptr, nullptr)) {
                return 1;
            }
        }
    }
    return 0;
}

int cf_find_file_ext_list(const char *filename, int ext_num, const char **ext_list, int path_type, int max_out,
                          char *pack_filename, int *size, int *offset, int localized)
{
    (void)localized;
    cf_clear_outputs(max_out, pack_filename, size, offset);
    if (!filename || !ext_list || ext_num < 1 || !cf_is_valid_name(filename)) {
        return -1;
    }
    if (path_type != CF_TYPE_ANY && !cf_is_valid_type(path_type)) {
        return -1;
    }

    // The names to try: the base name cut at its first "." with each
    // extension; a name that would not fit an index slot is not tried.
    std::string stem = filename;
    // Cut at the first dot, not the last: "ship.v2.pcx" becomes "ship" and is tried as "ship.dds",
    // "ship.pcx" and so on.
    size_t dot = stem.find('.');
    if (dot != std::string::npos) {
        stem.resize(dot);
    }
    // One slot for each extension, so that the slot number can be returned as the extension's
    // number. A slot left empty marks a name that is not to be tried.
    std::vector<std::string> candidates((size_t)ext_num);
    for (int i = 0; i < ext_num; i++) {
        if (!ext_list[i]) {
            continue;
        }
        std::string name = stem + ext_list[i];
        if (name.size() < CF_MAX_FILENAME_LENGTH && cf_is_valid_name(name.c_str())) {
            candidates[(size_t)i] = name;
        }
    }

    for (int type = 1; type < CF_MAX_PATH_TYPES; type++) {
        bool tried = (path_type == CF_TYPE_ANY) ? cf_in_loose_first_mask(type) : (type == path_type);
        if (!tried) {
            continue;
        }
        // Types are the outer loop and extensions the inner one: within one folder the order of
        // ext_list decides, but a hit in an earlier type beats a preferred extension in a later
        // one.
        for (int i = 0; i < ext_num; i++) {
            const std::string &name = candidates[(size_t)i];
            if (!name.empty() && cf_try_write_location(name.c_str(), type, max_out, pack_filename, size, offset)) {
                return i;
            }
        }
    }

    // The earliest index entry wins, whichever extension it carries.
    int best_entry = -1;
    int best_ext = -1;
    for (int i = 0; i < ext_num; i++) {
        const std::string &name = candidates[(size_t)i];
        if (name.empty()) {
            continue;
        }
        int n = cf_first_entry_named(name.c_str(), path_type);
        // With ".dds" first in the list at entry 40 and ".pcx" second at entry 12, entry 12 wins
        // and 1 is returned. When two extensions lead to the same entry, the strict comparison
        // keeps the one listed first.
        if (n >= 0 && (best_entry < 0 || n < best_entry)) {
            best_entry = n;
            best_ext = i;
        }
    }
    if (best_entry >= 0 && cf_found_entry(cf_get_file_entry(best_entry), max_out, pack_filename, size, offset)) {
        return best_ext;
    }
    // Failure leaves an empty path and zero size and offset, whatever the attempts above have
    // written.
    cf_clear_outputs(max_out, pack_filename, size, offset);
    return -1;
}
