#pragma once
// Reader and writer of the settings file of the sibling product-data tool
// ("quorx2.xml"), which that tool reads and writes as well. The maintenance
// tools use only the constructor and ReadConnectStrings.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace kelmoria::dbtools {

class ESettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TCleanupSettings {
  bool CleanQuorx2Entries = true;
  bool CleanOldEntries = true;
  bool CleanStandardEntries = true;
  bool CleanOAMPath = true;
  bool CleanOAMPathDefaultOnly = false;
  bool CleanProginfo = true;
  bool CleanProginfoDefaultOnly = false;
  bool CleanProginfoPath = true;
  bool CleanProginfoPathDefaultOnly = false;
  bool CleanLanguageEntries = true;
  bool CleanOnlyEmptyLanguageHeaders = true;
  std::string AdditionalEntries;
  bool operator==(const TCleanupSettings&) const = default;
};

struct TExportSettings {
  std::string aExportDir = "C:\\";
  bool aXCF = true, aOFML = true, aOCD = true, aAddOns = true, aEbase = true, aOCD4 = false, aStartpCon = false;
  bool aClosePlanner = false, aChangeHersteller = false, aWithoutPrices = false, aInpLists = false;
  std::string aPostBuildBatch, aSelectedSerieIDs, aNewKuerzel;
  bool aWritePPRToManuCFG = false;
  std::string aPPRForManuCFG;
  int aComboPathsIndex = 0;
  bool aGetOCDVersionFromSeries = false;
  int aVertriebsgebietID = -1;
  bool operator==(const TExportSettings&) const = default;
};

struct TPriceFilterSettings {
  std::string FilterString;  // series filter only
  bool ExportExtraPrice = true;  // Excel filter only
  std::string FilterCurr, FilterDateFrom, FilterDateTo;
  int FilterPL = 0;
  bool operator==(const TPriceFilterSettings&) const = default;
};

class TAppSettings {
 public:
  // Loads the user's file, else the one in the program folder, else starts
  // an empty document. A file that is not well-formed XML raises.
  TAppSettings();
  virtual ~TAppSettings();
  TAppSettings(const TAppSettings&) = delete;
  TAppSettings& operator=(const TAppSettings&) = delete;

  // The user's file: (application-data folder)/Kelmoria/Quorx2/quorx2.xml.
  static std::filesystem::path GetSettingsFolder();
  static std::filesystem::path GetSettingsFileName();
  void Save();

  void ReadConnectStrings(std::vector<std::string>& aListe, std::string& aDefault);
  void AddConnectString(const std::string& aConnectString);
  void SortConnectStrings();

  void GetBricsCADPaths(std::vector<std::string>& Paths, int& SetIndex);
  void AddOrSetDefaultBricsCADPath(const std::string& Path, bool SetDefault);
  void FindAndCheckBricsCADPaths(std::vector<std::string>& Paths, int& SetIndex);

  TExportSettings ReadExportSettings(const std::string& manuId);
  void WriteExportSettings(const std::string& manuId, const TExportSettings& s);
  std::string ReadLastEditedSeries(const std::string& manuId);
  void WriteLastEditedSeries(const std::string& manuId, const std::string& seriesId);
  void ReadCataloguePicSettings(const std::string& manuId, int& width, int& height, bool& use);
  void WriteCataloguePicSettings(const std::string& manuId, int width, int height, bool use);
  std::string ReadLastExportTranslationDB(const std::string& manuId);
  void WriteLastExportTranslationDB(const std::string& manuId, const std::string& db);
  TPriceFilterSettings ReadPriceFilterSettingsExcel(const std::string& manuId);
  void WritePriceFilterSettingsExcel(const std::string& manuId, const TPriceFilterSettings& s);
  TPriceFilterSettings ReadPriceFilterSettingsSerie(const std::string& manuId, const std::string& seriesId);
  void WritePriceFilterSettingsSerie(const std::string& manuId, const std::string& seriesId,
                                     const TPriceFilterSettings& s);
  TCleanupSettings ReadSeriesCleanupConfigSettings(const std::string& manuId);
  void WriteSeriesCleanupConfigSettings(const std::string& manuId, const TCleanupSettings& s);
  std::string ReadDefaultLanguage(const std::string& manuId);
  void WriteDefaultLanguage(const std::string& manuId, const std::string& lang);
  std::string ReadXOCDImportDir(const std::string& manuId);
  void WriteXOCDImportDir(const std::string& manuId, const std::string& dir);
  std::vector<std::uint8_t> ReadVirtualTreeViewHeaderSettings(const std::string& formClass);
  void WriteVirtualTreeViewHeaderSettings(const std::string& formClass, const std::vector<std::uint8_t>& data);

  // The path the document was loaded from (empty for a new document).
  const std::filesystem::path& LoadedFrom() const { return loadedFrom_; }

 private:
  pugi::xml_node Root();
  pugi::xml_node Manu(const std::string& manuId, const char* child);
  std::unique_ptr<pugi::xml_document> doc_;
  std::filesystem::path loadedFrom_;
  int encoding_ = 0;  // pugi::xml_encoding of the file
};

}  // namespace kelmoria::dbtools
