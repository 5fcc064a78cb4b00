// The ships and weapons of the bundled data set, read as start-up reads them:
// the tables load without a developer warning, every class's model loads
// with what the class needs of it, and every image the species and the ship
// code name is there.
#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "bmpman/bmpman.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/generic.h"
#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"
#include "iff_defs/iff_defs.h"
#include "model/model.h"
#include "ship/armor.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "species_defs/species_defs.h"
#include "weapon/muzzleflash.h"
#include "weapon/weapon.h"
#include "bundled_data.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The start-up order of the tables the ship classes depend on.
void read_ship_tables()
{
    ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
    bm_init();
    iff_init();
    species_init();
    gamesnd_parse_soundstbl();
    model_init();
    mflash_init();
    armor_init();
    weapon_init();
    ai_init();
    ai_profiles_init();
    ship_init_tables();
}

const ship_class_info *ship_class(const char *name)
{
    const int index = ship_class_lookup_by_name(name);
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? &Ship_classes[index] : nullptr;
}

const weapon_class_info *weapon_class(const char *name)
{
    const int index = weapon_class_lookup_by_name(name);
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? &Weapon_classes[index] : nullptr;
}

// The class's subsystem definition of that name (as the table names it), or
// null.
const model_subsystem_info *subsystem(const ship_class_info &sc, const char *name)
{
    for (int i = 0; i < sc.subsystem_count; i++) {
        if (!strcasecmp(sc.subsystems[i].subobj_name, name)) {
            return &sc.subsystems[i];
        }
    }
    return nullptr;
}

// Loads the class's model with its subsystem definitions, as a ship of the
// class is created.
const loaded_model *load_class_model(ship_class_info &sc)
{
    const int model = model_load(sc.model_file, sc.subsystem_count, sc.subsystems, 1);
    EXPECT_GE(model, 0) << sc.model_file;
    return model >= 0 ? model_get_polymodel(model) : nullptr;
}

// Subsystem types (the model's numbering) by the names our models use.
struct NamedSubsystem {
    const char *name;
    int type;
};

// The vertices and their normals of a submodel's data block, read from its
// vertex definitions (the first chunk of a block that holds polygons).
struct SubmodelPoints {
    std::vector<vec3d> positions;
    std::vector<vec3d> normals;
};

SubmodelPoints submodel_points(const submodel_info &sm)
{
    SubmodelPoints out;
    if (!sm.data || sm.data_size < 20) {
        return out;
    }
    auto i32 = [&](int at) {
        int32_t v;
        memcpy(&v, sm.data + at, 4);
        return v;
    };
    auto vec = [&](int at) {
        vec3d v;
        memcpy(&v.x, sm.data + at, 4);
        memcpy(&v.y, sm.data + at + 4, 4);
        memcpy(&v.z, sm.data + at + 8, 4);
        return v;
    };
    if (i32(0) != 1) {
        return out;
    }
    const int size = i32(4), count = i32(8), offset = i32(16);
    if (size > sm.data_size || count < 0 || 20 + count > size) {
        return out;
    }
    int at = offset;
    for (int v = 0; v < count && at + 12 <= size; v++) {
        out.positions.push_back(vec(at));
        at += 12;
        for (int n = 0; n < sm.data[20 + v] && at + 12 <= size; n++) {
            out.normals.push_back(vec(at));
            at += 12;
        }
    }
    return out;
}

// Normals that differ by more than a hair, counted once.
size_t distinct_directions(const std::vector<vec3d> &normals)
{
    std::set<std::tuple<int, int, int>> seen;
    for (const vec3d &n : normals) {
        seen.insert({(int)lroundf(n.x * 200), (int)lroundf(n.y * 200), (int)lroundf(n.z * 200)});
    }
    return seen.size();
}

}  // namespace

