// Mission-language reader against a raw byte scan of the same text, measured
// in the same run: a mission's worth of generated formulas (events, goals and
// cues) read into a fresh node pool, and a scan that counts the parentheses of
// the same text. The ratio of the figures is what matters.

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/sexp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

}  // namespace
