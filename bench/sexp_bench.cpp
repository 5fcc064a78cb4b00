// Mission-language reader against a raw byte scan of the same text, measured
// in the same run: a mission's worth of generated formulas (events, goals and
// cues) read into a fresh node pool, and a scan that counts the parentheses of
// the same text. The ratio of the figures is what matters.
//
// The writer of the error-report form on formulas 30 and 200 lists deep
// (the reader's limit), beside a byte scan of the text it writes: its cost
// follows the length of that text, so the two rates stay within a small
// factor whatever the depth. A write slower than BENCH_WRITE_BOUND_NS is
// reported as an error.

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "sexp/sexp.h"

#include "bench_raw_scan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int NUM_FORMULAS = 400;

// Formulas in mission text, one per line after "$Formula:".
const std::string &generated_formulas()
{
    static std::string text;
    if (!text.empty()) {
        return text;
    }
    char buf[1024];
    for (int i = 0; i < NUM_FORMULAS; i++) {
        snprintf(buf, sizeof(buf),
                 "$Formula: ( when\n"
                 "   ( and\n"
                 "      ( is-destroyed-delay %d \"Alpha %d\" \"Beta %d\" )\n"
                 "      ( or ( has-arrived-delay 0 \"Gamma %d\" ) ( > ( mission-time ) %d ) )\n"
                 "      ( not ( is-event-true-delay \"Event %d\" 0 ) )\n"
                 "   )\n"
                 "   ( send-message \"#Command\" \"High\" \"Message %d\" )\n"
                 "   ( set-object-position \"Delta %d\" %d %d %d )\n"
                 "   ( modify-variable @Score[0] ( + @Score[0] %d ) )\n"
                 "   true\n"
                 ")\n",
                 i % 30, i, i, i, i * 7, i, i, i, i, -i, i * 3, i % 10);
        text += buf;
    }
    text += "#End\n";
    return text;
}

long read_all_formulas()
{
    long nodes = 0;
    sexp_init();
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    snprintf(Sexp_variables[0].name, sizeof(Sexp_variables[0].name), "Score");
    reset_parse();
    while (optional_string("$Formula:")) {
        nodes += sexp_parse_from_text();
    }
    return nodes;
}

void BM_FormulaRawByteScan(benchmark::State &state)
{
    const std::string &text = generated_formulas();
    for (auto _ : state) {
        long depth = 0;
        long lists = 0;
        for (unsigned char c : text) {
            depth += (c == '(') - (c == ')');
            lists += (c == '(');
        }
        benchmark::DoNotOptimize(depth);
        benchmark::DoNotOptimize(lists);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_FormulaRawByteScan);

void BM_ReadMissionFormulas(benchmark::State &state)
{
    const std::string &text = generated_formulas();
    Cmdline_noparseerrors = 0;
    read_file_text_from_string(text.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_all_formulas());
    }
    if (parse_error_count || parse_warning_count) {
        state.SkipWithError("the generated formulas did not read cleanly");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ReadMissionFormulas);

// A depth-200 formula writes about 200 KB; far below a second of writing,
// where writing each list twice per level took seconds from depth 22 on.
const double BENCH_WRITE_BOUND_NS = 50e6;

// A formula nested depth lists deep, with a short list, a variable and a
// string beside each next level down, over many lines (the table reader
// cuts a line of more than 4095 characters into lines of its own).
int read_deep_formula(int depth)
{
    std::string text = "( is-destroyed \"Alpha 1\" )";
    for (int level = depth - 1; level >= 1; level--) {
        text = "( and ( = " + std::to_string(level) + " @Score[0] )\n" + text + " \"Alpha " + std::to_string(level) + "\" )";
    }
    static std::string held;
    held = "$Formula: " + text + "\n#End\n";
    sexp_init();
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    snprintf(Sexp_variables[0].name, sizeof(Sexp_variables[0].name), "Score");
    snprintf(Sexp_variables[0].text, sizeof(Sexp_variables[0].text), "12");
    Cmdline_noparseerrors = 0;
    read_file_text_from_string(held.c_str());
    reset_parse();
    if (!optional_string("$Formula:")) {
        return -1;
    }
    const int head = sexp_parse_from_text();
    return parse_error_count ? -1 : head;
}

// The written text of a formula, in a buffer it fits.
std::string written_formula(int head)
{
    std::vector<char> buf(1 << 22);
    sexp_formula_to_text(head, buf.data(), (int)buf.size());
    return buf.data();
}

void BM_WriteDeepFormula(benchmark::State &state)
{
    const int head = read_deep_formula((int)state.range(0));
    if (head < 0) {
        state.SkipWithError("the deep formula did not read cleanly");
        return;
    }
    const size_t length = written_formula(head).size();
    std::vector<char> buf(length + 1);
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sexp_formula_to_text(head, buf.data(), (int)buf.size());
        benchmark::DoNotOptimize(buf.data());
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)length);
    state.counters["bytes"] = (double)length;
    if (state.iterations() > 0 && ns / (double)state.iterations() > BENCH_WRITE_BOUND_NS) {
        state.SkipWithError("writing the formula took longer than its bound");
    }
}
BENCHMARK(BM_WriteDeepFormula)->ArgName("depth")->Arg(30)->Arg(200);

void BM_WrittenFormulaRawByteScan(benchmark::State &state)
{
    const int head = read_deep_formula((int)state.range(0));
    if (head < 0) {
        state.SkipWithError("the deep formula did not read cleanly");
        return;
    }
    const std::string text = written_formula(head);
    bench_raw_byte_scan(state, text);
}
BENCHMARK(BM_WrittenFormulaRawByteScan)->ArgName("depth")->Arg(30)->Arg(200);

}  // namespace
