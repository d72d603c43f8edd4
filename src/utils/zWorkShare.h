#pragma once
// Work on many independent items shared among a few threads: this one and
// up to seven helpers take the items one by one until none is left.
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkShare {
public:
  // The threads, this one included, worth starting for count items: one
  // below minimum, else as many as the machine runs at once, at most eight.
  static unsigned ThreadsFor(std::size_t count, std::size_t minimum);
  // The standard minimum of a caller, or the one the environment variable
  // VARLO_PARALLEL_FROM gives, which is lower: a checking run lowers it so
  // that small texts take the shared path too.
  static std::size_t MinimumFor(std::size_t standard);

  // Starts threads - 1 helpers that run work(i) for the items they take.
  // When the system refuses a thread the ones running share the items; any
  // other failure to start one stops those started and is raised.
  TWorkShare(std::size_t count, unsigned threads, std::function<void(std::size_t)> work);
  // Stop.
  ~TWorkShare();
  TWorkShare(const TWorkShare&) = delete;
  TWorkShare& operator=(const TWorkShare&) = delete;

  // Runs one item not yet taken on this thread; false when none is left or
  // an item raised. What an item raises, on any thread, is kept for Finish.
  bool RunOne();
  // Runs the items left on this thread, waits until the helpers stopped and
  // raises what the first item that failed raised (first in item order, as
  // running them one by one would).
  void Finish();
  // Lets no helper take another item and waits for the helpers.
  void Stop();

private:
  void Keep(std::size_t item, std::exception_ptr error);

  std::size_t count_;
  std::function<void(std::size_t)> work_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> failed_{false};
  std::mutex errorMutex_;
  std::size_t errorItem_ = 0;
  std::exception_ptr error_;
  std::vector<std::thread> helpers_;
};
