#include "CallGate.h"

#include <algorithm>
#include <iterator>

#include "UsableCores.h"

namespace kelmoria::katalia {

namespace {
// the places this thread holds, innermost first
thread_local TCallGate::TInside* t_innermost = nullptr;
}  // namespace

TCallGate::TCallGate(std::size_t places)
    : places_(std::max<std::size_t>(places, 1)), free_(static_cast<std::ptrdiff_t>(places_)) {}

TCallGate& TCallGate::Process() {
  static TCallGate gate(UsableCores());
  return gate;
}

bool TCallGate::TryTake() {
  std::ptrdiff_t n = free_.load();
  while (n > 0)
    if (free_.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

// Without waiters a place is taken and given back without the lock. A
// place given back while calls wait goes to the longest waiting one
// directly: a woken waiter always runs, and one that leaves and comes again
// at once queues behind those that wait. The waiter counts itself before it
// looks again, and a leaver that saw no waiter looks again after giving
// its place back (both sequentially consistent), so no place is missed.
void TCallGate::Enter() {
  if (TryTake()) return;
  std::unique_lock lock(lock_);
  ++waiting_;
  if (TryTake()) {
    --waiting_;
    return;
  }
  TWaiter me;
  (last_ ? last_->Next : first_) = &me;
  last_ = &me;
  me.Granted.wait(lock, [&] { return me.Given; });
}

void TCallGate::Leave() {
  if (waiting_.load() == 0) {
    free_.fetch_add(1);
    if (waiting_.load() == 0) return;
    std::lock_guard lock(lock_);
    return PassLocked();
  }
  std::lock_guard lock(lock_);
  free_.fetch_add(1);
  PassLocked();
}

void TCallGate::PassLocked() {
  while (first_ && TryTake()) {
    TWaiter* w = first_;
    first_ = w->Next;
    if (!first_) last_ = nullptr;
    --waiting_;
    w->Given = true;
    w->Granted.notify_one();
  }
}

TCallGate::TInside::TInside(TCallGate* gate) : gate_(gate), outer_(t_innermost) {
  if (gate_) {
    bool held = false;
    for (TInside* p = outer_; p && !held; p = p->outer_) held = p->gate_ == gate_ && p->took_ && !p->lent_;
    if (!held) {
      gate_->Enter();
      took_ = true;
    }
  }
  t_innermost = this;
}

TCallGate::TInside::~TInside() {
  t_innermost = outer_;
  if (took_ && !lent_) gate_->Leave();
}

TCallGate::TOutside::TOutside() {
  for (TInside* p = t_innermost; p && count_ < std::size(lent_); p = p->outer_) {
    if (!p->took_ || p->lent_) continue;
    p->gate_->Leave();
    p->lent_ = true;
    lent_[count_++] = p;
  }
}

TCallGate::TOutside::~TOutside() {
  // taken again from the outermost in, as they were taken first
  while (count_ > 0) {
    TInside* p = lent_[--count_];
    p->gate_->Enter();
    p->lent_ = false;
  }
}

}  // namespace kelmoria::katalia
