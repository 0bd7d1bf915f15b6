#pragma once
// The data of a printed customer document: head, VAT rows, totals,
// pictures, the built lines, the cash discount and the address roles, as
// the pipelines the document reports read; the two line files; and what
// follows a printed document (stock postings and the printed status).
// The window (ui/UnitReportVorgang) puts its options in and calls these.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReportEngine.h"
#include "UnitDMReportAdressen.h"
#include "UnitReportOption.h"

namespace kelmoria {

class TDMMain;

// Owner number of the customer document reports.
inline constexpr int VorgangFormularID = 3000;

struct TVorgangDruckOptionen {
  bool Titelzeilen = true, Zwischensummen = true, Memos = true, Artikelbilder = true, Konfigurationsdetails = true;
  int Zusammenfassen = 0;  // 0 none, 1 whole document, 2 within titles
  TUID KontaktID;          // the customer's contact person, or none (set before LoadAdressen)
};

struct TASCIIOptionen {
  std::string Vorgangsname, Sammelartikelnummer, Trennzeichen = ",";
  bool KuerzelAdd = false, ArtInText = false;
};

struct TBPOptionen {
  std::string Vorgangsname, Artikelnummer;
  bool HerstArtNrInText = false, MitHerstellerkuerzel = false;
};

// A query over the current row of another pipeline, run only when read
// and only again when that row's key has changed.
class TFolgePipeline : public report::TQueryPipeline {
 public:
  TFolgePipeline(std::string name, std::string sql, std::function<std::string()> key);
  db::TValue Value(const std::string& field) const override;
  bool Eof() const override;
  void First() override;
  // Runs the query again at the next read (new data below the same key).
  void Forget() { opened_.reset(); }

 private:
  void Follow() const;
  std::function<std::string()> key_;
  mutable std::optional<std::string> opened_;
};

class TVorgangDruck {
 public:
  explicit TVorgangDruck(db::TTransaction* transaction);
  ~TVorgangDruck();
  TVorgangDruck(const TVorgangDruck&) = delete;
  TVorgangDruck& operator=(const TVorgangDruck&) = delete;

  void SetTransaction(db::TTransaction* transaction);
  // The address roles of the document (main row's KUNDEN_ID ...).
  void LoadAdressen(const report::TReportPipeline& hauptdaten, bool nurPlanung = false);
  // Head, VAT rows, totals, pictures and the built lines. A document
  // without lines or with a damaged line text is refused with a German
  // message naming it.
  void LoadVorgangsdaten(const TUID& vorgangID, const TVorgangDruckOptionen& optionen);
  std::vector<report::TReportPipeline*> Pipelines();
  // "Kelmoria Angebot AN-1  Titel": print job, PDF title and mail subject.
  std::string DocumentName() const;
  std::string Vorgangsnummer() const;

  void ExportBueroPlus(const std::string& fileName, const TBPOptionen& o);
  void ExportASCII(const std::string& fileName, const TASCIIOptionen& o);

  report::TQueryPipeline Detail, Mwst, Gesamtwerte, Bilder, Quelle;
  // the article copy of the current line, with its default supplier
  TFolgePipeline ArtikelDetail;
  TClientDataSet Zeilen, Skonto;
  // the preceding documents of the order chain
  TClientDataSet VorgangAB, Auftrag, BestellungVomKunden, Lieferschein;
  // the document's distinct supplier conditions with their price basis;
  // moving onto a row loads that supplier into FHersteller and its sums
  TClientDataSet HerstellerUebersicht;
  report::TQueryPipeline HerstellerUebersichtSummen;
  std::unique_ptr<TDMReportAdressen> FKunde, FBearbeiter, FVertreter, FHersteller;
  std::string FWaehrung = "€";

 private:
  void BuildSource();
  void FillSkonto();
  void FillVorgaenger();
  void FillHerstellerUebersicht();
  void HerstellerGewechselt();
  db::TTransaction* transaction_;
  TUID vorgangID_, herstellerID_;
  report::TQueryPipeline herstellerQuelle_;
  TClientDataSet source_;
};

// Asks the user the question after a printed invoice or credit note
// (whether to archive it); true archives the document.
using TArchivFrage = std::function<bool(const std::string& frage)>;

// After a printed document of that key: its stock postings (delivery
// note, invoice, credit note) and the status "printed", written only when
// it changes, both only for a document not archived, and the project log
// entry "printed". Without an editor's transaction: in a transaction of
// its own, after whose commit an invoice or credit note not yet archived is
// offered for the archive. With the transaction of an editor that holds
// the document: only when the tenant setting RECHNUNG_DRUCK_BUCHEN is on,
// in the sales mode and for a document not archived, all of it in that
// transaction (the editor's save commits it, a discard leaves nothing) and
// nothing is archived. True when something was booked or written.
bool VorgangGedruckt(TDMMain& dm, const TUID& vorgangID, db::TTransaction* editor = nullptr,
                     const TArchivFrage& archivieren = {});

// The contacts of the document's own copy of the customer address, by
// name: key and the filled parts of salutation, first name, name 1 and 2.
std::vector<std::pair<std::string, std::string>> VorgangDruckKontakte(db::TTransaction& t,
                                                                      const std::string& vorgangID);

}  // namespace kelmoria
