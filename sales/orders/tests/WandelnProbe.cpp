// One workstation of the conversion tests run as processes of their own:
// converts the quotes of its matchcode into customer orders, each under the
// number the wizard would draw for it. Prints every failure; exits 1 when
// one failed.
//   WandelnProbe <database> <matchcode> <start, ms since the epoch>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitMessages.h"

using namespace kelmoria;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string matchcode = argv[2];
  qvoConfig = new TqvoConfig();
  BuildMessageTable();
  qvoConfig->AktUser = matchcode;
  int failures = 0;
  try {
    TDMMain dm;
    dm.ConnectMandant(argv[1]);
    std::vector<std::string> quellen;
    {
      db::TTransaction t(&dm.IBDatabase1);
      t.Start();
      db::TStatement st(&t, "select ID from T_VORGANG where MATCHCODE=:M and VORGANGSART=-1 order by VORGANGSNUMMER");
      st.Param("M").SetString(matchcode);
      for (bool row = st.Open(); row; row = st.Fetch()) quellen.push_back(FeldText(st.Field(0)));
      st.Close();
      t.Commit();
    }
    // every workstation starts at the same moment
    std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(argv[3]))));
    for (const std::string& id : quellen) {
      try {
        TDMVorgang m(dm);
        m.Init("", id, "", 1);
        m.Open("");
        if (!m.Locate(id)) throw std::runtime_error("nicht gefunden");
        TWandelnAuswahl a;
        a.Vorgangsart = vaBestellungKunde;
        a.Vorgangsnummer = a.GezogeneNummer = dm.GetNextVorgangsnummer(vaBestellungKunde);
        a.Zeilen = m.WandelnZeilen(id);
        m.WandelnAusfuehren(a);
      } catch (const std::exception& e) {
        ++failures;
        std::fprintf(stderr, "%s: %s\n", id.c_str(), e.what());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  return failures ? 1 : 0;
}
