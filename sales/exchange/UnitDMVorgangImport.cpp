// The table importers of addresses and contacts, order lines with their
// articles, the quote's conditions, notes, plannings and VAT discounts,
// and the import of transferred lines. Every value from the file reaches
// the database as a statement parameter.
#include <cstdio>

#include "ImportFile.h"
#include "Streams.h"
#include "Translation.h"
#include "UnitDMVorgangExport.h"
#include "zqUtilsGraphics.h"

namespace kelmoria {

using TParams = std::vector<std::pair<std::string, db::TValue>>;

namespace {

// The row importers know this one format version only. For a file of a different DateiVersion they
// return an empty key or do nothing instead of guessing at other columns.
constexpr int kVersion = VorgangExportDateiVersion;


// The common gate of the row importers. It lets an element through only if it exists, the file has
// the current version and the element holds child elements. An element that only carries an ID
// attribute is a reference to a row and must not be written as one, since all its columns would be
// missing.
bool Usable(pugi::xml_node e, int version) { return e && version == kVersion && HasChildElements(e); }

// The key a child element names (its text without the CHAR blanks).
TUID KeyOf(pugi::xml_node row, const char* name) {
  // Goes through Column, so the child element has to be there even when its text may be empty. A
  // key of blanks only comes back as an empty TUID, which the callers test with empty().
  return TUID(ExchangeTrimKey(TDMVorgangExport::Column(row, name).text().get()));
}
// On a null node pugixml yields an empty attribute value, so a missing element gives an empty key
// and needs no check of its own.
TUID AttrKey(pugi::xml_node e) { return TUID(ExchangeTrimKey(e.attribute("ID").value())); }
// An empty key must reach the database as NULL. An empty string in a reference column would be a
// value that names no row.
db::TValue KeyValue(const TUID& key) { return key.empty() ? db::TValue() : db::TValue(key.str()); }
// Only for values that hold text or NULL, such as those of PlainValue: std::get throws when the
// variant holds bytes or a number.
std::string Text(const db::TValue& v) { return db::IsNull(v) ? std::string() : std::get<std::string>(v); }
// Turns NULL into a single blank for columns that are to receive a value in every case, such as
// ANREDE and the NAME1 of a postal address.
db::TValue OrBlank(const db::TValue& v) { return db::IsNull(v) ? db::TValue(std::string(" ")) : v; }

// F with a fall-back of 0 for a missing or unreadable element.
double FloatOrZero(pugi::xml_node row, const char* name) {
  pugi::xml_node e = row.child(name);
  if (!e) return 0;
  try {
    return ExchangeStrToFloat(e.text().get(), name);
  } catch (const EVorgangExportError&) {
    return 0;
  }
}

// "BZh" are the first three bytes of every bzip2 stream. Data shorter than that counts as not
// compressed, the empty buffer included.
bool IsBzip2(std::string_view data) { return data.size() >= 3 && data.substr(0, 3) == "BZh"; }

}  // namespace

// ---------------------------------------------------------------- lines held back

class TDMVorgangExport::TZeilenRuhe {
 public:
  // Sets the context variable VZ_RUHE to 1 for the running transaction and remembers what it held,
  // so a hold inside another hold gives the outer one its value back. USER_TRANSACTION variables
  // belong to one transaction, so other connections don't notice the hold. CurrentTransaction must
  // already be the one the lines are written in.
  explicit TZeilenRuhe(TDMVorgangExport& ex) : ex_(ex) {
    auto q = ex_.OpenQuery("select rdb$get_context('USER_TRANSACTION', 'VZ_RUHE') from rdb$database", {}, true);
    old_ = q->Field(0).IsNull() ? db::TValue() : db::TValue(q->Field(0).AsString());
    // The query is closed before the same variable is written through a second statement.
    q.reset();
    Set(std::string("1"));
  }
  ~TZeilenRuhe() {
    // The destructor also runs while an exception unwinds the import, and a second exception would
    // end the program. The reset is needed even then, because Firebird does not undo context
    // variables on a rollback to a savepoint, and the caller's transaction would go on with the
    // hold set.
    try {
      Set(old_);
    } catch (...) {
    }
  }
  // VAT rows and positions of every order that received lines.
  void Done(const std::set<std::string>& orders) {
    // The hold ends first, so both procedures run under the value that applied before it. The
    // destructor later sets the same value again, which changes nothing.
    Set(old_);
    for (const std::string& v : orders) {
      ex_.Exec("execute procedure P_INSERT_VORGANG_MWST(:V)", {{"V", v}});
      ex_.Exec("execute procedure P_ORDER_VZ(:V)", {{"V", v}});
    }
  }
  TZeilenRuhe(const TZeilenRuhe&) = delete;
  TZeilenRuhe& operator=(const TZeilenRuhe&) = delete;

