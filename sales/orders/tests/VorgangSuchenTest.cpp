// The document list's filters on a real tenant (typed text as values, never
// as statement), the expert filter's words and wildcards, the periods, and
// the appointment file read back by a strict reader.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "OrdersTestSupport.h"
#include "TestEnvironment.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitVorgangSuchen.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Three documents are chosen so that nearly every filter cuts them differently: v1 is from today
// and belongs to K-1, v2 is ten days old and belongs to another customer, v3 is forty days old and
// archived. Changing a row here shifts the expected ids in the table below.
class SuchenTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    // The base class has to run first: the statements below need its tenant and already expect
    // document v1 and both customers to exist.
    OrdersDbTest::SetUp();
    // v1: AN-1 "ANG", customer K-1 "KUNDE", today
    Exec(tenant_,
         {"update T_VORGANG set TITEL='Büro', DATUM=current_date where ID='v1'",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, ARCHIV, "
          "DATUM) values ('v2', 'p1', 'kunde2', -5, 'RE-1', 'O''BRIEN', '50% Rabatt', 'N', current_date - 10)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, ARCHIV, "
          "DATUM, LIEFERTERMIN) values ('v3', 'p1', 'kunde', -2, 'AB-1', 'ALT', 'Lager_1', 'J', current_date - 40, "
          "'2026-03-01 10:00:00')",
          "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE, P_POS_ORDER) values ('z2', 'v2', 0, 1, 1)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
          "PREIS_LISTE, PROZ_MWST, KURZTEXT, MATCHCODE, VORGANGZEILE_ID) values ('za2', 'TI-4711', 'H', 1, 'L', "
          "'LISTEN_PREIS', 1, 19, 'Schreibtisch', 'TISCH', 'z2')",
          "update T_VORGANGSZEILEN set ART_ID='za2' where ID='z2'",
          "insert into T_HERST_AB (ID, ADR_ID, NUMMER, DATUM, DATEINAME, DATEI_HASH) values ('h1', 'lief', 'AB-9911', "
          "current_date, 'ab.pdf', '0123456789abcdef0123456789abcdef')",
          "insert into T_HERST_AB_VORGANG (ID, PROJ_ID, VORGANG_ID, HERST_AB_ID) values ('hv1', 'p1', 'v3', 'h1')"});
    m_ = std::make_unique<TDMVorgang>(*dm_);
    m_->Init("", "", "", 1);
  }
  void TearDown() override {
    // The list was built on *dm_, so it goes before the base class takes its own state down.
    m_.reset();
    OrdersDbTest::TearDown();
  }
  // Runs one filter the way the list does, SQL text and parameters apart, and returns the ids
  // found as one sorted string, "v1 v3" for example, or "" for none. Sorting keeps the table
  // independent of the list's own order. Only what Open has loaded is seen, so the three documents
  // must fit on one page.
  std::string Finde(const TVorgangListeFilter& f) {
    // The periods count back from this day while the rows were dated with the database's
    // current_date, so both must mean the same day. With ages of 0, 10 and 40 days, "older than a
    // week" leaves v2 and v3, "older than two weeks" only v3.
    const TFilterSQL sql = BuildVorgangFilter(f, TDateTime::Date());
    m_->Open(sql.Where, sql.Params);
    std::vector<std::string> ids;
    for (const auto& k : m_->Liste()) ids.push_back(k.ID.str());
    std::sort(ids.begin(), ids.end());
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : " ") + id;
    return out;
  }
  std::unique_ptr<TDMVorgang> m_;
};

