// The scripting reference "scripting.html", written from the API
// description. Registered texts go out as they are (they may hold markup).

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include <strings.h>

namespace {

// Writes one HTML page from the registered libraries and object types, which it reads and does not
// change. script_output_to_html opens the file and writes the frame; if the host runs Lua,
// lua_output_html_reference adds a list of links and then one section per library and type.
// lua_output_type_html fills each section with operators, variables and functions, own entries
// first and then those of the parent. Whatever is to appear has to be registered before the call.
const int SCRIPT_BUILD_MAJOR = 3;
const int SCRIPT_BUILD_MINOR = 6;
const int SCRIPT_BUILD_PATCH = 9;

struct operator_name {
    const char *name;
    const char *shown;
};

// Maps registered names to the signs a script author writes. An operator missing here still
// appears in the page, under its registered name.
const operator_name Operator_names[] = {
    {"__add", "+"},  {"__sub", "-"},   {"__mul", "*"},  {"__div", "/"},         {"__pow", "^"},
    {"__unm", "~"},  {"__concat", ".."}, {"__eq", "=="}, {"__lt", "<"},          {"__le", "<="},
    {"__tostring", "(string)"}, {"__call", "?"}, {"__indexer", "[]"},
};

// The comparison ignores case, so "__ADD" also gives "+". The result is either a text of the table
// or the argument itself, and the caller frees neither.
const char *operator_shown_name(const char *name)
{
    for (const operator_name &op : Operator_names) {
        if (!strcasecmp(op.name, name)) {
            return op.shown;
        }
    }
    return name;
}

// Two leading underscores are the whole test, so any function registered under such a name is
// listed as an operator, not as a function.
bool is_operator(const lua_func_hh &f)
{
    return !strncmp(f.name, "__", 2);
}

void write_description(FILE *fp, const char *description)
{
    if (description) {
        fprintf(fp, "<dd>%s</dd>", description);
    } else {
        fputs("<dd>No description</dd>", fp);
    }
}

// The record's own entries, then the parent's.
template <typename Fn> void for_own_then_parent(const lua_lib_h &rec, const lua_lib_h *parent, Fn fn)
{
    fn(rec);
    if (parent) {
        fn(*parent);
    }
}

// A parent's entry that the record's own entry of the same name replaces.
bool replaced_function(const lua_lib_h &rec, const lua_lib_h &r, const lua_func_hh &f)
{
    // The record is recognised by its address, which works because for_own_then_parent passes rec
    // itself. Without this test each own entry would match itself and vanish from the page.
    if (&r == &rec) {
        return false;
    }
    for (const lua_func_hh &own : rec.functions) {
        if (!strcmp(own.name, f.name)) {
            return true;
        }
    }
    return false;
}

// Variables are compared with variables alone, so a function of the same name does not hide a
// parent's variable. Case counts here.
bool replaced_variable(const lua_lib_h &rec, const lua_lib_h &r, const lua_var_hh &v)
{
    if (&r == &rec) {
        return false;
    }
    for (const lua_var_hh &own : rec.variables) {
        if (!strcmp(own.name, v.name)) {
            return true;
        }
    }
    return false;
}

// Works in two passes: the first finds out which of the three headings are needed, the second
// writes them with their entries. A record with no members and no parent gets just an empty list.
void lua_output_type_html(FILE *fp, const lua_lib_h &rec, const lua_lib_h *parent)
{
    fputs("<dd><dl>", fp);

    bool has_operators = false, has_variables = false, has_functions = false;
    for_own_then_parent(rec, parent, [&](const lua_lib_h &r) {
        has_operators = has_operators || r.indexer;
        has_variables = has_variables || !r.variables.empty();
        // The conditional expression picks the flag that is set: operators for names with leading
        // underscores, functions for the rest.
        for (const lua_func_hh &f : r.functions) {
            (is_operator(f) ? has_operators : has_functions) = true;
        }
    });

    if (has_operators) {
        fputs("<dt><h3>Operators</h3></dt><dd><dl>", fp);
        for_own_then_parent(rec, parent, [&](const lua_lib_h &r) {
            for (const lua_func_hh &f : r.functions) {
                if (!is_operator(f) || replaced_function(rec, r, f)) {
                    continue;
                }
                const char *shown = operator_shown_name(f.name);
                if (f.arguments) {
                    fprintf(fp, "<dt><b>%s</b> <i>%s</i></dt>", shown, f.arguments);
                } else {
                    fprintf(fp, "<dt><b>%s</b></dt>", shown);
                }
                write_description(fp, f.description);
                fprintf(fp, "<dd><b>Result:</b> %s<br>&nbsp;</dd>", f.returns ? f.returns : "None");
            }
        });
        fputs("</dl></dd>", fp);
    }

    if (has_variables) {
        fputs("<dt><h3>Variables</h3></dt><dd><dl>", fp);
        for_own_then_parent(rec, parent, [&](const lua_lib_h &r) {
            for (const lua_var_hh &v : r.variables) {
                if (replaced_variable(rec, r, v)) {
                    continue;
                }
                // Only a type that lua_find_object_type knows becomes a link; any other type name
                // is printed as plain text.
                if (v.type && lua_find_object_type(v.type) >= 0) {
                    fprintf(fp, "<dt><a href=\"#%s\"><i>%s</i></a> <b>%s</b></dt>", v.type, v.type, v.name);
                } else if (v.type) {
                    fprintf(fp, "<dt><i>%s</i> <b>%s</b></dt>", v.type, v.name);
                } else {
                    fprintf(fp, "<dt><b>%s</b></dt>", v.name);
                }
                write_description(fp, v.description);
            }
        });
        fputs("</dl></dd>", fp);
    }

    if (has_functions) {
        fputs("<dt><h3>Functions</h3></dt><dd><dl>", fp);
        for_own_then_parent(rec, parent, [&](const lua_lib_h &r) {
            for (const lua_func_hh &f : r.functions) {
                if (is_operator(f) || replaced_function(rec, r, f)) {
                    continue;
                }
                if (f.arguments) {
                    fprintf(fp, "<dt><b>%s(</b><i>%s</i><b>)</b></dt>", f.name, f.arguments);
                } else {
                    fprintf(fp, "<dt><b>%s()</b></dt>", f.name);
                }
                write_description(fp, f.description);
                fprintf(fp, "<dd><b>Return values:</b> %s<br>&nbsp;</dd>", f.returns ? f.returns : "None");
            }
        });
        fputs("</dl></dd>", fp);
    }

    fputs("<br></dl></dd>", fp);
}

// Goes over both lists twice, first for the links and then for the sections. The id of a section
// and the target of its link are the same name, so they have to be changed together.
void lua_output_html_reference(FILE *fp)
{
    fputs("<dl>", fp);
    fputs("<dt><b>Libraries</b></dt>", fp);
    for (const lua_lib_h &lib : Lua_library_list) {
        fprintf(fp, "<dd><a href=\"#%s\">%s (%s)</a> - %s</dd>", lib.name, lib.name, lib.short_name,
                lib.description);
    }
    fputs("<dt><b>Objects</b></dt>", fp);
    for (const lua_lib_h &type : Lua_object_types) {
        fprintf(fp, "<dd><a href=\"#%s\">%s</a> - %s</dd>", type.name, type.name, type.description);
    }
    fputs("</dl><br/><br/>", fp);
    fputs("<dl>", fp);
    for (const lua_lib_h &lib : Lua_library_list) {
        fprintf(fp, "<dt id=\"%s\"><h2>%s (%s)</h2></dt>", lib.name, lib.name, lib.short_name);
        lua_output_type_html(fp, lib, nullptr);
    }
    for (const lua_lib_h &type : Lua_object_types) {
        fprintf(fp, "<dt id=\"%s\"><h2>%s - %s</h2></dt>", type.name, type.name, type.description);
        // A parent index that is negative or past the list means no parent. Just one level is
        // followed: what the parent inherits from its own parent is not listed.
        const lua_lib_h *parent =
            type.parent >= 0 && type.parent < (int)Lua_object_types.size() ? &Lua_object_types[type.parent] : nullptr;
        lua_output_type_html(fp, type, parent);
    }
    fputs("</dl>", fp);
}

}  // namespace

