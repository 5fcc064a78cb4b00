// Muzzle-flash types: their tables, use counts, page-in and release.
#include "weapon_fixture.h"

#include "physics/physics.h"

#include <string>

namespace {

// Each test writes its tables into the fixture's file tree, starts the file system over it, and
// then calls mflash_init, which fills the global Muzzle_flash_types. The tests refer to a type by
// its index in that list, usually one returned by mflash_lookup_by_name. Parsing gives a type its
// names, offsets and radii only; the animation handles stay -1 until a page-in and return to -1 at
// level close. Use counts gathered between level init and page-in decide which types a selective
// page-in loads.
class MuzzleFlashTest : public weapontest::WeaponTest {};

// Gives two types from three entries: Small at index 0 with two blobs and Empty at index 1 with
// none. SMALL differs from Small only in case, so it is dropped with a warning.
const char *const Flash_table = "#Muzzle flash types\n"
                                "$Mflash:\n+name: Small\n"
                                "+blob_name: spark\n+blob_offset: 0.5\n+blob_radius: 2\n"
                                "+blob_name: nowhere\n+blob_offset: 1\n+blob_radius: 3\n"
                                "$Mflash:\n+name: Empty\n"
                                "$Mflash:\n+name: SMALL\n+blob_name: other\n+blob_offset: 9\n+blob_radius: 9\n"
                                "#end\n";

TEST_F(MuzzleFlashTest, TablesDuplicatesAndLookup)
{
    table("mflash.tbl", Flash_table);
    // The extra table adds to the main one. Small and Empty hold 0 and 1 and the duplicate takes
    // no index, so Big lands at 2.
    table("extra-mfl.tbm", "#Muzzle flash types\n$Mflash:\n+name: Big\n"
                           "+blob_name: spark\n+blob_offset: 0\n+blob_radius: 8\n#end\n");
    start();
    mflash_init();
    ASSERT_EQ(Muzzle_flash_types.size(), 3u);
    EXPECT_EQ(mflash_lookup_by_name("small"), 0);
    EXPECT_EQ(mflash_lookup_by_name("Empty"), 1);
    EXPECT_EQ(mflash_lookup_by_name("big"), 2);
    EXPECT_EQ(mflash_lookup_by_name("none"), -1);
    EXPECT_EQ(mflash_lookup_by_name(nullptr), -1);
    // The first entry of a name stays with its own blobs.
    const mflash_info &small = Muzzle_flash_types[0];
    ASSERT_EQ(small.blobs.size(), 2u);
    EXPECT_STREQ(small.blobs[0].name, "spark");
    EXPECT_FLOAT_EQ(small.blobs[1].offset, 1.0f);
    EXPECT_FLOAT_EQ(small.blobs[1].radius, 3.0f);
    EXPECT_EQ(small.blobs[0].anim_bitmap, -1);
    EXPECT_TRUE(Muzzle_flash_types[1].blobs.empty());
    EXPECT_EQ(warnings.count("Muzzle flash \"SMALL\" already exists!  Using existing entry instead."), 1);
}

TEST_F(MuzzleFlashTest, MissingOrBrokenTableIsNotFatal)
{
    // Only an unrelated table exists here, so mflash_init finds no mflash.tbl. That leaves the
    // list empty and raises no warning.
    tree.write("data/tables/other.tbl", "");
    start();
    mflash_init();
    EXPECT_TRUE(Muzzle_flash_types.empty());
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();

    // A broken table keeps the types read before the fault.
    cfile_exit();
    // The second entry has no +name line, which stops the parse there. Kept was already complete,
    // so it survives as the only type.
    table("mflash.tbl", "#Muzzle flash types\n$Mflash:\n+name: Kept\n$Mflash:\n+blob_name: x\n");
    tree.start();
    Cmdline_noparseerrors = 1;
    mflash_init();
    ASSERT_EQ(Muzzle_flash_types.size(), 1u);
    EXPECT_STREQ(Muzzle_flash_types[0].name, "Kept");
    EXPECT_EQ(warnings.count("Error parsing 'mflash.tbl'\r\nError code = 1.\r\n"), 1) << warnings.joined();
}

TEST_F(MuzzleFlashTest, UseCountsPageInAndRelease)
{
    // Only spark gets an animation. The blob named nowhere has none, which the page-in below must
    // tolerate.
    anim("spark", 3);
    table("mflash.tbl", Flash_table);
    table("more-mfl.tbm", "#Muzzle flash types\n$Mflash:\n+name: Unused\n"
                          "+blob_name: spark\n+blob_offset: 0\n+blob_radius: 1\n#end\n");
    start();
    mflash_init();
    const int small = mflash_lookup_by_name("Small");
    const int unused = mflash_lookup_by_name("Unused");
    mflash_level_init();
    mflash_count_use(small);
    mflash_count_use(small);
    // Indexes below zero or past the end of the list are ignored, so the count stays at the two
    // real uses.
    mflash_count_use(-1);
    mflash_count_use(99);
    EXPECT_EQ(Muzzle_flash_types[(size_t)small].use_count, 2);

    // With false only types with a counted use are loaded, so Unused keeps -1. The later call with
    // true loads it as well.
    mflash_page_in(false);
    const mflash_info &s = Muzzle_flash_types[(size_t)small];
    EXPECT_GE(s.blobs[0].anim_bitmap, 0);
    int frames = 0;
    bm_get_info(s.blobs[0].anim_bitmap, nullptr, nullptr, nullptr, &frames);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(s.blobs[1].anim_bitmap, -1);  // its animation is missing
    EXPECT_EQ(Muzzle_flash_types[(size_t)unused].blobs[0].anim_bitmap, -1);

    // A second page-in keeps the loaded animation.
    const int handle = s.blobs[0].anim_bitmap;
    mflash_page_in(true);
    EXPECT_EQ(s.blobs[0].anim_bitmap, handle);
    EXPECT_GE(Muzzle_flash_types[(size_t)unused].blobs[0].anim_bitmap, 0);

    // Creating flashes: loaded blobs only, nothing for no type or a server.
    physics_info pi;
    memset(&pi, 0, sizeof(pi));
    const vec3d dir = {0.0f, 0.0f, 1.0f};
    // No result is checked for these calls: they only have to return, also for the blob without an
    // animation and for indexes outside the list.
    mflash_create(&vmd_zero_vector, &dir, &pi, small);
    mflash_create(&vmd_zero_vector, &dir, &pi, -1);
    mflash_create(&vmd_zero_vector, &dir, &pi, 42);
    game_mode = GM_STANDALONE_SERVER;
    mflash_create(&vmd_zero_vector, &dir, &pi, small);
    game_mode = GM_NORMAL;

    // Closing releases the animations but keeps the types, so the index in small is still good for
    // the use count check after the next level init.
    mflash_level_close();
    for (const mflash_info &m : Muzzle_flash_types) {
        for (const mflash_blob_info &b : m.blobs) {
            EXPECT_EQ(b.anim_bitmap, -1) << m.name << " " << b.name;
        }
    }
    mflash_level_init();
    EXPECT_EQ(Muzzle_flash_types[(size_t)small].use_count, 0);
}

TEST_F(MuzzleFlashTest, WeaponClassesNameTheirFlash)
{
    table("mflash.tbl", Flash_table);
    table("weapons.tbl", weapontest::weapons_tbl("$Name: Gun\n$Muzzleflash: small\n$Name: Plain\n$Muzzleflash: none\n"));
    start();
    // The flash types have to be loaded before weapon_init, which turns the $Muzzleflash name into
    // an index into them. The lookup ignores case, and a name without a type gives -1 and leaves
    // the flag clear.
    mflash_init();
    weapon_init();
    EXPECT_EQ(wc("Gun").muzzle_flash, 0);
    EXPECT_NE(wc("Gun").flags & WCF_MUZZLE_FLASH, 0u);
    EXPECT_EQ(wc("Plain").muzzle_flash, -1);
    EXPECT_EQ(wc("Plain").flags & WCF_MUZZLE_FLASH, 0u);
}

}  // namespace
