// The login and administration server clients against a fake service on
// loopback: the requests they send, the answers they take and the ones
// they refuse, and the token methods of the module on top of them.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "AccountServers.h"
#include "FakePortal.h"
#include "KataliaTestBase.h"

namespace kelmoria::katalia::testing {
namespace {

using nlohmann::json;

TPortalSettings Portal(const TFakePortal& fake) {
  TPortalSettings s;
  s.Host = fake.Host();
  s.ConnectTimeoutMs = 2000;
  s.ReadTimeoutMs = 1000;
  return s;
}

// A service that knows one token: its account 17 in group 3 sees KEL.
TFakeReply GoodService(const std::string& line, const std::string&) {
  if (line.find("/GetAdressAndUserIDByToken/good%2Ftok%2E1/") != std::string::npos)
    return JsonReply(R"({"result":[{"aid":"17","usergroup":"3"}]})", 200, "Pragma: dssession=S42,dssessionexpires=1\r\n");
  if (line.find("/GetAdressIDByToken/good%2Ftok%2E1/") != std::string::npos)
    return JsonReply(R"({"result":[17]})");
  if (line.find("/GetManuList/good%2Ftok%2E1/17/") != std::string::npos)
    return JsonReply(R"({"result":[[{"kuerzel":"kel","konv_date":"2026-11-03"},{"kuerzel":"XYZ"}]]})");
  if (line.find("/GetManufacturerOverview/") != std::string::npos)
    return JsonReply(R"({"result":[[{"kuerzel":"MINI"}]]})");
  return JsonReply(R"({"SessionExpired":"Token abgelaufen"})", 403);
}

TEST(AccountServersTest, RequestsAndAnswersOfTheTwoClients) {
  TFakePortal fake(GoodService);
  TAuthSrvClientConnection login(Portal(fake));
  EXPECT_EQ(&login.AuthSrv(), &login.AuthSrv());
  json account = login.AuthSrv().GetAdressAndUserIDByToken("good/tok.1");
  EXPECT_EQ(account["aid"], "17");
  EXPECT_EQ(login.Connection().SessionId(), "S42");
  EXPECT_EQ(login.AuthSrv().GetAdressIDByToken("good/tok.1"), 17);

  TAdmqvoSrvClientConnection admin(Portal(fake));
  json list = admin.AdmqvoSrv().GetManuList("good/tok.1", 17);
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list.size(), 2u);
  admin.AdmqvoSrv().GetManufacturerOverview("onlywebvisiblewithoutprice=J");

  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0], "GET /authsrv/AuthSrv.dll/datasnap/rest/AuthSrv/GetAdressAndUserIDByToken/good%2Ftok%2E1/ HTTP/1.1");
  EXPECT_EQ(requests[2], "GET /admqvosrv/AdmqvoSrvISAPI.dll/datasnap/rest/AdmqvoSrv/GetManuList/good%2Ftok%2E1/17/ HTTP/1.1");
  EXPECT_EQ(requests[3],
            "GET /admqvosrv/AdmqvoSrvISAPI.dll/datasnap/rest/AdmqvoSrv/GetManufacturerOverview/"
            "?onlywebvisiblewithoutprice=J HTTP/1.1");
  // the session id of the first answer goes with the next request of that connection
  auto headers = fake.RequestHeaders();
  EXPECT_EQ(headers[0].find("Pragma:"), std::string::npos);
  EXPECT_NE(headers[1].find("Pragma: dssession=S42"), std::string::npos);
  EXPECT_EQ(headers[2].find("Pragma:"), std::string::npos);
}

TEST(AccountServersTest, PathEncodingKeepsEachValueOneSegment) {
  EXPECT_EQ(EncodePathValue("a b#c%d.e/f:g?h\\i^j`k{l|m}n"), "a%20b%23c%25d%2Ee%2Ff%3Ag%3Fh%5Ci%5Ej%60k%7Bl%7Cm%7Dn");
  EXPECT_EQ(EncodePathValue("\xC3\xA4~!"), "%C3%A4~!");
}

