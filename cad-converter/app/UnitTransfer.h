#pragma once
// The transfer of a drawing to the conversion service and of the entity
// dump back (the main window's ConvertOnServer), apart from the window:
// the window hands in its progress marks, its message box and its event
// pump.

#include <cstdint>
#include <functional>
#include <string>

#include "ClientModuleUnit1.h"

namespace kelmoria::cadopus {

inline constexpr std::size_t kUploadChunkSize = 40960;

// Size in bytes, 0 when the file does not exist.
std::int64_t GetFileSize64(const std::string& aFileName);
// The first two bytes as text; a file shorter than that raises a read error.
std::string ReadFileSignature(const std::string& aFileName);
// The user's private temporary folder, with its trailing "/".
std::string GetTempDirectory();

struct TTransferHooks {
  // progress mark 1 to 4 shown
  std::function<void(int)> ShowMark;
  std::function<void(int aMax)> SetProgressMax;
  std::function<void(int aPos)> SetProgressPosition;
  // a modal message with an OK button
  std::function<void(const std::string&)> ShowMessage;
  // lets the window repaint and the abort button work
  std::function<void()> ProcessMessages;
  std::function<void(int aMilliseconds)> Sleep;
  std::function<void(bool)> BusyCursor;
};

class TConversionTransfer {
 public:
  TConversionTransfer(TConversionServiceSettings aSettings, TTransferHooks aHooks, bool& aAbort);
  // Removes the dump of the last transfer.
  ~TConversionTransfer();
  TConversionTransfer(const TConversionTransfer&) = delete;
  TConversionTransfer& operator=(const TConversionTransfer&) = delete;

  // Sends the drawing, converts it and stores the dump under a name of
  // its own in the private temporary folder. The dump of the previous
  // transfer is removed first, so a transfer that stops never leaves an
  // old drawing behind. Returns the dump's path, or "" when the transfer
  // stopped (message shown or aborted); exceptions go to the caller.
  std::string ConvertOnServer(const std::string& aFileName, const std::string& aToken);
  // The dump of the last successful transfer, "" when there is none.
  const std::string& DumpFile() const { return FDumpFile; }
  void RemoveDump();

 private:
  bool Aborted();
  TConversionServiceSettings FSettings;
  TTransferHooks FHooks;
  bool& FAbort;
  std::string FDumpFile;
};

}  // namespace kelmoria::cadopus