 private:
  // rdb$set_context is a function, so it is run through a select whose row RowExists fetches. The
  // cast gives the parameter a type. Passing NULL removes the variable, which restores a
  // transaction that did not have it before.
  void Set(const db::TValue& v) {
    ex_.RowExists("select rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', cast(:V as varchar(255))) from rdb$database",
                  {{"V", v}});
  }
  TDMVorgangExport& ex_;
  db::TValue old_;
};

// Wraps ImportKinder in one hold. While it runs, ImportVorgangszeile collects the orders in
// touched_, and Done brings each of them up to date once instead of once per line. If ImportKinder
// throws, Done is skipped and the destructor of ruhe only restores the variable.
void TDMVorgangExport::ImportKinderRuhig(pugi::xml_node vorgang, const TUID& vorgangID, const TUID& zeilenVorgangID,
                                         bool notizen, bool progress) {
  TZeilenRuhe ruhe(*this);
  // Both sets describe one run. A leftover entry in mwstAktuell_ would keep ImportVorgangMwst from
  // creating the VAT rows it is about to update.
  touched_.clear();
  mwstAktuell_.clear();
  ImportKinder(vorgang, vorgangID, zeilenVorgangID, notizen, progress);
  // The order itself is recalculated even when the file brought no line for it.
  touched_.insert(vorgangID.str());
  ruhe.Done(touched_);
}

// ---------------------------------------------------------------- addresses

TUID TDMVorgangExport::ImportAdresse(pugi::xml_node e, const TUID& projID, bool newKeys, const TUID& vorgangID) {
  // Works in two modes. With a project or order key the element becomes an order copy under the
  // key of the file, after a master address with the same number has been made sure of. Without
  // either it is a master address: a known supplier is returned untouched, a row with the file's
  // key is updated, and anything else is inserted. The returned key is the one other rows must
  // refer to.
  if (DateiVersion != kVersion) return {};
  if (!e) ExchangeFail(_("Keine Adresse in Datei!"));
  TUID key;
  db::TValue nummer;  // the number override
  const bool kopie = !projID.empty() || !vorgangID.empty();
  if (kopie) {
    const db::TValue nr = PlainValue(e, "ADRESSNUMMER");
    // The order copy takes the file's key, so a missing master address is written first by a call
    // with newKeys set. Example: the file has key K1 and number 1005, and the database has
    // neither. The inner call stores the master under a new key K2, then the copy is stored under
    // K1 and K1 is returned.
    if (!RowExists("select ID from T_ADR where ADRESSNUMMER=:N and PROJ_ID is null and VORGANG_ID is null",
                   {{"N", nr}}))
      ImportAdresse(e, TUID(), true, TUID());
    key = KeyOf(e, "ID");
  } else {
    pugi::xml_node typ = e.child("ADR_TYP");
    // A supplier that occurs again in a file is reduced to an element without ADR_TYP. It must
    // then at least carry ADR_FOS_ID, or nothing would tell what it refers to.
    if (!typ && !e.child("ADR_FOS_ID")) ExchangeFail(_("Adressdaten unvollständig!"));
    if (!typ || ExchangeTrimKey(typ.text().get()) == "1") {
      // A supplier of this database with the same code wins over the file: its key is returned and
      // neither its row nor its sub-rows are changed.
      const TUID lieferant = FindLieferantAdresse(e.child("ADR_FOS_ID"));
      if (!lieferant.empty()) return lieferant;
    }
    // the reduced element of a supplier met before: it names no row to write
    if (!typ) return LieferantAusDatei(e);
    const TUID fileID = KeyOf(e, "ID");
    auto q = OpenQuery("select ADRESSNUMMER from T_ADR where ID=:ID and PROJ_ID is null and VORGANG_ID is null",
                       {{"ID", fileID.str()}}, false);
    if (q->Open()) {
      // The master address exists under the file's key, so the row is updated but keeps the
      // address number it has here. The number in the file may meanwhile belong to a different
      // address.
      key = fileID;
      nummer = q->Field(0).AsString();
    } else {
      q.reset();
      key = newKeys ? NewUID() : fileID;
      const db::TValue nr = PlainValue(e, "ADRESSNUMMER");
      // The row is new, yet its number may be taken by another master address. Example: the file
      // says 1005 and 1005 is in use, so NextAdressnummer draws a number for the same address type
      // and it replaces 1005 in the row. With no callback set, or an empty result, the import
      // stops.
      if (RowExists("select ID from T_ADR where ADRESSNUMMER=:N and PROJ_ID is null and VORGANG_ID is null",
                    {{"N", nr}})) {
        const std::string typText = ExchangeTrimKey(typ.text().get());
        const std::string neu = NextAdressnummer ? NextAdressnummer(*this, std::atoi(typText.c_str())) : std::string();
        if (neu.empty())
          ExchangeFail(WithArgs(_("Die Adressnummer \"%1\" der Adresse \"%2\" ist in dieser Datenbank bereits vergeben, und "
                          "es kann keine neue gezogen werden. Es wurde nichts importiert."),
                        {Text(nr), Column(e, "MATCHCODE").text().get()}));
        nummer = neu;
      }
    }
  }
  // An element without child elements is not written; the key found above is still returned.
  if (HasChildElements(e)) {
    TParams cols;
    cols.emplace_back("PROJ_ID", KeyValue(projID));
    cols.emplace_back("VORGANG_ID", KeyValue(vorgangID));
    cols.emplace_back("ADR_TYP", PlainValue(e, "ADR_TYP"));
    const db::TValue fileNummer = PlainValue(e, "ADRESSNUMMER");
    // nummer is set only where the number must differ from the file's or stay as stored here. In
    // all other cases, order copies among them, the file's number is used.
    cols.emplace_back("ADRESSNUMMER", db::IsNull(nummer) ? fileNummer : nummer);
    for (const char* c : {"MATCHCODE", "INFO1", "INFO2", "INFO3", "BEARBEITER", "GESPERRT"})
      cols.emplace_back(c, PlainValue(e, c));
    cols.emplace_back("SPERRBEMERKUNG", BlobValue(e, "SPERRBEMERKUNG"));
    db::TValue fos;
    if (pugi::xml_node f = e.child("ADR_FOS_ID"); f && HasChildElements(f)) fos = KeyValue(ImportAdrFOS(FirstChildElement(f)));
    cols.emplace_back("ADR_FOS_ID", fos);
    // The address row is written before its sub-rows, because they name it by key in ADR_ID.
    Upsert("T_ADR", key, cols, false);
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
      // Column elements hold no child elements and are passed over here. ADR_FOS_ID may hold some,
      // but was handled above and matches none of the names below.
      if (c.type() != pugi::node_element || !HasChildElements(c)) continue;
      const std::string_view n = c.name();
      if (n == "T_ADR_ANSCHRIFTEN") ImportAnschrift(c, key, newKeys);
      else if (n == "T_ADR_ZAHLBED") ImportZahlbed(c, key, newKeys);
      else if (n == "T_ADR_WAEHRUNG") ImportWaehrung(c, key, newKeys);
      else if (n == "T_ADR_KONDITIONEN") ImportAdrKondition(c, key, newKeys);
      else if (n == "T_ADR_VK") ImportAdrVK(c, key, newKeys);
      else if (n == "T_ADR_ZUSVERTRETER") ImportZusVertreter(c, key);
    }
  }
  return key;
}

// Resolves a supplier that the file only refers to. The key in the ID attribute must belong to a
// master address of this database; otherwise the import fails, with the supplier code in the
// message if the element carries one and the key if not. The function therefore returns an
// existing key or does not return.
TUID TDMVorgangExport::LieferantAusDatei(pugi::xml_node e) {
  const TUID key = AttrKey(e);
  if (!key.empty() &&
      RowExists("select ID from T_ADR where ID=:ID and PROJ_ID is null and VORGANG_ID is null", {{"ID", key.str()}}))
    return key;
  std::string fos;
  if (pugi::xml_node f = FirstChildElement(e.child("ADR_FOS_ID"))) fos = f.child("FOS").text().get();
  ExchangeFail(WithArgs(_("Der Lieferant \"%1\" ist weder in der Datei vollständig enthalten noch in dieser Datenbank "
                  "vorhanden."),
                {fos.empty() ? key.str() : fos}));
}

// Finds a supplier's master address by its code, ignoring case on both sides, so "abc" in the file
// meets "ABC" in the table. The list of suppliers met before is asked first, then the database,
// and a hit is added to the list. An element without a code gives an empty key, so that suppliers
// without codes are never taken for one another.
TUID TDMVorgangExport::FindLieferantAdresse(pugi::xml_node adrFos) {
  std::string code;
  if (adrFos && HasChildElements(adrFos)) code = ExchangeUpper(FirstChildElement(adrFos).child("FOS").text().get());
  if (code.empty()) return {};
  int index;
  if (FindLieferantFOS(code, TUID(), index)) return lieferanten_[static_cast<std::size_t>(index)].ID;
  auto q = OpenQuery("select a.ID from T_ADR a join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where upper(f.FOS)=:F and "
                     "a.PROJ_ID is null and a.VORGANG_ID is null",
                     {{"F", code}}, false);
  if (!q->Open()) return {};
  const TUID key(ExchangeTrimKey(q->Field(0).AsString()));
  AddLieferantFOS(key, code);
  return key;
}

TUID TDMVorgangExport::ImportAdrFOS(pugi::xml_node e) {
  if (!Usable(e, DateiVersion)) return {};
  const std::string fos = Column(e, "FOS").text().get();
  {
    auto q = OpenQuery("select ID from T_ADR_FOS where FOS=:F", {{"F", ExchangeUpper(fos)}}, false);
    if (q->Open()) return TUID(ExchangeTrimKey(q->Field(0).AsString()));
  }
  TUID key = KeyOf(e, "ID");
  // The file's key can already belong to a row that the search by code did not match. Writing over
  // it would change the code of every address that uses it, so a new key is drawn and the row is
  // only inserted.
  if (key.empty() || RowExists("select ID from T_ADR_FOS where ID=:ID", {{"ID", key.str()}})) key = NewUID();
  Upsert("T_ADR_FOS", key, {{"FOS", fos.empty() ? db::TValue() : db::TValue(fos)}}, true);
  return key;
}

