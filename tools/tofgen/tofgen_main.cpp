// tofgen: writes a ".tof" model file from a text description.
//
//   tofgen DESCRIPTION [-o OUTPUT.tof]
//
// DESCRIPTION "-" reads standard input; without -o the output is the
// description's name with its extension replaced by ".tof".
#include "tofgen.h"

#include "../common/tool_common.h"

// Turns one text description into one binary model file in a single pass: the arguments are
// checked, the whole input is read into memory, the output name is settled, and then the bytes go
// through tofgen_parse into a ToolModel and through tofgen_write to the output file. The text
// below serves both as help on standard output and as the error reply to a bad command line on
// standard error. Writing comes last, so input that fails to read or parse leaves an existing
// output file as it was.
static const char TOFGEN_USAGE[] =
    "usage: tofgen DESCRIPTION [-o OUTPUT.tof]\n"
    "\n"
    "Description: one statement per line; '#' starts a comment; \"quoted text\" may\n"
    "hold blanks and the escapes \\n \\t \\\" \\\\. Submodel references are names or raw\n"
    "numbers. Blocks end with a line 'end'.\n"
    "\n"
    "  version N                 file version (default 2117)\n"
    "  flags N                   header flags\n"
    "  radius R | bounds X Y Z X Y Z        override the computed header values\n"
    "  mass M | volume V | mass_centre X Y Z | inertia (9 numbers, three rows)\n"
    "  cross_section DEPTH RADIUS   light X Y Z TYPE   autocentre X Y Z\n"
    "  texture NAME              next texture slot (0, 1, ...)\n"
    "  detail SUB ...            detail level roots, finest first (default: first root)\n"
    "  debris SUB ...            debris submodels\n"
    "  submodel NAME [parent SUB]\n"
    "    offset X Y Z | radius R | bounds X Y Z X Y Z | centre X Y Z\n"
    "    properties \"TEXT\"        (repeat to add lines)\n"
    "    movement rotate x|y|z | movement none | reserved N\n"
    "    box SX SY SZ | pyramid W H L | sphere R [segments N] [rings M]\n"
    "    cylinder R L [segments N] | polygon X Y Z X Y Z X Y Z ... [uv U V ...]\n"
    "      shape options: at X Y Z, texture T, color R G B, smooth, flat, in pre|post\n"
    "    loft|revolve [x|y|z] [segments N] [crease DEG] [tile U V] [shape options]\n"
    "      then lines: section ALONG WIDTH HEIGHT [square N] [at U V] | ring ALONG R [at U V]\n"
    "      a hull through the sections along the axis (default z; across it x and y,\n"
    "      for x: z and y, for y: x and z); square 2 is an ellipse, more a rounded\n"
    "      box; a section of size 0 closes the hull to a point; open ends are capped;\n"
    "      normals are shared where faces lean less than the crease (default 60)\n"
    "    sort x|y|z [AT]  nobbox  rawdata HEX\n"
    "  end\n"
    "  special NAME [at X Y Z] [radius R] [properties \"TEXT\"]\n"
    "  gun_bank | missile_bank          lines: point X Y Z [normal X Y Z]\n"
    "  turret_guns | turret_missiles SUB [barrel SUB] [normal X Y Z]   lines: point X Y Z\n"
    "  dock [name NAME] [properties \"TEXT\"] [paths PATH ...]   lines: point X Y Z [normal ...]\n"
    "  thruster_bank [engine NAME]      lines: point X Y Z [normal X Y Z] [radius R]\n"
    "  glow_bank [phase N] [on N] [off N] [parent SUB (default: detail-0 root)] [lod N] [type N]\n"
    "            [bitmap NAME]\n"
    "                                   lines: point X Y Z [normal X Y Z] [radius R]\n"
    "  shield box SX SY SZ [at X Y Z] | shield sphere R [segments N] [rings M] [at X Y Z]\n"
    "  shield                           lines: vertex X Y Z | face A B C\n"
    "  eye SUB [at X Y Z] [normal X Y Z]\n"
    "  insignia [lod N] [offset X Y Z]  lines: vertex X Y Z | face A B C [uv U V U V U V]\n"
    "  path NAME [parent NAME]          lines: point X Y Z [radius R] [turrets SUB ...]\n"
    "  chunk ID [text \"TEXT\"] [hex HEX]  an extra chunk written as given\n";

// Returns 0 after writing the file or printing help, and 2 when the command line makes no sense.
// Failures in reading or parsing leave through tool_fail instead of a return value.
int main(int argc, char **argv)
{
    tool_name() = "tofgen";
    std::string input, output;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // A final "-o" with no name after it fails this test, and the later branches do not take
        // it as an input because it starts with '-', so it ends in the usage error.
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            fputs(TOFGEN_USAGE, stdout);
            return 0;
        } else if (input.empty() && (arg == "-" || arg[0] != '-')) {
            input = arg;
        } else {
            fputs(TOFGEN_USAGE, stderr);
            return 2;
        }
    }
    if (input.empty()) {
        fputs(TOFGEN_USAGE, stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (input == "-") {
        // The character is kept as an int so that a byte of value 255 can be told from EOF.
        int c;
        while ((c = getchar()) != EOF) {
            bytes.push_back((uint8_t)c);
        }
    } else if (!tool_read_file(input, bytes)) {
        tool_fail("cannot read '%s'", input.c_str());
    }
    if (output.empty()) {
        if (input == "-") {
            tool_fail("-o is needed when the description comes from standard input");
        }
        size_t slash = input.rfind('/');
        size_t dot = input.rfind('.');
        // The dot counts as the start of an extension only when it comes after the last slash. So
        // "models/ship.txt" gives "models/ship.tof", while "models.v2/ship" has its dot in the
        // directory part and becomes "models.v2/ship.tof".
        output = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? input.substr(0, dot) : input;
        output += ".tof";
    }
    ToolModel model;
    // The name argument is a temporary string that lives until this statement ends, which covers
    // the whole parse, the time during which the parser keeps a pointer to it.
    tofgen_parse(std::string(bytes.begin(), bytes.end()), input == "-" ? "<stdin>" : input, model);
    tool_write_file(output, tofgen_write(model));
    return 0;
}
