// Level page-in of ship classes through the real bitmap and model managers,
// and the per-frame engine flame and glow frames.

#include "shiprender_fixture.h"

#include "model/modelthrust.h"
#include "physics/physics.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using shiprendertest::FIGHTER_MODEL;
using shiprendertest::ship_class_entry;
using shiprendertest::ShipRenderTest;

// Engine glow and flame art of the fighter classes.
const char GLOW_KEYS[] = "$Thruster Bitmap 1: glow_n\n$Thruster Bitmap 1a: glow_ab\n"
                         "$Thruster Bitmap 2: sec_n\n$Thruster Bitmap 2a: sec_ab\n"
                         "$Thruster Bitmap 3: ter_n\n$Thruster Bitmap 3a: ter_ab\n";

class ShipPageIn : public ShipRenderTest {
protected:
    // Flames of the first species: 20 frames at 10 per second (2 s); glow
    // and secondary bitmaps as stills.
    void write_art()
    {
        std::vector<bmtest::rgb> colours;
        for (int i = 0; i < 20; i++) {
            colours.push_back({10 * i, 90, 200});
        }
        bmtest::make_ani(tree, "data/effects/Holmar_flame.ani", 4, 4, colours, {"--fps", "10"});
        bmtest::make_ani(tree, "data/effects/Holmar_flame_ab.ani", 4, 4, colours, {"--fps", "10"});
        for (const char *name : {"glow_n", "glow_ab", "sec_n", "sec_ab", "ter_n", "ter_ab", "Holmar_glow",
                                 "Holmar_glow_ab", "Holmar_sec", "Holmar_sec_ab"}) {
            image(name);
        }
    }

    // Fighter (glow art), its variant on the same model file, a support
    // class and a class nobody uses, each on a model of its own file.
    void read_classes()
    {
        write_art();
        model("fighter.tof", FIGHTER_MODEL);
        model("tender.tof", FIGHTER_MODEL);
        model("unused.tof", FIGHTER_MODEL);
        read_ships(classes(ship_class_entry("Fighter", "fighter.tof", "\"fighter\"", "", GLOW_KEYS) +
                           ship_class_entry("Fighter Variant", "fighter.tof", "\"fighter\"") +
                           ship_class_entry("Tender", "tender.tof", "\"repair_rearm\"") +
                           ship_class_entry("Unused", "unused.tof", "\"fighter\"")));
        weapon_level_init();
        model_level_init();
    }

    static int used(const char *weapon) { return Weapon_usage[(size_t)weapon_class_lookup_by_name(weapon)]; }
    static int preload(int handle)
    {
        return handle < 0 ? -1 : bm_bitmaps[handle % BM_MAX_BITMAPS].preloaded;
    }
};

