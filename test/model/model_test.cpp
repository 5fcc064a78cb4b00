// The model table: sharing and use counts, model numbers, unloading, the
// post-processing of a load (destroyed versions, live debris, detail
// versions, core radius, subsystem paths, bays) and texture slot marks.
#include "model/model_fixture.h"

#include "bmpman/bmpman.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "ship/ship.h"

#include <unistd.h>

using modeltest::ModelTest;
using modeltest::table_subsystem;

namespace {

// Submodels are numbered in the order written here, and the enum in
// LoadLinksDestroyedVersionsDebrisAndDetailVersions repeats that order, so a submodel added or
// moved here must be matched there. The hull box gives a core radius of 10 / 2 = 5, which the eye
// at distance 7 raises to 7.1. The gun02 pair leaves out its "b" on purpose, and the Fin03 pair
// mixes upper and lower case.
const char POST_PROCESSED_MODEL[] = R"(
submodel hull
  box 10 40 20
end
submodel hull-destroyed parent hull
  box 1 1 1
end
submodel debris-hull01
  box 1 1 1
end
submodel debris-hull02
  box 1 1 1
end
submodel turret01a parent hull
end
submodel turret01b parent hull
end
submodel turret01c parent hull
end
submodel gun02a parent hull
end
submodel gun02c parent hull
end
submodel Fin03A parent hull
end
submodel Fin03b parent hull
end
detail hull
debris debris-hull01 debris-hull02
eye hull at 0 0 7
)";

}  // namespace

// A model number holds its slot as the remainder by MAX_LOADED_MODELS, while the rest of the
// number differs between loads. The test follows one name through sharing, a forced copy, counted
// unloads and the reuse of a slot.
TEST_F(ModelTest, LoadingANameTwiceSharesTheModel)
{
    add_bytes("Fighter01.tof", modeltest::minimal_model());
    int a = load("Fighter01.tof");
    ASSERT_GE(a, 0);
    // SetUp empties the table, so the first load lands in slot 0.
    EXPECT_EQ(a % MAX_LOADED_MODELS, 0);
    EXPECT_EQ(load("fighter01.tof"), a);
    EXPECT_EQ(load("FIGHTER01.TOF"), a);
    // Each of the three loads counts as a use, whatever the case of the name.
    EXPECT_EQ(model_get_polymodel(a)->use_count, 3);

    // A copy of its own in the next slot, with another number.
    int b = load("fighter01.tof", 0, nullptr, 1, 1);
    ASSERT_GE(b, 0);
    EXPECT_NE(b, a);
    EXPECT_EQ(b % MAX_LOADED_MODELS, 1);
    // The forced copy starts its own count and leaves that of the first model at 3.
    EXPECT_EQ(model_get_polymodel(b)->use_count, 1);
    EXPECT_EQ(model_get_polymodel(a)->use_count, 3);

    // Giving uses back: the model stays while uses remain.
    model_unload(a);
    EXPECT_EQ(model_get_polymodel(a)->use_count, 2);
    EXPECT_TRUE(model_slot_in_use(0));
    model_unload(a);
    model_unload(a);
    EXPECT_FALSE(model_slot_in_use(0));
    // The old number still yields a record after the slot is freed, so a non-null pointer does not
    // prove that a model is loaded; the null submodel array and model_slot_in_use show that it is
    // gone.
    EXPECT_EQ(model_get_polymodel(a)->submodels, nullptr);

    // The copy answers to the name too until it goes.
    EXPECT_EQ(load("fighter01.tof"), b);
    // The copy has two uses by now, its own load and the shared one just above. The second
    // argument 1 frees it in one call despite them.
    model_unload(b, 1);
    EXPECT_FALSE(model_slot_in_use(1));

    // A new load into the freed slot gets a new number; the old number no
    // longer reaches it.
    int c = load("fighter01.tof");
    EXPECT_EQ(c % MAX_LOADED_MODELS, 0);
    EXPECT_NE(c, a);
    // Number a leads to slot 0 too, but the full number no longer matches the model there. Even a
    // forced unload must leave c and its count alone, or a stale number could free another user's
    // model.
    model_unload(a, 1);
    EXPECT_TRUE(model_slot_in_use(0));
    EXPECT_EQ(model_get_polymodel(c)->use_count, 1);
    model_unload(-1);
    model_unload(c, 1);
    EXPECT_FALSE(model_slot_in_use(0));
    EXPECT_EQ(model_get_polymodel(-1), nullptr);
}

