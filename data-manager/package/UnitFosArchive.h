#pragma once
// FOS and OCD data packages: a header with a version tag, a directory of
// entries and each entry's file as a bzip2 stream of its own. Listing and
// extraction; the data manager only reads packages.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria::datamanager {

// A package that cannot be read or extracted as it stands.
class EFosArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kFosApr02 = "FOS APR02";
inline constexpr const char* kFosApr10 = "FOS APR10";
inline constexpr const char* kFosFeb19 = "FOS FEB19";

// Texts are UTF-8 here; in the file they are short strings in Windows-1252.
struct TFOSHeaderRecord {
  std::string Kuerzel;       // two-letter manufacturer code
  std::string Hersteller;    // manufacturer name
  std::string Dateiversion;  // the version tag
  std::int32_t AnzahlDateien = 0;
  std::int64_t InstGr = 0;  // installed size in bytes
  std::int32_t Datenversion = 0;
  TDateTime Version;  // date of the data
  std::string FOS;    // data name; Kuerzel in "FOS APR02"
  std::string MD5;    // lower-case hex digest or empty
};

struct TFOSDateiRecordV2 {
  std::string Datei;    // path relative to the target folder, "\"-separated
  std::string Version;  // carried, not used
  std::int64_t DateiAnfang = 0;
  std::int64_t Dateilaenge = 0;
};

// Sizes of the header areas and directory records in the file.
std::int64_t FosDirectoryOffset(const std::string& tag);
std::int64_t FosRecordSize(const std::string& tag);

// With no stream does nothing. Reads the header from position 0 and
// leaves the stream at the directory. "Falsche Dateiversion!" for an
// unknown tag.
void ReadFosHeader(std::istream* aStream, TFOSHeaderRecord& aHeader);
// The directory records after ReadFosHeader, in the 296-byte form.
std::vector<TFOSDateiRecordV2> ReadFosDirectory(std::istream& aStream, const TFOSHeaderRecord& aHeader);

struct TFosArchiveListing {
  TFOSHeaderRecord Header;
  std::vector<TFOSDateiRecordV2> Entries;
};
TFosArchiveListing ListFosArchive(const std::string& aPackagePath);

// An entry's path as a relative path below the target folder. Raises for
// absolute paths, drive letters, ".." segments and empty names, so that no
// entry can point outside the target.
std::string CheckedEntryPath(const std::string& aDatei);

class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual void SetPosition(int aPosition) = 0;
  virtual void SetMax(int aMax) = 0;
  virtual void StepIt() = 0;
  // Draws the bar now, not at the next event loop turn.
  virtual void Repaint() {}
};

// What raises a progress event; handlers look at what kind it is.
class TProgressSender {
 public:
  virtual ~TProgressSender() = default;
};

// The stream that decompresses one entry: the sender of the progress
// events while it runs. Its position is the number of bytes it has
// written so far, counted for its entry alone.
class TProgressStream : public TProgressSender {
 public:
  explicit TProgressStream(std::int64_t aPosition = 0) : FPosition(aPosition) {}
  std::int64_t Position() const { return FPosition; }
  void SetPosition(std::int64_t aPosition) { FPosition = aPosition; }

 private:
  std::int64_t FPosition;
};

// Called while decompressing, with the decompressing stream as sender.
using TProgressHandler = std::function<void(const TProgressSender& aSender)>;

// Unpacks every entry below aTargetFolder. False when the package file does
// not exist. Everything is unpacked into a temporary folder inside the
// target first and moved into place only when all entries unpacked and the
// digest matched; on any failure it raises and the target keeps what it
// had. The header digest is the MD5 of the unpacked bytes of all entries
// in directory order (for a one-file package, that file's digest).
bool ExtractFosArchive(const std::string& aPackagePath, const std::string& aTargetFolder,
                       IProgressBar* aProgressBar = nullptr, const TProgressHandler& aProgress = {});

enum class TDatentyp { dtFOS, dtOCD };

// One manufacturer row of the data manager. Texts are cut to their
// field's length (in characters) when set.
struct THerstellerDaten {
  std::int32_t Status = 0;  // 0 readable, 1 data version not supported
  std::string Hersteller;   // at most 255
  std::string FOS;          // at most 160
  TDateTime Version;
  std::string Pfad;       // at most 255
  std::int64_t InstGr = 0;
  TDatentyp Typ = TDatentyp::dtFOS;
  std::string TypString;  // at most 6: "FOS" or "OCD"

  void SetHersteller(const std::string& aText);
  void SetFOS(const std::string& aText);
  void SetPfad(const std::string& aText);
  void SetTypString(const std::string& aText);
};
using THerstellerDatenArray = std::vector<THerstellerDaten>;

// The first aMax characters (code points) of a UTF-8 text.
std::string CutText(const std::string& aText, std::size_t aMax);

}  // namespace kelmoria::datamanager
