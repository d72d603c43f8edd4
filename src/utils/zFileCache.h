#pragma once
// Parsed forms of small files that are read again and again (target
// definitions, word lists). A file is still read every time, but parsed only
// when its bytes differ from what was parsed last: times and sizes cannot
// tell a rewrite within one clock tick from no rewrite at all.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "utils/zFileUtils.h"

template <class T>
class TFileCache {
public:
  using TParser = std::function<T(const std::string& bytes)>;

  // The parsed file; a file that cannot be read raises as ReadFileBytes does.
  std::shared_ptr<const T> Get(const std::filesystem::path& path, const TParser& parse) {
    std::string bytes = ReadFileBytes(path);
    const std::string key = path.lexically_normal().native();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = entries_.find(key);
      if (it != entries_.end() && it->second.bytes == bytes) return it->second.value;
    }
    auto value = std::make_shared<const T>(parse(bytes));
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = TEntry{std::move(bytes), value};
    return value;
  }

private:
  struct TEntry {
    std::string bytes;
    std::shared_ptr<const T> value;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, TEntry> entries_;
};