// A postal address counts as the same row only if both its key and its address match. If not,
// newKeys gives it a fresh key, for instance when a master address and its order copy are both
// written from one element and each needs its own rows.
void TDMVorgangExport::ImportAnschrift(pugi::xml_node e, const TUID& adrID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return;
  const TUID fileID = KeyOf(e, "ID");
  TUID key = fileID;
  if (!RowExists("select ID from T_ADR_ANSCHRIFTEN where ID=:ID and ADR_ID=:A",
                 {{"ID", fileID.str()}, {"A", adrID.str()}}) &&
      newKeys)
    key = NewUID();
  TParams cols;
  cols.emplace_back("ADR_ID", adrID.str());
  cols.emplace_back("ANREDE", OrBlank(PlainValue(e, "ANREDE")));
  for (const char* c : {"TITEL", "NAME1", "NAME2", "NAME3", "STRASSE"}) cols.emplace_back(c, PlainValue(e, c));
  db::TValue ort;
  // LAND_PLZ_ORT comes in two forms: with the whole place row inside, which is found or inserted,
  // or as a bare reference whose ID attribute is the key. When neither yields a key, the import
  // fails.
  pugi::xml_node o = Column(e, "LAND_PLZ_ORT");
  if (HasChildElements(o))
    ort = KeyValue(ImportOrt(FirstChildElement(o)));
  else
    ort = KeyValue(AttrKey(o));
  if (db::IsNull(ort))
    ExchangeFail(std::string("Fehler beim Laden der Anschrift \"") + Column(e, "NAME1").text().get() +
         "\". Es wurden keine Ortsangaben gefunden.");
  cols.emplace_back("LAND_PLZ_ORT", ort);
  for (const char* c : {"POSTFACH", "TELEFON1", "TELEFON2", "MOBILFUNK", "FAX", "E_MAIL1", "E_MAIL2"})
    cols.emplace_back(c, PlainValue(e, c));
  cols.emplace_back("BEMERKUNG", BlobValue(e, "BEMERKUNG"));
  for (const char* c : {"RE_ANSCHRIFT", "LI_ANSCHRIFT"}) cols.emplace_back(c, PlainValue(e, c));
  // NAME1 went into the list with its plain value and is changed here, so that it gets a blank
  // instead of NULL like ANREDE.
  for (auto& [n, v] : cols)
    if (n == "NAME1") v = OrBlank(v);
  Upsert("T_ADR_ANSCHRIFTEN", key, cols, false);
  // Contacts elsewhere in the file still name this postal address by its old key. ImportKontakt
  // translates it through this map, which is why addresses have to be imported before the contacts
  // that refer to them.
  if (key != fileID) anschriften_[fileID.str()] = key.str();
  for (pugi::xml_node k = e.child("T_ADR_KONTAKT"); k; k = k.next_sibling("T_ADR_KONTAKT"))
    if (HasChildElements(k)) ImportKontakt(k, key, newKeys);
}

// A place is identified by PLZ and ORT. "is not distinct from" lets a missing ORT match a stored
// NULL, which "=" would not. LAND takes no part in the search, and a place found is used as it
// stands, even if the file names another LAND.
TUID TDMVorgangExport::ImportOrt(pugi::xml_node e) {
  if (!Usable(e, DateiVersion)) return {};
  const db::TValue plz = PlainValue(e, "PLZ"), ort = PlainValue(e, "ORT");
  {
    auto q = OpenQuery("select ID from T_ADR_ORT where PLZ=:P and ORT is not distinct from :O", {{"P", plz}, {"O", ort}},
                       false);
    if (q->Open()) return TUID(ExchangeTrimKey(q->Field(0).AsString()));
  }
  TUID key = KeyOf(e, "ID");
  // The file's key may stand for a different place in this database, and that place must not be
  // overwritten.
  if (key.empty() || RowExists("select ID from T_ADR_ORT where ID=:ID", {{"ID", key.str()}})) key = NewUID();
  Upsert("T_ADR_ORT", key, {{"PLZ", plz}, {"ORT", ort}, {"LAND", PlainValue(e, "LAND")}}, true);
  return key;
}

TUID TDMVorgangExport::ImportKontakt(pugi::xml_node e, const TUID& anschriftID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return {};
  // a contact of an employee of another database is skipped, wherever it lives
  const TUID mitarbeiter = KeyOf(e, "MITARBEITER_ID");
  if (!mitarbeiter.empty() &&
      !RowExists("select ID from T_ADR_MITARBEITER where ID=:ID", {{"ID", mitarbeiter.str()}}))
    return {};
  TUID anschrift = anschriftID;
  if (anschrift.empty()) {
    // the contact's own postal address; one this import wrote under a new
    // key (a customer's new master address) is found by its file key
    anschrift = KeyOf(e, "ANSCHRIFT_ID");
    // The database is asked first, because a postal address stored under its file key is not in
    // the map. Only an address stored under a new key needs the translation, and one found in
    // neither place stops the import.
    if (!RowExists("select ID from T_ADR_ANSCHRIFTEN where ID=:ID", {{"ID", anschrift.str()}})) {
      auto it = anschriften_.find(anschrift.str());
      if (it == anschriften_.end())
        ExchangeFail(WithArgs(_("Die Anschrift des Kontakts \"%1\" ist weder in der Datei noch in dieser Datenbank "
                                "vorhanden."),
                              {std::string(Column(e, "NAME1").text().get())}));
      anschrift = TUID(it->second);
    }
  }
  const TUID fileID = KeyOf(e, "ID");
  TUID key = fileID;
  // As with postal addresses, the row is the same only if key and parent both match. The same
  // contact beneath a new master address therefore gets a key of its own when newKeys is set.
  if (!RowExists("select ID from T_ADR_KONTAKT where ID=:ID and ANSCHRIFT_ID=:A",
                 {{"ID", fileID.str()}, {"A", anschrift.str()}}) &&
      newKeys)
    key = NewUID();
  TParams cols;
  cols.emplace_back("ANSCHRIFT_ID", anschrift.str());
  cols.emplace_back("ANREDE", OrBlank(PlainValue(e, "ANREDE")));
  for (const char* c : {"TITEL", "NAME1", "NAME2", "VORNAME", "TELEFON", "MOBILFUNK", "E_MAIL"})
    cols.emplace_back(c, PlainValue(e, c));
  cols.emplace_back("BEMERKUNG", BlobValue(e, "BEMERKUNG"));
  cols.emplace_back("MITARBEITER_ID", KeyValue(mitarbeiter));
  // The project of the file is replaced by the project this import writes to. A contact without a
  // project keeps NULL and is not tied to the target project.
  cols.emplace_back("PROJ_ID", KeyOf(e, "PROJ_ID").empty() ? db::TValue() : KeyValue(ZielProjID()));
  cols.emplace_back("VORGANG_ID", PlainValue(e, "VORGANG_ID"));
  Upsert("T_ADR_KONTAKT", key, cols, false);
  for (pugi::xml_node p = e.child("T_ADR_PROVISION"); p; p = p.next_sibling("T_ADR_PROVISION"))
    if (HasChildElements(p)) ImportProvision(p, key);
  return key;
}

void TDMVorgangExport::ImportProvision(pugi::xml_node e, const TUID& kontaktID) {
  if (!Usable(e, DateiVersion)) return;
  const TUID key = KeyOf(e, "ID");
  Upsert("T_ADR_PROVISION", key,
         {{"KONTAKT_ID", kontaktID.str()}, {"PROV_ART", PlainValue(e, "PROV_ART")},
          {"PROV_PROZ", FloatValue(e, "PROV_PROZ")}},
         false);
}

namespace {
// The one row of a table per address, whatever its key.
TUID OneRowPerAddress(TDMVorgangExport& ex, const char* table, pugi::xml_node e, const TUID& adrID, bool newKeys) {
  // The stored row's key is returned if the address has one, so the caller's Upsert turns into an
  // update. Example: the address has row Z1 and the file brings Z9, so Z1 takes the values of Z9
  // and no second row appears. For the same reason, a second element of this kind in one address
  // overwrites the first.
  auto q = ex.OpenQuery(std::string("select ID from ") + table + " where ADR_ID=:A", {{"A", adrID.str()}}, false);
  if (q->Open()) return TUID(ExchangeTrimKey(q->Field(0).AsString()));
  q.reset();
  return newKeys ? ex.NewUID() : KeyOf(e, "ID");
}
}  // namespace

