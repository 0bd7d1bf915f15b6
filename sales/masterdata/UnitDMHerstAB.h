#pragma once
// Manufacturers' order confirmations ("Hersteller AB") of one customer
// document or one purchase order: stored once in the tenant database,
// recognised by the MD5 digest of the file, linked to documents and
// purchase orders; the database deletes a confirmation with its last link.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"
#include "MemTable.h"
#include "UnitCustomDataModul.h"

namespace kelmoria {

// Files above this many bytes are refused ("Datei zu groß ...").
inline constexpr std::uintmax_t kHerstABMaxBytes = 20'000'000;

// The file's bytes; a file that cannot be read raises the system's file
// error (EFileError, German message).
db::TBytes ReadHerstABFile(const std::string& fileName);
// MD5 of the bytes as 32 upper-case hexadecimal digits.
std::string MD5Hex(const db::TBytes& bytes);
// True only when the file's size can be read and exceeds the limit.
bool HerstABFileTooLarge(const std::string& fileName);

class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a stored confirmation for opening: a new private folder inside
// the user's temporary folder, the name from the database made safe
// (EncodeFileName) and never replacing a file or following a link.
std::filesystem::path WriteHerstABTempFile(const std::string& dateiname, const db::TBytes& bytes);

class TDMHerstAB : public TCustomDataModul {
 public:
  explicit TDMHerstAB(TDMMain& dm);

  void OpenForVorgang(const std::string& vorgangID);
  void OpenForBL(const std::string& blID);
  void OpenQuery(const std::string& filter, const std::string& id) override;
  void QueryBL();
  // Key of the stored confirmation with the same content, or empty.
  TUID FindByFileHash(const std::string& fileName);
  void AddHerstAB(const std::string& fileName, const std::string& nummer, TDateTime datum,
                  const std::string& herstellerID, const std::string& projID, const std::string& vorgangID,
                  const std::string& blID, const std::string& kommentar);
  void LinkVorgang(const std::string& projID, const std::string& vorgangID, const std::string& herstABID);
  void LinkBL(const std::string& blID, const std::string& herstABID);
  void UnlinkVorgang(const std::string& vorgangID, const std::string& herstABID);
  void UnlinkBL(const std::string& blID, const std::string& herstABID);
  void CommitRetaining();

  TUID CopyRecord(const std::string& id, const std::string& neuerName) override;
  void OpenAll() override;
  void OpenRecord(const std::string& id) override;
  void Save(bool commit) override;
  bool IsModified() override { return true; }
  TUID GetRecordID() override;

  const TUID& VorgangID() const { return vorgangID_; }
  const TUID& BLID() const { return blID_; }

  // The confirmations of the document or purchase order, in table order.
  memtable::TMemTable IBDataSetHerstAB;

 private:
  void StartIfInactive();
  void Load(const std::string& sql, const std::string& param, const std::string& key);

  TUID vorgangID_, blID_;
};

// The suppliers' master addresses (of no project or document) by match
// code: key and match code, in a read-only transaction of their own.
std::vector<std::pair<std::string, std::string>> HerstABLieferanten(TDMMain& dm);

}  // namespace kelmoria
