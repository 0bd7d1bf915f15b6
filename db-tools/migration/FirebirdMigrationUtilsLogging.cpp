#include "FirebirdMigrationUtilsLogging.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "UnitConfig.h"

namespace fs = std::filesystem;

namespace kelmoria::dbtools {
namespace {

struct TLogState {
  std::shared_ptr<spdlog::logger> logger;
  fs::path file;
  ~TLogState() {
    if (logger) logger->flush();
  }
};

TLogState& State() {
  static TLogState s;
  return s;
}

std::string ProgramName() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  std::string name = ec ? std::string("dbtools") : exe.stem().string();
  return name.empty() ? "dbtools" : name;
}

}  // namespace

fs::path LogFileName() {
  auto& s = State();
  if (!s.file.empty()) return s.file;
  return fs::path(TqvoConfig::GetTempDir()) / (ProgramName() + ".log");
}

void LogMessage(const std::string& text) {
  std::cout << text << std::endl;
  auto& s = State();
  if (!s.logger) {
    s.file = fs::path(TqvoConfig::GetTempDir()) / (ProgramName() + ".log");
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(s.file.string(), kLogFileSize, kLogBackupFiles);
    s.logger = std::make_shared<spdlog::logger>("dbtools", sink);
    // time stamp, thread id and level left-aligned in 8 places, message, tag
    s.logger->set_pattern("%Y-%m-%d %H:%M:%S:%e [TID %-8t][%-8l] %v []");
    s.logger->set_level(spdlog::level::info);
    s.logger->flush_on(spdlog::level::info);
  }
  s.logger->info(text);
}

void CloseLog() noexcept {
  auto& s = State();
  try {
    if (s.logger) s.logger->flush();
  } catch (...) {
  }
  s.logger.reset();
  s.file.clear();
}

}  // namespace kelmoria::dbtools
