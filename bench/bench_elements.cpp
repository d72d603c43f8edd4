// Reading a model text the way the loaders do: each object's element is found
// from a running position in the whole text, then each of its leaves by tag
// from the start of the object's own body.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "elements/zSettingsList.h"
#include "elements/zXMLUtils.h"

namespace {

// The writer in ModelText and the reader in BM_ReadEveryLeaf share this list, so the leaves are
// looked up in the order they were written.
const std::vector<std::string>& LeafTags() {
  static const std::vector<std::string> tags = {"ID", "NAME", "CAPTION", "DATATYPE", "NOTNULL",
                                                "DEFAULTVALUE", "COMMENTS", "NOTES", "PK", "FK"};
  return tags;
}

// About 4.5 MB: objects of ten leaves each.
const std::string& ModelText() {
  // Built on the first call and kept for the whole run. The benchmarks call it before their timed
  // loops, so building it is not measured.
  static const std::string text = [] {
    std::string body;
    for (int i = 0; i < 10000; ++i) {
      std::string leaves;
      // Every leaf but ID holds angle brackets, as in "value of NAME <5>", so the values contain
      // characters that XML reserves for markup.
      for (const auto& tag : LeafTags())
        leaves += ValueToXML(tag, tag == "ID" ? std::to_string(i) : "value of " + tag + " <" + std::to_string(i) + ">");
      body += WrapInXMLTag("ATTRIBUTE", leaves);
    }
    return WrapInXMLTag("DATADICT", body);
  }();
  return text;
}

void BM_ReadEveryLeaf(benchmark::State& state) {
  const std::string& text = ModelText();
  for (auto _ : state) {
    // Starts at zero in each iteration, so each one walks the whole text again.
    long long pos = 0;
    std::size_t objects = 0;
    std::string object;
    while (GetNextElementFromXML("Attribute", pos, text, object)) {
      for (const auto& tag : LeafTags()) {
        // Reset for each leaf, so a later tag such as FK is searched for past all the leaves
        // before it.
        long long from = 0;
        benchmark::DoNotOptimize(GetValueFromXML(tag, from, object, ""));
      }
      ++objects;
    }
    benchmark::DoNotOptimize(objects);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadEveryLeaf)->Unit(benchmark::kMillisecond);

void BM_SettingsGroupLoad(benchmark::State& state) {
  TVELSettingsList source;
  for (int i = 0; i < 60; ++i) source.SetValue("OPTION" + std::to_string(i), std::to_string(i * 7));
  long long pos = 0;
  const std::string xml = source.SaveToXML("GENERATION");
  // The body is taken out once here, which leaves only filling, counting and destroying a list in
  // the timed loop.
  const std::string body = GetElementFromXML("GENERATION", pos, xml, "");
  for (auto _ : state) {
    TVELSettingsList list;
    list.LoadFromXML(body);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_SettingsGroupLoad);

void BM_VisitVersionsInFile(benchmark::State& state) {
  std::string dirTemplate = (std::filesystem::temp_directory_path() / "bench_elements_XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer.
  if (!::mkdtemp(dirTemplate.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = dirTemplate;
  const auto file = dir / "versions.vlz";
  {
    // The enclosing block closes the stream, so all the data is written out before the file is
    // read or its size taken.
    std::ofstream out(file, std::ios::binary);
    // Each of the eight elements holds the first 1,048,576 bytes of the model text, cut off
    // wherever that falls, so the DATADICT tag inside is left unclosed.
    for (int v = 0; v < 8; ++v) out << WrapInXMLTag("VERSION", ModelText().substr(0, 1 << 20));
  }
  const std::string name = file.string();
  for (auto _ : state) {
    // Both positions carry over from one call to the next and return to zero for each new pass
    // over the file.
    int64_t start = 0, end = 0;
    int found = 0;
    while (FindElementInXMLFile(name, start, end, "VERSION")) ++found;
    benchmark::DoNotOptimize(found);
  }
  // The size has to be read before the folder is removed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(file)));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VisitVersionsInFile)->Unit(benchmark::kMillisecond);

}  // namespace