// Every table of the ship chain reads without a warning, and the classes and
// weapons cover the roles the game needs: a fighter, a bomber and a capital
// ship for each side, a support ship, a freighter, a depot and a cargo
// container; a laser, a ballistic
// gun, a turret laser, a heat-seeking and an aspect-seeking missile, a
// dumbfire rocket and a countermeasure.
TEST(BundledShips, TablesLoadWithoutWarningsAndCoverEveryRole)
{
    dataset::with_files([] {
        testutil::WarningRecorder warnings;
        read_ship_tables();
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();

        EXPECT_EQ(Num_ship_classes, 10);
        const ship_class_info *kestrel = ship_class("Kestrel");
        const ship_class_info *heron = ship_class("Heron");
        ASSERT_TRUE(kestrel && heron);
        EXPECT_TRUE(kestrel->flags & SCF_FIGHTER);
        EXPECT_TRUE(heron->flags & SCF_FIGHTER);
        // The two fighters belong to species of opposite sides.
        ASSERT_GE(kestrel->species, 0);
        ASSERT_GE(heron->species, 0);
        const int kestrel_side = Species[(size_t)kestrel->species].default_iff;
        const int heron_side = Species[(size_t)heron->species].default_iff;
        EXPECT_STREQ(Iff_list[kestrel_side].iff_name, "Friendly");
        EXPECT_STREQ(Iff_list[heron_side].iff_name, "Hostile");
        EXPECT_STREQ(Default_player_ship, "Kestrel");

        struct Role {
            const char *name;
            uint flag;
        };
        for (const Role &r : {Role{"Mallard", SCF_BOMBER}, Role{"Bittern", SCF_BOMBER}, Role{"Ferry", SCF_SUPPORT},
                              Role{"Bastion", SCF_CAPITAL}, Role{"Anvil", SCF_CAPITAL}, Role{"Wayfarer", SCF_FREIGHTER},
                              Role{"Holdfast", SCF_FREIGHTER}, Role{"Coffer", SCF_CARGO}}) {
            const ship_class_info *sc = ship_class(r.name);
            ASSERT_NE(sc, nullptr);
            EXPECT_TRUE(sc->flags & r.flag) << r.name;
            EXPECT_GE(sc->ship_type, 0) << r.name;
        }
        // The capital ship breaks apart when it dies, with shockwaves along
        // its length.
        EXPECT_EQ(ship_class("Bastion")->explosion_propagates, 1);
        EXPECT_EQ(ship_class("Bastion")->shockwave_count, 3);

        // Every class names an armour type and an AI class that exist, and
        // its species has every image the ship code asks for.
        for (int i = 0; i < Num_ship_classes; i++) {
            const ship_class_info &sc = Ship_classes[i];
            EXPECT_GE(sc.armor_type, 0) << sc.name;
            EXPECT_GE(sc.ai_class, 0) << sc.name;
            EXPECT_GE(sc.species, 0) << sc.name;
            EXPECT_GT(sc.max_hull_strength, 0.0f) << sc.name;
        }

        EXPECT_EQ(Num_weapon_types, 15);
        const weapon_class_info *laser = weapon_class("Red Laser");
        const weapon_class_info *gun = weapon_class("Rail Gun");
        const weapon_class_info *turret = weapon_class("Turret Laser");
        const weapon_class_info *heat = weapon_class("Hornet Missile");
        const weapon_class_info *aspect = weapon_class("Lance Missile");
        const weapon_class_info *rocket = weapon_class("Dart Rocket");
        const weapon_class_info *flare = weapon_class("Flare");
        ASSERT_TRUE(laser && gun && turret && heat && aspect && rocket && flare);
        EXPECT_EQ(laser->subtype, WEAPON_SUBTYPE_PRIMARY);
        EXPECT_FALSE(laser->flags2 & WCF2_BALLISTIC);
        EXPECT_TRUE(gun->flags2 & WCF2_BALLISTIC);
        EXPECT_EQ(turret->subtype, WEAPON_SUBTYPE_PRIMARY);
        EXPECT_FALSE(turret->flags & WCF_PLAYER_ALLOWED) << "turret weapons stay out of the loadout";
        EXPECT_EQ(heat->subtype, WEAPON_SUBTYPE_SECONDARY);
        EXPECT_EQ(heat->flags & (WCF_HOMING | WCF_HOMING_HEAT | WCF_HOMING_ASPECT), (uint)(WCF_HOMING | WCF_HOMING_HEAT));
        EXPECT_EQ(aspect->flags & (WCF_HOMING | WCF_HOMING_HEAT | WCF_HOMING_ASPECT),
                  (uint)(WCF_HOMING | WCF_HOMING_ASPECT));
        EXPECT_EQ(rocket->subtype, WEAPON_SUBTYPE_SECONDARY);
        EXPECT_EQ(rocket->flags & (WCF_HOMING | WCF_HOMING_HEAT | WCF_HOMING_ASPECT), 0u);
        EXPECT_TRUE(flare->flags & WCF_COUNTERMEASURE);
        EXPECT_EQ(Default_countermeasure_class, weapon_class_lookup_by_name("Flare"));

        // Every weapon that deals damage names a damage type that every
        // armour of a ship hull has a rule for.
        for (int w = 0; w < Num_weapon_types; w++) {
            const weapon_class_info &wi = Weapon_classes[w];
            if (wi.flags & WCF_COUNTERMEASURE) {
                continue;
            }
            ASSERT_GE(wi.damage_type, 0) << wi.name;
            for (const char *armor : {"Fighter Plating", "Bomber Plating", "Capital Armor"}) {
                bool ruled = false;
                for (const ArmorType &a : Armor_types) {
                    if (!strcmp(a.name, armor)) {
                        for (const ArmorDamageType &rule : a.damage_types) {
                            ruled = ruled || rule.damage_type_idx == wi.damage_type;
                        }
                    }
                }
                EXPECT_TRUE(ruled) << armor << " has no rule for the damage of " << wi.name;
            }
        }
    });
}