// Returns 0 if the file cannot be opened and 1 otherwise. An existing file is overwritten. With
// lua_flag at 0 the page is still written, but with no language and no reference in it.
int script_output_to_html(script_host *host, const char *file_name)
{
    FILE *fp = fopen(file_name, "w");
    if (!fp) {
        return 0;
    }
    const bool lua = host->lua_flag != 0;
    fprintf(fp, "<html>\n<head>\n\t<title>Script output: %d.%d.%d (%s)</title>\n</head>\n", SCRIPT_BUILD_MAJOR,
            SCRIPT_BUILD_MINOR, SCRIPT_BUILD_PATCH, host->name);
    fputs("<body>", fp);
    fprintf(fp, "\t<h1>Script Output - Build %d.%d.%d (%s)</h1>\n", SCRIPT_BUILD_MAJOR, SCRIPT_BUILD_MINOR,
            SCRIPT_BUILD_PATCH, host->name);
    fputs("<dl>", fp);
    fputs("<dt><b>Scripting languages</b></dt>", fp);
    if (lua) {
        fputs("<dd><a href=\"#Lua\">Lua</a></dd>", fp);
    }
    fputs("</dl>", fp);
    fputs("<dl>", fp);
    if (lua) {
        fputs("<dt><H2><a name=\"#Lua\">Lua</a></H2></dt>", fp);
        fputs("<dd>", fp);
        lua_output_html_reference(fp);
        fputs("</dd>", fp);
    }
    fputs("</dl></body></html>", fp);
    fclose(fp);
    return 1;
}
