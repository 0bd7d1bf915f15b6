/*
 * Stores files together with number, date and address in T_HERST_AB, links them to a VORGANG or a
 * BL, and loads the linked ones into IBDataSetHerstAB. OpenForVorgang or OpenForBL picks which
 * links are shown, and AddHerstAB reloads that same selection after an insert. IBT stays open
 * across calls, and its changes become permanent only through CommitRetaining or Save(true). The
 * free functions read, hash and size-check a file and write stored bytes to a temporary one.
 */
#include "UnitDMHerstAB.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "Translation.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"
#include "zqUtils.h"

namespace kelmoria {

using memtable::TFieldKind;

namespace {

// Replaces only the first occurrence of key; a text without it comes back unchanged.
std::string Replace(std::string text, const std::string& key, const std::string& value) {
  if (auto pos = text.find(key); pos != std::string::npos) text.replace(pos, key.size(), value);
  return text;
}

[[noreturn]] void ThrowFileError(const std::string& fileName, int err) {
  throw EFileError(Replace(Replace(_("Datei %1 kann nicht geöffnet werden. %2"), "%1", fileName), "%2",
                           std::strerror(err)));
}

}  // namespace

db::TBytes ReadHerstABFile(const std::string& fileName) {
  // read-only and shared: another program may keep the file open for writing
  std::ifstream in(fileName, std::ios::binary);
  if (!in) ThrowFileError(fileName, errno ? errno : ENOENT);
  // On Linux a directory can be opened like a file and fails only on reading, so it is reported
  // here with its own error.
  struct stat sb {};
  if (::stat(fileName.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) ThrowFileError(fileName, EISDIR);
  db::TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) ThrowFileError(fileName, errno ? errno : EIO);
  return bytes;
}

std::string MD5Hex(const db::TBytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Gives 32 upper-case digits, two per byte: 175 becomes A (175 >> 4 = 10) and F (175 & 15 = 15).
  // FindByFileHash compares this text with stored values, so a change of format or case would no
  // longer match existing rows.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
    throw std::runtime_error(_("Die Prüfsumme der Datei konnte nicht berechnet werden."));
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

bool HerstABFileTooLarge(const std::string& fileName) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  // Exactly the limit still passes. If the size cannot be read the answer is false, and the error
  // shows up when the file is read.
  return !ec && size > kHerstABMaxBytes;
}

std::filesystem::path WriteHerstABTempFile(const std::string& dateiname, const db::TBytes& bytes) {
  std::string folder = TqvoConfig::GetTempDir() + "HerstAB-XXXXXX";
  // mkdtemp replaces the X characters in folder itself and creates a new directory, so equal file
  // names from different calls cannot collide.
  if (!::mkdtemp(folder.data())) ThrowFileError(folder, errno);
  std::string name = EncodeFileName(dateiname);
  // These names would denote no file or the directory itself or its parent.
  if (name.empty() || name == "." || name == "..") name = "Datei";
  const std::filesystem::path path = std::filesystem::path(folder) / name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) ThrowFileError(path.string(), errno);
  size_t done = 0;
  // write may take only part of the data, so the loop goes on from done; an interrupted call is
  // repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      ThrowFileError(path.string(), err);
    }
    done += size_t(n);
  }
  // Some write errors are reported only on closing.
  if (::close(fd) != 0) ThrowFileError(path.string(), errno);
  return path;
}

TDMHerstAB::TDMHerstAB(TDMMain& dm) : TCustomDataModul(dm) {
  IBDataSetHerstAB.AddField({"ID", TFieldKind::String, 30, true});
  IBDataSetHerstAB.AddField({"ADR_ID", TFieldKind::String, 30, true});
  IBDataSetHerstAB.AddField({"NUMMER", TFieldKind::String, 50, true});
  IBDataSetHerstAB.AddField({"DATUM", TFieldKind::Date, 0, true});
  IBDataSetHerstAB.AddField({"DATEINAME", TFieldKind::String, 256, true});
  IBDataSetHerstAB.AddField({"KOMMENTAR", TFieldKind::Blob, 0, false});
  IBDataSetHerstAB.AddField({"DATEI", TFieldKind::Blob, 0, false});
  IBDataSetHerstAB.AddField({"DATEI_HASH", TFieldKind::String, 32, true});
  IBDataSetHerstAB.CreateDataSet();
}