// Uses go 2, 0, 1 for the kept model and 1, 0 for the dropped one. Level start only zeroes the
// counts, the loads that follow raise them again, and what is still at zero when
// model_unload_unused runs is freed. Running it before the new level's loads would free every
// model whose count was just cleared.
TEST_F(ModelTest, LevelStartClearsUsesAndUnusedModelsAreFreed)
{
    add_bytes("kept.tof", modeltest::minimal_model());
    add_bytes("dropped.tof", modeltest::minimal_model());
    int kept = load("kept.tof");
    load("kept.tof");
    int dropped = load("dropped.tof");
    ASSERT_GE(kept, 0);
    ASSERT_GE(dropped, 0);

    model_level_init();
    EXPECT_EQ(model_get_polymodel(kept)->use_count, 0);
    EXPECT_EQ(model_get_polymodel(dropped)->use_count, 0);
    // The model stayed in memory through level start, so its name finds it again under the same
    // number.
    EXPECT_EQ(load("kept.tof"), kept);
    EXPECT_EQ(model_get_polymodel(kept)->use_count, 1);

    model_unload_unused();
    EXPECT_TRUE(model_slot_in_use(kept % MAX_LOADED_MODELS));
    EXPECT_FALSE(model_slot_in_use(dropped % MAX_LOADED_MODELS));
    EXPECT_EQ(model_get_polymodel(kept)->use_count, 1);

    // Unlike model_unload_unused, this frees the model although it has a use left.
    model_unload_all();
    EXPECT_FALSE(model_slot_in_use(kept % MAX_LOADED_MODELS));
}

// The three classes hold the number as own model only, as target model only, and as both. Each
// matching field must turn to -1 and each field with the other model's number must stay.
TEST_F(ModelTest, UnloadingForgetsTheModelInShipClasses)
{
    add_bytes("ship.tof", modeltest::minimal_model());
    add_bytes("other.tof", modeltest::minimal_model());
    int n = load("ship.tof");
    int other = load("other.tof");
    int saved_count = Num_ship_classes;
    ship_class_info saved[3];
    // The ship class table is global, so its first three records and the class count are copied
    // out here and put back at the end; other tests would otherwise see these made-up numbers.
    memcpy(saved, Ship_classes, sizeof(saved));
    Num_ship_classes = 3;
    Ship_classes[0].model_num = n;
    Ship_classes[0].target_model_num = other;
    Ship_classes[1].model_num = other;
    Ship_classes[1].target_model_num = n;
    Ship_classes[2].model_num = n;
    Ship_classes[2].target_model_num = n;

    // The model was loaded once, so this single unload takes its count to zero and really frees
    // it; with a use left the model would stay loaded.
    model_unload(n);
    EXPECT_EQ(Ship_classes[0].model_num, -1);
    EXPECT_EQ(Ship_classes[0].target_model_num, other);
    EXPECT_EQ(Ship_classes[1].model_num, other);
    EXPECT_EQ(Ship_classes[1].target_model_num, -1);
    EXPECT_EQ(Ship_classes[2].model_num, -1);
    EXPECT_EQ(Ship_classes[2].target_model_num, -1);

    memcpy(Ship_classes, saved, sizeof(saved));
    Num_ship_classes = saved_count;
}

