// The operator reference "sexps.html" written by "-output_sexps" from the
// mission language's tables.
#include "sexp/sexp.h"
#include "sexp/sexp_internal.h"

#include "cmdline/cmdline.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

namespace {

// Walks the file, failing the test at the first place it leaves the layout.
class ReferenceReader {
public:
    explicit ReferenceReader(const std::string &text) : text_(text) {}

    // Consumes the expected text if it stands at the cursor. On a mismatch the cursor stays put
    // and the failure is not fatal, so a caller that needs the layout intact has to check the
    // result.
    bool take(const std::string &expected)
    {
        if (text_.compare(pos_, expected.size(), expected) != 0) {
            ADD_FAILURE() << "expected [" << expected << "] at " << pos_ << ", found ["
                          << text_.substr(pos_, 80) << "]";
            return false;
        }
        pos_ += expected.size();
        return true;
    }
    bool at(const std::string &expected) const { return text_.compare(pos_, expected.size(), expected) == 0; }
    // Returns the text before the end marker and leaves the cursor on the marker, which the caller
    // still has to take. If the marker is missing, the rest of the text is returned and the cursor
    // moves to its end.
    std::string until(const std::string &end)
    {
        size_t stop = text_.find(end, pos_);
        if (stop == std::string::npos) {
            ADD_FAILURE() << "no [" << end << "] after " << pos_;
            stop = text_.size();
        }
        std::string out = text_.substr(pos_, stop - pos_);
        pos_ = stop;
        return out;
    }
    bool done() const { return pos_ == text_.size(); }

private:
    // Only a reference is kept, so the string has to outlive the reader.
    const std::string &text_;
    size_t pos_ = 0;
};

// The text expected inside "<dd>". A newline of the help stays and gets "<br>" after it, so
// "a\r\nb" becomes "a\r\n<br>b". An operator without help shows its argument limits instead.
std::string entry_body(const sexp_operator &op)
{
    const char *help = sexp_operator_help_text(op.value);
    if (!help) {
        return "Min arguments: " + std::to_string(op.min) + ", Max arguments: " + std::to_string(op.max);
    }
    std::string out;
    for (const char *c = help; *c; c++) {
        out += *c;
        if (*c == '\n') {
            out += "<br>";
        }
    }
    return out;
}

// Reads the entries of one section; every operator must be the next one of
// the table that belongs there.
void read_entries(ReferenceReader &r, int category, int submenu, std::map<std::string, int> &seen)
{
    for (int i = 0; i < Num_sexp_operators; i++) {
        const sexp_operator &op = Sexp_operators[i];
        // A submenu of -1 picks the operators of the category that belong to no submenu.
        if ((op.value & OP_CATEGORY_MASK) != category || sexp_operator_submenu(op.value) != submenu) {
            continue;
        }
        // One entry out of place ends the section, since the operators after it would be compared
        // with the wrong entries.
        if (!r.take(std::string("<dt><b>") + op.text + "</b></dt>\n<dd>")) {
            return;
        }
        EXPECT_EQ(r.until("</dd>\n"), entry_body(op)) << op.text;
        r.take("</dd>\n");
        seen[op.text]++;
    }
}

TEST(SexpReference, OutputSexpsWritesEveryCategorySubmenuAndOperator)
{
    testutil::TempDir dir;
    const std::string path = dir.path();
    // The working directory belongs to the whole process, so the change is made in the child. Exit
    // status 3 marks a failed chdir.
    auto run = testutil::run_in_child([path] {
        if (chdir(path.c_str()) != 0) {
            _exit(3);
        }
        printf("start=%d\n", parse_cmdline("-output_sexps ") ? 1 : 0);
    });
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // With this option parse_cmdline has to return false.
    EXPECT_NE(run.out.find("start=0"), std::string::npos);
    const std::string html = testutil::read_file(dir.file("sexps.html"));
    ASSERT_FALSE(html.empty());

    ReferenceReader r(html);
    r.take("<html>\n<head>\n\t<title>SEXP Output: 3.6.9</title>\n</head>\n<body>\t<h1>Sexp Output - Build 3.6.9</h1>\n");
    r.take("<dl>");
    // First pass: the contents list. Its links use the menu values as anchors, and the second pass
    // expects the same values as ids.
    for (int c = 0; c < Num_sexp_operator_menus; c++) {
        const sexp_menu &menu = Sexp_operator_menus[c];
        r.take("<dt><a href=\"#" + std::to_string(menu.value) + "\">" + menu.name + "</a></dt>");
        for (int s = 0; s < Num_sexp_change_submenus; s++) {
            const sexp_menu &sub = Sexp_change_submenus[s];
            if ((sub.value & OP_CATEGORY_MASK) == menu.value) {
                r.take("<dd><a href=\"#" + std::to_string(sub.value) + "\">" + sub.name + "</a></dd>");
            }
        }
    }
    r.take("</dl>");

    std::map<std::string, int> seen;
    r.take("<dl>");
    for (int c = 0; c < Num_sexp_operator_menus; c++) {
        const sexp_menu &menu = Sexp_operator_menus[c];
        r.take("<dt id=\"" + std::to_string(menu.value) + "\"><h2>" + menu.name + "</h2></dt>\n<dd><dl>");
        for (int s = 0; s < Num_sexp_change_submenus; s++) {
            const sexp_menu &sub = Sexp_change_submenus[s];
            if ((sub.value & OP_CATEGORY_MASK) != menu.value) {
                continue;
            }
            r.take("<dt id=\"" + std::to_string(sub.value) + "\"><h3>" + sub.name + "</h3></dt>\n<dd><dl>");
            read_entries(r, menu.value, sub.value, seen);
            r.take("</dl></dd>");
        }
        // Operators without a submenu follow after the submenus of their menu.
        read_entries(r, menu.value, -1, seen);
        r.take("</dl></dd>");
    }
    r.take("</dl></body>\n</html>\n");
    EXPECT_TRUE(r.done());

    // Every operator of a menu appears once; the 25 of no menu are not listed.
    int listed = 0;
    for (int i = 0; i < Num_sexp_operators; i++) {
        const sexp_operator &op = Sexp_operators[i];
        int expected = (op.value & OP_CATEGORY_MASK) == OP_CATEGORY_UNLISTED ? 0 : 1;
        // The map gives 0 for a name that was not read, which is what an unlisted operator needs;
        // an entry written twice would give 2.
        EXPECT_EQ(seen[op.text], expected) << op.text;
        listed += expected;
    }
    // Adding or removing a listed operator changes this total.
    EXPECT_EQ(listed, 342);
    EXPECT_NE(html.find("<dt><b>+</b></dt>\n<dd>Plus (Arithmetic operator)\r\n<br>"), std::string::npos);
}

}  // namespace