void TDMHerstAB::StartIfInactive() {
  // A running transaction is kept, so rows added but not yet committed stay visible to the next
  // query.
  if (!IBT.Active()) IBT.Start();
}

void TDMHerstAB::OpenForVorgang(const std::string& vorgangID) {
  vorgangID_ = vorgangID;
  // Only one of the two IDs may be set, as AddHerstAB decides by them which query to repeat.
  blID_.clear();
  StartIfInactive();
  OpenQuery("", "");
}

void TDMHerstAB::OpenForBL(const std::string& blID) {
  vorgangID_.clear();
  blID_ = blID;
  StartIfInactive();
  QueryBL();
}

// Replaces the loaded rows. MergeChangeLog makes them the unchanged state, so loading does not
// count as editing. Controls are enabled again on both paths, otherwise a failed query would leave
// them switched off.
void TDMHerstAB::Load(const std::string& sql, const std::string& param, const std::string& key) {
  IBDataSetHerstAB.DisableControls();
  try {
    IBDataSetHerstAB.EmptyDataSet();
    masterdata::AppendRows(IBDataSetHerstAB, SQL, sql, {{param, std::string(key)}});
    IBDataSetHerstAB.MergeChangeLog();
    IBDataSetHerstAB.First();
  } catch (...) {
    IBDataSetHerstAB.EnableControls();
    throw;
  }
  IBDataSetHerstAB.EnableControls();
}

// filter is appended as SQL text, so it has to continue the where clause; values do not get bound
// for it.
void TDMHerstAB::OpenQuery(const std::string& filter, const std::string&) {
  Load("select hab.* from T_HERST_AB hab join T_HERST_AB_VORGANG hv on hab.ID = hv.HERST_AB_ID "
       "where hv.VORGANG_ID = :VORGANG_ID " + filter,
       "VORGANG_ID", vorgangID_);
}

void TDMHerstAB::QueryBL() {
  Load("select hab.* from T_HERST_AB hab join T_HERST_AB_BL hb on hab.ID = hb.HERST_AB_ID "
       "where hb.BL_ID = :BL_ID ",
       "BL_ID", blID_);
}

// Compares content only, so a renamed copy is found too. The result is empty when no row matches;
// an unreadable file throws before a transaction is started.
TUID TDMHerstAB::FindByFileHash(const std::string& fileName) {
  const std::string hash = MD5Hex(ReadHerstABFile(fileName));
  StartIfInactive();
  TUID id;
  if (masterdata::Open(SQL, "select ID from T_HERST_AB where DATEI_HASH = :DATEI_HASH", {{"DATEI_HASH", hash}}))
    id = TUID(masterdata::TrimRight(SQL.Field(std::size_t(0)).AsString()));
  SQL.Close();
  return id;
}

void TDMHerstAB::AddHerstAB(const std::string& fileName, const std::string& nummer, TDateTime datum,
                            const std::string& herstellerID, const std::string& projID, const std::string& vorgangID,
                            const std::string& blID, const std::string& kommentar) {
  // the file first: a file that cannot be read stores nothing
  db::TBytes bytes = ReadHerstABFile(fileName);
  // Must be computed before the bytes are moved into the insert parameters.
  const std::string hash = MD5Hex(bytes);
  StartIfInactive();
  const std::string id = dm_.GetNewID();
  masterdata::Exec(SQL,
                   "insert into T_HERST_AB (ADR_ID, DATEI, DATEI_HASH, DATEINAME, DATUM, ID, KOMMENTAR, NUMMER) "
                   "values (:ADR_ID, :DATEI, :DATEI_HASH, :DATEINAME, :DATUM, :ID, :KOMMENTAR, :NUMMER)",
                   {{"ADR_ID", herstellerID},
                    {"DATEI", std::move(bytes)},
                    {"DATEI_HASH", hash},
                    {"DATEINAME", std::filesystem::path(fileName).filename().string()},
                    {"DATUM", datum},
                    {"ID", id},
                    {"KOMMENTAR", kommentar},
                    {"NUMMER", nummer}});
  // vorgangID wins when both are given; with neither, the row is stored without a link and the
  // reload below does not show it.
  if (!vorgangID.empty()) LinkVorgang(projID, vorgangID, id);
  else if (!blID.empty()) LinkBL(blID, id);
  if (!vorgangID_.empty()) OpenQuery("", "");
  else if (!blID_.empty()) QueryBL();
  IBDataSetHerstAB.Locate("ID", std::string(id));
}

