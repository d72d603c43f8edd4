#pragma once
// The type groups of a target's data types. Only the values live here for now:
// default values and literals are rendered by group before the data-type list
// itself exists. The list and its file reader join this unit later.
#include <cstdint>

enum class TTypeGroup : uint8_t {
  Unknown = 0,
  ExactNumeric = 1,
  ApproximateNumeric = 2,
  String = 3,
  DateAndTime = 4,
  Binary = 5,
  Autonumber = 6,
  Set = 7,
  Boolean = 8,
  Others = 9,
  ComputedBy = 10,
};
