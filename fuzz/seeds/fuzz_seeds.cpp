// fuzz_seeds: writes the seed material that comes from the engine itself, for
// tools/fuzz.sh to frame as harness inputs.
//
//   fuzz_seeds OUT_FOLDER
//   fuzz_seeds --blocks MODEL.tof OUT_PREFIX
//       writes the data block of every submodel of the model as
//       OUT_PREFIX-<submodel> (as the model reader holds it after loading)
//   fuzz_seeds --ibx MODEL.tof OUT
//       writes the index-buffer cache the engine makes for the model
//   fuzz_seeds --voice SAMPLES.raw QUALITY OUT
//       codes the 8-bit samples (at most 65535) with the voice encoder and
//       writes them as a voice_fuzz input: count, mode 1, gain, stream
//
// OUT_FOLDER/tables/<name>  the built-in default tables
// OUT_FOLDER/options.txt    every known command-line option once, with an
//                           argument where it takes one
// OUT_FOLDER/settings.ini   a settings file as the engine writes it
// OUT_FOLDER/palette.bin    a 768-byte palette
// OUT_FOLDER/palette.clr    the colour cache file of that palette, filled
//                           with the engine's own nearest-colour answers
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "model/model.h"
#include "globalincs/def_files.h"
#include "osapi/osregistry.h"
#include "palman/palman.h"
#include "sound/voicecodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write_text(const std::string &path, const std::string &text)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) {
        return false;
    }
    const bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
    return fclose(fp) == 0 && ok;
}

// Run-length packets as the file layer reads them: byte P, count
// (P & 0x7F) + 1; with the high bit one byte repeated, else literal bytes.
void append_rle(std::string &out, const ubyte *data, int size)
{
    int i = 0;
    while (i < size) {
        int run = 1;
        while (i + run < size && run < 128 && data[i + run] == data[i]) {
            run++;
        }
        if (run > 2) {
            out += (char)(0x80 | (run - 1));
            out += (char)data[i];
            i += run;
            continue;
        }
        int literal = 0;
        while (i + literal < size && literal < 128 &&
               !(i + literal + 2 < size && data[i + literal] == data[i + literal + 1] &&
                 data[i + literal] == data[i + literal + 2])) {
            literal++;
        }
        out += (char)(literal - 1);
        out.append((const char *)data + i, (size_t)literal);
        i += literal;
    }
}

void append_int(std::string &out, int value)
{
    for (int k = 0; k < 4; k++) {
        out += (char)(((unsigned)value >> (8 * k)) & 0xFF);
    }
}

// A palette of colour ramps and its cache file (signature, version,
// checksum, palette, cache, both extra tables).
bool write_palette_seeds(const std::string &out)
{
    ubyte palette[768];
    for (int i = 0; i < 256; i++) {
        palette[3 * i] = (ubyte)((i & 0xE0) | (i >> 3 & 0x1F));
        palette[3 * i + 1] = (ubyte)(((i & 0x1C) << 3) | (i & 0x1F));
        palette[3 * i + 2] = (ubyte)(((i & 3) << 6) | (i & 0x3F));
    }
    memcpy(Palette_current, palette, sizeof(palette));
    palette_set_nondarkening_list(nullptr, 0);
    palette_changed("none", 0);
    static ubyte cache[PALETTE_CACHE_SIZE];
    for (int cell = 0; cell < PALETTE_CACHE_SIZE; cell++) {
        const int r = (cell >> 12) << 2, g = ((cell >> 6) & 63) << 2, b = (cell & 63) << 2;
        cache[cell] = (ubyte)palette_find(r, g, b);
    }
    std::string clr = "VPAL";
    append_int(clr, 20);
    append_int(clr, palette_checksum(palette));
    append_rle(clr, palette, 768);
    append_rle(clr, cache, PALETTE_CACHE_SIZE);
    append_int(clr, 1);
    append_int(clr, 180);
    static ubyte table1[17408];
    append_rle(clr, table1, (int)sizeof(table1));
    append_int(clr, 3);
    static ubyte table2[196608];
    append_rle(clr, table2, (int)sizeof(table2));
    return write_text(out + "/palette.bin", std::string((const char *)palette, sizeof(palette))) &&
           write_text(out + "/palette.clr", clr);
}

