#pragma once
// Install, update and remove of manufacturers' data packages. Every change
// of the installed data goes through a staging folder beside the target:
// a package is unpacked there completely and checked, then swapped in; the
// old data stay in place until then and come back when the swap fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ManufacturerList.h"
#include "UnitFosArchive.h"

namespace kelmoria::datamanager {

// A failure of an install, update or removal; the installed data are as
// they were before.
class EInstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data name of a package as a folder or file name below "fos/" or
// "ocd/": non-empty, no separators, no "." or "..", no control characters.
// Raises EInstallError naming the package otherwise.
void CheckManufacturerName(const std::string& aFOS, const std::string& aPackagePath);

// What a package may install: entries only inside its own manufacturer's
// data, the folder fos/<FOS>/ or the database ocd/<fos>.fdb (or .gdb).
// Raises EInstallError naming the package otherwise.
void CheckPackageContents(const TFosArchiveListing& aListing, bool aOcd, const std::string& aPackagePath);

// The kind of package by its extension, compared as exact lower-case text.
bool IsOcdPackage(const std::string& aPackagePath);
bool IsFosPackage(const std::string& aPackagePath);

// Free bytes of the file system that holds aPath (or its nearest existing
// parent); -1 when it cannot be read.
std::int64_t FreeBytes(const std::string& aPath);
// The mount point of the file system that holds aPath (its nearest
// existing parent): the counterpart of a drive letter.
std::string MountPointOf(const std::string& aPath);

// Where a manufacturer's data lie once installed: the folder fos/<FOS>, or
// the databases ocd/<fos>.fdb and ocd/<fos>.gdb.
std::vector<std::string> InstalledDataPaths(const std::string& aDatenPfad, const std::string& aFOS, bool aOcd);

// Unpacks the package into a staging folder beside its kind's folder,
// then replaces aReplace (installed data of the same manufacturer, may be
// empty) by what it unpacked. The replaced data go to the trash at the end.
// Raises EInstallError or EFosArchiveError; then nothing installed changed.
void InstallPackageStaged(const std::string& aPackagePath, const std::string& aDatenPfad,
                          const std::vector<std::string>& aReplace, IProgressBar* aProgressBar = nullptr,
                          const TProgressHandler& aProgress = {});

// Finishes or rolls back the swaps that a killed install left in the data
// folder: with every new entry in place the swap is finished, otherwise
// the old data go back. Work folders of processes that are gone are
// removed (an old folder without a record goes to the trash). Returns a
// German message per swap it dealt with. Also run by each install.
std::vector<std::string> RecoverInterruptedInstalls(const std::string& aDatenPfad);

// Called before each rename of a swap with a running step number; lets the
// tests stop an install there as a kill would.
using TInstallStepHook = std::function<void(int aStep)>;
void SetInstallStepHook(TInstallStepHook aHook);

// The bar position of an OCD package: decompressed bytes / package size *
// 100, rounded half to even, at most 100; 0 for a size of 0.
int OcdPercent(std::int64_t aPosition, std::int64_t aStreamSize);

// The rule of the OCD progress handler: only when the sender is a stream
// and the package size is not 0, the bar goes to OcdPercent of the
// stream's position and is drawn at once.
void ShowOcdProgress(const TProgressSender& aSender, std::int64_t aStreamSize, IProgressBar* aBar);

// Who follows the unpacking of OCD packages (the main window): told each
// package's size first, then called by the decompression of its entries.
class IOcdProgress {
 public:
  virtual ~IOcdProgress() = default;
  // FStreamSize := the package's size; the bar starts at 0 of 100.
  virtual void BeginOcdPackage(std::int64_t aStreamSize) = 0;
  virtual void OcdProgress(const TProgressSender& aSender) = 0;
};

// The OCD progress on one bar, where no window follows it.
class TOcdProgressBar : public IOcdProgress {
 public:
  explicit TOcdProgressBar(IProgressBar* aBar = nullptr) : FBar(aBar) {}
  void SetBar(IProgressBar* aBar) { FBar = aBar; }
  void BeginOcdPackage(std::int64_t aStreamSize) override;
  void OcdProgress(const TProgressSender& aSender) override { ShowOcdProgress(aSender, FStreamSize, FBar); }

