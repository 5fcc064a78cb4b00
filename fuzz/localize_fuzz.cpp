// Localisation files: "strings.tbl" (program texts) and "tstrings.tbl"
// (translations of table texts), read through the file layer in the chosen
// language, then looked up the ways the program does: program texts and
// offsets by id, XSTR tags resolved against the translation index, German
// name forms and localised folders.
//
// Input: one mode byte (bits 0-1 language, bit 2 no "strings.tbl", bit 3 no
// "tstrings.tbl"), a 16-bit little-endian length L, L bytes of "strings.tbl",
// then "tstrings.tbl".
#include "fuzz_util.h"

#include "cmdline/cmdline.h"
#include "localization/localize.h"
#include "parse/parselo.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void write_or_remove(const std::string &name, const std::string &text, bool present)
{
    const std::string path = fuzz_user_dir() + "/data/" + name;
    if (present) {
        fuzz_write_file(path, text.data(), text.size());
    } else {
        fuzz_remove_file(path);
    }
}

// Resolves an XSTR tag of id through the translation index into buffers of
// several sizes; the result always fits.
void localize_tag(const std::string &tag)
{
    static const int MAXES[] = {0, 1, 31, 255, LCL_MAX_TEXT};
    for (int max : MAXES) {
        std::vector<char> out((size_t)max + 1);
        int id = 0;
        lcl_ext_localize(tag.c_str(), out.data(), max, &id);
        fuzz_check(strlen(out.data()) <= (size_t)max, "a localised text overran its maximum");
    }
}

// Program texts by id: never null, the English text when there is none.
void look_up_program_texts()
{
    static const int IDS[] = {-1, 0, 1, 2, 3, 4, 5, 100, XSTR_SIZE - 1, XSTR_SIZE, 1 << 30};
    for (int id : IDS) {
        const char *text = xstr_lookup("english", id);
        fuzz_check(text != nullptr, "a program text lookup gave null");
        (void)strlen(text);
        lcl_get_xstr_offset(id, 0);
        lcl_get_xstr_offset(id, 1);
    }
}

// The German name forms and the localised folder on names taken from the
// text, in buffers of a name's size and smaller.
void translate_names(const std::string &text)
{
    size_t start = 0;
    for (int line = 0; line < 4 && start < text.size(); line++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string name = text.substr(start, end - start);
        start = end + 1;
        for (int size : {NAME_LENGTH, 8}) {
            std::vector<char> buf((size_t)size);
            void (*const translators[])(char *, int) = {lcl_translate_weapon_name, lcl_translate_name,
                                                        lcl_translate_ship_class_name, lcl_translate_target_name};
            for (auto translate : translators) {
                engine_strlcpy(buf.data(), name.c_str(), buf.size());
                translate(buf.data(), size);
                fuzz_check(strlen(buf.data()) < (size_t)size, "a translated name overran its buffer");
            }
            engine_strlcpy(buf.data(), name.c_str(), buf.size());
            lcl_add_dir(buf.data(), size);
            fuzz_check(strlen(buf.data()) < (size_t)size, "a localised path overran its buffer");
        }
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
    const std::string strings = in.take(in.u16());
    const std::string tstrings = in.rest();
    Cmdline_noparseerrors = 1;
    write_or_remove("strings.tbl", strings, !(mode & 4));
    write_or_remove("tstrings.tbl", tstrings, !(mode & 8));

    try {
        lcl_init(mode & 3);
        lcl_read_strings_tbl();
    } catch (const fuzz_fatal &) {
        // "Strings.tbl is corrupt" ends the program by design.
    }
    look_up_program_texts();

    lcl_externalization_open();
    for (int id = -1; id < 24; id++) {
        localize_tag("XSTR(\"English text\", " + std::to_string(id) + ")");
    }
    localize_tag("XSTR(\"unclosed, 3)");
    localize_tag("XSTR(\"no id\")");
    localize_tag(strings.substr(0, strings.find('\n')));
    lcl_externalization_close();

    translate_names(tstrings);
    lcl_xstr_close();
    lcl_init(LCL_ENGLISH);
    return 0;
}
