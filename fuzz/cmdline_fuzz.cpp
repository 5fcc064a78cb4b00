// Command-line options from all three sources: the bundle options file, the
// user options file and the process arguments, matched, checked for unknown
// options (the question answered with "go on") and applied to the settings.
//
// Input: one mode byte (bit 0 write the bundle options file, bit 1 write a
// user options file, bit 2 name it "cmdline.cfg" instead of
// "cmdline_cvo.cfg"), a 16-bit little-endian length L, L bytes of process
// arguments, then the options file.
//
// What must hold: every found option has a trimmed argument of bounded
// length (only "-mod" joins), and every text setting fits its field.
#include "fuzz_util.h"

#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *opt_mod_args()
{
    const cmdline_option *opt = cmdline_find_option("-mod");
    return opt && opt->args ? opt->args : "";
}

bool is_trim_char(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '"' || c == '\'';
}

void check_options()
{
    for (const cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
        if (!opt->found) {
            continue;
        }
        fuzz_check(opt->args != nullptr, "a found option has no argument text");
        const size_t len = strlen(opt->args);
        fuzz_check(opt->stacks || len <= CMDLINE_MAX_ARG_LEN, "an argument is longer than allowed");
        if (len > 0) {
            fuzz_check(!is_trim_char(opt->args[0]) && !is_trim_char(opt->args[len - 1]),
                       "an argument is not trimmed");
        }
    }
    fuzz_check(strlen(Cmdline_gamename) <= CMDLINE_GAMENAME_LEN, "-gamename overran its field");
    fuzz_check(strlen(Cmdline_password) <= CMDLINE_PASSWORD_LEN, "-password overran its field");
    fuzz_check(strlen(Cmdline_almission) <= CMDLINE_MISSION_NAME_LEN, "-almission overran its field");
    fuzz_check(strlen(Cmdline_start_mission) <= CMDLINE_START_MISSION_LEN, "-start_mission overran its field");
    fuzz_check(!(Cmdline_ogl_spec < 0.0f) && !(Cmdline_ogl_spec > 128.0f), "-ogl_spec outside 0 to 128");
    fuzz_check(!(Cmdline_radar_reduce < 0.0f), "-radar_reduce below 0");
    if (Cmdline_mod) {
        // Names up to the empty one, every one inside the block.
        size_t names = 0;
        for (const char *name = Cmdline_mod; *name; name += strlen(name) + 1) {
            names++;
        }
        fuzz_check(names <= strlen(opt_mod_args()) + 1, "more mod names than the argument holds");
    }
    if (Cmdline_connect) {
        (void)strlen(Cmdline_connect);
    }
}

void check_exe_folder(const std::string &path)
{
    for (size_t size : {(size_t)1, (size_t)8, (size_t)256}) {
        std::vector<char> out(size);
        cmdline_exe_folder(path.c_str(), out.data(), size);
        fuzz_check(strlen(out.data()) < size, "the program folder overran its buffer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string args = in.take(in.u16());
    const std::string file = in.rest();

    cmdline_reset();
    cmdline_set_data_root(fuzz_root_dir().c_str());
    const std::string bundle = fuzz_root_dir() + "/data/cmdline_cvo.cfg";
    const std::string user_cvo = fuzz_user_dir() + "/data/cmdline_cvo.cfg";
    const std::string user_plain = fuzz_user_dir() + "/data/cmdline.cfg";
    fuzz_remove_file(bundle);
    fuzz_remove_file(user_cvo);
    fuzz_remove_file(user_plain);
    if (mode & 1) {
        fuzz_write_file(bundle, file.data(), file.size());
    }
    if (mode & 2) {
        const std::string &user = (mode & 4) ? user_plain : user_cvo;
        fuzz_write_file(user, file.data(), file.size());
    }

    {
        // "-get_flags" and "-output_sexps" write into the working folder.
        fuzz_in_root in_root;
        parse_cmdline(args.c_str());
    }
    check_options();
    check_exe_folder(args);
    cmdline_reset();
    return 0;
}
