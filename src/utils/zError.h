#pragma once
// The one error type the engine raises. Its message is the text the user sees,
// so callers catch it, log or show what(), and carry on.
#include <stdexcept>
#include <string>

class EVELError : public std::runtime_error {
public:
  explicit EVELError(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Raised by the number conversions when a text is no number of the asked kind.
class EVELConvertError : public EVELError {
public:
  using EVELError::EVELError;
};

// A list index outside the list; worded once for every list of the engine.
class EVELListIndexError : public EVELError {
public:
  explicit EVELListIndexError(long long index);
};
