#include "utils/zWorkShare.h"

#include <algorithm>
#include <system_error>
#include <utility>

unsigned TWorkShare::ThreadsFor(std::size_t count, std::size_t minimum) {
  constexpr unsigned kMaxThreads = 8;
  if (count < minimum) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

TWorkShare::TWorkShare(std::size_t count, unsigned threads, std::function<void(std::size_t)> work)
    : count_(count), work_(std::move(work)) {
  const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
  try {
    for (std::size_t k = 0; k < helpers; ++k)
      helpers_.emplace_back([this] {
        while (!stopped_.load(std::memory_order_relaxed) && RunOne()) {
        }
      });
  } catch (const std::system_error&) {
    // Fewer helpers than asked for: the ones running and this thread share the items.
  }
}

TWorkShare::~TWorkShare() { Stop(); }

bool TWorkShare::RunOne() {
  const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
  if (i >= count_) return false;
  work_(i);
  return true;
}

void TWorkShare::Finish() {
  while (RunOne()) {
  }
  Stop();
}

void TWorkShare::Stop() {
  stopped_.store(true, std::memory_order_relaxed);
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}