TEST(AccountServersTest, OnlyLoopbackMayGoWithoutTls) {
  struct TCase {
    const char* Host;
    const char* Base;  // empty: refused
  };
  const TCase cases[] = {
      {"portal.example.com", "https://portal.example.com:443/authsrv/AuthSrv.dll/"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/authsrv/AuthSrv.dll/"},
      {"http://localhost", "http://localhost/authsrv/AuthSrv.dll/"},
      {"http://[::1]:81", "http://[::1]:81/authsrv/AuthSrv.dll/"},
      {"http://portal.example.com", ""},
      {"http://127.0.0.1@evil.example", ""},
      {"https://portal.example.com", ""},
      {"portal.example.com/x", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    TPortalSettings s;
    s.Host = c.Host;
    TDSRestConnection con(s, kAuthSrvUrlPath);
    if (*c.Base)
      EXPECT_EQ(con.BaseUrl(), c.Base) << c.Host;
    else
      EXPECT_THROW(con.BaseUrl(), EServerCallError) << c.Host;
  }
}

// Every bad answer fails with a German message that names the call.
TEST(AccountServersTest, BadAnswersFailNamingTheCall) {
  struct TCase {
    const char* What;
    TFakeReply Reply;
    const char* MessagePart;
  };
  const TCase cases[] = {
      {"expired", JsonReply(R"({"SessionExpired":"Token abgelaufen"})", 403), "403 Forbidden:\nToken abgelaufen"},
      {"error status", JsonReply(R"({"error":"Falscher Händler"})", 500), "500 Internal Server Error:\nFalscher Händler"},
      {"garbage", JsonReply("<html>kein json</html>"), "kein JSON"},
      {"empty result", JsonReply(R"({"result":[]})"), "kein Ergebnis"},
      {"cut short",
       {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{\"result\":[{\"aid\"", {}},
       "brach die Antwort ab"},
      {"timeout", {JsonReply(R"({"result":[{"aid":"1"}]})").Raw, std::chrono::milliseconds(2500)}, "brach die Antwort ab"},
      {"no object", JsonReply(R"({"result":["17"]})"), "kein Konto"},
  };
  for (const auto& c : cases) {
    TFakePortal fake([&](const std::string&, const std::string&) { return c.Reply; });
    TAccountServers servers(Portal(fake));
    try {
      servers.GetAdressAndUserIDByToken("tok");
      ADD_FAILURE() << c.What;
    } catch (const EServerCallError& e) {
      std::string m = e.what();
      EXPECT_EQ(m.rfind("GetAdressAndUserIDByToken: ", 0), 0u) << c.What << ": " << m;
      EXPECT_NE(m.find(c.MessagePart), std::string::npos) << c.What << ": " << m;
      EXPECT_EQ(m.find("tok/"), std::string::npos) << "the token stays out of messages";
    }
  }
}

TEST(AccountServersTest, RefusedConnectionAndBadLists) {
  std::string host;
  {
    TFakePortal gone([](const std::string&, const std::string&) { return JsonReply("{}"); });
    host = gone.Host();
  }
  TPortalSettings s;
  s.Host = host;
  s.ConnectTimeoutMs = 2000;
  EXPECT_THROW(TAccountServers(s).GetAdressIDByToken("tok"), EServerCallError);

  TFakePortal fake([](const std::string& line, const std::string&) {
    if (line.find("GetManuList") != std::string::npos) return JsonReply(R"({"result":[[{"kuerzel":"KEL"},"MINI"]]})");
    return JsonReply(R"({"result":[{"kuerzel":"KEL"}]})");
  });
  TAccountServers servers(Portal(fake));
  EXPECT_THROW(servers.GetManuList("tok", 1), EServerCallError);
  EXPECT_THROW(servers.GetManufacturerOverview(""), EServerCallError);
}

TEST(AccountServersTest, AnswerInLatin1IsRead) {
  TFakePortal fake([](const std::string&, const std::string&) {
    std::string body = "{\"result\":[{\"aid\":\"5\",\"usergroup\":\"M\xFC\"}]}";
    return TFakeReply{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body,
                      {}};
  });
  TTokenAccount a = TAccountServers(Portal(fake)).GetAdressAndUserIDByToken("tok");
  EXPECT_EQ(a.Aid, "5");
  EXPECT_EQ(a.UserGroup, "M\xC3\xBC");
}

TEST(AccountServersTest, MissingMembersAndAnExpiredSession) {
  int calls = 0;
  TFakePortal fake([&](const std::string&, const std::string&) {
    if (++calls == 1) return JsonReply(R"({"result":[{"name":"ohne"}]})", 200, "Pragma: dssession=S1\r\n");
    return JsonReply(R"({"SessionExpired":"abgelaufen"})", 403);
  });
  TAuthSrvClientConnection login(Portal(fake));
  EXPECT_TRUE(login.AuthSrv().GetAdressAndUserIDByToken("tok").is_object());
  EXPECT_EQ(login.Connection().SessionId(), "S1");
  EXPECT_THROW(login.AuthSrv().GetAdressAndUserIDByToken("tok"), EServerCallError);
  // the server forgot the session: so does the connection
  EXPECT_EQ(login.Connection().SessionId(), "");
  EXPECT_NE(fake.RequestHeaders()[1].find("Pragma: dssession=S1"), std::string::npos);

  TFakePortal plain([](const std::string&, const std::string&) { return JsonReply(R"({"result":[{"name":"ohne"}]})"); });
  TTokenAccount a = TAccountServers(Portal(plain)).GetAdressAndUserIDByToken("tok");
  EXPECT_EQ(a.Aid, "-1");
  EXPECT_EQ(a.UserGroup, "0");
  // no result array: address id 0, as the login server's client reads it
  TFakePortal none([](const std::string&, const std::string&) { return JsonReply(R"({"other":1})"); });
  EXPECT_EQ(TAccountServers(Portal(none)).GetAdressIDByToken("tok"), "0");
}

class PortalTokenListsTest : public TKataliaTest {};

TEST_F(PortalTokenListsTest, TokenMethodsOverTheRealClients) {
  TFakePortal fake(GoodService);
  module_->SetAccountServers(PortalAccountServers(Portal(fake)));
  std::string xml, dates;
  ASSERT_TRUE(module_->ocdGetManufacturerDB15_V2("good/tok.1", xml).Ok());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  std::vector<std::string> ids;
  for (auto m : doc.document_element().children("ManufacturerI"))
    ids.push_back(std::string(m.child_value("ManfID")) + "/" + m.child_value("showprice"));
  // group 3: no overview asked, only the granted manufacturer
  EXPECT_EQ(ids, std::vector<std::string>{"KEL/-1"});
  for (const auto& r : fake.Requests()) EXPECT_EQ(r.find("GetManufacturerOverview"), std::string::npos);

  ASSERT_TRUE(module_->ocdGetManufacturerDates("good/tok.1", dates).Ok());
  EXPECT_EQ(dates, "kel;2026-11-03\r\n");

  TOcdResult refused = module_->ocdGetManufacturerDB15_V2("other", xml);
  EXPECT_FALSE(refused.Ok());
  EXPECT_NE(refused.Message.find("GetAdressAndUserIDByToken"), std::string::npos);
  EXPECT_TRUE(xml.empty());
}

TEST_F(PortalTokenListsTest, WithoutPortalHostTheTokenMethodsSaySo) {
  module_->SetAccountServers(PortalAccountServers(TPortalSettings{}));
  std::string xml;
  TOcdResult r = module_->ocdGetManufacturerDB15_V2("tok", xml);
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.Message.find("nicht eingerichtet"), std::string::npos);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