TEST_F(ShipPageIn, MarksUsedClassesSupportAndWeaponsAndSharesModels)
{
    read_classes();
    for (int i = 0; i < Num_ship_classes; i++) {
        Ship_classes[i].model_num = -1;  // nothing loaded before the level
    }
    const int fighter = create("Fighter");
    ASSERT_GE(fighter, 0);

    // A variant still to arrive, with a turret-bank loadout naming a missile.
    parse_object pobj;
    memset(&pobj, 0, sizeof(pobj));
    SAFE_STRCPY(pobj.name, "Later 1");
    pobj.ship_class = ship_class_lookup_by_name("Fighter Variant");
    mem_free(Subsys_status);
    Subsys_status = nullptr;
    Subsys_index = 0;
    Subsys_status_size = 0;
    const int status = subsys_status_alloc();
    ASSERT_GE(status, 0);
    Subsys_status[status].secondary_banks[0] = weapon_class_lookup_by_name("Missile B");
    pobj.first_status_entry = status;
    pobj.status_entry_count = 1;
    Arrival_list.next = Arrival_list.prev = &pobj;
    pobj.next = pobj.prev = &Arrival_list;

    bm_page_in_start();
    ship_page_in();

    Arrival_list.next = Arrival_list.prev = &Arrival_list;
    const ship_class_info &f = sc("Fighter");
    const ship_class_info &v = sc("Fighter Variant");
    ASSERT_GE(f.model_num, 0);
    EXPECT_EQ(v.model_num, f.model_num);  // one model file, one model
    EXPECT_TRUE(v.paths_fixed_up);
    EXPECT_GE(sc("Tender").model_num, 0);  // support ships always come in
    EXPECT_EQ(sc("Unused").model_num, -1);

    EXPECT_GT(used("Laser A"), 0);
    EXPECT_GT(used("Laser B"), 0);
    EXPECT_GT(used("Missile A"), 0);
    EXPECT_GT(used("Missile B"), 0);  // from the loadout of the ship to come
    EXPECT_EQ(used("Slug Gun"), 0);

    // The fighter's glow animations and glow bitmaps are loaded and marked.
    EXPECT_EQ(f.thruster_flame.num_frames, 15);
    EXPECT_EQ(f.thruster_flame.total_time, 1);
    EXPECT_EQ(preload(f.thruster_flame.first_frame), BM_PRELOAD_TEXTURE);
    EXPECT_EQ(preload(f.thruster_flame_afterburner.first_frame), BM_PRELOAD_TEXTURE);
    EXPECT_EQ(preload(f.thruster_glow.bitmap), BM_PRELOAD_TEXTURE);
    EXPECT_EQ(preload(f.thruster_secondary_glow_afterburner.bitmap), BM_PRELOAD_TEXTURE);
    // The species' flames: every frame marked.
    const generic_anim &flame = Species[0].thruster_pri_normal;
    ASSERT_GE(flame.first_frame, 0);
    EXPECT_EQ(flame.num_frames, 20);
    EXPECT_EQ(preload(flame.first_frame), BM_PRELOAD_TEXTURE);
    EXPECT_EQ(preload(flame.first_frame + 19), BM_PRELOAD_TEXTURE);
    bm_page_in_stop();
    mem_free(Subsys_status);
    Subsys_status = nullptr;
    Subsys_index = 0;
    Subsys_status_size = 0;
}

// A class glow is one still image that flickers through fifteen frames of
// brightness: page-in marks its one slot, not the fourteen slots after it,
// which hold other bitmaps.
TEST_F(ShipPageIn, AStillGlowMarksItsOwnSlotOnly)
{
    for (int i = 0; i < 14; i++) {
        image("other_" + std::to_string(i));
    }
    read_classes();
    for (int i = 0; i < Num_ship_classes; i++) {
        Ship_classes[i].model_num = -1;
    }
    // The glow first, then unrelated images in the slots after it.
    const int glow = bm_load("glow_n");
    ASSERT_GE(glow, 0);
    std::vector<int> others;
    for (int i = 0; i < 14; i++) {
        const std::string name = "other_" + std::to_string(i);
        others.push_back(bm_load(name.c_str()));
        ASSERT_GE(others.back(), 0);
    }
    ASSERT_GE(create("Fighter"), 0);

    bm_page_in_start();
    ship_page_in();
    const ship_class_info &f = sc("Fighter");
    EXPECT_EQ(f.thruster_flame.first_frame, glow);
    EXPECT_EQ(preload(glow), BM_PRELOAD_TEXTURE);
    for (size_t i = 0; i < others.size(); i++) {
        EXPECT_EQ(preload(others[i]), 0) << "other_" << i;
    }
    bm_page_in_stop();
}