// The images named by the species and the one the ship code loads by its
// fixed name all load.
TEST(BundledShips, SpeciesAndCloakImagesLoad)
{
    dataset::with_files([] {
        testutil::WarningRecorder warnings;
        read_ship_tables();
        EXPECT_GE(Ship_cloakmap_bitmap, 0) << "cloakmap";
        ASSERT_EQ(Species.size(), 3u);
        std::set<std::string> flames;
        for (species_info &sp : Species) {
            SCOPED_TRACE(sp.species_name);
            for (generic_anim *anim : {&sp.thruster_pri_normal, &sp.thruster_pri_afterburn, &sp.shield_hit_ani}) {
                ASSERT_EQ(generic_anim_load(anim), 0) << anim->filename;
                EXPECT_GE(anim->num_frames, 2) << anim->filename;
            }
            flames.insert(sp.thruster_pri_normal.filename);
            for (generic_anim *glow : {&sp.thruster_glow_normal, &sp.thruster_glow_afterburn}) {
                EXPECT_GE(bm_load(glow->filename), 0) << glow->filename;
            }
            EXPECT_EQ(generic_bitmap_load(&sp.debris_texture), 0) << sp.debris_texture.filename;
        }
        EXPECT_EQ(flames.size(), 3u) << "each species has flames of its own";
        // A class takes its species' looks: its engine glow animation is the
        // species' glow, a still image that flickers; secondary glows, where
        // named, load as still images too.
        for (int i = 0; i < Num_ship_classes; i++) {
            ship_class_info &sc = Ship_classes[i];
            EXPECT_GE(bm_load(sc.thruster_flame.filename), 0) << sc.name;
            EXPECT_GE(bm_load(sc.thruster_flame_afterburner.filename), 0) << sc.name;
            for (generic_bitmap *glow : {&sc.thruster_glow, &sc.thruster_glow_afterburner}) {
                if (glow->filename[0]) {
                    EXPECT_EQ(generic_bitmap_load(glow), 0) << sc.name;
                }
            }
        }
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    });
}

// Every model's classes name a shield icon of that model's own in the set
// (a class refitted on another's frame shares its outline), loaded at
// page-in without a warning: the outline and the four segments, each filling the
// 112 x 93 box the shield gauges place at their layout positions.
TEST(BundledShips, EveryClassHasAShieldIconOfOutlineAndFourSegments)
{
    dataset::with_files([] {
        testutil::WarningRecorder warnings;
        read_ship_tables();
        ASSERT_GT(Num_ship_classes, 0);
        std::set<std::string> names;
        std::map<std::string, std::string> icon_of_model;
        for (int i = 0; i < Num_ship_classes; i++) {
            const ship_class_info &sc = Ship_classes[i];
            SCOPED_TRACE(sc.name);
            ASSERT_GE(sc.shield_icon, 0) << "no $Shield_icon:";
            const char *name = hud_shield_icon_name(sc.shield_icon);
            ASSERT_NE(name, nullptr);
            names.insert(name);
            const auto known = icon_of_model.emplace(sc.model_file, name);
            EXPECT_EQ(known.first->second, name) << "another icon for the frame of " << sc.model_file;
            hud_shield_class_page_in(i);
            int frames = 0, fps = 0;
            const int first = bm_load_animation(name, &frames, &fps, 0, CF_TYPE_ANY);
            ASSERT_GE(first, 0) << name;
            EXPECT_EQ(frames, 5) << name;
            int w = 0, h = 0;
            bm_get_info(first, &w, &h);
            EXPECT_EQ(w, 112) << name;
            EXPECT_EQ(h, 93) << name;
        }
        EXPECT_EQ(names.size(), icon_of_model.size());
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    });
}

