#include "UnitNummernmaske.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "UnitBlanks.h"
#include <charconv>
#include <cstdio>

#include "TextCodec.h"
#include "UnitDMMain.h"
#include "Translation.h"

namespace kelmoria {

namespace {

// Positions of the letters of every "|<letter>" in text.
std::vector<size_t> Positions(const std::string& text, char letter) {
  std::vector<size_t> pos;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '|' && text[i + 1] == letter) pos.push_back(i + 1);
  return pos;
}

// Replaces the placeholders at pos (letter positions) by one character
// each (a UTF-8 sequence for the short code), dropping the bars.
template <typename TChars>
std::string Replace(const std::string& text, const std::vector<size_t>& pos, const TChars& chars) {
  std::string out;
  out.reserve(text.size());
  size_t k = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (k < pos.size() && i + 1 == pos[k]) continue;  // the bar
    if (k < pos.size() && i == pos[k]) {
      out += chars[k++];
      continue;
    }
    out += text[i];
  }
  return out;
}

// Fills the occurrences from the last backwards with digits from the last
// backwards, starting again with the last digit after the first.
std::string ExpandBackwards(const std::string& text, char letter, const std::string& digits) {
  auto pos = Positions(text, letter);
  std::string chars(pos.size(), ' ');
  size_t d = digits.size();
  for (size_t k = pos.size(); k-- > 0;) {
    if (d == 0) d = digits.size();
    chars[k] = digits[--d];
  }
  return Replace(text, pos, chars);
}

}  // namespace

namespace {

// The UTF-8 characters of a text, one string each; a byte that starts no
// valid sequence counts as one character.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    const size_t n = DecodeUtf8(text, i).length;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

}  // namespace

void TNummernmaske::SetKuerzel(const std::string& kuerzel) {
  auto chars = Characters(kuerzel);
  if (chars.size() > 4) chars.resize(4);
  kuerzel_.clear();
  for (const auto& c : chars) kuerzel_ += c;
}

std::string TNummernmaske::ExpandDateAndUser(const std::string& mask, TDateTime today) const {
  int y, m, d;
  today.DecodeDate(y, m, d);
  char year[8], month[4];
  std::snprintf(year, sizeof year, "%04d", y);
  std::snprintf(month, sizeof month, "%02d", m);
  std::string s = ExpandBackwards(mask, 'J', year);
  s = ExpandBackwards(s, 'M', month);
  auto pos = Positions(s, 'K');
  const auto code = Characters(kuerzel_);
  std::vector<std::string> chars;
  for (size_t k = 0; k < pos.size(); ++k) chars.push_back(k < code.size() ? code[k] : std::string("-"));
  return Replace(s, pos, chars);
}

std::string TNummernmaske::GetLikeMask(const std::string& mask, TDateTime today) const {
  std::string s = ExpandDateAndUser(mask, today);
  auto pos = Positions(s, 'X');
  return Replace(s, pos, std::string(pos.size(), '_'));
}

std::string LikePrefix(const std::string& pattern) { return pattern.substr(0, pattern.find_first_of("_%")); }

std::string TNummernmaske::GetNextNumber(const std::string& mask, const std::string& highest, TDateTime today) const {
  std::string e = ExpandDateAndUser(mask, today);
  auto pos = Positions(e, 'X');
  const size_t n = pos.size();
  if (n == 0) return e;
  // Places of the counter in the finished number: each earlier pair is one character shorter.
  std::string old;
  for (size_t k = 0; k < n; ++k) {
    size_t place = pos[k] - 1 - k;
    if (place < highest.size() && highest[place] >= '0' && highest[place] <= '9') old += highest[place];
  }
  std::string counter;
  if (old.size() == n) {
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(old.data(), old.data() + old.size(), v);
    std::int64_t next = (ec == std::errc() && p == old.data() + old.size()) ? std::int64_t(v) + 1 : 1;
    counter = std::to_string(next);
    if (counter.size() > n || next > INT32_MAX)
      throw ENummernmaske(
          WithArgs(_("Der Nummernkreis \"%1\" ist erschöpft: die Nummer nach \"%2\" hat keinen Platz in der Maske."),
                   {mask, highest}));
    counter.insert(0, n - counter.size(), '0');
  } else {
    counter = std::string(n - 1, '0') + "1";
  }
  return Replace(e, pos, counter);
}