void TDMVorgangExport::ImportZahlbed(pugi::xml_node e, const TUID& adrID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return;
  const TUID key = OneRowPerAddress(*this, "T_ADR_ZAHLBED", e, adrID, newKeys);
  Upsert("T_ADR_ZAHLBED", key,
         {{"ZAHL_TEXT", PlainValue(e, "ZAHL_TEXT")}, {"ADR_ID", adrID.str()}, {"SKONTO", PlainValue(e, "SKONTO")},
          {"SKONTO_TAGE", PlainValue(e, "SKONTO_TAGE")}, {"TAGE", PlainValue(e, "TAGE")}},
         false);
}

void TDMVorgangExport::ImportWaehrung(pugi::xml_node e, const TUID& adrID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return;
  const db::TValue kuerzel = PlainValue(e, "KUERZEL");
  // the address's currency is a copy of one of this database's currencies
  if (!WaehrungBekannt(Text(kuerzel)))
    ExchangeFail(WithArgs(_("Die Währung \"%1\" der Adresse \"%2\" ist in dieser Datenbank nicht angelegt. Es wurde nichts "
                    "importiert."),
                  {Text(kuerzel), adrID.str()}));
  const TUID key = OneRowPerAddress(*this, "T_ADR_WAEHRUNG", e, adrID, newKeys);
  Upsert("T_ADR_WAEHRUNG", key,
         {{"ADR_ID", adrID.str()}, {"KUERZEL", kuerzel}, {"NAME", PlainValue(e, "NAME")},
          {"FAKTOR", FloatValue(e, "FAKTOR")}, {"DEFAULTW", PlainValue(e, "DEFAULTW")}},
         false);
}

// A currency counts as known if a row without ADR_ID carries its code; the rows with ADR_ID are
// copies that belong to addresses. Only hits are remembered, so a code that is missing is asked
// again. An empty code is never known.
bool TDMVorgangExport::WaehrungBekannt(const std::string& kuerzel) {
  if (waehrungen_.count(kuerzel)) return true;
  if (kuerzel.empty() ||
      !RowExists("select ID from T_ADR_WAEHRUNG where ADR_ID is null and KUERZEL=:K", {{"K", kuerzel}}))
    return false;
  waehrungen_.insert(kuerzel);
  return true;
}

void TDMVorgangExport::ImportAdrKondition(pugi::xml_node e, const TUID& adrID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return;
  const TUID key = OneRowPerAddress(*this, "T_ADR_KONDITIONEN", e, adrID, newKeys);
  pugi::xml_node k = Column(e, "KONDITION_ID");
  if (HasChildElements(k)) {
    TUID ignored;
    // The condition keeps the file's key, so the ID attribute of KONDITION_ID is the right
    // reference below and the key handed back isn't needed.
    ImportKondition(FirstChildElement(k), false, ignored, TUID());
  }
  Upsert("T_ADR_KONDITIONEN", key,
         {{"ADR_ID", adrID.str()}, {"KONDITION_ID", KeyValue(AttrKey(k))},
          {"KUNDENNUMMER", PlainValue(e, "KUNDENNUMMER")}},
         false);
}

void TDMVorgangExport::ImportAdrVK(pugi::xml_node e, const TUID& adrID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return;
  pugi::xml_node g = e.child("WARENGRUPPE_ID");
  TUID key;
  {
    // An address has one discount row per article group, searched by the group key that the file
    // names. A repeated import thus updates the row instead of adding another.
    auto q = OpenQuery("select ID from T_ADR_VK where ADR_ID=:A and WARENGRUPPE_ID=:G",
                       {{"A", adrID.str()}, {"G", AttrKey(g).str()}}, false);
    if (q->Open()) key = TUID(ExchangeTrimKey(q->Field(0).AsString()));
  }
  if (key.empty()) key = newKeys ? NewUID() : KeyOf(e, "ID");
  db::TValue gruppe;
  if (g && HasChildElements(g)) gruppe = KeyValue(ImportWarengruppe(FirstChildElement(g)));
  Upsert("T_ADR_VK", key,
         {{"ADR_ID", adrID.str()}, {"WARENGRUPPE_ID", gruppe}, {"VK_RABATT", FloatValue(e, "VK_RABATT")}}, false);
}

void TDMVorgangExport::ImportZusVertreter(pugi::xml_node e, const TUID& adrID) {
  if (!Usable(e, DateiVersion)) return;
  pugi::xml_node v = Column(e, "VERT_ID");
  if (!HasChildElements(v)) return;
  // the contact's rows go with it when it fails, and so does the import
  db::TAttachment& a = *CurrentTransaction().Database();
  // The running number keeps savepoint names apart within the transaction. A repeated name would
  // replace the earlier savepoint in Firebird.
  const std::string sp = "ZUSVERTRETER_" + std::to_string(++savepoints_);
  a.ExecuteImmediate("SAVEPOINT " + sp, &CurrentTransaction());
  TUID vert;
  try {
    // The empty postal-address key makes ImportKontakt use the one named in the contact itself,
    // and newKeys is off so that the representative keeps the key of the file.
    vert = ImportKontakt(FirstChildElement(v), TUID(), false);
  } catch (...) {
    // Rolling back to the savepoint makes sense only while the transaction lives. If the error
    // ended it, this statement would fail too and hide the first error.
    if (CurrentTransaction().Active()) a.ExecuteImmediate("ROLLBACK TO SAVEPOINT " + sp, &CurrentTransaction());
    throw;
  }
  a.ExecuteImmediate("RELEASE SAVEPOINT " + sp, &CurrentTransaction());
  // An empty key means the contact was skipped because its employee is unknown here. The address
  // then gets no representative row.
  if (vert.empty()) return;
  // This table is addressed by ADR_NR and holds one representative per address here, so update or
  // insert is chosen by hand instead of through Upsert, which works with ID.
  if (RowExists("select ADR_NR from T_ADR_ZUSVERTRETER where ADR_NR=:A", {{"A", adrID.str()}}))
    Exec("update T_ADR_ZUSVERTRETER set VERT_ID=:V where ADR_NR=:A", {{"V", vert.str()}, {"A", adrID.str()}});
  else
    Exec("insert into T_ADR_ZUSVERTRETER (ADR_NR, VERT_ID) values (:A, :V)", {{"V", vert.str()}, {"A", adrID.str()}});
}

// ---------------------------------------------------------------- lines and articles

bool TDMVorgangExport::VorgangszeileExists(const TUID& vzID) {
  return RowExists("select ID from T_VORGANGSZEILEN where ID=:ID", {{"ID", vzID.str()}});
}

