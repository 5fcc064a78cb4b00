#!/bin/sh
# Builds the libFuzzer harnesses (fuzz/*_fuzz.cpp, clang with AddressSanitizer
# and UndefinedBehaviorSanitizer, in build-fuzz) and runs them.
#
#   tools/fuzz.sh [-j N] [SECONDS] [HARNESS...]
#       fuzzes each harness (default: all) for SECONDS (default 60), N at a
#       time (default 1), starting from its committed corpus fuzz/corpus/<h>/;
#       new inputs gather in build-fuzz/corpus/<h>/, findings (crash-*,
#       leak-*, oom-*, timeout-*) in build-fuzz/findings/<h>/, logs in
#       build-fuzz/logs/.
#   tools/fuzz.sh --ci [HARNESS...]
#       what CI runs: every committed input is replayed once, then every
#       harness fuzzes for FUZZ_CI_SECONDS (default 5), as many at a time
#       as there are processors (replays too).
#   tools/fuzz.sh --seeds
#       rewrites the seed-* files of fuzz/corpus/*/ from the project's
#       fixtures and generator outputs (other files there are regression
#       inputs and stay).
#
# The exit status is non-zero when a harness found something or failed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
# Another build folder configured with -DENGINE_FUZZ=ON may be given (the
# test script passes its sanitizer build, which holds the harnesses too).
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

mode=fuzz
seconds=60
parallel=1
while [ $# -gt 0 ]; do
    case "$1" in
    --ci) mode=ci; shift ;;
    --seeds) mode=seeds; shift ;;
    -j) parallel=$2; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    [0-9]*) seconds=$1; shift ;;
    *) break ;;
    esac
done
if [ "$mode" = ci ]; then
    seconds=${FUZZ_CI_SECONDS:-5}
    parallel=$(nproc 2>/dev/null || echo 2)
fi

