// Fireball types for tests of the effects that make fireballs: one small
// animation of the test tree stands in for the art of the types a test
// names, and the types the world had come back afterwards.
#ifndef TEST_FIREBALL_FIREBALL_STANDIN_H
#define TEST_FIREBALL_FIREBALL_STANDIN_H

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"
#include "globalincs/pstypes.h"

#include "../bmpman/bm_test_util.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace fbtest {

// Before the world starts: the stand-in animation, 3 frames at 10 a second.
inline void write_standin_art(const bmtest::GameTree &tree)
{
    bmtest::make_ani(tree, "data/effects/standin_boom.ani", 8, 8, {{200, 0, 0}, {100, 0, 0}, {50, 0, 0}},
                     {"--fps", "10"});
}

class StandinTypes {
public:
    // After the world started: the types use the stand-in animation, and
    // every fireball slot is free as after a level start.
    void define(const std::vector<int> &types)
    {
        memcpy(saved_, Fireball_types, sizeof(saved_));
        saved_valid_ = true;
        for (fireball &fb : Fireballs) {
            fb.objnum = -1;
        }
        Num_fireballs = 0;
        for (int type : types) {
            ASSERT_GE(type, 0);
            ASSERT_LT(type, MAX_FIREBALL_TYPES);
            fireball_type *fbt = &Fireball_types[type];
            fbt->lod_count = 1;
            SAFE_STRCPY(fbt->lod[0].filename, "standin_boom");
            fbt->lod[0].bitmap_id =
                bm_load_animation("standin_boom", &fbt->lod[0].num_frames, &fbt->lod[0].fps, 0, CF_TYPE_ANY);
            ASSERT_GE(fbt->lod[0].bitmap_id, 0);
        }
    }
    // The world's own types again.
    void restore()
    {
        if (saved_valid_) {
            memcpy(Fireball_types, saved_, sizeof(saved_));
            saved_valid_ = false;
        }
    }

private:
    fireball_type saved_[MAX_FIREBALL_TYPES];
    bool saved_valid_ = false;
};

}  // namespace fbtest

#endif