// Writes one line with its article and text. An empty vorgangID leaves the line in the order the
// file names; otherwise it moves to the given one. The return value is the key the line has now,
// which can differ from the file's key, and callers must use it for anything attached to the line.
TUID TDMVorgangExport::ImportVorgangszeile(pugi::xml_node e, const TUID& vorgangID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return {};
  const TUID fileID = KeyOf(e, "ID");
  const TUID fileVorgang = KeyOf(e, "VORGANG_ID");
  // Keys may be kept only if the line is still stored in the same order. If it was deleted, or
  // sits in another order, everything beneath it is treated as new as well, because its article
  // and text can be gone too.
  if (!newKeys && !RowExists("select ID from T_VORGANGSZEILEN where ID=:ID and VORGANG_ID=:V",
                             {{"ID", fileID.str()}, {"V", fileVorgang.str()}}))
    newKeys = true;
  // New keys still means the file's key if that one is free. Example: undoing the deletion of L1
  // finds no L1, so the line returns as L1. Pasting a copy while L1 exists draws a fresh key.
  const TUID key = newKeys && (fileID.empty() || VorgangszeileExists(fileID)) ? NewUID() : fileID;
  const TUID ziel = vorgangID.empty() ? fileVorgang : vorgangID;
  // Remembers the order for the recalculation at the end of the hold. A line written without this
  // entry would leave the VAT rows and positions of its order out of date.
  touched_.insert(ziel.str());
  TParams cols;
  cols.emplace_back("VORGANG_ID", ziel.str());
  cols.emplace_back("TYP", PlainValue(e, "TYP"));
  db::TValue art;
  // The article is written before its line but already receives the line's key, which is why key
  // is settled further up. An article that is only referred to, without its row, leaves ART_ID
  // NULL.
  if (pugi::xml_node a = Column(e, "ART_ID"); !AttrKey(a).empty() && HasChildElements(a)) {
    art = KeyValue(ImportArtikel(FirstChildElement(a), key, newKeys));
  }
  cols.emplace_back("ART_ID", art);
  db::TValue txt;
  if (pugi::xml_node t = Column(e, "TXT_NR"); !AttrKey(t).empty() && HasChildElements(t)) {
    TUID id;
    ImportText(FirstChildElement(t), vorgangID, id, newKeys, key);
    txt = KeyValue(id);
  }
  cols.emplace_back("TXT_NR", txt);
  for (const char* c : {"GRAFIK_ID", "PLANUNG_ID", "MENGE"}) cols.emplace_back(c, PlainValue(e, c));
  for (const char* c : {"ZEILENGESAMTPREIS_B", "ZEILENGESAMTPREIS_N", "RABATT"}) cols.emplace_back(c, FloatValue(e, c));
  for (const char* c : {"ZEILENFOLGE", "O_GEBAEUDE", "O_ETAGE", "O_RAUM", "INVENTAR_NR"})
    cols.emplace_back(c, PlainValue(e, c));
  if (newKeys) {
    // New lines go behind the existing ones. NextPosOrder is asked once per order and the number
    // is then counted up in memory: if it returns 7, three pasted lines get 7, 8 and 9 in file
    // order.
    auto it = posOrder_.find(ziel.str());
    if (it == posOrder_.end()) it = posOrder_.emplace(ziel.str(), NextPosOrder(ziel)).first;
    // The value isn't used, but the call still insists that the file carries the column, as it
    // does for lines that keep their keys.
    Column(e, "P_POS_ORDER");
    cols.emplace_back("P_POS_ORDER", std::int32_t(it->second++));
  } else {
    cols.emplace_back("P_POS_ORDER", PlainValue(e, "P_POS_ORDER"));
  }
  for (const char* c : {"P_PLAN_NR", "P_TITEL_NR", "P_POSITION", "P_SUBPOSITION"}) cols.emplace_back(c, PlainValue(e, c));
  // P_POS is stored as an empty string when the file has no text for it, unlike the columns
  // through PlainValue, which become NULL.
  cols.emplace_back("P_POS", std::string(Column(e, "P_POS").text().get()));
  for (const char* c : {"ART_LAGER", "ALTERNATIV", "OPTIONAL", "MENGENEINHEIT"}) cols.emplace_back(c, PlainValue(e, c));
  // The link to an order or stock number is not taken over from the file, so an imported line
  // starts without one.
  cols.emplace_back("BESTELL_LAGER_NR", db::TValue());
  Upsert("T_VORGANGSZEILEN", key, cols, newKeys);
  return key;
}

TUID TDMVorgangExport::ImportArtikel(pugi::xml_node e, const TUID& vzID, bool newKeys) {
  return ImportArtikelRow(e, vzID, newKeys, 0);
}

