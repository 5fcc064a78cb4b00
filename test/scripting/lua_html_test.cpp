// The scripting reference "scripting.html": well-formed nesting, the whole
// page against the reviewed copy in test/data/lua, the layout of entries,
// and the game's start-up writing it for "-output_scripting".

#include "scripting/lua.h"
#include "scripting/lua_test_util.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using luatest::State;
using testutil::read_file;

namespace {

// Empty when every tag of html is closed in order (names compared without
// regard to case; br has no closing tag, "<.../>" closes itself); else what
// went wrong first.
std::string nesting_error(const std::string &html)
{
    std::vector<std::string> open;
    size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string::npos) {
        const size_t end = html.find('>', pos);
        if (end == std::string::npos) {
            return "unclosed tag at " + std::to_string(pos);
        }
        std::string tag = html.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        const bool self_closed = !tag.empty() && tag.back() == '/';
        std::string name;
        for (size_t i = closing ? 1 : 0; i < tag.size() && std::isalnum((unsigned char)tag[i]); i++) {
            name += (char)std::tolower((unsigned char)tag[i]);
        }
        if (name == "br" || self_closed) {
            continue;
        }
        if (!closing) {
            open.push_back(name);
        } else if (open.empty() || open.back() != name) {
            return "</" + name + "> closes <" + (open.empty() ? std::string("nothing") : open.back()) + "> at " +
                   std::to_string(pos);
        } else {
            open.pop_back();
        }
    }
    return open.empty() ? "" : "<" + open.back() + "> never closed";
}

// The text of one entry: from its heading to the next entry's.
std::string entry_of(const std::string &html, const std::string &name)
{
    const size_t start = html.find("<dt id=\"" + name + "\">");
    if (start == std::string::npos) {
        return "";
    }
    const size_t next = html.find("<dt id=", start + 1);
    return html.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

std::string write_reference(State &s)
{
    testutil::TempDir dir;
    const std::string path = dir.file("scripting.html");
    EXPECT_EQ(script_output_to_html(s.host(), path.c_str()), 1);
    return read_file(path);
}

}  // namespace

TEST(LuaReference, NestsAndMatchesTheReviewedPage)
{
    State s;
    const std::string html = write_reference(s);
    EXPECT_EQ(nesting_error(html), "");
    // The reviewed page; each change of the API regenerates it.
    const std::string golden = read_file(std::string(TEST_DATA_DIR) + "/lua/scripting.html");
    if (html != golden) {
        // The page written, for review and to replace the reviewed copy.
        const std::string actual = std::string(TEST_BINARY_DIR) + "/scripting.html.actual";
        testutil::write_file(actual, html);
        ADD_FAILURE() << "scripting.html differs from test/data/lua/scripting.html; written: " << actual;
    }
    EXPECT_EQ(html.rfind("<html>\n<head>\n\t<title>Script output: 3.6.9 (CV2_Core Scripting)</title>\n</head>\n", 0),
              0u);
}

