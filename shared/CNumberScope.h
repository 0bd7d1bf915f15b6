#pragma once
// While a TCNumberScope lives, the calling thread's C library writes and
// reads numbers with the point ("1963.5"), whatever number format the
// program took from the user's settings. For libraries that write file
// formats through printf: a Qt program runs under the user's locale, and
// under German settings their numbers would come out as "1963,5".
#include <clocale>

namespace kelmoria {

class TCNumberScope {
 public:
  TCNumberScope();
  ~TCNumberScope();
  TCNumberScope(const TCNumberScope&) = delete;
  TCNumberScope& operator=(const TCNumberScope&) = delete;

 private:
  locale_t own_;
  locale_t previous_;
};

}  // namespace kelmoria
