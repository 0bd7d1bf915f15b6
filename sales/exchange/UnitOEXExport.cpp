/*
 * Collects a furniture order from the tenant database, writes it as OEX files and, if wanted,
 * mails them. Load fills the shared OEX object: first the tenant's own address, then one
 * TBestellvorgang per document with its delivery address and positions. While positions are added,
 * their suppliers are entered into OEX.Suppliers, each code once, and each article position
 * carries the code of its supplier. Ausfuehren comes after Load: it puts the user's choices over
 * the loaded data, saves the files and returns a summary text. Loading appends to OEX and to the
 * memo of delivery addresses, so Load belongs once to each object.
 */
#include "UnitOEXExport.h"

#include <filesystem>

#include "Rtf.h"
#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitDMMain.h"

namespace kelmoria {

namespace {

using blanks::Trim;

// Field text without trailing blanks; leading ones stay, which is why phone numbers, mail
// addresses and codes are trimmed again where they are used.
std::string S(db::TStatement& q, const char* f) { return blanks::TrimRight(q.Field(f).AsString()); }

// Joins two parts without stray blanks: "Herr" and " Dr. " give "Herr Dr.", and an empty part
// leaves just the other one.
std::string Join(const std::string& a, const std::string& b) {
  const std::string x = Trim(a), y = Trim(b);
  return x.empty() ? y : y.empty() ? x : x + " " + y;
}

// Texts of the tenant are rich text; plain text passes unchanged.
std::string Plain(const std::string& text) {
  // rfind from position 0 can match only at the start, so it is a cheap "starts with".
  return text.rfind("{\\rtf", 0) == 0 ? rtf::RtfToPlainText(text) : text;
}

// Changes ASCII letters only; the bytes of umlauts stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Ends with "and" on purpose: Anschrift appends the flag condition and the order. The left join
// keeps an address that has no place assigned.
constexpr const char* kAnschrift =
    "select a.ADRESSNUMMER, an.ID, an.ANREDE, an.TITEL, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, o.LAND, o.ORT, "
    "o.PLZ, an.TELEFON1, an.FAX, an.E_MAIL1, an.E_MAIL2 from T_ADR a join T_ADR_ANSCHRIFTEN an on an.ADR_ID = a.ID "
    "left join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT where a.ID = :ID and ";

}  // namespace

TOEXExportDaten::TOEXExportDaten(TDMMain& dm, db::TTransaction& t) : dm_(dm), t_(t) {
  // The default way of sending, which a caller can replace. It captures this, so a copied or moved
  // object would still call through the original one.
  Senden = [this](const TMailHandover& m, bool* sent) { return SendMailMAPI(m, ShowError, sent, Bestaetigen); };
}

// Reads the address of adrID whose flag column is 'J'. The flag is joined into the SQL as a column
// name, so pass only fixed names such as "an.RE_ANSCHRIFT". If several addresses carry the flag,
// the one with the lowest ID wins.
TAdresse TOEXExportDaten::Anschrift(const std::string& adrID, const char* flag, std::uint8_t role) {
  TAdresse a;
  // Set before the early returns, so that an address that was not found still has its role. The
  // roles used here: 0 orderer, 1 delivery, 2 invoice, 5 supplier.
  a.AddressType = role;
  if (adrID.empty()) return a;
  db::TStatement q(&t_, std::string(kAnschrift) + flag + " = 'J' order by an.ID");
  q.Param("ID").SetString(adrID);
  if (!q.Open()) return a;
  a.AddressNumber = S(q, "ADRESSNUMMER");
  a.Title = Join(S(q, "ANREDE"), S(q, "TITEL"));
  a.Name1 = S(q, "NAME1");
  a.Name2 = S(q, "NAME2");
  a.Name3 = S(q, "NAME3");
  a.Street = S(q, "STRASSE");
  a.Country = S(q, "LAND");
  a.Location = S(q, "ORT");
  a.PostalCode = S(q, "PLZ");
  a.Phone = Trim(S(q, "TELEFON1"));
  a.Fax = Trim(S(q, "FAX"));
  a.EMail = S(q, "E_MAIL1");
  // The second mail address steps in only if the first is blank.
  if (Trim(a.EMail).empty()) a.EMail = S(q, "E_MAIL2");
  return a;
}

// Address as text for the memo fields. NAME2 and NAME3 take a line only when filled; the other
// lines appear even if empty.
std::string TOEXExportDaten::AdressText(const TAdresse& a) {
  std::string out = a.Title + "\n" + a.Name1 + "\n";
  if (!a.Name2.empty()) out += a.Name2 + "\n";
  if (!a.Name3.empty()) out += a.Name3 + "\n";
  out += a.Street + "\n" + a.PostalCode + " " + a.Location + "\n\n";
  out += _("Tel.: ") + a.Phone + "\n" + _("Fax: ") + a.Fax + "\n" + _("E-Mail: ") + a.EMail + "\n";
  return out;
}

void TOEXExportDaten::Load() {
  LoadEigeneAdresse();
  // A document takes precedence over an order if both IDs are set. With neither, only the tenant's
  // own address is loaded.
  if (!VorgangID.empty())
    LoadVorgang(VorgangID);
  else if (!BLID.empty())
    LoadBestellung(BLID);
}

void TOEXExportDaten::LoadEigeneAdresse() {
  const std::string id = blanks::TrimRight(std::string(dm_.GetEigeneAdrID(true)));
  OEX.OrdererAddress = Anschrift(id, "an.RE_ANSCHRIFT", 0);
  // The invoice goes to the orderer, so the address is copied and only its role changes.
  OEX.InvoiceAddress = OEX.OrdererAddress;
  OEX.InvoiceAddress.AddressType = 2;
  KontakteAuftraggeber = Kontakte(id, true);
  MemoAuftraggeber = AdressText(OEX.OrdererAddress);
}

// Contacts of an address for a selection list, each with its ID and its name in one line.
std::vector<TOEXExportDaten::TKontakt> TOEXExportDaten::Kontakte(const std::string& adrID, bool nurStamm) {
  std::vector<TKontakt> out;
  if (adrID.empty()) return out;
  std::string sql =
      "select k.ID, k.ANREDE, k.VORNAME, k.NAME1, k.NAME2 from T_ADR_KONTAKT k join T_ADR_ANSCHRIFTEN an on "
      "an.ID = k.ANSCHRIFT_ID join T_ADR a on a.ID = an.ADR_ID where an.ADR_ID = :ID";
  // Restricts the list to master data: neither the contact nor its address may belong to a project
  // or a document.
  if (nurStamm)
    sql += " and k.PROJ_ID is null and k.VORGANG_ID is null and a.PROJ_ID is null and a.VORGANG_ID is null";
  db::TStatement q(&t_, sql + " order by k.NAME1, k.VORNAME, k.ID");
  q.Param("ID").SetString(adrID);
  // Open already stands on the first row and Fetch moves on, so an empty result skips the loop.
  for (bool row = q.Open(); row; row = q.Fetch())
    out.push_back({TUID(S(q, "ID")), Join(Join(Join(S(q, "ANREDE"), S(q, "VORNAME")), S(q, "NAME1")), S(q, "NAME2"))});
  return out;
}

// Fills c only if the contact exists; an empty or unknown ID leaves it as it was.
void TOEXExportDaten::LoadAnsprechpartner(const std::string& kontaktID, TAnsprechpartner& c) {
  if (kontaktID.empty()) return;
  db::TStatement q(&t_, "select ANREDE, TITEL, NAME1, NAME2, VORNAME, TELEFON, MOBILFUNK, E_MAIL from "
                        "T_ADR_KONTAKT where ID = :ID");
  q.Param("ID").SetString(kontaktID);
  if (!q.Open()) return;
  c.Title = Join(S(q, "ANREDE"), S(q, "TITEL"));
  c.LastName = Join(S(q, "NAME1"), S(q, "NAME2"));
  c.FirstName = S(q, "VORNAME");
  c.Phone = Trim(S(q, "TELEFON"));
  c.Mobile = Trim(S(q, "MOBILFUNK"));
  c.EMail = Trim(S(q, "E_MAIL"));
  // The query gives no fax number for a contact, so an earlier one must not remain.
  c.Fax.clear();
}

void TOEXExportDaten::LoadVorgang(const std::string& vorgangID) {
  AddBestellvorgang(vorgangID);
  // An empty order ID makes AddPositionen take all positions with the document's own quantities.
  // back() is the order that AddBestellvorgang has just appended.
  AddPositionen(vorgangID, "", OEX.Orders.back());
}

// An order can hold lines from several documents. Each document becomes a TBestellvorgang of its
// own, and passing blID limits it to the lines that were ordered.
void TOEXExportDaten::LoadBestellung(const std::string& blID) {
  std::vector<std::string> docs;
  {
    db::TStatement q(&t_, "select vz.VORGANG_ID, min(vz.P_POS_ORDER) from T_BL_ZEILEN b join T_VORGANGSZEILEN vz "
                          "on vz.ID = b.VORGANGZEILE_ID where b.BL_ID = :BL group by vz.VORGANG_ID order by 1");
    q.Param("BL").SetString(blID);
    for (bool row = q.Open(); row; row = q.Fetch()) docs.push_back(S(q, "VORGANG_ID"));
  }
  // Runs after the statement above has gone out of scope, as each document starts queries of its
  // own.
  for (const auto& d : docs) {
    AddBestellvorgang(d);
    AddPositionen(d, blID, OEX.Orders.back());
  }
}

// Appends an order even if the document is not found; LoadVorgang and LoadBestellung rely on this
// when they call back().
void TOEXExportDaten::AddBestellvorgang(const std::string& vorgangID) {
  TBestellvorgang o;
  o.OrderNumber = Bestellnummer;
  db::TStatement q(&t_, "select v.KUNDEN_ID, v.LIEFERTERMIN, t.TEXT from T_VORGANG v left join T_TXT t on "
                        "t.ID = v.VORTEXT where v.ID = :ID");
  q.Param("ID").SetString(vorgangID);
  std::string kunde;
  if (q.Open()) {
    kunde = S(q, "KUNDEN_ID");
    o.HeaderText = q.Field("TEXT").IsNull() ? std::string() : Plain(q.Field("TEXT").AsString());
    Liefertermin = q.Field("LIEFERTERMIN").IsNull() ? TDateTime() : q.Field("LIEFERTERMIN").AsDateTime();
    o.RequestedDate = Liefertermin;
  }
  // Must stand before the move below, which empties o.
  MemoVortext = o.HeaderText;
  OEX.Orders.push_back(std::move(o));
  // Works on the element inside the vector, not on o, which has been moved away.
  LoadLieferanschrift(kunde, OEX.Orders.back());
}

// Sets the delivery address of one order. The memo grows by one block per document, while
// KontakteKunde and kundenID_ keep the customer of the latest one.
void TOEXExportDaten::LoadLieferanschrift(const std::string& kundenID, TBestellvorgang& order) {
  order.ShipTo = Anschrift(kundenID, "an.LI_ANSCHRIFT", 1);
  KontakteKunde = Kontakte(kundenID, false);
  kundenID_ = kundenID;
  MemoLieferanschrift += AdressText(order.ShipTo);
}

// Enters the supplier for a manufacturer code, once per code. The comparison ignores case, and
// only supplier addresses from the master data count. Without a matching address the supplier is
// still entered, with its code alone; with more than one the export stops, since nobody could tell
// which is meant.
void TOEXExportDaten::AddLieferant(const std::string& herstID) {
  const std::string code = Trim(herstID);
  if (OEX.HasSupplier(code)) return;
  TLieferant s;
  s.VendorNumber = code;
  s.DocLanguage = "de";
  std::vector<std::string> ids;
  {
    db::TStatement q(&t_, "select a.ID from T_ADR a join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where upper(f.FOS) = "
                          ":FOS and a.ADR_TYP = 1 and a.PROJ_ID is null and a.VORGANG_ID is null");
    q.Param("FOS").SetString(Upper(code));
    for (bool row = q.Open(); row; row = q.Fetch()) ids.push_back(S(q, "ID"));
  }
  if (ids.size() > 1)
    throw std::runtime_error(WithArgs(
        _("Das Herstellerkürzel „%1“ gehört zu %2 Lieferantenadressen. Bitte lassen Sie es nur bei einem Lieferanten "
          "eingetragen."),
        {code, std::to_string(ids.size())}));
  // Gives the role even if no address was found; otherwise LieferantLesen replaces the whole
  // address.
  s.Address.AddressType = 5;
  if (!ids.empty()) LieferantLesen(ids[0], s);
  s.IncoTermLocation = s.Address.Location;
  OEX.Suppliers.push_back(std::move(s));
}

// Works in two passes: first it reads all lines into memory, then it looks up the suppliers with
// further queries after the first statement is finished.
void TOEXExportDaten::AddPositionen(const std::string& vorgangID, const std::string& blID, TBestellvorgang& order) {
  std::string sql =
      "select p.ID, p.\"POSITION\", p.TYP, p.ARTIKELNUMMER, p.ARTIKELNUMMER_H, p.KURZTEXT, p.BESCHREIBUNG, "
      "p.BESCHREIBUNG_E, p.BESCHREIBUNG_V, p.MENGE, p.HERST_ID, p.SERIE_ID, p.BASIS_ART_NR, p.REINIT_STRING, "
      "p.SONDERANFERTIGUNG, p.ART_ID, vz.P_TITEL_NR, a.KURZTEXT as AKURZTEXT, ";
  // An order has its own quantity and price per line. Without one they come from the document line
  // and from the purchase price of the article.
  sql += blID.empty() ? "p.MENGE as BMENGE, a.PREIS_EK as BPREIS " : "b.MENGE as BMENGE, b.PREIS_EK as BPREIS ";
  sql += "from P_SELECT_VORGANGSZEILEN(:VORGANG_ID) p join T_VORGANGSZEILEN vz on vz.ID = p.ID "
         "left join T_ART a on a.ID = p.ART_ID ";
  // This join drops lines that are not part of the order. :BL exists in the SQL only here, so the
  // parameter below is set under the same condition.
  if (!blID.empty()) sql += "join T_BL_ZEILEN b on b.VORGANGZEILE_ID = p.ID and b.BL_ID = :BL ";
  sql += "order by p.POS_ORDER";
  struct TZeile {
    TPosition p;
    int typ;
    std::string artID;
  };
  std::vector<TZeile> zeilen;
  {
    db::TStatement q(&t_, sql);
    q.Param("VORGANG_ID").SetString(vorgangID);
    if (!blID.empty()) q.Param("BL").SetString(blID);
    for (bool row = q.Open(); row; row = q.Fetch()) {
      const int typ = q.Field("TYP").AsInt32();
      if (typ != 0 && typ != 1 && typ != 3) continue;  // subtotals give no item
      TPosition p;
      p.ItemNumber = S(q, "POSITION");
      p.TopLevelNumber = q.Field("P_TITEL_NR").IsNull() ? "" : std::to_string(q.Field("P_TITEL_NR").AsInt32());
      // The line types map as 0 to 0, 3 to 1 and 1 to 2; others were skipped above.
      p.Kind = typ == 0 ? 0 : typ == 3 ? 1 : 2;
      const std::string basis = S(q, "BASIS_ART_NR");
      // The basic article number is preferred, the manufacturer's article number fills in if it is
      // blank.
      p.VendorArticleNo = Trim(basis).empty() ? S(q, "ARTIKELNUMMER_H") : basis;
      p.ClientArticleNo = S(q, "ARTIKELNUMMER");
      p.Quantity = q.Field("BMENGE").IsNull() ? 0 : static_cast<int>(q.Field("BMENGE").AsInt64());
      p.Configuration = q.Field("REINIT_STRING").IsNull() ? "" : q.Field("REINIT_STRING").AsString();
      if (typ == 0) {
        p.ShortText = S(q, "AKURZTEXT");
        std::string lang;
        // Joins up to three descriptions in this order, one per line, and leaves out null and
        // empty ones so that no blank lines arise.
        for (const char* f : {"BESCHREIBUNG", "BESCHREIBUNG_V", "BESCHREIBUNG_E"}) {
          if (q.Field(f).IsNull()) continue;
          const std::string t = Plain(q.Field(f).AsString());
          if (t.empty()) continue;
          lang += (lang.empty() ? "" : "\r\n") + t;
        }
        p.LongText = lang;
      } else if (typ == 1) {
        p.LongText = q.Field("BESCHREIBUNG").IsNull() ? "" : Plain(q.Field("BESCHREIBUNG").AsString());
      } else {
        p.LongText = S(q, "KURZTEXT");
      }
      p.PurchasePrice = q.Field("BPREIS").IsNull() ? Currency() : q.Field("BPREIS").AsCurrency();
      p.VendorID = S(q, "HERST_ID");
      p.VendorSeries = S(q, "SERIE_ID");
      if (OhneHersteller(p.VendorSeries)) p.VendorSeries.clear();  // "XX": no series either
      p.Special = S(q, "SONDERANFERTIGUNG") == "J";
      zeilen.push_back({std::move(p), typ, S(q, "ART_ID")});
    }
  }
  for (auto& z : zeilen) {
    // Only article lines (type 0) need a supplier; the other lines pass on unchanged.
    if (z.typ == 0 && OhneHersteller(z.p.VendorID)) {
      // an article of no catalogue goes to the supplier that delivers it
      const std::string adrID = blID.empty() ? DefaultLieferant(z.artID) : BestellLieferant(blID);
      // Leaves the position out of the export.
      if (adrID.empty()) continue;  // nobody to order it from
      // Uses the code under which the supplier was entered, so position and supplier fit together.
      z.p.VendorID = AddLieferantAdresse(adrID);
    } else if (z.typ == 0) {
      AddLieferant(z.p.VendorID);
      // the item filter compares with the supplier's trimmed code
      z.p.VendorID = Trim(z.p.VendorID);
    }
    order.Positionen.push_back(std::move(z.p));
  }
}

// True for a blank code and for "XX" in any case, so " xx " counts too. Used for the manufacturer
// and for the series.
bool TOEXExportDaten::OhneHersteller(const std::string& herstID) {
  // "XX" is what the tenant stores for an article without manufacturer
  const std::string code = Upper(Trim(herstID));
  return code.empty() || code == "XX";
}

// Supplier marked as default in the article's conditions; the lowest ID decides between several.
// Empty if there is none.
std::string TOEXExportDaten::DefaultLieferant(const std::string& artID) {
  if (artID.empty()) return {};
  db::TStatement q(&t_, "select ADR_ID from T_ART_KONDITIONEN where ART_ID = :ART and DEFAULTL = 'J' and ADR_ID "
                        "is not null order by ID");
  q.Param("ART").SetString(artID);
  return q.Open() ? S(q, "ADR_ID") : std::string();
}

// The address the order itself is made out to.
std::string TOEXExportDaten::BestellLieferant(const std::string& blID) {
  db::TStatement q(&t_, "select ADR_ID from T_BL where ID = :BL");
  q.Param("BL").SetString(blID);
  return q.Open() ? S(q, "ADR_ID") : std::string();
}

// Enters a supplier known by its address and returns its code. Unlike AddLieferant it needs no
// check for several matches, because the address ID is unique.
std::string TOEXExportDaten::AddLieferantAdresse(const std::string& adrID) {
  std::string code;
  {
    db::TStatement q(&t_, "select f.FOS, a.ADRESSNUMMER from T_ADR a left join T_ADR_FOS f on f.ID = a.ADR_FOS_ID "
                          "where a.ID = :ID");
    q.Param("ID").SetString(adrID);
    // The manufacturer code comes first; a supplier without one goes by its address number.
    if (q.Open()) code = Trim(S(q, "FOS")).empty() ? Trim(S(q, "ADRESSNUMMER")) : Trim(S(q, "FOS"));
  }
  // With no code nothing is entered, and the empty code goes back to the caller.
  if (code.empty() || OEX.HasSupplier(code)) return code;
  TLieferant s;
  s.VendorNumber = code;
  s.DocLanguage = "de";
  LieferantLesen(adrID, s);
  OEX.Suppliers.push_back(std::move(s));
  return code;
}

// Fills address, customer number and currency of a supplier. What has no record keeps its value; a
// missing currency is filled in by Ausfuehren.
void TOEXExportDaten::LieferantLesen(const std::string& adrID, TLieferant& s) {
  s.Address = Anschrift(adrID, "an.RE_ANSCHRIFT", 5);
  db::TStatement k(&t_, "select KUNDENNUMMER from T_ADR_KONDITIONEN where ADR_ID = :ID order by ID");
  k.Param("ID").SetString(adrID);
  if (k.Open()) s.ClientNumber = S(k, "KUNDENNUMMER");
  // The iif sorts the default currency to the front; without a default the lowest ID is taken.
  db::TStatement w(&t_, "select KUERZEL from T_ADR_WAEHRUNG where ADR_ID = :ID "
                        "order by iif(DEFAULTW = 'J', 0, 1), ID");
  w.Param("ID").SetString(adrID);
  if (w.Open()) s.Currency = S(w, "KUERZEL");
  s.IncoTermLocation = s.Address.Location;
}

std::string TOEXExportDaten::EigeneWaehrung() {
  // the prices of the lines are in the tenant's own currency
  db::TStatement w(&t_, "select KUERZEL from T_ADR_WAEHRUNG where ADR_ID is null "
                        "order by iif(DEFAULTW = 'J', 0, 1), ID");
  // Falls back to EUR when the tenant has no currency on record.
  return w.Open() ? S(w, "KUERZEL") : std::string("EUR");
}

// Collects the mail addresses to choose from for an order's supplier: first those of its
// addresses, then those of its contacts. The list is cleared first, so repeated calls do not pile
// up; the same address may appear twice.
void TOEXExportDaten::FillEMail(const std::string& blID) {
  EMails.clear();
  db::TStatement q(&t_, "select an.ID, an.E_MAIL1, an.E_MAIL2 from T_BL b join T_ADR_ANSCHRIFTEN an on an.ADR_ID = "
                        "b.ADR_ID where b.ID = :BL order by an.ID");
  q.Param("BL").SetString(blID);
  std::vector<std::string> anschriften;
  for (bool row = q.Open(); row; row = q.Fetch()) {
    anschriften.push_back(S(q, "ID"));
    for (const char* f : {"E_MAIL1", "E_MAIL2"})
      if (!Trim(S(q, f)).empty()) EMails.push_back(Trim(S(q, f)));
  }
  for (const auto& a : anschriften) {
    db::TStatement k(&t_, "select E_MAIL from T_ADR_KONTAKT where ANSCHRIFT_ID = :ID order by ID");
    k.Param("ID").SetString(a);
    for (bool row = k.Open(); row; row = k.Fetch())
      if (!Trim(S(k, "E_MAIL")).empty()) EMails.push_back(Trim(S(k, "E_MAIL")));
  }
}

// Everything that changes OEX has to happen before SaveToFiles, since the files are written from
// it.
std::string TOEXExportDaten::Ausfuehren(const TAusgabe& aus) {
  for (auto& o : OEX.Orders) {
    // A date before 1900 counts as "not chosen" and clears the requested date, including the one
    // taken from the document.
    o.RequestedDate = aus.Wunschtermin >= TDateTime(1900, 1, 1) ? aus.Wunschtermin : TDateTime();
    o.OrderNumber = aus.Bestellnummer;
  }
  if (!aus.KontaktAuftraggeber.empty()) LoadAnsprechpartner(aus.KontaktAuftraggeber, OEX.OrdererAddress.Contact);
  if (!aus.KontaktKunde.empty())
    for (auto& o : OEX.Orders) LoadAnsprechpartner(aus.KontaktKunde, o.ShipTo.Contact);
  // A mail address chosen by the user replaces the one of every supplier; a blank one leaves the
  // stored addresses.
  if (!Trim(aus.LieferantEMail).empty())
    for (auto& s : OEX.Suppliers) s.Address.EMail = Trim(aus.LieferantEMail);
  // a file without currency cannot be priced by the supplier
  const std::string waehrung = EigeneWaehrung();
  for (auto& s : OEX.Suppliers)
    if (Trim(s.Currency).empty()) s.Currency = waehrung;
  // Files for mailing are only carriers and go to the temporary folder, others to the folder the
  // user chose.
  const std::string folder = aus.Mail ? TqvoConfig::GetTempDir() : aus.Ordner;
  TSavedFiles files;
  OEX.SaveToFiles(folder, files);
  std::string summary;
  for (auto& f : files) {
    // a code without master supplier has no name: the code stands for it
    if (Trim(f.Name).empty()) f.Name = f.VendorNumber;
    const std::string bestellung =
        WithArgs(_("Bestellung %1 an %2"), {aus.Bestellnummer, f.Name});
    if (!aus.Mail) {
      summary += bestellung + WithArgs(_(" (Datei: %1)"), {f.FileName}) + "\n";
      continue;
    }
    TMailHandover m;
    m.RecipientName = f.Name;
    m.RecipientAddress = f.EMail;
    m.Subject = "Furniture Order Exchange - BEST ";
    m.Body = bestellung;
    m.AttachmentPath = f.FileName;
    m.ShowDialog = true;
    bool sent = false;
    // Without a send function the result counts as a failure (1), so the file is kept and
    // reported.
    const int rc = Senden ? Senden(m, &sent) : 1;
    // the file goes only once the mail is out; the mail program reads it later
    if (rc == 0 && sent) {
      std::error_code ec;
      // With the error_code form a file that cannot be deleted raises no exception and does not
      // stop the remaining mails.
      std::filesystem::remove(f.FileName, ec);
    } else if (rc == 0) {
      summary += bestellung + WithArgs(_(": an das E-Mail-Programm übergeben (Datei: %1)"), {f.FileName}) + "\n";
    } else {
      summary += bestellung + WithArgs(_(": nicht gesendet, die Datei bleibt erhalten (Datei: %1)"), {f.FileName}) +
                 "\n";
    }
  }
  // A mail reported as sent leaves no line here, so after mailing the summary lists only files
  // that still need attention.
  return summary;
}

}  // namespace kelmoria
