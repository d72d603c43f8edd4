#pragma once
// Scratch data roots for the target tests: a private folder with its own
// definitions/ that the data-folder resolver points at while the scope lives.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "utils/zAppContext.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

class TDataRootScope {
public:
  // The fixture definitions when no folder is given, else a fresh empty root.
  explicit TDataRootScope(bool scratch = true) {
    if (scratch) {
      root_ = MakeTestTempDir() + "/";
      std::filesystem::create_directories(root_ + "definitions");
      owned_ = true;
    } else {
      root_ = FixturesDir() + "/";
    }
    AppContext().SetDataRootOverride(root_);
  }
  ~TDataRootScope() {
    AppContext().SetDataRootOverride("");
    std::error_code ec;
    if (owned_) std::filesystem::remove_all(root_, ec);
  }
  TDataRootScope(const TDataRootScope&) = delete;
  TDataRootScope& operator=(const TDataRootScope&) = delete;

  const std::string& Root() const { return root_; }
  std::string Definitions() const { return root_ + "definitions/"; }

  // Bytes as given: the tests choose their own line breaks.
  void Write(const std::string& relativePath, const std::string& text) const {
    std::ofstream(root_ + relativePath, std::ios::binary) << text;
  }
  void CopyFixture(const std::string& fixtureName, const std::string& relativePath) const {
    std::filesystem::copy_file(FixturesDir() + "/definitions/" + fixtureName, root_ + relativePath,
                               std::filesystem::copy_options::overwrite_existing);
  }

private:
  std::string root_;
  bool owned_ = false;
};

