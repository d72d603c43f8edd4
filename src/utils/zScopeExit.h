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

// Sets a flag for the length of a scope and puts back what it held, however
// the scope ends: a state flag left set by an exception would make a window
// ignore its own notifications from then on.
class TScopedFlag {
public:
  explicit TScopedFlag(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~TScopedFlag() { flag_ = before_; }
  TScopedFlag(const TScopedFlag&) = delete;
  TScopedFlag& operator=(const TScopedFlag&) = delete;

private:
  bool& flag_;
  bool before_;
};
