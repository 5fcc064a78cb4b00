// What the game played: the sound layer open on OpenAL's null output with the
// sounds table of the file layer, and every play started since the last look
// read back from the sound channels as the file it plays. For a data set
// without sounds, a table whose every game and interface sound is a short
// tone of its own file ("g<row>.wav", "i<row>.wav", copies of one sox tone).
#ifndef TEST_SUPPORT_PLAYED_SOUNDS_H
#define TEST_SUPPORT_PLAYED_SOUNDS_H

#include <set>
#include <string>
#include <vector>

namespace testutil {

// Writes data/tables/sounds.tbl and the tones under data/sounds of
// game_root: game_rows game sounds, interface_rows interface sounds, and the
// flyby sounds of the named species (none named: of every species read so
// far; the table must name each one the game read). The file layer must be
// (re)started afterwards.
void write_tone_sounds(const std::string &game_root, const std::vector<std::string> &species = {},
                       int game_rows = 180, int interface_rows = 70);

class PlayedSounds {
public:
    // Opens the sound layer (OpenAL's null output unless the run chose an
    // output) and reads the sounds table from the file layer as it stands.
    PlayedSounds();
    // Releases the table and closes the sound layer.
    ~PlayedSounds();
    PlayedSounds(const PlayedSounds &) = delete;
    PlayedSounds &operator=(const PlayedSounds &) = delete;

    bool ok() const { return ok_; }
    // The files of the plays started since the last call (or since
    // construction), by channel, in lower case as the table names them.
    std::vector<std::string> started();
    // The file of game sound n and of interface sound n, lower case ("" for
    // a row the table does not have).
    static std::string game_file(int n);
    static std::string interface_file(int n);
    // Forgets the plays so far.
    void clear() { (void)started(); }

private:
    std::set<int> seen_;  // channel signatures already reported
    bool ok_ = false;
};

}  // namespace testutil

#endif
