// Planning-only services, address changes and the phone number list of the
// main data module.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "UnitBlanks.h"
#include "UnitDMMain.h"
#include "UnitNormalizePhoneNumber.h"
#include "UnitTelefonliste.h"

namespace kelmoria {

namespace {

using TNamedParams = std::vector<std::pair<std::string, db::TValue>>;

// Changes and reads addresses and working documents through IBTransaction1, and counts running
// copies of the program by way of /proc. DeleteVorgang and ClearPlanungsdaten act only in the
// planning-only mode, while the customer address changes do nothing there. Most services start and
// end the transaction themselves; ChangeKundenAdresse runs inside its caller's, so that
// UpdateAdresseInAktivenVorgaengen can commit many changes as one. The phone number list is read
// once and then kept in the module.
void Bind(db::TStatement& q, const TNamedParams& params) {
  for (const auto& [name, value] : params) q.Param(name).SetValue(value);
}

// The statement lives only for this call, so none is still open when the caller commits.
void Run(db::TTransaction* tr, const std::string& sql, const TNamedParams& params = {}) {
  db::TStatement q(tr, sql);
  Bind(q, params);
  q.Execute();
}

// After a failure: the failure is what counts, not one of the rollback.
void RollbackQuietly(db::TTransaction& tr) noexcept {
  try {
    if (tr.Active()) tr.Rollback();
  } catch (...) {
  }
}

// A missing configuration counts as the normal sales mode.
bool SalesLight() { return qvoConfig && qvoConfig->ForceSalesLight; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string BaseName(std::string path) {
  const std::string deleted = " (deleted)";  // the file was replaced while running
  // Linux adds this ending to the exe link of a replaced file: "/opt/k/prog (deleted)" gives
  // "prog", so a copy started before an update still matches one started after it.
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable of a process: its link when we may read it, else the
// first word of its command line (processes of other users).
std::string ExecutableOf(const std::string& pid) {
  char buf[4096];
  const std::string dir = "/proc/" + pid;
  ssize_t n = ::readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
  // readlink writes no terminating zero, so the length has to come from its return value.
  if (n > 0) return BaseName(std::string(buf, static_cast<std::size_t>(n)));
  std::ifstream cmd(dir + "/cmdline", std::ios::binary);
  std::string first;
  // The arguments in cmdline are separated by zero bytes; reading up to the first one gives the
  // program alone.
  std::getline(cmd, first, '\0');
  return first.empty() ? std::string() : BaseName(first);
}

// Empty parts keep their blank: "Herr", "" and "Meyer" give "Herr  Meyer" with two blanks. The
// flag, unlike a test for an empty result, also keeps the blank after an empty first part.
std::string JoinBlank(std::initializer_list<std::string> parts) {
  std::string s;
  bool firstPart = true;
  for (const auto& p : parts) {
    if (!firstPart) s += ' ';
    s += p;
    firstPart = false;
  }
  return s;
}

}  // namespace

std::string OwnExecutableName() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? BaseName(std::string(buf, static_cast<std::size_t>(n))) : std::string();
}

int CountProcessesNamed(const std::string& executableName) {
  const std::string wanted = Upper(executableName);
  // An empty name would match every process whose executable cannot be told, so it counts as none.
  if (wanted.empty()) return 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  int count = 0;
  while (dirent* e = ::readdir(proc)) {
    const std::string name = e->d_name;
    // all_of is true for an empty range, hence the separate test for an empty name.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // zombies have neither link nor command line: they are not running
    if (Upper(ExecutableOf(name)) == wanted) ++count;
  }
  ::closedir(proc);
  return count;
}

int TDMMain::CountProgramInstances() { return CountProcessesNamed(OwnExecutableName()); }

// Removes a working document with its lines, VAT rows and address copies in one transaction. A
// failure undoes all of it and is not reported, so the caller cannot tell whether anything was
// deleted.
void TDMMain::DeleteVorgang(const std::string& vorgangID) {
  const std::string id = blanks::Trim(vorgangID);
  if (!SalesLight() || id.empty()) return;
  try {
    StartTransaction(&IBTransaction1);
    // The rows that refer to the document go before the document itself.
    Run(&IBTransaction1, "delete from T_VORGANGSZEILEN where VORGANG_ID=:VORGANG_ID", {{"VORGANG_ID", id}});
    Run(&IBTransaction1, "delete from T_VORGANG_MWST where VORGANG_ID=:VORGANG_ID", {{"VORGANG_ID", id}});
    Run(&IBTransaction1, "delete from T_VORGANG where ID=:ID", {{"ID", id}});
    // the working document's own copies of its customer and contacts
    Run(&IBTransaction1, "delete from T_ADR where VORGANG_ID=:VORGANG_ID", {{"VORGANG_ID", id}});
    IBTransaction1.Commit();
  } catch (...) {
    RollbackQuietly(IBTransaction1);
  }
}

TUID TDMMain::CreatePlanungsVorgang() {
  db::TTransaction* tr = &IBTransaction1;
  StartTransaction(tr);
  TUID id;
  try {
    // The result object ends with this block, so it is released before the transaction is
    // committed below.
    auto sp = ExecStoredProc(tr, "P_CREATE_LIGHT_PLANUNG", {db::TValue(qvoConfig->AktUser.str())});
    id = blanks::TrimRight(sp->Field("VORGANG_ID").AsString());
  } catch (...) {
    EndTransaction(tr, false);
    throw;
  }
  // Outside the try, so a failing commit goes straight to the caller without the rollback branch.
  EndTransaction(tr, true);
  return id;
}

void TDMMain::ClearPlanungsdaten() {
  // Exactly 1 is required. With 2 another copy may be working on these documents, and 0 means the
  // processes could not be counted, so nothing is deleted then either.
  if (!SalesLight() || CountProgramInstances() != 1) return;
  try {
    StartTransaction(&IBTransaction1);
    // There is no condition on user or document: these tables are emptied completely.
    for (const char* sql : {"delete from T_VORGANGSZEILEN", "delete from T_VORGANG_MWST", "delete from T_VORGANG",
                            "delete from T_PROJ_KONDITIONEN"})
      Run(&IBTransaction1, sql);
    IBTransaction1.Commit();
  } catch (...) {
    RollbackQuietly(IBTransaction1);
  }
}

int TDMMain::UpdateAdresseInAktivenVorgaengen(const std::string& adrID, const std::string& adressnummer) {
  int count = 0;
  if (SalesLight() || TUID(adrID).empty() || adressnummer.empty()) return count;
  // its commit must not commit a caller's pending work
  if (IBTransaction1.Active()) throw std::runtime_error("Transaction is active");
  // Started directly after the check above, so everything up to the commit belongs to this call
  // alone.
  IBTransaction1.Start();
  try {
    struct TKopie {
      std::string Proj, Vorgang, Kunde;
    };
    // Collects all rows before any is changed, because ChangeKundenAdresse alters the customers
    // that the query joins on, and an open cursor would be reading them meanwhile.
    auto read = [&](const std::string& sql, bool vorgang) {
      std::vector<TKopie> rows;
      db::TStatement q(&IBTransaction1, sql);
      Bind(q, {{"ARCHIV", std::string("N")}, {"ADRESSNUMMER", adressnummer}});
      for (bool row = q.Open(); row; row = q.Fetch()) {
        // The document query returns document, project, customer; the project query returns
        // project, customer.
        if (vorgang)
          rows.push_back({q.Field(1).AsString(), q.Field(0).AsString(), q.Field(2).AsString()});
        else
          rows.push_back({q.Field(0).AsString(), std::string(), q.Field(1).AsString()});
      }
      return rows;
    };
    for (const auto& p : read("select p.ID, p.KUNDEN_ID from T_PROJ p join T_ADR a on p.KUNDEN_ID = a.ID where "
                              "(p.ARCHIV = :ARCHIV) and (a.ADRESSNUMMER = :ADRESSNUMMER)",
                              false)) {
      // The empty document ID reaches the procedure as NULL, which marks a change for the project
      // itself.
      ChangeKundenAdresse(&IBTransaction1, p.Proj, "", p.Kunde, adrID);
      ++count;
    }
    // Runs after the projects are done and in the same transaction, so it already sees their
    // changes.
    for (const auto& v : read("select v.ID, v.PROJ_ID, v.KUNDEN_ID from T_VORGANG v join T_ADR a on v.KUNDEN_ID = "
                              "a.ID where (v.ARCHIV = :ARCHIV) and (a.ADRESSNUMMER = :ADRESSNUMMER)",
                              true)) {
      ChangeKundenAdresse(&IBTransaction1, v.Proj, v.Vorgang, v.Kunde, adrID);
      // Projects and documents share the counter: one project and three documents found give 4.
      ++count;
    }
    IBTransaction1.Commit();
  } catch (...) {
    RollbackQuietly(IBTransaction1);
    // One failure undoes all replacements, those already counted included, and no count is
    // returned.
    throw;
  }
  return count;
}

// Neither starts nor ends a transaction: IBTransaction1 must be running, and the caller decides
// whether the change stays.
void TDMMain::ChangeKundenAdresse(db::TTransaction*, const std::string& projektID, const std::string& vorgangID,
                                  const std::string& aktKundeID, const std::string& neueAdrID) {
  if (SalesLight()) return;
  const std::string v = blanks::TrimRight(vorgangID);
  // The values are matched by position: project, document or NULL, current customer, new address.
  ExecStoredProc(&IBTransaction1, "P_CHANGE_KUNDEN_ADRESSE",
                 {db::TValue(blanks::TrimRight(projektID)), v.empty() ? db::TValue() : db::TValue(v),
                  db::TValue(blanks::TrimRight(aktKundeID)), db::TValue(blanks::TrimRight(neueAdrID))});
}

// Changes the master and project-level copies, which have no VORGANG_ID, whatever the state of
// their project. A copy in a document changes only if neither its project nor the document is
// archived; "is distinct from 'N'" makes a NULL in ARCHIV count as archived.
int TDMMain::ChangeAdressnummer(const std::string& alteNummer, const std::string& neueNummer) {
  StartTransaction(&IBTransaction1);
  try {
    // Copies in an archived document or in a document of an archived project keep their number.
    Run(&IBTransaction1,
        "update T_ADR a set a.ADRESSNUMMER = :NEU, a.ADR_TYP = :TYP where a.ADRESSNUMMER = :ALT and "
        "((a.VORGANG_ID is null) or "
        "(not exists (select 1 from T_PROJ p where p.ID = a.PROJ_ID and p.ARCHIV is distinct from 'N') and "
        "not exists (select 1 from T_VORGANG v where v.ID = a.VORGANG_ID and v.ARCHIV is distinct from 'N')))",
        {{"NEU", neueNummer}, {"TYP", static_cast<std::int32_t>(adKunde)}, {"ALT", alteNummer}});
    IBTransaction1.Commit();
  } catch (...) {
    RollbackQuietly(IBTransaction1);
    throw;
  }
  return 0;
}

// ---- phone numbers

const TTelefonnummernListeAllerAdressenUndAnsprechpartner* TTelefonnummernListeAllerAdressenUndAnsprechpartnerList::
    FindByNumber(const std::string& number, const TNormalizePhoneNumber& normalizer) const {
  // Normalised once before the loop, since entries are compared as exact text. The first match
  // wins, and the pointer returned is valid only as long as the list is.
  const std::string n = normalizer.NormalizeWithPrefix(number);
  for (const auto& e : FItems)
    if (e.Nummer == n) return &e;
  return nullptr;
}

TTelefonnummernListeAllerAdressenUndAnsprechpartnerList& TDMMain::GetTelefonnummernListe() {
  // Later address changes do not show up until ClearTelefonnummernListe has dropped the list.
  if (FTelefonliste) return *FTelefonliste;
  FTelefonliste = std::make_shared<TTelefonnummernListeAllerAdressenUndAnsprechpartnerList>();
  auto& list = *FTelefonliste;
  const TNormalizePhoneNumber& norm = GetPhoneNormalizer();
  StartTransaction(&IBTransaction1);
  try {
    // Contacts are joined with a left outer join, so a postal address without contacts still
    // supplies its own numbers.
    db::TStatement q(&IBTransaction1,
                     "select distinct a.ADRESSNUMMER, an.ANREDE, an.TITEL, an.NAME1, an.NAME2, an.NAME3, an.TELEFON1, "
                     "an.TELEFON2, an.MOBILFUNK, ak.ANREDE, ak.TITEL, ak.NAME1, ak.NAME2, ak.VORNAME, ak.TELEFON, "
                     "ak.MOBILFUNK from T_ADR a   join T_ADR_ANSCHRIFTEN an on a.ID = an.ADR_ID   left outer join "
                     "T_ADR_KONTAKT ak on an.ID = ak.ANSCHRIFT_ID where (an.TELEFON1 is not null) or       "
                     "(an.TELEFON2 is not null) or       (an.MOBILFUNK is not null) or       (ak.TELEFON is not "
                     "null) or       (ak.MOBILFUNK is not null)");
    for (bool row = q.Open(); row; row = q.Fetch()) {
      auto f = [&](std::size_t i) { return blanks::TrimRight(q.Field(i).AsString()); };
      const std::string nummer = f(0);
      const std::string adrName = JoinBlank({f(1), f(2), f(3), f(4), f(5)});
      // The first name, column 13, is placed before the two name columns 11 and 12.
      const std::string kontaktName = JoinBlank({f(9), f(10), f(13), f(11), f(12)});
      // Columns 6 to 8 are the numbers of the postal address, 14 and 15 those of the contact. A
      // row adds up to five entries, and an address with two contacts enters its own numbers once
      // for each.
      for (std::size_t i : {6, 7, 8, 14, 15}) {
        std::string n = norm.Normalize(f(i));
        if (!n.empty()) list.Add({nummer, adrName, kontaktName, std::move(n)});
      }
    }
    q.Close();
    EndTransaction(&IBTransaction1, true);
  } catch (...) {
    // the part built so far stays in use
    try {
      EndTransaction(&IBTransaction1, true);
    } catch (...) {
    }
    throw;
  }
  return list;
}

}  // namespace kelmoria
