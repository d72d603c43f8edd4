#include "utils/zLogger.h"

#include <cstdio>
#include <filesystem>

#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"

namespace {

TVELClock& ClockSlot() {
  static TVELClock clock;
  return clock;
}

std::string DatePart(const TVELDateTime& d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.Year, d.Month, d.Day);
  return buffer;
}

std::string ObjectPrefix(const TVELLogSubject* object) {
  if (object == nullptr) return {};
  const std::string name = object->GetDisplayName();
  return name.empty() ? std::string() : name + " : ";
}

}  // namespace

TVELDateTime ClockNow() {
  const TVELClock& clock = ClockSlot();
  return clock ? clock() : NowLocal();
}

void SetClock(TVELClock clock) { ClockSlot() = std::move(clock); }

void TVELLogger::Clear() {
  ErrorCount = 0;
  Lines.clear();
}

void TVELLogger::Log(TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
  const bool isError = kind == TVELMessageKind::Error;
  if (isError) ++ErrorCount;
  // The listener sees the text as given, before any prefix.
  if (OnLog) OnLog(this, kind, object, text);
  if (!KeepLines) return;

  std::string line;
  if (isError) {
    if (Options & loPrefixErrors) line = "Error : " + ObjectPrefix(object);
  } else if (Options & loPrefixObject) {
    line = ObjectPrefix(object);
  }
  line += text;
  // An entry of several lines is kept apart from the next by an empty line.
  if ((Options & loMarkMultiLine) && text.find("\r\n") != std::string::npos) line += "\r\n";
  Lines.push_back(std::move(line));

  if (isError && !ContinueOnError) throw EVELError(text);
}

std::filesystem::path TVELLogger::SaveToFile(const std::filesystem::path& folder, std::string_view name,
                                             std::string* error) const {
  std::filesystem::path fileName;
  try {
    // Claiming the name by creating the file keeps two logs of one day apart.
    fileName = CreateFreeNumberedFile(folder, std::string(name) + "_" + DatePart(ClockNow()), ".txt");
    if (!Lines.empty()) SaveTextToFile(std::string(JoinLines(Lines, false)), fileName);
    return fileName;
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    if (!fileName.empty()) {
      std::error_code ec;
      std::filesystem::remove(fileName, ec);
    }
    return {};
  }
}
