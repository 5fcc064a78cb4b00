// "sounds.tbl": the three sections with their rows, the growth of the game
// and interface tables, the flyby rows of three species; then the index
// reader of other tables and the name look-up over what was read.
//
// Input: the text of "sounds.tbl"; its last line, when it starts with "$",
// is also given to the index reader.
//
// What must hold: no read or write outside the tables or their rows (the
// sanitizers watch them); the tables keep at least their built-in sizes and
// every file name stays terminated within its 32 bytes; the index reader
// gives -1 or a game sound number.
#include "fuzz_util.h"

#include "gamesnd/gamesnd.h"
#include "parse/parselo.h"
#include "species_defs/species_defs.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const game_sound_entry &e)
{
    return memchr(e.filename, '\0', sizeof(e.filename)) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    for (const char *name : {"Holmar", "Olmaran", "Kethra"}) {
        species_info s;
        memset(&s, 0, sizeof(s));
        SAFE_STRCPY(s.species_name, name);
        Species.push_back(s);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    const std::string path = fuzz_user_dir() + "/data/tables/sounds.tbl";
    fuzz_write_file(path, text.data(), text.size());
    fuzz_rebuild_index();

    bool read = true;
    try {
        gamesnd_parse_soundstbl();
    } catch (const fuzz_fatal &) {
        read = false;
    }
    fuzz_check(Num_game_sounds >= MIN_GAME_SOUNDS && Num_interface_sounds >= MIN_INTERFACE_SOUNDS,
               "a table lost its built-in size");
    for (int i = 0; i < Num_game_sounds; i++) {
        fuzz_check(terminated(Snds[i]), "a game sound's file name is not terminated");
    }
    for (int i = 0; i < Num_interface_sounds; i++) {
        fuzz_check(terminated(Snds_iface[i]), "an interface sound's file name is not terminated");
    }
    for (const species_info &s : Species) {
        fuzz_check(terminated(s.snd_flyby_fighter) && terminated(s.snd_flyby_bomber),
                   "a flyby file name is not terminated");
    }

    if (read) {
        const size_t last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
        const std::string line = last == std::string::npos ? text : text.substr(last + 1);
        if (!line.empty() && line[0] == '$') {
            try {
                read_file_text_from_string(line.c_str());
                reset_parse();
                int index = -5;
                const size_t colon = line.find(':');
                const std::string token = line.substr(0, colon == std::string::npos ? 1 : colon + 1);
                gamesnd_parse_optional_index(token.c_str(), &index, "fuzz");
                fuzz_check(index == -5 || (index >= -1 && index < Num_game_sounds), "the index reader gave a bad index");
                const int found = gamesnd_find_by_file_name(line.c_str());
                fuzz_check(found >= -1 && found < Num_game_sounds, "the look-up gave a bad index");
            } catch (const fuzz_fatal &) {
            } catch (const parse_abort_exception &) {
            }
        }
    }
    gamesnd_close();
    return 0;
}