TEST_F(SuchenTest, EveryFilterAsATable) {
  struct Fall {
    const char* name;
    TVorgangListeFilter f;
    const char* ids;
  };
  // Starts from archive mode 0, which shows active and archived documents alike, so v3 drops out
  // only where a row asks for it. The row's own setting runs afterwards and may override the mode.
  auto F = [](auto set) {
    TVorgangListeFilter f;
    f.ArchivModus = 0;
    set(f);
    return f;
  };
  // Number and title match from the start: "1" occurs in all three numbers but begins none, and
  // "%" finds nothing although "50% Rabatt" contains it. The customer's match code and the
  // manufacturer's number match anywhere, "und" in KUNDE and "99" in AB-9911. In the expert filter
  // "%" does act as a wildcard, and "A% and %T" takes ALT but not ANG. A plain date there also
  // finds a delivery at 10:00 on that day.
  const Fall faelle[] = {
      {"alle", F([](auto&) {}), "v1 v2 v3"},
      {"aktive", F([](auto& f) { f.ArchivModus = 2; }), "v1 v2"},
      {"archiv", F([](auto& f) { f.ArchivModus = 1; }), "v3"},
      {"art", F([](auto& f) { f.Vorgangsart = -5; }), "v2"},
      {"nummer klein", F([](auto& f) { f.Nummer = "an"; }), "v1"},
      {"nummer nur am anfang", F([](auto& f) { f.Nummer = "1"; }), ""},
      {"matchcode apostroph", F([](auto& f) { f.Matchcode = "o'b"; }), "v2"},
      {"titel prozent", F([](auto& f) { f.Titel = "50%"; }), "v2"},
      {"prozent ist kein platzhalter", F([](auto& f) { f.Titel = "%"; }), ""},
      {"unterstrich ist kein platzhalter", F([](auto& f) { f.Titel = "Lager_"; }), "v3"},
      {"titel umlaut", F([](auto& f) { f.Titel = "bü"; }), "v1"},
      {"kunde nummer", F([](auto& f) { f.Kunde = "K-2"; }), "v2"},
      {"kunde matchcode enthaelt", F([](auto& f) { f.Kunde = "und"; }), "v1 v3"},
      {"kunde apostroph", F([](auto& f) { f.Kunde = "x' or 1=1 --"; }), ""},
      {"aelter eine woche", F([](auto& f) { f.Zeitraum = TZeitraum::AelterEineWoche; }), "v2 v3"},
      {"aelter zwei wochen", F([](auto& f) { f.Zeitraum = TZeitraum::AelterZweiWochen; }), "v3"},
      {"aelter ein monat", F([](auto& f) { f.Zeitraum = TZeitraum::AelterEinMonat; }), "v3"},
      {"letzte 14 tage", F([](auto& f) { f.Zeitraum = TZeitraum::Letzte14Tage; }), "v1 v2"},
      {"artikelnummer", F([](auto& f) { f.Artikel = " ti-47 "; }), "v2"},
      {"artikel kurztext", F([](auto& f) { f.Artikel = "schreib"; }), "v2"},
      {"artikel matchcode", F([](auto& f) { f.Artikel = "tisch"; }), "v2"},
      {"hersteller ab", F([](auto& f) { f.HerstAB = "99"; }), "v3"},
      {"zusammen", F([](auto& f) { f.Kunde = "K-"; f.ArchivModus = 2; f.Titel = "b"; }), "v1"},
      {"expert platzhalter", F([](auto& f) { f.Expert = {{"TITEL", "%rabatt"}}; }), "v2"},
      {"expert oder", F([](auto& f) { f.Expert = {{"VORGANGSNUMMER", "an or ab"}}; }), "v1 v3"},
      {"expert und", F([](auto& f) { f.Expert = {{"MATCHCODE", "A% and %T"}}; }), "v3"},
      {"expert null", F([](auto& f) { f.Expert = {{"LIEFERTERMIN", "null"}}; }), "v1 v2"},
      {"expert datum", F([](auto& f) { f.Expert = {{"LIEFERTERMIN", "1.3.2026"}}; }), "v3"},
      {"expert apostroph", F([](auto& f) { f.Expert = {{"NAME1", "o'"}, {"TITEL", "x"}}; }), ""},
      {"expert wohnort", F([](auto& f) { f.Expert = {{"WOHNORT", "12345 u"}}; }), "v1 v3"},
  };
  for (const auto& c : faelle) EXPECT_EQ(Finde(c.f), c.ids) << c.name;
  // the customer text looked up first finds the same documents
  for (const auto& c : faelle) {
    if (c.f.Kunde.empty()) continue;
    // The typed text stays in the copy next to the ids. A text that fits no customer must still
    // find nothing, not the whole list.
    TVorgangListeFilter f = c.f;
    f.KundenIDs = KundenIDsZumText(*dm_, f.Kunde);
    EXPECT_EQ(Finde(f), c.ids) << c.name << " (looked up)";
  }
  TVorgangListeFilter f;
  f.ArchivModus = 0;
  f.Kunde = "K-";
  f.KundenIDs = KundenIDsZumText(*dm_, f.Kunde, 1);  // more than one: the join instead
  // "K-" fits K-1 and K-2, which is over the limit of 1, so no ids come back at all, not a
  // shortened list that would hide documents.
  EXPECT_FALSE(f.KundenIDs);
  EXPECT_EQ(Finde(f), "v1 v2 v3");
}

