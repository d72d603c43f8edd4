#pragma once
// The targets the connection frame's tests choose from: three shipped ones
// and the test target `full`, whose connection kinds form a choice group.
#include <filesystem>
#include <string>

#include "zTestPaths.h"

// Writes them into root/definitions (root ends in "/").
inline void CopyConnectionTargets(const std::string& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root + "definitions");
  for (const char* id : {"postgresql9", "sqlite3", "dbindependent"})
    for (const char* ext : {".def", ".typ"}) {
      const fs::path source = SourceDir() + "/data/definitions/" + id + ext;
      if (fs::exists(source)) fs::copy_file(source, root + "definitions/" + id + ext);
    }
  for (const char* file : {"full.def", "full.typ"})
    fs::copy_file(SourceDir() + "/tests/fixtures/definitions/" + file, root + "definitions/" + file);
}