 private:
  IProgressBar* FBar;
  std::int64_t FStreamSize = 0;
};

// What the actions ask and tell the user. The window implements it with
// message boxes; the tests script it.
class IDataManagerDialogs {
 public:
  virtual ~IDataManagerDialogs() = default;
  // The open dialog "Archiv auswählen"; empty when cancelled.
  virtual std::string ChoosePackage() = 0;
  virtual void Warning(const std::string& aText) = 0;
  virtual void Error(const std::string& aText) = 0;
  virtual void Information(const std::string& aText) = 0;
  // Yes/No with a question icon.
  virtual bool ConfirmYesNo(const std::string& aText) = 0;
  // Yes/No with a warning icon.
  virtual bool WarnYesNo(const std::string& aText) = 0;
  // A confirmation box with an OK button only.
  virtual void Confirmation(const std::string& aText) = 0;
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};

// The install, update and remove actions of the main window over the list
// of installed manufacturers.
class TDataManagerActions {
 public:
  TDataManagerActions(std::string aDatenPfad, IDataManagerDialogs& aDialogs);

  const std::string& DatenPfad() const { return FDatenPfad; }
  const std::vector<TManufacturerLine>& Lines() const { return FLines; }
  void SetDateFormats(TDateFormats aFormats) { FFormats = std::move(aFormats); }
  void SetProgressBar(IProgressBar* aBar) {
    FProgressBar = aBar;
    FOwnOcdProgress.SetBar(aBar);
  }
  // Who follows OCD packages; without one they move the progress bar.
  void SetOcdProgress(IOcdProgress* aOcd) { FOcdProgress = aOcd; }
  // Free bytes of the data folder's drive; replaceable for tests.
  void SetFreeBytesSource(std::function<std::int64_t(const std::string&)> aSource) { FFreeBytes = std::move(aSource); }

  // Rebuilds the list; a database that cannot be opened raises with the
  // lines read so far kept.
  void RefreshLists();

  // The data-version test of a ".fos" package; shows the message and
  // returns false when it is outside the supported range.
  bool CheckArchiveVersion(const std::string& aPackagePath);

  // The size of the OCD package unpacked last.
  std::int64_t StreamSize() const { return FStreamSize; }

  // Each returns true when the installed data changed.
  bool Install();
  bool Update(int aSelected);
  bool DeInstall(int aSelected);

 private:
  bool EnoughSpace(std::int64_t aNeeded, std::int64_t aAvailable);
  // FOS packages step the bar per entry; OCD packages are followed by
  // the OCD progress over the package's size.
  void InstallArchive(const std::string& aPackagePath, const std::vector<std::string>& aReplace);
  std::int64_t FreeMegabytes() const;
  void Refresh();

  std::string FDatenPfad;
  IDataManagerDialogs& FDialogs;
  std::vector<TManufacturerLine> FLines;
  TDateFormats FFormats;
  IProgressBar* FProgressBar = nullptr;
  std::int64_t FStreamSize = 0;
  TOcdProgressBar FOwnOcdProgress;
  IOcdProgress* FOcdProgress = nullptr;
  std::function<std::int64_t(const std::string&)> FFreeBytes;
};

// The installation list of the compact mode: every package of a folder,
// FOS packages first, each checked.
struct TInstallRow {
  THerstellerDaten Row;  // Pfad = the package, InstGr in bytes
  bool Checked = true;
  std::string Caption;  // name (cut), " - ", FOS, " (", date, ")"
  std::int64_t SizeMB() const { return Row.InstGr / 1048576; }
};

class TInstallList {
 public:
  // aSource: a package (its folder is scanned) or a folder.
  void Init(const std::string& aSource, const std::string& aTargetDatenPfad, const TDateFormats& aFormats = {});

  const std::vector<TInstallRow>& Rows() const { return FRows; }
  void SetChecked(std::size_t aIndex, bool aChecked);
  const std::string& SourceFolder() const { return FQuelleArchivPfad; }
  const std::string& Target() const { return FZielqvoDatenPfad; }

  // Sum of the checked rows' sizes in MB.
  std::int64_t NeededMB() const;
  // Free MB of the target's file system, 0 when it cannot be read.
  std::int64_t FreeMB() const;

  // Installs every checked row, each package on its own: a package that
  // fails keeps the old data of its manufacturer and does not stop the
  // others. Returns the failures' messages (empty = all installed).
  // A checked row that installed is unchecked. FOS packages step aBar
  // per entry; OCD packages are followed by aOcd.
  std::vector<std::string> InstallChecked(IProgressBar* aBar = nullptr, IOcdProgress* aOcd = nullptr);

  // The caption rule: a name of 29 characters or more is cut to 28 and "...".
  static std::string RowCaption(const THerstellerDaten& aRow, const std::function<std::string(TDateTime)>& aDate);

 private:
  void AddArchive(const std::string& aPackagePath);

  std::string FQuelleArchivPfad;
  std::string FZielqvoDatenPfad;
  std::vector<TInstallRow> FRows;
  TDateFormats FFormats;
};

}  // namespace kelmoria::datamanager