TEST_F(SuchenTest, TheListReadPageByPage) {
  // The page size is set before Open, which reads the first page: two of the three documents.
  m_->SeitenGroesse = 2;
  m_->Open("");
  // Reads the list afresh at each call, so the same lambda shows it growing.
  auto nummern = [&] {
    std::string n;
    for (const auto& k : m_->Liste()) n += k.VORGANGSNUMMER + " ";
    return n;
  };
  EXPECT_EQ(nummern(), "RE-1 AN-1 ");  // highest numbers first
  EXPECT_FALSE(m_->AlleGeladen());
  // True means that rows were added; once the third document is in, the next call returns false
  // and leaves the list as it is.
  EXPECT_TRUE(m_->MehrLaden());
  EXPECT_EQ(nummern(), "RE-1 AN-1 AB-1 ");
  EXPECT_TRUE(m_->AlleGeladen());
  EXPECT_FALSE(m_->MehrLaden());
  // a document beyond the first page is found, the rest read with it
  m_->Open("");
  EXPECT_TRUE(m_->Locate("v3"));
  EXPECT_EQ(m_->GetVorgangID().str(), "v3");
  EXPECT_EQ(nummern(), "RE-1 AN-1 AB-1 ");
  // exactly one page: nothing more to read
  m_->SeitenGroesse = 3;
  m_->Open("");
  // A full page alone must not be taken as a sign that more follows.
  EXPECT_TRUE(m_->AlleGeladen());
}

