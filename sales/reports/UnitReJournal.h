#pragma once
// The invoice journal: which invoices and credit notes are booked (one
// row of T_RE_JOURNAL each), the list of them for a period and a project,
// and the booking export for the tax adviser's outgoing-invoice book.

#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitOrderBy.h"
#include "UnitReJournalSlot.h"

namespace kelmoria {

class TDMMain;

// One listed booking: the journal row, its document and the customer's
// invoice address.
struct TReJournalZeile {
  std::string ID, VorgangID;
  TDateTime ReDatum;
  std::string Vorgangsnummer, Matchcode;
  int Vorgangsart = 0;
  std::string VorgangsartName;
  TDateTime Datum;
  std::string AdresseKunde;
  std::string Anrede, Titel, Name1, Name2, Name3, Strasse, PLZ, Ort;
  std::string FibuNummer, Adressnummer, MatchcodeKunde, KundenID;
  std::string Anschrift;  // the address in two lines, built from the parts above
  Currency Netto, Brutto;  // the document's totals after its discounts, over its VAT rows
};

class TDMReJournal : public IReJournal {
 public:
  explicit TDMReJournal(TDMMain& dm);
  ~TDMReJournal() override;
  TDMReJournal(const TDMReJournal&) = delete;
  TDMReJournal& operator=(const TDMReJournal&) = delete;

  // With a transaction the work runs in it and nothing is committed;
  // without one the module's own runs it and is committed, also on
  // failure (which then propagates).
  bool IsGebucht(db::TTransaction* transaction, const std::string& vorgangID) override;
  void InsertBuchung(db::TTransaction* transaction, const std::string& vorgangID) override;
  void DeleteBuchung(db::TTransaction* transaction, const std::string& vorgangID) override;

  // Binds the list to the transaction (none: the module's own) and keeps
  // the report form number for the output.
  void SetTransaction(db::TTransaction* transaction, int formularID);
  int FormularID() const { return formularID_; }

  // Reopens the list: the document (when given), the document dates from
  // von to bis (when both are given) and the project (when given, it
  // stays the project filter). A period that ends before it starts and a
  // database failure raise a German message; the previous list stays.
  void OpenFiltered(const std::string& vorgangID, const std::string& projID, std::optional<TDateTime> bis,
                    std::optional<TDateTime> von);
  const std::vector<TReJournalZeile>& Zeilen() const { return zeilen_; }
  bool Offen() const { return offen_; }
  // The row with the key, -1 when not listed.
  int Locate(const std::string& id) const;

  // The sort order of the list, walked by the column titles.
  TOrderBy& OrderBy() { return orderBy_; }

  // The booking export of the listed rows in their order: the lines of the
  // file without their line ends, the header first. decimal: the user's
  // decimal mark.
  std::vector<std::string> BuchungsZeilen(char decimal);
  // Writes those lines in cp1252, each ending with CR LF, to the path; the
  // file is written only once all lines are built. Raises a German message
  // when it cannot be written.
  void ExportBuchungen(const std::string& path, char decimal);

  // Ends the list; in the own transaction commits (true) or rolls back.
  void CloseJournal(bool commit);

 private:
  db::TTransaction* ListTransaction();
  template <class F>
  auto InTransaction(db::TTransaction* given, F&& work);

  TDMMain& dm_;
  db::TTransaction ibt_;
  db::TTransaction* list_ = nullptr;  // null: the own one
  int formularID_ = 0;
  std::string projID_;
  TOrderBy orderBy_;
  std::vector<TReJournalZeile> zeilen_;
  bool offen_ = false;
};

// The sign and amount of one booking line's gross: "-" for invoices,
// "+" otherwise, shortest form with the decimal mark.
std::string BuchungsBetrag(int vorgangsart, Currency brutto, char decimal);
// The amount payable after the cash discount in percent, "0.00" with the
// decimal mark; empty when the discount takes nothing off.
std::string SkontoBetrag(Currency brutto, Currency skontoProzent, char decimal);
// The export's currency code: trimmed, upper case, "EUR" for none and "€".
std::string BuchungsWaehrung(const std::string& kuerzel);

}  // namespace kelmoria