// Every class's model loads with its subsystem definitions and no warning;
// every definition binds; the banks the class lists match the model's; every
// dock point has an approach path long enough to dock along; and no path
// names a turret the class lacks. (Creating a ship warns about each of
// these.)
TEST(BundledShips, EveryClassModelFitsItsClass)
{
    dataset::with_files([] {
        read_ship_tables();
        testutil::WarningRecorder warnings;
        for (int i = 0; i < Num_ship_classes; i++) {
            ship_class_info &sc = Ship_classes[i];
            SCOPED_TRACE(sc.name);
            const loaded_model *pm = load_class_model(sc);
            ASSERT_NE(pm, nullptr);
            for (int k = 0; k < sc.subsystem_count; k++) {
                EXPECT_EQ(sc.subsystems[k].model_num, pm->id) << sc.subsystems[k].subobj_name;
            }
            EXPECT_EQ(sc.primary_bank_count, pm->gun_bank_count);
            EXPECT_EQ(sc.secondary_bank_count, pm->missile_bank_count);
            EXPECT_GE(sc.detail_count, pm->detail_level_count);
            for (int d = 0; d < pm->dock_count; d++) {
                const model_dock_point &dock = pm->docks[d];
                EXPECT_EQ(dock.slot_count, 2) << dock.name;
                ASSERT_GE(dock.path_count, 1) << dock.name;
                ASSERT_GE(dock.paths[0], 0) << dock.name;
                ASSERT_LT(dock.paths[0], pm->path_count) << dock.name;
                EXPECT_GE(pm->paths[dock.paths[0]].point_count, 4) << dock.name;
            }
            for (int p = 0; p < pm->path_count; p++) {
                const model_path_info &path = pm->paths[p];
                for (int v = 0; v < path.point_count; v++) {
                    for (int t = 0; t < path.points[v].turret_count; t++) {
                        bool known = false;
                        for (int k = 0; k < sc.subsystem_count; k++) {
                            known = known || sc.subsystems[k].subobj_num == path.points[v].turrets[t];
                        }
                        EXPECT_TRUE(known) << path.name << " vertex " << v;
                    }
                }
            }
            // Two classes may share a model: each binds on a load of its own.
            model_unload(pm->id, 1);
        }
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    });
}

// The fighters and the bomber: gun and missile banks, thrusters, an eye, a
// shield mesh, engine and weapons subsystems found by name, and a rearm dock
// point a support ship can use; the support ship's own rearm point.
TEST(BundledShips, SmallShipModelsHaveWhatTheyFlyAndFightWith)
{
    dataset::with_files([] {
        read_ship_tables();
        for (const char *name : {"Kestrel", "Heron", "Mallard"}) {
            SCOPED_TRACE(name);
            ship_class_info &sc = Ship_classes[ship_class_lookup_by_name(name)];
            const loaded_model *pm = load_class_model(sc);
            ASSERT_NE(pm, nullptr);
            EXPECT_GE(pm->gun_bank_count, 1);
            EXPECT_GE(pm->missile_bank_count, 1);
            for (int b = 0; b < pm->gun_bank_count; b++) {
                EXPECT_GE(pm->gun_banks[b].slot_count, 1);
            }
            EXPECT_GE(pm->thruster_bank_count, 1);
            EXPECT_GE(pm->thruster_banks[0].point_count, 1);
            EXPECT_GE(pm->eye_count, 1);
            EXPECT_GE(pm->shield_face_count, 8);
            for (const NamedSubsystem &n : {NamedSubsystem{"engine01", SUBSYSTEM_ENGINE},
                                            NamedSubsystem{"weapons", SUBSYSTEM_WEAPONS}}) {
                const model_subsystem_info *sub = subsystem(sc, n.name);
                ASSERT_NE(sub, nullptr) << n.name;
                EXPECT_EQ(sub->type, n.type) << n.name;
                EXPECT_EQ(sub->model_num, pm->id) << n.name;
            }
            const int rearm = model_find_dock_point_by_type(pm->id, DOCK_TYPE_REARM, 0);
            EXPECT_GE(rearm, 0);
            model_unload(pm->id, 1);
        }

        ship_class_info &ferry = Ship_classes[ship_class_lookup_by_name("Ferry")];
        const loaded_model *pm = load_class_model(ferry);
        ASSERT_NE(pm, nullptr);
        EXPECT_GE(model_find_dock_point_by_type(pm->id, DOCK_TYPE_REARM, 0), 0);
        EXPECT_GE(pm->shield_face_count, 8);
        model_unload(pm->id, 1);

        ship_class_info &coffer = Ship_classes[ship_class_lookup_by_name("Coffer")];
        pm = load_class_model(coffer);
        ASSERT_NE(pm, nullptr);
        EXPECT_GE(model_find_dock_point_by_type(pm->id, DOCK_TYPE_CARGO, 0), 0);
        model_unload(pm->id, 1);
    });
}

