#pragma once
// A report generator on a model of a fixture target, writing into a private
// folder of the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "model/zDataDictionary.h"
#include "reports/zReportGenerator.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

// What the shell command writes to its output (stderr too when the command
// asks for it); empty when it cannot be started.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

class ReportTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  std::filesystem::path dir_ = MakeTestTempDir();
  std::unique_ptr<TVELDataDictionary> model_;
  TVELReportGenerator generator_;

  explicit ReportTest(const std::string& target = "reports") : model_(NewModel(target)) {
    generator_.SetDbId(target);
    Set(ReportKeys::OUTPUTPATHHTML, dir_.string());
  }
  ~ReportTest() override { std::filesystem::remove_all(dir_); }

  void Set(std::string_view key, std::string_view value) { generator_.DocumentSettings.SetValue(key, value); }
  std::string Get(std::string_view key) const { return generator_.DocumentSettings.GetValue(key); }
  void Generate() { generator_.GenerateReport(*model_); }
  std::string Page(const std::string& name) const { return ReadBytes(dir_ / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  // The names of the files in the output folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};
