#pragma once
// The comparison the "compare to database and update database" run makes:
// the model's copy on the left, the live database's import on the right,
// both in the server's own form of checks, defaults and view queries.
#include <memory>
#include <string>
#include <vector>

#include "compare/zDifferences.h"
#include "model/zDataDictionary.h"

class TDBConnection;
class TVELSettingsList;

struct TComparison {
  std::unique_ptr<TVELDataDictionary> Model = std::make_unique<TVELDataDictionary>();
  std::unique_ptr<TVELDataDictionary> Database = std::make_unique<TVELDataDictionary>();
  TVELDifferences Differences;

  // server: our driver's connection to the database (not connected), which
  // gives the server's texts; parameters: those the import reads it with.
  TComparison(const TVELDataDictionary& model, TDBConnection& server, const TVELSettingsList& parameters);

  struct TChange {
    std::string Name;    // the model's name of the object, else the database's
    std::string Detail;  // its status and differing lines
  };
  // Each object that is not unchanged.
  std::vector<TChange> Changed() const;
  // The same as text, with the differing lines.
  std::string Changes() const;
};
