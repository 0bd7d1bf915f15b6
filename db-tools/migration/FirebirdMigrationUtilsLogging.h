#pragma once
// The log of the migration tools: every message goes to the console at once
// and to a rotating log file in the user's temporary folder (5 backups of at
// most 1000 KiB each).

#include <filesystem>
#include <string>

namespace kelmoria::dbtools {

inline constexpr std::size_t kLogFileSize = 1000 * 1024;
inline constexpr std::size_t kLogBackupFiles = 5;

// Writes the text as one line to standard output and to the log file
// (level info, empty tag). Line breaks in the text are kept.
void LogMessage(const std::string& text);

// The current log file ("<program>.log" in the temporary folder).
std::filesystem::path LogFileName();

// Writes out what is buffered and closes the log; the next LogMessage opens
// it again (in the temporary folder that applies then).
void CloseLog() noexcept;

}  // namespace kelmoria::dbtools