// ---- draws

namespace {

struct TDraw {
  db::TStatement TDMMain::*maskStmt;
  db::TStatement TDMMain::*numberStmt;
  const char* maskSql;    // first row's first column: the mask
  const char* numberSql;  // :MASKE, optionally :SEL; descending
};

// The fixed start of the pattern bounds the scan of the descending index
// (a LIKE parameter alone cannot); the highest match is then the first row
// read. Ordering by the selecting column as well lets the index of both
// columns serve the order; it is fixed by the condition.
const TDraw kAdresse{&TDMMain::IBSQLGetAdressMaske, &TDMMain::IBSQLGetAdressNummer,
                     "select ADR_NR_MASKE from T_ADR_NR_MASKE where ADR_TYP=:SEL",
                     "select first 1 ADRESSNUMMER from T_ADR where ADR_TYP=:SEL and ADRESSNUMMER starting with :PREFIX "
                     "and ADRESSNUMMER like :MASKE order by ADR_TYP desc, ADRESSNUMMER desc"};
const TDraw kVorgang{&TDMMain::IBSQLGetVorgangMaske, &TDMMain::IBSQLGetVorgangNummer,
                     "select VORGANG_NR_MASKE from T_VORGANG_NR_MASKE where VORGANGSART=:SEL",
                     "select first 1 VORGANGSNUMMER from T_VORGANG where VORGANGSART=:SEL and VORGANGSNUMMER starting "
                     "with :PREFIX and VORGANGSNUMMER like :MASKE order by VORGANGSART desc, VORGANGSNUMMER desc"};
const TDraw kProjekt{&TDMMain::IBSQLGetProjektMaske, &TDMMain::IBSQLGetProjektNummer,
                     "select first 1 PROJ_NR_MASKE from T_PROJ_NR_MASKE",
                     "select first 1 PROJ_IDENT from T_PROJ where PROJ_IDENT starting with :PREFIX and PROJ_IDENT like "
                     ":MASKE order by PROJ_IDENT desc"};
const TDraw kArtikel{&TDMMain::IBSQLGetArtikelMaske, &TDMMain::IBSQLGetArtikelNummer,
                     "select first 1 ART_NR_MASKE from T_ART_NR_MASKE",
                     "select first 1 ARTIKELNUMMER_E from T_ART where ARTIKELTYP in (1, 2) and ARTIKELNUMMER_E starting "
                     "with :PREFIX and ARTIKELNUMMER_E like :MASKE order by ARTIKELNUMMER_E desc"};
const TDraw kBestellung{&TDMMain::IBSQLGetBLMaske, &TDMMain::IBSQLGetBLNummer,
                        "select first 1 BL_NR_MASKE from T_BL_NR_MASKE",
                        "select first 1 BESTELLNUMMER from T_BL where BESTELLNUMMER starting with :PREFIX and "
                        "BESTELLNUMMER like :MASKE order by BESTELLNUMMER desc"};

using blanks::TrimRight;

// The component bound to transaction, with its text set once; a rebind
// on the same attachment keeps it prepared.
db::TStatement& Bound(TDMMain& dm, db::TStatement TDMMain::*member, const char* sql, db::TTransaction* transaction) {
  db::TStatement& s = dm.*member;
  if (s.SQL().empty()) s.SetSQL(sql);
  s.SetTransaction(transaction);
  return s;
}

// Steps 1 and 3 to 7 of a draw, all in transaction; the statements stay bound to it.
// A refused number of the same pattern counts as stored: the draw moves past
// it even while the store holding it is not committed yet.
std::string Draw(TDMMain& dm, const TDraw& d, db::TTransaction* transaction, const int* sel,
                 const std::string& refused = {}) {
  TNummernmaske mask;
  mask.SetKuerzel(dm.GetBenutzerKuerzel(transaction));
  db::TStatement& maskSql = Bound(dm, d.maskStmt, d.maskSql, transaction);
  db::TStatement& numberSql = Bound(dm, d.numberStmt, d.numberSql, transaction);
  std::string m;
  try {
    if (sel) maskSql.Param("SEL").SetInt32(*sel);
    m = maskSql.Open() ? TrimRight(maskSql.Field(0).AsString()) : std::string();
    maskSql.Close();
    if (sel) numberSql.Param("SEL").SetInt32(*sel);
    const std::string pattern = mask.GetLikeMask(m);
    numberSql.Param("PREFIX").SetString(LikePrefix(pattern));
    numberSql.Param("MASKE").SetString(pattern);
    std::string highest = numberSql.Open() ? TrimRight(numberSql.Field(0).AsString()) : std::string();
    numberSql.Close();
    const std::string prefix = LikePrefix(pattern);
    if (!refused.empty() && refused.compare(0, prefix.size(), prefix) == 0 && refused > highest) highest = refused;
    return mask.GetNextNumber(m, highest);
  } catch (...) {
    maskSql.Close();
    numberSql.Close();
    throw;
  }
}

// Runs work; an active IBTransaction1 is committed afterwards, also after a failure.
template <typename F>
std::string CommitAfter(TDMMain& dm, F&& work) {
  std::string result;
  try {
    result = work();
  } catch (...) {
    if (dm.IBTransaction1.Active()) dm.IBTransaction1.Commit();
    throw;
  }
  if (dm.IBTransaction1.Active()) dm.IBTransaction1.Commit();
  return result;
}

std::string DrawInService(TDMMain& dm, const TDraw& d, const int* sel, const std::string& refused = {}) {
  return CommitAfter(dm, [&] {
    TDMMain::StartTransaction(&dm.IBTransaction1);
    return Draw(dm, d, &dm.IBTransaction1, sel, refused);
  });
}

}  // namespace