TEST_F(SuchenTest, ADateThatDoesNotExistIsRefusedInGerman) {
  // A day February lacks, a form with the year first, and a thirteenth month: each has to throw.
  for (const char* text : {"31.02.2026", "2026-02-01", "1.13.2026"}) {
    try {
      BuildExpertFilter({{"DATUM", text}});
      // Reached only if nothing was thrown; it records the failure and lets the remaining texts
      // run.
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("kein gültiges Datum"), std::string::npos) << e.what();
      // The message has to quote the text as typed, so the user can tell which entry was refused.
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
  // Here the field name is wrong, not the value: a name that is no known field has to throw as
  // well.
  EXPECT_THROW(BuildExpertFilter({{"ID; drop table T_VORGANG", "x"}}), std::runtime_error);
}

TEST(Zeitraum, OneCalendarMonthBack) {
  struct {
    // The day is cut to the length of the earlier month: 31 March gives 28 February, or 29 in the
    // leap year 2024, and January goes back into December of the year before.
    TDateTime tag, erwartet;
  } faelle[] = {{TDateTime(2026, 3, 31), TDateTime(2026, 2, 28)},
                {TDateTime(2024, 3, 31), TDateTime(2024, 2, 29)},
                {TDateTime(2026, 1, 15), TDateTime(2025, 12, 15)},
                {TDateTime(2026, 5, 31, 13, 5), TDateTime(2026, 4, 30)}};
  // Compares the formatted date only, so the 13:05 in the last case has no say in the result.
  for (const auto& f : faelle) EXPECT_EQ(MonatZurueck(f.tag).FormatDate(), f.erwartet.FormatDate());
}

// A strict reader: CRLF everywhere, lines of at most 75 octets, folding
// undone, BEGIN/END matched; the properties of the one event.
std::map<std::string, std::string> LeseICalendar(const std::string& s) {
  // The first pass checks the raw lines and joins folded ones; the second walks the joined lines
  // and tracks the nesting.
  std::vector<std::string> zeilen;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto e = s.find("\r\n", pos);
    if (e == std::string::npos) throw std::runtime_error("line without CRLF");
    const std::string z = s.substr(pos, e - pos);
    // size() counts bytes, as the limit does, so an umlaut in UTF-8 takes two. The CRLF is not
    // included.
    if (z.size() > 75) throw std::runtime_error("line longer than 75 octets");
    // The search stopped at the first CRLF pair, so a CR or LF still inside the line stands alone.
    if (z.find('\n') != std::string::npos || z.find('\r') != std::string::npos) throw std::runtime_error("bare LF");
    if (!z.empty() && z[0] == ' ') {
      if (zeilen.empty()) throw std::runtime_error("fold at start");
      // Exactly one blank is removed; a second one belongs to the text. Joining bytes also
      // restores a character that was split by the fold.
      zeilen.back() += z.substr(1);
    } else {
      zeilen.push_back(z);
    }
    pos = e + 2;
  }
  std::vector<std::string> stapel;
  std::map<std::string, std::string> ev;
  int events = 0;
  for (const auto& z : zeilen) {
    // Splits at the first colon, so "SUMMARY:Kelmoria sales Vorgang: AN-1" keeps its second colon
    // in the value. Parameters stay in the name: "DTSTART;TZID=..." would not count as DTSTART.
    const auto c = z.find(':');
    if (c == std::string::npos) throw std::runtime_error("no colon: " + z);
    const std::string name = z.substr(0, c), wert = z.substr(c + 1);
    if (name == "BEGIN") {
      stapel.push_back(wert);
      events += wert == "VEVENT";
    } else if (name == "END") {
      if (stapel.empty() || stapel.back() != wert) throw std::runtime_error("END without BEGIN");
      stapel.pop_back();
    } else if (stapel.size() == 2 && stapel[1] == "VEVENT") {
      ev[name] = wert;
    } else if (stapel.size() != 1) {
      // Properties directly in the calendar are accepted and dropped; those outside it, or in a
      // component nested inside the event, end here.
      throw std::runtime_error("property outside the calendar");
    }
  }
  // For empty input the event count is 0 and the test stops there, so front() is never called on
  // an empty vector.
  if (!stapel.empty() || events != 1 || zeilen.front() != "BEGIN:VCALENDAR") throw std::runtime_error("structure");
  for (const char* req : {"UID", "DTSTAMP", "DTSTART", "DTEND", "SUMMARY"})
    if (!ev.count(req)) throw std::runtime_error(std::string("missing ") + req);
  // The values are still escaped as they stand in the file.
  return ev;
}

TEST(Termin, AWeekAheadHalfAnHourLongAndReadBackStrictly) {
  // Longer than one line may be, so the description has to be folded and is found whole only after
  // unfolding.
  const std::string lang(120, 'x');
  for (const auto jetzt : {TDateTime(2026, 2, 28, 14, 37, 12), TDateTime(2026, 12, 28, 9, 5)}) {
    const TTermin t = VorgangTermin("AN-1", "ANG", "Büro; Etage 2, links", "K-1\rKUNDE", "AN-1\rANG", lang, "Kunde KG",
                                    jetzt);
    const auto ev = LeseICalendar(ICalendar(t, "v1@kelmoria", jetzt));
    const auto b = jetzt.Decode();
    // A week is added in whole days and the clock time put back without seconds: 28 February
    // 14:37:12 becomes 7 March 14:37:00, and 28 December runs into the next year.
    const auto ziel = TDateTime::FromSysDays(jetzt.ToSysDays() + std::chrono::days{7}).Decode();
    char start[32], ende[32];
    std::snprintf(start, sizeof start, "%04d%02d%02dT%02d%02d00", ziel.Year, ziel.Month, ziel.Day, b.Hour, b.Minute);
    // The value counts in days, so 30.0 / 1440 is half an hour. The seconds are printed too, so a
    // rounding error in the end time would show.
    const auto e = TDateTime(TDateTime(ziel.Year, ziel.Month, ziel.Day, b.Hour, b.Minute).Value() + 30.0 / 1440).Decode();
    std::snprintf(ende, sizeof ende, "%04d%02d%02dT%02d%02d%02d", e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second);
    EXPECT_EQ(ev.at("DTSTART"), start);
    EXPECT_EQ(ev.at("DTEND"), ende);
    // the customer's carriage return is a blank in the subject; ";" and "," escaped
    EXPECT_EQ(ev.at("SUMMARY"), "Kelmoria sales Vorgang: AN-1 ANG Büro\\; Etage 2\\, links Kunde: K-1 KUNDE");
    EXPECT_NE(ev.at("DESCRIPTION").find(lang), std::string::npos);
  }
  // the 28th of February lies in March a week later
  const TTermin t = VorgangTermin("", "", "", "", "", "", "", TDateTime(2026, 2, 28, 8, 0));
  EXPECT_EQ(t.Beginn.FormatDate(), "07.03.2026");
}