// The capital ship: big; turrets with firing points on a barrel and the
// turret laser in their bank; engine, sensors, navigation and communication
// subsystems found by name, each with its approach path; dock points; a
// fighter bay with its paths; position lights; and the split planes and hull
// pieces it breaks into.
TEST(BundledShips, CapitalShipModelHasTurretsBaysDocksAndBreaksApart)
{
    dataset::with_files([] {
        read_ship_tables();
        ship_class_info &sc = Ship_classes[ship_class_lookup_by_name("Bastion")];
        const loaded_model *pm = load_class_model(sc);
        ASSERT_NE(pm, nullptr);
        EXPECT_GT(pm->radius, 200.0f);

        const int turret_laser = weapon_class_lookup_by_name("Turret Laser");
        const int beam = weapon_class_lookup_by_name("Harrow Beam");
        int turrets = 0;
        for (int k = 0; k < sc.subsystem_count; k++) {
            const model_subsystem_info &sub = sc.subsystems[k];
            if (sub.type != SUBSYSTEM_TURRET) {
                continue;
            }
            SCOPED_TRACE(sub.subobj_name);
            turrets++;
            EXPECT_GE(sub.subobj_num, 0);
            // Four gun turrets with paired barrels and one beam turret.
            const bool beam_turret = !strcmp(sub.subobj_name, "turret05");
            EXPECT_GE(sub.turret_firing_point_count, beam_turret ? 1 : 2);
            EXPECT_GE(sub.turret_barrel_submodel, 0);
            EXPECT_GT(sub.turret_turn_rate, 0.0f);
            EXPECT_NEAR(vec3d_mag(&sub.turret_normal), 1.0f, 1e-4f);
            EXPECT_EQ(sub.primary_banks[0], beam_turret ? beam : turret_laser);
        }
        EXPECT_EQ(turrets, 5);

        for (const NamedSubsystem &n :
             {NamedSubsystem{"engine01", SUBSYSTEM_ENGINE}, NamedSubsystem{"sensors", SUBSYSTEM_SENSORS},
              NamedSubsystem{"navigation", SUBSYSTEM_NAVIGATION},
              NamedSubsystem{"communication", SUBSYSTEM_COMMUNICATION}}) {
            const model_subsystem_info *sub = subsystem(sc, n.name);
            ASSERT_NE(sub, nullptr) << n.name;
            EXPECT_EQ(sub->type, n.type) << n.name;
            ASSERT_GE(sub->path_index, 0) << n.name;
            ASSERT_LT(sub->path_index, pm->path_count) << n.name;
            EXPECT_GE(pm->paths[sub->path_index].point_count, 2) << n.name;
        }
        EXPECT_NE(subsystem(sc, "engine01")->engine_wash, nullptr);

        EXPECT_GE(pm->dock_count, 2);
        EXPECT_GE(model_find_dock_point_by_type(pm->id, DOCK_TYPE_CARGO, 0), 0);
        EXPECT_GE(model_find_dock_point_by_type(pm->id, DOCK_TYPE_GENERIC, 0), 0);
        ASSERT_NE(pm->bay_list, nullptr);
        EXPECT_EQ(pm->bay_list->count, 2);
        EXPECT_GE(model_find_bay_path_by_name(pm->id, "$bay01"), 0);
        EXPECT_GE(model_find_bay_path_by_name(pm->id, "$bay02"), 0);

        EXPECT_EQ(pm->split_plane_count, 2);
        EXPECT_GE(pm->debris_count, 4);
        for (int d = 0; d < pm->debris_count; d++) {
            EXPECT_TRUE(pm->submodels[pm->debris_submodels[d]].blown_off_at_start) << d;
        }
        EXPECT_GE(pm->thruster_bank_count, 1);
        ASSERT_EQ(pm->glow_bank_count, 1);
        EXPECT_GE(pm->glow_banks[0].bitmap, 0);
        model_unload(pm->id, 1);
    });
}

