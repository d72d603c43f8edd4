#pragma once
// The small model of the change-by-target sweep and its single changes,
// shared by the script sweep and the live runs: three tables with keys, a
// foreign key, an index, an unnamed column check, a named check, a unique
// constraint, a default and comments.
#include <memory>
#include <string>
#include <vector>

#include "model/zDataDictionary.h"

struct TSweepChange {
  const char* Name;
  // Changes the new version of the model; objects it adds are added after
  // every object of the base model, so the two versions' objects match.
  void (*Apply)(TVELDataDictionary& model, const std::string& nameBegin, const std::string& nameEnd);
};

const std::vector<TSweepChange>& SweepChanges();

// The base model on the target (change none) or its changed version;
// everything selected.
std::unique_ptr<TVELDataDictionary> BuildSweepModel(const std::string& target, const TSweepChange* change);

// The name quoted as the sweep model's texts quote names on the target.
std::string SweepQuoted(const std::string& target, const std::string& name);

// A view of the model, numbered like a new object (add it to both versions
// in the same order); its code reads the named columns of one table.
void AddSweepView(TVELDataDictionary& model, const std::string& target, const std::string& name,
                  const std::string& table, const std::vector<std::string>& columns);

struct TSweepCell {
  std::vector<std::string> Statements;
  std::vector<std::string> LogLines;  // "Warning: ..." and "Error: ..."
  int Refusals = 0;                   // warnings and errors
  bool Succeeded = false;
  // The statements, then the log lines as comments, each ending in a line break.
  std::string Text() const;
};

// The alter script from the base model to its changed version, on the
// target's own engine, without header and step titles.
TSweepCell RunSweepCell(const std::string& target, const TSweepChange& change);
