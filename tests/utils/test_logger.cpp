/*
 * Checks how messages become log lines, counts, callbacks, exceptions and files. A message goes in
 * with its kind and an optional subject; the options decide which prefixes the kept line gets,
 * while the listener receives the bare text. An error is counted even when lines are not kept, and
 * it raises only if the logger both keeps lines and is told not to continue. The file tests pin
 * the clock, because the date is part of the name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/zError.h"
#include "utils/zLogger.h"
#include "zTestPaths.h"

namespace {

// An object shown as CUSTOMER.ID, the way an attribute names itself in logs.
class TShownObject : public TVELLogSubject {
public:
  explicit TShownObject(std::string shown) : shown_(std::move(shown)) {}
  std::string GetDisplayName() const override { return shown_; }

private:
  std::string shown_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the clock for the lifetime of the object. The clock is shared by the process, so the
// destructor must put the empty function back, or later tests would still see the fixed time.
class TFixedClock {
public:
  explicit TFixedClock(TVELDateTime now) {
    SetClock([now] { return now; });
  }
  ~TFixedClock() { SetClock({}); }
};

}  // namespace

TEST(Logger, LinesByKindAndOptions) {
  TShownObject attribute("CUSTOMER.ID");
  TShownObject unnamed("");
  struct Case {
    uint8_t options;
    TVELMessageKind kind;
    TVELLogSubject* object;
    std::string text;
    std::string line;
  };
  // The object prefix needs both a subject and a name that is not empty. With loPrefixObject alone
  // it goes to an info but not to an error, while the default options give errors the word and the
  // name and leave a warning bare. A text of several lines gets a closing CR LF under the default
  // options, but not with loPrefixErrors alone.
  const Case cases[] = {
      {kDefaultLoggerOptions, TVELMessageKind::Error, &attribute, "Bad type", "Error : CUSTOMER.ID : Bad type"},
      {kDefaultLoggerOptions, TVELMessageKind::Warning, &attribute, "Bad type", "Bad type"},
      {kDefaultLoggerOptions, TVELMessageKind::Error, nullptr, "Bad type", "Error : Bad type"},
      {kDefaultLoggerOptions, TVELMessageKind::Error, &unnamed, "Bad type", "Error : Bad type"},
      {loPrefixObject, TVELMessageKind::Info, &attribute, "Found it", "CUSTOMER.ID : Found it"},
      {loPrefixObject, TVELMessageKind::Error, &attribute, "Bad type", "Bad type"},
      {loPrefixObject, TVELMessageKind::Hint, &unnamed, "x", "x"},
      {kDefaultLoggerOptions, TVELMessageKind::Hint, nullptr, "A\r\nB", "A\r\nB\r\n"},
      {loPrefixErrors, TVELMessageKind::Hint, nullptr, "A\r\nB", "A\r\nB"},
  };
  // A new logger for each case, so that exactly one line is expected and no count or option
  // carries over.
  for (const Case& c : cases) {
    TVELLogger logger;
    logger.Options = c.options;
    logger.Log(c.kind, c.object, c.text);
    ASSERT_EQ(logger.Lines.size(), 1u);
    EXPECT_EQ(logger.Lines[0], c.line) << c.text;
  }
}

TEST(Logger, CountsAndListensWhetherOrNotLinesAreKept) {
  for (bool keep : {true, false}) {
    TVELLogger logger;
    logger.KeepLines = keep;
    std::vector<std::string> heard;
    // The listener must be called in both rounds, also when no line is kept.
    logger.OnLog = [&](TVELLogger* sender, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      EXPECT_EQ(sender, &logger);
      heard.push_back(MessageKindName(kind) + ":" + text);
    };
    logger.Log(TVELMessageKind::Error, nullptr, "one");
    logger.Log(TVELMessageKind::Info, nullptr, "two");
    logger.Log(TVELMessageKind::Error, nullptr, "A\r\nB");
    EXPECT_EQ(logger.ErrorCount, 2);
    // The listener gets the text as given, never the prefixed line.
    EXPECT_EQ(heard, (std::vector<std::string>{"Error:one", "Info:two", "Error:A\r\nB"}));
    EXPECT_EQ(logger.Lines.size(), keep ? 3u : 0u);
    // Clearing resets the error count as well as the lines.
    logger.Clear();
    EXPECT_EQ(logger.ErrorCount, 0);
    EXPECT_TRUE(logger.Lines.empty());
  }
}

TEST(Logger, StopsAtTheFirstErrorWhenAsked) {
  TVELLogger logger;
  // Warnings still pass; the exception comes only with the first error.
  logger.ContinueOnError = false;
  TShownObject attribute("CUSTOMER.ID");
  logger.Log(TVELMessageKind::Warning, &attribute, "fine");
  try {
    logger.Log(TVELMessageKind::Error, &attribute, "Bad type");
    FAIL() << "no exception";
  } catch (const EVELError& e) {
    // The exception carries the text as given, while the kept line has both prefixes. The checks
    // after the handler show that the error was counted and stored before the throw.
    EXPECT_STREQ(e.what(), "Bad type");
  }
  EXPECT_EQ(logger.ErrorCount, 1);
  EXPECT_EQ(logger.Lines.back(), "Error : CUSTOMER.ID : Bad type");

  // Without kept lines nothing is raised: the caller only counts.
  TVELLogger counting;
  counting.ContinueOnError = false;
  counting.KeepLines = false;
  EXPECT_NO_THROW(counting.Log(TVELMessageKind::Error, nullptr, "x"));
  EXPECT_EQ(counting.ErrorCount, 1);
}

TEST(Logger, SavesNumberedFilesOfTheDay) {
  const std::string dir = MakeTestTempDir();
  TFixedClock clock({2024, 5, 1, 23, 59, 59});
  TVELLogger logger;
  // The text is stored with a closing CR LF of its own and the file adds another after each line,
  // hence the blank line expected before the next entry.
  logger.Log(TVELMessageKind::Hint, nullptr, "A\r\nB");
  logger.Log(TVELMessageKind::Info, nullptr, "Café");

  const std::string first = logger.SaveToFile(dir, "CreateDBLog");
  // The name is the base, an underscore, the date and a number with no separator: 20240501 and 1
  // give 202405011. The first file is already there, so this call takes 2, and the slash at the
  // end of the folder is not doubled.
  const std::string second = logger.SaveToFile(dir + "/", "CreateDBLog");
  EXPECT_EQ(first, dir + "/CreateDBLog_202405011.txt");
  EXPECT_EQ(second, dir + "/CreateDBLog_202405012.txt");
  // Lines end in CR LF; the log is UTF-8 like every text file the program writes.
  EXPECT_EQ(ReadFile(first), "A\r\nB\r\n\r\nCaf\xC3\xA9\r\n");

  TVELLogger empty;
  // A logger without lines still writes a file, which is then empty.
  EXPECT_EQ(ReadFile(empty.SaveToFile(dir, "UpdateDBLog")), "");
  std::filesystem::remove_all(dir);
}

TEST(Logger, UnwritableFolderGivesEmptyName) {
  TVELLogger logger;
  logger.Log(TVELMessageKind::Info, nullptr, "x");
  // The failure is reported by an empty name instead of an exception.
  EXPECT_EQ(logger.SaveToFile("/nonexistent/folder/for/logs", "CreateDBLog"), "");
  // A "folder" that is a file cannot hold a log, even for root.
  const std::string dir = MakeTestTempDir();
  std::ofstream(dir + "/plain") << "x";
  EXPECT_EQ(logger.SaveToFile(dir + "/plain", "CreateDBLog"), "");
  std::filesystem::remove_all(dir);
}
