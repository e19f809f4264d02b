// The local cloud's state lock under writers and readers that take it again and again: every one of them
// gets through, and the writers' changes are all there. A turn handed to no one leaves both sides waiting
// for each other for good, so the test fails when nobody has gone in for a long while (a stall, not a
// slow machine: a round of the loops below takes well under a second of processor time).
#include "localcloud/src/fair_shared_mutex.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

int main() {
  constexpr int kWriters = 4;
  constexpr int kReaders = 4;
  constexpr long kRounds = 20000;
  localcloud::FairSharedMutex mu;
  std::atomic<long> passed{0};
  long changes = 0;
  std::atomic<bool> tornRead{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&] {
      for (long i = 0; i < kRounds; ++i) {
        std::unique_lock<localcloud::FairSharedMutex> lock(mu);
        ++changes;
        ++passed;
      }
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&] {
      for (long i = 0; i < kRounds; ++i) {
        std::shared_lock<localcloud::FairSharedMutex> lock(mu);
        const long seen = changes;
        if (seen < 0 || seen > kWriters * kRounds) tornRead = true;
        ++passed;
      }
    });
  // A stall is nobody getting in for a minute; a loaded machine slows the loops down, it never stops them.
  long before = -1;
  for (int quiet = 0; quiet < 60;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long now = passed.load();
    if (now == (kWriters + kReaders) * kRounds) break;
    quiet = now == before ? quiet + 1 : 0;
    before = now;
    if (quiet == 60) {
      std::printf("FAIL: nobody went in for 60 s after %ld of %ld passes\n", now, (kWriters + kReaders) * kRounds);
      std::fflush(stdout);
      std::_Exit(1);
    }
  }
  for (std::thread& t : threads) t.join();
  if (changes != kWriters * kRounds || tornRead) {
    std::printf("FAIL: %ld changes of %ld\n", changes, kWriters * kRounds);
    return 1;
  }
  std::printf("%ld changes, every writer and reader went through\n", changes);
  return 0;
}
