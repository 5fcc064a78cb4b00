// File lists: the names of one path type matching a pattern, from the write
// location on disk and then from the file index, each listed once.

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"

#include <fnmatch.h>
#include <strings.h>

// Collects the names of one path type that match a pattern and hands them out in two shapes, as
// allocated strings or as copies in fixed slots. Both shapes go through cf_collect_names, which
// reads the write location on disk first and the file index second, so a name found on disk hides
// an index entry with the same stem. A caller sets cf_filelist_filter before asking for a list;
// both list functions set it back to null on every return, so it lasts for one call. Sorting comes
// last and, by name or time, moves the time stamps along with the names.
int (*cf_filelist_filter)(const char *filename) = nullptr;

namespace {

struct cf_list_item {
    std::string stem;
    int time;
};

}  // namespace

// Cuts at the last dot: "a.b.tbl" gives "a.b", and a name without a dot is kept whole.
static std::string cf_stem(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot ? std::string(name, (size_t)(dot - name)) : std::string(name);
}

// Stems are compared without extension or case, so "ship.pcx" already taken from disk keeps
// "SHIP.dds" of the index out of the list.
static bool cf_already_listed(const std::vector<cf_list_item> &items, const std::string &stem)
{
    for (const cf_list_item &item : items) {
        if (!strcasecmp(item.stem.c_str(), stem.c_str())) {
            return true;
        }
    }
    return false;
}

// The names for both list shapes, in list order, at most max. With slots set,
// names whose stem does not fit a 32-character slot are skipped.
static void cf_collect_names(int max, int path_type, const char *filter, bool slots, std::vector<cf_list_item> &items)
{
    int (*accept)(const char *) = cf_filelist_filter;
    items.clear();

    // Files written during the run are not in the index: list the write
    // location first. Its pattern match is the shell's, with case.
    char folder[CF_MAX_PATH_LENGTH];
    // With a null file name cf_build_path gives the folder itself with its closing "/", so names
    // can be appended to it directly.
    if (path_type > CF_TYPE_INVALID && path_type < CF_MAX_PATH_TYPES &&
        cf_build_path(folder, sizeof(folder), path_type, nullptr)) {
        std::vector<std::string> names;
        cf_list_folder(folder, names);
        for (const std::string &name : names) {
            if ((int)items.size() >= max) {
                break;
            }
            if (fnmatch(filter, name.c_str(), 0) != 0) {
                continue;
            }
            std::string full = std::string(folder) + name;
            int mtime;
            if (full.size() > CF_MAX_PATH_CHARS || !cf_stat_regular(full.c_str(), nullptr, &mtime)) {
                continue;
            }
            std::string stem = cf_stem(name.c_str());
            if (slots && stem.size() >= CF_MAX_FILENAME_LENGTH) {
                Warning("File name '%s' is too long for a name list; skipped.", full.c_str());
                continue;
            }
            // The callback is asked last, so it sees just the names that would otherwise be
            // listed.
            if (accept && !accept(name.c_str())) {
                continue;
            }
            items.push_back({stem, mtime});
        }
    }

    const int num_files = cf_get_file_count();
    for (int i = 0; i < num_files; i++) {
        const cf_file_entry *e = cf_get_file_entry(i);
        if (path_type != CF_TYPE_ANY && e->pathtype_index != path_type) {
            continue;
        }
        if ((int)items.size() >= max) {
            break;
        }
        if (!cf_index_name_matches(filter, e)) {
            continue;
        }
        std::string stem = cf_stem(e->name_ext);
        // Loose files of the write location that existed when the index was built are in the index
        // as well; without this test they would appear twice.
        if (cf_already_listed(items, stem)) {
            continue;
        }
        if (accept && !accept(e->name_ext)) {
            continue;
        }
        items.push_back({stem, e->write_time});
    }
}

int cf_get_filelist(int max, char **list, int path_type, const char *filter, int sort, int *timestamps)
{
    if (max < 1 || !list) {
        cf_filelist_filter = nullptr;
        return 0;
    }
    std::vector<cf_list_item> items;
    cf_collect_names(max, path_type, filter ? filter : "*", false, items);

    const int count = (int)items.size();
    // Sorting by time needs stamps even when the caller passes no array for them, so a local set
    // is always filled.
    std::vector<int> times((size_t)count);
    for (int i = 0; i < count; i++) {
        // Each text is a separate allocation that passes to the caller; nothing here frees it.
        list[i] = mem_strdup(items[(size_t)i].stem.c_str());
        times[(size_t)i] = items[(size_t)i].time;
        if (timestamps) {
            timestamps[i] = items[(size_t)i].time;
        }
    }
    if (sort != CF_SORT_NONE) {
        cf_sort_filelist(count, list, sort, timestamps ? timestamps : times.data());
    }
    cf_filelist_filter = nullptr;
    return count;
}

