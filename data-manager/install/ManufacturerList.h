#pragma once
// The list of installed manufacturers: FOS data as folders below "fos/",
// read from each manufacturer's Paradox information table, and OCD data as
// Firebird catalogue databases below "ocd/".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "UnitFosArchive.h"

namespace kelmoria::datamanager {

// Supported range of FOS data versions, both inclusive.
inline constexpr std::int32_t kMinFosDatenversion = 1;
inline constexpr std::int32_t kMaxFosDatenversion = 43;

// The subfolders of the data folder. One spelling on every path, the one
// the catalogue server opens its databases under.
inline constexpr const char* kFosFolder = "fos";
inline constexpr const char* kOcdFolder = "ocd";

// Names stored in code page 850 arrive with their bytes read as Latin-1
// characters; puts the umlauts back.
std::string RepairOemUmlauts(const std::string& aText);

// The first record of <folder>/<XX>m/paradox/<XX>_her.db.
std::string HerstellerTablePath(const std::string& aFolder);
// VERSION_QVO; 1 when the table or the field cannot be read.
std::int32_t ReadHerstellerVersion(const std::string& aFolder);
// HELANG as stored (bytes as Latin-1 characters); empty on any failure.
std::string ReadHerstellerName(const std::string& aFolder);
// KONVERT_QVO; 0 on any failure or when empty.
TDateTime ReadHerstellerKonvert(const std::string& aFolder);
// Last change of the table file, time of day cut off; 0 on any failure.
TDateTime ReadHerstellerTableDate(const std::string& aFolder);

// The administrative database login of the installation (machine settings
// DB_ADMIN_USER / DB_ADMIN_PASSWORD, defaults QVO_ADMIN and its password).
struct TAdminLogin {
  std::string User;
  std::string Password;
};
TAdminLogin ReadAdminLogin();

// Each opens its own connection, reads, commits and closes; a database
// that cannot be opened raises.
std::string ReadOcdManufacturerName(const std::string& aDatabaseFile);
TDateTime ReadOcdConvertDate(const std::string& aDatabaseFile);

// False when the folder does not exist; appends folder + name.
bool ListSubFolders(const std::string& aFolder, std::vector<std::string>* aList);
// Entries matching "*.*db".
bool ListDatabaseFiles(const std::string& aFolder, std::vector<std::string>* aList);

// One line of the list view beside its row.
struct TManufacturerLine {
  THerstellerDaten Row;
  int Image = 0;            // 0 readable, 1 version not supported
  std::string VersionText;  // date (and time for FOS) in the user's format, or "Error"
  std::string SizeText;     // "12.34 MB"
};

// The date texts of the list; the window passes the user's formats.
struct TDateFormats {
  std::function<std::string(TDateTime)> DateTime;  // default "dd.mm.yyyy hh:mm:ss"
  std::function<std::string(TDateTime)> Date;      // default "dd.mm.yyyy"
};

// Reads the FOS folders, then the OCD databases of the data folder. A
// database that cannot be opened raises; the lines read so far stay in
// aLines.
void ReadManufacturerList(const std::string& aDatenPfad, std::vector<TManufacturerLine>& aLines,
                          const TDateFormats& aFormats = {});
void ReadFosList(const std::string& aDatenPfad, std::vector<TManufacturerLine>& aLines, const TDateFormats& aFormats);
void ReadOcdList(const std::string& aDatenPfad, std::vector<TManufacturerLine>& aLines, const TDateFormats& aFormats);

// Size in MiB with two decimals and " MB".
std::string FormatMegabytes(std::int64_t aBytes);

}  // namespace kelmoria::datamanager
