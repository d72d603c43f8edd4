#pragma once
// Where streamed output goes: a file being written, or a string in tests and
// in memory. Writers hand over bytes in order and never read back.
#include <string>
#include <string_view>

class TVELByteSink {
public:
  virtual ~TVELByteSink() = default;
  // Raises EVELError when the bytes cannot be written.
  virtual void Write(std::string_view bytes) = 0;
};

class TVELStringSink : public TVELByteSink {
public:
  std::string Text;
  void Write(std::string_view bytes) override { Text.append(bytes); }
};
