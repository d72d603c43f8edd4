// Text routines that run over whole scripts and model texts during generation.
#include <benchmark/benchmark.h>

#include <string>

#include "utils/zStringUtils.h"
#include "utils/zTextSimilarity.h"

namespace {

std::string ScriptWithSections(int sections) {
  std::string s;
  for (int i = 0; i < sections; ++i) {
    // Names cycle through S0 to S49, so 100 sections use each name twice and 2000 use it forty
    // times.
    const std::string name = "S" + std::to_string(i % 50);
    s += "CREATE TABLE T" + std::to_string(i) + " (ID INTEGER);\r\n";
    s += "{$IFDEF " + name + "}\r\nGRANT SELECT ON T" + std::to_string(i) + " TO PUBLIC;\r\n{$ENDIF " + name + "}\r\n";
  }
  return s;
}

void BM_ApplyConditionalSections(benchmark::State& state) {
  const std::string script = ScriptWithSections(static_cast<int>(state.range(0)));
  // Three of the fifty names are listed, which matches 6 of 100 sections or 120 of 2000.
  for (auto _ : state) benchmark::DoNotOptimize(ApplyConditionalSectionsByText(script, "S1;S7;S20"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ApplyConditionalSections)->Arg(100)->Arg(2000);

void BM_FindTextFrom(benchmark::State& state) {
  // The closing tag stands after all the filler and differs in letter case from the searched text,
  // so a search has to cross the full length to reach it.
  const std::string text = std::string(static_cast<std::size_t>(state.range(0)), 'x') + "</DATADICT>";
  for (auto _ : state) benchmark::DoNotOptimize(FindTextFrom("</datadict>", text, 1));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindTextFrom)->Arg(1 << 20);

void BM_TextSimilarityPercent(benchmark::State& state) {
  std::string a, b;
  for (int i = 0; i < state.range(0); ++i) {
    // 7 and 11 share no factor with 26, so both strings pass through the whole alphabet but in
    // different orders: a, h, o against a, l, w.
    a += static_cast<char>('a' + (i * 7) % 26);
    b += static_cast<char>('a' + (i * 11) % 26);
  }
  for (auto _ : state) benchmark::DoNotOptimize(TextSimilarityPercent(a, b));
}
BENCHMARK(BM_TextSimilarityPercent)->Arg(30)->Arg(1000);

}  // namespace
