/*
 * Reads an older planner's project file and writes its contents into a document in the database.
 * TqvoDaten unpacks the file into text lines and walks through them, collecting project data,
 * suppliers, line records and notes in memory; TDMImportqvo then writes these. Suppliers come
 * before the lines, because an article's conditions need the supplier's address ID. ImportDatei
 * commits its own transaction and also fills the document's header and planning, while
 * ImportZeilen adds suppliers and lines in the caller's transaction and leaves the commit to the
 * caller. t_ points at the transaction in use, so the writing helpers serve both.
 */
#include "UnitDMImportqvo.h"

#include <QString>

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "BZip2Streams.h"
#include "Streams.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"
#include "filesloadsave.h"
#include "SalesCoreSlots.h"
#include "SharedSlots.h"

namespace kelmoria::qvo {

namespace {

// Number of bytes in front of the compressed part. Load skips them without looking at them and
// refuses a file that is shorter.
constexpr std::size_t kHeader = 256;
// Compared with the whole first line of the unpacked text, not with the bytes of the header.
const char* const kSignatur = "Kelmoria d";

std::string Value(const std::string& Line) {
  std::string v;
  GetValueString(Line, v);
  return v;
}

std::string Short(const std::string& Line, int N) {
  std::string v;
  GetValueShortString(Line, v, N);
  return v;
}

// Strips blanks and tabs at both ends, no other characters; a text of nothing else becomes empty,
// which the strict conversions then refuse.
std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The platform's strict conversions: an unreadable value ends the reading.
int StrictInt(const std::string& Line) {
  const std::string v = Value(Line);
  const std::string t = Trimmed(v);
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  // An empty text skips strtol and leaves end null; the test below therefore has to ask for
  // t.empty() before it looks at *end.
  const long n = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
  // "12x" stops at the x and is refused. 3000000000 is caught by ERANGE where long has 32 bits and
  // by the range test where it has 64; without that test the cast would change the value.
  if (t.empty() || *end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
    throw std::runtime_error(FillText(_("„%s“ ist keine gültige ganze Zahl."), {v}));
  return static_cast<int>(n);
}

// Takes true and false in any case, or a number, where anything but 0 counts as true: "-1" is
// true, "0" is false. An empty or other text throws and so ends the reading.
bool StrictBool(const std::string& Line) {
  const std::string v = Value(Line);
  const std::string t = LegacyLower(Trimmed(v));
  if (t == "true") return true;
  if (t == "false") return false;
  char* end = nullptr;
  const double d = t.empty() ? 0 : std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0') throw std::runtime_error(FillText(_("„%s“ ist kein gültiger Wahrheitswert."), {v}));
  return d != 0;
}

// Unlike StrictInt, the outcome of the conversion is not looked at, so an unreadable price or
// currency factor does not end the reading.
double Float(const std::string& Line) {
  double d = 0;
  LegacyDoubleValue(Value(Line), d);
  return d;
}

// Looks for a lower-case "true" anywhere in the value. Anything else counts as false and does not
// throw, which makes this the lenient counterpart of StrictBool.
bool Flag(const std::string& Line) { return Value(Line).find("true") != std::string::npos; }

// Drops everything that is not a digit and cuts the rest to N: "D-12345" becomes "12345". Letters
// in a foreign postcode are lost this way.
std::string Digits(const std::string& Line, std::size_t N) {
  std::string d;
  for (char c : Value(Line))
    if (c >= '0' && c <= '9') d += c;
  return d.substr(0, N);
}

// Goes through QString so that umlauts are raised too, which a conversion byte by byte would not
// do in UTF-8.
std::string Upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }
std::string Code2(const std::string& Line) {
  // Cut after raising, because raising can lengthen a text (ß becomes SS); the other order could
  // give more than two characters.
  return QString::fromStdString(Value(Line)).toUpper().left(2).toStdString();
}

// N counts QString's UTF-16 units, not bytes, so an umlaut at the limit is not cut into half a
// UTF-8 sequence.
std::string Left(const std::string& s, int N) { return QString::fromStdString(s).left(N).toStdString(); }

std::string Folderless(const std::string& FileName) { return std::filesystem::path(FileName).filename().string(); }

const char* PreisbasisText(int Basis) {
  // other values than the three of the format are read as the list price
  switch (Basis) {
    case 0: return "EK_PREIS";
    case 2: return "ZUSCHLAG_PREIS";
    default: return "LISTEN_PREIS";
  }
}

void Str(db::TStatement& s, const char* Name, const std::string& V) { s.Param(Name).SetString(V); }
// Writes an empty text as NULL, where Str would write an empty string. For references such as
// VORTEXT or ART_ID the difference matters: an empty ID there has to mean no row.
void StrOrNull(db::TStatement& s, const char* Name, const std::string& V) {
  if (V.empty())
    s.Param(Name).SetNull();
  else
    s.Param(Name).SetString(V);
}

// The calculation conditions of an article or a supplier.
template <typename T>
void InsertKondition(db::TTransaction* t, const std::string& ID, const T& k) {
  // T is TArtikel or TLieferant, which name their condition fields alike. The values are
  // percentages as Percent makes them, not the factors of the file.
  db::TStatement s(t, "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_AUFSCHLAG, PROZ_AUFPREIS, PROZ_EK, "
                      "PROZ_VK, PROZ_LIEFER, PROZ_VERTRAGEN, PROZ_MONTAGE) values (:ID, 'L', :BASIS, :AUF, 0, :EK, :VK, "
                      ":LI, :VE, :MO)");
  Str(s, "ID", ID);
  Str(s, "BASIS", PreisbasisText(k.Preisbasis));
  s.Param("AUF").SetDouble(k.ProzListen);
  s.Param("EK").SetDouble(k.ProzEK);
  s.Param("VK").SetDouble(k.ProzVK);
  s.Param("LI").SetDouble(k.ProzAnlieferung);
  s.Param("VE").SetDouble(k.ProzVertragen);
  s.Param("MO").SetDouble(k.ProzMontage);
  s.Execute();
}

// Gives the ID in the first row, or an empty string when there is no row, which callers take as
// "not found". Trailing blanks are removed because fixed-length columns come back padded and would
// not compare equal. The statement is closed again, so a caller can give it new SQL.
std::string FirstID(db::TStatement& s) {
  std::string id;
  if (s.Open()) id = s.Field(0).AsString();
  s.Close();
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

}  // namespace

// ---- reading -----------------------------------------------------------------------------------

void TqvoDaten::Load(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw std::runtime_error(FillText(_("Datei \"%s\" kann nicht geöffnet werden"), {FileName}));
  // Reads the whole file into memory in binary mode; a text mode could alter bytes of the
  // compressed part.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < kHeader) throw EStreamError(_("Stream-Lesefehler"));
  TMemoryStream data;
  data.DataString() = std::move(bytes);
  // The decompression reads from the current position, so the header has to be stepped over first.
  data.SetPosition(static_cast<std::int64_t>(kHeader));
  TMemoryStream text;
  BZDecompressToStream(data, text);
  std::vector<std::string> lines;
  SplitLegacyText(text.DataString(), lines);
  // SetLines checks the signature, so a file of another kind is refused before anything is read
  // out of it.
  SetLines(std::move(lines));
}

void TqvoDaten::SetLines(std::vector<std::string> Lines) {
  lines_ = std::move(Lines);
  // An empty text is refused like a wrong signature. The test for empty comes first, since there
  // would be no first line to compare.
  if (lines_.empty() || lines_[0] != kSignatur)
    throw std::runtime_error(_("Datei kann nicht geladen werden!") + "\r" +
                             _("Diese Datei wurde mit einer älteren Version von Kelmoria erzeugt.") + "\r" +
                             _("Bitte speichern sie die Datei mit der aktuellen Version (4.7) erneut ab."));
}

// The full walk also collects the line records. The short one takes just project data, currency
// and suppliers and leaves records_ as it is.
void TqvoDaten::ReadRecords() { Walk(true); }
void TqvoDaten::ReadProjektdaten() { Walk(false); }

// One pass over the lines. Every Read method gets i by reference and leaves it on the end line of
// its block, so the loop's own step moves on to the line behind it. If the end line is missing, i
// reaches the end of the text and the walk stops.
void TqvoDaten::Walk(bool AllSections) {
  if (AllSections) records_.clear();
  lieferanten_.clear();
  hinweise_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string& l = lines_[i];
    TopLevelKey(l);
    if (l == "data_begin projektdaten") {
      ReadProjekt(i);
    } else if (l == "data_begin einzel_hersteller") {
      ReadLieferant(i);
    } else if (!AllSections) {
      continue;
    } else if (l == "data_begin artikel_eurofos") {
      // The two flags choose the record: the first makes a catalogue article with features and
      // variants, the second reads the maker's code from man_hersteller instead of artikel.he_c.
      ReadArtikel(i, "data_end artikel_eurofos", true, false);
    } else if (l == "data_begin artikel_euroqvo") {
      ReadArtikel(i, "data_end artikel_euroqvo", false, false);
    } else if (l == "data_begin artikel_euroman") {
      ReadArtikel(i, "data_end artikel_euroman", false, true);
    } else if (l == "data_begin zeile_memo") {
      ReadText(i, "data_end zeile_memo", std::make_unique<TVZMemo>());
    } else if (l == "data_begin zeile_titel") {
      ReadText(i, "data_end zeile_titel", std::make_unique<TTitel>());
    } else if (l == "data_begin zeile_zsumme") {
      ReadText(i, "data_end zeile_zsumme", std::make_unique<TSumme>());
    }
  }
}

// Takes the currency and tax keys that stand outside the sections and tells whether the line was
// one of them. InsertArtikel stores these values with every article.
bool TqvoDaten::TopLevelKey(const std::string& l) {
  auto& w = projekt_.Waehrung;
  if (LegacyKeyIs(l, "waehrung.name=")) w.Name = Value(l);
  else if (LegacyKeyIs(l, "waehrung.einheit=")) w.Einheit = Value(l);
  else if (LegacyKeyIs(l, "waehrung.faktor=")) w.Faktor = Float(l);
  else if (LegacyKeyIs(l, "mehrwertsteuer=")) w.Mehrwertsteuer = Float(l);
  else return false;
  return true;
}

// A factor of 0 would make the price zero (-100 %): an unreadable factor is
// taken as 1, and the reading says so.
double TqvoDaten::Percent(const std::string& Line) {
  double f = 0;
  if (!LegacyDoubleValue(Value(Line), f)) {
    hinweise_.push_back(
        FillText(_("Unlesbarer Kalkulationsfaktor \"%s\" wird als 0 Prozent gelesen."), {Trimmed(Line)}));
    return 0;
  }
  // Turns a factor into a surcharge in percent: 1.19 becomes 19, 0.6 becomes -40, and 1 becomes 0.
  return f * 100 - 100;
}

// Lines up to the end line, or to the end of the text when it is missing.
std::string TqvoDaten::TextBlock(std::size_t From, const std::string& EndLine, bool SkipMemoLines) const {
  // Joins the lines with a line feed between them and none at the end. It works on its own index,
  // so the caller has to move past the block itself.
  std::string t;
  // A flag and not a test for an empty t, so that leading blank lines are kept: an empty line
  // followed by "a" gives a line feed and then "a".
  bool first = true;
  for (std::size_t i = From; i < lines_.size() && lines_[i] != EndLine; ++i) {
    // Memo, title and sum blocks wrap their text in these two marker lines, which are not part of
    // the text.
    if (SkipMemoLines && (lines_[i] == "data_begin memo_lines" || lines_[i] == "data_end memo_lines")) continue;
    if (!first) t += '\n';
    t += lines_[i];
    first = false;
  }
  return t;
}

void TqvoDaten::ReadArtikel(std::size_t& i, const std::string& EndLine, bool FOS, bool Euroman) {
  std::unique_ptr<TArtikel> rec = FOS ? std::make_unique<TFOSArtikel>() : std::make_unique<TArtikel>();
  TArtikel& a = *rec;
  // Null for a plain article. Every catalogue key below is guarded by f, so in a plain article
  // such a line is passed by.
  auto* f = static_cast<TFOSArtikel*>(FOS ? rec.get() : nullptr);
  // Starts behind the begin line and ends on the end line, where Walk carries on. Keys are tried
  // from top to bottom and the first that fits takes the line; unknown lines are ignored.
  for (++i; i < lines_.size() && lines_[i] != EndLine; ++i) {
    const std::string& l = lines_[i];
    if (LegacyKeyIs(l, "artikel_aufg=")) a.ArtikelNr = Short(l, 250);
    else if (!Euroman && LegacyKeyIs(l, "artikel.he_c=")) a.HerstellerCode = Short(l, 160);
    else if (Euroman && LegacyKeyIs(l, "man_hersteller=")) a.HerstellerCode = Short(l, 160);
    else if (f && LegacyKeyIs(l, "artikel.se_c=")) f->SerieCode = Short(l, 2);
    else if (f && LegacyKeyIs(l, "artikel.artikel_var=")) f->GrafikArtikelNr = Short(l, 250);
    else if (f && LegacyKeyIs(l, "artikel.anzeige=")) f->Anzeige = Short(l, 30);
    else if (f && LegacyKeyIs(l, "artikel.arttext=")) f->Kurztext = Short(l, 255);
    else if (f && LegacyKeyIs(l, "artikel.artikel_nr=")) f->BasisArtikelNr = Short(l, 250);
    else if (LegacyKeyIs(l, "artikel_menge=")) a.Menge = StrictInt(l);
    else if (LegacyKeyIs(l, "artikel_preis=")) a.Preis = Float(l);
    else if (LegacyKeyIs(l, "artikel_alternativ=")) a.Alternativ = StrictBool(l);
    else if (LegacyKeyIs(l, "artikel_sonderanf=")) a.Sonderanf = StrictBool(l);
    else if (f && LegacyKeyIs(l, "artikel.masse.x=")) f->MasseX = Short(l, 10);
    else if (f && LegacyKeyIs(l, "artikel.masse.y=")) f->MasseY = Short(l, 10);
    else if (f && LegacyKeyIs(l, "artikel.masse.z=")) f->MasseZ = Short(l, 10);
    else if (LegacyKeyIs(l, "kalk.ek=")) a.ProzEK = Percent(l);
    else if (LegacyKeyIs(l, "kalk.vk=")) a.ProzVK = Percent(l);
    else if (LegacyKeyIs(l, "kalk.listen=")) a.ProzListen = Percent(l);
    else if (LegacyKeyIs(l, "kalk.preisbasis=")) a.Preisbasis = StrictInt(l);
    else if (LegacyKeyIs(l, "kalk.anlieferung=")) a.ProzAnlieferung = Percent(l);
    else if (LegacyKeyIs(l, "kalk.vertragen=")) a.ProzVertragen = Percent(l);
    else if (LegacyKeyIs(l, "kalk.montage=")) a.ProzMontage = Percent(l);
    else if (f && LegacyKeyIs(l, "qvo_objekt-id=")) f->GrafikID = StrictInt(l);
    else if (f && LegacyKeyIs(l, "stand_konvert=")) f->ArtVersion = Short(l, 50);
    else if (f && l == "data_begin artikel_lines") f->Basistext = TextBlock(i + 1, "data_end artikel_lines", false);
    else if (l == "data_begin memo_lines") a.Memo = TextBlock(i + 1, "data_end memo_lines", false);
    else if (f && l == "data_begin einzel_merkmal") f->Merkmale.emplace_back();
    else if (f && l == "data_begin einzel_extmerkmal") f->ExtMerkmale.push_back(0);
    else if (f && l == "data_begin einzel_variante") f->Varianten.emplace_back();
    // a feature key before its first entry has nowhere to go and is passed by
    else if (f && LegacyKeyIs(l, "merkmal.otab_key=")) { if (!f->Merkmale.empty()) f->Merkmale.back().OTabKey = Value(l); }
    else if (f && LegacyKeyIs(l, "merkmal.a_pos=")) { if (!f->Merkmale.empty()) f->Merkmale.back().APos = Value(l); }
    else if (f && LegacyKeyIs(l, "merkmal.text=")) { if (!f->Merkmale.empty()) f->Merkmale.back().Text = Value(l); }
    else if (f && LegacyKeyIs(l, "merkmal.name=")) { if (!f->Merkmale.empty()) f->Merkmale.back().Name = Value(l); }
    else if (f && LegacyKeyIs(l, "merkmal.druckjn2=")) { if (!f->Merkmale.empty()) f->Merkmale.back().DruckJN2 = Flag(l); }
    else if (f && LegacyKeyIs(l, "merkmal.druckjn=")) { if (!f->Merkmale.empty()) f->Merkmale.back().DruckJN = Flag(l); }
    else if (f && LegacyKeyIs(l, "merkmal.ausblend=")) { if (!f->Merkmale.empty()) f->Merkmale.back().Ausblend = Flag(l); }
    else if (f && LegacyKeyIs(l, "extmerkmal.user=")) { const int v = StrictInt(l); if (!f->ExtMerkmale.empty()) f->ExtMerkmale.back() = v; }
    else if (f && LegacyKeyIs(l, "variante.variante=")) { if (!f->Varianten.empty()) f->Varianten.back().Code = Value(l); }
    else if (f && LegacyKeyIs(l, "variante.text=")) { if (!f->Varianten.empty()) f->Varianten.back().Text = Value(l); }
  }
  // Done after the loop because the two keys may come in any order. The short text falls back to
  // the display name, which may be empty as well.
  if (f && f->Kurztext.empty()) f->Kurztext = f->Anzeige;
  records_.push_back(std::move(rec));
}

void TqvoDaten::ReadText(std::size_t& i, const std::string& EndLine, std::unique_ptr<TText> Record) {
  // TextBlock does not move i, so the loop below does. Otherwise Walk would go on inside the text
  // and take its lines for keys or sections.
  Record->Text = TextBlock(i + 1, EndLine, true);
  while (i < lines_.size() && lines_[i] != EndLine) ++i;
  records_.push_back(std::move(Record));
}

void TqvoDaten::ReadAdresse(std::size_t& i, const std::string& Name, TAdresse& A) {
  // The end line is built from the block's name, so the same method reads the customer, the
  // delivery address and the dealer.
  const std::string end = "data_end " + Name;
  for (++i; i < lines_.size() && lines_[i] != end; ++i) {
    const std::string& l = lines_[i];
    if (LegacyKeyIs(l, "anschrift.name1=")) A.Name1 = Value(l);
    else if (LegacyKeyIs(l, "anschrift.name2=")) A.Name2 = Value(l);
    else if (LegacyKeyIs(l, "anschrift.strasse=")) A.Strasse = Value(l);
    else if (LegacyKeyIs(l, "anschrift.plz=")) A.PLZ = Digits(l, 20);
    else if (LegacyKeyIs(l, "anschrift.ort=")) A.Ort = Value(l);
    else if (LegacyKeyIs(l, "anschrift.land=")) A.Land = Value(l);
    else if (LegacyKeyIs(l, "anschrift.person=")) A.Person = Value(l);
    else if (LegacyKeyIs(l, "anschrift.telefon=")) A.Telefon = Value(l);
    else if (LegacyKeyIs(l, "anschrift.fax=")) A.Fax = Value(l);
    else if (LegacyKeyIs(l, "anschrift.email=")) A.EMail = Value(l);
    else if (LegacyKeyIs(l, "anschrift.funk=")) A.Funk = Value(l);
  }
}

void TqvoDaten::ReadProjekt(std::size_t& i) {
  // Collects a remark and then moves i to its end line, so that the lines of a remark are not
  // tried as project keys.
  auto append = [&](std::string& To, const std::string& Name) {
    const std::string end = "data_end " + Name;
    To += TextBlock(i + 1, end, false);
    while (i < lines_.size() && lines_[i] != end) ++i;
  };
  for (++i; i < lines_.size() && lines_[i] != "data_end projektdaten"; ++i) {
    const std::string& l = lines_[i];
    if (LegacyKeyIs(l, "projekt.titel=")) projekt_.Titel = Value(l);
    else if (l == "data_begin projekt.kunde") ReadAdresse(i, "projekt.kunde", projekt_.Kunde);
    else if (l == "data_begin projekt.liefer") ReadAdresse(i, "projekt.liefer", projekt_.Liefer);
    else if (l == "data_begin projekt.haendler") ReadAdresse(i, "projekt.haendler", projekt_.Haendler);
    else if (l == "data_begin projekt.bemerkung") append(projekt_.Bemerkung, "projekt.bemerkung");
    else if (l == "data_begin projekt.nachbemerkung") append(projekt_.Nachbemerkung, "projekt.nachbemerkung");
    // A sub-block without its end line has moved i to the end of the text, and there is nothing
    // left to read.
    if (i >= lines_.size()) break;
  }
}

void TqvoDaten::ReadLieferant(std::size_t& i) {
  // AdrID is not in the file; it is filled when SaveLieferant has found or created the address.
  // The code in FOS is already upper-cased and cut to two characters by Code2.
  TLieferant h;
  for (++i; i < lines_.size() && lines_[i] != "data_end einzel_hersteller"; ++i) {
    const std::string& l = lines_[i];
    if (LegacyKeyIs(l, "her.fos=")) h.FOS = Code2(l);
    else if (LegacyKeyIs(l, "her.name1=")) h.Name1 = Value(l);
    else if (LegacyKeyIs(l, "her.name2=")) h.Name2 = Value(l);
    else if (LegacyKeyIs(l, "her.strasse=")) h.Strasse = Value(l);
    else if (LegacyKeyIs(l, "her.plz=")) h.PLZ = Digits(l, 20);
    else if (LegacyKeyIs(l, "her.ort=")) h.Ort = Value(l);
    else if (LegacyKeyIs(l, "her.land=")) h.Land = Value(l);
    else if (LegacyKeyIs(l, "her.kundennr=")) h.Kundennummer = Value(l);
    else if (LegacyKeyIs(l, "her.preisbasis=")) h.Preisbasis = StrictInt(l);
    else if (LegacyKeyIs(l, "her.listen=")) h.ProzListen = Percent(l);
    else if (LegacyKeyIs(l, "her.ek=")) h.ProzEK = Percent(l);
    else if (LegacyKeyIs(l, "her.vk=")) h.ProzVK = Percent(l);
    else if (LegacyKeyIs(l, "her.anlieferung=")) h.ProzAnlieferung = Percent(l);
    else if (LegacyKeyIs(l, "her.vertragen=")) h.ProzVertragen = Percent(l);
    else if (LegacyKeyIs(l, "her.montage=")) h.ProzMontage = Percent(l);
  }
  lieferanten_.push_back(std::move(h));
}

// ---- texts of a catalogue article ----------------------------------------------------------------

namespace {
// The chosen variant of feature n, or null when there is none or the file's
// index does not point into the variant list.
const TVariante* Gewaehlt(const TFOSArtikel& A, std::size_t n) {
  // ExtMerkmale runs parallel to Merkmale: entry n holds the index of the variant chosen for
  // feature n. With {2, -1} and three variants, feature 0 has Varianten[2] and feature 1 has none.
  // The list may be shorter than the features.
  if (n >= A.ExtMerkmale.size()) return nullptr;
  const int v = A.ExtMerkmale[n];
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // one.
  if (v < 0 || static_cast<std::size_t>(v) >= A.Varianten.size()) return nullptr;
  return &A.Varianten[static_cast<std::size_t>(v)];
}
}  // namespace

// Makes the printed description, one line for each feature with a chosen variant. DruckJN2 leaves
// the feature out.
std::string BuildVarText(const TFOSArtikel& A) {
  std::string t;
  for (std::size_t n = 0; n < A.Merkmale.size(); ++n) {
    const TMerkmal& m = A.Merkmale[n];
    const TVariante* v = Gewaehlt(A, n);
    if (!v || m.DruckJN2) continue;
    // With DruckJN just the variant's text is printed, otherwise the feature's text goes in front:
    // "Farbe" and "Rot" give "Farbe Rot". An empty feature text adds no leading blank.
    std::string line = m.DruckJN ? v->Text : m.Text + (m.Text.empty() ? "" : " ") + v->Text;
    if (line.empty()) continue;
    t += line + "\r\n";
  }
  return t;
}

// Writes four fields for each feature, every one closed by a semicolon, with ~ for an empty name
// or code. Key K1, position 2, no name and code ROT give "K1;2;~;ROT;".
std::string BuildReInitString(const TFOSArtikel& A) {
  std::string t;
  for (std::size_t n = 0; n < A.Merkmale.size(); ++n) {
    // Only -1 or a missing entry leaves the feature out. Any other index outside the variant list
    // keeps the feature and writes ~ as its code, so the two cases stay distinct.
    if (n >= A.ExtMerkmale.size() || A.ExtMerkmale[n] == -1) continue;
    const TVariante* v = Gewaehlt(A, n);
    const TMerkmal& m = A.Merkmale[n];
    const std::string code = v ? v->Code : std::string();
    t += m.OTabKey + ";" + m.APos + ";" + (m.Name.empty() ? "~" : m.Name) + ";" + (code.empty() ? "~" : code) + ";";
  }
  return t;
}

// ---- the module --------------------------------------------------------------------------------

TDMImportqvo::TDMImportqvo(TDMMain& DM, std::unique_ptr<IqvoPlanung> Planung)
    : dm_(DM), planung_(std::move(Planung)), ibt_(&DM.IBDatabase1, {db::TIsolation::ReadCommitted, false}) {
  // The module starts on its own transaction; ImportZeilen points t_ at the caller's instead.
  t_ = &ibt_;
}

TDMImportqvo::~TDMImportqvo() = default;

// Meant for catch blocks that rethrow: a failure of the rollback itself is logged and swallowed,
// so that the first error reaches the caller. If Start failed, there is no active transaction and
// nothing to undo.
void TDMImportqvo::Rollback(db::TTransaction& T) {
  if (!T.Active()) return;
  try {
    T.Rollback();
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
}

void TDMImportqvo::ReadProjektdaten(const std::string& FileName) {
  fileName_ = FileName;
  daten_.Load(FileName);
  daten_.ReadProjektdaten();
  const TAdresse& h = daten_.Projekt().Haendler;
  // Filled by position, so the order has to follow the members of the target. Nothing is written
  // to the database here.
  adresse_ = {h.Name1, h.Name2, h.Strasse, h.PLZ, h.Ort, h.Land, h.Person, h.Telefon, h.Fax, h.EMail, h.Funk};
}

// For callers outside an import: it wraps the lookup in a transaction of its own. Within an import
// GetOrtIDInTransaction is used directly, as Start and Commit here would break into the running
// transaction.
TUID TDMImportqvo::GetOrtID(const std::string& PLZ, const std::string& Ort, const std::string& Land) {
  t_ = &ibt_;
  try {
    ibt_.Start();
    const TUID id = GetOrtIDInTransaction(PLZ, Ort, Land);
    ibt_.Commit();
    return id;
  } catch (...) {
    Rollback(ibt_);
    throw;
  }
}

void TDMImportqvo::AdressenSpeichern() {
  t_ = &ibt_;
  try {
    ibt_.Start();
    // The ID goes back into the supplier in memory, where the caller can read it afterwards.
    for (auto& l : daten_.Lieferanten()) l.AdrID = SaveLieferant(l);
    ibt_.Commit();
  } catch (...) {
    Rollback(ibt_);
    // After the rollback the new addresses do not exist, so no supplier may keep an ID that points
    // to one.
    for (auto& l : daten_.Lieferanten()) l.AdrID = TUID();
    throw;
  }
}

TUID TDMImportqvo::GetOrtIDInTransaction(const std::string& PLZ, const std::string& Ort, const std::string& Land) {
  // Postcode and town alone decide; the country is not compared. A place inserted earlier in the
  // same transaction is found again, so two suppliers in one town share a row.
  db::TStatement find(t_, "select first 1 ID from T_ADR_ORT where PLZ = :PLZ and ORT = :ORT");
  Str(find, "PLZ", PLZ);
  Str(find, "ORT", Ort);
  std::string id = FirstID(find);
  if (id.empty()) {
    id = dm_.GetNewID();
    db::TStatement ins(t_, "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values (:ID, :PLZ, :ORT, :LAND)");
    Str(ins, "ID", id);
    Str(ins, "PLZ", PLZ);
    Str(ins, "ORT", Ort);
    // The country matters for a new row only. When the file names none, the configured one is
    // used, provided there is a configuration.
    Str(ins, "LAND", Land.empty() && qvoConfig ? qvoConfig->Land() : Land);
    ins.Execute();
  }
  return TUID(id);
}

// Returns the address of a supplier, creating it if its code is unknown. An address found by the
// code is used as it is: the name, place and conditions from the file do not overwrite it. This
// also lets the same file be imported again without doubling its suppliers.
TUID TDMImportqvo::SaveLieferant(const TLieferant& Lief) {
  {
    db::TStatement find(t_, "select first 1 a.ID from T_ADR a join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where f.FOS = :FOS");
    Str(find, "FOS", Lief.FOS);
    const std::string id = FirstID(find);
    if (!id.empty()) return TUID(id);
  }
  // The fallbacks below go into a copy, so the supplier as read from the file stays unchanged.
  TLieferant l = Lief;
  if (l.Kundennummer.empty()) l.Kundennummer = "0";
  if (l.PLZ.empty()) l.PLZ = "00000";
  if (l.Ort.empty()) l.Ort = "Musterhausen";

  // One statement is reused for all the inserts. Every SetSQL starts a new command, so its
  // parameters have to be set anew before Execute.
  db::TStatement s(t_);
  const std::string fosID = dm_.GetNewID();
  // The code's row comes first, because T_ADR refers to its ID in ADR_FOS_ID; the address row in
  // turn precedes everything that carries ADR_ID.
  s.SetSQL("insert into T_ADR_FOS (ID, FOS) values (:ID, :FOS)");
  Str(s, "ID", fosID);
  Str(s, "FOS", Upper(l.FOS));
  s.Execute();

  const std::string adrID = dm_.GetNewID();
  s.SetSQL("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, ADR_FOS_ID) values (:ID, 1, :NR, :MC, "
           "'N', :FOS)");
  Str(s, "ID", adrID);
  // The number is drawn in the running transaction t_, the same one that inserts the address.
  Str(s, "NR", dm_.GetNextAdressnummer(adLieferant, t_));
  Str(s, "MC", Left(l.Name1, 30));
  Str(s, "FOS", fosID);
  s.Execute();

  s.SetSQL("insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
           "LI_ANSCHRIFT) values (:ID, :ADR, 'Firma', :N1, :N2, :STR, :ORT, 'J', 'J')");
  Str(s, "ID", dm_.GetNewID());
  Str(s, "ADR", adrID);
  StrOrNull(s, "N1", l.Name1);
  StrOrNull(s, "N2", l.Name2);
  StrOrNull(s, "STR", l.Strasse);
  Str(s, "ORT", GetOrtIDInTransaction(l.PLZ, l.Ort, l.Land).str());
  s.Execute();

  std::string wName, wKuerzel;
  Currency wFaktor;
  dm_.GetDefaultWaehrung(wName, wKuerzel, wFaktor);
  s.SetSQL("insert into T_ADR_WAEHRUNG (ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values (:ADR, :K, :N, :F, 'N')");
  Str(s, "ADR", adrID);
  Str(s, "K", wKuerzel);
  StrOrNull(s, "N", wName);
  // The detour over float keeps about seven significant digits of the factor.
  s.Param("F").SetDouble(static_cast<float>(wFaktor.ToDouble()));
  s.Execute();

  const std::string kondID = dm_.GetNewID();
  // The supplier's conditions get a row of their own, which the insert below links to the address
  // together with the customer number.
  InsertKondition(t_, kondID, l);

  s.SetSQL("insert into T_ADR_KONDITIONEN (ADR_ID, KONDITION_ID, KUNDENNUMMER) values (:ADR, :K, :NR)");
  Str(s, "ADR", adrID);
  Str(s, "K", kondID);
  Str(s, "NR", l.Kundennummer);
  s.Execute();
  return TUID(adrID);
}

void TDMImportqvo::ImportDatei(const std::string& FileName, const TUID& VorgangID) {
  vorgangID_ = VorgangID;
  fileName_ = FileName;
  daten_.Load(FileName);
  // The file is read completely before the transaction starts, so an unreadable one leaves the
  // database untouched.
  daten_.ReadRecords();
  // Has to come before WriteRecords: InsertZeile asks the planning which objects exist,
  // InsertArtikel fetches pictures from it, and InsertPlanung stores its scene.
  if (planung_) planung_->LoadqvoPlanungFile(FileName);
  t_ = &ibt_;
  try {
    ibt_.Start();
    WriteRecords();
    ibt_.Commit();
  } catch (...) {
    Rollback(ibt_);
    throw;
  }
  // Logged after the commit, so a failed import reports its error without these notes.
  for (const auto& h : daten_.Hinweise()) spdlog::warn("{}: {}", FileName, h);
}

void TDMImportqvo::ImportZeilen(const std::string& FileName, const TUID& VorgangID, TVZGrafikIDArray& Pairs,
                                db::TTransaction& Transaction) {
  // Switches off the document header, the pictures and the planning for this import. Nothing here
  // sets it back, and the hook at the end of the file makes a new object for every call.
  nurZeilen_ = true;
  t_ = &Transaction;
  // Works on a copy that starts with the caller's pairs and is extended by InsertZeile. It is
  // handed back at the very end, so the caller's list stays unchanged when the import throws.
  pairs_ = Pairs;
  vorgangID_ = VorgangID;
  fileName_ = FileName;
  daten_.Load(FileName);
  daten_.ReadRecords();
  // A transaction that is not running is started but not ended here. Commit and rollback remain
  // with the caller, on an error too.
  if (!Transaction.Active()) Transaction.Start();
  WriteRecords();
  for (const auto& h : daten_.Hinweise()) spdlog::warn("{}: {}", FileName, h);
  Pairs = pairs_;
}

// The order counts: the suppliers need their address IDs before the articles look for them, and
// the lines are written in file order because InsertZeile numbers them as it goes.
void TDMImportqvo::WriteRecords() {
  if (!nurZeilen_) UpdateVorgang();
  for (auto& l : daten_.Lieferanten()) l.AdrID = SaveLieferant(l);
  for (const auto& r : daten_.Records()) InsertZeile(*r);
  if (!nurZeilen_) InsertPlanung();
}

void TDMImportqvo::UpdateVorgang() {
  const TProjektdaten& p = daten_.Projekt();
  const std::string name = Folderless(fileName_);
  // The texts are inserted first, since the update needs their IDs. An empty line ID marks them as
  // belonging to the document and not to a line; an empty remark sets the document's reference to
  // NULL.
  const TUID vor = p.Bemerkung.empty() ? TUID() : InsertText(TUID(), p.Bemerkung, {});
  const TUID nach = p.Nachbemerkung.empty() ? TUID() : InsertText(TUID(), p.Nachbemerkung, {});
  db::TStatement s(t_, "update T_VORGANG set MATCHCODE = :MC, TITEL = :TI, VORTEXT = :VT, NACHTEXT = :NT where ID = :ID");
  Str(s, "MC", Left(name, 30));
  // Without a title in the file, the file name without its folder is used.
  Str(s, "TI", Left(p.Titel.empty() ? name : p.Titel, 200));
  StrOrNull(s, "VT", vor.str());
  StrOrNull(s, "NT", nach.str());
  Str(s, "ID", vorgangID_.str());
  s.Execute();
  UpdateVorgangsAdressen(p.Kunde, p.Liefer);
}

void TDMImportqvo::UpdateVorgangsAdressen(const TAdresse& C, const TAdresse& D) {
  // Without a customer name no address is touched, not even when the file has a delivery address.
  if (C.Name1.empty()) return;
  db::TStatement s(t_, "update T_ADR set MATCHCODE = :MC where VORGANG_ID = :V");
  Str(s, "MC", Left(C.Name1, 30));
  Str(s, "V", vorgangID_.str());
  s.Execute();
  // One address serves for invoice and delivery when the delivery name is empty or both addresses
  // are equal. Otherwise the customer's address gives up the delivery mark and a second one is
  // inserted below.
  const bool eine = D.Name1.empty() || C == D;

  s.SetSQL("select KUNDEN_ID from T_VORGANG where ID = :V");
  Str(s, "V", vorgangID_.str());
  const std::string kunde = FirstID(s);

  // only the filled fields change; the column list follows them, the values stay parameters
  std::vector<std::pair<const char*, std::string>> set;
  // Each column name serves as the parameter name too. The names are literals from this method,
  // while what the file contains goes through the parameters.
  auto add = [&](const char* col, const std::string& v) {
    if (!v.empty()) set.emplace_back(col, v);
  };
  add("NAME1", C.Name1);
  add("NAME2", C.Name2);
  add("STRASSE", C.Strasse);
  add("TELEFON1", C.Telefon);
  add("FAX", C.Fax);
  add("E_MAIL1", C.EMail);
  add("MOBILFUNK", C.Funk);
  // The place is looked up only with a postcode, so a customer without one keeps the place already
  // stored.
  if (!C.PLZ.empty()) set.emplace_back("LAND_PLZ_ORT", GetOrtIDInTransaction(C.PLZ, C.Ort, C.Land).str());
  std::string sql = "update T_ADR_ANSCHRIFTEN set RE_ANSCHRIFT = 'J', LI_ANSCHRIFT = :LI";
  // With just name and fax filled, this adds ", NAME1 = :NAME1, FAX = :FAX". The loop over set
  // further down fills exactly these parameters.
  for (const auto& [col, v] : set) sql += std::string(", ") + col + " = :" + col;
  sql += " where ADR_ID = :K";
  s.SetSQL(sql);
  Str(s, "LI", eine ? "J" : "N");
  for (const auto& [col, v] : set) Str(s, col, v);
  Str(s, "K", kunde);
  s.Execute();

  // Attaches a contact person to the first address of the customer that meets the extra condition.
  // If there is none, the person is dropped without an error.
  auto kontakt = [&](const TAdresse& A, const char* where) {
    db::TStatement f(t_, std::string("select first 1 ID from T_ADR_ANSCHRIFTEN where ADR_ID = :K") + where);
    Str(f, "K", kunde);
    const std::string anschrift = FirstID(f);
    if (anschrift.empty()) return;
    db::TStatement k(t_, "insert into T_ADR_KONTAKT (ANSCHRIFT_ID, ANREDE, NAME1, TELEFON, MOBILFUNK, E_MAIL) values "
                         "(:A, 'Herr', :N, :T, :M, :E)");
    Str(k, "A", anschrift);
    Str(k, "N", A.Person);
    StrOrNull(k, "T", A.Telefon);
    StrOrNull(k, "M", A.Funk);
    StrOrNull(k, "E", A.EMail);
    k.Execute();
  };
  // Runs before the delivery address is inserted, so the select without a condition cannot pick
  // that one.
  if (!C.Person.empty()) kontakt(C, "");
  if (eine) return;

  // The list is used again for the delivery address. Its name and place are fixed columns of the
  // insert and must not be added here, or they would be named twice.
  set.clear();
  add("NAME2", D.Name2);
  add("STRASSE", D.Strasse);
  add("TELEFON1", D.Telefon);
  add("FAX", D.Fax);
  add("E_MAIL1", D.EMail);
  add("MOBILFUNK", D.Funk);
  std::string cols = "ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT", vals = ":ID, :K, 'Firma', :NAME1, :ORT, 'N', 'J'";
  for (const auto& [col, v] : set) {
    cols += std::string(", ") + col;
    vals += std::string(", :") + col;
  }
  s.SetSQL("insert into T_ADR_ANSCHRIFTEN (" + cols + ") values (" + vals + ")");
  Str(s, "ID", dm_.GetNewID());
  Str(s, "K", kunde);
  Str(s, "NAME1", D.Name1);
  Str(s, "ORT", GetOrtIDInTransaction(D.PLZ, D.Ort, D.Land).str());
  for (const auto& [col, v] : set) Str(s, col, v);
  s.Execute();
  // At this point eine is false, so the update above has set LI_ANSCHRIFT to 'N' on the customer's
  // existing addresses. The condition therefore leads to the delivery address just inserted.
  if (!D.Person.empty()) kontakt(D, " and LI_ANSCHRIFT = 'J' order by ID desc");
}

void TDMImportqvo::InsertZeile(const TCustomVorgangszeile& r) {
  // The ID is made first, because the article and text rows refer to the line before the line
  // itself is inserted.
  const TUID id(dm_.GetNewID());
  // 0 is an article, 1 a memo, 2 a sum and 3 a title. An article fills art, the others fill txt,
  // and the unused reference is stored as NULL.
  int typ = 0;
  TUID art, txt;
  std::optional<std::int32_t> grafik;
  // The catalogue article is tested before TArtikel, from which it derives; the other way round it
  // would be written as a plain article without its features.
  if (const auto* f = dynamic_cast<const TFOSArtikel*>(&r)) {
    art = InsertArtikel(*f, id);
    // In a full import with a planning, the graphic ID is kept only if the planning has that
    // object. In the other cases there is nothing to check against and the file's ID is taken
    // over.
    if (nurZeilen_ || !planung_ || planung_->ObjectExists(f->GrafikID)) grafik = f->GrafikID;
    if (nurZeilen_) pairs_.push_back({id, f->GrafikID});
  } else if (const auto* a = dynamic_cast<const TArtikel*>(&r)) {
    art = InsertArtikel(*a, id);
  } else if (const auto* m = dynamic_cast<const TVZMemo*>(&r)) {
    typ = 1;
    txt = InsertText(id, m->Text, {});
  } else if (const auto* t = dynamic_cast<const TTitel*>(&r)) {
    typ = 3;
    // Titles and sums pass their text as the short text, a memo passes it as the long one;
    // InsertText puts them into different columns.
    txt = InsertText(id, {}, t->Text);
  } else if (const auto* z = dynamic_cast<const TSumme*>(&r)) {
    typ = 2;
    txt = InsertText(id, {}, z->Text);
  } else {
    throw std::runtime_error(_("Unbekanntes Objekt"));
  }
  // Appends behind the lines the document already has: with a highest position of 7 the next is 8,
  // and an empty document starts at 1. It sees the lines inserted before in the same transaction.
  db::TStatement pos(t_, "select coalesce(max(P_POS_ORDER), 0) + 1 from T_VORGANGSZEILEN where VORGANG_ID = :V");
  Str(pos, "V", vorgangID_.str());
  pos.Open();
  const std::int32_t next = pos.Field(0).AsInt32();
  pos.Close();

  db::TStatement s(t_,
                   "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, TXT_NR, GRAFIK_ID, PLANUNG_ID, MENGE, "
                   "ZEILENGESAMTPREIS_B, ZEILENGESAMTPREIS_N, RABATT, P_POS_ORDER, P_PLAN_NR, P_TITEL_NR, P_POSITION, "
                   "P_SUBPOSITION, P_POS, ART_LAGER, ALTERNATIV, \"OPTIONAL\") values (:ID, :V, :TYP, :ART, :TXT, :GR, "
                   "1, :MENGE, 0, 0, 0, :POS, 1, 0, 0, 0, '', 'N', :ALT, 'N')");
  Str(s, "ID", id.str());
  Str(s, "V", vorgangID_.str());
  s.Param("TYP").SetInt32(typ);
  StrOrNull(s, "ART", art.str());
  StrOrNull(s, "TXT", txt.str());
  if (grafik)
    s.Param("GR").SetInt32(*grafik);
  else
    s.Param("GR").SetNull();
  s.Param("MENGE").SetInt32(r.Menge);
  s.Param("POS").SetInt32(next);
  Str(s, "ALT", r.Alternativ ? "J" : "N");
  s.Execute();
}

TUID TDMImportqvo::InsertArtikel(const TArtikel& a, const TUID& ZeileID) {
  // Null for a plain article. The parameters below then fall back to the article number or to
  // NULL.
  const auto* f = dynamic_cast<const TFOSArtikel*>(&a);
  const TUID id(dm_.GetNewID());
  db::TStatement s(
      t_,
      "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, WARENGRUPPE, MATCHCODE, "
      "KURZTEXT, TEXT_STAMM, TEXT_VARI, TEXT_USER, M_X, M_Y, M_Z, COMQVO_HERST_ID, COMQVO_SERIE_ID, "
      "COMQVO_BASIS_ART_NR, COMQVO_GRAFIK_ART_NR, COMQVO_REINIT, COMQVO_ART_VERSION, BILD, KALK_ART, AUFSCHLAGSBASIS, "
      "PROZ_AUFSCHLAG, PROZ_EK, PROZ_VK, PROZ_LIEFER, PROZ_VERTRAGEN, PROZ_MONTAGE, PROZ_MWST, PROZ_AUFPREIS, "
      "PREIS_LISTE, PREIS_LISTE1, PREIS_ZUSCHLAG, PREIS_EK, PREIS_EK1, PREIS_VK, PREIS_BRUTTO, PREIS_LIEFER, "
      "PREIS_VERTRAGEN, PREIS_MONTAGE, PREIS_MWST, PREIS_ERLOES, PREIS_ERLOES1, PREIS_AUFSCHLAG, WAEHRUNGSKUERZEL, "
      "WAEHRUNGSFAKTOR, ANZAHL, BERECHNUNGSART, LAGERFAEHIG, GESPERRT, SONDERANFERTIGUNG) values (:ID, :VZ, :NR, :NR, "
      ":TYP, :WG, :MC, :KT, :TS, :TV, :TU, :MX, :MY, :MZ, :HE, :SE, :BA, :GA, :RI, :AV, :BILD, 'L', :BASIS, :AUF, :EK, "
      ":VK, :LI, :VE, :MO, :MWST, 0, :PREIS, :PREIS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :WK, :WF, 1, 'M', 'J', 'N', "
      ":SO)");
  Str(s, "ID", id.str());
  Str(s, "VZ", ZeileID.str());
  Str(s, "NR", a.ArtikelNr);
  s.Param("TYP").SetInt32(f ? 0 : 1);
  Str(s, "WG", dm_.GetFOSWarengruppeID().str());
  StrOrNull(s, "MC", f ? f->Anzeige : Left(a.ArtikelNr, 30));
  StrOrNull(s, "KT", f ? f->Kurztext : a.ArtikelNr);
  // The memo moves with the kind of article: a catalogue article has its base text in TEXT_STAMM
  // and the memo in TEXT_USER, a plain one has the memo in TEXT_STAMM.
  StrOrNull(s, "TS", f ? f->Basistext : a.Memo);
  StrOrNull(s, "TV", f ? BuildVarText(*f) : std::string());
  StrOrNull(s, "TU", f ? a.Memo : std::string());
  StrOrNull(s, "MX", f ? f->MasseX : std::string());
  StrOrNull(s, "MY", f ? f->MasseY : std::string());
  StrOrNull(s, "MZ", f ? f->MasseZ : std::string());
  StrOrNull(s, "HE", Upper(a.HerstellerCode));
  Str(s, "SE", f ? f->SerieCode : "XX");
  StrOrNull(s, "BA", f ? f->BasisArtikelNr : a.ArtikelNr);
  StrOrNull(s, "GA", f ? f->GrafikArtikelNr : a.ArtikelNr);
  StrOrNull(s, "RI", f ? BuildReInitString(*f) : std::string());
  StrOrNull(s, "AV", f ? f->ArtVersion : std::string());
  // A picture needs a full import, a planning and an object that exists there; a graphic ID of 0
  // counts as none. An empty picture is stored as NULL, not as zero bytes.
  if (f && f->GrafikID != 0 && planung_ && !nurZeilen_ && planung_->ObjectExists(f->GrafikID)) {
    db::TBytes bild = planung_->GetBitmap(f->GrafikID);
    if (bild.empty())
      s.Param("BILD").SetNull();
    else
      s.Param("BILD").SetBytes(std::move(bild));
  } else {
    s.Param("BILD").SetNull();
  }
  Str(s, "BASIS", PreisbasisText(a.Preisbasis));
  s.Param("AUF").SetDouble(a.ProzListen);
  s.Param("EK").SetDouble(a.ProzEK);
  s.Param("VK").SetDouble(a.ProzVK);
  s.Param("LI").SetDouble(a.ProzAnlieferung);
  s.Param("VE").SetDouble(a.ProzVertragen);
  s.Param("MO").SetDouble(a.ProzMontage);
  s.Param("MWST").SetDouble(daten_.Projekt().Waehrung.Mehrwertsteuer);
  // The one price of the file goes into both list price columns; the other price columns start at
  // 0.
  s.Param("PREIS").SetDouble(a.Preis);
  StrOrNull(s, "WK", daten_.Projekt().Waehrung.Einheit);
  s.Param("WF").SetDouble(daten_.Projekt().Waehrung.Faktor);
  Str(s, "SO", a.Sonderanf ? "J" : "N");
  s.Execute();
  // Follows the article's insert, since the conditions refer to the article's ID.
  InsertArtikelKonditionen(a, id);
  return id;
}

void TDMImportqvo::InsertArtikelKonditionen(const TArtikel& a, const TUID& ArtID) {
  // the supplier's code was read upper-cased; a lower-case article code is the same maker
  const std::string code = Upper(a.HerstellerCode);
  const TLieferant* l = nullptr;
  // The first supplier with the article's code wins if the file lists the code twice.
  for (const auto& x : daten_.Lieferanten())
    if (Upper(x.FOS) == code) {
      l = &x;
      break;
    }
  // An article whose maker is not among the file's suppliers, or whose supplier has no address
  // yet, is kept without conditions.
  if (!l || l->AdrID.str().empty()) return;
  db::TStatement s(t_);
  const std::string kondID = dm_.GetNewID();
  // These are the article's own percentages; the supplier's were stored by SaveLieferant and may
  // differ.
  InsertKondition(t_, kondID, a);
  s.SetSQL("insert into T_ART_KONDITIONEN (ID, ART_ID, KONDITION_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, PREIS_LISTE, "
           "DEFAULTL) values (:ID, :ART, :K, :ADR, :NR, :P, :P, 'J')");
  Str(s, "ID", dm_.GetNewID());
  Str(s, "ART", ArtID.str());
  Str(s, "K", kondID);
  Str(s, "ADR", l->AdrID.str());
  Str(s, "NR", a.ArtikelNr);
  s.Param("P").SetDouble(a.Preis);
  s.Execute();
  const TUID proj = GetProjID();
  // Runs once for every article that has a supplier, so the same three IDs are passed again for
  // further articles of that supplier.
  dm_.ExecStoredProc(t_, "P_INSERT_PV_KONDITIONEN", {db::TValue(proj.str()), db::TValue(vorgangID_.str()),
                                                       db::TValue(l->AdrID.str())});
}

TUID TDMImportqvo::InsertText(const TUID& ZeileID, const std::string& Memo, const std::string& Kurztext) {
  const TUID id(dm_.GetNewID());
  db::TStatement s(t_, "insert into T_TXT (ID, VORGANG_ID, VORGANGZEILE_ID, KATEGORIE, KURZTEXT, TEXT) values (:ID, "
                       ":V, :VZ, null, :KT, :TX)");
  Str(s, "ID", id.str());
  Str(s, "V", vorgangID_.str());
  StrOrNull(s, "VZ", ZeileID.str());
  // A memo wins: its text goes into TEXT, the short text becomes the fixed word MEMO and Kurztext
  // is ignored. Without a memo only KURZTEXT is filled, cut to 255 characters, or NULL if that is
  // empty too.
  if (!Memo.empty()) {
    Str(s, "KT", "MEMO");
    Str(s, "TX", Memo);
  } else {
    StrOrNull(s, "KT", Left(Kurztext, 255));
    s.Param("TX").SetNull();
  }
  s.Execute();
  return id;
}

void TDMImportqvo::InsertPlanung() {
  // Without a planner there is no scene to store, and the document gets no planning row.
  if (!planung_) return;
  db::TStatement s(t_, "insert into T_PLANUNGEN (ID, PROJ_ID, VORGANG_ID, MATCHCODE, TITEL, PLANUNG_BIN, VERSION) "
                       "values (:ID, :P, :V, 'Planung', :T, :BIN, 1)");
  Str(s, "ID", dm_.GetNewID());
  Str(s, "P", GetProjID().str());
  Str(s, "V", vorgangID_.str());
  // The path as passed in, with its folder, unlike the document's title.
  Str(s, "T", Left(fileName_, 200));
  s.Param("BIN").SetBytes(planung_->SaveSceneToStream());
  s.Execute();
}

TUID TDMImportqvo::GetProjID() {
  // Looked up once and kept, because every article with a supplier asks for it and InsertPlanung
  // does so again.
  if (projID_.str().empty()) {
    db::TStatement s(t_, "select PROJ_ID from T_VORGANG where ID = :V");
    Str(s, "V", vorgangID_.str());
    projID_ = TUID(FirstID(s));
  }
  return projID_;
}

}  // namespace kelmoria::qvo

namespace kelmoria {

void RegisterDMImportqvo() {
  // the first-run wizard's reader of an older planner's project file
  SalesCoreSlots().DMImportqvo = [](TDMMain& dm) -> std::unique_ptr<IDMImportqvo> {
    return std::make_unique<TDMImportqvo>(dm);
  };
  // the lines of an older block file in a document
  SharedSlots().ImportPlanungsZeilen = [](const std::string& fileName, const std::string& vorgangID,
                                          TVZGrafikIDArray& pairs, db::TTransaction& transaction) {
    // DMMain is looked at when the hook is called, not when it is registered, so the main module
    // has to exist by the first import and not before.
    TDMImportqvo m(*DMMain);
    m.ImportZeilen(fileName, TUID(vorgangID), pairs, transaction);
  };
}

}  // namespace kelmoria
