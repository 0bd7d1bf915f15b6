#pragma once
// Internals shared by the layer's sources: the master interface, status
// handling and the Firebird error turned into EDatabaseError.

#include <firebird/Interface.h>

#include <memory>
#include <string>

#include "Database.h"

namespace kelmoria::db::detail {

Firebird::IMaster* Master();

// A status wrapper that lives for one call sequence.
class TStatus {
 public:
  TStatus() : st_(Master()->getStatus()) {}
  ~TStatus() { st_.dispose(); }
  TStatus(const TStatus&) = delete;
  TStatus& operator=(const TStatus&) = delete;
  Firebird::ThrowStatusWrapper* operator&() { return &st_; }
  Firebird::ThrowStatusWrapper* get() { return &st_; }

 private:
  Firebird::ThrowStatusWrapper st_;
};

// Owners for the builder and provider handles of one call, so that every
// way out of it frees them.
struct TDisposeHandle {
  void operator()(Firebird::IDisposable* p) const { p->dispose(); }
};
struct TReleaseHandle {
  void operator()(Firebird::IReferenceCounted* p) const { p->release(); }
};
using TXpb = std::unique_ptr<Firebird::IXpbBuilder, TDisposeHandle>;
using TProvider = std::unique_ptr<Firebird::IProvider, TReleaseHandle>;

inline TXpb NewXpb(TStatus& st, unsigned kind) {
  return TXpb(Master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0));
}

// The formatted Firebird message with its SQL and GDS code.
EDatabaseError ToError(const Firebird::FbException& e);
EDatabaseError ToError(const Firebird::IStatus* status);

bool IsValidUtf8(std::string_view s);

// Runs f and turns a Firebird exception into EDatabaseError.
template <typename F>
auto Guard(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const Firebird::FbException& e) {
    throw ToError(e);
  }
}

// Character-set id of a name as Firebird numbers them (NONE when unknown).
unsigned CharsetId(const std::string& name);

}  // namespace kelmoria::db::detail
