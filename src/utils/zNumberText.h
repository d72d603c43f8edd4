#pragma once
// The integer conversion every reader uses: optional sign and decimal digits,
// or "$" and hexadecimal digits (an optional sign before the "$"), within 32
// bits. Nothing else is accepted: no blanks, no empty text, no trailing junk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

bool TryStrToInt(std::string_view text, int32_t& value);
// Raises EVELConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t def);

bool TryStrToInt64(std::string_view text, int64_t& value);
int64_t StrToInt64(std::string_view text);

std::string IntToStr(long long value);
// An integer exactly as IntToStr writes it (an optional minus, then digits
// without a leading zero, never "-0", within 32 bits) read at index at of
// text, at moved past it; false, at unchanged, for anything else.
bool ReadWrittenInt(std::string_view text, std::size_t& at, int32_t& value);
