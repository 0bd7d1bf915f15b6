#pragma once
// The statements of the list reports' pipelines: the article, its master
// stores, its suppliers with their head and addresses; a project and its
// documents. Each reads the rows of one key, bound to every "?"; the field
// names are the captions of the start-up table, by position.

#include <string>

#include "UnitDMReportAdressen.h"

namespace kelmoria {

inline std::string ListenAnschriftSql(const char* flag) {
  return "select " +
         CaptionColumns({{"a.ANREDE", 8}, {"a.TITEL", 9}, {"a.NAME1", 10}, {"a.NAME2", 11}, {"a.NAME3", 12},
                         {"a.STRASSE", 13}, {"o.PLZ", 22}, {"o.ORT", 23}, {"o.LAND", 24}, {"a.POSTFACH", 14},
                         {"a.TELEFON1", 15}, {"a.TELEFON2", 16}, {"a.MOBILFUNK", 17}, {"a.FAX", 18}, {"a.E_MAIL1", 19},
                         {"a.E_MAIL2", 20}, {"a.BEMERKUNG", 21}}) +
         " from T_ADR_ANSCHRIFTEN a join T_ADR_ORT o on a.LAND_PLZ_ORT = o.ID where a.ADR_ID = ? and a." + flag +
         " = 'J' order by a.ID";
}

inline std::string ListenArtikelSql() {
  return "select " +
         CaptionColumns(
             {{"a.ID", 78}, {"a.ARTIKELNUMMER_E", 79}, {"a.ARTIKELNUMMER_H", 80}, {"a.ARTIKELTYP", 81}, {"w.NAME", 77},
              {"a.MATCHCODE", 82}, {"a.KURZTEXT", 83}, {"a.TEXT_STAMM", 84}, {"a.TEXT_VARI", 85}, {"a.TEXT_USER", 86},
              {"a.KALK_ART", 87}, {"a.AUFSCHLAGSBASIS", 88}, {"a.PROZ_AUFSCHLAG", 89}, {"a.PROZ_EK", 90},
              {"a.PROZ_VK", 91}, {"a.PROZ_LIEFER", 92}, {"a.PROZ_MONTAGE", 93}, {"a.PROZ_VERTRAGEN", 94},
              {"a.PROZ_MWST", 95}, {"a.PROZ_AUFPREIS", 96}, {"a.PREIS_LISTE", 97}, {"a.PREIS_LISTE1", 98},
              {"a.PREIS_ZUSCHLAG", 99}, {"a.PREIS_EK", 100}, {"a.PREIS_EK1", 101}, {"a.PREIS_VK", 102},
              {"a.PREIS_BRUTTO", 103}, {"a.PREIS_LIEFER", 104}, {"a.PREIS_VERTRAGEN", 105}, {"a.PREIS_MONTAGE", 106},
              {"a.PREIS_MWST", 107}, {"a.PREIS_ERLOES", 108}, {"a.PREIS_ERLOES1", 109}, {"a.PREIS_AUFSCHLAG", 110},
              {"a.WAEHRUNGSKUERZEL", 111}, {"a.WAEHRUNGSFAKTOR", 112}, {"a.ANZAHL", 113}, {"a.BILD", 114},
              {"a.INFO1", 115}, {"a.INFO2", 116}, {"a.INFO3", 117}, {"a.M_X", 118}, {"a.M_Y", 119}, {"a.M_Z", 120},
              {"a.GEWICHT", 121}, {"a.MENGE", 122}, {"a.MENGENEINHEIT", 123}, {"a.BERECHNUNGSART", 124},
              {"a.LAGERFAEHIG", 125}, {"a.GESPERRT", 126}, {"a.SPERRBEMERKUNG", 127}}) +
         " from T_ART a left join T_ART_WARENGRUPPE w on a.WARENGRUPPE = w.ID where a.ID = ?";
}

// ZBM and ZLM share one caption; the second is told apart by a suffix, so
// templates that name the caption read the first.
inline std::string ListenLagerSql() {
  return "select " +
         CaptionColumns({{"bl.ID", 70}, {"bl.ZBM", 71}, {"bl.BEM", 72}, {"bl.GEM", 73}, {"bl.ZLM as ZLM", -1},
                         {"bl.LAM", 75}, {"l.NAME", 76}}) +
         " from T_BESTELL_LAGER bl join T_ART_LAGER l on bl.LAGER_ID = l.ID where bl.ART_ID = ? order by l.NAME, bl.ID";
}

// a supplier row whose condition row is missing is listed all the same;
// the default supplier ('J') first
inline std::string ListenLieferantSql() {
  return "select " +
         CaptionColumns({{"ak.ADR_ID", 138}, {"ak.ARTIKELNUMMER", 139}, {"k.AUFSCHLAGBASIS", 152},
                         {"ak.DEFAULTL", 142}, {"k.KALKART", 153}, {"ak.PREIS_EK", 140}, {"ak.PREIS_LISTE", 141},
                         {"k.PROZ_AUFPREIS", 154}, {"k.PROZ_AUFSCHLAG", 155}, {"k.PROZ_EK", 156},
                         {"k.PROZ_LIEFER", 158}, {"k.PROZ_MONTAGE", 159}, {"k.PROZ_VERTRAGEN", 161}}) +
         " from T_ART_KONDITIONEN ak left join T_KONDITIONEN k on ak.KONDITION_ID = k.ID where ak.ART_ID = ? order by "
         "ak.DEFAULTL, ak.ID";
}

// its field names come from the caption table (AdresskopfCaptions)
inline constexpr const char* kListenAdresskopfSql =
    "select ID, ADRESSNUMMER, MATCHCODE, INFO1, INFO2, INFO3 from T_ADR where ID = ?";

// A project's head, and the documents read by where (one "?"), as the
// statistics and the project list print them.
inline std::string ProjektDetailSql() {
  return "select " +
         CaptionColumns({{"KUNDEN_ID", 40}, {"BEARBEITER_ID", 41}, {"VERTRETER_ID", 42}, {"PROJ_IDENT", 43},
                         {"MATCHCODE", 44}, {"TITEL", 45}, {"BESCHREIBUNG", 46}, {"ARCHIV", 47}}) +
         " from T_PROJ where ID = ?";
}

inline std::string VorgangDetailSql(const std::string& where) {
  return "select " +
         CaptionColumns({{"v.ID", 48}, {"v.PROJ_ID", 49}, {"v.KUNDEN_ID", 50}, {"v.VERTRETER_ID", 51},
                         {"v.BEARBEITER_ID", 52}, {"va.VORGANGSART", 53}, {"v.VORGANGSNUMMER", 54},
                         {"v.MATCHCODE", 55}, {"v.TITEL", 56}, {"v.BESCHREIBUNG", 57}, {"vt.TEXT", 58},
                         {"nt.TEXT", 59}, {"v.BACKUP_DATUM", 60}, {"v.BACKUP_STATUS", 61}, {"v.VORGANGSSTATUS", 62},
                         {"v.DATUM", 63}, {"v.ARCHIV", 64}}) +
         " from T_VORGANG v join T_VORGANG_ARTEN va on v.VORGANGSART = va.ID left join T_TXT vt on v.VORTEXT = vt.ID "
         "left join T_TXT nt on v.NACHTEXT = nt.ID " + where;
}

}  // namespace kelmoria
