// The lock of the local cloud's state.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace localcloud {

// A reader-writer lock that lets a writer in after the reads already running, never behind the ones that come
// after it: the system's own shared mutex prefers readers, so a steady stream of reads kept every change
// waiting. The two sides take turns: the writers waiting when a turn of readers ends go in one after another,
// then the readers that arrived meanwhile go in together, then the writers that came during that turn. A
// writer thus waits for at most one turn of readers and the writers ahead of it, and a reader for one turn of
// writers; writers queued together never wait for a new turn of readers each. Same interface as
// std::shared_mutex (usable with std::unique_lock, std::shared_lock and std::lock_guard).
class FairSharedMutex {
public:
  FairSharedMutex() = default;
  FairSharedMutex(const FairSharedMutex&) = delete;
  FairSharedMutex& operator=(const FairSharedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

private:
  void admitReaders();  // with m_mu held

  std::mutex m_mu;
  std::condition_variable m_readersCv;
  std::condition_variable m_writersCv;
  unsigned m_readers = 0;         // holding the lock shared, or let in and about to wake
  unsigned m_readersWaiting = 0;  // for the writers ahead of them
  unsigned m_writersWaiting = 0;
  bool m_writer = false;
  std::uint64_t m_readersTurn = 0;  // counts the batches of waiting readers let in
  // Writers go in by ticket, in their order of arrival; those below `m_turnEnd` belong to the writers' turn
  // under way and go in ahead of waiting readers.
  std::uint64_t m_nextTicket = 0;
  std::uint64_t m_servedTicket = 0;  // the next ticket to go in
  std::uint64_t m_turnEnd = 0;
};

}  // namespace localcloud
