/*
 * Converts dates between three forms: calendar fields, a day count with the time as its fraction,
 * and text. Day numbers link the first two, through DaysFromCivil and its inverse CivilFromDays.
 * Text is read in two ways: the Parse functions split at separators and fall back to defaults,
 * while TextToDateTime cuts fixed positions and lets EncodeDateTime raise on an impossible date or
 * time.
 */
#include "utils/zDateUtils.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "utils/zError.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (valid for any year).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, so the year within the 400-year cycle stays in 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March. For 30 December the month index is 9, (153 * 9 + 2) / 5 is 275, and 275 +
  // 30 - 1 gives 304.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, again through 400-year cycles of 146097 days and years that begin
// in March.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Needs the month set above: January and February go back to the following calendar year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Works out to -25569, the distance from 1970-01-01 back to 1899-12-30.
const long long kDayZero = DaysFromCivil(1899, 12, 30);

// Characters from a 1-based position, as fixed-position date texts are read.
std::string Copy(std::string_view text, std::size_t position, std::size_t count) {
  if (position < 1 || position > text.size()) return {};
  return std::string(text.substr(position - 1, count));
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // The month is checked before it serves as an index into the table below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

TVELDateTime NowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own structure, so no static buffer is shared between threads.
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
  // The defaults go in first, so each early return leaves a complete date; the parsed fields
  // replace them together at the end.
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
  // Parts after the minute are ignored: "10:20:30" gives 10:20.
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
  // Falls back to the present, while a bad date in the right shape falls back to 1980: "2024-13-01
  // 10:00" gives 1980-01-01 10:00.
  if (parts.size() != 2) return NowLocal();
  TVELDateTime t;
  ParseDateParts(parts[0], t.Year, t.Month, t.Day);
  ParseTimeParts(parts[1], t.Hour, t.Minute);
  return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  if (!IsValidDate(year, month, day))
    throw EVELConvertError("Invalid argument to date encode");
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw EVELConvertError("Invalid argument to time encode");
  const double date = static_cast<double>(DaysFromCivil(year, month, day) - kDayZero);
  // 60.0 makes the sum a double, so the division by the milliseconds of a day keeps its fraction.
  // 1899-12-31 06:00 becomes 1.25 and 1899-12-29 06:00 becomes -1.25.
  const double time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
  // Before the day zero the time of day still counts forward from midnight,
  // stored as the magnitude of the fraction.
  return date >= 0 ? date + time : date - time;
}

TVELDateTime DecodeDateTime(TDateTime value) {
  TVELDateTime p;
  double whole = std::trunc(value);
  // Rounded to milliseconds before the fields are cut out, since a fraction stored slightly too
  // small would otherwise show the second before.
  long long ms = std::llround(std::fabs(value - whole) * 86400000.0);
  if (ms >= 86400000) {
    // Rounding reached the next midnight.
    ms -= 86400000;
    whole += value >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<long long>(whole) + kDayZero, p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  return p;
}

std::string DateTimeToText(TDateTime value) { return FormatDateTimeText(DecodeDateTime(value)); }

// Fixed positions, separators unchecked. A blank text is 2000-01-01 00:00:01;
// a field that is no number is 0, or 1 for month and day; an impossible date
// raises EVELConvertError.
TDateTime TextToDateTime(std::string_view text) {
  // Trimming serves the blank test alone; the positions below count from the untrimmed text.
  const std::string source = TrimBlanksAndBreaks(text).empty() ? std::string("2000-01-01 00:00:01")
                                                                : std::string(text);
  // An unreadable year becomes 0, which EncodeDateTime refuses. A text that ends early takes the
  // defaults: "2024-05" gives 2024-05-01 at midnight.
  const int year = StrToIntDef(Copy(source, 1, 4), 0);
  const int month = StrToIntDef(Copy(source, 6, 2), 1);
  const int day = StrToIntDef(Copy(source, 9, 2), 1);
  const int hour = StrToIntDef(Copy(source, 12, 2), 0);
  const int minute = StrToIntDef(Copy(source, 15, 2), 0);
  const int second = StrToIntDef(Copy(source, 18, 2), 0);
  return EncodeDateTime(year, month, day, hour, minute, second);
}

std::string FormatLocaleShortDate(TDateTime value) {
  const TVELDateTime date = DecodeDateTime(value);
  return FromQString(QLocale().toString(QDate(date.Year, date.Month, date.Day), QLocale::ShortFormat));
}
