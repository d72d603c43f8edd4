#pragma once
// Runs an action when a scope ends, however it ends: handlers taken away for
// the length of a load come back even when the load raises.
#include <utility>

template <class F>
class TScopeExit {
public:
  explicit TScopeExit(F action) : action_(std::move(action)) {}
  ~TScopeExit() { action_(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  F action_;
};
