#include "zTestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

std::string SourceDir() { return VARLO_SOURCE_DIR; }
std::string FixturesDir() { return VARLO_FIXTURES_DIR; }

std::string CorpusSqlDir() {
  // Set when the project is checked out somewhere other than beside shared/.
  if (const char* dir = std::getenv("VARLO_CORPUS_SQL_DIR"); dir && *dir) return dir;
  return (std::filesystem::path(VARLO_SOURCE_DIR).parent_path() / "shared" / "corpus" / "sql").string();
}

std::string SharedCorpusDir(const std::string& name) {
  return (std::filesystem::path(VARLO_SOURCE_DIR).parent_path() / "shared" / "corpus" / name).string();
}

bool CorpusSqlPresent() {
  std::error_code error;
  return std::filesystem::is_directory(CorpusSqlDir(), error);
}

std::string MakeTestTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/varlo-test.XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary test folder");
  return pattern;
}

bool RunningInCI() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}
