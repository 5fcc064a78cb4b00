// A game tree for the model tests: model files made by our generator (or by
// hand for malformed ones) in the models folder of a temporary program
// folder, the file layer started over them, the empty renderer installed and
// the model table emptied before and after each test.
#ifndef TEST_MODEL_MODEL_FIXTURE_H
#define TEST_MODEL_MODEL_FIXTURE_H

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "model/model.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace modeltest {

inline std::string tofgen_path()
{
    return std::string(TEST_BINARY_DIR) + "/tools/tofgen";
}

// Little-endian bytes of a model file, written field by field from the
// layouts (independent of the generator) for hand-made and malformed files.
struct TofBytes {
    std::vector<uint8_t> bytes;

    TofBytes &i32(int32_t v)
    {
        for (int k = 0; k < 4; k++) {
            bytes.push_back((uint8_t)((uint32_t)v >> (8 * k)));
        }
        return *this;
    }
    TofBytes &f32(float f)
    {
        uint32_t raw;
        memcpy(&raw, &f, 4);
        return i32((int32_t)raw);
    }
    TofBytes &vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    TofBytes &id(const char *s)
    {
        bytes.insert(bytes.end(), s, s + 4);
        return *this;
    }
    TofBytes &str(const std::string &s)
    {
        i32((int32_t)s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    TofBytes &raw(const std::vector<uint8_t> &b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A chunk frame around a body, its length taken from the body unless
    // given (any int, negative ones included).
    static constexpr int64_t BODY_LENGTH = INT64_MIN;
    TofBytes &chunk(const char *chunk_id, const TofBytes &body, int64_t length = BODY_LENGTH)
    {
        id(chunk_id);
        i32((int32_t)(length != BODY_LENGTH ? length : (int64_t)body.bytes.size()));
        return raw(body.bytes);
    }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// The frame start of a file.
inline TofBytes tof_start(int version = 2117)
{
    TofBytes t;
    t.id("TSPO").i32(version);
    return t;
}

// A version-2117 header body: radius, flags, submodel count, box -1..1,
// detail roots, debris, mass 1, centre 0, identity inertia, no cross
// sections, no lights.
inline TofBytes hdr2_body(int submodels, const std::vector<int> &details = {0}, const std::vector<int> &debris = {})
{
    TofBytes b;
    b.f32(1.0f).i32(0).i32(submodels);
    b.vec(-1, -1, -1).vec(1, 1, 1);
    b.i32((int32_t)details.size());
    for (int d : details) {
        b.i32(d);
    }
    b.i32((int32_t)debris.size());
    for (int d : debris) {
        b.i32(d);
    }
    b.f32(1.0f).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1);
    b.i32(0).i32(0);
    return b;
}

// A submodel body with an 8-byte data block (an end chunk).
inline TofBytes obj2_body(int number, int parent, const std::string &name, const std::string &props = "",
                          int movement = -1, int axis = -1, int reserved = 0)
{
    TofBytes b;
    b.i32(number).f32(1.0f).i32(parent);
    b.vec(0, 0, 0).vec(0, 0, 0).vec(-1, -1, -1).vec(1, 1, 1);
    b.str(name).str(props);
    b.i32(movement).i32(axis).i32(reserved);
    b.i32(8).i32(0).i32(0);
    return b;
}

// The smallest useful model (228 bytes): one submodel "hull".
inline TofBytes minimal_model()
{
    TofBytes t = tof_start();
    t.chunk("HDR2", hdr2_body(1));
    t.chunk("OBJ2", obj2_body(0, -1, "hull"));
    return t;
}

inline bool near3(const vec3d &v, float x, float y, float z, float tol = 1e-4f)
{
    return std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol;
}

#define EXPECT_VEC_NEAR(v, ex, ey, ez)                                                                        \
    EXPECT_TRUE(modeltest::near3((v), (ex), (ey), (ez)))                                                     \
        << #v " = (" << (v).x << ", " << (v).y << ", " << (v).z << "), expected (" << (ex) << ", " << (ey)     \
        << ", " << (ez) << ")"

// A subsystem definition as the ship table leaves it before a model binds it.
inline model_subsystem_info table_subsystem(const char *name)
{
    model_subsystem_info s;
    memset(&s, 0, sizeof(s));
    engine_strlcpy(s.subobj_name, name, sizeof(s.subobj_name));
    s.subobj_num = -1;
    s.model_num = -1;
    s.turret_barrel_submodel = -1;
    s.armor_type = -1;
    return s;
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        old_cwd_ = cwd;
        unsetenv("CV2_DATA_ROOT");
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        Cmdline_nohtl = 0;
        Cmdline_noibx = 1;
        Cmdline_glow = 0;
        Cmdline_spec = 0;
        Cmdline_jpgtga = 0;
        gr_screen = screen_info();
        gr_stub_init();
        model_init();
        model_unload_all();
        std::filesystem::create_directories(models_dir());
        std::filesystem::create_directories(home_.path() + "/Library/MRV Zorevoze");
    }

    void TearDown() override
    {
        model_unload_all();
        cfile_exit();
        Cmdline_nohtl = 0;
        Cmdline_noibx = 0;
        Cmdline_glow = 0;
        Cmdline_spec = 0;
        Cmdline_jpgtga = 0;
        gr_screen = screen_info();
        if (chdir(old_cwd_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd_;
        }
    }

    std::string game() const { return prog_.path() + "/game"; }
    std::string models_dir() const { return game() + "/data/models"; }

    // Writes a model file made from bytes.
    void add_bytes(const std::string &name, const std::string &bytes)
    {
        testutil::write_file(models_dir() + "/" + name, bytes);
        dirty_ = true;
    }
    void add_bytes(const std::string &name, const TofBytes &t) { add_bytes(name, t.text()); }

    // Writes a model file from a generator description; fails the test when
    // the generator refuses it.
    void add_tof(const std::string &name, const std::string &description)
    {
        std::string desc = scratch_.file(name + "d");
        testutil::write_file(desc, description);
        auto r = testutil::run_program(tofgen_path(), {desc, "-o", models_dir() + "/" + name});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        dirty_ = true;
    }

    std::vector<uint8_t> file_bytes(const std::string &name) const
    {
        std::string s = testutil::read_file(models_dir() + "/" + name);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    // Restarts the file layer when files were added since it last started.
    void refresh()
    {
        if (!dirty_) {
            return;
        }
        cfile_exit();
        std::string exe = game() + "/cv2.exe";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
        dirty_ = false;
    }

    int load(const std::string &name, int n_subsystems = 0, model_subsystem_info *subsystems = nullptr,
             int must_exist = 1, int duplicate = 0)
    {
        refresh();
        return model_load(name.c_str(), n_subsystems, subsystems, must_exist, duplicate);
    }

    testutil::ScopedHome home_;
    testutil::TempDir prog_;
    testutil::TempDir scratch_;
    std::string old_cwd_;
    bool dirty_ = true;
};

}  // namespace modeltest

#endif
