#include "fair_shared_mutex.h"

namespace localcloud {

void FairSharedMutex::lock() {
  std::unique_lock<std::mutex> guard(m_mu);
  const std::uint64_t ticket = m_nextTicket++;
  ++m_writersWaiting;
  m_writersCv.wait(guard, [this, ticket] {
    return !m_writer && m_readers == 0 && ticket == m_servedTicket && (ticket < m_turnEnd || m_readersWaiting == 0);
  });
  --m_writersWaiting;
  ++m_servedTicket;
  m_writer = true;
}

bool FairSharedMutex::try_lock() {
  std::lock_guard<std::mutex> guard(m_mu);
  if (m_writer || m_readers > 0 || m_writersWaiting > 0) return false;
  ++m_nextTicket;
  ++m_servedTicket;
  m_writer = true;
  return true;
}

void FairSharedMutex::admitReaders() {
  m_readers += m_readersWaiting;
  m_readersWaiting = 0;
  ++m_readersTurn;
  m_readersCv.notify_all();
}

void FairSharedMutex::unlock() {
  std::lock_guard<std::mutex> guard(m_mu);
  m_writer = false;
  if (m_servedTicket < m_turnEnd) {
    // The writers' turn goes on: the next one was waiting when it began.
    m_writersCv.notify_all();
  } else if (m_readersWaiting > 0) {
    // The readers that queued during this turn go next; the writers that came meanwhile wait for them.
    admitReaders();
  } else if (m_writersWaiting > 0) {
    // No reader waits: the writers waiting now make a turn of their own. Left without one, a reader that came
    // before they woke would queue behind them while they waited for it, and neither would go in.
    m_turnEnd = m_nextTicket;
    m_writersCv.notify_all();
  }
}

void FairSharedMutex::lock_shared() {
  std::unique_lock<std::mutex> guard(m_mu);
  if (!m_writer && m_writersWaiting == 0) {
    ++m_readers;
    return;
  }
  ++m_readersWaiting;
  const std::uint64_t turn = m_readersTurn;
  m_readersCv.wait(guard, [this, turn] { return m_readersTurn != turn; });  // counted in by unlock()
}

bool FairSharedMutex::try_lock_shared() {
  std::lock_guard<std::mutex> guard(m_mu);
  if (m_writer || m_writersWaiting > 0) return false;
  ++m_readers;
  return true;
}

void FairSharedMutex::unlock_shared() {
  std::lock_guard<std::mutex> guard(m_mu);
  if (--m_readers == 0 && m_writersWaiting > 0) {
    // A writers' turn begins: every writer waiting now goes in before the readers that queued behind them.
    m_turnEnd = m_nextTicket;
    m_writersCv.notify_all();
  }
}

}  // namespace localcloud
