// The baseline every table-reading benchmark is measured beside: a newline
// count and byte sum over the same text, so every byte is looked at once.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

inline void bench_raw_byte_scan(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        unsigned long lines = 0;
        unsigned long sum = 0;
        for (unsigned char c : text) {
            lines += (c == '\n');
            sum += c;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
