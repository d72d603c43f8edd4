#include "utils/zDateUtils.h"

#include <cstdio>
#include <ctime>

#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

TVELDateTime NowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TVELDateTime t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  t.Second = local.tm_sec;
  return t;
}

std::string FormatDateTimeText(const TVELDateTime& v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", v.Year, v.Month, v.Day, v.Hour, v.Minute,
                v.Second);
  return buf;
}

void ParseDateParts(std::string_view text, int& year, int& month, int& day) {
  year = 1980;
  month = 1;
  day = 1;
  TStringList parts;
  SplitString(text, parts, "-");
  if (parts.size() < 3) return;
  int32_t y, m, d;
  if (!TryStrToInt(parts[0], y) || !TryStrToInt(parts[1], m) || !TryStrToInt(parts[2], d)) return;
  if (!IsValidDate(y, m, d)) return;
  year = y;
  month = m;
  day = d;
}

void ParseTimeParts(std::string_view text, int& hour, int& minute) {
  hour = 0;
  minute = 0;
  TStringList parts;
  SplitString(text, parts, ":");
  if (parts.size() < 2) return;
  int32_t h, m;
  if (!TryStrToInt(parts[0], h) || !TryStrToInt(parts[1], m)) return;
  if (h < 0 || h > 23 || m < 0 || m > 59) return;
  hour = h;
  minute = m;
}

TVELDateTime ParseDateText(std::string_view text) {
  TVELDateTime t;
  ParseDateParts(text, t.Year, t.Month, t.Day);
  return t;
}

TVELDateTime ParseDateTimeText(std::string_view text) {
  TStringList parts;
  SplitString(text, parts, " ");
  if (parts.size() != 2) return NowLocal();
  TVELDateTime t;
  ParseDateParts(parts[0], t.Year, t.Month, t.Day);
  ParseTimeParts(parts[1], t.Hour, t.Minute);
  return t;
}