TEST(LuaReference, EntriesListOperatorsVariablesAndFunctions)
{
    State s;
    const std::string html = write_reference(s);
    const std::string vector = entry_of(html, "vector");
    std::vector<std::string> order = {"<b>[]</b> <i>x,y,z or 1-3</i>", "<b>+</b>", "<b>-</b>", "<b>*</b>", "<b>/</b>",
                                      "<b>(string)</b>", "<h3>Functions</h3>", "<b>getMagnitude()</b>",
                                      "<b>getDistance(</b><i>Vector</i><b>)</b>", "getDotProduct", "getCrossProduct",
                                      "<b>getScreenCoords()</b>"};
    size_t at = 0;
    for (const std::string &piece : order) {
        const size_t found = vector.find(piece, at);
        EXPECT_NE(found, std::string::npos) << piece;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(vector.find("<h3>Variables</h3>"), std::string::npos);
    EXPECT_NE(vector.find("<dd><b>Result:</b> String<br>&nbsp;</dd>"), std::string::npos);
    // A library's heading carries its short name; nothing of a parent.
    EXPECT_NE(html.find("<dt id=\"Base\"><h2>Base (ba)</h2></dt>"), std::string::npos);
    EXPECT_NE(entry_of(html, "Base").find("<b>print(</b><i>String</i><b>)</b></dt><dd>Prints a string</dd>"
                                          "<dd><b>Return values:</b> None<br>&nbsp;</dd>"),
              std::string::npos);
    // An entry with nothing in it writes no section.
    for (const lua_lib_h &type : Lua_object_types) {
        if (type.functions.empty() && type.variables.empty() && type.parent < 0) {
            EXPECT_EQ(entry_of(html, type.name), std::string("<dt id=\"") + type.name + "\"><h2>" + type.name +
                                                     " - " + type.description + "</h2></dt><dd><dl><br></dl></dd>");
        }
    }
    // A type with variables only lists them, and no functions.
    EXPECT_EQ(entry_of(html, "model"), "<dt id=\"model\"><h2>model - 3D Model (TOF)</h2></dt><dd><dl><dt><h3>Variables</h3>"
                                       "</dt><dd><dl><dt><i>string</i> <b>Filename</b></dt><dd>Model filename</dd>"
                                       "</dl></dd><br></dl></dd>");
}

// A child type lists its own entries before its parent's, each once; a
// variable typed by an object type links to that type's entry.
TEST(LuaReference, ChildTypesListTheirOwnEntriesFirst)
{
    // The two records hold made-up members for this page only; the real
    // ones come back afterwards.
    const lua_lib_h saved_object = Lua_object_types[Lua_type_object];
    const lua_lib_h saved_weapon = Lua_object_types[Lua_type_weapon];
    for (lua_lib_h *rec : {&Lua_object_types[Lua_type_object], &Lua_object_types[Lua_type_weapon]}) {
        rec->variables.clear();
        rec->functions.clear();
    }
    Lua_object_types[Lua_type_object].variables.push_back({"Position", 0, nullptr, "VECTOR", "Where it is"});
    Lua_object_types[Lua_type_object].variables.push_back({"Name", 0, nullptr, "string", "Its name"});
    lua_add_object_function(&Lua_type_object, {"isValid", nullptr, nullptr, "true or false", nullptr});
    Lua_object_types[Lua_type_weapon].variables.push_back({"Target", 0, nullptr, "object", nullptr});
    Lua_object_types[Lua_type_weapon].variables.push_back({"Name", 0, nullptr, "string", "The weapon's name"});
    State s;
    const std::string html = write_reference(s);
    Lua_object_types[Lua_type_object] = saved_object;
    Lua_object_types[Lua_type_weapon] = saved_weapon;

    const std::string weapon = entry_of(html, "Weapon");
    EXPECT_EQ(weapon,
              "<dt id=\"Weapon\"><h2>Weapon - Weapon handle</h2></dt><dd><dl>"
              "<dt><h3>Variables</h3></dt><dd><dl>"
              "<dt><a href=\"#object\"><i>object</i></a> <b>Target</b></dt><dd>No description</dd>"
              "<dt><i>string</i> <b>Name</b></dt><dd>The weapon's name</dd>"
              "<dt><a href=\"#VECTOR\"><i>VECTOR</i></a> <b>Position</b></dt><dd>Where it is</dd>"
              "</dl></dd>"
              "<dt><h3>Functions</h3></dt><dd><dl>"
              "<dt><b>isValid()</b></dt><dd>No description</dd><dd><b>Return values:</b> true or false<br>&nbsp;</dd>"
              "</dl></dd><br></dl></dd>");
}

TEST(LuaReference, UnwritableFileGivesZero)
{
    State s;
    EXPECT_EQ(script_output_to_html(s.host(), "/nonexistent-folder/scripting.html"), 0);
}
