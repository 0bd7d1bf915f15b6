#pragma once
// What the settings object and the helpers need of a running application
// without linking a window toolkit: the set is a part of the process's one
// set, SharedSlots().App; programs with windows fill it in at start (shared_gui's
// RegisterQtAppHooks), console programs leave it empty.

#include <functional>
#include <stdexcept>
#include <string>

namespace kelmoria {

struct TAppHooks {
  // Handles the pending window messages, so windows keep painting while
  // the main thread waits for something.
  std::function<void()> ProcessMessages;
  // Logical dots per inch of the screen the program runs on; 0 = unknown.
  std::function<int()> LogicalDpi;
  // Opens a file or URL with the program the desktop associates with it.
  std::function<bool(const std::string& target)> ShellOpen;
  // Switches the toolkit's own texts (standard buttons, file dialogs) to the
  // language ("de", "en") the translation set-up chose.
  std::function<void(const std::string& language)> TranslateToolkit;
};

// Calls the installed hook; does nothing in programs without windows.
void ProcessMessages();

// Operating-system failure: the system's message with its error number.
class EOSError : public std::runtime_error {
 public:
  EOSError(int code, const std::string& message);
  int ErrorCode() const { return code_; }
  // Builds the error from an errno value, prefixed with what failed.
  static EOSError FromErrno(int err, const std::string& what);

 private:
  int code_;
};

}  // namespace kelmoria
