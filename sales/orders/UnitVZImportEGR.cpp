/*
 * Turns a basket (OBX) or order (OEX) file into new document lines. Both importers first translate
 * the whole file into TNeueZeile records, so an invalid quantity or percentage is refused before
 * the database is touched. Einfuegen then settles the suppliers, inserts the lines under a
 * savepoint and records them as one undo step. Nothing is committed here: the lines stay in the
 * line module's transaction.
 */
#include "UnitVZImportEGR.h"

#include <cmath>
#include <memory>

#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitDMVZ.h"
#include "UnitTOBX.h"
#include "UnitTOEXOrder.h"
#include "UnitUndoVZ.h"

namespace kelmoria {

namespace {

// One line to make: a title (Titel set) or an article.
struct TNeueZeile {
  bool Titel = false;
  std::string Text;  // the title's text
  TFOSArtikel Artikel;
  std::string Name;  // the manufacturer's name for a new supplier
  // Stays 0 for a title; an article gets its value from Stueck and so has at least 1.
  int Menge = 0;
  Currency ProzEK, ProzVK;
  std::string TextUser;
};

// Changes ASCII letters only, so the bytes of UTF-8 umlauts pass through unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// At most n bytes, cut before a UTF-8 continuation byte.
std::string Cut(std::string s, std::size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  // With n = 30 and a two-byte character in bytes 29 and 30, s[30] is a continuation byte, so the
  // cut moves back to 29 and drops the character whole.
  return s.substr(0, n);
}

int Stueck(double menge, const std::string& artikel) {
  const double m = std::round(menge);
  // 0.5 rounds to 1 and is accepted, 0.4 rounds to 0 and is refused. The negated comparison also
  // catches NaN, and the upper bound keeps the cast to int in range.
  if (!(m >= 1) || m > 2147483647.0)
    throw std::runtime_error(WithArgs(
        _("Die Position „%1“ hat keine gültige Menge (%2 Stück); die Datei wurde nicht übernommen."),
        {artikel, std::to_string(static_cast<long long>(std::isfinite(m) ? m : 0))}));
  return static_cast<int>(m);
}

// Replaces the conversion's own exception with a message the user can read.
Currency Prozent(double v) {
  try {
    return Currency::FromDouble(v);
  } catch (const std::exception&) {
    throw std::runtime_error(WithArgs(_("„%1“ ist kein gültiger Prozentsatz."), {std::to_string(v)}));
  }
}

int Einfuegen(TDMVZ& vz, std::vector<TNeueZeile>& zeilen, const TImportEGRHooks& hooks) {
  vz.CheckInitialisiert();
  // suppliers first: a code of several suppliers refuses the file before a line is made
  for (auto& z : zeilen) {
    // Titles and articles without a manufacturer code need no supplier. The lookup runs even when
    // no hook is set, because it is what raises the error for an ambiguous code.
    if (z.Titel || blanks::Trim(z.Artikel.HerstID).empty()) continue;
    if (LieferantZumKuerzel(vz, z.Artikel.HerstID).empty() && hooks.LieferantAnlegen)
      hooks.LieferantAnlegen(z.Artikel.HerstID, z.Name);
  }
  TUndo* undo = vz.Undo();
  db::TTransaction& t = vz.Transaction();
  if (!t.Active()) t.Start();
  // A failure takes back only what follows this point; earlier work in the same transaction
  // survives, including what LieferantAnlegen may have written there.
  db::TStatement(&t, "savepoint VZ_IMPORT_EGR").Execute();
  int made = 0;
  try {
    if (undo) undo->BeginTransaction(_("Aus pCon importieren ..."));
    for (auto& z : zeilen) {
      TUID id;
      if (z.Titel) {
        id = vz.InsertTitelZeile(z.Text);
      } else {
        const std::int32_t grafik = hooks.PlatzhalterGrafik ? hooks.PlatzhalterGrafik() : 0;
        id = vz.InsertFOSArtikel(z.Artikel, grafik, "1", "");
        // An empty ID means no line was made: it gets no conditions, no undo item and no place in
        // the count.
        if (id.empty()) continue;
        vz.UpdateArtikelKonditionen(id, z.Menge, z.ProzEK, z.ProzVK, z.TextUser);
      }
      ++made;
      if (undo) {
        auto r = std::make_unique<TUndoVZ>(vz);
        r->SetVZID(id);
        undo->AddItem(1, 0, std::move(r));
      }
    }
    if (undo) undo->EndTransaction();
  } catch (...) {
    // The undo group is dropped together with the lines, as its items would otherwise refer to
    // rows the rollback removes. The list is then reloaded and the first error passed on.
    if (undo && undo->InTransaction()) undo->CancelTransaction();
    if (t.Active()) db::TStatement(&t, "rollback to savepoint VZ_IMPORT_EGR").Execute();
    vz.ReloadLocate("");
    throw;
  }
  db::TStatement(&t, "release savepoint VZ_IMPORT_EGR only").Execute();
  return made;
}

}  // namespace

std::string ImportEGRArt(const std::string& fileName) {
  const auto dot = fileName.find_last_of('.');
  const auto slash = fileName.find_last_of('/');
  // A dot before the last slash belongs to a folder: "a.b/datei" has no extension and gives an
  // empty result.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  const std::string ext = Lower(fileName.substr(dot + 1));
  if (ext == "obx") return "obx";
  if (ext == "oex" || ext == "xml") return "oex";
  return {};
}

TUID LieferantZumKuerzel(TDMVZ& vz, const std::string& herstID) {
  const std::string code = blanks::Trim(herstID);
  db::TTransaction& t = vz.Transaction();
  // The lookup may be the first use of the transaction, so it starts it if needed and leaves it
  // open for the caller.
  if (!t.Active()) t.Start();
  // Addresses bound to a project or document are left out, so their copies of a supplier do not
  // make its code ambiguous.
  db::TStatement q(&t, "select a.ID from T_ADR a join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where upper(f.FOS) = :FOS "
                       "and a.ADR_TYP = 1 and a.PROJ_ID is null and a.VORGANG_ID is null");
  q.Param("FOS").SetString(Upper(code));
  std::vector<std::string> ids;
  for (bool row = q.Open(); row; row = q.Fetch()) ids.push_back(blanks::TrimRight(q.Field("ID").AsString()));
  if (ids.size() > 1)
    throw std::runtime_error(WithArgs(
        _("Das Herstellerkürzel „%1“ gehört zu %2 Lieferantenadressen. Bitte lassen Sie es nur bei einem Lieferanten "
          "eingetragen."),
        {code, std::to_string(ids.size())}));
  return ids.empty() ? TUID() : TUID(ids[0]);
}

int ImportOBX(TDMVZ& vz, const std::string& fileName, const TImportEGRHooks& hooks) {
  TOBX obx;
  obx.LoadFromFile(fileName);
  std::vector<TNeueZeile> zeilen;
  for (const auto& p : obx.Positions) {
    TNeueZeile z;
    if (p.IsTitel()) {
      z.Titel = true;
      z.Text = p.ShortText;
    } else {
      TFOSArtikel& a = z.Artikel;
      a.Artikelnummer = p.FinalArticleNo;
      // The match code is limited to 30 bytes, while GrafikArtNr and BasisArtNr keep the full
      // number.
      a.Matchcode = Cut(p.BaseArticleNo, 30);
      a.GrafikArtNr = p.BaseArticleNo;
      a.BasisArtNr = p.BaseArticleNo;
      a.Reinit = p.VariantCode;
      a.Kurztext = p.ShortText;
      a.Langtext = p.LongText;
      a.Vartext = p.FeatureText;
      a.HerstID = p.ManufacturerID;
      a.SerieID = p.SeriesID;
      a.SerieText = p.SeriesName;
      a.Listenpreis = p.PurchasePrice;
      a.Waehrung = p.Currency;
      a.Kalkart = "L";
      a.Artikeltyp = 3;
      z.Name = p.ManufacturerName;
      // The short text stands in for a missing article number, so that the error message can still
      // name the position.
      z.Menge = Stueck(p.Quantity, p.FinalArticleNo.empty() ? p.ShortText : p.FinalArticleNo);
      z.ProzEK = Prozent(p.VendorDiscount);
      z.ProzVK = Prozent(p.ItemDiscount);
      z.TextUser = p.AppText;
    }
    zeilen.push_back(std::move(z));
  }
  if (zeilen.empty()) throw std::runtime_error(_("Der Warenkorb enthält keine Positionen."));
  return Einfuegen(vz, zeilen, hooks);
}

int ImportOEX(TDMVZ& vz, const std::string& fileName, const TImportEGRHooks& hooks) {
  TOEXOrder oex;
  oex.LoadFromFile(fileName);
  if (oex.Orders.empty()) throw std::runtime_error(_("Die Datei enthält keine Bestellung."));
  std::vector<TNeueZeile> zeilen;
  // Only the first order of the file is read; further ones are ignored.
  for (const auto& p : oex.Orders[0].Positionen) {
    TNeueZeile z;
    TFOSArtikel& a = z.Artikel;
    a.Artikelnummer = p.VendorArticleNo;
    a.Matchcode = Cut(p.VendorArticleNo, 30);
    a.GrafikArtNr = p.VendorArticleNo;
    a.BasisArtNr = p.VendorArticleNo;
    a.HerstID = p.VendorID;
    a.SerieID = p.VendorSeries;
    a.Reinit = p.Configuration;
    a.Kurztext = p.ShortText;
    a.Langtext = p.LongText;
    a.Listenpreis = p.GrossPrice;
    // The currency is fixed here, not taken from the position as in ImportOBX. ProzEK and TextUser
    // are not filled either and keep their initial values.
    a.Waehrung = "EUR";
    a.Kalkart = "L";
    a.Artikeltyp = 3;
    z.Name = p.VendorID;
    z.Menge = Stueck(p.Quantity, p.VendorArticleNo.empty() ? p.ShortText : p.VendorArticleNo);
    z.ProzVK = Prozent(p.DiscountRate);
    zeilen.push_back(std::move(z));
  }
  // An order without positions gets the same message as a file without orders.
  if (zeilen.empty()) throw std::runtime_error(_("Die Datei enthält keine Bestellung."));
  return Einfuegen(vz, zeilen, hooks);
}

}  // namespace kelmoria
