#pragma once
// Date texts as model texts and version records store them: "yyyy-mm-dd" and
// "yyyy-mm-dd hh:nn". Dates are a plain value (local calendar time, no zone),
// so the engine interface needs neither Qt nor <chrono> calendars.
#include <string>
#include <string_view>

struct TVELDateTime {
  int Year = 1980;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;

  friend bool operator==(const TVELDateTime&, const TVELDateTime&) = default;
};

bool IsValidDate(int year, int month, int day);
// The current local date and time, to the second.
TVELDateTime NowLocal();
// "yyyy-mm-dd hh:nn:ss".
std::string FormatDateTimeText(const TVELDateTime& value);

// Year-month-day at "-"; 1980, 1, 1 unless the first three parts are integers
// forming a valid date.
void ParseDateParts(std::string_view text, int& year, int& month, int& day);
// Hour:minute at ":"; 0, 0 unless the first two parts form a valid time.
void ParseTimeParts(std::string_view text, int& hour, int& minute);
// The date of ParseDateParts at midnight.
TVELDateTime ParseDateText(std::string_view text);
// "<date> <time>" with exactly one blank: date and time as above, seconds 0.
// Any other shape gives the current local date and time.
TVELDateTime ParseDateTimeText(std::string_view text);

// Days since 1899-12-30, the time of day as the fraction: the form in which
// the program computes with dates.
using TDateTime = double;

// Raise EVELConvertError for an impossible date or time.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
TVELDateTime DecodeDateTime(TDateTime value);

// "yyyy-mm-dd hh:nn:ss", as project files, logs and the repository keep dates.
std::string DateTimeToText(TDateTime value);
// Reads the fields at their fixed positions; see the .cpp for the defaults.
TDateTime TextToDateTime(std::string_view text);

// The date part of the value as the user's locale writes a short date.
std::string FormatLocaleShortDate(TDateTime value);
