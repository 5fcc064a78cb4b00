// The bundled fireball and particle art: "fireball.tbl" reads without a
// warning, every animation it names loads with its levels of detail, the
// warp glow, flash and model are there, and the three particle animations
// load.
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"
#include "graphics/2d.h"
#include "model/model.h"
#include "particle/particle.h"
#include "support/warning_sink.h"

#include "bundled_data.h"

#include <gtest/gtest.h>

TEST(BundledData, FireballTableAndItsArtLoad)
{
    dataset::with_files([] {
        testutil::WarningRecorder warnings;
        ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
        bm_init();
        model_init();
        fireball_level_init();
        const int lods[MAX_FIREBALL_TYPES] = {2, 1, 1, 1, 2, 2};
        for (int i = 0; i < MAX_FIREBALL_TYPES; i++) {
            const fireball_type &fbt = Fireball_types[i];
            EXPECT_EQ(fbt.lod_count, lods[i]) << i;
            for (int j = 0; j < fbt.lod_count; j++) {
                EXPECT_GE(fbt.lod[j].bitmap_id, 0) << fbt.lod[j].filename;
                EXPECT_GE(fbt.lod[j].num_frames, 6) << fbt.lod[j].filename;
                EXPECT_GT(fbt.lod[j].fps, 0) << fbt.lod[j].filename;
            }
        }
        EXPECT_GE(Warp_glow_bitmap, 0);
        EXPECT_GE(Warp_ball_bitmap, 0);
        EXPECT_GE(Warp_model, 0);
        for (const char *name : {"particleexp01", "particlesmoke01", "particlesmoke02"}) {
            int frames = 0;
            EXPECT_GE(bm_load_animation(name, &frames, nullptr, 0, CF_TYPE_ANY), 0) << name;
            EXPECT_GT(frames, 1) << name;
        }
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    });
}
