/*
 * Shared between the source files of the file layer and their tests only; no
 * other module includes this header.
 *
 * Folder listings come back sorted (case ignored, then byte order) so that the
 * index and the lists do not depend on the order a file system happens to
 * list its folders in.
 */
#ifndef CFILE_CFILE_INTERNAL_H
#define CFILE_CFILE_INTERNAL_H

#include "cfile/cfile.h"

#include <string>
#include <vector>

// For tests: records the executable's folder for the default data root
// (null, the program's state: the folder of /proc/self/exe). Takes effect at
// the next cfile_init.
void cfile_set_program_dir(const char *dir);
// For tests: overrides the user folder (null: "$HOME/Library/MRV Zorevoze").
// The path need not end with "/". Takes effect at the next cfile_init.
void cfile_set_user_dir(const char *dir);

// Names of a folder without "." and ".."; false when it cannot be opened.
bool cf_list_folder(const char *folder, std::vector<std::string> &names);

// base followed by rel when that path exists with its names in some case
// (base taken as written and ending with "/"): at each level the name as
// written first, then others differing only in case in listing order. 0 when
// it does not exist or does not fit out_size.
int cf_find_existing_case(const char *base, const char *rel, char *out, int out_size);

// Every existing spelling of base followed by rel (names compared without
// regard to case), the one as written first.
void cf_find_all_cases(const char *base, const char *rel, std::vector<std::string> &paths);

// base followed by rel, where every component of rel that does not exist as
// written is replaced by an existing name of that folder differing only in
// case, as cf_find_existing_case does. When the whole path exists in no case,
// the deepest existing folder is kept and the rest taken as written (where a
// new file goes). 0 when the result does not fit out_size, else 1.
int cf_resolve_case(const char *base, const char *rel, char *out, int out_size);

// 1 when path names a regular file (following links); its size and time.
int cf_stat_regular(const char *path, int64_t *size, int *mtime);

// Appends a root; its number, or -1 when the root list is full or the path
// does not fit.
int cf_add_root(const char *path, int type);
// A fresh entry at the end of the index, or null when the index is full.
cf_file_entry *cf_add_file_entry();

// Extension test of the index: the lower-cased extension of name (from its
// last ".") occurs inside the row's extension list.
int cf_name_belongs_to_row(const char *name, int row);

#endif
