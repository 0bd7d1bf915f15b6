// The number query bounds its index scan with the fixed start of the
// pattern; against a real tenant database it must find exactly what the
// pattern alone finds, also for the odd numbers and masks a tenant holds.
#include <gtest/gtest.h>

#include "DMMainTestSupport.h"
#include "UnitNummernmaske.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Numbers of customers (type 2); prospects (type 3) carry numbers that fit
// the same patterns and must never count.
const char* const kCustomerNumbers[] = {"K-001", "K-0099", "K-100", "k-101", "K-10 ", "K-1_2", "K-1%2", "KX-05",
                                        "K-Ä01", "K-",    "K-9z",   "K-1ab", "AB-07", "K--12", "K-Z98"};
// AB-99 would beat the customer AB-07 for AB-__, and K-Ä99 would beat K-Ä01 for K-Ä__, so a query
// that lost the type condition would give a different number.
const char* const kProspectNumbers[] = {"K-999", "K-1x2", "K-Ä99", "AB-99"};

std::vector<std::string> Numbers(db::TTransaction& t, const std::string& where, const std::string& pattern) {
  db::TStatement s(&t, "select ADRESSNUMMER from T_ADR where ADR_TYP=2 and " + where + " order by ADRESSNUMMER desc");
  // :PREFIX is bound only when the condition names it, so one function serves both queries. The
  // falling order puts the highest number at the front.
  if (where.find(":PREFIX") != std::string::npos) s.Param("PREFIX").SetString(LikePrefix(pattern));
  s.Param("MASKE").SetString(pattern);
  std::vector<std::string> found;
  for (bool row = s.Open(); row; row = s.Fetch()) found.push_back(s.Field(0).AsString());
  return found;
}

// Stores both lists in a new tenant. The expected numbers are read through owner_, apart from the
// module whose draw is tested.
class NummernDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    std::vector<std::string> rows = {
        "insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'anna', 'AB')"};
    int id = 0;
    const auto add = [&](const char* number, int type) {
      // One counter runs over both lists, giving n1 to n15 for customers and n16 to n19 for
      // prospects, so the keys stay distinct.
      rows.push_back("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('n" +
                     std::to_string(++id) + "', " + std::to_string(type) + ", '" + number + "', 'M', 'N')");
    };
    for (const char* n : kCustomerNumbers) add(n, 2);
    for (const char* n : kProspectNumbers) add(n, 3);
    Exec(tenant_, rows);
    qvoConfig->AktUser = "anna";
    owner_.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  }
  void TearDown() override { qvoConfig->AktUser = ""; }
  // The stored numbers as the pattern alone finds them, the highest first.
  std::vector<std::string> Numbers(const std::string& where, const std::string& pattern) {
    db::TTransaction t(&owner_);
    t.Start();
    // The member hides the free function of the same name, so the call needs ::.
    return ::Numbers(t, where, pattern);
  }
  std::string tenant_;
  db::TAttachment owner_;
};

TEST_F(NummernDrawTest, PrefixBoundFindsWhatThePatternAloneFinds) {
  // Patterns that begin with a wildcard, and the empty one, have no fixed start to bound the scan.
  // In K-1_2 the _ matches one character of any kind, so it finds K-1_2 as well as K-1%2.
  const char* const patterns[] = {"K-___", "K-____", "K-%",   "K-1_2", "K-1%",  "%",     "_-___",  "",
                                  "K-Ä__", "k-___",  "K-10 ", "K-10",  "K-_0_", "K-",    "%-1__", "K-1\\_2",
                                  "AB-__", "K-Z%",   "K%9",   "_",     "K-9z",  "K--__", "KX-05"};
  for (const char* p : patterns) {
    SCOPED_TRACE(p);
    const auto plain = Numbers("ADRESSNUMMER like :MASKE", p);
    EXPECT_EQ(Numbers("ADRESSNUMMER starting with :PREFIX and ADRESSNUMMER like :MASKE", p), plain);
  }
}

TEST_F(NummernDrawTest, DrawCountsOnTheHighestNumberThePatternFinds) {
  const char* const masks[] = {"K-|X|X|X", "K-|X|X|X|X", "K-1_|X", "K-1%|X", "%|X", "|X-|X|X|X",  "k-|X|X|X",
                               "K-Ä|X|X", "|K-|X|X",    "K-|X",   "K-9|X", "",    "K-|X|X|X|X|X", "K-Z|X|X"};
  TDMMain dm;
  dm.ConnectMandant(tenant_);
  for (const char* m : masks) {
    SCOPED_TRACE(m);
    Exec(tenant_, {std::string("update T_ADR_NR_MASKE set ADR_NR_MASKE='") + m + "' where ADR_TYP=2"});
    TNummernmaske mask;
    // The short name stored for anna, so that the expected pattern and the module's own agree on
    // masks with |K.
    mask.SetKuerzel("AB");
    const auto plain = Numbers("ADRESSNUMMER like :MASKE", mask.GetLikeMask(m));
    std::string highest = plain.empty() ? std::string() : plain.front();
    while (!highest.empty() && highest.back() == ' ') highest.pop_back();
    // The expected value goes through the same GetNextNumber, so this checks which number the
    // module finds as the highest, not how it counts on.
    EXPECT_EQ(GetNextAdressnummer(dm, adKunde), mask.GetNextNumber(m, highest));
  }
}

}  // namespace
