/*
 * Keeps the invoice journal: it books and unbooks documents, loads journal rows and turns them
 * into a booking file. OpenFiltered reads the rows into zeilen_, and Locate, BuchungsZeilen and
 * ExportBuchungen work on that list, so it has to run first. The booking methods use the
 * transaction they are given or else the object's own, ibt_, which they commit themselves. Reading
 * the list uses the transaction from SetTransaction or again ibt_. CloseJournal ends ibt_ alone,
 * and the next use starts it again.
 */
#include "UnitReJournal.h"

#include <map>
#include <stdexcept>

#include "TextCodec.h"
#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitDMMain.h"
#include "UnitExportFile.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

namespace {

using masterdata::Exec;
using masterdata::ForEachRow;
using masterdata::Open;
using masterdata::ReadCommittedNowait;
using masterdata::TrimRight;

const int kTitleMarkers = 0;

// OpenFiltered reads these columns by position, so a new one belongs at the end. The text ends
// inside the where clause so that filters can be appended with "and". The sums are subselects
// because joining the tax rows would repeat a document once per rate. A document whose customer
// has no address marked RE_ANSCHRIFT = 'J' does not appear.
const char* const kBase =
    "select rj.ID, rj.VORGANG_ID, rj.RE_DATUM, v.VORGANGSNUMMER, v.MATCHCODE, v.VORGANGSART, v.DATUM, "
    "ad.ADRESSNUMMER || ' ' || coalesce(ad.MATCHCODE, '') as ADRESSE_KUNDE, an.ANREDE, an.TITEL, an.NAME1, "
    "an.NAME2, an.NAME3, an.STRASSE, o.PLZ, o.ORT, ad.FIBU_NUMMER, ad.ADRESSNUMMER, ad.MATCHCODE as "
    "MATCHCODE_KUNDE, v.KUNDEN_ID, va.VORGANGSART as VORGANGSART_NAME, "
    "(select sum(m.GESAMTNETTO_R) from T_VORGANG_MWST m where m.VORGANG_ID = v.ID) as NETTO, "
    "(select sum(m.GESAMTBRUTTO_R) from T_VORGANG_MWST m where m.VORGANG_ID = v.ID) as BRUTTO "
    "from T_RE_JOURNAL rj join T_VORGANG v on "
    "rj.VORGANG_ID = v.ID left join T_VORGANG_ARTEN va on va.ID = v.VORGANGSART "
    "join T_ADR ad on v.KUNDEN_ID = ad.ID join T_ADR_ANSCHRIFTEN an on an.ADR_ID = ad.ID "
    "join T_ADR_ORT o on an.LAND_PLZ_ORT = o.ID where rj.VORGANG_ID is not null and an.RE_ANSCHRIFT = 'J'";

std::string Text(const db::TField& f) { return f.IsNull() ? std::string() : TrimRight(f.AsString()); }

// The first n characters of a UTF-8 text.
std::string Left(const std::string& s, std::size_t n) {
  std::size_t pos = 0;
  // Counts characters, not bytes, so an umlaut is not cut in half; a shorter text comes back
  // whole.
  for (std::size_t i = 0; i < n && pos < s.size(); ++i) pos += DecodeUtf8(s, pos).length;
  return s.substr(0, pos);
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string WithMark(std::string number, char decimal) {
  for (char& c : number)
    if (c == '.') c = decimal;
  return number;
}

// BuchungsZeilen writes its fields by hand in this order, up to Skonto. Moving a caption means
// moving the field there as well.
const char* const kHeader[] = {"Währung",     "VorzBetrag",     "RechNr",     "Belegdatum",     "InterneRechNr",
                               "KundeName",   "KundeOrt",       "KundeKonto", "BU",             "Konto",
                               "Kontobezeichnung", "Ware/Leistung", "Fällig_am", "gezahlt_am",  "UStSatz",
                               "USt-IdNr.Kunde", "Kunden-Nr.",  "KOST1",      "KOST2",          "KOSTmenge",
                               "Kurs",        "Skonto",         "Nachricht",  "Skto_Fällig_am", "BankKonto",
                               "BankBlz",     "Bankname",       "BankIban",   "BankBic"};

}  // namespace

std::string BuchungsBetrag(int vorgangsart, Currency brutto, char decimal) {
  // The document type decides the sign put in front: minus for -5, plus for the others.
  return (vorgangsart == -5 ? "-" : "+") + WithMark(brutto.ToString(), decimal);
}

// Returns the gross less the discount, not the discount itself. 119.00 at 2 percent is 1190000 and
// 20000 in raw units; their product divided by 1000000 is 23800, which leaves 1166200, or "116,62"
// with a comma as mark.
std::string SkontoBetrag(Currency brutto, Currency skontoProzent, char decimal) {
  // gross - rate * gross / 100 in ten-thousandths, to the nearest unit, halves to even
  constexpr std::int64_t kDen = 100 * Currency::Scale;
  // The product has to fit 64 bits; at a rate of 100 percent that allows a gross of about 922
  // million.
  const std::int64_t x = skontoProzent.Raw() * brutto.Raw();
  std::int64_t a = x / kDen, rem = x % kDen;
  // Division in C++ truncates towards zero. A negative product is moved to the floor so that rem
  // lies between 0 and kDen - 1, as the rounding below expects.
  if (rem < 0) rem += kDen, --a;  // floor
  std::int64_t q = brutto.Raw() - a;
  if (rem != 0) {
    // value = (q - 1) + (kDen - rem) / kDen
    const std::int64_t base = q - 1, frac = kDen - rem;
    // A raw gross of 25 at 2 percent is exactly 24.5: base is 24 and frac half of kDen, so the
    // even 24 is kept.
    q = 2 * frac > kDen || (2 * frac == kDen && base % 2 != 0) ? base + 1 : base;
  }
  const std::int64_t discounted = q;
  // With a rate of zero the result equals the gross; the empty string then leaves the field blank.
  if (discounted >= brutto.Raw()) return {};
  return WithMark(Currency::FromRaw(discounted).ToString(2), decimal);
}

std::string BuchungsWaehrung(const std::string& kuerzel) {
  // Trimmed before the test, so a code of blanks counts as empty and becomes "EUR"; " usd" gives
  // "USD".
  const std::string k = UpperLatin1(blanks::Trim(kuerzel));
  return k.empty() || k == "€" ? std::string("EUR") : k;
}

TDMReJournal::TDMReJournal(TDMMain& dm)
    : dm_(dm), ibt_(&dm.IBDatabase1, ReadCommittedNowait()), orderBy_(&kTitleMarkers) {
  // The second column of a variant orders the rows that share the first.
  orderBy_.AddVariant("RE_DATUM", "order by rj.RE_DATUM, v.VORGANGSNUMMER");
  orderBy_.AddVariant("VORGANGSNUMMER", "order by v.VORGANGSNUMMER, rj.RE_DATUM");
  orderBy_.AddVariant("MATCHCODE", "order by v.MATCHCODE, rj.RE_DATUM");
  orderBy_.AddVariant("ADRESSE_KUNDE", "order by ad.ADRESSNUMMER, rj.RE_DATUM");
  orderBy_.AddVariant("ADRESSE_KUNDE", "order by ad.MATCHCODE, rj.RE_DATUM");
  // the newest bookings first
  orderBy_.Select("RE_DATUM");
  orderBy_.SetAscending(false);
  ibt_.Start();
}

TDMReJournal::~TDMReJournal() {
  try {
    // An exception leaving a destructor would end the program, so a failed rollback is dropped.
    if (ibt_.Active()) ibt_.Rollback();
  } catch (...) {
  }
}

template <class F>
auto TDMReJournal::InTransaction(db::TTransaction* given, F&& work) {
  // A given transaction is neither started nor committed here; its owner decides about the
  // booking.
  if (given) return work(given);
  if (!ibt_.Active()) ibt_.Start();
  // The commit sits in a destructor so that it runs after work has produced its result, whether
  // that is a value or void. CommitRetaining keeps the transaction open for the next call. Errors
  // must not leave a destructor and are caught.
  struct TCommit {
    db::TTransaction& t;
    ~TCommit() {
      try {
        t.CommitRetaining();
      } catch (...) {
      }
    }
  } commit{ibt_};
  return work(&ibt_);
}

bool TDMReJournal::IsGebucht(db::TTransaction* transaction, const std::string& vorgangID) {
  return InTransaction(transaction, [&](db::TTransaction* t) {
    db::TStatement s(t);
    const bool found = Open(s, "select count(*) from T_RE_JOURNAL where VORGANG_ID = :ID", {{"ID", vorgangID}}) &&
                       s.Field(0).AsInt64() > 0;
    s.Close();
    return found;
  });
}

// Sets VORGANG_ID alone and does not look for an earlier entry; IsGebucht answers that question.
void TDMReJournal::InsertBuchung(db::TTransaction* transaction, const std::string& vorgangID) {
  InTransaction(transaction, [&](db::TTransaction* t) {
    db::TStatement s(t);
    Exec(s, "insert into T_RE_JOURNAL (VORGANG_ID) values (:VORGANG_ID)", {{"VORGANG_ID", vorgangID}});
  });
}

void TDMReJournal::DeleteBuchung(db::TTransaction* transaction, const std::string& vorgangID) {
  InTransaction(transaction, [&](db::TTransaction* t) {
    db::TStatement s(t);
    Exec(s, "delete from T_RE_JOURNAL where VORGANG_ID = :VORGANG_ID", {{"VORGANG_ID", vorgangID}});
  });
}

// Applies to reading the list and to CloseJournal; the booking methods take their transaction as
// an argument. Null goes back to the object's own.
void TDMReJournal::SetTransaction(db::TTransaction* transaction, int formularID) {
  list_ = transaction;
  formularID_ = formularID;
}

db::TTransaction* TDMReJournal::ListTransaction() {
  if (list_) return list_;
  if (!ibt_.Active()) ibt_.Start();
  return &ibt_;
}

void TDMReJournal::OpenFiltered(const std::string& vorgangID, const std::string& projID, std::optional<TDateTime> bis,
                                std::optional<TDateTime> von) {
  // A date of value 0 counts as not given. The comparison is by whole days, so an end earlier on
  // the same day is accepted.
  if (von && bis && von->Value() != 0 && bis->Value() != 0 && int(bis->Value()) < int(von->Value()))
    throw std::runtime_error(_("Das Ende des Zeitraums liegt vor seinem Anfang. Bitte geben Sie einen gültigen "
                               "Zeitraum ein."));
  std::string sql = kBase;
  masterdata::TParams params;
  if (!vorgangID.empty()) {
    sql += " and rj.VORGANG_ID = :VORGANG_ID";
    params.push_back({"VORGANG_ID", vorgangID});
  }
  if (von && bis && von->Value() != 0 && bis->Value() != 0) {
    // whole days: the document date from the start of von to the end of bis
    sql += " and v.DATUM >= :VON and v.DATUM < :BIS";
    // The time of day is cut off and the end moved to the next midnight: from 45000.75 to 45001.25
    // reads from 45000 up to, but not including, 45002, and so all of day 45001.
    params.push_back({"VON", TDateTime(double(int(von->Value())))});
    params.push_back({"BIS", TDateTime(double(int(bis->Value()) + 1))});
  }
  projID_ = projID;
  if (!projID.empty()) {
    sql += " and v.PROJ_ID = :PROJ_ID";
    params.push_back({"PROJ_ID", projID});
  }
  sql += " " + orderBy_.GetOrderBy();

  // Collected apart and moved to zeilen_ only after the query succeeded; a failure leaves the rows
  // loaded before untouched.
  std::vector<TReJournalZeile> rows;
  try {
    db::TStatement s(ListTransaction());
    ForEachRow(s, sql, params, [&](db::TStatement& r) {
      TReJournalZeile z;
      z.ID = Text(r.Field(0));
      z.VorgangID = Text(r.Field(1));
      if (!r.Field(2).IsNull()) z.ReDatum = r.Field(2).AsDateTime();
      z.Vorgangsnummer = Text(r.Field(3));
      z.Matchcode = Text(r.Field(4));
      z.Vorgangsart = r.Field(5).IsNull() ? 0 : r.Field(5).AsInt32();
      if (!r.Field(6).IsNull()) z.Datum = r.Field(6).AsDateTime();
      z.AdresseKunde = Text(r.Field(7));
      std::string* parts[] = {&z.Anrede, &z.Titel, &z.Name1, &z.Name2, &z.Name3, &z.Strasse, &z.PLZ, &z.Ort,
                              &z.FibuNummer, &z.Adressnummer, &z.MatchcodeKunde, &z.KundenID};
      // The twelve targets stand in the order of columns 8 to 19 of kBase; both lists have to
      // change together.
      for (std::size_t i = 0; i < std::size(parts); ++i) *parts[i] = Text(r.Field(8 + i));
      z.VorgangsartName = Text(r.Field(20));
      if (!r.Field(21).IsNull()) z.Netto = r.Field(21).AsCurrency();
      if (!r.Field(22).IsNull()) z.Brutto = r.Field(22).AsCurrency();
      // empty parts keep their blanks
      z.Anschrift = z.Anrede + " " + z.Titel + " " + z.Name1 + " " + z.Name2 + " " + z.Name3 + "\r" + z.Strasse +
                    "\r" + z.PLZ + " " + z.Ort;
      rows.push_back(std::move(z));
    });
  } catch (const std::exception& e) {
    throw std::runtime_error(_("Das Rechnungsjournal konnte nicht geöffnet werden:") + "\n" + e.what());
  }
  zeilen_ = std::move(rows);
  offen_ = true;
}

int TDMReJournal::Locate(const std::string& id) const {
  for (std::size_t i = 0; i < zeilen_.size(); ++i)
    if (zeilen_[i].ID == id) return int(i);
  return -1;
}

// Gives the header and then one line per tax row of each loaded document, so an invoice with two
// rates takes two lines. Without loaded rows the header stands alone and the database is not
// asked.
std::vector<std::string> TDMReJournal::BuchungsZeilen(char decimal) {
  std::vector<std::string> lines;
  std::string header;
  for (const char* h : kHeader) header += Quoted(h) + ";";
  lines.push_back(header);
  if (zeilen_.empty()) return lines;

  db::TTransaction* t = ListTransaction();
  // revenue account per rate, read once
  std::map<std::int64_t, std::string> konten;
  {
    db::TStatement s(t);
    ForEachRow(s, "select MWST, FIBU_NUMMER from T_MWST", {}, [&](db::TStatement& r) {
      // The raw integer as key makes the later lookup by rate exact. If a rate occurs twice, the
      // row read last wins.
      konten[r.Field(0).AsCurrency().Raw()] = Text(r.Field(1));
    });
  }
  // These four statements are created once and reopened with a new parameter for each document,
  // instead of being set up again in the loop.
  db::TStatement mwst(t, "select MWST, GESAMTBRUTTO_R from T_VORGANG_MWST where VORGANG_ID = :ID");
  db::TStatement skonto(t, "select first 1 SKONTO from T_ADR_ZAHLBED where ADR_ID = :ID");
  db::TStatement waehrung(t,
                          "select first 1 w.KUERZEL from T_ADR_WAEHRUNG w join T_VORGANG v on w.ADR_ID = v.KUNDEN_ID "
                          "where v.ID = :ID");
  db::TStatement stamm(t,
                       "select first 1 FIBU_NUMMER from T_ADR where ADRESSNUMMER = :NR and PROJ_ID is null and "
                       "VORGANG_ID is null");
  // Returns the first column of the first row; no row and a null value both give nullopt. The
  // statement is closed each time so that it can be opened again for the next document.
  auto first = [](db::TStatement& s, const std::string& name, const std::string& value) -> std::optional<db::TValue> {
    s.Param(name).SetString(value);
    std::optional<db::TValue> v;
    if (s.Open() && !s.Field(0).IsNull()) v = s.Field(0).Value();
    s.Close();
    return v;
  };
  auto text = [](const std::optional<db::TValue>& v) {
    const auto* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s ? TrimRight(*s) : std::string();
  };

  for (const auto& z : zeilen_) {
    const std::string kuerzel = BuchungsWaehrung(text(first(waehrung, "ID", z.VorgangID)));
    std::string konto = z.FibuNummer;
    // The account of the document's own address record wins. Only if it is empty is the address
    // with the same number asked that belongs to no project and no document.
    if (konto.empty()) konto = text(first(stamm, "NR", z.Adressnummer));
    Currency rabatt;
    if (auto v = first(skonto, "ID", z.KundenID)) {
      // The rate may arrive as Currency or as double. Any other type, like a missing row, leaves
      // it at zero, and SkontoBetrag then returns an empty field.
      if (const auto* c = std::get_if<Currency>(&*v)) rabatt = *c;
      else if (const auto* d = std::get_if<double>(&*v)) rabatt = Currency::FromDouble(*d);
    }
    int day = 0, month = 0, year = 0;
    z.Datum.DecodeDate(year, month, day);
    char belegdatum[8];
    // Day and month without the year: 5 March gives "0503". The remainders hold each part to two
    // digits, so the text fits the buffer.
    std::snprintf(belegdatum, sizeof belegdatum, "%02d%02d", day % 100, month % 100);

    mwst.Param("ID").SetString(z.VorgangID);
    for (bool row = mwst.Open(); row; row = mwst.Fetch()) {
      const Currency satz = mwst.Field(0).IsNull() ? Currency() : mwst.Field(0).AsCurrency();
      const Currency brutto = mwst.Field(1).IsNull() ? Currency() : mwst.Field(1).AsCurrency();
      const auto k = konten.find(satz.Raw());
      std::string line;
      line += Quoted(kuerzel) + ";";
      line += BuchungsBetrag(z.Vorgangsart, brutto, decimal) + ";";
      line += Quoted(z.Vorgangsnummer) + ";";
      line += std::string(belegdatum) + ";";
      line += Quoted(z.Vorgangsnummer) + ";";
      line += Quoted(Left(z.MatchcodeKunde, 40)) + ";";
      line += ";";  // KundeOrt
      line += konto + ";";
      line += ";";  // BU
      // A rate without an entry in T_MWST leaves the account empty; the line is written all the
      // same.
      line += (k != konten.end() ? k->second : std::string()) + ";";
      line += ";";  // Kontobezeichnung
      line += Quoted(Left(z.Titel, 30)) + ";";
      line += ";;";  // Fällig_am, gezahlt_am
      line += WithMark(satz.ToString(), decimal) + ";";
      line += ";";  // USt-IdNr.Kunde
      line += Quoted(Left(z.Adressnummer, 15)) + ";";
      line += ";;;;";  // KOST1, KOST2, KOSTmenge, Kurs
      // The line ends with this field and, unlike the header, gets no closing semicolon.
      line += SkontoBetrag(brutto, rabatt, decimal);
      lines.push_back(std::move(line));
    }
    mwst.Close();
  }
  return lines;
}

void TDMReJournal::ExportBuchungen(const std::string& path, char decimal) {
  std::string content;
  for (const auto& line : BuchungsZeilen(decimal)) {
    // the texts come from the cp1252 database; anything else becomes "?"
    for (std::size_t pos = 0; pos < line.size();) {
      const TUtf8Char c = DecodeUtf8(line, pos);
      const int b = c.valid ? CodePointToCp1252(c.value) : -1;
      // Converted one character at a time, so a character of several bytes that cp1252 lacks
      // becomes one "?".
      content += b < 0 ? '?' : char(b);
      pos += c.length;
    }
    content += "\r\n";
  }
  // Writing starts only when all lines are built. WriteExportFile empties an existing file on
  // opening, so an error while reading the database must come before it.
  WriteExportFile(path, content);
}

void TDMReJournal::CloseJournal(bool commit) {
  offen_ = false;
  // A transaction set from outside is left to its owner, whatever commit says. The loaded rows
  // stay in zeilen_; only the open mark is cleared.
  if (list_ || !ibt_.Active()) return;
  if (commit)
    ibt_.Commit();
  else
    ibt_.Rollback();
}

}  // namespace kelmoria
