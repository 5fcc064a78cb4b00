/*
 * Built-in default tables: the texts of "species_defs.tbl", "iff_defs.tbl",
 * "objecttypes.tbl" and "ai_profiles.tbl" that the program carries so that
 * it works when the data folder lacks them.
 *
 * The texts are plain table text, read with read_file_text_from_string; they
 * never change.
 */
#ifndef GLOBALINCS_DEF_FILES_H
#define GLOBALINCS_DEF_FILES_H

// The built-in text of the table named (case ignored). A name not in the
// list is fatal: "Default table '%s' missing from executable - contact a
// coder.".
const char *default_table_text(const char *filename);

#endif
