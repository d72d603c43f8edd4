// An SQL script imported into a model of one of the shipped targets: the
// first byte picks the target (and with it the driver that splits the
// script), the rest is the script file.
#include <iterator>
#include <string_view>

#include "dbaccess/zCreateDBConnection.h"
#include "model/zDataDictionary.h"
#include "zFuzzSupport.h"

namespace {
const char* const kScriptTargets[] = {"sqlite3",       "postgresql9",   "mysql8",       "mssqlserver2016",
                                      "oracle11",      "firebird3",     "interbase2020", "db2luw11",
                                      "msaccess2007",  "dbindependent", "dbase4",       "paradox7",
                                      "dbisam4",       "mssqlserver2005", "oracle9",    "foxpro2"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  if (size == 0) return 0;
  const char* target = kScriptTargets[data[0] % std::size(kScriptTargets)];
  const std::string_view script(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto file = FuzzWriteFile("import.sql", script);
  FuzzRun([&] {
    TVELDataDictionary model;
    model.SetTargetDBMS(target);
    TStringList messages;
    ImportSQLFile(model, nullptr, file.string(), {}, &messages);
  });
  return 0;
}