std::string GetNextAdressnummer(TDMMain& dm, TAdresstyp typ, db::TTransaction* transaction) {
  return GetNextAdressnummerNach(dm, typ, {}, transaction);
}

std::string GetNextAdressnummerNach(TDMMain& dm, TAdresstyp typ, const std::string& refused,
                                    db::TTransaction* transaction) {
  int sel = typ;
  struct TBindBack {
    TDMMain& dm;
    ~TBindBack() {
      dm.IBSQLGetAdressMaske.SetTransaction(&dm.IBTransaction1);
      dm.IBSQLGetAdressNummer.SetTransaction(&dm.IBTransaction1);
    }
  } bindBack{dm};
  return CommitAfter(dm, [&] {
    db::TTransaction* t = transaction;
    if (!t) {
      t = &dm.IBTransaction1;
      TDMMain::StartTransaction(t);
    }
    return Draw(dm, kAdresse, t, &sel, refused);
  });
}

std::string GetNextVorgangsnummer(TDMMain& dm, int vorgangsart) { return DrawInService(dm, kVorgang, &vorgangsart); }
std::string GetNextVorgangsnummerNach(TDMMain& dm, int vorgangsart, const std::string& refused) {
  return DrawInService(dm, kVorgang, &vorgangsart, refused);
}

std::string GetNextVorgangsnummerInTransaction(TDMMain& dm, int vorgangsart, db::TTransaction* transaction) {
  if (!transaction || !transaction->Active())
    throw db::EDatabaseError("Die Transaktion für die Vorgangsnummer ist nicht gestartet.");
  return Draw(dm, kVorgang, transaction, &vorgangsart);
}

