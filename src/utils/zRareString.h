#pragma once
// A text field that most objects leave empty, in a quarter of a string's
// room: an empty one is a null pointer, a set one a string on the heap. A
// large model holds hundreds of thousands of objects whose comment, note,
// schema, template and option texts are nearly all empty, and their empty
// std::string members were the largest part of what each object cost.
//
// It reads as the std::string it holds (an empty one while nothing is set)
// and is assigned, compared, appended to and cleared as one; code that needs
// the string itself to change in place asks Edit() for it. Clearing frees it.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

class TRareString {
public:
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  static constexpr size_type npos = std::string::npos;

  TRareString() = default;
  TRareString(const TRareString& other) { *this = other; }
  TRareString(TRareString&& other) noexcept = default;
  // Explicit from strings, so that a choice between a rare string and a
  // std::string (cond ? field : text) reads the field as its std::string.
  explicit TRareString(const std::string& text) { Set(text); }
  explicit TRareString(std::string&& text) { Set(std::move(text)); }
  explicit TRareString(std::string_view text) { Set(text); }
  TRareString(const char* text) { Set(std::string_view(text)); }
  ~TRareString() = default;

  TRareString& operator=(const TRareString& other) {
    if (this != &other) Set(other.Str());
    return *this;
  }
  TRareString& operator=(TRareString&& other) noexcept = default;
  TRareString& operator=(const std::string& text) {
    Set(text);
    return *this;
  }
  TRareString& operator=(std::string&& text) {
    Set(std::move(text));
    return *this;
  }
  TRareString& operator=(std::string_view text) {
    Set(text);
    return *this;
  }
  TRareString& operator=(const char* text) {
    Set(std::string_view(text));
    return *this;
  }

  const std::string& Str() const { return text_ != nullptr ? *text_ : Empty(); }
  operator const std::string&() const { return Str(); }
  operator std::string_view() const { return Str(); }
  // The string to change in place; made (empty) when none is held.
  std::string& Edit() {
    if (text_ == nullptr) text_ = std::make_unique<std::string>();
    return *text_;
  }

  bool empty() const { return text_ == nullptr || text_->empty(); }
  size_type size() const { return Str().size(); }
  size_type length() const { return Str().size(); }
  const char* c_str() const { return Str().c_str(); }
  const char* data() const { return Str().data(); }
  const_iterator begin() const { return Str().begin(); }
  const_iterator end() const { return Str().end(); }
  char operator[](size_type i) const { return Str()[i]; }
  char front() const { return Str().front(); }
  char back() const { return Str().back(); }
  std::string substr(size_type pos = 0, size_type n = npos) const { return Str().substr(pos, n); }
  size_type find(std::string_view what, size_type pos = 0) const { return Str().find(what, pos); }
  size_type find(char c, size_type pos = 0) const { return Str().find(c, pos); }
  size_type rfind(std::string_view what, size_type pos = npos) const { return Str().rfind(what, pos); }
  size_type rfind(char c, size_type pos = npos) const { return Str().rfind(c, pos); }
  size_type find_first_of(std::string_view what, size_type pos = 0) const { return Str().find_first_of(what, pos); }
  size_type find_first_not_of(std::string_view what, size_type pos = 0) const {
    return Str().find_first_not_of(what, pos);
  }
  int compare(std::string_view other) const { return Str().compare(other); }
  bool starts_with(std::string_view what) const { return Str().starts_with(what); }
  bool ends_with(std::string_view what) const { return Str().ends_with(what); }

  void clear() { text_.reset(); }
  void swap(TRareString& other) noexcept { text_.swap(other.text_); }
  TRareString& assign(std::string_view text) { return *this = text; }
  TRareString& append(std::string_view text) {
    if (!text.empty()) Edit().append(text);
    return *this;
  }
  TRareString& operator+=(std::string_view text) { return append(text); }
  TRareString& operator+=(const std::string& text) { return append(text); }
  TRareString& operator+=(const char* text) { return append(text); }
  TRareString& operator+=(char c) { return append(std::string_view(&c, 1)); }
  void push_back(char c) { append(std::string_view(&c, 1)); }

  friend bool operator==(const TRareString& a, const TRareString& b) { return a.Str() == b.Str(); }
  friend bool operator==(const TRareString& a, std::string_view b) { return a.Str() == b; }
  friend bool operator==(const TRareString& a, const std::string& b) { return a.Str() == b; }
  friend bool operator==(const TRareString& a, const char* b) { return a.Str() == b; }
  friend auto operator<=>(const TRareString& a, const TRareString& b) { return a.Str() <=> b.Str(); }
  friend auto operator<=>(const TRareString& a, std::string_view b) { return std::string_view(a.Str()) <=> b; }

  friend std::string operator+(const TRareString& a, std::string_view b) { return Joined(a.Str(), b); }
  friend std::string operator+(const TRareString& a, const std::string& b) { return Joined(a.Str(), b); }
  friend std::string operator+(const TRareString& a, const char* b) { return Joined(a.Str(), b); }
  friend std::string operator+(const TRareString& a, char b) { return Joined(a.Str(), std::string_view(&b, 1)); }
  friend std::string operator+(const TRareString& a, const TRareString& b) { return Joined(a.Str(), b.Str()); }
  friend std::string operator+(std::string_view a, const TRareString& b) { return Joined(a, b.Str()); }
  friend std::string operator+(const std::string& a, const TRareString& b) { return Joined(a, b.Str()); }
  friend std::string operator+(std::string&& a, const TRareString& b) { return std::move(a.append(b.Str())); }
  friend std::string operator+(const char* a, const TRareString& b) { return Joined(a, b.Str()); }
  friend std::string operator+(char a, const TRareString& b) { return Joined(std::string_view(&a, 1), b.Str()); }
  friend std::ostream& operator<<(std::ostream& out, const TRareString& text) { return out << text.Str(); }

private:
  static const std::string& Empty() {
    static const std::string kEmpty;
    return kEmpty;
  }
  static std::string Joined(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  }
  template <class T>
  void Set(T&& text) {
    if (std::string_view(text).empty()) text_.reset();
    else if (text_ != nullptr) *text_ = std::forward<T>(text);
    else text_ = std::make_unique<std::string>(std::forward<T>(text));
  }

  std::unique_ptr<std::string> text_;
};

inline void swap(TRareString& a, TRareString& b) noexcept { a.swap(b); }
