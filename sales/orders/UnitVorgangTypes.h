#pragma once
// Types that cross between the document modules, the planning frame and
// the order exchange, and the small interfaces through which the document
// modules reach parts of the program that are built elsewhere (planner,
// order exchange, dialogs, supplier conditions). Every slot may be empty:
// the action that needs it then does nothing (or reports what is missing).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SharedSlots.h"
#include "Database.h"
#include "UnitArtikelPlanung.h"  // the document's planning frame
#include "UnitBlanks.h"
#include "UnitConfig.h"
#include "UnitMasterdataDB.h"  // the shared transaction settings

namespace kelmoria {

using TUIDArray = std::vector<TUID>;
using TIntegerDynArray = std::vector<std::int32_t>;

// Fired by the document modules after their data changed (the field name
// is empty when the whole record or data set changed).
using TDataChangeEvent = std::function<void(const std::string& field)>;

// The order exchange's line writer and reader (TDMVorgangExport).
class IVorgangExport {
 public:
  virtual ~IVorgangExport() = default;
  // Replaces xml with the given lines (and the block stream when given).
  virtual void ExportVorgangszeilenToStream(db::TTransaction& transaction, db::TBytes& xml, const db::TBytes* block,
                                            const TUIDArray& vzIDs, const std::string& vorgangID) = 0;
  // mode 1: new lines with new keys; mode 0: lines rewritten in place or
  // inserted with their stored keys. Returns the block stream of the data.
  virtual db::TBytes ImportVorgangszeilen(db::TTransaction& transaction, int mode, TVZGrafikIDArray& grafikIDs,
                                          const db::TBytes& xml, const std::string& vorgangID) = 0;
  // The same through a bzip2-compressed file (read: plain XML as well).
  virtual void ExportVorgangszeilenToFile(db::TTransaction& transaction, const std::string& fileName,
                                          const db::TBytes* block, const TUIDArray& vzIDs,
                                          const std::string& vorgangID) = 0;
  virtual db::TBytes ImportVorgangszeilenFromFile(db::TTransaction& transaction, int mode,
                                                  TVZGrafikIDArray& grafikIDs, const std::string& fileName,
                                                  const std::string& vorgangID) = 0;
};

// Reports of a document (TFormReportVorgang "Vorgang drucken"): true when
// output was produced. Used by the document operations.
class IReportVorgang {
 public:
  virtual ~IReportVorgang() = default;
  virtual bool Execute(const std::string& vorgangID, int formularID, db::TTransaction* transaction,
                       int vorgangsart) = 0;
  // The print choice of the planning-only mode: the customer document, the
  // orders to the suppliers (offered only when they can be printed) or none.
  enum class TDruckWahl { Keine, Faktura, Bestellung };
  virtual TDruckWahl WaehleDruck(bool bestellungMoeglich) = 0;
};

// A candidate line of "Faktura zuweisen".
struct TFakturaKandidat {
  TUID VZID, ArtID;
  Currency VKPreis, Listenpreis;
  std::string Beschreibung, ArtikelnummerH, FOSKuerzel, Position;
};

// The questions and windows of the document modules. The defaults answer
// "No" / "cancelled" and show nothing.
class TVorgangDialogs {
 public:
  virtual ~TVorgangDialogs() = default;
  virtual bool Confirm(const std::string& text) { return false; }    // Yes / No
  virtual bool WarnYesNo(const std::string& text) { return false; }  // Yes / No
  // Yes / No / Abort; true on Yes alone.
  virtual bool ConfirmYesNoAbort(const std::string& text) { return Confirm(text); }
  virtual void Information(const std::string& text) {}
  virtual void Error(const std::string& text) {}
  // Input box; value holds the default and receives the input.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) { return false; }
  // Master-article selection "Artikelauswahl"; empty when none chosen.
  virtual std::string ArtikelAuswahl() { return {}; }
  // Article dialog "Artikel - bearbeiten" on an article ("-1": a new one);
  // returns the article's ID on OK, empty on cancel.
  virtual std::string ArtikelBearbeiten(const std::string& artikelID, const std::string& parentID,
                                        db::TTransaction& transaction) {
    return {};
  }
  // Text modules "Textbausteine": the chosen module's rich text.
  virtual std::optional<std::string> Textbaustein() { return std::nullopt; }
  // The same window choosing a module for a head's text: its T_TXT key.
  virtual std::string TextbausteinAuswahl() { return {}; }
  // Rich-text editor "Text bearbeiten" on text; the edited text on OK.
  virtual std::optional<std::string> TextBearbeiten(const std::string& text) { return std::nullopt; }
  // The assignment dialog of "Faktura zuweisen": index of the chosen line.
  virtual std::optional<std::size_t> FakturaZuweisen(const std::vector<TFakturaKandidat>& lines) {
    return std::nullopt;
  }
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // "Speicheroptionen": whether the planning file takes its textures along.
  virtual bool TexturenSpeichern() { return false; }
};

// The document's supplier conditions (TDMVorgangKondition), working on
// the head transaction.
class IVorgangKondition {
 public:
  virtual ~IVorgangKondition() = default;
  virtual void Open(const std::string& vorgangID, const std::string& projID, db::TTransaction& transaction) = 0;
  // Intermediate save: posts pending edits and reloads.
  virtual void PostAndReload(bool save) = 0;
  // Final: posts (save) or discards and closes.
  virtual void Close(bool save) = 0;
};

// The planner's export, reports and imports are slots of SharedSlots.h.

// Hourglass for a scope.
class TWaitCursor {
 public:
  explicit TWaitCursor(TVorgangDialogs& d) : d_(d) { d_.BeginWaitCursor(); }
  ~TWaitCursor() { d_.EndWaitCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  TVorgangDialogs& d_;
};

// Text of a field without the blanks a CHAR column pads it with.
inline std::string FeldText(const db::TField& f) { return blanks::TrimRight(f.AsString()); }

// Plain lines of a rich text (RTF groups, control words and hidden
// destinations dropped); a text that is no RTF is split as it is.
std::vector<std::string> RichTextLines(const std::string& text);

}  // namespace kelmoria
