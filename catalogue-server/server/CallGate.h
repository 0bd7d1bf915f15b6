#pragma once
// Bounds the module calls that run at once in a process to the cores it
// may use: more calls than cores only queue for the embedded database
// engine's locks and the processor, and throughput falls with every thread
// beyond them. A call that re-enters on a thread that holds a place runs
// on that place; a call that waits on the network gives its place back
// for the wait (TOutside), so a slow login server does not hold others up.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kelmoria::katalia {

class TCallGate {
 public:
  explicit TCallGate(std::size_t places);
  TCallGate(const TCallGate&) = delete;
  TCallGate& operator=(const TCallGate&) = delete;

  // The gate of the process: as many places as the cores it may use.
  static TCallGate& Process();

  std::size_t Places() const { return places_; }

  // A place for the scope, unless this thread holds one of the gate already;
  // null gate: no bound.
  class TInside {
   public:
    explicit TInside(TCallGate* gate);
    ~TInside();
    TInside(const TInside&) = delete;
    TInside& operator=(const TInside&) = delete;

   private:
    friend class TCallGate;
    TCallGate* gate_;
    TInside* outer_;
    bool took_ = false, lent_ = false;
  };

  // Gives the places this thread holds back for a blocking wait and takes
  // them again after it.
  class TOutside {
   public:
    TOutside();
    ~TOutside();
    TOutside(const TOutside&) = delete;
    TOutside& operator=(const TOutside&) = delete;

   private:
    // those given back, innermost first (one per gate the thread is in)
    TInside* lent_[8];
    std::size_t count_ = 0;
  };

 private:
  struct TWaiter {
    std::condition_variable Granted;
    bool Given = false;
    TWaiter* Next = nullptr;
  };
  void Enter();
  void Leave();
  bool TryTake();
  // under lock_: free places go to the waiters, the longest waiting first
  void PassLocked();

  std::size_t places_;
  std::atomic<std::ptrdiff_t> free_;
  // the waiters, changed under lock_ only
  std::atomic<int> waiting_{0};
  std::mutex lock_;
  TWaiter* first_ = nullptr;
  TWaiter* last_ = nullptr;
};

}  // namespace kelmoria::katalia
