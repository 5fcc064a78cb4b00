// Helpers of the generator tests: where the built tools are, running them,
// and little-endian reads written independently of the tools' own writer.
#ifndef TEST_TOOLS_TOOL_TEST_UTIL_H
#define TEST_TOOLS_TOOL_TEST_UTIL_H

#include "support/test_util.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tooltest {

// The generator built from tools/<name>/.
inline std::string tool_path(const std::string &name)
{
    return std::string(TEST_BINARY_DIR) + "/tools/" + name;
}

inline testutil::ChildResult run_tool(const std::string &name, const std::vector<std::string> &args,
                                      const std::string &cwd = "")
{
    return testutil::run_program(tool_path(name), args, {}, cwd, 120);
}

inline std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::string s = testutil::read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Bounds-checked little-endian reads over its own copy of the bytes: a read
// past the end clears the `ok` flag and yields 0.
struct Reader {
    std::vector<uint8_t> data;
    size_t pos = 0;
    bool ok = true;

    explicit Reader(const std::vector<uint8_t> &d, size_t start = 0) : data(d), pos(start) {}

    bool have(size_t n)
    {
        if (pos + n > data.size()) {
            ok = false;
            return false;
        }
        return true;
    }
    uint32_t u8()
    {
        if (!have(1)) {
            return 0;
        }
        return data[pos++];
    }
    int32_t i8() { return (int8_t)u8(); }
    uint32_t u16()
    {
        if (!have(2)) {
            return 0;
        }
        uint32_t v = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        return v;
    }
    int32_t i16() { return (int16_t)u16(); }
    uint32_t u32()
    {
        if (!have(4)) {
            return 0;
        }
        uint32_t v = (uint32_t)data[pos] | ((uint32_t)data[pos + 1] << 8) | ((uint32_t)data[pos + 2] << 16) |
                     ((uint32_t)data[pos + 3] << 24);
        pos += 4;
        return v;
    }
    int32_t i32() { return (int32_t)u32(); }
    float f32()
    {
        uint32_t raw = u32();
        float f;
        memcpy(&f, &raw, 4);
        return f;
    }
    std::string chars(size_t n)
    {
        if (!have(n)) {
            return "";
        }
        std::string s(data.begin() + pos, data.begin() + pos + n);
        pos += n;
        return s;
    }
    // An int length followed by that many characters.
    std::string str()
    {
        int32_t n = i32();
        if (n < 0) {
            ok = false;
            return "";
        }
        return chars((size_t)n);
    }
};

inline int32_t le_i32(const std::vector<uint8_t> &d, size_t at)
{
    Reader r(d, at);
    return r.i32();
}

inline float le_f32(const std::vector<uint8_t> &d, size_t at)
{
    Reader r(d, at);
    return r.f32();
}

}  // namespace tooltest

#endif
