// The telephony manager (shared instance, do-nothing manager, the sales
// manager over a scripted line) and the caller lookup over the phone
// numbers of a real tenant.
#include "MasterdataTestSupport.h"
#include "UnitNormalizePhoneNumber.h"
#include "UnitTTapiManager.h"
#include "UnitTelefonliste.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class TapiTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseTapiManager();
    SalesCoreSlots().TapiLine = {};
  }
};

TEST_F(TapiTest, TheFirstCallFixesTheImplementation) {
  ITapiManager* light = GetTapiManager(false);
  EXPECT_NE(dynamic_cast<TTapiManagerCompleteLight*>(light), nullptr);
  EXPECT_EQ(GetTapiManager(true), light);
  ReleaseTapiManager();
  ITapiManager* sales = GetTapiManager(true);
  EXPECT_NE(dynamic_cast<TTapiManagerSales*>(sales), nullptr);
  EXPECT_EQ(GetTapiManager(false), sales);
  // without a back end nothing can be opened
  EXPECT_TRUE(sales->GetDevices().empty());
  EXPECT_THROW(sales->SetActive(true), ETelephonyError);
  EXPECT_FALSE(sales->GetActive());
}

TEST_F(TapiTest, TheDoNothingManager) {
  TTapiManagerCompleteLight m;
  int calls = 0;
  m.SetOnIncomingCall([&](const std::string&) { ++calls; });
  m.SetActive(true);
  m.SetDevice("Leitung 1");
  m.TestDevice("Leitung 1");
  EXPECT_FALSE(m.GetActive());
  EXPECT_TRUE(m.GetDevices().empty());
  EXPECT_EQ(m.GetDeviceName(), "");
  EXPECT_FALSE(m.Dial("0731 12345"));
  EXPECT_FALSE(m.GetOnIncomingCall());
  EXPECT_EQ(calls, 0);
}

TEST_F(TapiTest, TheSalesManagerOverAScriptedLine) {
  TScriptedTapiLine* line = nullptr;
  SalesCoreSlots().TapiLine = [&] {
    auto l = std::make_unique<TScriptedTapiLine>();
    l->DeviceList = {"Leitung 1", "Leitung 2"};
    l->FailingDevices = {"Leitung 2"};
    line = l.get();
    return l;
  };
  ITapiManager* m = GetTapiManager(true);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(m->GetDevices(), (std::vector<std::string>{"Leitung 1", "Leitung 2"}));

  m->TestDevice("Leitung 1");
  EXPECT_EQ(line->Log, (std::vector<std::string>{"device Leitung 1", "open", "close"}));
  EXPECT_FALSE(m->GetActive());
  EXPECT_THROW(m->TestDevice("Leitung 2"), ETelephonyError);

  m->SetDevice("Leitung 1");
  EXPECT_FALSE(m->Dial("0073112345")) << "line closed";
  m->SetActive(true);
  EXPECT_TRUE(m->GetActive());
  EXPECT_FALSE(m->Dial("")) << "no number";
  auto call = m->Dial("0073112345");
  ASSERT_TRUE(call);
  EXPECT_EQ(line->Dialled, std::vector<std::string>{"0073112345"});
  m->SetDevice("Leitung 1");
  EXPECT_FALSE(m->GetActive()) << "choosing a device closes the line";
  EXPECT_EQ(m->GetDeviceName(), "Leitung 1");

  std::vector<std::string> events;
  line->HangUp("007311");  // no handler: nothing
  m->SetOnIncomingCall([&](const std::string& n) { events.push_back("in " + n); });
  line->CallerIdOfOutgoing("0073112345");
  line->RingIn("00731999");
  m->SetOnCallEnd([&](const std::string& n) { events.push_back("end " + n); });
  line->HangUp("00731999");
  EXPECT_EQ(events, (std::vector<std::string>{"in 00731999", "end 00731999"}));
  EXPECT_TRUE(m->GetOnIncomingCall());
}

class AnruferTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_, {"update T_ADR_ANSCHRIFTEN set TELEFON1 = '0731 / 123-45' where ID = 'an-kunde'",
                   "update T_ADR_ANSCHRIFTEN set TELEFON1 = '+49 731 12345', MOBILFUNK = '0171-4711' where ID = "
                   "'an-lief'",
                   "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, VORNAME, NAME1, TELEFON) values ('k1', "
                   "'an-kunde', 'Herr', 'Max', 'Muster', '0731 999')",
                   "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, VORNAME, NAME1, MOBILFUNK) values ('k2', "
                   "'an-kunde', 'Frau', 'Eva', 'Beispiel', '+49 (0) 171 555')"});
    auto& n = dm_->GetPhoneNormalizer();
    n.CountryPrefix = "0049";
    n.PrefixToStrip = "0";
    n.PrefixToDial = "0";
  }
};

TEST_F(AnruferTest, CallersAreFoundByTheirNormalisedNumber) {
  auto& list = dm_->GetTelefonnummernListe();
  const auto& norm = dm_->GetPhoneNormalizer();
  // the postal row's number once per contact
  int kundeTelefon = 0;
  const TTelefonnummernListeAllerAdressenUndAnsprechpartner* first12345 = nullptr;
  for (const auto& e : list.Items()) {
    if (e.Nummer == "004973112345") {
      if (!first12345) first12345 = &e;
      if (e.Adressnummer == "K-1") ++kundeTelefon;
    }
  }
  EXPECT_EQ(kundeTelefon, 2);
  EXPECT_EQ(list.Count(), 6u);  // kunde: 2 x own number, 2 contacts; lief: 2 numbers
  struct TCase {
    const char* Incoming;
    const char* Nummer;  // nullptr: not found
    const char* Kontakt;
  };
  const TCase cases[] = {
      {"00731999", "K-1", "Herr  Max Muster "},              // outside-line prefix stripped first
      {"0731999", "K-1", "Herr  Max Muster "},               // without it
      {"00171555", "K-1", "Frau  Eva Beispiel "},
      {"001714711", "L-1", "    "},                          // a postal row without contact
      {"0", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"0999", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto* e = list.FindByNumber(c.Incoming, norm);
    if (!c.Nummer) {
      EXPECT_EQ(e, nullptr) << c.Incoming;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.Incoming;
    EXPECT_EQ(e->Adressnummer, c.Nummer) << c.Incoming;
    EXPECT_EQ(e->KontaktName, c.Kontakt) << c.Incoming;
  }
  // a number at two addresses: the entry built first answers
  ASSERT_NE(first12345, nullptr);
  EXPECT_EQ(list.FindByNumber("0073112345", norm), first12345);
  EXPECT_EQ(list.FindByNumber("0073112345", norm)->AdressName.substr(0, 6), "Firma ");
}

TEST_F(AnruferTest, TheListIsKeptUntilCleared) {
  auto* list = &dm_->GetTelefonnummernListe();
  const std::size_t n = list->Count();
  Exec(tenant_, {"update T_ADR_ANSCHRIFTEN set TELEFON2 = '0731 1' where ID = 'an-own'"});
  EXPECT_EQ(dm_->GetTelefonnummernListe().Count(), n);
  dm_->ClearTelefonnummernListe();
  EXPECT_EQ(dm_->GetTelefonnummernListe().Count(), n + 1);
}

}  // namespace
