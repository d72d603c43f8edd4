#pragma once
// Work on many independent items shared among a few threads: this one and
// up to seven helpers take the items one by one until none is left.
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class TWorkShare {
public:
  // The threads, this one included, worth starting for count items: one
  // below minimum, else as many as the machine runs at once, at most eight.
  static unsigned ThreadsFor(std::size_t count, std::size_t minimum);

  // Starts threads - 1 helpers (fewer when the system refuses more) that run
  // work(i) for the items they take. work must not raise.
  TWorkShare(std::size_t count, unsigned threads, std::function<void(std::size_t)> work);
  // Stop.
  ~TWorkShare();
  TWorkShare(const TWorkShare&) = delete;
  TWorkShare& operator=(const TWorkShare&) = delete;

  // Runs one item not yet taken on this thread; false when none is left.
  bool RunOne();
  // Runs the items left on this thread and waits until every item ran.
  void Finish();
  // Lets no helper take another item and waits for the helpers.
  void Stop();

private:
  std::size_t count_;
  std::function<void(std::size_t)> work_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::vector<std::thread> helpers_;
};
