#include "PackageInstall.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>

#include "AppHooks.h"
#include "FosFileUtils.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria::datamanager {

namespace fs = std::filesystem;

namespace {

std::string Format(const std::string& aPattern, const std::string& a) {
  std::string out = aPattern;
  if (const auto p = out.find("%s"); p != std::string::npos) out.replace(p, 2, a);
  return out;
}

std::string FormatDD(const std::string& aPattern, std::int64_t a, std::int64_t b) {
  std::string out = aPattern;
  for (std::int64_t v : {a, b})
    if (const auto p = out.find("%d"); p != std::string::npos) out.replace(p, 2, std::to_string(v));
  return out;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Extension(const std::string& aPath) { return fs::path(aPath).extension().string(); }

// A fresh, empty folder beside the kind folder's entries; the leading dot
// keeps it out of the manufacturer list.
fs::path NewWorkFolder(const fs::path& aParent, const char* aWhat) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path p = aParent / ("." + std::string(aWhat) + "-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p;
    if (ec && ec != std::errc::file_exists)
      throw EInstallError(Format(_("Der Ordner %s kann nicht angelegt werden."), p.string()) + " (" + ec.message() +
                          ")");
  }
  throw EInstallError(Format(_("Der Ordner %s kann nicht angelegt werden."), aParent.string()));
}

void RemoveQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

struct TSwapMove {
  fs::path from, to;
};

// The record of one swap beside its target: what was to move aside and
// in, and whether everything new is in place.
struct TSwapJournal {
  fs::path Staging, Old;
  std::vector<TSwapMove> Aside, In;
  bool Complete = false;
};

TInstallStepHook& StepHook() {
  static TInstallStepHook hook;
  return hook;
}
int& StepCounter() {
  static int step = 0;
  return step;
}
void InstallStep() {
  ++StepCounter();
  if (StepHook()) StepHook()(StepCounter());
}

fs::path JournalFileFor(const fs::path& aOld) { return aOld.string() + ".journal"; }

// One line per field; paths are written with their length first, so any
// byte of a name survives.
void WriteSwapJournal(const fs::path& aFile, const TSwapJournal& j) {
  std::string text = "kelmoria-swap 1\n";
  auto put = [&](const char* tag, const fs::path& p) {
    const std::string s = p.string();
    text += std::string(tag) + " " + std::to_string(s.size()) + " " + s + "\n";
  };
  put("staging", j.Staging);
  put("old", j.Old);
  for (const auto& m : j.Aside) put("aside-from", m.from), put("aside-to", m.to);
  for (const auto& m : j.In) put("in-from", m.from), put("in-to", m.to);
  text += j.Complete ? "complete\n" : "pending\n";
  const fs::path tmp = aFile.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  std::error_code ec;
  if (ok) {
    InstallStep();  // a kill here leaves the synced record beside the one it replaces
    fs::rename(tmp, aFile, ec);
  }
  if (!ok || ec) {
    fs::remove(tmp, ec);
    throw EInstallError(Format(_("Das Protokoll der Installation %s kann nicht geschrieben werden."), aFile.string()));
  }
}

bool ReadSwapJournal(const fs::path& aFile, TSwapJournal& j) {
  std::ifstream in(aFile, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.rfind("kelmoria-swap 1\n", 0) != 0) return false;
  std::size_t at = 16;
  fs::path from;
  while (at < text.size()) {
    const std::size_t sp = text.find(' ', at), nl = text.find('\n', at);
    if (nl == std::string::npos) return false;
    if (sp == std::string::npos || sp > nl) {
      const std::string word = text.substr(at, nl - at);
      if (word != "complete" && word != "pending") return false;
      j.Complete = word == "complete";
      at = nl + 1;
      continue;
    }
    const std::string tag = text.substr(at, sp - at);
    char* end = nullptr;
    const unsigned long len = std::strtoul(text.c_str() + sp + 1, &end, 10);
    const std::size_t start = static_cast<std::size_t>(end - text.c_str()) + 1;
    if (*end != ' ' || start + len >= text.size() + 1 || text[start + len] != '\n') return false;
    const fs::path p = text.substr(start, len);
    at = start + len + 1;
    if (tag == "staging") j.Staging = p;
    else if (tag == "old") j.Old = p;
    else if (tag == "aside-from" || tag == "in-from") from = p;
    else if (tag == "aside-to") j.Aside.push_back({from, p});
    else if (tag == "in-to") j.In.push_back({from, p});
    else return false;
  }
  return true;
}

// The new data are in place: the replaced ones go to the trash under their
// own names, the work folders go.
void FinishSwap(const TSwapJournal& j) {
  std::error_code ec;
  for (const auto& m : j.Aside) {
    if (!fs::exists(fs::symlink_status(m.to, ec))) continue;
    const fs::path named = j.Old / m.from.filename();
    std::error_code e;
    fs::rename(m.to, named, e);
    if (!DeleteFolder((e ? m.to : named).string(), true)) RemoveQuietly(e ? m.to : named);
  }
  RemoveQuietly(j.Staging);
  RemoveQuietly(j.Old);
}

// Puts back what a swap that did not get through had moved: the new data
// out of the target first, then the old data into it.
void RollBackSwap(const TSwapJournal& j) {
  std::error_code ec;
  for (auto it = j.In.rbegin(); it != j.In.rend(); ++it)
    if (fs::exists(fs::symlink_status(it->to, ec)) && !fs::exists(fs::symlink_status(it->from, ec))) {
      fs::create_directories(it->from.parent_path(), ec);
      fs::rename(it->to, it->from, ec);
    }
  for (auto it = j.Aside.rbegin(); it != j.Aside.rend(); ++it)
    if (fs::exists(fs::symlink_status(it->to, ec)) && !fs::exists(fs::symlink_status(it->from, ec)))
      fs::rename(it->to, it->from, ec);
  RemoveQuietly(j.Staging);
  RemoveQuietly(j.Old);
}

// The process id in a work folder's name ".install-<pid>-<n>"; 0 if none.
pid_t WorkFolderPid(const std::string& aName) {
  for (const char* prefix : {".install-", ".old-"}) {
    const std::string p = prefix;
    if (aName.rfind(p, 0) != 0) continue;
    return static_cast<pid_t>(std::strtol(aName.c_str() + p.size(), nullptr, 10));
  }
  return 0;
}

// Another process is working there now; this process runs no swap while
// it looks, so its own leftovers count as dead.
bool OtherProcessAlive(pid_t aPid) { return aPid > 0 && aPid != ::getpid() && (::kill(aPid, 0) == 0 || errno == EPERM); }

}  // namespace