TUID TDMVorgangExport::ImportArtikelRow(pugi::xml_node e, const TUID& vzID, bool newKeys, int depth) {
  if (!Usable(e, DateiVersion)) return {};
  // PARENT and URSPRUNG are followed recursively, and a file can make them point back at each
  // other. The line's own article has depth 0, so chains down to depth 64 are accepted and the
  // next level ends the import before the stack runs out.
  if (depth > 64) ExchangeFail(_("Die Artikel der Datei verweisen im Kreis auf sich selbst."));
  TUID key = KeyOf(e, "ID");
  // With newKeys the file's key is kept only if no article has it. Without newKeys the key stays
  // as it is and a stored article is updated.
  if (newKeys && (key.empty() || RowExists("select ID from T_ART where ID=:ID", {{"ID", key.str()}}))) key = NewUID();
  const std::string nummerText = Column(e, "ARTIKELNUMMER_E").text().get();
  TParams cols;
  // Articles reached through PARENT or URSPRUNG come without a line key and keep the line named in
  // the file.
  cols.emplace_back("VORGANGZEILE_ID", vzID.empty() ? PlainValue(e, "VORGANGZEILE_ID") : db::TValue(vzID.str()));
  db::TValue nummer = PlainValue(e, "ARTIKELNUMMER_E");
  // Start of a chain of fall-backs. A missing ARTIKELNUMMER_E becomes "-", ARTIKELNUMMER_H and
  // MATCHCODE fall back to that number, and KURZTEXT falls back to MATCHCODE. With only the number
  // "4711" in the file, all four columns hold 4711.
  if (db::IsNull(nummer)) nummer = std::string("-");
  cols.emplace_back("ARTIKELNUMMER_E", nummer);
  const db::TValue h = PlainValue(e, "ARTIKELNUMMER_H");
  cols.emplace_back("ARTIKELNUMMER_H", db::IsNull(h) ? nummer : h);
  cols.emplace_back("ARTIKELTYP", PlainValue(e, "ARTIKELTYP"));
  db::TValue gruppe;
  if (pugi::xml_node g = e.child("WARENGRUPPE")) {
    // A full group row is imported and the key returned for it is used, since the row may have
    // another key here than in the file. A bare reference is taken by its ID attribute.
    gruppe = HasChildElements(g) ? KeyValue(ImportWarengruppe(FirstChildElement(g))) : KeyValue(AttrKey(g));
  }
  // an article of this database put back in place (undo) may have none
  if (db::IsNull(gruppe) && (newKeys || !RowExists("select ID from T_ART where ID=:ID and WARENGRUPPE is null",
                                                   {{"ID", key.str()}})))
    ExchangeFail("Fehler beim Laden des Artikels \"" + nummerText + "\". Es wurden keine Warengruppen gefunden.");
  cols.emplace_back("WARENGRUPPE", gruppe);
  db::TValue bin = BlobValue(e, "ARTIKEL_BIN");
  // Empty binary data is stored as NULL, so that "no data" has a single form in the table.
  if (std::get<db::TBytes>(bin).empty()) bin = db::TValue();
  cols.emplace_back("ARTIKEL_BIN", bin);
  db::TValue matchcode = PlainValue(e, "MATCHCODE");
  if (db::IsNull(matchcode)) matchcode = nummer;
  cols.emplace_back("MATCHCODE", matchcode);
  const db::TValue kurz = PlainValue(e, "KURZTEXT");
  cols.emplace_back("KURZTEXT", db::IsNull(kurz) ? matchcode : kurz);
  for (const char* c : {"TEXT_STAMM", "TEXT_VARI", "TEXT_USER"}) cols.emplace_back(c, BlobValue(e, c));
  for (const char* c : {"KALK_ART", "AUFSCHLAGSBASIS"}) cols.emplace_back(c, PlainValue(e, c));
  for (const char* c :
       {"PROZ_AUFSCHLAG", "PROZ_EK", "PROZ_VK", "PROZ_LIEFER", "PROZ_VERTRAGEN", "PROZ_MONTAGE", "PROZ_MWST",
        "PROZ_AUFPREIS", "PREIS_LISTE", "PREIS_LISTE1", "PREIS_ZUSCHLAG", "PREIS_EK", "PREIS_EK1", "PREIS_VK",
        "PREIS_BRUTTO", "PREIS_LIEFER", "PREIS_VERTRAGEN", "PREIS_MONTAGE", "PREIS_MWST", "PREIS_ERLOES",
        "PREIS_ERLOES1", "PREIS_AUFSCHLAG"})
    cols.emplace_back(c, FloatValue(e, c));
  std::string waehrung = Column(e, "WAEHRUNGSKUERZEL").text().get();
  // An article without a currency code is taken as priced in EUR. EUR then has to pass the same
  // check as a code from the file.
  if (waehrung.empty()) waehrung = "EUR";
  // prices in a currency this database does not know could not be converted
  if (!WaehrungBekannt(waehrung))
    ExchangeFail(WithArgs(_("Die Währung \"%1\" des Artikels \"%2\" ist in dieser Datenbank nicht angelegt. Es wurde nichts "
                    "importiert."),
                  {waehrung, nummerText}));
  cols.emplace_back("WAEHRUNGSKUERZEL", waehrung);
  cols.emplace_back("WAEHRUNGSFAKTOR", FloatValue(e, "WAEHRUNGSFAKTOR"));
  cols.emplace_back("ANZAHL", PlainValue(e, "ANZAHL"));
  db::TValue bild = BlobValue(e, "BILD");
  // "BM" opens every Windows bitmap file. The size test comes first because an empty picture has
  // no bytes to look at.
  if (db::TBytes& b = std::get<db::TBytes>(bild); b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    // a Windows bitmap is stored as JPEG; one that does not read stays as it came
    QByteArray data(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    try {
      BitmapStreamToJpegStream(data);
      // b is replaced only after the conversion succeeded, so an exception leaves the original
      // bytes in place.
      b.assign(data.begin(), data.end());
    } catch (const std::exception&) {
    }
  }
  cols.emplace_back("BILD", bild);
  for (const char* c : {"INFO1", "INFO2", "INFO3", "M_X", "M_Y", "M_Z"}) cols.emplace_back(c, PlainValue(e, c));
  for (const char* c : {"GEWICHT", "MENGE"}) cols.emplace_back(c, FloatValue(e, c));
  cols.emplace_back("MENGENEINHEIT", PlainValue(e, "MENGENEINHEIT"));
  db::TValue parent;
  // The parent is written before this article and keeps its file key, even when the article itself
  // gets a new one. Several lines with the same parent therefore share one row.
  if (pugi::xml_node p = Column(e, "PARENT"); HasChildElements(p))
    parent = KeyValue(ImportArtikelRow(FirstChildElement(p), TUID(), false, depth + 1));
  cols.emplace_back("PARENT", parent);
  for (const char* c : {"BEARBEITER", "BERECHNUNGSART"}) cols.emplace_back(c, PlainValue(e, c));
  db::TValue ursprung;
  // Only an article that keeps its keys is linked to its origin. One written with new keys gets
  // NULL, and the origin in the file is not imported for it.
  if (pugi::xml_node u = Column(e, "URSPRUNG"); !newKeys && HasChildElements(u))
    ursprung = KeyValue(ImportArtikelRow(FirstChildElement(u), TUID(), false, depth + 1));
  cols.emplace_back("URSPRUNG", ursprung);
  for (const char* c : {"LAGERFAEHIG", "GESPERRT"}) cols.emplace_back(c, PlainValue(e, c));
  cols.emplace_back("SPERRBEMERKUNG", BlobValue(e, "SPERRBEMERKUNG"));
  for (const char* c : {"SONDERANFERTIGUNG", "COMQVO_HERST_ID"}) cols.emplace_back(c, PlainValue(e, c));
  const db::TValue serie = PlainValue(e, "COMQVO_SERIE_ID");
  cols.emplace_back("COMQVO_SERIE_ID", db::IsNull(serie) ? db::TValue(std::string("XX")) : serie);
  for (const char* c : {"COMQVO_BASIS_ART_NR", "COMQVO_GRAFIK_ART_NR"}) cols.emplace_back(c, PlainValue(e, c));
  // the blob under its own name; older files carry it as plain text
  if (e.child("COMQVO_REINIT"))
    cols.emplace_back("COMQVO_REINIT", BlobValue(e, "COMQVO_REINIT"));
  else
    cols.emplace_back("COMQVO_REINIT", PlainValue(e, "COMQVO_REINIT_STRING"));
  cols.emplace_back("COMQVO_ART_VERSION", PlainValue(e, "COMQVO_ART_VERSION"));
  cols.emplace_back("COMQVO_SERIE_TEXT", e.child("COMQVO_SERIE_TEXT") ? PlainValue(e, "COMQVO_SERIE_TEXT") : db::TValue());
  // PARENT and URSPRUNG were written above, and the conditions follow below because they need the
  // article's final key. With newKeys the row is only inserted, as the key is known to be free.
  Upsert("T_ART", key, cols, newKeys);
  for (pugi::xml_node k = e.child("T_ART_KONDITIONEN"); k; k = k.next_sibling("T_ART_KONDITIONEN")) {
    if (!HasChildElements(k)) continue;
    try {
      ImportArtKondition(k, key, newKeys);
    } catch (const EVorgangExportError& err) {
      // Adds the article number to the message, since an error deep inside a condition would not
      // tell which article it belongs to. Errors of other types pass unchanged.
      ExchangeFail(WithArgs(_("Fehler beim Laden des Artikels \"%1\": %2"), {nummerText, err.what()}));
    }
  }
  return key;
}

void TDMVorgangExport::ImportArtKondition(pugi::xml_node e, const TUID& artID, bool newKeys) {
  if (!Usable(e, DateiVersion)) return;
  TUID lieferant;
  pugi::xml_node a = Column(e, "ADR_ID");
  // Three cases: a full address is imported as a master address, a bare reference must exist in
  // this database, and an element with neither leaves the condition without a supplier.
  if (HasChildElements(a))
    lieferant = ImportAdresse(FirstChildElement(a), TUID(), false, TUID());
  else if (!AttrKey(a).empty())
    lieferant = LieferantAusDatei(a);
  TUID key;
  {
    // An article has one condition per supplier. "is not distinct from" makes the condition
    // without supplier findable as well, because "=" never matches NULL.
    auto q = OpenQuery("select ID from T_ART_KONDITIONEN where ART_ID=:A and ADR_ID is not distinct from :L",
                       {{"A", artID.str()}, {"L", KeyValue(lieferant)}}, false);
    if (q->Open()) key = TUID(ExchangeTrimKey(q->Field(0).AsString()));
  }
  if (key.empty()) key = KeyOf(e, "ID");
  // Overrides both the key found and the key of the file, since a new article must get condition
  // rows of its own. Without newKeys, the stored row is updated or the file's key is used.
  if (newKeys) key = NewUID();
  db::TValue kondition;
  if (pugi::xml_node k = Column(e, "KONDITION_ID"); HasChildElements(k)) {
    TUID id;
    ImportKondition(FirstChildElement(k), newKeys, id, TUID());
    kondition = KeyValue(id);
  }
  Upsert("T_ART_KONDITIONEN", key,
         {{"ART_ID", artID.str()}, {"KONDITION_ID", kondition}, {"ADR_ID", KeyValue(lieferant)},
          {"ARTIKELNUMMER", PlainValue(e, "ARTIKELNUMMER")}, {"PREIS_EK", FloatValue(e, "PREIS_EK")},
          {"PREIS_LISTE", FloatValue(e, "PREIS_LISTE")}, {"DEFAULTL", PlainValue(e, "DEFAULTL")}},
         newKeys);
  // the procedure refuses a condition without supplier
  if (newKeys && !lieferant.empty())
    Exec("execute procedure P_INSERT_PV_KONDITIONEN(:P, :V, :L)",
         {{"P", ZielProjID().str()}, {"V", ZielVorgangID().str()}, {"L", lieferant.str()}});
}

// ---------------------------------------------------------------- the quote's rows

void TDMVorgangExport::ImportVorgangKondition(pugi::xml_node e, const TUID& vorgangID) {
  if (!Usable(e, DateiVersion)) return;
  const TUID vorgang = vorgangID.empty() ? KeyOf(e, "VORGANG_ID") : vorgangID;
  TUID lieferant;
  if (pugi::xml_node a = Column(e, "ADR_ID"); HasChildElements(a))
    lieferant = ImportAdresse(FirstChildElement(a), TUID(), false, TUID());
  TUID key, kondition;
  {
    // An order has one condition row per supplier, and the NULL supplier counts as one of them.
    // KONDITION_ID is read along, because an order that already has a condition keeps it.
    auto q = OpenQuery("select ID, KONDITION_ID from T_VORGANG_KONDITIONEN where VORGANG_ID=:V and ADR_ID is not "
                       "distinct from :L",
                       {{"V", vorgang.str()}, {"L", KeyValue(lieferant)}}, false);
    if (q->Open()) {
      key = TUID(ExchangeTrimKey(q->Field(0).AsString()));
      kondition = TUID(ExchangeTrimKey(q->Field(1).AsString()));
    }
  }
  const bool found = !key.empty();
  if (!found) key = KeyOf(e, "ID");
  pugi::xml_node k = Column(e, "KONDITION_ID");
  // The order keeps the condition row it already uses: its key goes to ImportKondition as givenID,
  // and the link written below stays the same. Otherwise the condition comes in under the file's
  // key and the link takes that key from the ID attribute.
  if (found && !kondition.empty()) {
    if (HasChildElements(k)) {
      TUID ignored;
      ImportKondition(FirstChildElement(k), false, ignored, kondition);
    }
  } else {
    kondition = AttrKey(k);
    if (HasChildElements(k)) {
      TUID ignored;
      ImportKondition(FirstChildElement(k), false, ignored, TUID());
    }
  }
  Upsert("T_VORGANG_KONDITIONEN", key,
         {{"VORGANG_ID", vorgang.str()}, {"ADR_ID", KeyValue(lieferant)}, {"KONDITION_ID", KeyValue(kondition)},
          {"VISIBLE", PlainValue(e, "VISIBLE")}},
         false);
}

void TDMVorgangExport::ImportNotiz(pugi::xml_node e) {
  if (!Usable(e, DateiVersion)) return;
  // A note keeps its file key, so importing it again updates it. Its project becomes the target
  // project, unless the file names none.
  Upsert("T_NOTIZEN", KeyOf(e, "ID"),
         {{"PROJ_ID", KeyOf(e, "PROJ_ID").empty() ? db::TValue() : KeyValue(ZielProjID())},
          {"VORGANG_ID", PlainValue(e, "VORGANG_ID")}, {"NOTIZ", BlobValue(e, "NOTIZ")}},
         false);
}

TUID TDMVorgangExport::ImportPlanung(pugi::xml_node e, const TUID& vorgangID) {
  if (!Usable(e, DateiVersion)) return {};
  // The planning data is checked before anything is written. An empty blob is accepted, as a
  // planning need not have a scene yet.
  const db::TValue planung = BlobValue(e, "PLANUNG_BIN");
  const db::TBytes& bin = std::get<db::TBytes>(planung);
  // the planner reads its scene as bzip2 data only
  if (!bin.empty() && !IsBzip2(std::string_view(reinterpret_cast<const char*>(bin.data()), bin.size())))
    ExchangeFail(WithArgs(_("Die Planung \"%1\" der Datei enthält keine gültigen Planungsdaten. Es wurde nichts importiert."),
                  {std::string(Column(e, "MATCHCODE").text().get()) + " - " + Column(e, "TITEL").text().get()}));
  const TUID oldKey = KeyOf(e, "ID");
  // A planning gets a new key in every case and is only inserted, so one that is already stored is
  // never overwritten.
  const TUID key = NewUID();
  TParams cols;
  cols.emplace_back("PROJ_ID", KeyOf(e, "PROJ_ID").empty() ? db::TValue() : KeyValue(ZielProjID()));
  cols.emplace_back("VORGANG_ID", vorgangID.str());
  for (const char* c : {"MATCHCODE", "TITEL"}) cols.emplace_back(c, PlainValue(e, c));
  cols.emplace_back("BESCHREIBUNG", BlobValue(e, "BESCHREIBUNG"));
  cols.emplace_back("PLANUNG_BIN", planung);
  for (const char* c : {"PLANUNG_BIN_2D", "PLANUNG_BIN_3D", "PLANUNG_BIN_BP"}) cols.emplace_back(c, BlobValue(e, c));
  // The column must be in the file, but its content is dropped and NULL is stored.
  Column(e, "PLANUNG_BIN_RES");
  cols.emplace_back("PLANUNG_BIN_RES", db::TValue());
  for (const char* c : {"PLANUNG_BIN1", "PLANUNG_BIN2", "PLANUNG_BIN3", "BMP2D", "BMP3D", "JPG2D", "JPG3D"})
    cols.emplace_back(c, BlobValue(e, c));
  cols.emplace_back("\"VERSION\"", PlainValue(e, "VERSION"));
  Upsert("T_PLANUNGEN", key, cols, true);
  // the lines name their planning by the key it had in the file
  if (!oldKey.empty())
    Exec("update T_VORGANGSZEILEN set PLANUNG_ID=:NEU where VORGANG_ID=:V and PLANUNG_ID=:ALT",
         {{"NEU", key.str()}, {"V", vorgangID.str()}, {"ALT", oldKey.str()}});
  return key;
}

void TDMVorgangExport::ImportVorgangMwst(pugi::xml_node e, const TUID& vorgangID) {
  if (!Usable(e, DateiVersion)) return;
  // the VAT rows follow the lines; while lines are held back they are not there yet
  if (!mwstAktuell_.count(vorgangID.str())) {
    // Creates the order's VAT rows from the lines written so far, once per order and run. Lines
    // must therefore come before the VAT discounts.
    Exec("execute procedure P_INSERT_VORGANG_MWST(:V)", {{"V", vorgangID.str()}});
    mwstAktuell_.insert(vorgangID.str());
  }
  // Sets the discount on the row with the same VAT rate. An unreadable or missing discount becomes
  // 0, and a rate that no line of the order has matches no row and changes nothing.
  Exec("update T_VORGANG_MWST set RABATT=:R where VORGANG_ID=:V and MWST=:M",
       {{"R", FloatOrZero(e, "RABATT")}, {"V", vorgangID.str()}, {"M", FloatValue(e, "MWST")}});
}

// ---------------------------------------------------------------- transferred lines

db::TBytes TDMVorgangExport::ImportVorgangszeilen(db::TTransaction& transaction, bool newKeys,
                                                  TVZGrafikIDArray& grafikIDs, std::string_view xml,
                                                  const TUID& vorgangID) {
  // Reads a transfer document into the given order. The new key of each line is handed back with
  // its graphic number, in document order, so that the caller can tie its drawing to the stored
  // lines. Member state such as the target order, current_ and DateiVersion is set here and must
  // stand before the first row importer runs.
  zielVorgangID_ = vorgangID;
  current_ = &transaction;
  grafikIDs.clear();
  // Decides who ends the transaction. One started here is also rolled back here, even on success,
  // so its rows don't last and only the block and grafikIDs remain. In a running transaction the
  // rows stay and the caller decides.
  const bool started = !transaction.Active();
  if (started) transaction.Start();
  // a failed paste leaves nothing of itself in the editor's transaction
  const std::string sp = "ZEILEN_" + std::to_string(++savepoints_);
  if (!started) transaction.Database()->ExecuteImmediate("SAVEPOINT " + sp, &transaction);
  db::TBytes block;
  try {
    zielProjID_ = GetProjectOfOrder(vorgangID);
    xml_.reset();
    LoadExchangeDocument(xml_, xml);
    pugi::xml_node root = FirstChildElement(xml_);
    // Has to come before the first row, because Usable compares DateiVersion and would otherwise
    // pass or skip rows by a stale version.
    DateiVersion = CheckVersion(root);
    // Lives inside the try block on purpose: when a row fails, it is destroyed before the handler
    // below runs, so the context variable is reset before the transaction or savepoint is rolled
    // back.
    TZeilenRuhe ruhe(*this);
    touched_.clear();
    mwstAktuell_.clear();
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view n = c.name();
      if (n == "T_VORGANGSZEILEN" && HasChildElements(c)) {
        TVZGrafikID pair;
        pair.VZID = ImportVorgangszeile(c, vorgangID, newKeys);
        const std::string g = ExchangeTrimKey(Column(c, "GRAFIK_ID").text().get());
        // A line without a graphic number reports 0. Text that does not start with a number is an
        // error, because the line could not be matched with its drawing.
        int grafik = 0;
        if (!g.empty() && std::sscanf(g.c_str(), "%d", &grafik) != 1)
          ExchangeFail(WithArgs(_("Die Grafiknummer \"%1\" der Zeile \"%2\" ist keine Zahl."), {g, pair.VZID.str()}));
        pair.GrafikID = grafik;
        grafikIDs.push_back(pair);
      } else if (n == "T_BLOCK" && DateiVersion == kVersion && HasChildElements(c)) {
        const db::TValue b = BlobValue(c, "BLOCKDATA");
        block = std::get<db::TBytes>(b);
      }
    }
    // Reached only when every line was read. VAT rows and positions are recalculated before the
    // savepoint is released, so a failure in them also undoes the whole paste.
    ruhe.Done(touched_);
  } catch (...) {
    if (started && transaction.Active()) transaction.Rollback();
    // Takes back only this import. The work the caller did earlier in the same transaction is
    // kept, and the transaction stays usable.
    if (!started && transaction.Active())
      transaction.Database()->ExecuteImmediate("ROLLBACK TO SAVEPOINT " + sp, &transaction);
    throw;
  }
  if (started)
    transaction.Rollback();
  else
    transaction.Database()->ExecuteImmediate("RELEASE SAVEPOINT " + sp, &transaction);
  return block;
}