std::string read_all(const std::string &path)
{
    std::string bytes;
    FILE *in = fopen(path.c_str(), "rb");
    if (in) {
        char buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof(buf), in)) > 0) {
            bytes.append(buf, got);
        }
        fclose(in);
    }
    return bytes;
}

// Loads the model from a private program folder and writes its blocks, or
// (ibx) the index-buffer cache its loading made.
int write_model_seeds(const char *model_path, const std::string &out, bool ibx)
{
    const std::string bytes = read_all(model_path);
    if (bytes.empty()) {
        fprintf(stderr, "fuzz_seeds: cannot read %s\n", model_path);
        return 1;
    }

    char dir[] = "/tmp/fuzz-seeds-XXXXXX";
    if (!mkdtemp(dir)) {
        return 1;
    }
    const std::string root = dir;
    setenv("HOME", root.c_str(), 1);
    const std::string cache_dir = root + "/Library/MRV Zorevoze/data/cache";
    for (const char *sub : {"/data", "/data/models", "/Library", "/Library/MRV Zorevoze", "/Library/MRV Zorevoze/data",
                            "/Library/MRV Zorevoze/data/cache"}) {
        mkdir((root + sub).c_str(), 0700);
    }
    const std::string model = root + "/data/models/seed.tof";
    bool ok = write_text(model, bytes);
    const std::string exe = root + "/cv2.exe";
    ok = ok && cfile_init(exe.c_str()) == 0;
    int written = 0;
    if (ok) {
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_stub_init();
        Cmdline_nohtl = ibx ? 0 : 1;
        Cmdline_noibx = ibx ? 0 : 1;
        model_init();
        const int num = model_load("seed.tof");
        const loaded_model *pm = (num >= 0) ? model_get_polymodel(num) : nullptr;
        for (int i = 0; !ibx && pm && i < pm->submodel_count; i++) {
            const submodel_info *sm = &pm->submodels[i];
            if (sm->data_size > 0 &&
                write_text(out + "-" + std::to_string(i), std::string((const char *)sm->data, (size_t)sm->data_size))) {
                written++;
            }
        }
        model_unload_all();
        cfile_exit();
    }
    const std::string cache = cache_dir + "/seed.ibx";
    if (ibx) {
        const std::string cached = read_all(cache);
        if (cached.size() > 8 && write_text(out, cached)) {
            written++;
        }
    }
    remove(cache.c_str());
    remove(model.c_str());
    for (const char *sub : {"/Library/MRV Zorevoze/data/cache", "/Library/MRV Zorevoze/data", "/Library/MRV Zorevoze",
                            "/Library", "/data/models", "/data", ""}) {
        rmdir((root + sub).c_str());
    }
    if (written == 0) {
        fprintf(stderr, "fuzz_seeds: nothing to write for %s\n", model_path);
        return 1;
    }
    return 0;
}

