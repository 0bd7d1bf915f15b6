#pragma once
// Catches the log lines written while it lives, for tests that check what
// a program tells its log (and what it leaves out of it).

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kelmoria::testing {

class TLogCapture {
 public:
  TLogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(5000)), old_(spdlog::default_logger()) {
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink_));
  }
  ~TLogCapture() { spdlog::set_default_logger(old_); }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  std::vector<std::string> Lines() const { return sink_->last_formatted(); }
  // How many lines hold part.
  std::size_t Count(const std::string& part) const {
    const auto lines = Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  bool Has(const std::string& part) const { return Count(part) > 0; }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> old_;
};

}  // namespace kelmoria::testing
