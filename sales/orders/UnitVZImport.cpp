/*
 * Reads the lines of a source document for choosing and copies the chosen ones into the line
 * module's document. Reading uses a transaction of its own, committed before the lines are
 * returned; copying goes through the line module.
 */
#include "UnitVZImport.h"

#include "UnitDMMain.h"
#include "UnitDMVZ.h"

namespace kelmoria {

std::vector<TWandelnZeile> VZImportZeilen(TDMMain& dm, const std::string& quellVorgangID) {
  std::vector<TWandelnZeile> zeilen;
  db::TTransaction t(&dm.IBDatabase1);
  t.Start();
  {
    db::TStatement st(&t,
                      "select z.ID, z.PARENT, z.ART_ID, z.\"POSITION\", z.ARTIKELNUMMER_H, z.KURZTEXT, z.MENGE, "
                      "z.GESAMTPREIS, z.GRAFIK_ID, z.BESCHREIBUNG from P_SELECT_VORGANGSZEILEN(:VORGANG_ID) z");
    st.Param("VORGANG_ID").SetString(quellVorgangID);
    for (bool row = st.Open(); row; row = st.Fetch()) {
      TWandelnZeile z = WandelnZeileAus(st);
      if (z.KURZTEXT.empty() && !st.Field(9).IsNull()) {
        const auto lines = RichTextLines(st.Field(9).AsString());
        if (!lines.empty()) z.KURZTEXT = lines.front();
      }
      zeilen.push_back(std::move(z));
    }
  }
  // The block above has already destroyed the statement, so none is open on the transaction when
  // it is committed.
  t.Commit();
  return zeilen;
}

TVZImportErgebnis VZImportieren(TDMVZ& vz, const std::vector<TWandelnZeile>& zeilen) {
  TVZImportErgebnis r;
  TUID zuletzt;
  for (const auto& z : zeilen) {
    if (z.WANDELN != "J") continue;
    // Each main line must precede its sub-articles: graphic 5 of a main line and graphic 6 of its
    // sub-article both pair with zuletzt, the new main line.
    if (z.PARENT.empty()) {
      zuletzt = vz.CopyVorgangszeileNach(z.ID.str(), vz.GetVorgangID().str(), -1, false);
      r.NeueZeilen.push_back(zuletzt);
    }
    if (z.GRAFIK_ID != 0) {
      r.AlteGrafikIDs.push_back(z.GRAFIK_ID);
      r.Paare.push_back({zuletzt, z.GRAFIK_ID});
    }
  }
  return r;
}

}  // namespace kelmoria