// The ship models are shaped hulls, not boxes: the hull of each class has
// hundreds of corner normals turned every way (lofted and revolved
// sections with shared normals), every face is textured (the graphics
// card draws no other), and the thruster and position-light glows sit on
// the hull. Their size stays what the classes are tuned to: the radius and
// the box of the finest detail level as listed.
TEST(BundledShips, ModelsAreShapedHullsOfTheSizesTheClassesAreTunedTo)
{
    struct Expected {
        const char *model;
        float radius;
        vec3d box_min, box_max;
        size_t min_directions;
    };
    const Expected table[] = {
        {"kestrel.tof", 7.0f, {-4, -0.6f, -4}, {4, 0.6f, 7}, 250},
        {"heron.tof", 6.0f, {-4.1f, -0.8f, -3.5f}, {4.1f, 1.5f, 6}, 250},
        {"mallard.tof", 8.61f, {-7, -1.4f, -7}, {7, 1.2f, 7}, 250},
        {"ferry.tof", 6.8f, {-2.5f, -4.5f, -6}, {2.5f, 2, 6}, 150},
        {"coffer.tof", 9.8f, {-4.3f, -4.3f, -8}, {4.3f, 4.3f, 9}, 100},
        {"bastion.tof", 280.0f, {-70, -41, -220}, {70, 49, 280}, 500},
    };
    dataset::with_files([&] {
        read_ship_tables();
        for (const Expected &e : table) {
            SCOPED_TRACE(e.model);
            const int id = model_load(e.model, 0, nullptr, 1);
            ASSERT_GE(id, 0);
            const loaded_model *pm = model_get_polymodel(id);
            ASSERT_NE(pm, nullptr);
            EXPECT_NEAR(pm->radius, e.radius, e.radius * 0.03f);
            const float extent = e.box_max.z - e.box_min.z;
            const float got[6] = {pm->box_min.x, pm->box_min.y, pm->box_min.z, pm->box_max.x, pm->box_max.y,
                                  pm->box_max.z};
            const float want[6] = {e.box_min.x, e.box_min.y, e.box_min.z, e.box_max.x, e.box_max.y, e.box_max.z};
            for (int k = 0; k < 6; k++) {
                EXPECT_NEAR(got[k], want[k], extent * 0.03f) << "box value " << k;
            }

            const submodel_info &hull = pm->submodels[pm->detail_level_roots[0]];
            const SubmodelPoints points = submodel_points(hull);
            ASSERT_FALSE(points.positions.empty());
            EXPECT_GE(distinct_directions(points.normals), e.min_directions);
            for (int t = 0; t < pm->texture_count; t++) {
                EXPECT_GE(pm->textures[t].base.loaded_handle, 0) << "texture " << t;
            }

            // Each glow point lies within its own radius of a corner of the
            // hull.
            auto on_hull = [&](const model_glow_point &g) {
                float nearest = 1e30f;
                for (const vec3d &p : points.positions) {
                    nearest = std::min(nearest, vec3d_dist(&p, &g.position));
                }
                return nearest <= g.radius;
            };
            for (int b = 0; b < pm->thruster_bank_count; b++) {
                for (int k = 0; k < pm->thruster_banks[b].point_count; k++) {
                    EXPECT_TRUE(on_hull(pm->thruster_banks[b].points[k])) << "thruster " << b << "/" << k;
                }
            }
            for (int b = 0; b < pm->glow_bank_count; b++) {
                for (int k = 0; k < pm->glow_banks[b].point_count; k++) {
                    EXPECT_TRUE(on_hull(pm->glow_banks[b].points[k])) << "glow " << b << "/" << k;
                }
            }
            model_unload(id, 1);
        }
    });
}
