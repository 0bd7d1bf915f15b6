#pragma once
// The data side of the dialog "el. Bestellung (OEX)": reads the dealer's
// own address, the customer's delivery address, the lines and the
// suppliers of a document or purchase order into the records of TOEXOrder,
// and on OK writes one file per supplier and order and mails or lists them.
// Everything runs in the caller's transaction. The window is
// ui/UnitFormOEXExport.

#include <functional>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitConfig.h"
#include "UnitMailVersand.h"
#include "UnitTOEXOrder.h"

namespace kelmoria {

class TDMMain;

class TOEXExportDaten {
 public:
  TOEXExportDaten(TDMMain& dm, db::TTransaction& transaction);

  struct TKontakt {
    TUID ID;
    std::string Anzeige;  // salutation, first name, name 1 and name 2
  };

  // ---- loading (the dialog's "Showing")
  void Load();  // own address, then the document or the purchase order
  void LoadEigeneAdresse();
  void LoadVorgang(const std::string& vorgangID);
  void LoadBestellung(const std::string& blID);
  void AddBestellvorgang(const std::string& vorgangID);
  void LoadLieferanschrift(const std::string& kundenID, TBestellvorgang& order);
  void AddPositionen(const std::string& vorgangID, const std::string& blID, TBestellvorgang& order);
  // A supplier for the manufacturer code unless one is there; a code with no
  // master supplier gives empty address fields, one shared by several
  // master suppliers is refused.
  void AddLieferant(const std::string& herstID);
  // The supplier of an article line without manufacturer code, by its
  // address; its code is the address's manufacturer code, else its number.
  std::string AddLieferantAdresse(const std::string& adrID);
  // Blank or the tenant's "XX" for an article of no manufacturer.
  static bool OhneHersteller(const std::string& herstID);
  void FillEMail(const std::string& blID);
  std::vector<TKontakt> Kontakte(const std::string& adrID, bool nurStamm);
  void LoadAnsprechpartner(const std::string& kontaktID, TAnsprechpartner& contact);
  // The address as the memos show it.
  static std::string AdressText(const TAdresse& a);

  // ---- OK
  struct TAusgabe {
    bool Mail = true;
    std::string Ordner;          // "Datei": the output folder
    std::string LieferantEMail;  // the mail field's text
    TDateTime Wunschtermin;      // 0: "ohne"
    std::string Bestellnummer;
    TUID KontaktAuftraggeber, KontaktKunde;
  };
  // Writes and mails or lists the files; the text for the information box
  // (empty: none). A file is deleted only after it was sent; a file the
  // mail program got, or one whose mail failed, stays and is named.
  std::string Ausfuehren(const TAusgabe& ausgabe);

  // The mail hand-over; the default is SendMailMAPI with ShowError and Bestaetigen.
  std::function<int(const TMailHandover& mail, bool* sent)> Senden;
  // The user's look at a mail the program sends itself (SMTP); null: the
  // mail goes to the desktop mail program's window instead.
  TMailBestaetigung Bestaetigen;
  std::function<void(const std::string& text)> ShowError;

  std::string VorgangID, BLID;  // at most 30 characters each
  std::string Bestellnummer;
  TOEXOrder OEX;
  std::string MemoAuftraggeber, MemoLieferanschrift, MemoVortext;
  TDateTime Liefertermin;  // of the last document read
  std::vector<TKontakt> KontakteAuftraggeber, KontakteKunde;
  std::vector<std::string> EMails;

 private:
  TAdresse Anschrift(const std::string& adrID, const char* flag, std::uint8_t role);
  void LieferantLesen(const std::string& adrID, TLieferant& s);
  std::string DefaultLieferant(const std::string& artID);
  std::string BestellLieferant(const std::string& blID);
  std::string EigeneWaehrung();
  TDMMain& dm_;
  db::TTransaction& t_;
  std::string kundenID_;
};

}  // namespace kelmoria
