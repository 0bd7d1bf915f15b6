/*
 * Builds the stock data that the purchasing, wizard and transfer tests start from, and offers
 * helpers to extend and read it. SetUp lays a store, a project, an article, two store records and
 * an order on top of the base tenant, in the order in which they refer to each other. Artikel,
 * Vorgang and Zeile add more of the same, while Counters, Lam, Record and Status read the result
 * back from the database rather than from the module under test. Store records have a LAGER_ID and
 * belong to the own address; customer records have none, and several tests select them by that.
 */
#pragma once
// A tenant with one stock-capable master article in two stores (A the
// default store with 10, B with 5), its standard supplier, and one
// customer order of kind -3 with one line of 5 pieces of it.

#include <thread>

#include "MasterdataTestSupport.h"

namespace kelmoria::testsupport {

class LagerDbTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    // The name is expected later as the BESTELLER of a purchase order.
    qvoConfig->AktUser = "tester";
    Exec(tenant_, {"insert into T_ART_LAGER (ID, NAME, DEFAULTL) values ('LB', 'Lager B', 'N')",
                   "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')"});
    // The default store comes with the base tenant, so its key is looked up here and not set.
    lagerA_ = Q("select ID from T_ART_LAGER where DEFAULTL = 'J'");
    Artikel("m1", "J");
    Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('sA', '" + lagerA_ +
                       "', 'own', 'm1', 10)",
                   "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('sB', 'LB', 'own', 'm1', 5)"});
    Vorgang("v1", -3, "kunde");
    Zeile("v1", "vz1", 1, 5, "m1");
  }

  void Artikel(const std::string& id, const std::string& lagerfaehig, const std::string& vz = "",
               const std::string& ursprung = "", int typ = 0, const std::string& parent = "") {
    // Quotes a key or turns an empty one into SQL null, so that a left-out line, master or parent
    // is stored as no reference at all.
    auto q = [](const std::string& v) { return v.empty() ? std::string("null") : "'" + v + "'"; };
    Exec(tenant_, {"insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, LAGERFAEHIG, URSPRUNG, "
                   "PARENT, PREIS_EK1) values ('" + id + "', " + q(vz) + ", 'NR-" + id + "', " + std::to_string(typ) +
                       ", '" + lagerfaehig + "', " + q(ursprung) + ", " + q(parent) + ", 12.5)",
                   "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k-" + id + "', '" + id +
                       "', 'lief', 'J')"});
  }
  void Vorgang(const std::string& id, int art, const std::string& kunde) {
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('" +
                   id + "', 'p1', '" + kunde + "', " + std::to_string(art) + ", 'N-" + id + "', 'N')"});
  }
  // An article line with its own article copy of the master.
  void Zeile(const std::string& vorgang, const std::string& id, int pos, int menge, const std::string& master,
             const std::string& lagerfaehig = "J", int typ = 0, const std::string& parent = "") {
    // The line is written first and already names its article copy 'c-' plus the line key; the
    // copy follows and points back to the line. A sub-article therefore has to give the 'c-' key
    // of its parts list as parent.
    Exec(tenant_, {"insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS, P_POS_ORDER) values ('" +
                   id + "', '" + vorgang + "', 0, 'c-" + id + "', " + std::to_string(menge) + ", '" +
                   std::to_string(pos) + "', " + std::to_string(pos) + ")"});
    Artikel("c-" + id, lagerfaehig, id, master, typ, parent);
  }
  std::string Counters(const std::string& record) {
    return Q("select ZBM || '/' || BEM || '/' || GEM || '/' || ZLM || '/' || LAM from T_BESTELL_LAGER where ID = '" +
             record + "'");
  }
  std::string Lam(const std::string& record) { return Q("select LAM from T_BESTELL_LAGER where ID = '" + record + "'"); }
  std::string Record(const std::string& vz) {
    return Q("select BESTELL_LAGER_NR from T_VORGANGSZEILEN where ID = '" + vz + "'");
  }
  int Status(const std::string& vz) {
    // The block turns the procedure's output value into a result row that Q can read. stoi throws
    // if no number comes back.
    return std::stoi(Q("execute block returns (S integer) as begin execute procedure P_GET_VORGANGSZEILEN_STATUS('" +
                       vz + "') returning_values :S; suspend; end"));
  }
  // A second workstation on the same tenant.
  std::unique_ptr<TDMMain> Workstation() {
    // Has a database connection of its own, so its transactions can block those of dm_. The caller
    // must keep it alive as long as the modules built on it.
    auto dm = std::make_unique<TDMMain>();
    dm->ConnectMandant(tenant_);
    return dm;
  }
  std::string lagerA_;
};

}  // namespace kelmoria::testsupport