TEST_F(ShipPageIn, SpeciesAnimationsLoadOnceAndAMissingGlowWarns)
{
    read_classes();
    Species[1].thruster_glow_normal.filename[0] = '\0';
    generic_anim_init(&Species[1].thruster_glow_normal, "missing_glow");
    ship_load_thruster_anims();
    const int first = Species[0].thruster_pri_normal.first_frame;
    ASSERT_GE(first, 0);
    EXPECT_EQ(Species[0].thruster_glow_normal.num_frames, 15);
    EXPECT_TRUE(warnings.contains("Couldn't load thruster glow animation 'missing_glow'"));
    EXPECT_EQ(Species[1].thruster_glow_normal.first_frame, -1);

    // A second load (and a page-in) keeps the same bitmaps and warns no more.
    warnings.clear();
    Species[0].thruster_pri_normal.first_frame = -1;
    ship_load_thruster_anims();
    ship_page_in();
    EXPECT_EQ(Species[0].thruster_pri_normal.first_frame, -1);
    EXPECT_FALSE(warnings.contains("Couldn't load thruster glow animation"));
    Species[0].thruster_pri_normal.first_frame = first;
}

// ------------------------------------------------------------ frames

class ThrusterFrames : public ShipPageIn {
protected:
    void SetUp() override
    {
        ShipPageIn::SetUp();
        read_classes();
        objnum = create("Fighter");
        ASSERT_GE(objnum, 0);
        ship_page_in_textures(sc("Fighter").model_num, ship_class_lookup_by_name("Fighter"));
        ship_load_thruster_anims();
    }
    int objnum = -1;
};

