// SQL text routines on generated scripts. SplitTokens must stay linear in the
// statement length: a long INSERT ... VALUES list is one statement.
#include <benchmark/benchmark.h>

#include <string>

#include "sqltext/zParseScript.h"
#include "sqltext/zSQLTextUtils.h"

namespace {

// Builds one statement that ends at its sole semicolon and holds rows + 1 value tuples: 256 rows
// give 257, the last with NULL in place of the composer.
std::string MakeStatement(int rows) {
  std::string s = "INSERT INTO \"Track\" (\"TrackId\", \"Name\", \"Composer\") VALUES\r\n";
  for (int i = 0; i < rows; ++i) {
    s += "    (" + std::to_string(i) + ", 'Track " + std::to_string(i) + "', 'A. Composer'),\r\n";
    // A line comment follows rows 0, 50, 100 and so on, six of them for 256 rows. Its quotes and
    // block markers are plain text there, so a routine has to recognise the comment before it
    // looks for literals.
    if (i % 50 == 0) s += "    -- a comment with 'quotes' and /* markers */\r\n";
  }
  s += "    (0, 'last', NULL);\r\n";
  return s;
}

// Literals are taken out once, before the timed loop, so the loop measures SplitTokens alone, and
// the byte rate counts the statement after extraction, not the generated one.
void BM_SplitTokens(benchmark::State& state) {
  TStringList table;
  const std::string statement = ExtractLiterals(MakeStatement(static_cast<int>(state.range(0))), "'", table);
  for (auto _ : state) {
    TStringList tokens;
    SplitTokens(statement, tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(statement.size()));
}
// Sizes run 256, 1024, 4096, 16384 and 65536 rows; the times are fitted against a linear curve
// over the N set above.
BENCHMARK(BM_SplitTokens)->RangeMultiplier(4)->Range(256, 65536)->Complexity(benchmark::oN);

void BM_Tokenizer(benchmark::State& state) {
  const std::string script = MakeStatement(static_cast<int>(state.range(0)));
  TVELTokenizer tokenizer;
  for (auto _ : state) {
    auto tokens = tokenizer.TokenizeText(script, 0);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_Tokenizer)->RangeMultiplier(4)->Range(256, 65536)->Complexity(benchmark::oN);

void BM_StripSQLComments(benchmark::State& state) {
  const std::string script = MakeStatement(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(StripSQLComments(script, "\"", "\"", "'"));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_StripSQLComments)->RangeMultiplier(4)->Range(256, 65536)->Complexity(benchmark::oN);

void BM_LiteralRoundTrip(benchmark::State& state) {
  const std::string script = MakeStatement(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The table starts empty in each pass, so no pass works with the literals of an earlier one.
    TStringList table;
    benchmark::DoNotOptimize(ExpandLiteralRefs(ExtractLiterals(script, "'", table), table));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LiteralRoundTrip)->RangeMultiplier(4)->Range(256, 65536)->Complexity(benchmark::oN);

}  // namespace