// Codes raw 8-bit samples at a quality into a framed voice_fuzz input.
int write_voice_seed(const char *samples_path, int quality, const std::string &out)
{
    std::string samples = read_all(samples_path);
    if (samples.size() > 65535) {
        samples.resize(65535);
    }
    if (samples.size() < 2) {
        fprintf(stderr, "fuzz_seeds: too few samples in %s\n", samples_path);
        return 1;
    }
    std::string a(samples.size(), '\0');
    std::string b(samples.size(), '\0');
    std::string stream(samples.size(), '\0');
    voice_codec_init(0, quality, (ubyte *)&a[0], (ubyte *)&b[0]);
    voice_codec_state state = {0, 0.0};
    const int bytes = voice_compress((const ubyte *)samples.data(), (ubyte *)&stream[0], (int)samples.size(),
                                     (int)stream.size(), &state);
    voice_encoder_release();
    std::string framed;
    framed += (char)(samples.size() & 0xFF);
    framed += (char)((samples.size() >> 8) & 0xFF);
    framed += (char)1;
    uint64_t bits = 0;
    memcpy(&bits, &state.gain, sizeof(bits));
    for (int i = 0; i < 8; i++) {
        framed += (char)((bits >> (8 * i)) & 0xFF);
    }
    framed.append(stream, 0, (size_t)bytes);
    return write_text(out, framed) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--voice") {
        return write_voice_seed(argv[2], atoi(argv[3]), argv[4]);
    }
    if (argc == 4 && (std::string(argv[1]) == "--blocks" || std::string(argv[1]) == "--ibx")) {
        return write_model_seeds(argv[2], argv[3], std::string(argv[1]) == "--ibx");
    }
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    mkdir(out.c_str(), 0755);
    mkdir((out + "/tables").c_str(), 0755);

    bool ok = true;
    for (const char *name : {"species_defs.tbl", "iff_defs.tbl", "objecttypes.tbl", "ai_profiles.tbl"}) {
        ok = write_text(out + "/tables/" + name, default_table_text(name)) && ok;
    }

    // Options that take a value get one of their kind.
    cmdline_match_options(nullptr);
    std::string options;
    int n = 0;
    for (const cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
        const std::string text = opt->text;
        if (text == "-get_flags" || text == "-output_sexps") {
            continue;  // these end the program at once
        }
        options += text;
        if (text == "-mod") {
            options += " first,second";
        } else if (text == "-connect") {
            options += " 127.0.0.1:7808";
        } else if (text == "-gamename" || text == "-password" || text == "-almission" || text == "-start_mission") {
            options += " \"name with blanks\"";
        } else if (n % 3 == 0) {
            options += " 1.5";
        }
        options += (++n % 8 == 0) ? "\n" : " ";
    }
    ok = write_text(out + "/options.txt", options) && ok;

    // The settings file as the engine writes it, in a private HOME.
    char home[] = "/tmp/fuzz-seeds-XXXXXX";
    if (!mkdtemp(home)) {
        return 1;
    }
    setenv("HOME", home, 1);
    mkdir((std::string(home) + "/Library").c_str(), 0700);
    mkdir((std::string(home) + "/Library/MRV Zorevoze").c_str(), 0700);
    settings_write_string(nullptr, "Language", "German");
    settings_write_string(nullptr, "VideocardCv2core", "OGL -(1024x768)x32 bit");
    settings_write_uint(nullptr, "MaxFPS", 60);
    settings_write_uint(nullptr, "Fullscreen", 0);
    settings_write_string(nullptr, "GammaD3D", "1.2");
    settings_write_string(nullptr, "OGL_AnisotropicFilter", "4.0");
    settings_write_uint(SETTINGS_TRACKER_SECTION, "CV2CoreTQO", 1);
    settings_write_string(SETTINGS_TRACKER_SECTION, "Login", "pilot");
    char *path = settings_file_path();
    FILE *fp = path ? fopen(path, "rb") : nullptr;
    std::string settings;
    if (fp) {
        char buf[512];
        size_t got;
        while ((got = fread(buf, 1, sizeof(buf), fp)) > 0) {
            settings.append(buf, got);
        }
        fclose(fp);
        remove(path);
    }
    mem_free(path);
    rmdir((std::string(home) + "/Library/MRV Zorevoze").c_str());
    rmdir((std::string(home) + "/Library").c_str());
    rmdir(home);
    ok = !settings.empty() && write_text(out + "/settings.ini", settings) && ok;
    ok = write_palette_seeds(out) && ok;
    return ok ? 0 : 1;
}
