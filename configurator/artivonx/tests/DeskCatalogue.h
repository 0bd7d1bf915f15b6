#pragma once
// Articles for the property editor, added to the fixture manufacturer KEL:
// a desk whose shape narrows the widths, sets the cable duct and adds a
// surcharge, and a wide article of many properties for the benchmark.

#include <string>
#include <vector>

#include "ArticleCatalogue.h"

namespace kelmoria::configurator::testing {

inline TValDef DeskValue(const std::string& from, const std::string& text, bool isDefault = false) {
  TValDef v;
  v.From = from;
  v.Text = text;
  v.Default = isDefault;
  return v;
}

inline TPropDef DeskProperty(const std::string& name, const std::string& typ, std::vector<TValDef> values) {
  TPropDef p;
  p.Name = name;
  p.Typ = typ;
  p.Values = std::move(values);
  return p;
}

inline std::string DeskPriceRow(const std::string& var, const std::string& lev, const std::string& value) {
  return "<PriceI><Var>" + var + "</Var><Typ>S</Typ><Lev>" + lev + "</Lev><Rul></Rul><PVal>" + value +
         "</PVal><FVal>1</FVal><Cur>EUR</Cur><DFr>01.01.2020</DFr><DTo>31.12.2099</DTo><RID></RID></PriceI>";
}

inline void DeskPrices(TCatalogueWriter& w, int article, const std::vector<std::string>& rows) {
  std::string xml = "<?xml version=\"1.0\"?><XML>";
  for (const auto& r : rows) xml += r;
  xml += "</XML>";
  const std::string z = katalia::fixture::CompressedCp1252(xml);
  w.Row("PRICE_XML", "SERIES_COUNTER, ARTICLEID_COUNTER, XML", {1, article, db::TBytes(z.begin(), z.end())});
}

// DESK-900: the corner shape allows only the wide tops, sets the cable
// duct and costs 150 more; a black frame 40 more. The height is a range
// besides its usual value, the engraving free text. DESK-910 has the top
// only.
inline void WriteDeskCatalogue(TCatalogueWriter& w) {
  TValDef winkel = DeskValue("WINKEL", "Winkelform");
  winkel.Relations = {{"3", "P", "P_WINKEL", "$varcond = 'WINKEL'"}};
  winkel.RelOb = 901;
  TValDef range;
  range.OpFrom = "GE";
  range.From = "650";
  range.OpTo = "LE";
  range.To = "850";
  TPropDef hoehe = DeskProperty("HOEHE", "L", {DeskValue("720", "72 cm", true), range});
  hoehe.Decimals = 1;
  std::vector<TPropDef> platte = {
      DeskProperty("FORM", "C", {DeskValue("RECHTECK", "Rechteck", true), winkel}),
      DeskProperty("BREITE", "N",
                   {DeskValue("1200", "120 cm", true), DeskValue("1600", "160 cm"), DeskValue("1800", "180 cm")}),
      DeskProperty("KABEL", "C", {DeskValue("OHNE", "ohne Kabelkanal", true), DeskValue("KANAL", "mit Kabelkanal")}),
      hoehe,
  };
  TValDef schwarz = DeskValue("SCHWARZ", "Schwarz");
  schwarz.Relations = {{"3", "P", "P_SCHWARZ", "$varcond = 'SCHWARZ'"}};
  schwarz.RelOb = 902;
  TPropDef gravur = DeskProperty("GRAVUR", "C", {});
  gravur.Obligatory = gravur.Restrictable = false;
  gravur.Digits = 20;
  std::vector<TPropDef> gestell = {DeskProperty("FARBE", "C", {DeskValue("SILBER", "Silber", true), schwarz}),
                                   gravur};
  w.Class(90, "TISCHPLATTE", ClassXml("TISCHPLATTE", platte));
  w.Class(91, "GESTELL", ClassXml("GESTELL", gestell));
  w.Relations(900, {{"3", "C", "KABEL_WINKEL", "KABEL = 'KANAL' if FORM = 'WINKEL'"},
                    {"4", "C", "BREITE_WINKEL", "condition: FORM = 'WINKEL' restrictions: BREITE in ('1600', '1800')"}});
  w.Article(90, "DESK-900", 900, {90, 91});
  // DESK-910: the top alone, one class
  w.Article(91, "DESK-910", 0, {90});
  DeskPrices(w, 90, {DeskPriceRow("", "B", "800,00"), DeskPriceRow("WINKEL", "X", "150,00"),
                     DeskPriceRow("SCHWARZ", "X", "40,00")});
}

// WIDE-40: four classes of ten properties of ten values; the first value
// of each property but P00 costs 1 more, and P00 = V2 sets every other
// property to V1.
inline constexpr int kWideProperties = 40;
inline void WriteWideCatalogue(TCatalogueWriter& w) {
  int relOb = 950;
  std::vector<int> classes;
  std::vector<std::string> prices = {DeskPriceRow("", "B", "100,00")};
  for (int c = 0; c < 4; ++c) {
    std::vector<TPropDef> props;
    for (int k = 0; k < 10; ++k) {
      const int p = c * 10 + k;
      const std::string name = (p < 10 ? "W0" : "W") + std::to_string(p);
      TPropDef d = DeskProperty(name, "C", {});
      for (int v = 0; v < 10; ++v) {
        TValDef val = DeskValue("V" + std::to_string(v), "Wert " + std::to_string(v), v == 0);
        if (v == 1 && p > 0) {
          val.RelOb = relOb++;
          val.Relations = {{"3", "P", "P_" + name, "$varcond = '" + name + "'"}};
          prices.push_back(DeskPriceRow(name, "X", "1,00"));
        }
        d.Values.push_back(val);
      }
      if (p > 0) {
        d.RelOb = relOb++;
        d.Relations = {{"3", "C", "S_" + name, name + " = 'V1' if W00 = 'V2'"}};
      }
      props.push_back(d);
    }
    w.Class(95 + c, "BREIT" + std::to_string(c), ClassXml("BREIT" + std::to_string(c), props));
    classes.push_back(95 + c);
  }
  w.Article(95, "WIDE-40", 0, classes);
  DeskPrices(w, 95, prices);
}

}  // namespace kelmoria::configurator::testing