TEST_F(ModelTest, AHundredAndTwentyNinthModelIsFatal)
{
    // The bound is inclusive: files m0 to m128 are written, one more than the table holds.
    for (int i = 0; i <= MAX_LOADED_MODELS; i++) {
        add_bytes("m" + std::to_string(i) + ".tof", modeltest::minimal_model());
    }
    // The child calls model_load directly and not through load(), so the file layer has to be
    // restarted over the new files before the child runs.
    refresh();
    // The exit codes name the step reached: 3 for a load that failed while filling the table, 4
    // for a loaded name not found, 5 if the load beyond the limit returned. The expected 1 comes
    // with the fatal error, and its text is checked as well because a status alone says little.
    auto r = testutil::run_in_child([] {
        for (int i = 0; i < MAX_LOADED_MODELS; i++) {
            if (model_load(("m" + std::to_string(i) + ".tof").c_str(), 0, nullptr) < 0) {
                exit(3);
            }
        }
        // Names already loaded are still found with the table full.
        if (model_load("m5.tof", 0, nullptr) < 0) {
            exit(4);
        }
        model_load("m128.tof", 0, nullptr);
        exit(5);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Too many models"), std::string::npos) << r.err;
}

TEST_F(ModelTest, RadiusQueries)
{
    // The header radius 12 and the submodel radii 3 and 1.5 are independent values, so a query
    // that reads the wrong one shows up. The core radius comes from the box instead: half of 2 is
    // 1.
    add_tof("r.tof", "radius 12\nsubmodel hull\n  radius 3\n  box 2 2 2\nend\nsubmodel arm parent hull\n  radius 1.5\nend\n");
    int n = load("r.tof");
    ASSERT_GE(n, 0);
    EXPECT_FLOAT_EQ(model_get_radius(n), 12.0f);
    EXPECT_FLOAT_EQ(model_get_core_radius(n), 1.0f);
    EXPECT_FLOAT_EQ(model_get_submodel_radius(n, 0), 3.0f);
    EXPECT_FLOAT_EQ(model_get_submodel_radius(n, 1), 1.5f);
    // Index 2 is one past the last submodel and -1 lies below the first; both give 0 rather than
    // reading outside the array.
    EXPECT_FLOAT_EQ(model_get_submodel_radius(n, 2), 0.0f);
    EXPECT_FLOAT_EQ(model_get_submodel_radius(n, -1), 0.0f);
    EXPECT_FLOAT_EQ(model_get_radius(-1), 0.0f);
}

TEST_F(ModelTest, LoadLinksDestroyedVersionsDebrisAndDetailVersions)
{
    add_tof("post.tof", POST_PROCESSED_MODEL);
    int n = load("post.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    const submodel_info *sm = pm->submodels;
    // Indices into the submodel array, in the order of POST_PROCESSED_MODEL.
    enum { HULL, HULL_DESTROYED, DEBRIS1, DEBRIS2, T1A, T1B, T1C, G2A, G2C, F3A, F3B };

    // The name plus "-destroyed" ties the pair together, and the link is kept in both directions.
    // The ends that have no partner hold -1.
    EXPECT_EQ(sm[HULL].destroyed_version, HULL_DESTROYED);
    EXPECT_EQ(sm[HULL_DESTROYED].intact_version, HULL);
    EXPECT_EQ(sm[HULL].intact_version, -1);
    EXPECT_EQ(sm[HULL_DESTROYED].destroyed_version, -1);
    // The destroyed version starts hidden although the header's debris list does not name it.
    EXPECT_EQ(sm[HULL_DESTROYED].blown_off_at_start, 1);

    ASSERT_EQ(sm[HULL].live_debris_count, 2);
    EXPECT_EQ(sm[HULL].live_debris[0], DEBRIS1);
    EXPECT_EQ(sm[HULL].live_debris[1], DEBRIS2);
    EXPECT_EQ(sm[DEBRIS1].is_live_debris, 1);
    EXPECT_EQ(sm[DEBRIS2].is_live_debris, 1);
    EXPECT_EQ(sm[HULL].is_live_debris, 0);
    EXPECT_EQ(sm[DEBRIS1].blown_off_at_start, 1);  // listed as debris in the header
    EXPECT_EQ(sm[HULL].blown_off_at_start, 0);

    // The "a" submodel alone carries the list, in letter order; "b" and "c" have no lists of their
    // own.
    ASSERT_EQ(sm[T1A].detail_count, 2);
    EXPECT_EQ(sm[T1A].details[0], T1B);
    EXPECT_EQ(sm[T1A].details[1], T1C);
    EXPECT_EQ(sm[T1B].detail_count, 0);
    EXPECT_EQ(sm[G2A].detail_count, 0);  // "b" missing: no detail versions at all
    ASSERT_EQ(sm[F3A].detail_count, 1);  // letters compared without case
    EXPECT_EQ(sm[F3A].details[0], F3B);

    // Core radius: half the smallest extent (10), raised by the eye at 7.
    EXPECT_NEAR(pm->core_radius, 7.1f, 1e-5);
}

// The smallest extent lies on x, y and z in turn, so leaving any axis out of the comparison would
// break one of the three. In the third model the eye is 2 from the centre, less than 5, and
// changes nothing.
TEST_F(ModelTest, CoreRadiusIsHalfTheSmallestExtent)
{
    add_tof("a.tof", "submodel hull\n  box 10 40 20\nend\n");
    add_tof("b.tof", "submodel hull\n  box 40 10 20\nend\n");
    add_tof("c.tof", "submodel hull\n  box 40 20 10\nend\neye hull at 0 0 2\n");
    EXPECT_FLOAT_EQ(model_get_core_radius(load("a.tof")), 5.0f);
    EXPECT_FLOAT_EQ(model_get_core_radius(load("b.tof")), 5.0f);
    EXPECT_FLOAT_EQ(model_get_core_radius(load("c.tof")), 5.0f);  // an eye well inside keeps it
}

TEST_F(ModelTest, SubsystemsFindTheirPathsAndShortPathsAreMovedOut)
{
    add_tof("paths.tof", R"(
submodel hull
end
submodel turret01 parent hull
  properties "$special=subsystem"
end
special $engine01 at 0 0 -5 properties "$special=subsystem"
path $hullpath parent $hull
  point 0 0 0
end
path $turret01path parent $turret01
  point 0 100 0
  point 0 0 0
end
path $engine parent $engine01
  point 0 0 -600
  point 0 0 0
end
)");
    // table_subsystem zeroes the record and sets subobj_num to -1, so the -2 and the path numbers
    // checked below were written by the load.
    model_subsystem_info subs[3] = {table_subsystem("turret01"), table_subsystem("engines01"),
                                    table_subsystem("engine01")};
    int n = load("paths.tof", 3, subs);
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    // Paths count from 0 in file order: $hullpath is 0, $turret01path is 1 and $engine is 2.
    EXPECT_EQ(subs[0].path_index, 1);
    // The turret path is only 100 long, so its outer point moves along the same line to 500 while
    // the inner end stays. The engine path is 600 long already and keeps its points.
    EXPECT_VEC_NEAR(pm->paths[1].points[0].position, 0, 500, 0);
    EXPECT_VEC_NEAR(pm->paths[1].points[1].position, 0, 0, 0);
    EXPECT_EQ(subs[1].path_index, -2);  // "engines01" is no plural of "engine01"
    // The engine is a special point and not a submodel, so it has no submodel number even though
    // its path is found.
    EXPECT_EQ(subs[2].subobj_num, -1);
    EXPECT_EQ(subs[2].path_index, 2);  // a special point matches by name
    EXPECT_VEC_NEAR(pm->paths[2].points[0].position, 0, 0, -600);
}

TEST_F(ModelTest, BayPathsAreListedByNumber)
{
    // The bays stand out of order with another path between them: $bay02 is path 0, "other" path
    // 1, $Bay01 path 2 and $bay11 path 3. The list is sorted by the number in the name, giving 2
    // then 0, and $bay11 is not counted.
    add_tof("bays.tof", "submodel hull\nend\n"
                        "path $bay02\n  point 0 0 0\nend\npath other\n  point 0 0 0\nend\n"
                        "path $Bay01\n  point 0 0 0\nend\npath $bay11\n  point 0 0 0\nend\n");
    add_tof("gap.tof", "submodel hull\nend\npath $bay01\n  point 0 0 0\nend\npath $bay03\n  point 0 0 0\nend\n");
    int n = load("bays.tof");
    const loaded_model *pm = model_get_polymodel(n);
    ASSERT_NE(pm->bay_list, nullptr);
    EXPECT_EQ(pm->bay_list->count, 2);
    EXPECT_EQ(pm->bay_list->paths[0], 2);
    EXPECT_EQ(pm->bay_list->paths[1], 0);
    for (int i = 2; i < MAX_MODEL_BAYS; i++) {
        EXPECT_EQ(pm->bay_list->paths[i], -1);
    }
    // The result is the place in the bay list and not the path index: $BAY01 gives 0 although it
    // is path 2.
    EXPECT_EQ(model_find_bay_path_by_name(n, "$BAY01"), 0);
    EXPECT_EQ(model_find_bay_path_by_name(n, "$bay02"), 1);
    EXPECT_EQ(model_find_bay_path_by_name(n, "other"), -1);

    int g = load("gap.tof");
    pm = model_get_polymodel(g);
    EXPECT_EQ(pm->bay_list->count, 2);
    // The place in the list comes from the number in the name, so bay 3 goes to entry 2, which
    // holds path index 1.
    EXPECT_EQ(pm->bay_list->paths[2], 1);
    EXPECT_EQ(model_find_bay_path_by_name(g, "$bay01"), 0);
    EXPECT_EQ(model_find_bay_path_by_name(g, "$bay03"), -1);  // only bays 1 and 2 are looked at
    EXPECT_EQ(model_find_bay_path_by_name(-1, "$bay01"), -1);
}

TEST_F(ModelTest, TextureNamesMarkTheSlot)
{
    // Expected marks for each name. "-trans" and "-amb" set a mark, but "-transpo" does not count
    // as "-trans". A shockwave is transparent without any suffix, while the invisible and warpmap
    // names stay unmarked in spite of theirs.
    struct {
        const char *name;
        int transparent;
        int ambient;
    } cases[] = {
        {"glass-trans", 1, 0}, {"shield-transpo", 0, 0}, {"engine-amb", 0, 1}, {"Shockwave01", 1, 0},
        {"hull01", 0, 0},      {"thruster01", 0, 0},     {"Invisible-trans", 0, 0}, {"warpmap-amb", 0, 0},
    };
    std::string desc = "submodel hull\nend\n";
    // Texture lines become slots in the same order, so slot i answers to cases[i]. The literal 8
    // in the checks below has to follow the size of the table.
    for (const auto &c : cases) {
        desc += std::string("texture ") + c.name + "\n";
    }
    add_tof("tex.tof", desc);
    int n = load("tex.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    ASSERT_EQ(pm->texture_count, 8);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pm->textures[i].transparent, cases[i].transparent) << cases[i].name;
        EXPECT_EQ(pm->textures[i].ambient, cases[i].ambient) << cases[i].name;
        // SetUp turned glow and shine maps off, so both handles stay at -1.
        EXPECT_EQ(pm->textures[i].glow.loaded_handle, -1);
        EXPECT_EQ(pm->textures[i].shine.loaded_handle, -1);
    }
}

TEST_F(ModelTest, SubsystemBindingsAreCopiedByName)
{
    model_subsystem_info source[3] = {table_subsystem("turret01"), table_subsystem("engine"),
                                      table_subsystem("unbound")};
    // The values differ from field to field, so a field that is skipped or copied into the wrong
    // place is noticed.
    source[0].flags = MSS_ROTATES | MSS_CREWSPOT;
    source[0].subobj_num = 4;
    source[0].model_num = 300;
    source[0].type = SUBSYSTEM_TURRET;
    source[0].position = {1, 2, 3};
    source[0].radius = 5;
    source[0].turn_rate = 0.5f;
    source[0].turret_barrel_submodel = 6;
    engine_strlcpy(source[0].name, "Gun", sizeof(source[0].name));
    source[0].turret_fov = 0.25f;
    source[0].turret_firing_point_count = 2;
    source[0].turret_firing_points[1] = {7, 8, 9};
    source[0].turret_normal = {0, 1, 0};
    engine_strlcpy(source[0].crewspot, "seat", sizeof(source[0].crewspot));
    source[1].type = SUBSYSTEM_ENGINE;
    source[1].model_num = 300;
    // An engine has no use for a turret field. It is set here so that copying it by mistake would
    // show as 0.75 instead of the 0 expected below.
    source[1].turret_fov = 0.75f;

    // The destination is in another order and names the engine in plural.
    model_subsystem_info dest[3] = {table_subsystem("engines"), table_subsystem("turret01"),
                                    table_subsystem("other")};
    model_copy_subsystem_bindings(3, dest, source);
    EXPECT_EQ(dest[1].subobj_num, 4);
    EXPECT_EQ(dest[1].model_num, 300);
    EXPECT_EQ(dest[1].flags, MSS_ROTATES | MSS_CREWSPOT);
    EXPECT_VEC_NEAR(dest[1].position, 1, 2, 3);
    EXPECT_FLOAT_EQ(dest[1].radius, 5);
    EXPECT_FLOAT_EQ(dest[1].turn_rate, 0.5f);
    EXPECT_EQ(dest[1].turret_barrel_submodel, 6);
    EXPECT_STREQ(dest[1].name, "Gun");
    EXPECT_FLOAT_EQ(dest[1].turret_fov, 0.25f);
    EXPECT_EQ(dest[1].turret_firing_point_count, 2);
    EXPECT_VEC_NEAR(dest[1].turret_firing_points[1], 7, 8, 9);
    EXPECT_VEC_NEAR(dest[1].turret_normal, 0, 1, 0);
    EXPECT_STREQ(dest[1].crewspot, "seat");
    EXPECT_EQ(dest[0].type, SUBSYSTEM_ENGINE);
    EXPECT_EQ(dest[0].model_num, 300);
    EXPECT_FLOAT_EQ(dest[0].turret_fov, 0.0f);  // turret fields only for turrets
    // "other" matches no source name, so it keeps the -1 from table_subsystem.
    EXPECT_EQ(dest[2].model_num, -1);
}

TEST_F(ModelTest, LoadsWithoutTheHardwarePath)
{
    // The switch has to be set before the load, since that is when vertex buffers would be made;
    // TearDown puts it back. The unload at the end shows that a model without buffers can be freed
    // too.
    Cmdline_nohtl = 1;
    add_tof("plain.tof", POST_PROCESSED_MODEL);
    int n = load("plain.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    for (int i = 0; i < pm->submodel_count; i++) {
        EXPECT_EQ(pm->submodels[i].vertex_buffer, -1);
        EXPECT_EQ(pm->submodels[i].buffer_count, 0);
    }
    model_unload(n);
    EXPECT_FALSE(model_slot_in_use(n % MAX_LOADED_MODELS));
}

namespace {

// Runs ImageMagick's convert and fails the test when it reports an error. ASSERT_EQ returns from
// this function only, which is why the function is void.
void convert_image(const std::vector<std::string> &args)
{
    const std::string program = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
    auto r = testutil::run_program(program, args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace

TEST_F(ModelTest, TexturesLoadWithTheirMapsAndTakeReplacements)
{
    const std::string maps = game() + "/data/maps/";
    std::filesystem::create_directories(maps);
    // Only hull01 gets glow and shine maps. newhull has neither, so that the replacement further
    // down has to drop the old ones.
    for (const char *name : {"hull01", "hull01-glow", "hull01-shine", "glass-trans", "newhull"}) {
        convert_image({"-size", "8x8", "xc:rgb(200,40,40)", maps + name + ".tga"});
    }
    std::vector<std::string> ani = {"-o", game() + "/data/maps/panel.ani", "--fps", "8"};
    // Four frames at 8 frames per second give the total time of 0.5 s checked below.
    for (int i = 0; i < 4; i++) {
        std::string frame = scratch_.file("f" + std::to_string(i) + ".ppm");
        convert_image({"-size", "8x8", "xc:rgb(" + std::to_string(i * 60) + ",10,10)", "-depth", "8", frame});
        ani.push_back(frame);
    }
    auto made = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/anigen", ani);
    ASSERT_EQ(made.exit_status, 0) << made.err;
    add_tof("tex.tof", "texture Hull01\ntexture panel\ntexture missing01\ntexture glass-trans\nsubmodel hull\nend\n");
    // load() would do this too, but the file layer is to run before bm_init. After this call
    // dirty_ is clear, so the loads below do not restart the file layer under the bitmap manager.
    refresh();
    bm_init();
    Cmdline_jpgtga = 1;  // 24-bit TGA files
    Cmdline_glow = 1;
    Cmdline_spec = 1;

    int n = load("tex.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    // This pointer is read again after the replacement and the reset, so both have to change the
    // slots in place.
    const model_texture_slot *t = pm->textures;
    ASSERT_GE(t[0].base.loaded_handle, 0);
    EXPECT_EQ(t[0].base.current_handle, t[0].base.loaded_handle);
    EXPECT_EQ(t[0].base.animated, 0);
    EXPECT_EQ(t[0].base.frame_count, 1);
    char file[64];
    bm_get_filename(t[0].base.loaded_handle, file);
    EXPECT_STREQ(file, "hull01.tga");  // names are lower-cased
    ASSERT_GE(t[0].glow.loaded_handle, 0);
    bm_get_filename(t[0].glow.loaded_handle, file);
    EXPECT_STREQ(file, "hull01-glow.tga");
    ASSERT_GE(t[0].shine.loaded_handle, 0);
    bm_get_filename(t[0].shine.loaded_handle, file);
    EXPECT_STREQ(file, "hull01-shine.tga");

    ASSERT_GE(t[1].base.loaded_handle, 0);
    EXPECT_EQ(t[1].base.animated, 1);
    EXPECT_EQ(t[1].base.frame_count, 4);
    EXPECT_FLOAT_EQ(t[1].base.total_time, 0.5f);
    EXPECT_EQ(t[1].glow.loaded_handle, -1);

    EXPECT_EQ(t[2].base.loaded_handle, -1);  // missing: the model loads without it
    EXPECT_EQ(t[2].glow.loaded_handle, -1);
    EXPECT_GE(t[3].base.loaded_handle, 0);
    EXPECT_EQ(t[3].transparent, 1);

    // A standalone server loads no glow or shine maps.
    game_mode |= GM_STANDALONE_SERVER;
    // The last argument asks for a separate copy. Sharing by name would return the first model,
    // whose glow and shine maps are loaded already.
    int plain = load("tex.tof", 0, nullptr, 1, 1);
    // TearDown does not restore game_mode, so the bit is set for this one load only.
    game_mode &= ~GM_STANDALONE_SERVER;
    ASSERT_GE(plain, 0);
    EXPECT_GE(model_get_polymodel(plain)->textures[0].base.loaded_handle, 0);
    EXPECT_EQ(model_get_polymodel(plain)->textures[0].glow.loaded_handle, -1);
    EXPECT_EQ(model_get_polymodel(plain)->textures[0].shine.loaded_handle, -1);

    // The mission's replacements for one ship: matched by the loaded file
    // name without extension, whatever its case; the ship name exactly.
    int saved_count = Num_parse_objects;
    parse_object saved = Parse_objects[0];
    memset(&Parse_objects[0], 0, sizeof(Parse_objects[0]));
    engine_strlcpy(Parse_objects[0].name, "Alpha 1", sizeof(Parse_objects[0].name));
    // The first pair names a texture that the model lacks, so the search has to go on to the
    // second.
    Parse_objects[0].texture_replace_count = 2;
    engine_strlcpy(Parse_objects[0].texture_replacements[0].old_texture, "nothing", 128);
    engine_strlcpy(Parse_objects[0].texture_replacements[0].new_texture, "glass-trans", 128);
    engine_strlcpy(Parse_objects[0].texture_replacements[1].old_texture, "HULL01", 128);
    engine_strlcpy(Parse_objects[0].texture_replacements[1].new_texture, "NewHull", 128);
    Num_parse_objects = 1;

    int hull_handle = t[0].base.loaded_handle;
    model_apply_texture_replacements(n, "alpha 1");
    EXPECT_EQ(t[0].base.loaded_handle, hull_handle);
    model_apply_texture_replacements(n, "Alpha 1");
    ASSERT_GE(t[0].base.loaded_handle, 0);
    EXPECT_NE(t[0].base.loaded_handle, hull_handle);
    bm_get_filename(t[0].base.loaded_handle, file);
    EXPECT_STREQ(file, "newhull.tga");
    EXPECT_EQ(t[0].glow.loaded_handle, -1);  // no "newhull-glow"
    EXPECT_GE(t[3].base.loaded_handle, 0);   // untouched
    EXPECT_EQ(t[3].transparent, 1);

    // A reset gives every map its loaded bitmap back.
    pm->textures[0].base.current_handle = t[3].base.loaded_handle;
    // The line above pointed the hull slot at the bitmap of glass-trans; the reset brings back the
    // loaded handle, which is newhull's by now.
    model_reset_instance(n);
    EXPECT_EQ(t[0].base.current_handle, t[0].base.loaded_handle);

    Parse_objects[0] = saved;
    Num_parse_objects = saved_count;
}
