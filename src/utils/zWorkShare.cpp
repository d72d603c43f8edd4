#include "utils/zWorkShare.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

unsigned TWorkShare::ThreadsFor(std::size_t count, std::size_t minimum) {
  constexpr unsigned kMaxThreads = 8;
  if (count < minimum) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

std::size_t TWorkShare::MinimumFor(std::size_t standard) {
  const char* text = std::getenv("VARLO_PARALLEL_FROM");
  if (text == nullptr || *text == '\0') return standard;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value == 0) return standard;
  return std::min<std::size_t>(standard, static_cast<std::size_t>(value));
}

TWorkShare::TWorkShare(std::size_t count, unsigned threads, std::function<void(std::size_t)> work)
    : count_(count), work_(std::move(work)) {
  const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
  try {
    helpers_.reserve(helpers);
    for (std::size_t k = 0; k < helpers; ++k)
      helpers_.emplace_back([this] {
        while (!stopped_.load(std::memory_order_relaxed) && RunOne()) {
        }
      });
  } catch (const std::system_error&) {
    // Fewer helpers than asked for: the ones running and this thread share the items.
  } catch (...) {
    // A running helper left to its thread object's destructor would end the program.
    Stop();
    throw;
  }
}

TWorkShare::~TWorkShare() { Stop(); }

void TWorkShare::Keep(std::size_t item, std::exception_ptr error) {
  const std::lock_guard<std::mutex> lock(errorMutex_);
  if (!error_ || item < errorItem_) {
    error_ = std::move(error);
    errorItem_ = item;
  }
  failed_.store(true, std::memory_order_relaxed);
}

bool TWorkShare::RunOne() {
  // Items are taken in order, so every item before a failed one was taken
  // and runs to its end: the failure kept first in item order is the one a
  // run on one thread meets.
  if (failed_.load(std::memory_order_relaxed)) return false;
  const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
  if (i >= count_) return false;
  try {
    work_(i);
  } catch (...) {
    Keep(i, std::current_exception());
    return false;
  }
  return true;
}

void TWorkShare::Finish() {
  while (RunOne()) {
  }
  Stop();
  // The helpers are joined: what they kept is seen whole.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void TWorkShare::Stop() {
  stopped_.store(true, std::memory_order_relaxed);
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}
