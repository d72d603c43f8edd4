/*
 * Decides whether each difference or error of a round trip is accounted for. JudgePeerRoad puts
 * the error lines beside the catalogue differences and tries each item against the expected list,
 * the open faults and the import's warnings, in that order; what is left fails the test.
 * WarningNames makes the last match by breaking the object's key into kind words and names with
 * NamedObject and looking for them in the warning. Listed objects that show up are gathered in the
 * caller's seen set, so FailListedNotShown has to run after the last road of its prefix.
 */
#include "zPeerSuiteJudge.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <regex>

#include "zTestPaths.h"

namespace fs = std::filesystem;

fs::path PeerExpectedFile() { return fs::path(SourceDir()) / "tests/drivers/peer_suite_expected.txt"; }

fs::path PeerOpenFaultsFile() { return fs::path(SourceDir()) / "tests/drivers/peer_suite_open_faults.txt"; }

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Bytes from 0x80 up count as letters, so a UTF-8 name is not cut at an accented character.
bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80) != 0; }

// A match counts only where no word runs on past either end: "id" is not found in "grid" but is in
// "t.id". Where the word itself begins or ends with punctuation, that end needs no boundary. After
// a rejected match the search goes on one character later.
bool HoldsWord(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !WordChar(text[at - 1]) || !WordChar(word.front());
    const std::size_t end = at + word.size();
    const bool after = end >= text.size() || !WordChar(text[end]) || !WordChar(word.back());
    if (before && after) return true;
  }
  return false;
}

std::string Unquoted(std::string name) {
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '`') && name.back() == name.front())
    return name.substr(1, name.size() - 2);
  return name;
}

// The dotted name at the start of text, in its parts; text is left after it.
std::vector<std::string> NameParts(std::string& text) {
  // Starting with one empty part keeps parts.back() valid from the first character, and the result
  // is never empty. For "a.b".c (x) the parts are a.b and c, and text keeps the blank and (x):
  // dots and blanks inside quotes do not split.
  std::vector<std::string> parts(1);
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '`') {
      const std::size_t end = text.find(c, i + 1);
      const std::size_t stop = end == std::string::npos ? text.size() : end;
      parts.back() += text.substr(i + 1, stop - i - 1);
      i = stop;
    } else if (c == '.') {
      parts.emplace_back();
    } else if (c == ' ' || c == '(') {
      break;
    } else {
      parts.back() += c;
    }
  }
  text = i < text.size() ? text.substr(i) : std::string();
  return parts;
}

struct TNamedObject {
  std::vector<std::string> Kinds;  // any one of them
  std::vector<std::string> Names;  // each of them
};

// Breaks an object's key into the words a warning may use for its kind and the names it must hold.
// "column public.t.c" gives the kind column and the names t and c. An unknown kind leaves both
// lists empty, which WarningNames takes as not named.
TNamedObject NamedObject(std::string object) {
  if (object.starts_with("catalogue ")) object.erase(0, 10);
  // Longer kinds first, so "foreign key" wins over "key".
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kinds = {
      {"materialized view", {"materialized view", "view"}}, {"foreign table", {"foreign table", "table"}},
      {"foreign key", {"foreign key", "constraint", "reference"}}, {"primary key", {"primary key", "constraint"}},
      {"constraint trigger", {"constraint trigger", "trigger"}}, {"event trigger", {"event trigger"}},
      {"composite type", {"type"}}, {"range type", {"type", "range"}}, {"base type", {"type"}},
      {"window function", {"function"}}, {"unique", {"unique", "constraint", "key", "index"}},
      {"check", {"check", "constraint"}}, {"exclusion", {"exclusion", "constraint"}}, {"index", {"index"}},
      {"table", {"table"}}, {"view", {"view"}}, {"column", {"column"}}, {"function", {"function", "routine"}},
      {"procedure", {"procedure", "routine"}}, {"aggregate", {"aggregate"}}, {"trigger", {"trigger"}},
      {"rule", {"rule"}}, {"sequence", {"sequence"}}, {"domain", {"domain"}}, {"enum", {"enum", "type"}},
      {"policy", {"policy"}}, {"schema", {"schema"}}, {"extension", {"extension"}}, {"collation", {"collation"}},
      {"server", {"server"}}, {"publication", {"publication"}}, {"event", {"event"}}, {"type", {"type"}}};
  TNamedObject named;
  std::string rest;
  for (const auto& [kind, words] : kinds) {
    if (object.starts_with(kind + " ")) {
      named.Kinds = words;
      rest = object.substr(kind.size() + 1);
      break;
    }
  }
  if (named.Kinds.empty()) return named;
  const std::vector<std::string> parts = NameParts(rest);
  const std::string& kind = named.Kinds.front();
  named.Names.push_back(parts.back());
  if ((kind == "column" || kind == "trigger" || kind == "policy" || kind == "rule") && parts.size() >= 2)
    named.Names.insert(named.Names.begin(), parts[parts.size() - 2]);
  // MariaDB's catalogue keys an object of a table by the table and the line
  // of SHOW CREATE TABLE: "table t column `c`", "table t KEY `k`".
  if (kind == "table" || kind == "sequence") {
    // NameParts has moved rest past the table's name, so what is left is the catalogue's line: for
    // "table t KEY `k`" it is "KEY `k`", which turns the kinds into key and index and the names
    // into t and k.
    std::string line = rest;
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    static const std::vector<std::pair<std::string, std::vector<std::string>>> lines = {
        {"column ", {"column"}},
        {"PRIMARY KEY", {"primary key", "constraint"}},
        {"CONSTRAINT ", {"constraint", "check", "foreign key"}},
        {"UNIQUE KEY ", {"unique", "key", "index"}},
        {"FULLTEXT KEY ", {"fulltext", "key", "index"}},
        {"SPATIAL KEY ", {"spatial", "key", "index"}},
        {"KEY ", {"key", "index"}},
        {"PERIOD FOR ", {"period"}}};
    for (const auto& [start, words] : lines) {
      if (!line.starts_with(start)) continue;
      named.Kinds = words;
      std::string own = line.substr(start.size());
      // For a line without a name of its own, such as "PRIMARY KEY (`id`)", own begins with a
      // blank here, so only the table's name has to be found.
      if (!own.empty() && (own.front() == '`' || std::isalnum(static_cast<unsigned char>(own.front()))))
        named.Names.push_back(NameParts(own).back());
      break;
    }
  }
  return named;
}

