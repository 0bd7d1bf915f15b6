/*
 * Writes the article master data as one XML document, with pictures as separate files.
 * ExportArtikelXML runs the two selects and hands them to a TXMLArtExport: AddWarengruppen turns
 * the flat group rows into a nested tree, then Execute appends the article list and saves. Both
 * append to the member XML under the root the constructor made, so the order of the calls is the
 * order in the file.
 */
#include "UnitXMLArtExport.h"

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "UnitImportExportMaps.h"

namespace kelmoria {

namespace {

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Row keys are CHAR(30): the element carries the key as the attribute does,
// without the padding (a reader that trims, as every one does, sees no change).
bool IstSchluessel(const std::string& name) { return name == "ID" || name == "LIEFERANT_ID"; }

}  // namespace

// The condition on k.DEFAULTL sits in the where clause, so an article without a default supplier
// row drops out in spite of the left join, because null is not equal to 'J'.
std::string ArtikelXMLSelect() {
  return "select a.ID, a.ARTIKELNUMMER_E, a.ARTIKELNUMMER_H, a.ARTIKELTYP, g.NAME as WARENGRUPPE, a.MATCHCODE, "
         "a.KURZTEXT, a.TEXT_STAMM, a.TEXT_VARI, a.TEXT_USER, a.KALK_ART, a.AUFSCHLAGSBASIS, a.PROZ_AUFSCHLAG, "
         "a.PROZ_EK, a.PROZ_VK, a.PROZ_LIEFER, a.PROZ_VERTRAGEN, a.PROZ_MONTAGE, a.PROZ_MWST, a.PROZ_AUFPREIS, "
         "a.PREIS_LISTE, a.PREIS_LISTE1, a.PREIS_ZUSCHLAG, a.PREIS_EK, a.PREIS_EK1, a.PREIS_VK, a.PREIS_BRUTTO, "
         "a.PREIS_LIEFER, a.PREIS_VERTRAGEN, a.PREIS_MONTAGE, a.PREIS_MWST, a.PREIS_ERLOES, a.PREIS_ERLOES1, "
         "a.PREIS_AUFSCHLAG, a.WAEHRUNGSKUERZEL, a.WAEHRUNGSFAKTOR, a.ANZAHL, a.BILD, a.INFO1, a.INFO2, a.INFO3, "
         "a.M_X, a.M_Y, a.M_Z, a.GEWICHT, a.MENGE, a.MENGENEINHEIT, a.BERECHNUNGSART, a.LAGERFAEHIG, a.GESPERRT, "
         "a.SPERRBEMERKUNG, a.SONDERANFERTIGUNG, a.COMQVO_HERST_ID, a.COMQVO_SERIE_ID, a.COMQVO_BASIS_ART_NR, "
         "a.COMQVO_GRAFIK_ART_NR, a.COMQVO_ART_VERSION, a.COMQVO_REINIT, a.COMQVO_SERIE_TEXT, "
         "l.ID as LIEFERANT_ID, l.ADRESSNUMMER as LIEFERANT_ADRESSNUMMER, l.MATCHCODE as LIEFERANT_MATCHCODE "
         "from T_ART a join T_ART_WARENGRUPPE g on g.ID = a.WARENGRUPPE "
         "left join T_ART_KONDITIONEN k on k.ART_ID = a.ID left join T_ADR l on l.ID = k.ADR_ID "
         "where a.VORGANGZEILE_ID is null and a.PARENT is null and k.DEFAULTL = 'J' order by a.ARTIKELNUMMER_E";
}

// The sort order is also the order of sibling groups in the file, as AddWarengruppen goes through
// the rows as fetched.
std::string WarengruppenXMLSelect() { return "select ID, NAME, PARENT from T_ART_WARENGRUPPE order by ID, PARENT"; }

// The encoding declared here must match the one Execute saves with.
TXMLArtExport::TXMLArtExport() {
  auto decl = XML.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  XML.append_child("SALES_STAMMDATEN");
}

void TXMLArtExport::AddWarengruppen(db::TStatement& groups) {
  struct TGruppe {
    std::string ID, Name, Parent;
  };
  // All rows are read before the first is written, since a group can come ahead of its parent in
  // the order by ID.
  std::vector<TGruppe> rows;
  for (bool r = groups.Fetch(); r; r = groups.Fetch())
    rows.push_back({Trim(groups.Field("ID").AsString()), groups.Field("NAME").AsString(),
                    groups.Field("PARENT").IsNull() ? std::string() : Trim(groups.Field("PARENT").AsString())});
  pugi::xml_node top = XML.child("SALES_STAMMDATEN").append_child("WARENGRUPPEN");
  // a cycle in the parent chain would never end: each group is written once
  std::set<std::string> written;
  // Writes the children of parent and, below each, their own: with g1 lacking a parent and g2
  // having parent g1, the first call finds g1 and the nested one g2. Each call scans all rows.
  std::function<void(const std::string&, pugi::xml_node)> level = [&](const std::string& parent, pugi::xml_node node) {
    const std::string id = parent.substr(0, 30);
    for (const TGruppe& g : rows) {
      // The parent is compared first, so a group is marked as written only where it is placed.
      if (g.Parent != id || !written.insert(g.ID).second) continue;
      pugi::xml_node e = node.append_child("WARENGRUPPE");
      e.append_attribute("ID") = g.ID.c_str();
      e.append_attribute("NAME") = g.Name.c_str();
      level(g.ID, e);
    }
  };
  level("", top);
}

void TXMLArtExport::Execute() {
  namespace fs = std::filesystem;
  pugi::xml_node list = XML.child("SALES_STAMMDATEN").append_child("ARTIKELLISTE");
  const fs::path folder = fs::path(FileName).parent_path() / "images";
  int n = 1;
  for (bool row = DataSet->Fetch(); row; row = DataSet->Fetch(), ++n) {
    pugi::xml_node art = list.append_child("ARTIKEL");
    art.append_attribute("ID") = Trim(DataSet->Field("ID").AsString()).c_str();
    for (std::size_t i = 0; i < Map.size(); ++i) {
      const TMapRecord& e = Map[i];
      const TExportValue v = ExportValue(i, n, '.');
      switch (v.Rule) {
        case 1:
        case 4:
          art.append_child(e.Name.c_str()).text() = (IstSchluessel(e.Name) ? Trim(v.Text) : v.Text).c_str();
          break;
        case 3:
          art.append_child(e.Name.c_str());
          break;
        case 5: {
          const std::string name = THelperClass::MakeFileNameSafe(DataSet->Field("ARTIKELNUMMER_E").AsString()) + ".jpg";
          std::error_code ec;
          // The folder is made only when a picture turns up, so an export without pictures creates
          // none.
          fs::create_directories(folder, ec);
          SaveFileAtomic((folder / name).string(), v.Bytes);
          // The path in the XML has a backslash whatever separator the platform uses for saving.
          art.append_child(e.Name.c_str()).text() = ("images\\" + name).c_str();
          break;
        }
        default:
          break;  // required, numbered and converted entries and RTF with a picture add nothing
      }
    }
    Advance(n, 0);
  }
  std::ostringstream out;
  XML.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  SaveFileAtomic(FileName, out.str());
}

void ExportArtikelXML(db::TTransaction& transaction, const std::string& fileName, const TImportExportStep& step) {
  TXMLArtExport x;
  {
    // The block ends the group statement before the article select starts; its rows are already in
    // x.XML by then.
    db::TStatement groups(&transaction, WarengruppenXMLSelect());
    groups.Execute();
    x.AddWarengruppen(groups);
  }
  db::TStatement data(&transaction, ArtikelXMLSelect());
  data.Execute();
  x.FileName = fileName;
  // Only a pointer is handed over, so data must live until Execute returns. The transaction is
  // neither started nor ended here; that is left to the caller.
  x.DataSet = &data;
  x.Map = MapArtikelXML();
  x.Step = step;
  x.Execute();
}

}  // namespace kelmoria