std::string GetNextProjektnummer(TDMMain& dm) { return DrawInService(dm, kProjekt, nullptr); }
std::string GetNextArtikelnummer(TDMMain& dm) { return DrawInService(dm, kArtikel, nullptr); }
std::string GetNextBestellnummer(TDMMain& dm) { return DrawInService(dm, kBestellung, nullptr); }

// ---- the services of the main data module
std::string TDMMain::GetNextAdressnummer(TAdresstyp typ, db::TTransaction* t) {
  return kelmoria::GetNextAdressnummer(*this, typ, t);
}
std::string TDMMain::GetNextVorgangsnummer(int art) { return kelmoria::GetNextVorgangsnummer(*this, art); }
std::string TDMMain::GetNextVorgangsnummerInTransaction(int art, db::TTransaction* t) {
  return kelmoria::GetNextVorgangsnummerInTransaction(*this, art, t);
}
std::string TDMMain::GetNextProjektnummer() { return kelmoria::GetNextProjektnummer(*this); }
std::string TDMMain::GetNextArtikelnummer() { return kelmoria::GetNextArtikelnummer(*this); }
std::string TDMMain::GetNextBestellnummer() { return kelmoria::GetNextBestellnummer(*this); }

TNummernSperre::TNummernSperre(TDMMain& dm)
    : transaction_(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, true, 5, false}) {}

TNummernSperre::~TNummernSperre() {
  try {
    Freigeben();
  } catch (...) {
  }
}

bool TNummernSperre::Adressnummern(TAdresstyp typ) {
  return Sperren("update T_ADR_NR_MASKE set ADR_TYP=ADR_TYP where ADR_TYP=:SEL", typ);
}

bool TNummernSperre::Vorgangsnummern(int vorgangsart) {
  return Sperren("update T_VORGANG_NR_MASKE set VORGANGSART=VORGANGSART where VORGANGSART=:SEL", vorgangsart);
}

bool TNummernSperre::Sperren(const char* sql, int sel) {
  if (transaction_.Active()) return true;
  transaction_.Start();
  try {
    db::TStatement st(&transaction_, sql);
    st.Param("SEL").SetInt32(sel);
    st.Execute();
    return true;
  } catch (const db::EDatabaseError&) {
    // held too long elsewhere (or no mask row to lock): the retries remain
    transaction_.Rollback();
    return false;
  }
}

void TNummernSperre::Freigeben() {
  if (transaction_.Active()) transaction_.Rollback();
}

bool IsDuplicateNumberError(const db::EDatabaseError& e) {
  if (e.GdsCode() == db::gds::UniqueKey || e.GdsCode() == db::gds::NoDuplicates) return true;
  if (e.GdsCode() != db::gds::UserException) return false;
  return e.KeyName() == "E_DOPPELTE_VORGANGSNUMMER" || e.KeyName() == "E_DOPPELTE_ADR_TYPEN";
}

std::string StoreWithDrawnNumber(const std::function<std::string()>& draw,
                                 const std::function<void(const std::string&)>& store, int attempts) {
  return StoreWithDrawnNumber([&](const std::string&) { return draw(); }, store, attempts);
}

std::string StoreWithDrawnNumber(const std::function<std::string(const std::string& refused)>& draw,
                                 const std::function<void(const std::string&)>& store, int attempts) {
  std::string refused;
  for (int i = 1;; ++i) {
    std::string number = draw(refused);
    try {
      store(number);
      return number;
    } catch (const db::EDatabaseError& e) {
      if (!IsDuplicateNumberError(e) || i >= attempts) throw;
      refused = number;
    }
    // A short pause, growing and of random length: workstations refused on
    // the same number must not all try the next one at the same moment.
    thread_local std::minstd_rand zufall(static_cast<unsigned>(
        std::hash<std::thread::id>()(std::this_thread::get_id()) ^
        static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
    const int grenze = 1 << std::min(i, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + static_cast<int>(zufall() % static_cast<unsigned>(grenze))));
  }
}

}  // namespace kelmoria
