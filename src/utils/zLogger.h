#pragma once
// The message log of a database operation (import, generation, alteration):
// lines of text, an error count, a listener that sees every message, and a
// dated log file at the end. Connections and the script generator derive from
// it, so every driver and generator logs the same way.
#include <cstdint>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/zDateUtils.h"
#include "utils/zMessageKind.h"
#include "utils/zStringUtils.h"

class TVELLogger;

// What the log needs of an object a message is about: the name to put before
// the text. Model objects implement it; listeners that want the object itself
// cast back to the model's type.
class TVELLogSubject {
public:
  virtual std::string GetDisplayName() const = 0;

protected:
  ~TVELLogSubject() = default;
};

// (Sender, kind, object, text); the object may be null.
using TVELLogEvent =
    std::function<void(TVELLogger* sender, TVELMessageKind kind, TVELLogSubject* object, const std::string& text)>;

// "Now" for log file names and generated scripts. Tests replace it so that a
// date taken twice in one test cannot fall on two different days.
using TVELClock = std::function<TVELDateTime()>;
TVELDateTime ClockNow();
// An empty function restores the local system time.
void SetClock(TVELClock clock);

// Option bits of TVELLogger::Options.
inline constexpr uint8_t loPrefixErrors = 1;       // "Error : " and the object's display name
inline constexpr uint8_t loPrefixObject = 2;       // other kinds: the object's display name
inline constexpr uint8_t loMarkMultiLine = 4;      // a text holding CR LF is followed by an empty line
inline constexpr uint8_t kDefaultLoggerOptions = loPrefixErrors | loMarkMultiLine;

class TVELLogger {
public:
  TStringList Lines;
  int32_t ErrorCount = 0;
  // Off: an Error raises its text after it was kept (only while lines are kept).
  bool ContinueOnError = true;
  // Off: messages are only counted and handed to OnLog.
  bool KeepLines = true;
  TVELLogEvent OnLog;
  uint8_t Options = kDefaultLoggerOptions;

  TVELLogger() = default;
  virtual ~TVELLogger() = default;
  TVELLogger(const TVELLogger&) = delete;
  TVELLogger& operator=(const TVELLogger&) = delete;

  void Clear();
  virtual void Log(TVELMessageKind kind, TVELLogSubject* object, const std::string& text);
  // <folder>/<name>_<yyyymmdd><n>.txt with the first free n from 1, written
  // as UTF-8 with CR LF after every line. Failure gives "" and raises
  // nothing; the reason goes to error when one is given.
  std::filesystem::path SaveToFile(const std::filesystem::path& folder, std::string_view name,
                                   std::string* error = nullptr) const;
};
