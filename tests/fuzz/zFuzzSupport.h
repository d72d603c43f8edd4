#pragma once
// What the fuzz targets share. Each target is one LLVMFuzzerTestOneInput:
// libFuzzer drives it in the clang build (scripts/fuzz.sh), and the suite's
// replay program feeds it the kept inputs in the ordinary build.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Once per process: the data folders of the source tree, the program's
// drivers, fixed text metrics (no display), and settings and temporary
// files in a private folder, so that a run touches nothing of the user's.
void FuzzSetUp();
// That private folder; removed when the process ends normally.
const std::filesystem::path& FuzzScratchDir();
// A file of the scratch folder holding exactly the bytes.
std::filesystem::path FuzzWriteFile(const std::filesystem::path& name, std::string_view bytes);
// An empty sub-folder of the scratch folder, emptied first when it exists.
std::filesystem::path FuzzFreshFolder(std::string_view name);
// Runs the reader. A refusal (any exception) is the answer hostile input
// should get; only a crash, a sanitizer report or a hang is a finding.
void FuzzRun(const std::function<void()>& reader);

// Reads length-prefixed parts: a one-byte tag, a two-byte little-endian
// length, then that many bytes (fewer at the end of the input). Lets one
// input describe several files while mutations keep the framing.
struct TFuzzPart {
  uint8_t Tag;
  std::string_view Bytes;
};
std::vector<TFuzzPart> FuzzParts(std::string_view input);
// The inverse, for writing seeds.
std::string FuzzPart(uint8_t tag, std::string_view bytes);