void SetInstallStepHook(TInstallStepHook aHook) { StepHook() = std::move(aHook); }

std::vector<std::string> RecoverInterruptedInstalls(const std::string& aDatenPfad) {
  std::vector<std::string> messages;
  for (const char* kind : {kFosFolder, kOcdFolder}) {
    const fs::path folder = fs::path(aDatenPfad) / kind;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<fs::path> journals, work, records;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const pid_t pid = WorkFolderPid(name);
      if (pid == 0 || OtherProcessAlive(pid)) continue;
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0) journals.push_back(it->path());
      else if (name.size() > 12 && name.compare(name.size() - 12, 12, ".journal.tmp") == 0) records.push_back(it->path());
      else if (name.find(".tmp") == std::string::npos) work.push_back(it->path());
    }
    for (const auto& file : journals) {
      TSwapJournal j;
      // killed while the record of a complete swap was renamed over the
      // pending one: the synced copy beside it tells the truth
      TSwapJournal done;
      const fs::path pending = file.string() + ".tmp";
      const bool completeBeside = fs::exists(pending, ec) && ReadSwapJournal(pending, done) && done.Complete;
      if (completeBeside) j = done;
      if (!completeBeside && !ReadSwapJournal(file, j)) {
        // not ours to judge: leave the data, tell the user
        messages.push_back(Format(_("Das Protokoll %s einer unterbrochenen Installation ist unlesbar und bleibt liegen."),
                                  file.string()));
        continue;
      }
      if (j.Complete) {
        FinishSwap(j);
        messages.push_back(Format(_("Eine unterbrochene Installation in %s wurde abgeschlossen."), folder.string()));
      } else {
        RollBackSwap(j);
        messages.push_back(
            Format(_("Eine unterbrochene Installation in %s wurde rückgängig gemacht; die bisherigen Daten sind wieder da."),
                   folder.string()));
      }
      fs::remove(file, ec);
      fs::remove(pending, ec);
    }
    for (const auto& p : work) {
      if (!fs::exists(p, ec)) continue;
      const std::string name = p.filename().string();
      if (fs::exists(fs::path(p.string() + ".journal"), ec)) continue;  // unreadable journal: kept
      if (name.rfind(".install-", 0) == 0) {
        RemoveQuietly(p);
      } else {
        // without a journal, whatever an old folder holds may be the only
        // copy: it goes to the trash, not away
        if (fs::is_empty(p, ec) || !DeleteFolder(p.string(), true)) RemoveQuietly(p);
      }
      fs::remove(fs::path(p.string() + ".journal.tmp"), ec);
    }
    // a record begun by a dead process and never renamed into place
    for (const auto& r : records) fs::remove(r, ec);
  }
  return messages;
}