int cf_get_filelist_into_array(int max, char (*arr)[CF_MAX_FILENAME_LENGTH], char **list, int path_type,
                               const char *filter, int sort, int *timestamps)
{
    if (max < 1 || !arr) {
        cf_filelist_filter = nullptr;
        return 0;
    }
    std::vector<cf_list_item> items;
    cf_collect_names(max, path_type, filter ? filter : "*", true, items);

    const int count = (int)items.size();
    std::vector<int> times((size_t)count);
    for (int i = 0; i < count; i++) {
        engine_strlcpy(arr[i], items[(size_t)i].stem.c_str(), CF_MAX_FILENAME_LENGTH);
        times[(size_t)i] = items[(size_t)i].time;
        if (timestamps) {
            timestamps[i] = items[(size_t)i].time;
        }
    }
    if (list) {
        // The pointers refer to the caller's slots and own nothing. Sorting by name or time then
        // reorders list and the time stamps but leaves the texts in arr where they are, so the
        // sorted order is seen through list.
        for (int i = 0; i < count; i++) {
            list[i] = arr[i];
        }
        if (sort == CF_SORT_MIRRORED) {
            // The slots' texts are exchanged, so slots and pointers agree.
            for (int i = 0; i < count / 2; i++) {
                char *a = arr[i];
                char *b = arr[count - 1 - i];
                if (strcasecmp(a, b) > 0) {
                    char tmp[CF_MAX_FILENAME_LENGTH];
                    memcpy(tmp, a, CF_MAX_FILENAME_LENGTH);
                    memcpy(a, b, CF_MAX_FILENAME_LENGTH);
                    memcpy(b, tmp, CF_MAX_FILENAME_LENGTH);
                }
            }
        } else if (sort != CF_SORT_NONE) {
            cf_sort_filelist(count, list, sort, timestamps ? timestamps : times.data());
        }
    }
    cf_filelist_filter = nullptr;
    return count;
}

int cf_index_name_matches(const char *filter, const cf_file_entry *entry)
{
    if (!entry) {
        return 0;
    }
    if (!filter) {
        return 1;
    }
    const char *star = strrchr(filter, '*');
    // Just the text after the last "*" is compared, or from the last "." when there is no "*". For
    // "*.tbl" the tail is ".tbl"; for "*" it is empty and fits the end of every name. A filter
    // with neither character accepts everything.
    const char *tail = star ? star + 1 : strrchr(filter, '.');
    if (!tail) {
        return 1;
    }
    const size_t name_len = strlen(entry->name_ext);
    // This also keeps the subtraction below from wrapping: the tail is never longer than the
    // filter, so it is never longer than the name. With "*.tbl" (5 characters), "a.tbl" passes and
    // ".tbl" does not.
    if (name_len < strlen(filter)) {
        return 0;
    }
    const size_t tail_len = strlen(tail);
    return strcasecmp(entry->name_ext + name_len - tail_len, tail) == 0 ? 1 : 0;
}

void cf_sort_filelist(int n, char **list, int sort, int *timestamps)
{
    if (!list || n < 2) {
        return;
    }
    // One pass over mirrored pairs, not a full sort: "d", "a", "c", "b" becomes "b", "a", "c",
    // "d", because first and last are exchanged and the middle pair is already in order.
    if (sort == CF_SORT_MIRRORED) {
        // Pointers are exchanged: the texts may be allocations of different
        // lengths.
        for (int i = 0; i < n / 2; i++) {
            if (strcasecmp(list[i], list[n - 1 - i]) > 0) {
                char *tmp = list[i];
                list[i] = list[n - 1 - i];
                list[n - 1 - i] = tmp;
            }
        }
        return;
    }
    if (sort != CF_SORT_NAME && sort != CF_SORT_TIME) {
        return;
    }
    if (sort == CF_SORT_TIME && !timestamps) {
        return;
    }
    // A shell sort: each round moves elements back in steps of gap, and the last round with gap 1
    // completes the order. Times sort newest first: 10, 30, 20 becomes 30, 10, 20 and then 30, 20,
    // 10. Equal elements are not exchanged.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int j = 0; j < n - gap; j++) {
            for (int k = j; k >= 0; k -= gap) {
                bool out_of_order = (sort == CF_SORT_NAME) ? strcasecmp(list[k], list[k + gap]) > 0
                                                           : timestamps[k] < timestamps[k + gap];
                if (!out_of_order) {
                    break;
                }
                char *tmp = list[k];
                list[k] = list[k + gap];
                list[k + gap] = tmp;
                if (timestamps) {
                    int t = timestamps[k];
                    timestamps[k] = timestamps[k + gap];
                    timestamps[k + gap] = t;
                }
            }
        }
    }
}