harnesses="$*"
if [ -z "$harnesses" ]; then
    for src in "$root"/fuzz/*_fuzz.cpp; do
        harnesses="$harnesses $(basename "$src" .cpp)"
    done
fi

# ---- build ------------------------------------------------------------------

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ]; then
    # The engine objects are compiled as in the test script's sanitizer build,
    # so that ccache serves one build from the other.
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DENGINE_SANITIZE=ON -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Every run of a harness: no leak is tolerated, a finding ends the run.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:${ASAN_OPTIONS_EXTRA:-}"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
# The harnesses make their private folders here (in memory when possible:
# they write files on every run); removed at the end.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/fuzz-XXXXXX)
else
    TMPDIR=$(mktemp -d "$build/tmp-XXXXXX")
fi
export TMPDIR
mkdir -p "$build/logs"
trap 'rm -rf "$TMPDIR"' EXIT

# ---- seeds ------------------------------------------------------------------

# bytes V...: each decimal value as one byte; le16 N: N as two bytes.
bytes() {
    for b in "$@"; do
        # shellcheck disable=SC2059
        printf "\\$(printf %03o "$b")"
    done
}
le16() {
    bytes $(($1 & 255)) $((($1 >> 8) & 255))
}
size_of() {
    wc -c <"$1" | tr -d ' '
}

make_seeds() {
    material="$build/seed-material"
    rm -rf "$material"
    mkdir -p "$material"
    "$build/fuzz/fuzz_seeds" "$material/engine"
    fixtures="$root/test/data"

    # Generator outputs: a model, palette animations, a font, and packs of
    # the fixtures and outputs.
    "$build/tools/tofgen" "$fixtures/tools/minimal.tofd" -o "$material/minimal.tof" >/dev/null
    "$build/tools/anigen" -o "$material/square.ani" --pattern square --size 16x12 --frames 3 \
        --keyframes all >/dev/null
    "$build/tools/anigen" -o "$material/noise.ani" --pattern noise --size 8x8 --frames 4 --method 0,1,2,3 \
        --header old >/dev/null
    "$build/tools/bfgen" -o "$material/font.bf" --builtin --first 48 --last 57 --kern 01=-1 >/dev/null
    tree="$material/tree"
    mkdir -p "$tree/data/tables" "$tree/data/models" "$tree/data/maps" "$tree/data/fonts" \
        "$tree/data/voice/briefing" "$tree/data/players/single"
    cp "$fixtures/localization/strings.tbl" "$fixtures/localization/tstrings.tbl" "$tree/data/tables/"
    cp "$material/engine/tables/iff_defs.tbl" "$tree/data/tables/"
    cp "$material/minimal.tof" "$tree/data/models/"
    cp "$material/square.ani" "$tree/data/maps/"
    cp "$material/font.bf" "$tree/data/fonts/"
    printf 'RIFF' >"$tree/data/voice/briefing/hello.wav"
    printf 'pilot' >"$tree/data/players/single/Pilot.pl2"
    "$build/tools/bpwriter" -t 1000 "$tree" "$material/tree.bp" >/dev/null
    small="$material/small"
    mkdir -p "$small/data/tables"
    cp "$fixtures/localization/strings.tbl" "$small/data/tables/"
    "$build/tools/bpwriter" -t 1000 "$small" "$material/small.bp" >/dev/null

    for h in parse_fuzz localize_fuzz settings_fuzz cmdline_fuzz pack_fuzz cfile_read_fuzz image_fuzz anim_fuzz \
        font_fuzz palette_fuzz model_fuzz modelchunk_fuzz modelcollide_fuzz ibx_fuzz soundfile_fuzz soundstbl_fuzz \
        mission_fuzz voice_fuzz pilotfile_fuzz campaign_fuzz campaignsave_fuzz mve_fuzz oggmovie_fuzz redalert_fuzz \
        reliable_fuzz; do
        mkdir -p "$root/fuzz/corpus/$h"
        rm -f "$root/fuzz/corpus/$h"/seed-*
    done

    # Tables: read from memory with every operation in turn, and from a file.
    out="$root/fuzz/corpus/parse_fuzz"
    for table in "$material"/engine/tables/*.tbl "$fixtures"/localization/*.tbl; do
        name=$(basename "$table" .tbl)
        { bytes 1 0; cat "$table"; } >"$out/seed-$name"
        { bytes 5 0; cat "$table"; } >"$out/seed-$name-file"
    done

    # Localisation in each language.
    out="$root/fuzz/corpus/localize_fuzz"
    strings="$fixtures/localization/strings.tbl"
    for lang in 0 1 2 3; do
        { bytes "$lang"; le16 "$(size_of "$strings")"; cat "$strings" "$fixtures/localization/tstrings.tbl"; } \
            >"$out/seed-lang$lang"
    done

    # The settings file as the engine writes it, with and without a store.
    out="$root/fuzz/corpus/settings_fuzz"
    settings="$material/engine/settings.ini"
    { bytes 1; le16 "$(size_of "$settings")"; cat "$settings"; printf 'tracker_password 73656372657421\n'; } \
        >"$out/seed-settings"
    { bytes 2; le16 "$(size_of "$settings")"; cat "$settings"; } >"$out/seed-settings-nostore"

    # Every option, as arguments and as an options file.
    out="$root/fuzz/corpus/cmdline_fuzz"
    options="$material/engine/options.txt"
    { bytes 0; le16 "$(size_of "$options")"; cat "$options"; } >"$out/seed-arguments"
    { bytes 3; le16 0; cat "$options"; } >"$out/seed-files"
    { bytes 6; le16 6; printf -- '-mod a'; printf -- '-mod b -window\n-fps\n'; } >"$out/seed-user-file"

    # Packs.
    out="$root/fuzz/corpus/pack_fuzz"
    cp "$material/tree.bp" "$out/seed-tree.bp"
    cp "$material/small.bp" "$out/seed-small.bp"

    # Binary files read loose, packed and mapped.
    out="$root/fuzz/corpus/cfile_read_fuzz"
    for file in "$material/minimal.tof" "$material/square.ani" "$material/noise.ani" "$material/font.bf"; do
        name=$(basename "$file")
        { bytes 0 0; cat "$file"; } >"$out/seed-$name"
        { bytes 1 0; cat "$file"; } >"$out/seed-$name-packed"
    done
    # Run-length data: every packet kind, read as RLE (operation 6).
    { bytes 0 2 6 8 6 6; bytes 3 65 66 67 68 130 90 127; printf 'literal run that crosses the end'; } \
        >"$out/seed-rle"

    # Images made by ImageMagick, each in a few depths and lock flags (mode
    # byte: format in bits 0-1, depth in bits 2-3, flags in bits 4-6).
    out="$root/fuzz/corpus/image_fuzz"
    img="$material/images"
    mkdir -p "$img"
    convert=/usr/bin/convert
    [ -x "$convert" ] || convert=convert
    # picture OUT OPTIONS...: a 16 x 8 gradient with a pure green corner.
    picture() {
        target=$1
        shift
        "$convert" -size 16x8 gradient:red-blue -fill lime -draw "rectangle 0,0 3,3" "$@" "$target"
    }
    picture "$img/pal8.pcx" -colors 16 -type Palette
    picture "$img/rgb24.pcx" -type TrueColor
    picture "$img/raw24.tga" -orient TopLeft -compress None
    picture "$img/rle24.tga" -flip -compress RLE
    picture "$img/rle32.tga" -alpha set -channel A -evaluate set 50% +channel -orient TopLeft -compress RLE
    picture "$img/map8.tga" -colors 8 -type Palette -orient TopLeft
    picture "$img/dxt1.dds" -define dds:compression=dxt1 -define dds:mipmaps=2
    picture "$img/dxt5.dds" -alpha set -define dds:compression=dxt5
    picture "$img/plain.dds" -define dds:compression=none -define dds:mipmaps=0
    picture "$img/colour.jpg" -quality 80
    picture "$img/grey.jpg" -colorspace Gray -interlace Plane
    n=0
    for file in "$img"/*; do
        case "$file" in
        *.pcx) format=0 ;;
        *.tga) format=1 ;;
        *.dds) format=2 ;;
        *) format=3 ;;
        esac
        name=$(basename "$file")
        for variant in 0 1 2 3; do
            mode=$((format | (((n + variant) & 3) << 2) | (((n * 3 + variant) & 7) << 4)))
            { bytes "$mode"; cat "$file"; } >"$out/seed-$name-$variant"
        done
        n=$((n + 1))
    done

    # Animations: generator outputs of every header kind, packing method and
    # key-frame table, and the bundled ones; descriptors with their frames
    # (mode byte: bit 0 descriptor, bit 1 streamed, bits 2-3 depth, bits 4-5
    # translation and indices, bits 6-7 low-memory mode; then the player byte).
    out="$root/fuzz/corpus/anim_fuzz"
    anim="$material/anims"
    mkdir -p "$anim"
    "$build/tools/anigen" -o "$anim/methods.ani" --pattern bars --size 12x6 --frames 5 --method 0,1,2,3 \
        --keyframes 2 --fps 10 >/dev/null
    "$build/tools/anigen" -o "$anim/oldkeys.ani" --pattern noise --size 6x6 --frames 3 --header old \
        --keyframes all >/dev/null
    cp "$material/square.ani" "$material/noise.ani" "$anim/"
    for file in "$root/data/interface/cursor.ani" "$build/data/interface/cursor.ani"; do
        [ -f "$file" ] && cp "$file" "$anim/bundled-cursor.ani" && break
    done
    n=0
    for file in "$anim"/*.ani; do
        name=$(basename "$file" .ani)
        for variant in 0 1 2; do
            mode=$(((((n + variant) & 1) << 1) | (((n + variant) & 3) << 2) | ((variant & 3) << 4) | \
                ((variant % 3) << 6)))
            { bytes "$mode" $((variant * 65 + 1)); cat "$file"; } >"$out/seed-$name-$variant"
        done
        n=$((n + 1))
    done
    for type in pcx tga dds jpg; do
        effdir="$material/eff-$type"
        mkdir -p "$effdir"
        "$build/tools/anigen" --eff "$effdir/e.eff" --type "$type" --fps 12 --pattern square --size 8x8 \
            --frames 2 >/dev/null 2>&1 || continue
        frame=$(find "$effdir" -name "e_0000.*" | head -n 1)
        [ -n "$frame" ] || continue
        { bytes 1 3; le16 "$(size_of "$effdir/e.eff")"; cat "$effdir/e.eff" "$frame"; } >"$out/seed-eff-$type"
        { bytes $((1 | (3 << 2))) 0; le16 "$(size_of "$effdir/e.eff")"; cat "$effdir/e.eff" "$frame"; } \
            >"$out/seed-eff-$type-32"
    done

    # Fonts: the generator's built-in face with kerning, other ranges and
    # the bundled fonts.
    out="$root/fuzz/corpus/font_fuzz"
    cp "$material/font.bf" "$out/seed-digits.bf"
    "$build/tools/bfgen" -o "$out/seed-ascii.bf" --builtin --kern AV=-2 --kern To=-1 --letter-spacing 1 >/dev/null
    "$build/tools/bfgen" -o "$out/seed-high.bf" --builtin --first 120 --last 140 --glyph 128=1 --fallback 3 \
        >/dev/null
    "$build/tools/bfgen" -o "$out/seed-scaled.bf" --builtin --scale 2 --first 65 --last 70 >/dev/null
    for file in "$build"/data/fonts/*.bf; do
        [ -f "$file" ] && cp "$file" "$out/seed-bundled-$(basename "$file")"
    done

    # Palettes: PCX palettes, a raw palette file, a colour cache of its
    # palette, a colour table.
    out="$root/fuzz/corpus/palette_fuzz"
    { bytes 0; cat "$img/pal8.pcx"; } >"$out/seed-pcx"
    { bytes 4; cat "$img/rgb24.pcx"; } >"$out/seed-pcx-upper"
    { bytes 1; head -c 768 "$material/engine/palette.bin" | tr '\200-\377' '\000-\077'; } >"$out/seed-raw"
    { bytes 2; cat "$material/engine/palette.bin" "$material/engine/palette.clr"; } >"$out/seed-clr"
    { bytes 6; cat "$material/engine/palette.bin" "$material/engine/palette.clr"; } >"$out/seed-clr-upper"
    { bytes 3; printf '#Nondarkening Pixels\n+ND: 255 255 255\n+ND: 0 255 0\n+ND: 12 34 56\n#END\n'; } \
        >"$out/seed-pixels"

    # Models: the generator's fixtures (every chunk kind), each loaded with
    # and without the hardware path, bound and copied, and drawn under each
    # set of render flags (bits 3-5) and view (bits 6-7).
    out="$root/fuzz/corpus/model_fuzz"
    "$build/tools/tofgen" "$fixtures/tools/fighter.tofd" -o "$material/fighter.tof" >/dev/null
    for model in minimal fighter; do
        for mode in 0 3 6 9 17 89 33 233 58 177 113; do
            { bytes "$mode"; cat "$material/$model.tof"; } >"$out/seed-$model-$mode"
        done
    done

    # Submodel data blocks of the generator's models, as the reader holds
    # them, under each file version and a few walk orders and rules (mode
    # byte: bit 0 old version, bits 1-2 rules, bits 3-7 list order).
    out="$root/fuzz/corpus/modelchunk_fuzz"
    for model in minimal fighter; do
        "$build/fuzz/fuzz_seeds" --blocks "$material/$model.tof" "$material/block-$model" 2>/dev/null || true
    done
    n=0
    for block in "$material"/block-*; do
        [ -f "$block" ] || continue
        name=$(basename "$block")
        for mode in $(((n & 7) << 3)) $((2 | ((n * 3 + 1) & 31) << 3)) $((1 | 4 | ((n + 5) & 31) << 3)); do
            { bytes "$mode"; cat "$block"; } >"$out/seed-$name-$mode"
        done
        n=$((n + 1))
    done

    # Models with collision queries: rays through the centre along each
    # axis, a swept sphere, the shield, one submodel, boxes and spheres only
    # (per query: flags, submodel, sphere radius, ray start and end in
    # 1/4096 of the model's radius).
    out="$root/fuzz/corpus/modelcollide_fuzz"
    far=8192
    near=$((65536 - far))
    ray() { # ray FLAGS SUBMODEL RADIUS X0 Y0 Z0 X1 Y1 Z1
        le16 "$1"
        bytes "$2" "$3"
        shift 3
        for c in "$@"; do le16 "$c"; done
    }
    queries() {
        bytes 8
        ray 1 0 0 0 0 "$near" 0 0 "$far"
        ray 1 0 0 "$near" 0 0 "$far" 0 0
        ray $((1 | 0x100)) 0 0 0 "$near" 0 0 "$far" 0
        ray $((1 | 0x20)) 0 32 0 0 "$near" 0 0 "$far"
        ray 2 0 0 0 0 "$near" 0 0 "$far"
        ray $((1 | 0x40)) 1 0 0 "$near" 100 0 "$far" 100
        ray $((1 | 0x80 | 0x10)) 0 0 200 200 "$near" 200 200 0
        ray $((1 | 0x8)) 0 0 0 0 "$near" 0 0 "$far"
    }
    for model in minimal fighter; do
        { queries; cat "$material/$model.tof"; } >"$out/seed-$model"
    done
    { bytes 0; cat "$material/fighter.tof"; } >"$out/seed-fighter-noquery"

    # Index-buffer caches as the engine writes them, next to their model
    # (mode byte: bit 0 put the model's checksum in, bit 1 compare with a
    # load without cache; then the model's length, the model, the cache).
    out="$root/fuzz/corpus/ibx_fuzz"
    for model in minimal fighter; do
        "$build/fuzz/fuzz_seeds" --ibx "$material/$model.tof" "$material/$model.ibx" 2>/dev/null || continue
        for mode in 0 1 3; do
            { bytes "$mode"; le16 "$(size_of "$material/$model.tof")"; cat "$material/$model.tof" "$material/$model.ibx"; } \
                >"$out/seed-$model-$mode"
        done
    done

    # Sound files by sox and oggenc, short: 8 and 16-bit PCM, Microsoft ADPCM
    # (mono and stereo), Ogg Vorbis (mode byte: stream piece and capacity).
    out="$root/fuzz/corpus/soundfile_fuzz"
    snd="$material/sound"
    mkdir -p "$snd"
    sox -D -R -n -r 8000 -c 1 -b 8 -e unsigned-integer "$snd/pcm8.wav" synth 0.02 sine 440
    sox -D -R -n -r 11025 -c 2 -b 16 -e signed-integer "$snd/pcm16.wav" synth 0.02 sine 440
    sox -D -R -n -r 8000 -c 1 -e ms-adpcm "$snd/adpcm1.wav" synth 0.1 pinknoise
    sox -D -R -n -r 8000 -c 2 -e ms-adpcm "$snd/adpcm2.wav" synth 0.1 sine 300:900
    oggenc -Q --serial 1 -o "$snd/vorbis.ogg" "$snd/pcm16.wav"
    for f in pcm8 pcm16 adpcm1 adpcm2; do
        { bytes 9; cat "$snd/$f.wav"; } >"$out/seed-$f"
    done
    { bytes 42; cat "$snd/adpcm2.wav"; } >"$out/seed-adpcm2-small-pieces"
    { bytes 0; cat "$snd/vorbis.ogg"; } >"$out/seed-vorbis"

    # "sounds.tbl": the bundled table, and a small one with flyby rows and an
    # index line.
    out="$root/fuzz/corpus/soundstbl_fuzz"
    cp "$root/data/tables/sounds.tbl" "$out/seed-bundled"
    printf '%s\n' '#Game Sounds Start' '$Name: 0 snd_laser.wav, 1, 0.5, 1, 10, 400' '$Name: 1 empty' \
        '#Game Sounds End' '#Interface Sounds Start' '$Name: 0 click.wav, 0, 1, 0' '#Interface Sounds End' \
        '#Flyby Sounds Start' '$Holmar: 0 a.ogg, 0, 1, 0' '$Holmar: 1 b.ogg, 0, 1, 0' \
        '$Olmaran: 0 a.ogg, 0, 1, 0' '$Olmaran: 1 b.ogg, 0, 1, 0' '$Kethra: 0 a.ogg, 0, 1, 0' \
        '$Kethra: 1 b.ogg, 0, 1, 0' '#Flyby Sounds End' '$Sound: snd_laser_big' >"$out/seed-flyby"

    # Mission files: the fixtures through every entry point.
    out="$root/fuzz/corpus/mission_fuzz"
    for m in "$fixtures"/mission/*.cv2; do
        name=$(basename "$m" .cv2)
        for entry in 0 1 3 5 7 9 17; do
            { bytes "$entry"; cat "$m"; } >"$out/seed-$name-$entry"
        done
    done

    # Voice blocks: sox signals coded by the engine's own encoder at three
    # qualities, and a block decoded in two output sizes.
    out="$root/fuzz/corpus/voice_fuzz"
    for signal in "tone:sine 300" "glide:sine 150:900" "noise:pinknoise" "silence:sine 300 vol 0"; do
        name=${signal%%:*}
        # shellcheck disable=SC2086
        sox -D -R -n -r 11025 -c 1 -b 8 -e unsigned-integer -t raw "$snd/$name.raw" synth 0.2 ${signal#*:}
        for quality in 1 5 10; do
            "$build/fuzz/fuzz_seeds" --voice "$snd/$name.raw" "$quality" "$out/seed-$name-q$quality"
        done
    done
    { bytes 16 0 66; tail -c +12 "$out/seed-tone-q5"; } >"$out/seed-tone-short-encode"

    # Pilot files built by the tests' independent generator: each kind and
    # version, read as the current pilot and into another record.
    out="$root/fuzz/corpus/pilotfile_fuzz"
    pilotgen="$root/test/support/pilotgen.py"
    subsys=$(printf '0'; for _ in $(seq 63); do printf ',0'; done)
    python3 "$pilotgen" "$material/single.pl2" '{"recent":["m01","m02"],"variables":[[1,"12","convoys"]]}'
    python3 "$pilotgen" "$material/single241.pl2" '{"version":241,"loadout":{"weapons":[[4,"Lancer"]]}}'
    python3 "$pilotgen" "$material/single140.pl2" '{"version":140,"loadout":{"weapons":[[4],[2]]}}'
    python3 "$pilotgen" "$material/multi.plr" '{"version":142,"multi":1,"rank":3,
        "stats":{"score":10,"rank":3,"kills":[[2,"Fighter"]],"kill_count":2},
        "loadout":{"filename":"m01","weapons":[[5,"Lancer"],[1,"Hornet Pod"]]},
        "red_alert":{"precursor":"m00","records":[{"name":"Alpha 2","hull":50.0,"ship":"Fighter",
        "subsys":['"$subsys"'],"aggregate":[0,0,0,0,0,0,0,0,0,0,0,0],
        "banks":[["Lancer",1],["",-1],["",-1],["Hornet Pod",4],["",-1],["",-1],["",-1]]}]},
        "tech":{"ships":[1],"weapons":[1,0],"intel":[1]}}'
    { bytes 0; cat "$material/single.pl2"; } >"$out/seed-single"
    { bytes 2; cat "$material/single.pl2"; } >"$out/seed-single-other"
    { bytes 0; cat "$material/single241.pl2"; } >"$out/seed-single241"
    { bytes 4; cat "$material/single241.pl2"; } >"$out/seed-earlier"
    { bytes 0; cat "$material/single140.pl2"; } >"$out/seed-single140"
    { bytes 1; cat "$material/multi.plr"; } >"$out/seed-multi"
    { bytes 3; cat "$material/multi.plr"; } >"$out/seed-multi-other"

    # MVE movies from our writer: both depths, raw and DPCM sound, every
    # picture kind; one cut short and one with a lying segment length.
    out="$root/fuzz/corpus/mve_fuzz"
    mvd="$material/movie.mvd"
    for spec in "pal8:depth 8|blocks 4 3|fps 50|show 2 bars|show 2 square 200 40 40" \
        "true16:depth 16|blocks 4 2|fps 50|audio raw 2 8000|show 2 flat 10 200 30|show 2 square 9 9 200" \
        "dpcm:depth 16|blocks 2 2|mode 32 24|fps 50|audio dpcm 1 8000|show 3 bars"; do
        name=${spec%%:*}
        printf '%s\n' "${spec#*:}" | tr '|' '\n' >"$mvd"
        "$build/tools/mvegen" -o "$out/seed-$name" "$mvd"
    done
    head -c 300 "$out/seed-true16" >"$out/seed-cut"
    { head -c 30 "$out/seed-pal8"; bytes 255 127; tail -c +33 "$out/seed-pal8"; } >"$out/seed-lying-length"

    # Ogg Theora movies by ffmpeg (with and without sound, 4:2:2) and by our
    # generator with a picture offset.
    out="$root/fuzz/corpus/oggmovie_fuzz"
    ffmpeg -v error -y -f lavfi -i color=c=red:s=32x32:r=5:d=0.4 -f lavfi -i sine=duration=0.4:sample_rate=8000 \
        -c:v libtheora -pix_fmt yuv420p -c:a libvorbis -shortest -f ogg "$out/seed-sound"
    ffmpeg -v error -y -f lavfi -i color=c=blue:s=32x32:r=5:d=0.4 -c:v libtheora -pix_fmt yuv420p \
        -f ogg "$out/seed-silent"
    ffmpeg -v error -y -f lavfi -i color=c=green:s=32x32:r=5:d=0.4 -c:v libtheora -pix_fmt yuv422p \
        -f ogg "$out/seed-422"
    "$build/tools/theoragen" -o "$out/seed-offset" --size 32 32 --picture 16 32 --offset 16 0 --frames 2

    # Campaign files: the bundled campaign and a multiplayer one through
    # every entry point.
    out="$root/fuzz/corpus/campaign_fuzz"
    printf '%s\n' '$Name: Joint' '$Type: multi coop' '+Num players: 4' '+Starting Ships: ( "Falcon" )' \
        '$Mission: a.cv2' '+Formula: ( next-mission "b.cv2" )' '+Mission Loop:' '+Formula: ( end-of-campaign )' \
        '$Mission: b.cv2' '#End' >"$material/coop.cc2"
    for c in "$root/data/missions/Corvessan2.cc2" "$material/coop.cc2"; do
        name=$(basename "$c" .cc2)
        for entry in 0 1 2 4 6; do
            { bytes "$entry"; cat "$c"; } >"$out/seed-$name-$entry"
        done
    done

    # Campaign saves built by the tests' independent generator: the current
    # version full and merged, and an older one with its statistics file.
    out="$root/fuzz/corpus/campaignsave_fuzz"
    campaigngen="$root/test/support/campaigngen.py"
    python3 "$campaigngen" save "$material/v15.cs2" '{"filename":"run","prev":0,"next":1,
        "ships":[[1,"Falcon"],[0,"Kestrel"]],"weapons":[[1,"Lancer"],[1,"Hornet"]],
        "missions":[{"index":0,"goals":[["Convoy",1]],"events":[["Arrive",2]],"variables":[[536871184,"3","n"]],
        "stats":{"score":5,"kills":[1,2]},"flags":2}],"main_hall":1,
        "red_alert":{"precursor":"m1","records":[{"name":"Alpha 2","hull":50.0,"class":1,
        "banks":[[0,1],[-1,-1],[-1,-1],[1,4],[-1,-1],[-1,-1],[-1,-1]]}]},
        "intel":[1,0],"ship_tech":[1,0],"weapon_tech":[0,1],
        "loadout":{"file":"m1.cv2","time":"Today","ship_pool":[2,0],"weapon_pool":[8,4],
        "slots":[[0,[[0,1],[-1,-1],[-1,-1],[1,4],[-1,-1],[-1,-1],[-1,-1]]]]},
        "stats":{"score":9,"rank":1,"assists":2,"medals":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1],"kills":[3,4],
        "kill_count":7,"kill_count_valid":7,"counters":[10,5,4,2,0,0,0]},"cutscenes":3}'
    python3 "$campaigngen" save "$material/v13.csg" '{"version":13,"filename":"run","prev":0,"next":1,
        "ships":[[1,""],[1,""]],"weapons":[[1,""]],"missions":[{"index":0,"goals":[["Convoy",1]],
        "variables":[[536871184,"3","n"]]}]}'
    python3 "$campaigngen" stats "$material/v13.css" '{"version":2,"names":["Kestrel","Falcon"],
        "entries":[[0,{"score":5,"kills":[1,2]}]]}'
    for mode in 0 4; do
        { bytes "$mode"; le16 "$(wc -c <"$material/v15.cs2")"; cat "$material/v15.cs2"; } >"$out/seed-v15-$mode"
    done
    { bytes 3; le16 "$(wc -c <"$material/v13.csg")"; cat "$material/v13.csg" "$material/v13.css"; } \
        >"$out/seed-v13-stats"
    { bytes 1; le16 "$(wc -c <"$material/v13.csg")"; cat "$material/v13.csg"; } >"$out/seed-v13"

    # Red-alert blocks on their own, built by the tests' independent
    # generator: each pilot form and the campaign form with lists of every
    # kind (full, short, missing).
    # Reliable transport: scripts of the tests' datagrams and their cut forms.
    python3 "$root/fuzz/seeds/reliable_seeds.py" "$root/fuzz/corpus/reliable_fuzz"
    # The chat client: the server's faults and the typed-command table.
    python3 "$root/fuzz/seeds/irc_seeds.py" "$root/fuzz/corpus/irc_fuzz"

    out="$root/fuzz/corpus/redalert_fuzz"
    redalertgen="$root/test/support/redalertgen.py"
    python3 "$redalertgen" pilot-index "$material/ra141.bin" '{"precursor":"m1","records":[{"name":"Alpha 2",
        "hull":40.0,"class":1,"banks":[[0,1],[-1,-1],[-1,-1],[1,6],[-1,-1],[-1,-1],[-1,-1]]},
        {"name":"Alpha 3","hull":0.0,"class":-1}]}'
    python3 "$redalertgen" pilot "$material/ra142.bin" '{"precursor":"m1","records":[{"name":"Alpha 2",
        "hull":40.0,"class":"Heron","banks":[["Lancer",1],["",-1],["",-1],["Hornet Pod",6],["",-1],["",-1],
        ["",-1]]},{"name":"Alpha 3","hull":0.0,"class":""}]}'
    python3 "$redalertgen" campaign "$material/racs.bin" '{"precursor":"m1","records":[{"name":"Alpha 2",
        "hull":40.0,"class":1,"banks":[[0,1],[-1,-1],[-1,-1],[1,6],[-1,-1],[-1,-1],[-1,-1]]},
        {"name":"Alpha 3","hull":0.0,"class":7}]}'
    { bytes 0 0; cat "$material/ra141.bin"; } >"$out/seed-pilot141"
    { bytes 2 0; cat "$material/ra142.bin"; } >"$out/seed-pilot142"
    { bytes 1 35; cat "$material/racs.bin"; } >"$out/seed-campaign"
    { bytes 1 17; cat "$material/racs.bin"; } >"$out/seed-campaign-short"
    { bytes 1 255; cat "$material/racs.bin"; } >"$out/seed-campaign-nolists"

    rm -rf "$material"
    echo "seeds written to fuzz/corpus/"
}

if [ "$mode" = seeds ]; then
    make_seeds
    exit 0
fi

# ---- runs -------------------------------------------------------------------

status=0

# replay <harness>: every committed input once.
replay() {
    h=$1
    corpus="$root/fuzz/corpus/$h"
    [ -d "$corpus" ] || return 0
    files=$(find "$corpus" -type f | sort)
    [ -n "$files" ] || return 0
    # shellcheck disable=SC2086
    if "$build/fuzz/$h" -runs=1 $files >"$build/logs/$h-replay.log" 2>&1; then
        echo "$h: replayed $(echo "$files" | wc -l) committed inputs"
    else
        echo "$h: a committed input fails; see build-fuzz/logs/$h-replay.log"
        tail -n 30 "$build/logs/$h-replay.log"
        return 1
    fi
}

# fuzz <harness>: one timed run.
fuzz() {
    h=$1
    work="$build/corpus/$h"
    findings="$build/findings/$h"
    mkdir -p "$work" "$findings"
    log="$build/logs/$h.log"
    seeds="$root/fuzz/corpus/$h"
    [ -d "$seeds" ] || seeds=""
    # shellcheck disable=SC2086
    if "$build/fuzz/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" $seeds >"$log" 2>&1; then
        echo "$h: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s, $(find "$work" -type f | wc -l) inputs in its corpus, nothing found"
    else
        echo "$h: FOUND something; see $log and $findings/"
        grep -m1 -A12 "ERROR\|runtime error\|fuzz: " "$log" || tail -n 30 "$log"
        return 1
    fi
}

# Runs "<function> <harness>" for every harness, $parallel at a time;
# non-zero when any run was.
for_each_harness() {
    running=0
    pids=""
    failed=0
    for h in $harnesses; do
        "$1" "$h" &
        pids="$pids $!"
        running=$((running + 1))
        if [ "$running" -ge "$parallel" ]; then
            for pid in $pids; do
                wait "$pid" || failed=1
            done
            pids=""
            running=0
        fi
    done
    for pid in $pids; do
        wait "$pid" || failed=1
    done
    return $failed
}

if [ "$mode" = ci ]; then
    for_each_harness replay || status=1
fi

for_each_harness fuzz || status=1

exit $status