void TDMHerstAB::LinkVorgang(const std::string& projID, const std::string& vorgangID, const std::string& herstABID) {
  ExecSQL("insert into T_HERST_AB_VORGANG (PROJ_ID, VORGANG_ID, HERST_AB_ID) values (:PROJ_ID, :VORGANG_ID, "
          ":HERST_AB_ID)",
          {projID, vorgangID, herstABID});
}

void TDMHerstAB::LinkBL(const std::string& blID, const std::string& herstABID) {
  ExecSQL("insert into T_HERST_AB_BL (BL_ID, HERST_AB_ID) values (:BL_ID, :HERST_AB_ID)", {blID, herstABID});
}

// Removes only the link; the row in T_HERST_AB stays, and the loaded rows are not refreshed.
void TDMHerstAB::UnlinkVorgang(const std::string& vorgangID, const std::string& herstABID) {
  ExecSQL("delete from T_HERST_AB_VORGANG where VORGANG_ID =:VORGANG_ID and HERST_AB_ID =:HERST_AB_ID",
          {vorgangID, herstABID});
}

void TDMHerstAB::UnlinkBL(const std::string& blID, const std::string& herstABID) {
  ExecSQL("delete from T_HERST_AB_BL where BL_ID =:BL_ID and HERST_AB_ID =:HERST_AB_ID", {blID, herstABID});
}

void TDMHerstAB::CommitRetaining() {
  if (IBT.Active()) IBT.CommitRetaining();
}

TUID TDMHerstAB::CopyRecord(const std::string&, const std::string&) { throw std::runtime_error("Not implemented"); }
void TDMHerstAB::OpenAll() { throw std::runtime_error("Not implemented"); }
void TDMHerstAB::OpenRecord(const std::string&) { throw std::runtime_error("Not implemented"); }

// Without commit, everything added, linked or unlinked since the last commit is lost.
void TDMHerstAB::Save(bool commit) {
  if (!IBT.Active()) return;
  if (commit) IBT.Commit();
  else IBT.Rollback();
}

TUID TDMHerstAB::GetRecordID() {
  if (IBDataSetHerstAB.RecordCount() == 0) return {};
  return TUID(IBDataSetHerstAB.AsString("ID").substr(0, 30));
}

std::vector<std::pair<std::string, std::string>> HerstABLieferanten(TDMMain& dm) {
  // A transaction of its own, so the lookup neither depends on a module's IBT nor ends it.
  db::TTransaction tr(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  db::TStatement q(&tr);
  std::vector<std::pair<std::string, std::string>> out;
  // Rows with a PROJ_ID or VORGANG_ID are left out, so addresses tied to a project or VORGANG do
  // not appear in the choice.
  for (bool row = masterdata::Open(q,
                                   "select ID, MATCHCODE from T_ADR where ADR_TYP = :ADR_TYP and PROJ_ID is null and "
                                   "VORGANG_ID is null order by MATCHCODE",
                                   {{"ADR_TYP", std::int32_t(adLieferant)}});
       row; row = q.Fetch())
    out.emplace_back(masterdata::TrimRight(q.Field("ID").AsString()), q.Field("MATCHCODE").AsString());
  q.Close();
  tr.Commit();
  return out;
}

}  // namespace kelmoria