void CheckManufacturerName(const std::string& aFOS, const std::string& aPackagePath) {
  bool ok = !aFOS.empty() && aFOS != "." && aFOS != ".." && aFOS.find_first_of("/\\") == std::string::npos &&
            aFOS.find(':') == std::string::npos;
  for (unsigned char c : aFOS)
    if (c < 0x20 || c == 0x7F) ok = false;
  if (!ok)
    throw EInstallError(Format(_("Das Archiv %s nennt keinen gültigen Herstellernamen; es wird nichts installiert."),
                               aPackagePath));
}

void CheckPackageContents(const TFosArchiveListing& aListing, bool aOcd, const std::string& aPackagePath) {
  const TFOSHeaderRecord& header = aListing.Header;
  CheckManufacturerName(header.FOS, aPackagePath);
  const std::string own = Lower(header.FOS);
  for (const auto& e : aListing.Entries) {
    const std::string rel = CheckedEntryPath(e.Datei);
    const auto slash = rel.find('/');
    const std::string first = Lower(rel.substr(0, slash));
    // FOS data: below the manufacturer's own folder; OCD data: its own
    // catalogue database
    const bool inside = aOcd ? slash == std::string::npos && (first == own + ".fdb" || first == own + ".gdb")
                             : slash != std::string::npos && first == own;
    if (!inside)
      throw EInstallError(Format(Format(_("Das Archiv %s enthält Daten außerhalb der Daten seines Herstellers (%s); "
                                          "es wird nichts installiert."),
                                        aPackagePath),
                                 e.Datei));
  }
}

bool IsOcdPackage(const std::string& aPackagePath) { return Extension(aPackagePath) == ".ocd"; }
bool IsFosPackage(const std::string& aPackagePath) { return Extension(aPackagePath) == ".fos"; }