// Errors and complaints as a stable object: no path, line number or
// database name of this run.
std::string StableError(std::string text) {
  static const std::regex psqlPrefix(R"(psql:[^ ]*:[0-9]+: )");
  static const std::regex atLine(R"( at line [0-9]+)");
  // A database name of this form becomes "<database>", so "vt_peer_12" and "vt_peer_13" give the
  // same key in two runs.
  static const std::regex database(R"(vt_[a-z0-9_]*_[0-9]+)");
  text = std::regex_replace(text, psqlPrefix, "");
  text = std::regex_replace(text, atLine, "");
  text = std::regex_replace(text, database, "<database>");
  for (char& c : text)
    if (c == '\t' || c == '\r') c = ' ';
  return text.substr(0, 300);
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (text.size() > 300) text = text.substr(0, 297) + "...";
  return text;
}

}  // namespace

bool WarningNames(const std::string& warning, const std::string& object) {
  const TNamedObject named = NamedObject(object);
  if (named.Names.empty()) return false;
  const std::string text = Lower(warning);
  bool kind = false;
  for (const std::string& word : named.Kinds) kind = kind || HoldsWord(text, word);
  if (!kind) return false;
  for (const std::string& name : named.Names)
    if (!HoldsWord(text, Lower(Unquoted(name)))) return false;
  return true;
}

TPeerVerdict JudgePeerRoad(const std::string& name, const TRoundTripOutcome& outcome,
                           const TListedDifferences& expected, const TListedDifferences& openFaults,
                           std::set<std::pair<std::string, std::string>>& seen) {
  std::vector<TObjectDifference> items = outcome.Differences;
  for (const std::string& error : outcome.Errors) {
    // The client's complaints come one a line.
    std::size_t from = 0;
    // from is where the current line begins, and npos ends the loop. An error of the two lines
    // "load failed" and "ERROR: x" gives the items "error load failed" and "error client: ERROR:
    // x": only a line after the first takes the client prefix.
    for (std::size_t end = error.find('\n'); from != std::string::npos;
         from = end == std::string::npos ? end : end + 1, end = error.find('\n', from)) {
      std::string line = error.substr(from, end == std::string::npos ? std::string::npos : end - from);
      if (from > 0) line = "client: " + line;
      if (!line.empty()) items.push_back({"error " + StableError(line), ""});
    }
  }
  TPeerVerdict verdict;
  std::string text;
  for (const TObjectDifference& d : items) {
    ++verdict.Differences;
    const std::pair<std::string, std::string> key{name, d.Object};
    const char* mark = nullptr;
    // The lists come before the warnings, so a listed object that a warning also names still
    // reaches seen, and its line is not reported as one to take out.
    if (expected.contains(key)) {
      ++verdict.Expected;
      seen.insert(key);
      mark = "expected";
    } else if (openFaults.contains(key)) {
      ++verdict.Open;
      seen.insert(key);
      mark = "open fault";
    } else if (std::any_of(outcome.Warnings.begin(), outcome.Warnings.end(),
                           [&](const std::string& warning) { return WarningNames(warning, d.Object); })) {
      ++verdict.Named;
      mark = "named";
    } else {
      ++verdict.Unexplained;
      // An item made from an error has no detail, so "reported" stands in its place and the line
      // keeps its three fields.
      verdict.UnexplainedLines.push_back(name + " | " + d.Object + " | " +
                                         OneLine(d.Detail.empty() ? "reported" : d.Detail));
      // ADD_FAILURE does not stop the test, so the remaining items are judged and printed too.
      ADD_FAILURE() << name << ": " << d.Object << ": " << d.Detail;
      mark = "UNEXPLAINED";
    }
    text += std::string("  ") + mark + " " + d.Object + (d.Detail.empty() ? "" : ": " + OneLine(d.Detail)) + "\n";
  }
  std::cout << name << ": " << verdict.Differences << " difference(s), " << verdict.Named << " named, "
            << verdict.Expected << " expected, " << verdict.Open << " open, " << verdict.Unexplained
            << " unexplained; " << outcome.Warnings.size() << " Warning(s) of the import\n";
  for (const std::string& warning : outcome.Warnings) std::cout << "  import " << OneLine(warning) << "\n";
  std::cout << text;
  return verdict;
}

// Only names under prefix are checked, so lines listed for suites that did not run are left alone.
void FailListedNotShown(const std::string& prefix, const TListedDifferences& listed,
                        const std::set<std::pair<std::string, std::string>>& seen) {
  for (const auto& [key, reason] : listed)
    if (key.first.starts_with(prefix) && !seen.contains(key))
      ADD_FAILURE() << key.first << ": " << key.second << " is listed but kept now: take its line out";
}
