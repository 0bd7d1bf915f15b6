/*
 * Turns the document list's filter entries into SQL text plus a list of values, and formats an
 * appointment as iCalendar text. KundenIDsZumText can run first to look up the customers;
 * BuildVorgangFilter takes its result, adds an " and ..." piece for each filter in use and appends
 * the output of BuildExpertFilter last. The n-th "?" in Where belongs to the n-th entry of Params,
 * so conditions and values must be appended in the same order. VorgangTermin builds the
 * appointment, and ICalendar then stamps, escapes and folds it line by line. Apart from the
 * customer lookup, nothing here touches the database.
 */
#include "UnitVorgangSuchen.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitDMMain.h"

namespace kelmoria {

namespace {

// Works byte by byte, which is enough for recognising the ASCII words "or", "and" and "null"; the
// cast keeps bytes above 127 from reaching tolower as negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The column of an expert field and whether it holds a date.
struct TSpalte {
  const char* sql;
  bool datum;
};

// Exact, case-sensitive lookup that leaves s untouched when it returns false. The names must match
// those in ExpertFelder, and the aliases v, adr, an and o must exist in the statement the
// condition is added to. WOHNORT begins with the postal code, so a town alone is found with
// "%Ulm".
bool Spalte(const std::string& feld, TSpalte& s) {
  static const struct {
    const char* feld;
    TSpalte spalte;
  } spalten[] = {
      {"VORGANGSNUMMER", {"v.VORGANGSNUMMER", false}}, {"ADRESSNUMMER", {"adr.ADRESSNUMMER", false}},
      {"NAME1", {"an.NAME1", false}},                  {"NAME2", {"an.NAME2", false}},
      {"NAME3", {"an.NAME3", false}},                  {"WOHNORT", {"(o.PLZ || ' ' || o.ORT)", false}},
      {"DATUM", {"v.DATUM", true}},                    {"LIEFERTERMIN", {"cast(v.LIEFERTERMIN as date)", true}},
      {"MATCHCODE", {"v.MATCHCODE", false}},           {"TITEL", {"v.TITEL", false}},
  };
  for (const auto& x : spalten)
    if (feld == x.feld) {
      s = x.spalte;
      return true;
    }
  return false;
}

// "like" pattern of a typed term: "%" stays a wildcard, "_" and "\" are plain.
std::string Muster(const std::string& term) {
  // The closing "%" makes the match a prefix match: "a_b" becomes "A\_B%". The backslash has to
  // agree with the escape clause written in BuildExpertFilter.
  std::string out;
  for (char c : GrossText(term)) {
    if (c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

std::vector<std::string> Woerter(const std::string& s) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) w.push_back(std::move(cur));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // collected.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(std::move(cur));
  return w;
}

}  // namespace

// The way through QString upper-cases whole characters, so "ü" becomes "Ü"; a byte-wise toupper
// would not handle the two bytes of that letter.
std::string GrossText(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

const std::vector<TExpertFeld>& ExpertFelder() {
  static const std::vector<TExpertFeld> felder = {
      {"VORGANGSNUMMER", "Vorgangsnummer"}, {"ADRESSNUMMER", "Kundennummer"}, {"NAME1", "Name 1"},
      {"NAME2", "Name 2"},                  {"NAME3", "Name 3"},             {"WOHNORT", "Wohnort"},
      {"DATUM", "Vorgangsdatum"},           {"LIEFERTERMIN", "Liefertermin"}, {"MATCHCODE", "Matchcode"},
      {"TITEL", "Titel"},
  };
  return felder;
}

// For NAME1 and "Huber or Maier" the result is one bracketed group of two "like" tests with the
// values "HUBER%" and "MAIER%". Fields with blank text are skipped before their name is checked,
// so an unknown field throws only when something was typed for it.
TFilterSQL BuildExpertFilter(const std::vector<TExpertBedingung>& bedingungen) {
  TFilterSQL r;
  for (const auto& b : bedingungen) {
    if (blanks::Trim(b.Text).empty()) continue;
    TSpalte s{};
    if (!Spalte(b.Feld, s)) throw std::runtime_error(_("Unbekanntes Suchfeld: ") + b.Feld);
    // terms joined by "or" / "and"; two terms without a word between are "or"
    std::string teil;
    std::string verbindung;
    for (const auto& w : Woerter(b.Text)) {
      const std::string lw = Lower(w);
      if (lw == "or" || lw == "and") {
        verbindung = lw;
        continue;
      }
      std::string bed;
      // Tested before the date branch, so that "null" also works for date fields instead of
      // failing in ParseDate. It adds no "?" and therefore no value.
      if (lw == "null") {
        bed = std::string(s.sql) + " is null";
      } else if (s.datum) {
        TDateTime d;
        try {
          d = TDateTime::ParseDate(w);
        } catch (const std::exception&) {
          std::string t = _("\"%s\" ist kein gültiges Datum. Bitte geben Sie das Datum als TT.MM.JJJJ ein.");
          // The translated message must keep its "%s": without it find returns npos and replace
          // throws std::out_of_range instead of the intended message.
          t.replace(t.find("%s"), 2, w);
          throw std::runtime_error(t);
        }
        bed = std::string(s.sql) + " = ?";
        r.Params.emplace_back(d);
      } else {
        bed = "upper(" + std::string(s.sql) + ") like ? escape '\\'";
        r.Params.emplace_back(Muster(w));
      }
      // The terms are joined flat, so SQL precedence applies: "a and b or c" means (a and b) or c.
      // A joining word before the first term or after the last has no effect.
      if (!teil.empty()) teil += verbindung == "and" ? " and " : " or ";
      teil += bed;
      verbindung.clear();
    }
    if (!teil.empty()) r.Where += " and (" + teil + ")";
  }
  return r;
}

// An unset result and an empty list mean different things to BuildVorgangFilter: unset makes it
// compare the address columns itself, while an empty list means that no customer matches and the
// list stays empty. The two conditions here must stay the same as in its own address comparison,
// or the result would depend on the number of matches.
std::optional<std::vector<std::string>> KundenIDsZumText(TDMMain& dm, const std::string& text, std::size_t max) {
  const std::string t = blanks::Trim(text);
  if (t.empty()) return std::nullopt;
  std::vector<std::string> ids;
  db::TTransaction tr(&dm.IBDatabase1);
  tr.Start();
  {
    db::TStatement st(&tr, "select ID from T_ADR where ADRESSNUMMER containing ? or MATCHCODE containing ?");
    st.Param(0).SetString(t);
    st.Param(1).SetString(GrossText(t));
    for (bool row = st.Open(); row; row = st.Fetch()) {
      // Reached only when a further row has been fetched, so exactly max matches still come back
      // as a list.
      if (ids.size() == max) {
        tr.Commit();
        return std::nullopt;
      }
      ids.push_back(blanks::TrimRight(st.Field(0).AsString()));
    }
  }
  tr.Commit();
  return ids;
}

TDateTime MonatZurueck(TDateTime tag) {
  using namespace std::chrono;
  const year_month_day ymd{tag.ToSysDays()};
  year_month_day z = ymd - months{1};
  // Subtracting a month keeps the day number: 31.03.2023 gives the invalid 31.02.2023, which
  // becomes 28.02.2023. January goes back to December of the previous year.
  if (!z.ok()) z = year_month_day_last{z.year(), month_day_last{z.month()}};
  return TDateTime::FromSysDays(sys_days{z});
}

TFilterSQL BuildVorgangFilter(const TVorgangListeFilter& f, TDateTime heute) {
  TFilterSQL r;
  // Appends a condition together with its values, which keeps "?" and Params in step.
  auto add = [&](const std::string& sql, std::initializer_list<db::TValue> values) {
    r.Where += " and " + sql;
    for (const auto& v : values) r.Params.push_back(v);
  };
  const auto text = [](const std::string& s) { return GrossText(blanks::Trim(s)); };
  // Kinds can be negative, so the test is for 0 and not for greater than 0.
  if (f.Vorgangsart != 0) add("v.VORGANGSART = ?", {db::TValue(f.Vorgangsart)});
  if (!blanks::Trim(f.Nummer).empty()) add("upper(v.VORGANGSNUMMER) starting with ?", {db::TValue(text(f.Nummer))});
  if (!blanks::Trim(f.Matchcode).empty()) add("upper(v.MATCHCODE) starting with ?", {db::TValue(text(f.Matchcode))});
  if (!blanks::Trim(f.Titel).empty()) add("upper(v.TITEL) starting with ?", {db::TValue(text(f.Titel))});
  if (!blanks::Trim(f.Kunde).empty()) {
    if (!f.KundenIDs) {
      add("(adr.ADRESSNUMMER containing ? or adr.MATCHCODE containing ?)",
          {db::TValue(blanks::Trim(f.Kunde)), db::TValue(text(f.Kunde))});
    } else if (f.KundenIDs->empty()) {
      // An "in ()" without entries is not valid SQL, so a condition that is never true stands in
      // for it.
      add("1 = 0", {});
    } else {
      // the customers' own index finds their documents without reading every one
      std::string in;
      for (const auto& id : *f.KundenIDs) {
        in += in.empty() ? "?" : ", ?";
        r.Params.emplace_back(id);
      }
      r.Where += " and v.KUNDEN_ID in (" + in + ")";
    }
  }
  if (f.ArchivModus == 1) add("v.ARCHIV = 'J'", {});
  if (f.ArchivModus == 2) add("v.ARCHIV = 'N'", {});
  // Drops the time of day, so the limits are whole days. With 15.03.2024 as today, older than one
  // week means before 08.03., older than one month before 15.02., and the last 14 days begin with
  // 02.03.
  const TDateTime tag = TDateTime::FromSysDays(heute.ToSysDays());
  const auto minus = [&](int tage) { return TDateTime::FromSysDays(tag.ToSysDays() - std::chrono::days{tage}); };
  switch (f.Zeitraum) {
    case TZeitraum::AelterEineWoche:
      add("v.DATUM < ?", {db::TValue(minus(7))});
      break;
    case TZeitraum::AelterZweiWochen:
      add("v.DATUM < ?", {db::TValue(minus(14))});
      break;
    case TZeitraum::AelterEinMonat:
      add("v.DATUM < ?", {db::TValue(MonatZurueck(tag))});
      break;
    case TZeitraum::Letzte14Tage:
      add("v.DATUM > ?", {db::TValue(minus(14))});
      break;
    case TZeitraum::Alle:
      break;
  }
  if (!blanks::Trim(f.Artikel).empty()) {
    const std::string a = text(f.Artikel);
    add("exists (select 1 from T_VORGANGSZEILEN fz join T_ART fa on fa.VORGANGZEILE_ID = fz.ID where fz.VORGANG_ID = "
        "v.ID and fz.TYP = 0 and (upper(fa.ARTIKELNUMMER_E) containing ? or fa.MATCHCODE containing ? or "
        "upper(fa.KURZTEXT) containing ?))",
        {db::TValue(a), db::TValue(a), db::TValue(a)});
  }
  if (!blanks::Trim(f.HerstAB).empty())
    add("exists (select 1 from T_HERST_AB_VORGANG hv join T_HERST_AB h on h.ID = hv.HERST_AB_ID where hv.VORGANG_ID "
        "= v.ID and upper(h.NUMMER) containing ?)",
        {db::TValue(text(f.HerstAB))});
  const TFilterSQL e = BuildExpertFilter(f.Expert);
  r.Where += e.Where;
  r.Params.insert(r.Params.end(), e.Params.begin(), e.Params.end());
  return r;
}

// ---------------------------------------------------------------- appointment

TTermin VorgangTermin(const std::string& nummer, const std::string& matchcode, const std::string& titel,
                      const std::string& kunde, const std::string& vorgnrMatchcode,
                      const std::string& titelBeschreibung, const std::string& kunde1, TDateTime jetzt) {
  TTermin t;
  std::string k = kunde;
  for (char& c : k)
    if (c == '\r') c = ' ';
  t.Betreff = _("Kelmoria sales Vorgang: ") + nummer + " " + matchcode + " " + titel + " " + _("Kunde: ") + k;
  t.Text = _("Kelmoria sales Vorgang: ") + "\n" + vorgnrMatchcode + "\n" + titelBeschreibung + "\n\n" + _("Kunde: ") +
           "\n" + kunde + "\n" + kunde1;
  const auto p = jetzt.Decode();
  // Adding to the day count carries over month and year ends: 28.12.2024 14:37:25 gives a start on
  // 04.01.2025 at 14:37:00 and an end at 15:07.
  const auto tag = jetzt.ToSysDays() + std::chrono::days{7};
  const std::chrono::year_month_day ymd{tag};
  t.Beginn = TDateTime(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                       static_cast<int>(static_cast<unsigned>(ymd.day())), p.Hour, p.Minute, 0);
  t.Ende = TDateTime(t.Beginn.Value() + 30.0 / (24 * 60));
  return t;
}

namespace {

// Carries no zone mark, so a calendar reads the value as local time: 20250104T143700.
std::string Stamp(TDateTime d) {
  const auto p = d.Decode();
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02dT%02d%02d%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
  return b;
}

// DTSTAMP is always UTC (the form with "Z"); the machine's zone turns the
// local time into it, summer time included.
std::string UtcStamp(TDateTime local) {
  const std::time_t t = local.ToLocalTimeT();
  std::tm utc{};
  gmtime_r(&t, &utc);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%dT%H%M%SZ", &utc);
  return b;
}

// TEXT value escaping; line breaks become "\n".
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Dropping the CR turns a CRLF pair into a single "\n".
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

// A content line folded after 75 octets, never inside a UTF-8 sequence.
std::string Zeile(const std::string& line) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool fortsetzung = (c & 0xC0) == 0x80;
    if (n >= 75 && !fortsetzung) {
      out += "\r\n ";
      // The blank that opens a continuation line counts towards its length, so 160 ASCII
      // characters are split into 75, 74 and 11.
      n = 1;
    }
    out += line[i];
    ++n;
  }
  return out + "\r\n";
}

}  // namespace

// Texts are escaped before Zeile sees them, so the real line breaks in the result are those that
// Zeile writes itself.
std::string ICalendar(const TTermin& t, const std::string& uid, TDateTime erstellt) {
  std::string s;
  for (const std::string& l :
       {std::string("BEGIN:VCALENDAR"), std::string("VERSION:2.0"), std::string("PRODID:-//Kelmoria//sales//DE"),
        std::string("BEGIN:VEVENT"), "UID:" + uid, "DTSTAMP:" + UtcStamp(erstellt), "DTSTART:" + Stamp(t.Beginn),
        "DTEND:" + Stamp(t.Ende), "SUMMARY:" + Escape(t.Betreff), "DESCRIPTION:" + Escape(t.Text),
        std::string("END:VEVENT"), std::string("END:VCALENDAR")})
    s += Zeile(l);
  return s;
}

}  // namespace kelmoria
