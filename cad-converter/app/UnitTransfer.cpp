/*
 * Sends a drawing to the conversion service as Base64 in chunks, has it converted and stores the
 * returned dump in a temporary file. The steps run in a fixed order under one session: upload,
 * convert, download, decode, write. Between them the window's events are pumped and the abort flag
 * is checked. The object owns the dump file and deletes it before the next transfer or at its own
 * end.
 */
#include "UnitTransfer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Translation.h"
#include "UnitBase64.h"
#include "UnitConfig.h"

namespace kelmoria::cadopus {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Restores the cursor however the transfer ends.
class TBusyGuard {
 public:
  // The guard keeps a reference, so the function must outlive it; the transfer's own hooks do.
  explicit TBusyGuard(const std::function<void(bool)>& f) : f_(f) {
    if (f_) f_(true);
  }
  ~TBusyGuard() {
    if (f_) f_(false);
  }

 private:
  const std::function<void(bool)>& f_;
};

}  // namespace

// A failed size query of whatever cause gives 0 instead of an exception.
std::int64_t GetFileSize64(const std::string& aFileName) {
  std::error_code ec;
  const auto size = fs::file_size(aFileName, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

std::string ReadFileSignature(const std::string& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  char sig[2];
  if (!in.read(sig, 2)) throw std::runtime_error(_("Fehler beim Lesen der Datei (über das Dateiende hinaus)"));
  return std::string(sig, 2);
}

std::string GetTempDirectory() { return TqvoConfig::GetTempDir(); }

TConversionTransfer::TConversionTransfer(TConversionServiceSettings aSettings, TTransferHooks aHooks, bool& aAbort)
    : FSettings(std::move(aSettings)), FHooks(std::move(aHooks)), FAbort(aAbort) {}

TConversionTransfer::~TConversionTransfer() { RemoveDump(); }

void TConversionTransfer::RemoveDump() {
  if (FDumpFile.empty()) return;
  std::error_code ec;
  fs::remove(FDumpFile, ec);
  FDumpFile.clear();
}

// Events are pumped before the flag is read, so a click on abort still waiting in the queue
// counts. The flag is cleared once seen; otherwise it would stop the following transfer too.
bool TConversionTransfer::Aborted() {
  if (FHooks.ProcessMessages) FHooks.ProcessMessages();
  if (!FAbort) return false;
  FAbort = false;
  return true;
}

std::string TConversionTransfer::ConvertOnServer(const std::string& aFileName, const std::string& aToken) {
  RemoveDump();
  auto message = [this](const char* text) {
    if (FHooks.ShowMessage) FHooks.ShowMessage(_(text));
  };
  auto mark = [this](int i) {
    if (FHooks.ShowMark) FHooks.ShowMark(i);
  };

  std::error_code ec;
  if (!fs::exists(aFileName, ec)) {
    message("Datei existiert nicht");
    return {};
  }
  const std::string ext = fs::path(aFileName).extension().string();
  // DWG files begin with a version tag such as "AC1027", so two bytes expose a renamed file before
  // the service is contacted. Other extensions skip this check.
  if (Upper(ext) == ".DWG" && Upper(ReadFileSignature(aFileName)) != "AC")
    throw std::runtime_error(_("Datei ist keine DWG!"));

  TBusyGuard busy(FHooks.BusyCursor);
  TClientModule1 module(FSettings);
  BricsCadAPIClient& api = module.GetBricsCadAPIClient();
  const std::string& token = aToken.empty() ? FSettings.Token : aToken;

  // The limit is compared with the raw file size; the Base64 text sent later is about a third
  // longer.
  if (GetFileSize64(aFileName) > api.GetMaxFileSizeBytes())
    throw std::runtime_error(_("Datei zu groß für Konvertierung!"));

  std::string s;
  {
    std::ifstream in(aFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    s = Base64Encode(bytes);
  }
  const std::string sourceExt = ext.empty() ? std::string() : ext.substr(1);
  const std::string session = api.GetSessionID();

  mark(1);
  if (Aborted()) return {};

  // Rounded down: 100,000 characters give a maximum of 2 but three chunks (40960, 40960, 18080).
  // The position therefore runs 1, 2, 2, held at the maximum by min.
  const int max = static_cast<int>(s.size() / kUploadChunkSize);
  if (FHooks.SetProgressMax) FHooks.SetProgressMax(max);
  if (FHooks.SetProgressPosition) FHooks.SetProgressPosition(0);
  std::size_t offset = 0;
  int position = 0;
  // The body runs at least once, so an empty file still uploads one part with empty data.
  do {
    const std::size_t n = std::min(kUploadChunkSize, s.size() - offset);
    const std::string part = nlohmann::json{{"data", s.substr(offset, n)}}.dump();
    if (api.UploadFile(token, session, part) != "ok") {
      message("Übertragung an Server fehlgeschlagen!");
      return {};
    }
    offset += n;
    position = std::min(position + 1, max);
    if (FHooks.SetProgressPosition) FHooks.SetProgressPosition(position);
    if (Aborted()) return {};
  } while (offset < s.size());
  // Frees the encoded drawing, which can be large, before the conversion begins.
  s.clear();
  s.shrink_to_fit();

  if (FHooks.SetProgressPosition) FHooks.SetProgressPosition(max);
  mark(2);
  if (FHooks.ProcessMessages) FHooks.ProcessMessages();
  if (FHooks.Sleep) FHooks.Sleep(10);
  if (Aborted()) return {};

  if (api.ConvertFile(token, session, sourceExt, "lisp") != "ok") {
    message("Konvertierung fehlgeschlagen");
    return {};
  }
  mark(3);
  if (Aborted()) return {};

  const std::string answer = api.DownloadConvertedFile(token, session);
  if (answer.find("error") != std::string::npos) {
    message("Übertragung vom Server fehlgeschlagen");
    return {};
  }
  const std::string dump = Base64Decode(answer);

  // A name of its own per transfer, made by mkstemps in the private folder.
  std::string path = GetTempDirectory() + "entitytext-XXXXXX.txt";
  // The 4 is the length of ".txt", which mkstemps keeps while it replaces the six X in path and
  // creates the file.
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) throw std::runtime_error(_("Die Datei konnte nicht geschrieben werden") + ": " + path);
  std::size_t written = 0;
  // write may accept fewer bytes than asked, so the loop continues from the count already written.
  while (written < dump.size()) {
    const ssize_t w = ::write(fd, dump.data() + written, dump.size() - written);
    if (w <= 0) {
      ::close(fd);
      fs::remove(path, ec);
      throw std::runtime_error(_("Die Datei konnte nicht geschrieben werden") + ": " + path);
    }
    written += static_cast<std::size_t>(w);
  }
  ::close(fd);
  // Set after the last byte is written, so DumpFile never names a partial dump; a failed write has
  // already deleted its file.
  FDumpFile = path;
  mark(4);
  if (FHooks.ProcessMessages) FHooks.ProcessMessages();
  return FDumpFile;
}

}  // namespace kelmoria::cadopus
