#pragma once
// Small helpers every test folder uses: the message an engine call raises,
// whole files as bytes, the running test's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "utils/zError.h"
#include "zTestPaths.h"

// The text of the EVELError the call raises, "(no error)" when it raises none.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const EVELError& e) {
    return e.what();
  }
  return "(no error)";
}

// Read in one block: a character iterator costs seconds per report under the
// sanitizers.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string CurrentTestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Sets (or, given no value, removes) an environment variable while it lives and
// puts the old state back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

// Single quotes around a test-made value for the shell.
inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The environment variable's value; false when it is unset or empty.
inline bool ReadEnvironmentText(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return false;
  value = text;
  return true;
}

// Whether this run takes a sample of the long sweeps over the corpus (each
// schema on one engine, not on every one): the sanitized run sets
// VARLO_SWEEP_SAMPLE=1, as the plain run makes every cell.
inline bool SweepSampled() {
  std::string value;
  return ReadEnvironmentText("VARLO_SWEEP_SAMPLE", value) && value == "1";
}

// In a test that reads the public SQL corpus: without it the test skips,
// and fails under CI.
#define REQUIRE_SQL_CORPUS()                                                           \
  do {                                                                                 \
    if (!CorpusSqlPresent()) {                                                         \
      if (RunningInCI()) FAIL() << "the SQL corpus is missing: " << CorpusSqlDir();    \
      GTEST_SKIP() << "no SQL corpus at " << CorpusSqlDir() << "; this test needs it"; \
    }                                                                                  \
  } while (false)