db::TBytes TDMVorgangExport::ImportVorgangszeilenFromFile(db::TTransaction& transaction, bool newKeys,
                                                          TVZGrafikIDArray& grafikIDs, const std::string& fileName,
                                                          const TUID& vorgangID) {
  // The whole file is read and, if needed, unpacked before the database is touched, so a damaged
  // file fails without leaving rows.
  std::string data = ReadImportFile(fileName);
  // one run, told by the magic: a second run would leave the first one's rows
  if (IsBzip2(data)) data = DecompressExchangeText(data);
  return ImportVorgangszeilen(transaction, newKeys, grafikIDs, data, vorgangID);
}

}  // namespace kelmoria

namespace kelmoria {

namespace {

// The editor's line transfer: a fresh module for every call.
class TVorgangExportService : public IVorgangExport {
 public:
  // Each method creates its own TDMVorgangExport, so caches such as posOrder_ and anschriften_
  // cannot carry over from one call to the next. A stale position counter would number lines
  // wrongly after the order had changed in between.
  void ExportVorgangszeilenToStream(db::TTransaction& transaction, db::TBytes& xml, const db::TBytes* block,
                                    const TUIDArray& vzIDs, const std::string& vorgangID) override {
    TDMVorgangExport ex;
    ex.ExportVorgangszeilenToStream(transaction, xml, block, vzIDs, vorgangID);
  }
  db::TBytes ImportVorgangszeilen(db::TTransaction& transaction, int mode, TVZGrafikIDArray& grafikIDs,
                                  const db::TBytes& xml, const std::string& vorgangID) override {
    TDMVorgangExport ex;
    // Any mode other than 0 means new keys, as for pasting; 0 keeps the keys of lines that still
    // exist, as for undo.
    return ex.ImportVorgangszeilen(transaction, mode != 0, grafikIDs,
                                   std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()),
                                   TUID(vorgangID));
  }
  void ExportVorgangszeilenToFile(db::TTransaction& transaction, const std::string& fileName, const db::TBytes* block,
                                  const TUIDArray& vzIDs, const std::string& vorgangID) override {
    TDMVorgangExport ex;
    ex.ExportVorgangszeilenToFile(transaction, fileName, block, vzIDs, vorgangID);
  }
  db::TBytes ImportVorgangszeilenFromFile(db::TTransaction& transaction, int mode, TVZGrafikIDArray& grafikIDs,
                                          const std::string& fileName, const std::string& vorgangID) override {
    TDMVorgangExport ex;
    return ex.ImportVorgangszeilenFromFile(transaction, mode != 0, grafikIDs, fileName, TUID(vorgangID));
  }
};

}  // namespace

