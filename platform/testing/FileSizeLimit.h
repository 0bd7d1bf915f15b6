#pragma once
// While it lives, no file this process writes grows beyond the limit: the
// write fails with EFBIG as on a full disk, without mounting anything.

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace kelmoria::testing {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::size_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*handler_)(int) = nullptr;
};

}  // namespace kelmoria::testing