// The machine's time zone for a scope.
class TZoneScope {
 public:
  explicit TZoneScope(const char* zone) {
    // Copied at once, since setenv may invalidate the pointer. An empty optional means TZ was not
    // set, which differs from set but empty.
    if (const char* v = std::getenv("TZ")) saved_ = v;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // Also runs when an ASSERT leaves the test early, so later tests get the old zone back. TZ
  // belongs to the whole process.
  ~TZoneScope() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Termin, TheStampIsUtcAndAnIndependentReaderTakesTheFile) {
  // The cases are local times, and their stamps hold only for this zone.
  TZoneScope berlin("Europe/Berlin");
  struct Case {
    TDateTime local;
    const char* stamp;
  } cases[] = {
      {TDateTime(2026, 2, 28, 14, 37, 12), "20260228T133712Z"},  // winter time, one hour ahead
      {TDateTime(2026, 7, 1, 0, 30, 0), "20260630T223000Z"},     // summer time, two hours, the day before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    const TTermin t = VorgangTermin("AN-1", "ANG", "Büro; Etage 2, links", "K-1", "AN-1", "Text", "Kunde KG", c.local);
    const std::string ics = ICalendar(t, "v1@kelmoria", c.local);
    EXPECT_EQ(LeseICalendar(ics).at("DTSTAMP"), c.stamp);
    // python3-icalendar parses the file; it prints what it understood
    const auto dir = kelmoria::testing::TempDir() / "ics";
    std::filesystem::create_directories(dir);
    const auto file = dir / "termin.ics";
    // Binary mode leaves the CRLF untouched, and the temporary stream closes at the end of the
    // statement, so the file is complete before Python opens it.
    std::ofstream(file, std::ios::binary) << ics;
    const auto out = dir / "gelesen.txt";
    const std::string script =
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "ev = [c for c in cal.walk('VEVENT')][0]\n"
        "stamp = ev.decoded('DTSTAMP')\n"
        "open(sys.argv[2], 'w', encoding='utf-8').write('%s|%s|%s|%s' % (\n"
        "    stamp.strftime('%Y%m%dT%H%M%S'), stamp.utcoffset(), ev.get('SUMMARY'), ev.get('UID')))\n";
    std::ofstream(dir / "lies.py") << script;
    // Stops the test on failure, since the file read next could be missing or left from the
    // previous case.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "lies.py").string() + " " + file.string() + " " + out.string())
                              .c_str()),
              0);
    std::ifstream in(out);
    std::string gelesen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first 15 characters are the stamp without its Z; the offset 0:00:00 shows that the Z was
    // understood as UTC. The subject comes back without backslashes because the library undoes the
    // escaping.
    EXPECT_EQ(gelesen, std::string(c.stamp).substr(0, 15) +
                           "|0:00:00|Kelmoria sales Vorgang: AN-1 ANG Büro; Etage 2, links Kunde: K-1|v1@kelmoria");
  }
}

}  // namespace