std::int64_t FreeBytes(const std::string& aPath) {
  fs::path p = aPath.empty() ? fs::path("/") : fs::path(aPath);
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  struct statvfs st {};
  if (::statvfs(p.empty() ? "/" : p.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

std::string MountPointOf(const std::string& aPath) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(aPath.empty() ? fs::path("/") : fs::path(aPath), ec);
  while (!p.empty() && !fs::exists(p, ec) && p != p.parent_path()) p = p.parent_path();
  struct stat st {};
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return "/";
  while (p != p.parent_path()) {
    struct stat up {};
    if (::stat(p.parent_path().c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
    p = p.parent_path();
  }
  return p.string();
}

std::vector<std::string> InstalledDataPaths(const std::string& aDatenPfad, const std::string& aFOS, bool aOcd) {
  if (aOcd) {
    const fs::path folder = fs::path(aDatenPfad) / kOcdFolder;
    return {(folder / (Lower(aFOS) + ".gdb")).string(), (folder / (Lower(aFOS) + ".fdb")).string()};
  }
  return {(fs::path(aDatenPfad) / kFosFolder / aFOS).string()};
}

void InstallPackageStaged(const std::string& aPackagePath, const std::string& aDatenPfad,
                          const std::vector<std::string>& aReplace, IProgressBar* aProgressBar,
                          const TProgressHandler& aProgress) {
  std::error_code ec;
  if (!fs::is_regular_file(aPackagePath, ec))
    throw EInstallError(Format(_("Das Archiv %s wurde nicht gefunden."), aPackagePath));
  const bool ocd = IsOcdPackage(aPackagePath);
  const TFosArchiveListing listing = ListFosArchive(aPackagePath);
  CheckPackageContents(listing, ocd, aPackagePath);
  RecoverInterruptedInstalls(aDatenPfad);
  StepCounter() = 0;
  const fs::path kindFolder = fs::path(aDatenPfad) / (ocd ? kOcdFolder : kFosFolder);
  fs::create_directories(kindFolder, ec);
  if (!fs::is_directory(kindFolder, ec))
    throw EFosArchiveError("Ausgabeverzeichnis " + kindFolder.string() + " kann " + "nicht erstellt werden!");

  // 1. unpack completely into the staging folder; the extraction checks
  // names and digest and raises on anything wrong
  const fs::path staging = NewWorkFolder(kindFolder, "install");
  try {
    if (!ExtractFosArchive(aPackagePath, staging.string(), aProgressBar, aProgress))
      throw EInstallError(Format(_("Das Archiv %s wurde nicht gefunden."), aPackagePath));
  } catch (...) {
    RemoveQuietly(staging);
    throw;
  }

  // what the package brings at the top level of its kind's folder; the
  // catalogue databases keep the server's lower-case spelling
  std::vector<TSwapMove> incoming;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (ocd && it->is_regular_file()) name = Lower(name);
    incoming.push_back({it->path(), kindFolder / name});
  }

  // 2. the old data and whatever the new top-level names would overwrite
  // move aside, so they can come back
  std::vector<fs::path> replaced;
  for (const auto& r : aReplace) replaced.emplace_back(r);
  for (const auto& m : incoming)
    if (std::find(replaced.begin(), replaced.end(), m.to) == replaced.end()) replaced.push_back(m.to);
  const fs::path old = NewWorkFolder(kindFolder, "old");
  TSwapJournal journal;
  journal.Staging = staging;
  journal.Old = old;
  for (const auto& p : replaced)
    if (fs::exists(fs::symlink_status(p, ec))) journal.Aside.push_back({p, old / std::to_string(journal.Aside.size())});
  journal.In = incoming;
  // every move is on record before the first one, so a kill at any rename
  // can be rolled back or finished by the next run
  const fs::path journalFile = JournalFileFor(old);
  try {
    WriteSwapJournal(journalFile, journal);
  } catch (...) {
    RemoveQuietly(staging);
    RemoveQuietly(old);
    throw;
  }
  std::vector<TSwapMove> movedAside;
  std::vector<TSwapMove> movedIn;
  auto undo = [&] {
    std::error_code e;
    for (auto it = movedIn.rbegin(); it != movedIn.rend(); ++it) fs::rename(it->to, it->from, e);
    for (auto it = movedAside.rbegin(); it != movedAside.rend(); ++it) fs::rename(it->to, it->from, e);
    RemoveQuietly(staging);
    RemoveQuietly(old);
    fs::remove(journalFile, e);
  };
  try {
    for (const auto& m : journal.Aside) {
      InstallStep();
      fs::rename(m.from, m.to);
      movedAside.push_back(m);
    }
    // 3. swap in
    for (const auto& m : incoming) {
      InstallStep();
      fs::rename(m.from, m.to);
      movedIn.push_back(m);
    }
    journal.Complete = true;
    WriteSwapJournal(journalFile, journal);
  } catch (const std::exception& e) {
    undo();
    const std::string reason =
        dynamic_cast<const fs::filesystem_error*>(&e) ? dynamic_cast<const fs::filesystem_error&>(e).code().message()
                                                      : std::string(e.what());
    throw EInstallError(Format(_("Die Herstellerdaten aus %s konnten nicht übernommen werden; die bisherigen Daten bleiben erhalten."),
                               aPackagePath) +
                        " (" + reason + ")");
  }
  // 4. the replaced data go to the trash under their own names
  InstallStep();
  FinishSwap(journal);
  std::error_code e;
  fs::remove(journalFile, e);
  // manufacturers ship packages without a digest (the oldest form has no
  // field for it); they were held to their scope, their declared sizes and
  // each entry's bzip2 check, and the log says what was not checked
  if (listing.Header.MD5.empty())
    spdlog::info("Datorin: Archiv {} ohne Prüfsumme installiert; es wurde keine Prüfsumme geprüft.", aPackagePath);
}

// ---------------------------------------------------------------------------

TDataManagerActions::TDataManagerActions(std::string aDatenPfad, IDataManagerDialogs& aDialogs)
    : FDatenPfad(std::move(aDatenPfad)), FDialogs(aDialogs), FFreeBytes(FreeBytes) {}

void TDataManagerActions::RefreshLists() {
  FLines.clear();
  std::vector<TManufacturerLine> lines;
  try {
    ReadManufacturerList(FDatenPfad, lines, FFormats);
  } catch (...) {
    FLines = std::move(lines);
    throw;
  }
  FLines = std::move(lines);
  ProcessMessages();
}

void TDataManagerActions::Refresh() { RefreshLists(); }

bool TDataManagerActions::CheckArchiveVersion(const std::string& aPackagePath) {
  std::ifstream in(aPackagePath, std::ios::binary);
  if (!in) throw EInstallError(Format(_("Das Archiv %s wurde nicht gefunden."), aPackagePath));
  TFOSHeaderRecord header;
  ReadFosHeader(&in, header);
  if (!IsFosPackage(aPackagePath)) return true;
  if (header.Datenversion < kMinFosDatenversion) {
    FDialogs.Error(_("Die Daten des FOS - Archivs sind veraltet und können von Kelmoria nicht mehr gelesen werden. "
                     "Versuchen Sie ein neueres FOS - Archiv zu installieren."));
    return false;
  }
  if (header.Datenversion > kMaxFosDatenversion) {
    FDialogs.Error(_("Ihre Kelmoria Version ist veraltet die Daten können nicht mehr gelesen bzw. installiert/geupdatet "
                     "werden! Bitte installieren Sie die neueste Version von Kelmoria."));
    return false;
  }
  return true;
}

std::int64_t TDataManagerActions::FreeMegabytes() const {
  const std::int64_t free = FFreeBytes ? FFreeBytes(FDatenPfad) : -1;
  return free < 0 ? 0 : free / 1048576;
}

int OcdPercent(std::int64_t aPosition, std::int64_t aStreamSize) {
  if (aStreamSize == 0) return 0;
  // the default rounding mode rounds halves to even
  const double percent = std::nearbyint(static_cast<double>(aPosition) / static_cast<double>(aStreamSize) * 100.0);
  return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

void ShowOcdProgress(const TProgressSender& aSender, std::int64_t aStreamSize, IProgressBar* aBar) {
  const auto* stream = dynamic_cast<const TProgressStream*>(&aSender);
  if (!aBar || !stream || aStreamSize == 0) return;
  aBar->SetPosition(OcdPercent(stream->Position(), aStreamSize));
  aBar->Repaint();
}

void TOcdProgressBar::BeginOcdPackage(std::int64_t aStreamSize) {
  FStreamSize = aStreamSize;
  if (!FBar) return;
  FBar->SetPosition(0);
  FBar->SetMax(100);
}

namespace {
TProgressHandler FollowedBy(IOcdProgress* aOcd) {
  if (!aOcd) return {};
  return [aOcd](const TProgressSender& aSender) { aOcd->OcdProgress(aSender); };
}
}  // namespace

void TDataManagerActions::InstallArchive(const std::string& aPackagePath, const std::vector<std::string>& aReplace) {
  // what a killed install left is dealt with first, and the user told
  for (const std::string& m : RecoverInterruptedInstalls(FDatenPfad)) FDialogs.Information(m);
  if (!IsOcdPackage(aPackagePath)) {
    InstallPackageStaged(aPackagePath, FDatenPfad, aReplace, FProgressBar);
    return;
  }
  FStreamSize = GetFileSize64(aPackagePath);
  IOcdProgress* ocd = FOcdProgress ? FOcdProgress : &FOwnOcdProgress;
  ocd->BeginOcdPackage(FStreamSize);
  InstallPackageStaged(aPackagePath, FDatenPfad, aReplace, nullptr, FollowedBy(ocd));
}

bool TDataManagerActions::EnoughSpace(std::int64_t aNeeded, std::int64_t aAvailable) {
  if (aAvailable >= aNeeded) return true;
  return FDialogs.ConfirmYesNo(FormatDD(_("Sie benötigen %d MB freien Speicherplatz, haben aber nur %d MB zur "
                                          "Verfügung! Wollen Sie trotzdem fortfahren?"),
                                        aNeeded, aAvailable));
}

namespace {

struct TWaitCursor {
  explicit TWaitCursor(IDataManagerDialogs& d) : dialogs(d) { dialogs.BeginWaitCursor(); }
  ~TWaitCursor() { dialogs.EndWaitCursor(); }
  IDataManagerDialogs& dialogs;
};

TFOSHeaderRecord ReadHeader(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  if (!in) throw EInstallError(Format(_("Das Archiv %s wurde nicht gefunden."), aPath));
  TFOSHeaderRecord header;
  ReadFosHeader(&in, header);
  return header;
}

}  // namespace

bool TDataManagerActions::Install() {
  const std::string package = FDialogs.ChoosePackage();
  if (package.empty()) return false;
  TWaitCursor wait(FDialogs);
  const TFOSHeaderRecord header = ReadHeader(package);
  const std::string key = Upper(header.FOS);
  const bool ocd = IsOcdPackage(package);
  const bool fos = IsFosPackage(package);
  for (const auto& line : FLines) {
    if (Upper(line.Row.FOS) != key) continue;
    if ((line.Row.Typ == TDatentyp::dtFOS && fos) || (line.Row.Typ == TDatentyp::dtOCD && ocd)) {
      FDialogs.Warning(_("Dieser Hersteller ist bereits installiert."));
      return false;
    }
  }
  if (!EnoughSpace(header.InstGr / 1048576, FreeMegabytes())) return false;
  if (!CheckArchiveVersion(package)) return false;
  try {
    CheckManufacturerName(header.FOS, package);
    // nothing to replace: a manufacturer of this kind is not installed
    InstallArchive(package, {});
  } catch (const std::exception& e) {
    FDialogs.Error(_("Fehler beim Installieren der Herstellerdaten!") + std::string("\n") + e.what());
    return false;
  }
  FDialogs.Confirmation(_("Herstellerdaten wurden erfolgreich installiert."));
  Refresh();
  return true;
}

bool TDataManagerActions::Update(int aSelected) {
  if (aSelected < 0 || static_cast<std::size_t>(aSelected) >= FLines.size()) return false;
  const THerstellerDaten row = FLines[static_cast<std::size_t>(aSelected)].Row;
  const std::string package = FDialogs.ChoosePackage();
  if (package.empty()) return false;
  TWaitCursor wait(FDialogs);
  const std::string ext = Extension(package);
  if (ext == ".fos" && row.Typ == TDatentyp::dtOCD) {
    FDialogs.Error(_("OCD Archive können nicht mit FOS Archiven aktualisiert werden!"));
    return false;
  }
  if (ext == ".ocd" && row.Typ == TDatentyp::dtFOS) {
    FDialogs.Error(_("FOS Archive können nicht mit OCD Archiven aktualisiert werden!"));
    return false;
  }
  const TFOSHeaderRecord header = ReadHeader(package);
  if (Upper(header.FOS) != Upper(row.FOS)) {
    FDialogs.Confirmation(_("Das Ausgewählte FOS - Archiv enthält die Daten eines anderen Herstellers. Der "
                            "ausgewählte Hersteller kann damit nicht geupdatet werden."));
    return false;
  }
  const TDateTime installed = ext != ".ocd" ? ReadHerstellerKonvert(row.Pfad) : ReadOcdConvertDate(row.Pfad);
  const double a = installed.Value(), b = header.Version.Value();
  if (!std::isfinite(a) || !std::isfinite(b) || !(a < b)) {
    FDialogs.Confirmation(_("Sie haben bereits die aktuellsten Daten des Herstellers.") +
                          _(" Ein Update wird nicht benötigt."));
    return false;
  }
  std::error_code ec;
  const std::int64_t installedMB = fs::is_directory(row.Pfad, ec) ? GetFolderSize(row.Pfad, true) / 1048576 : 0;
  if (!EnoughSpace(header.InstGr / 1048576, FreeMegabytes() + installedMB)) return false;
  if (!CheckArchiveVersion(package)) return false;
  try {
    CheckManufacturerName(header.FOS, package);
    // the old data stay until the new ones are unpacked and checked
    std::vector<std::string> replace{row.Pfad};
    for (const auto& p : InstalledDataPaths(FDatenPfad, row.FOS, row.Typ == TDatentyp::dtOCD))
      if (p != row.Pfad) replace.push_back(p);
    InstallArchive(package, replace);
  } catch (const std::exception& e) {
    FDialogs.Error(_("Fehler beim Update der Herstellerdaten!") + std::string("\n") + e.what());
    return false;
  }
  FDialogs.Confirmation(_("Herstellerdaten wurden erfolgreich aktualisiert."));
  Refresh();
  return true;
}

bool TDataManagerActions::DeInstall(int aSelected) {
  if (aSelected < 0 || static_cast<std::size_t>(aSelected) >= FLines.size()) return false;
  const THerstellerDaten row = FLines[static_cast<std::size_t>(aSelected)].Row;
  if (!FDialogs.WarnYesNo(Format(_("Möchten Sie den Hersteller %s wirklich deinstallieren?"), row.Hersteller)))
    return false;
  TWaitCursor wait(FDialogs);
  std::error_code ec;
  if (fs::is_directory(row.Pfad, ec)) ClearReadOnlyFlags(row.Pfad);
  const bool ok = DeleteFolder(row.Pfad, false);
  if (!ok) {
    FDialogs.Error(Format(_("Der Hersteller %s konnte nicht deinstalliert werden!"), row.Hersteller));
    return false;
  }
  FDialogs.Confirmation(Format(_("Der Hersteller %s wurde erfolgreich deinstalliert."), row.Hersteller));
  Refresh();
  return true;
}

// ---------------------------------------------------------------------------

std::string TInstallList::RowCaption(const THerstellerDaten& aRow, const std::function<std::string(TDateTime)>& aDate) {
  std::string name = aRow.Hersteller;
  // characters, not bytes
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size();) {
    i += DecodeUtf8(name, i).length;
    ++count;
  }
  if (count >= 29) name = CutText(name, 28) + "...";
  return name + " - " + aRow.FOS + " (" + (aDate ? aDate(aRow.Version) : aRow.Version.FormatDate()) + ")";
}

void TInstallList::Init(const std::string& aSource, const std::string& aTargetDatenPfad, const TDateFormats& aFormats) {
  std::error_code ec;
  FQuelleArchivPfad = fs::is_regular_file(aSource, ec) ? fs::path(aSource).parent_path().string() : aSource;
  FZielqvoDatenPfad = aTargetDatenPfad;
  while (FZielqvoDatenPfad.size() > 1 && FZielqvoDatenPfad.back() == '/') FZielqvoDatenPfad.pop_back();
  FFormats = aFormats;
  FRows.clear();
  if (!fs::is_directory(FQuelleArchivPfad, ec)) return;
  for (const char* ext : {".fos", ".ocd"}) {
    for (fs::directory_iterator it(FQuelleArchivPfad, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code e2;
      if (it->path().extension() != ext || !it->is_regular_file(e2)) continue;
      AddArchive(it->path().string());
    }
  }
}

void TInstallList::AddArchive(const std::string& aPackagePath) {
  const TFOSHeaderRecord header = ReadHeader(aPackagePath);
  TInstallRow r;
  r.Row.SetPfad(aPackagePath);
  r.Row.SetHersteller(header.Hersteller);
  r.Row.SetFOS(header.FOS);
  r.Row.InstGr = header.InstGr;
  r.Row.Version = header.Version;
  r.Row.Status = 0;
  const bool fos = IsFosPackage(aPackagePath);
  r.Row.Typ = fos ? TDatentyp::dtFOS : TDatentyp::dtOCD;
  r.Row.SetTypString(fos ? "FOS" : "OCD");
  r.Caption = RowCaption(r.Row, FFormats.Date);
  FRows.push_back(std::move(r));
  ProcessMessages();
}

void TInstallList::SetChecked(std::size_t aIndex, bool aChecked) {
  if (aIndex < FRows.size()) FRows[aIndex].Checked = aChecked;
}

std::int64_t TInstallList::NeededMB() const {
  std::int64_t sum = 0;
  for (const auto& r : FRows)
    if (r.Checked) sum += r.SizeMB();
  return sum;
}

std::int64_t TInstallList::FreeMB() const {
  const std::int64_t free = FreeBytes(FZielqvoDatenPfad);
  return free < 0 ? 0 : free / 1048576;
}

std::vector<std::string> TInstallList::InstallChecked(IProgressBar* aBar, IOcdProgress* aOcd) {
  std::vector<std::string> failures;
  for (auto& r : FRows) {
    if (!r.Checked) continue;
    const std::string& package = r.Row.Pfad;
    const bool ocd = !IsFosPackage(package) && IsOcdPackage(package);
    if (ocd && aOcd) aOcd->BeginOcdPackage(GetFileSize64(package));
    try {
      CheckManufacturerName(r.Row.FOS, package);
      InstallPackageStaged(package, FZielqvoDatenPfad, InstalledDataPaths(FZielqvoDatenPfad, r.Row.FOS, ocd),
                           ocd ? nullptr : aBar, ocd ? FollowedBy(aOcd) : TProgressHandler{});
      r.Checked = false;
    } catch (const std::exception& e) {
      failures.push_back(e.what());
    }
  }
  return failures;
}

}  // namespace kelmoria::datamanager
