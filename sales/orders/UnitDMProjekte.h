#pragma once
// TDMProjekte: the project list (T_PROJ with the invoice address of its
// customer copy), the current project editable, its supplier conditions,
// and the project operations: store (copying a chosen master address and
// contact into the project), archive (the T_PROJ trigger archives the
// documents), de-archive (documents stay archived), delete (refused while
// documents exist), customer and representative added and removed.
//
// One transaction (read committed, record version, no wait) carries the
// list, the row, the copies and the conditions.

#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitOrderBy.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

class TDMMain;
class TDMProjKondition;

struct TProjekt {
  TUID ID, KUNDEN_ID, VERTRETER_ID, BEARBEITER_ID;
  std::string PROJ_IDENT, MATCHCODE, TITEL, BESCHREIBUNG, ARCHIV = "N";
  // joined: the customer copy and its invoice address
  std::string ADRESSNUMMER, MATCHCODE1, ANREDE, TITEL1, NAME1, NAME2, NAME3, STRASSE, WOHNORT, TELEFON1, TELEFON2,
      MOBILFUNK, FAX, E_MAIL1, E_MAIL2;
  bool HatKunde = false;  // ADRESSNUMMER not null
  // calculated (lines separated by a carriage return)
  std::string PROJ_MATCH, TITEL_BESCHREIBUNG, KUNDE, KUNDE1;
};

// The list filter; typed texts only ever reach the statement as parameters.
struct TProjektFilter {
  std::string Projektnummer, Matchcode, Titel, Kunde;
  bool Archiv = false;
  // " and ..." conditions with "?" markers and their values, in order.
  std::string SQL(std::vector<std::string>& params) const;
  // The expert search ("Projekt suchen") over the rows read: field and
  // value in the expert syntax; empty values filter nothing.
  std::vector<std::pair<std::string, std::string>> Expert;
};

// The fields of the expert search and a project's value of one of them.
const std::vector<std::string>& ProjektExpertFelder();
std::string ProjektExpertWert(const TProjekt& p, const std::string& feld);

enum class TProjektState { Browse, Edit, Insert };

class TDMProjekte {
 public:
  explicit TDMProjekte(TDMMain& dm, TVorgangDialogs* dialogs = nullptr);
  ~TDMProjekte();
  TDMProjekte(const TDMProjekte&) = delete;
  TDMProjekte& operator=(const TDMProjekte&) = delete;

  // (Re)opens the list: one project when projID is given, else the filter;
  // positioned on posID when given.
  void Open(const std::string& posID, const std::string& projID, const TProjektFilter& filter, int formularID);
  // The last Open again, positioned on posID (or the current row).
  void Reopen(const std::string& posID);
  void Close();
  // The list statement and its parameter values.
  std::string ListSQL(std::vector<std::string>& params) const;
  const std::vector<TProjekt>& Liste() const { return liste_; }
  bool Locate(const std::string& id);
  bool SetRow(int row);
  int Row() const { return cur_; }
  const TProjekt* Current() const;  // the edit buffer while editing
  TUID GetProjID() const;
  std::string GetProjektnummer() const;
  TProjektState State() const { return state_; }
  TOrderBy& OrderBy() { return *orderBy_; }
  TProjektFilter& Filter() { return filter_; }

  // ---- the current row
  void Append();  // key, next project number, "N", "NEU"
  void Edit();
  TProjekt& EditBuffer();
  void Cancel();
  // Stores (apply) or drops everything of the transaction; commit or
  // rollback complete (hardCommit) or retaining. Failures raise.
  bool Save(bool apply, bool hardCommit);
  bool IsModified();
  void CheckPflichtfelder() const;

  // ---- operations on the current project (questions through the dialogs)
  bool Archivieren();
  void Dearchivieren();
  bool Loeschen();
  void SetKunde(const std::string& adrID);
  void RemoveKunde();
  void SetVertreter(const std::string& kontaktID);
  void RemoveVertreter();

  TDMProjKondition& Kondition() { return *kondition_; }
  bool OpenProjektAfterNew = true;
  TDataChangeEvent OnDataChange;
  TVorgangDialogs& Dialogs() { return dialogs_ ? *dialogs_ : defaultDialogs_; }
  int FormularID() const { return formularID_; }

  db::TTransaction IBTransaction1;

 private:
  void Start();
  void Changed(const std::string& field = {});
  void Write(const TProjekt& p, bool insert);
  void SetFeld(const char* column, const TUID& row, const std::string& value);
  void CalcFields(TProjekt& p) const;

  TDMMain& dm_;
  TVorgangDialogs* dialogs_;
  TVorgangDialogs defaultDialogs_;
  std::unique_ptr<TDMProjKondition> kondition_;
  std::unique_ptr<TOrderBy> orderBy_;
  TProjektFilter filter_;
  std::string projFilter_;
  int formularID_ = 0;
  std::vector<TProjekt> liste_;
  int cur_ = -1;
  TProjektState state_ = TProjektState::Browse;
  TProjekt edit_;
};

// Reads for the project windows, each in a short transaction of its own
// (read committed, no wait) beside the project's.
// The invoice (re) or delivery address of an address: name, street, place.
std::string AnschriftText(TDMMain& dm, const std::string& adrID, bool re);
// Salutation and name, phone, mail of a contact.
std::string KontaktText(TDMMain& dm, const std::string& kontaktID);
// The project's current or archived documents, in key order: ID,
// VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, VORGANGSSTATUS,
// BEARBEITER, KUNDEN_ID, each as trimmed text.
std::vector<std::vector<std::string>> ProjektVorgaenge(TDMMain& dm, const std::string& projID, bool archiv);
// The project's log, newest first.
struct TProjektLogZeile {
  std::string Aktion, Vorgang;  // Vorgang: kind, number and match code
  TDateTime Zeitpunkt;
  std::string Benutzer;
};
std::vector<TProjektLogZeile> ProjektLog(TDMMain& dm, const std::string& projID);
// Every project by number, to choose one: key and "number - match code
// title", in a read-only transaction on the given database.
std::vector<std::pair<std::string, std::string>> ProjektAuswahlListe(db::TAttachment& database);

}  // namespace kelmoria
