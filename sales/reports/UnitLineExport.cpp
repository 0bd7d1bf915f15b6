/*
 * Turns the lines of a sales document into semicolon-separated records for two formats. TBPExport
 * walks the report pipelines itself, from the leading text through the lines to the closing text,
 * while TqvoASCIIExport is fed line by line through AddLine and keeps its records in Lines until
 * SaveToFile. Both clean their free texts before Join puts the fields together, stay in UTF-8
 * until Bytes converts to cp1252, and hand the finished bytes to SaveFileAtomic.
 */
#include "UnitLineExport.h"

#include "ReportText.h"
#include "Translation.h"
#include "UnitReportOption.h"

namespace kelmoria {

namespace {

// Commas for the decimal mark, shortest form.
std::string Komma(Currency c) {
  std::string s = c.ToString();
  for (char& ch : s)
    if (ch == '.') ch = ',';
  return s;
}

// A plain field may hold neither the separator nor a line break.
std::string Feld(const std::string& s) {
  // Normalising has to come first: LineBreaksToBlanks knows only LF, so a CR would otherwise stay
  // in the field.
  return THelperClass::SemicolonsToCommas(THelperClass::LineBreaksToBlanks(THelperClass::NormalizeLineBreaks(s)));
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  // Nothing is escaped here, so fields must arrive clean or quoted. The last field gets its
  // semicolon too.
  for (const auto& f : fields) line += f + ";";
  return line;
}

std::string Bytes(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += ToAnsi(l) + "\r\n";
  return out;
}

}  // namespace

std::vector<std::string> TBPExport::Records() {
  std::vector<std::string> records;
  int nr = 0;
  // Reduces a possibly RTF text to one line. A damaged text stops the whole export, and the
  // message names the document and the position of the current row.
  auto clean = [&](const db::TValue& v) {
    std::string plain;
    try {
      plain = THelperClass::RichTextToPlain(ValueText(v));
    } catch (const std::exception&) {
      throw std::runtime_error(
          report::FormatMsg(_("Vorgang „%1“: ein Text der Position „%2“ ist beschädigt und kann nicht gelesen werden."),
                            {Vorgangsname, Zeilen ? ValueText(Zeilen->Value("Position")) : std::string()}));
    }
    return THelperClass::RemoveEmptyListItems(
        THelperClass::SemicolonsToCommas(THelperClass::LineBreaksToBlanks(plain)));
  };
  const std::string name = Feld(Vorgangsname);
  // A record without an article. It has fifteen fields like the article record below; a change to
  // one has to be matched in the other. The counter nr is shared, so numbers run on without gaps.
  auto text = [&](const std::string& position, const std::string& t) {
    records.push_back(
        Join({name, std::to_string(++nr), position, t, "", "", "0", "0", "0", "0", "", "ja", "nein", "true", "false"}));
  };
  if (Vorgang && !db::IsNull(Vorgang->Value("Vortext"))) text("", clean(Vorgang->Value("Vortext")));
  if (Zeilen) {
    for (Zeilen->First(); !Zeilen->Eof(); Zeilen->Next()) {
      const report::TReportPipeline& z = *Zeilen;
      const std::string pos = Feld(ValueText(z.Value("Position")));
      switch (ValueInt(z.Value("Vorgangszeilentyp"))) {
        case vzTitel:
        case vzZwischensumme:
          text(pos, Feld(ValueText(z.Value("Kurztext"))));
          break;
        case vzMemo:
          text("", clean(z.Value("Beschreibung")));
          break;
        case vzArtikel: {
          std::string t;
          if (HerstArtNrInText) {
            std::string nrText = ValueText(z.Value("Artikelnummer"));
            // The second number is used only when the first is empty. It stands directly before
            // the description, so "4711" starts the field as "4711#Z".
            if (nrText.empty()) nrText = ValueText(z.Value("Artikelnummer Hersteller"));
            t = Feld(nrText) + "#Z";
          }
          t += clean(z.Value("Beschreibung")) + clean(z.Value("Variantentext")) + clean(z.Value("Eigene Beschreibung"));
          std::string art = BPArtikelnummer;
          if (MitHerstellerkuerzel) {
            std::string fos = ValueText(z.Value("FOS - Kuerzel"));
            // Only a leading "#" is replaced: "#AB" is appended as "_AB".
            if (!fos.empty() && fos[0] == '#') fos[0] = '_';
            art += fos;
          }
          records.push_back(Join({name, std::to_string(++nr), pos, t, Feld(art),
                                  Feld(ValueText(z.Value("Mengeneinheit"))), std::to_string(ValueInt(z.Value("Menge"))),
                                  Komma(ValueCurrency(z.Value("Listenpreis"))), Komma(ValueCurrency(z.Value("Rabatt"))),
                                  Komma(ValueCurrency(z.Value("EKPreis"))), Feld(ValueText(z.Value("Artikelnummer"))),
                                  Komma(ValueCurrency(z.Value("Gesamtpreis"))), "nein", "true", "false"}));
          break;
        }
        // Lines of other types are left out and use up no record number.
        default:
          break;
      }
    }
  }
  if (Vorgang && !db::IsNull(Vorgang->Value("Nachtext"))) text("", clean(Vorgang->Value("Nachtext")));
  return records;
}

void TBPExport::Execute() {
  // built whole before anything is written
  std::string bytes = Bytes(Records());
  SaveFileAtomic(FileName, bytes);
}

void TqvoASCIIExport::AddLine(const std::string& vorgangsname, const std::string& position, Currency gesamtpreis,
                              const std::string& artikelnummerH, const std::string& waehrung, Currency mwst,
                              Currency ekPreis, Currency vkPreis, Currency prozVK, Currency prozEK,
                              Currency listenpreis, int menge, const std::string& mengeneinheit,
                              const std::string& sammelartikelnummer, const std::string& langtext,
                              bool sonderanfertigung, bool alternativ, int typ) {
  // typ indexes this table directly, so its order must follow the line type numbers; a number
  // outside 0 to 3 gives an empty field.
  static const char* const kTypen[] = {"Artikel", "Memo", "Zwischensumme", "Titel"};
  std::string t = THelperClass::NormalizeLineBreaks(langtext);
  std::string lang;
  for (char c : t) {
    if (c == '\n')
      lang += LineBreakReplacement;
    else
      lang += c;
  }
  // Each pair of colons becomes one. The search goes on behind the colon kept, so "::::" ends as
  // "::". It runs after the line breaks are replaced and so also affects colons in
  // LineBreakReplacement.
  for (auto p = lang.find("::"); p != std::string::npos; p = lang.find("::", p + 1)) lang.erase(p, 1);
  std::string quoted = "\"";
  for (char c : lang) {
    // A quote inside the text is doubled, so 3" Rohr is written as "3"" Rohr". The quotes around
    // the field are why this text may keep its semicolons.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  auto fix = [](Currency c) { return c.ToString(2); };
  std::string f16, f17;
  if (alternativ) f16 = fix(vkPreis * menge);
  // A subtotal shows its own total even when it is marked as alternative; otherwise only
  // alternative lines fill this field, with 4 pieces at 12.50 giving 50.00.
  if (typ == vzZwischensumme)
    f17 = fix(gesamtpreis);
  else if (alternativ)
    f17 = fix(ekPreis * menge);
  // The record number is taken before the push, so the first line is 1. Amounts keep the point as
  // decimal mark here, unlike in TBPExport.
  Lines.push_back(Join({Feld(vorgangsname),
                        std::to_string(Lines.size() + 1),
                        Feld(position),
                        typ >= 0 && typ <= 3 ? kTypen[typ] : "",
                        alternativ ? "Alternativ" : "",
                        sonderanfertigung ? "Sonderanfertigung" : "",
                        quoted,
                        typ == vzArtikel ? Feld(sammelartikelnummer) : "",
                        Feld(mengeneinheit),
                        std::to_string(menge),
                        fix(listenpreis),
                        fix(prozEK),
                        fix(prozVK),
                        fix(vkPreis),
                        fix(ekPreis),
                        f16,
                        f17,
                        fix(mwst),
                        Feld(waehrung),
                        Feld(artikelnummerH)}));
}

void TqvoASCIIExport::SaveToFile(const std::string& fileName) const { SaveFileAtomic(fileName, Bytes(Lines)); }

}  // namespace kelmoria