TEST_F(ThrusterFrames, FlameAndGlowFollowTheRateOfEachDrive)
{
    const ship_class_info &f = sc("Fighter");
    const species_info &sp = Species[0];
    struct row {
        const char *what;
        uint pflags;
        float forward;
        float rate;
        bool boosted;
    };
    const row rows[] = {
        {"idle", 0, 0.0f, 0.67f, false},
        {"full throttle", 0, 1.0f, 1.34f, false},
        {"afterburner", PF_AFTERBURNER_ON, 0.0f, 1.5f, true},
        {"boost", PF_BOOSTER_ON, 1.0f, 2.5f, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        ship &s = ship_at(objnum);
        object *o = &obj_array[objnum];
        s.thruster_frame = 0.0f;
        s.thruster_glow_frame = 0.0f;
        o->phys_info.flags = r.pflags;
        o->phys_info.forward_thrust = r.forward;
        const generic_anim &flame = r.boosted ? sp.thruster_pri_afterburn : sp.thruster_pri_normal;
        const generic_anim &glow = r.boosted ? f.thruster_flame_afterburner : f.thruster_flame;
        // Ten frames of 0.1 s, checked against the clock each time.
        float t = 0.0f;
        for (int i = 0; i < 10; i++) {
            ship_thruster_anim_frame(&s, o, 0.1f);
            t += 0.1f * r.rate;
            const float flame_t = fmodf(t, 2.0f);
            const float glow_t = fmodf(t, 1.0f);
            EXPECT_NEAR(s.thruster_frame, flame_t, 1e-4f) << i;
            EXPECT_EQ(s.thruster_bitmap, flame.first_frame + (int)(20.0f * s.thruster_frame / 2.0f)) << i;
            EXPECT_EQ(s.thruster_glow_bitmap, glow.first_frame) << i;
            EXPECT_FLOAT_EQ(s.thruster_glow_noise, Flicker_noise[(int)(15.0f * s.thruster_glow_frame)]) << i;
            EXPECT_NEAR(s.thruster_glow_frame, glow_t, 1e-4f) << i;
        }
        EXPECT_EQ(s.thruster_secondary_glow_bitmap, r.boosted ? f.thruster_glow_afterburner.bitmap : f.thruster_glow.bitmap);
        EXPECT_EQ(s.thruster_tertiary_glow_bitmap,
                  r.boosted ? f.thruster_secondary_glow_afterburner.bitmap : f.thruster_secondary_glow.bitmap);
    }
}

TEST_F(ThrusterFrames, LastGlowFrameIsDarkAndLongTimesStartOver)
{
    ship &s = ship_at(objnum);
    object *o = &obj_array[objnum];
    o->phys_info.flags = PF_AFTERBURNER_ON;
    s.thruster_glow_frame = 0.95f;
    ship_thruster_anim_frame(&s, o, 0.0f);
    EXPECT_FLOAT_EQ(s.thruster_glow_noise, 0.0f);  // frame 14 of 15

    // Beyond 100 s the clock starts again at 0 (before wrapping).
    s.thruster_frame = 99.9f;
    s.thruster_glow_frame = 99.9f;
    ship_thruster_anim_frame(&s, o, 0.1f);  // 99.9 + 0.15
    EXPECT_FLOAT_EQ(s.thruster_frame, 0.0f);
    EXPECT_FLOAT_EQ(s.thruster_glow_frame, 0.0f);
    EXPECT_EQ(s.thruster_bitmap, Species[0].thruster_pri_afterburn.first_frame);

    // A negative frame time never takes the clock below 0.
    s.thruster_frame = 0.05f;
    ship_thruster_anim_frame(&s, o, -1.0f);
    EXPECT_FLOAT_EQ(s.thruster_frame, 0.0f);
}

TEST_F(ThrusterFrames, AClassWithoutGlowShowsNoGlowAtFullAlpha)
{
    ship_class_info &f = sc("Fighter");
    generic_anim saved = f.thruster_flame;
    generic_anim_init(&f.thruster_flame, "nothing_here");
    ship_page_in_textures(f.model_num, ship_class_lookup_by_name("Fighter"));
    EXPECT_TRUE(warnings.contains("Couldn't load thruster glow animation 'nothing_here'"));
    ship &s = ship_at(objnum);
    s.thruster_glow_frame = 0.3f;
    ship_thruster_anim_frame(&s, &obj_array[objnum], 0.1f);
    EXPECT_EQ(s.thruster_glow_bitmap, -1);
    EXPECT_FLOAT_EQ(s.thruster_glow_noise, 1.0f);
    EXPECT_FLOAT_EQ(s.thruster_glow_frame, 0.0f);
    EXPECT_GE(s.thruster_bitmap, 0);  // the species flame still runs
    f.thruster_flame = saved;
}

TEST_F(ThrusterFrames, MissilesBurnWithTheirShootersSpeciesFlameAndGlow)
{
    // A missile of a Holmar ship takes that species' normal flame and glow.
    const species_info &sp = Species[0];
    ASSERT_GE(sp.thruster_pri_normal.first_frame, 0);
    ASSERT_GE(sp.thruster_glow_normal.first_frame, 0);
    weapon_instance w;
    memset(&w, 0, sizeof(w));
    w.species = 0;
    w.thruster_bitmap = -1;
    w.thruster_glow_bitmap = -1;
    w.thruster_glow_noise = 1.0f;
    weapon_thruster_anim_frame(&w, &obj_array[objnum], 0.1f);
    EXPECT_GE(w.thruster_bitmap, sp.thruster_pri_normal.first_frame);
    EXPECT_LT(w.thruster_bitmap, sp.thruster_pri_normal.first_frame + sp.thruster_pri_normal.num_frames);
    EXPECT_EQ(w.thruster_glow_bitmap, sp.thruster_glow_normal.first_frame);

    // A missile without a shooter (no species) burns with neither.
    memset(&w, 0, sizeof(w));
    w.species = -1;
    w.thruster_bitmap = 5;
    w.thruster_glow_bitmap = 6;
    w.thruster_frame = 1.0f;
    w.thruster_glow_noise = 0.2f;
    weapon_thruster_anim_frame(&w, &obj_array[objnum], 0.1f);
    EXPECT_EQ(w.thruster_bitmap, -1);
    EXPECT_EQ(w.thruster_glow_bitmap, -1);
    EXPECT_FLOAT_EQ(w.thruster_frame, 0.0f);
    EXPECT_FLOAT_EQ(w.thruster_glow_noise, 1.0f);
}

}  // namespace