// Fills the import slots and the editor's export slot. It has to run before a TDMVorgangExport is
// created that needs the importers, because a module takes them at creation. Calling it again just
// sets the same functions once more.
void RegisterVorgangTabellenImport() {
  TVorgangTabellenImport& imp = VorgangTabellenImport();
  imp.Adresse = [](TDMVorgangExport& ex, pugi::xml_node e, const TUID& projID, const TUID& vorgangID, bool newKeys) {
    // The slot and the method take newKeys and vorgangID in different order. Both key parameters
    // are of type TUID, so swapping projID and vorgangID would compile without a word.
    return ex.ImportAdresse(e, projID, newKeys, vorgangID);
  };
  imp.Kontakt = [](TDMVorgangExport& ex, pugi::xml_node e, const TUID& anschriftID, bool newKeys) {
    return ex.ImportKontakt(e, anschriftID, newKeys);
  };
  imp.Vorgangszeile = [](TDMVorgangExport& ex, pugi::xml_node e, const TUID& vorgangID, bool newKeys) {
    // The slot returns nothing, so the line's new key is dropped here. The transfer import calls
    // the method directly because it needs that key.
    ex.ImportVorgangszeile(e, vorgangID, newKeys);
  };
  imp.VorgangKondition = [](TDMVorgangExport& ex, pugi::xml_node e, const TUID& v) { ex.ImportVorgangKondition(e, v); };
  imp.Notiz = [](TDMVorgangExport& ex, pugi::xml_node e) { ex.ImportNotiz(e); };
  imp.Planung = [](TDMVorgangExport& ex, pugi::xml_node e, const TUID& v) { ex.ImportPlanung(e, v); };
  imp.VorgangMwSt = [](TDMVorgangExport& ex, pugi::xml_node e, const TUID& v) { ex.ImportVorgangMwst(e, v); };
  // A single object without state serves all callers until the program ends. The slot hands out a
  // plain pointer to it, which the caller must not delete.
  static TVorgangExportService service;
  SharedSlots().Export = [] { return static_cast<IVorgangExport*>(&service); };
}

}  // namespace kelmoria
