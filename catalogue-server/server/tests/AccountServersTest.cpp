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

// Settings that aim a client at the fake's own host, so no test in this suite needs a real
// service. The fake must outlive the clients built on these settings, since they connect to it
// with each call.
TPortalSettings Portal(const TFakePortal& fake) {
  TPortalSettings s;
  s.Host = fake.Host();
  // This limit is for setting up the connection; how long an answer may take is set apart from it
  // on the next line.
  s.ConnectTimeoutMs = 2000;
  // BadAnswersFailNamingTheCall depends on this value: its late answer is held back 2500 ms, so a
  // limit of 1000 ms gives up first. Raised above 2500, that answer would arrive whole and the
  // timeout case would fail.
  s.ReadTimeoutMs = 1000;
  return s;
}

// A service that knows one token: its account 17 in group 3 sees KEL.
TFakeReply GoodService(const std::string& line, const std::string&) {
  if (line.find("/GetAdressAndUserIDByToken/good%2Ftok%2E1/") != std::string::npos)
    return JsonReply(R"({"result":[{"aid":"17","usergroup":"3"}]})", 200, "Pragma: dssession=S42,dssessionexpires=1\r\n");
  // The id comes as a JSON number here, while the answer above carries the same 17 as text under
  // aid; the clients have to take both forms.
  if (line.find("/GetAdressIDByToken/good%2Ftok%2E1/") != std::string::npos)
    return JsonReply(R"({"result":[17]})");
  // The 17 in the path is the account id from the earlier answer, so this branch is reached only
  // by a caller that passed it on. The result is an array within an array: the outer one holds the
  // return values, the inner one is the list. The first entry is in lower case and the second has
  // no konv_date, which TokenMethodsOverTheRealClients relies on.
  if (line.find("/GetManuList/good%2Ftok%2E1/17/") != std::string::npos)
    return JsonReply(R"({"result":[[{"kuerzel":"kel","konv_date":"2026-11-03"},{"kuerzel":"XYZ"}]]})");
  // The overview is asked without a token, so the method name alone decides. MINI appears in no
  // other answer of this service, so it would show that the overview had been used.
  if (line.find("/GetManufacturerOverview/") != std::string::npos)
    return JsonReply(R"({"result":[[{"kuerzel":"MINI"}]]})");
  // Every other request ends here, above all one with a different token. The refusal is a 403
  // whose text stands under SessionExpired.
  return JsonReply(R"({"SessionExpired":"Token abgelaufen"})", 403);
}

// Runs two logins and two administration calls against one fake, which records them in order; the
// indexes 0 to 3 further down refer to that order, so a call added in between shifts them.
TEST(AccountServersTest, RequestsAndAnswersOfTheTwoClients) {
  TFakePortal fake(GoodService);
  TAuthSrvClientConnection login(Portal(fake));
  // The connection makes its proxy once and hands out the same object again. The commands a proxy
  // keeps would be lost between calls if each access made a new one.
  EXPECT_EQ(&login.AuthSrv(), &login.AuthSrv());
  json account = login.AuthSrv().GetAdressAndUserIDByToken("good/tok.1");
  // The proxy hands back the JSON object as it came: aid is still text. Turning it into an account
  // with defaults is the work of TAccountServers.
  EXPECT_EQ(account["aid"], "17");
  // The header was dssession=S42,dssessionexpires=1; the id ends at the comma and the expiry part
  // is not taken into it.
  EXPECT_EQ(login.Connection().SessionId(), "S42");
  EXPECT_EQ(login.AuthSrv().GetAdressIDByToken("good/tok.1"), 17);

  // A second connection to the same host, with a session state of its own; the header checks at
  // the end of the test build on that.
  TAdmqvoSrvClientConnection admin(Portal(fake));
  json list = admin.AdmqvoSrv().GetManuList("good/tok.1", 17);
  ASSERT_TRUE(list.is_array());
  // Two entries mean that the outer result array was taken off. Without that step the size would
  // be 1, the inner list counted as one element.
  EXPECT_EQ(list.size(), 2u);
  // This method has no path values; its single argument is the filter, which is sent as the query.
  admin.AdmqvoSrv().GetManufacturerOverview("onlywebvisiblewithoutprice=J");

  auto requests = fake.Requests();
  // ASSERT and not EXPECT, because the lines below index up to requests[3] and must not run on a
  // shorter list.
  ASSERT_EQ(requests.size(), 4u);
  // The path is built from the server's own part, datasnap/rest, the class, the method and then
  // one segment per argument, closed by a slash even when no query follows.
  EXPECT_EQ(requests[0], "GET /authsrv/AuthSrv.dll/datasnap/rest/AuthSrv/GetAdressAndUserIDByToken/good%2Ftok%2E1/ HTTP/1.1");
  EXPECT_EQ(requests[2], "GET /admqvosrv/AdmqvoSrvISAPI.dll/datasnap/rest/AdmqvoSrv/GetManuList/good%2Ftok%2E1/17/ HTTP/1.1");
  // With no arguments the slash after the method name stays and the query follows it directly,
  // without an empty segment between.
  EXPECT_EQ(requests[3],
            "GET /admqvosrv/AdmqvoSrvISAPI.dll/datasnap/rest/AdmqvoSrv/GetManufacturerOverview/"
            "?onlywebvisiblewithoutprice=J HTTP/1.1");
  // the session id of the first answer goes with the next request of that connection
  auto headers = fake.RequestHeaders();
  // No answer has come yet on the first request, so there is no session to name.
  EXPECT_EQ(headers[0].find("Pragma:"), std::string::npos);
  // The second login call goes out on the same connection and repeats the id the service gave, so
  // the service can find its session again.
  EXPECT_NE(headers[1].find("Pragma: dssession=S42"), std::string::npos);
  // The third request is the first of the administration connection. It carries no session, which
  // shows that S42 belongs to the login connection and is not shared through the host.
  EXPECT_EQ(headers[2].find("Pragma:"), std::string::npos);
}

// One row per member of a proxy: what it sends and what it hands back of
// the answer. Simple arguments go into the path (texts encoded, integers in
// decimal), the JSON argument alone is the body of a POST, the filter is the
// query; a cache variant sends the same request asking for the session
// cache and hands back the reference.
template <class TClient>
struct TMemberCase {
  // The name of the proxy's member. It is more than a label: CheckMembers reads the ending _Cache
  // from it to choose the Accept header it expects.
  const char* Member;
  // The HTTP verb, GET or POST. In these tables the rows with a JSON argument are POST, and their
  // method name stands in quotes in the URL, written as %22.
  const char* Method;
  const char* Url;     // after "datasnap/rest/"
  // Compared for GET rows too, where it is empty: such a request must carry no body.
  const char* Body;    // of a POST
  // Sent for whatever request arrives, so a wrong URL shows up in the request check and not as a
  // refused call.
  const char* Answer;  // the answer's body
  // Lists and objects are compared by their dump, numbers in decimal and booleans as true or
  // false, so that one column serves all result types. Members without a result leave it empty.
  const char* Seen;    // the result as text
  // A plain function pointer, so the lambdas in the tables must not capture anything; what they
  // need comes in through the client or is written into them.
  std::string (*Call)(TClient&);
};

json Body() { return json::parse(R"({"k":"ä"})"); }

// Drives one table through one proxy class. The connection type is deduced from the member pointer
// given as the last argument, which also says how to reach the proxy; the same checks thus serve
// both servers. Each row gets its own fake and its own connection, so no session, kept command or
// recorded request passes from one row to the next.
template <class TConnection, class TClient>
void CheckMembers(const std::vector<TMemberCase<TClient>>& cases, const std::string& urlPath,
                  TClient& (TConnection::*proxy)()) {
  for (const auto& c : cases) {
    // The checks below are the same lines for all rows; this adds the member's name to each
    // failure so that the row can be found.
    SCOPED_TRACE(c.Member);
    // The handler refers to the row and not to a copy. That holds because the fake is gone at the
    // end of the same pass of the loop, before the row changes.
    TFakePortal fake([&](const std::string&, const std::string&) { return JsonReply(c.Answer); });
    TConnection module(Portal(fake));
    // A client that throws fails its own row here. Uncaught, the exception would end the whole
    // test and hide the result of the rows after it.
    try {
      // The member pointer fetches the proxy from the connection, then the row's function makes
      // the call. The value is already text when it gets here.
      EXPECT_EQ(c.Call((module.*proxy)()), c.Seen);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    const auto requests = fake.Requests();
    // Exactly one request also shows that a cache variant does not fetch the value by itself: it
    // hands back the reference and leaves the fetch to the caller. If the count is wrong, ASSERT
    // leaves this function and the remaining rows are not run.
    ASSERT_EQ(requests.size(), 1u);
    // The whole request line is compared, so verb, path, encoding and query are checked at once.
    // For EchoString the row's part is AdmqvoSrv/EchoString/t%2Fk%2E1/?f=1, put behind the
    // server's own path.
    EXPECT_EQ(requests[0], std::string(c.Method) + " /" + urlPath + "/datasnap/rest/" + c.Url + " HTTP/1.1");
    EXPECT_EQ(fake.RequestBodies()[0], c.Body);
    // GetUsers and GetUsers_Cache send the same verb, URL and body; the Accept header is what
    // tells the service whether to send the value or keep it and send a reference.
    const bool cached = std::string(c.Member).ends_with("_Cache");
    // The search is for the exact spelling, including the capitals in JSON. Each row has sent a
    // single request, hence index 0.
    EXPECT_NE(fake.RequestHeaders()[0].find(cached ? "Accept: application/rest" : "Accept: application/JSON"),
              std::string::npos);
  }
}

// One table for the whole administration proxy. A member added to the proxy is covered only once
// it has a row here; the test can't notice one that has none.
TEST(AccountServersTest, EveryMemberOfTheAdministrationServer) {
  // The values are chosen so that mistakes show: the token t/k.1 needs encoding twice, 42 is the
  // integer argument, f=1 the filter and 0/0/1 a cache reference. A list answer is doubly nested
  // and must come back as [{"id":5}], while a single object is nested once and comes back as
  // {"id":5}. In updateGetManuList there is neither filter nor result, so its URL ends with the
  // slash and an empty result array is accepted.
  const std::vector<TMemberCase<TAdmqvoSrvClient>> cases = {
      {"EchoString", "GET", "AdmqvoSrv/EchoString/t%2Fk%2E1/?f=1", "", R"({"result":["echo"]})", "echo",
       [](TAdmqvoSrvClient& c) { return c.EchoString("t/k.1", "f=1"); }},
      {"GetInactiveReasons", "GET", "AdmqvoSrv/GetInactiveReasons/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetInactiveReasons("t/k.1", "f=1").dump(); }},
      {"GetInactiveReasons_Cache", "GET", "AdmqvoSrv/GetInactiveReasons/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.GetInactiveReasons_Cache("t/k.1", "f=1").Reference(); }},
      {"InactiveReasons", "GET", "AdmqvoSrv/InactiveReasons/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.InactiveReasons("t/k.1", "f=1").dump(); }},
      {"InactiveReasons_Cache", "GET", "AdmqvoSrv/InactiveReasons/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.InactiveReasons_Cache("t/k.1", "f=1").Reference(); }},
      {"GetAddresses", "GET", "AdmqvoSrv/GetAddresses/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetAddresses("t/k.1", "f=1").dump(); }},
      {"GetAddresses_Cache", "GET", "AdmqvoSrv/GetAddresses/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetAddresses_Cache("t/k.1", "f=1").Reference(); }},
      {"Addresses", "GET", "AdmqvoSrv/Addresses/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.Addresses("t/k.1", "f=1").dump(); }},
      {"Addresses_Cache", "GET", "AdmqvoSrv/Addresses/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.Addresses_Cache("t/k.1", "f=1").Reference(); }},
      {"updateAddress", "POST", "AdmqvoSrv/%22updateAddress%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateAddress("t/k.1", Body(), "f=1").dump(); }},
      {"updateAddress_Cache", "POST", "AdmqvoSrv/%22updateAddress%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateAddress_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"cancelAddress", "GET", "AdmqvoSrv/cancelAddress/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.cancelAddress("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetAddressesPortal", "GET", "AdmqvoSrv/GetAddressesPortal/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetAddressesPortal("t/k.1", "f=1").dump(); }},
      {"GetAddressesPortal_Cache", "GET", "AdmqvoSrv/GetAddressesPortal/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.GetAddressesPortal_Cache("t/k.1", "f=1").Reference(); }},
      {"AddressesPortal", "GET", "AdmqvoSrv/AddressesPortal/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.AddressesPortal("t/k.1", "f=1").dump(); }},
      {"AddressesPortal_Cache", "GET", "AdmqvoSrv/AddressesPortal/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.AddressesPortal_Cache("t/k.1", "f=1").Reference(); }},
      {"PostAddress", "POST", "AdmqvoSrv/%22PostAddress%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.PostAddress("t/k.1", Body(), "f=1").dump(); }},
      {"PostAddress_Cache", "POST", "AdmqvoSrv/%22PostAddress%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostAddress_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"DeleteAddress", "GET", "AdmqvoSrv/DeleteAddress/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.DeleteAddress("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetAllDefaultContacts", "GET", "AdmqvoSrv/GetAllDefaultContacts/t%2Fk%2E1/?f=1", "",
       R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.GetAllDefaultContacts("t/k.1", "f=1").dump(); }},
      {"GetAllDefaultContacts_Cache", "GET", "AdmqvoSrv/GetAllDefaultContacts/t%2Fk%2E1/?f=1", "",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetAllDefaultContacts_Cache("t/k.1", "f=1").Reference(); }},
      {"AllDefaultContacts", "GET", "AdmqvoSrv/AllDefaultContacts/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.AllDefaultContacts("t/k.1", "f=1").dump(); }},
      {"AllDefaultContacts_Cache", "GET", "AdmqvoSrv/AllDefaultContacts/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.AllDefaultContacts_Cache("t/k.1", "f=1").Reference(); }},
      {"GetContacts", "GET", "AdmqvoSrv/GetContacts/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetContacts("t/k.1", 42, "f=1").dump(); }},
      {"GetContacts_Cache", "GET", "AdmqvoSrv/GetContacts/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetContacts_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"Contacts", "GET", "AdmqvoSrv/Contacts/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.Contacts("t/k.1", 42, "f=1").dump(); }},
      {"Contacts_Cache", "GET", "AdmqvoSrv/Contacts/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.Contacts_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"updateContacts", "POST", "AdmqvoSrv/%22updateContacts%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateContacts("t/k.1", Body(), "f=1").dump(); }},
      {"updateContacts_Cache", "POST", "AdmqvoSrv/%22updateContacts%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateContacts_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"cancelContacts", "GET", "AdmqvoSrv/cancelContacts/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.cancelContacts("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"PostContact", "POST", "AdmqvoSrv/%22PostContact%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.PostContact("t/k.1", Body(), "f=1").dump(); }},
      {"PostContact_Cache", "POST", "AdmqvoSrv/%22PostContact%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostContact_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"DeleteContact", "GET", "AdmqvoSrv/DeleteContact/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.DeleteContact("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetActivities", "GET", "AdmqvoSrv/GetActivities/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetActivities("t/k.1", 42, "f=1").dump(); }},
      {"GetActivities_Cache", "GET", "AdmqvoSrv/GetActivities/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.GetActivities_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"Activities", "GET", "AdmqvoSrv/Activities/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.Activities("t/k.1", 42, "f=1").dump(); }},
      {"Activities_Cache", "GET", "AdmqvoSrv/Activities/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.Activities_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"updateActivities", "POST", "AdmqvoSrv/%22updateActivities%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateActivities("t/k.1", Body(), "f=1").dump(); }},
      {"updateActivities_Cache", "POST", "AdmqvoSrv/%22updateActivities%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateActivities_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"cancelActivities", "GET", "AdmqvoSrv/cancelActivities/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.cancelActivities("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"PostActivity", "POST", "AdmqvoSrv/%22PostActivity%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.PostActivity("t/k.1", Body(), "f=1").dump(); }},
      {"PostActivity_Cache", "POST", "AdmqvoSrv/%22PostActivity%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostActivity_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"DeleteActivity", "GET", "AdmqvoSrv/DeleteActivity/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.DeleteActivity("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetVertriebsgebiete", "GET", "AdmqvoSrv/GetVertriebsgebiete/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetVertriebsgebiete("t/k.1", "f=1").dump(); }},
      {"GetVertriebsgebiete_Cache", "GET", "AdmqvoSrv/GetVertriebsgebiete/t%2Fk%2E1/?f=1", "",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetVertriebsgebiete_Cache("t/k.1", "f=1").Reference(); }},
      {"Vertriebsgebiete", "GET", "AdmqvoSrv/Vertriebsgebiete/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.Vertriebsgebiete("t/k.1", "f=1").dump(); }},
      {"Vertriebsgebiete_Cache", "GET", "AdmqvoSrv/Vertriebsgebiete/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.Vertriebsgebiete_Cache("t/k.1", "f=1").Reference(); }},
      {"updateVertriebsgebiete", "POST", "AdmqvoSrv/%22updateVertriebsgebiete%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateVertriebsgebiete("t/k.1", Body(), "f=1").dump(); }},
      {"updateVertriebsgebiete_Cache", "POST", "AdmqvoSrv/%22updateVertriebsgebiete%22/t%2Fk%2E1/?f=1",
       R"({"k":"\u00e4"})", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateVertriebsgebiete_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"cancelVertriebsgebiete", "GET", "AdmqvoSrv/cancelVertriebsgebiete/t%2Fk%2E1/42/?f=1", "",
       R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) {
         // The boolean is spelled out because each row hands back text. A stream or to_string
         // would give 1 or 0 and not match the Seen column.
         return std::string(c.cancelVertriebsgebiete("t/k.1", 42, "f=1") ? "true" : "false");
       }},
      {"PostVertriebsgebiet", "POST", "AdmqvoSrv/%22PostVertriebsgebiet%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.PostVertriebsgebiet("t/k.1", Body(), "f=1").dump(); }},
      {"PostVertriebsgebiet_Cache", "POST", "AdmqvoSrv/%22PostVertriebsgebiet%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostVertriebsgebiet_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"DeleteVertriebsgebiet", "GET", "AdmqvoSrv/DeleteVertriebsgebiet/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})",
       "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.DeleteVertriebsgebiet("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetUsers", "GET", "AdmqvoSrv/GetUsers/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.GetUsers("t/k.1", "f=1").dump(); }},
      {"GetUsers_Cache", "GET", "AdmqvoSrv/GetUsers/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetUsers_Cache("t/k.1", "f=1").Reference(); }},
      {"Users", "GET", "AdmqvoSrv/Users/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.Users("t/k.1", 42, "f=1").dump(); }},
      {"Users_Cache", "GET", "AdmqvoSrv/Users/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.Users_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"GetUserGroups", "GET", "AdmqvoSrv/GetUserGroups/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetUserGroups("t/k.1", "f=1").dump(); }},
      {"GetUserGroups_Cache", "GET", "AdmqvoSrv/GetUserGroups/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetUserGroups_Cache("t/k.1", "f=1").Reference(); }},
      {"AllUsers", "GET", "AdmqvoSrv/AllUsers/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.AllUsers("t/k.1", "f=1").dump(); }},
      {"AllUsers_Cache", "GET", "AdmqvoSrv/AllUsers/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.AllUsers_Cache("t/k.1", "f=1").Reference(); }},
      {"OwnUsers", "GET", "AdmqvoSrv/OwnUsers/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.OwnUsers("t/k.1", 42, "f=1").dump(); }},
      {"OwnUsers_Cache", "GET", "AdmqvoSrv/OwnUsers/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.OwnUsers_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"updateUsers", "POST", "AdmqvoSrv/%22updateUsers%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateUsers("t/k.1", Body(), "f=1").dump(); }},
      {"updateUsers_Cache", "POST", "AdmqvoSrv/%22updateUsers%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateUsers_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"updateUsersPortal", "POST", "AdmqvoSrv/%22updateUsersPortal%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateUsersPortal("t/k.1", Body(), "f=1").dump(); }},
      {"updateUsersPortal_Cache", "POST", "AdmqvoSrv/%22updateUsersPortal%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateUsersPortal_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"cancelUsers", "GET", "AdmqvoSrv/cancelUsers/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.cancelUsers("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"UserGroups", "GET", "AdmqvoSrv/UserGroups/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.UserGroups("t/k.1", "f=1").dump(); }},
      {"UserGroups_Cache", "GET", "AdmqvoSrv/UserGroups/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.UserGroups_Cache("t/k.1", "f=1").Reference(); }},
      {"User", "GET", "AdmqvoSrv/User/t%2Fk%2E1/?f=1", "", R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.User("t/k.1", "f=1").dump(); }},
      {"User_Cache", "GET", "AdmqvoSrv/User/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.User_Cache("t/k.1", "f=1").Reference(); }},
      {"PostUser", "POST", "AdmqvoSrv/%22PostUser%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})", R"({"result":[{"id":5}]})",
       R"({"id":5})", [](TAdmqvoSrvClient& c) { return c.PostUser("t/k.1", Body(), "f=1").dump(); }},
      {"PostUser_Cache", "POST", "AdmqvoSrv/%22PostUser%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostUser_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"PostUserPortal", "POST", "AdmqvoSrv/%22PostUserPortal%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.PostUserPortal("t/k.1", Body(), "f=1").dump(); }},
      {"PostUserPortal_Cache", "POST", "AdmqvoSrv/%22PostUserPortal%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostUserPortal_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"DeleteUser", "GET", "AdmqvoSrv/DeleteUser/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.DeleteUser("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetUserInfo", "GET", "AdmqvoSrv/GetUserInfo/t%2Fk%2E1/?f=1", "", R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.GetUserInfo("t/k.1", "f=1").dump(); }},
      {"GetUserInfo_Cache", "GET", "AdmqvoSrv/GetUserInfo/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetUserInfo_Cache("t/k.1", "f=1").Reference(); }},
      {"UserInfo", "GET", "AdmqvoSrv/UserInfo/t%2Fk%2E1/?f=1", "", R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.UserInfo("t/k.1", "f=1").dump(); }},
      {"UserInfo_Cache", "GET", "AdmqvoSrv/UserInfo/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.UserInfo_Cache("t/k.1", "f=1").Reference(); }},
      {"GetCompleteManuList", "GET", "AdmqvoSrv/GetCompleteManuList/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetCompleteManuList("t/k.1", "f=1").dump(); }},
      {"GetCompleteManuList_Cache", "GET", "AdmqvoSrv/GetCompleteManuList/t%2Fk%2E1/?f=1", "",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetCompleteManuList_Cache("t/k.1", "f=1").Reference(); }},
      {"CompleteManuList", "GET", "AdmqvoSrv/CompleteManuList/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.CompleteManuList("t/k.1", "f=1").dump(); }},
      {"CompleteManuList_Cache", "GET", "AdmqvoSrv/CompleteManuList/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.CompleteManuList_Cache("t/k.1", "f=1").Reference(); }},
      {"GetManuList", "GET", "AdmqvoSrv/GetManuList/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetManuList("t/k.1", 42, "f=1").dump(); }},
      {"GetManuList_Cache", "GET", "AdmqvoSrv/GetManuList/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetManuList_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"GetManuListPortal", "GET", "AdmqvoSrv/GetManuListPortal/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetManuListPortal("t/k.1", "f=1").dump(); }},
      {"GetManuListPortal_Cache", "GET", "AdmqvoSrv/GetManuListPortal/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.GetManuListPortal_Cache("t/k.1", "f=1").Reference(); }},
      {"ManuList", "GET", "AdmqvoSrv/ManuList/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.ManuList("t/k.1", 42, "f=1").dump(); }},
      {"ManuList_Cache", "GET", "AdmqvoSrv/ManuList/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.ManuList_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"ManuListPortal", "GET", "AdmqvoSrv/ManuListPortal/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.ManuListPortal("t/k.1", "f=1").dump(); }},
      {"ManuListPortal_Cache", "GET", "AdmqvoSrv/ManuListPortal/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.ManuListPortal_Cache("t/k.1", "f=1").Reference(); }},
      {"updateManuList", "POST", "AdmqvoSrv/%22updateManuList%22/t%2Fk%2E1/42/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateManuList("t/k.1", 42, Body(), "f=1").dump(); }},
      {"updateManuList_Cache", "POST", "AdmqvoSrv/%22updateManuList%22/t%2Fk%2E1/42/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateManuList_Cache("t/k.1", 42, Body(), "f=1").Reference(); }},
      {"cancelManuList", "GET", "AdmqvoSrv/cancelManuList/t%2Fk%2E1/42/?f=1", "", R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient& c) { return std::string(c.cancelManuList("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"updateGetManuList", "POST", "AdmqvoSrv/%22updateGetManuList%22/t%2Fk%2E1/42/", R"({"k":"\u00e4"})",
       R"({"result":[]})", "",
       [](TAdmqvoSrvClient& c) { return (c.updateGetManuList("t/k.1", 42, Body()), std::string()); }},
      {"GetManufacturerOverview", "GET", "AdmqvoSrv/GetManufacturerOverview/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetManufacturerOverview("f=1").dump(); }},
      {"GetManufacturerOverview_Cache", "GET", "AdmqvoSrv/GetManufacturerOverview/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.GetManufacturerOverview_Cache("f=1").Reference(); }},
      {"ManufacturerOverview", "GET", "AdmqvoSrv/ManufacturerOverview/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.ManufacturerOverview("f=1").dump(); }},
      {"ManufacturerOverview_Cache", "GET", "AdmqvoSrv/ManufacturerOverview/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.ManufacturerOverview_Cache("f=1").Reference(); }},
      {"PostHaendlerHerstellerMap", "POST", "AdmqvoSrv/%22PostHaendlerHerstellerMap%22/t%2Fk%2E1/?f=1",
       R"({"k":"\u00e4"})", R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.PostHaendlerHerstellerMap("t/k.1", Body(), "f=1").dump(); }},
      {"PostHaendlerHerstellerMap_Cache", "POST", "AdmqvoSrv/%22PostHaendlerHerstellerMap%22/t%2Fk%2E1/?f=1",
       R"({"k":"\u00e4"})", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.PostHaendlerHerstellerMap_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"DeleteHaendlerHerstellerMap", "GET", "AdmqvoSrv/DeleteHaendlerHerstellerMap/t%2Fk%2E1/42/?f=1", "",
       R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient&
              c) { return std::string(c.DeleteHaendlerHerstellerMap("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"updateHaendlerHerstellerMap", "POST", "AdmqvoSrv/%22updateHaendlerHerstellerMap%22/t%2Fk%2E1/?f=1",
       R"({"k":"\u00e4"})", R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateHaendlerHerstellerMap("t/k.1", Body(), "f=1").dump(); }},
      {"updateHaendlerHerstellerMap_Cache", "POST", "AdmqvoSrv/%22updateHaendlerHerstellerMap%22/t%2Fk%2E1/?f=1",
       R"({"k":"\u00e4"})", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateHaendlerHerstellerMap_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"cancelHaendlerHerstellerMap", "GET", "AdmqvoSrv/cancelHaendlerHerstellerMap/t%2Fk%2E1/42/?f=1", "",
       R"({"result":[true]})", "true",
       [](TAdmqvoSrvClient&
              c) { return std::string(c.cancelHaendlerHerstellerMap("t/k.1", 42, "f=1") ? "true" : "false"); }},
      {"GetClientList", "GET", "AdmqvoSrv/GetClientList/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetClientList("t/k.1", 42, "f=1").dump(); }},
      {"GetClientList_Cache", "GET", "AdmqvoSrv/GetClientList/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})",
       "0/0/1", [](TAdmqvoSrvClient& c) { return c.GetClientList_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"ClientList", "GET", "AdmqvoSrv/ClientList/t%2Fk%2E1/42/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.ClientList("t/k.1", 42, "f=1").dump(); }},
      {"ClientList_Cache", "GET", "AdmqvoSrv/ClientList/t%2Fk%2E1/42/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.ClientList_Cache("t/k.1", 42, "f=1").Reference(); }},
      {"GetTodaysFiles", "GET", "AdmqvoSrv/GetTodaysFiles/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.GetTodaysFiles("t/k.1", "f=1").dump(); }},
      {"GetTodaysFiles_Cache", "GET", "AdmqvoSrv/GetTodaysFiles/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetTodaysFiles_Cache("t/k.1", "f=1").Reference(); }},
      {"TodaysFiles", "GET", "AdmqvoSrv/TodaysFiles/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.TodaysFiles("t/k.1", "f=1").dump(); }},
      {"TodaysFiles_Cache", "GET", "AdmqvoSrv/TodaysFiles/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.TodaysFiles_Cache("t/k.1", "f=1").Reference(); }},
      {"ArchivPortal", "GET", "AdmqvoSrv/ArchivPortal/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.ArchivPortal("t/k.1", "f=1").dump(); }},
      {"ArchivPortal_Cache", "GET", "AdmqvoSrv/ArchivPortal/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.ArchivPortal_Cache("t/k.1", "f=1").Reference(); }},
      {"PostArchivPortal", "POST", "AdmqvoSrv/%22PostArchivPortal%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[4711]})", "4711",
       [](TAdmqvoSrvClient& c) { return std::to_string(c.PostArchivPortal("t/k.1", Body(), "f=1")); }},
      {"updateArchivPortal", "POST", "AdmqvoSrv/%22updateArchivPortal%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[4711]})", "4711",
       [](TAdmqvoSrvClient& c) { return std::to_string(c.updateArchivPortal("t/k.1", Body(), "f=1")); }},
      {"DeleteArchivPortal", "GET", "AdmqvoSrv/DeleteArchivPortal/t%2Fk%2E1/t%2Fk%2E1/?f=1", "", R"({"result":[true]})",
       "true",
       [](TAdmqvoSrvClient&
              c) { return std::string(c.DeleteArchivPortal("t/k.1", "t/k.1", "f=1") ? "true" : "false"); }},
      {"cancelArchivPortal", "GET", "AdmqvoSrv/cancelArchivPortal/t%2Fk%2E1/t%2Fk%2E1/?f=1", "", R"({"result":[true]})",
       "true",
       [](TAdmqvoSrvClient&
              c) { return std::string(c.cancelArchivPortal("t/k.1", "t/k.1", "f=1") ? "true" : "false"); }},
      {"ManufRequests", "GET", "AdmqvoSrv/ManufRequests/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAdmqvoSrvClient& c) { return c.ManufRequests("t/k.1", "f=1").dump(); }},
      {"ManufRequests_Cache", "GET", "AdmqvoSrv/ManufRequests/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.ManufRequests_Cache("t/k.1", "f=1").Reference(); }},
      {"updateManufRequests", "POST", "AdmqvoSrv/%22updateManufRequests%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAdmqvoSrvClient& c) { return c.updateManufRequests("t/k.1", Body(), "f=1").dump(); }},
      {"updateManufRequests_Cache", "POST", "AdmqvoSrv/%22updateManufRequests%22/t%2Fk%2E1/?f=1", R"({"k":"\u00e4"})",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.updateManufRequests_Cache("t/k.1", Body(), "f=1").Reference(); }},
      {"GetLogs", "GET", "AdmqvoSrv/GetLogs/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.GetLogs("t/k.1", "f=1").dump(); }},
      {"GetLogs_Cache", "GET", "AdmqvoSrv/GetLogs/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.GetLogs_Cache("t/k.1", "f=1").Reference(); }},
      {"Logs", "GET", "AdmqvoSrv/Logs/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})", R"([{"id":5}])",
       [](TAdmqvoSrvClient& c) { return c.Logs("t/k.1", "f=1").dump(); }},
      {"Logs_Cache", "GET", "AdmqvoSrv/Logs/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAdmqvoSrvClient& c) { return c.Logs_Cache("t/k.1", "f=1").Reference(); }},
  };
  // The class name AdmqvoSrv is part of each row's URL; the path given here is only what stands
  // before datasnap/rest. Path and accessor must belong to the same server.
  CheckMembers(cases, kAdmqvoSrvUrlPath, &TAdmqvoSrvClientConnection::AdmqvoSrv);
}

// The same check for the login proxy, with members of more varied results: text, truth value,
// number, object, list and none.
TEST(AccountServersTest, EveryMemberOfTheLoginServer) {
  // GetSessionToken is the row with a body but no path value, so its query follows the quoted
  // method name directly. Logout takes no filter and has no result; the comma expression makes the
  // call and then supplies the empty text to compare, so for it an empty result array is a
  // success.
  const std::vector<TMemberCase<TAuthSrvClient>> cases = {
      {"EchoString", "GET", "AuthSrv/EchoString/t%2Fk%2E1/?f=1", "", R"({"result":["echo"]})", "echo",
       [](TAuthSrvClient& c) { return c.EchoString("t/k.1", "f=1"); }},
      {"GetSessionID", "GET", "AuthSrv/GetSessionID/?f=1", "", R"({"result":["echo"]})", "echo",
       [](TAuthSrvClient& c) { return c.GetSessionID("f=1"); }},
      {"GetPublicKey", "GET", "AuthSrv/GetPublicKey/?f=1", "", R"({"result":["echo"]})", "echo",
       [](TAuthSrvClient& c) { return c.GetPublicKey("f=1"); }},
      {"GetSessionToken", "POST", "AuthSrv/%22GetSessionToken%22/?f=1", R"({"k":"\u00e4"})", R"({"result":["echo"]})",
       "echo", [](TAuthSrvClient& c) { return c.GetSessionToken(Body(), "f=1"); }},
      {"IsTokenValid", "GET", "AuthSrv/IsTokenValid/t%2Fk%2E1/?f=1", "", R"({"result":[true]})", "true",
       [](TAuthSrvClient& c) { return std::string(c.IsTokenValid("t/k.1", "f=1") ? "true" : "false"); }},
      {"GetAdressIDByToken", "GET", "AuthSrv/GetAdressIDByToken/t%2Fk%2E1/?f=1", "", R"({"result":[4711]})", "4711",
       [](TAuthSrvClient& c) { return std::to_string(c.GetAdressIDByToken("t/k.1", "f=1")); }},
      {"GetAdressAndUserIDByToken", "GET", "AuthSrv/GetAdressAndUserIDByToken/t%2Fk%2E1/?f=1", "",
       R"({"result":[{"id":5}]})", R"({"id":5})",
       [](TAuthSrvClient& c) { return c.GetAdressAndUserIDByToken("t/k.1", "f=1").dump(); }},
      {"GetAdressAndUserIDByToken_Cache", "GET", "AuthSrv/GetAdressAndUserIDByToken/t%2Fk%2E1/?f=1", "",
       R"({"result":["0/0/1"]})", "0/0/1",
       [](TAuthSrvClient& c) { return c.GetAdressAndUserIDByToken_Cache("t/k.1", "f=1").Reference(); }},
      {"GetSessionList", "GET", "AuthSrv/GetSessionList/t%2Fk%2E1/?f=1", "", R"({"result":[[{"id":5}]]})",
       R"([{"id":5}])", [](TAuthSrvClient& c) { return c.GetSessionList("t/k.1", "f=1").dump(); }},
      {"GetSessionList_Cache", "GET", "AuthSrv/GetSessionList/t%2Fk%2E1/?f=1", "", R"({"result":["0/0/1"]})", "0/0/1",
       [](TAuthSrvClient& c) { return c.GetSessionList_Cache("t/k.1", "f=1").Reference(); }},
      {"Logout", "GET", "AuthSrv/Logout/t%2Fk%2E1/", "", R"({"result":[]})", "",
       [](TAuthSrvClient& c) { return (c.Logout("t/k.1"), std::string()); }},
  };
  CheckMembers(cases, kAuthSrvUrlPath, &TAuthSrvClientConnection::AuthSrv);
}

// Covers what lies between the calls: a cache variant's handle that fetches its value later, the
// commands a proxy keeps, and a result whose type doesn't fit the member.
TEST(AccountServersTest, CommandsAreKeptAndCachedValuesFetched) {
  // The handler tells three kinds of request apart by their path; whatever is neither a cache
  // fetch nor cancelContacts gets a reference as its answer.
  TFakePortal fake([](const std::string& line, const std::string&) {
    // A kept value is read under datasnap/cache, not datasnap/rest, and comes in the same nested
    // form as a direct answer.
    if (line.find("/datasnap/cache/") != std::string::npos) return JsonReply(R"({"result":[[{"kuerzel":"KEL"}]]})");
    // A text where cancelContacts expects a truth value, used by the last check of this test.
    if (line.find("/cancelContacts/") != std::string::npos) return JsonReply(R"({"result":["ja"]})");
    return JsonReply(R"({"result":["0/0/1"]})");
  });
  TAdmqvoSrvClientConnection admin(Portal(fake));
  TAdmqvoSrvClient& c = admin.AdmqvoSrv();
  // So far one request has gone out. The handle holds the reference; the list itself has not been
  // sent yet.
  TDSRestCachedJSONArray handle = c.GetManuList_Cache("tok", 17);
  EXPECT_EQ(handle.Reference(), "0/0/1");
  // GetValue makes the second request and takes the outer array off, just as a direct call would.
  EXPECT_EQ(handle.GetValue(), json::parse(R"([{"kuerzel":"KEL"}])"));
  // The reference is put into the path as it stands, its slashes kept as separators. Encoding it
  // like an argument would turn 0/0/1 into one segment and miss the value.
  EXPECT_EQ(fake.Requests().back(), "GET /admqvosrv/AdmqvoSrvISAPI.dll/datasnap/cache/0/0/1/ HTTP/1.1");
  // one command per member and variant, kept for later calls
  c.GetManuList_Cache("tok", 18);
  // The fake answers this with 0/0/1 as well, which passes because EchoString takes any text.
  c.EchoString("x");
  // Three calls, two commands: GetManuList_Cache ran with 17 and with 18 but shares one command,
  // and EchoString adds the second. Counting per call would give 3. The fetch through the handle
  // adds none.
  EXPECT_EQ(c.CommandCount(), 2u);
  // a result of the wrong kind is no "false"
  EXPECT_THROW(c.cancelContacts("tok", 1), EServerCallError);
}

// A path value must stay one segment, whatever it contains: a plain slash would split it in two,
// and a plain question mark or hash would end the path.
TEST(AccountServersTest, PathEncodingKeepsEachValueOneSegment) {
  // Each letter stands between two special characters, so a wrong escape can be placed at once.
  // The percent sign itself becomes %25, or an argument that already looks escaped would be read
  // as something else. The dot is escaped too, though URLs allow it plainly.
  EXPECT_EQ(EncodePathValue("a b#c%d.e/f:g?h\\i^j`k{l|m}n"), "a%20b%23c%25d%2Ee%2Ff%3Ag%3Fh%5Ci%5Ej%60k%7Bl%7Cm%7Dn");
  // Beyond ASCII each UTF-8 byte is escaped by itself: the two bytes of one umlaut give %C3%A4.
  // The tilde and the exclamation mark pass unchanged, so not every punctuation mark is escaped.
  EXPECT_EQ(EncodePathValue("\xC3\xA4~!"), "%C3%A4~!");
}

// Checks how the Host setting becomes the base URL, without sending a request. A token travels in
// the path of the calls, so plain HTTP is accepted for the local machine alone.
TEST(AccountServersTest, OnlyLoopbackMayGoWithoutTls) {
  struct TCase {
    const char* Host;
    const char* Base;  // empty: refused
  };
  // A bare name gets https and port 443 added. A loopback host given with http is kept as written,
  // with its port or without one, also in the bracketed IPv6 form. In the row with the @, the
  // loopback digits are merely user information and the real host follows, so it counts as remote.
  // A name with https before it or a path behind it is refused as well: the setting takes a bare
  // name there.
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
    // Fresh settings for each row, so that nothing but the host differs.
    TPortalSettings s;
    s.Host = c.Host;
    // Building the connection must work even with a host that will be refused. The check comes
    // when the base URL is asked for; an exception from this line would not be caught and would
    // fail the test.
    TDSRestConnection con(s, kAuthSrvUrlPath);
    // Tests the first character: an empty Base marks a host that must be refused. The braces can
    // be left out since the macros of gtest are made to stand as one statement in an if with an
    // else.
    if (*c.Base)
      EXPECT_EQ(con.BaseUrl(), c.Base) << c.Host;
    else
      EXPECT_THROW(con.BaseUrl(), EServerCallError) << c.Host;
  }
}

// Every bad answer fails with a German message that names the call.
TEST(AccountServersTest, BadAnswersFailNamingTheCall) {
  // One way an answer can go bad: a label for the failure output, the raw reply with its delay,
  // and a piece of the message that must come out.
  struct TCase {
    const char* What;
    TFakeReply Reply;
    const char* MessagePart;
  };
  // For an error status the message joins status line and the service's own text, found under
  // SessionExpired or under error. The short answer announces 500 bytes but brings 17, and the
  // late one is complete but held back 2500 ms against a read limit of 1000; both count as an
  // answer broken off. In the last row the result is well formed JSON, but a text where an account
  // object is needed.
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
    // This goes through TAccountServers and not a bare proxy, since the last row is turned down
    // for its content: a JSON text is no account.
    TAccountServers servers(Portal(fake));
    try {
      servers.GetAdressAndUserIDByToken("tok");
      // Reached only if the bad answer was accepted. It doesn't stop the loop, so the other rows
      // still run.
      ADD_FAILURE() << c.What;
    } catch (const EServerCallError& e) {
      // An exception of another type is not caught here and fails the test, so the type is checked
      // along with the text.
      std::string m = e.what();
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the message begins with the name of the call, colon and blank included.
      EXPECT_EQ(m.rfind("GetAdressAndUserIDByToken: ", 0), 0u) << c.What << ": " << m;
      EXPECT_NE(m.find(c.MessagePart), std::string::npos) << c.What << ": " << m;
      // In the request path the token is followed by a slash, so this text would turn up if a
      // message quoted the URL. Messages may reach logs and users, where a token has no place.
      EXPECT_EQ(m.find("tok/"), std::string::npos) << "the token stays out of messages";
    }
  }
}

// Two kinds of failure: nobody listens at the host, or the answer is valid JSON with entries of
// the wrong type. Both must come out as EServerCallError.
TEST(AccountServersTest, RefusedConnectionAndBadLists) {
  // Declared outside the block because it has to outlive the fake whose host it keeps.
  std::string host;
  {
    // This fake lives just long enough to have a port. Once the block ends nothing listens there,
    // and the call below finds a host that was real a moment ago; the handler is never meant to
    // run.
    TFakePortal gone([](const std::string&, const std::string&) { return JsonReply("{}"); });
    host = gone.Host();
  }
  TPortalSettings s;
  s.Host = host;
  s.ConnectTimeoutMs = 2000;
  // The client is a temporary inside the macro, so building it and calling it are both covered by
  // the expected exception.
  EXPECT_THROW(TAccountServers(s).GetAdressIDByToken("tok"), EServerCallError);

  TFakePortal fake([](const std::string& line, const std::string&) {
    // The first entry is fine and the second is a text instead of an object. The expected outcome
    // is a refusal of the whole list, not a list shortened to KEL.
    if (line.find("GetManuList") != std::string::npos) return JsonReply(R"({"result":[[{"kuerzel":"KEL"},"MINI"]]})");
    // For the overview the inner array is missing: the result holds the object directly, where a
    // list is required.
    return JsonReply(R"({"result":[{"kuerzel":"KEL"}]})");
  });
  TAccountServers servers(Portal(fake));
  EXPECT_THROW(servers.GetManuList("tok", 1), EServerCallError);
  // An empty filter is a valid argument here; the refusal comes from the shape of the answer.
  EXPECT_THROW(servers.GetManufacturerOverview(""), EServerCallError);
}

// An answer that is not valid UTF-8 must still be read, with its text converted, because the JSON
// parser takes UTF-8.
TEST(AccountServersTest, AnswerInLatin1IsRead) {
  TFakePortal fake([](const std::string&, const std::string&) {
    // The byte FC is the letter ü in Latin-1 and can't occur in UTF-8. The header below names no
    // character set, so the client has to tell from the bytes. In the source the escape must be
    // followed by something other than a hex digit, which would be read as part of it; here a
    // backslash ends it.
    std::string body = "{\"result\":[{\"aid\":\"5\",\"usergroup\":\"M\xFC\"}]}";
    // The length counts bytes of the body as sent, with ü as one byte; after conversion it would
    // be one more.
    return TFakeReply{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body,
                      {}};
  });
  TTokenAccount a = TAccountServers(Portal(fake)).GetAdressAndUserIDByToken("tok");
  EXPECT_EQ(a.Aid, "5");
  // FC has become the UTF-8 pair C3 BC, so callers see UTF-8 whatever the service sent.
  EXPECT_EQ(a.UserGroup, "M\xC3\xBC");
}

// Two subjects: when a connection forgets its session, and which values stand in when an answer
// lacks what was asked for.
TEST(AccountServersTest, MissingMembersAndAnExpiredSession) {
  // Lets the handler answer by turn: the first request opens session S1, each later one is told
  // that the session has expired.
  int calls = 0;
  TFakePortal fake([&](const std::string&, const std::string&) {
    if (++calls == 1) return JsonReply(R"({"result":[{"name":"ohne"}]})", 200, "Pragma: dssession=S1\r\n");
    return JsonReply(R"({"SessionExpired":"abgelaufen"})", 403);
  });
  TAuthSrvClientConnection login(Portal(fake));
  // The proxy is content with any object, even one without aid or usergroup. Missing members are
  // dealt with one layer up, further down in this test.
  EXPECT_TRUE(login.AuthSrv().GetAdressAndUserIDByToken("tok").is_object());
  // Here the header names the session without an expiry part, so the id runs to the end of the
  // value; compare S42, which ended at a comma.
  EXPECT_EQ(login.Connection().SessionId(), "S1");
  // The call fails and is not repeated by the client: the caller learns of the expiry, and only a
  // later call would start without the old id.
  EXPECT_THROW(login.AuthSrv().GetAdressAndUserIDByToken("tok"), EServerCallError);
  // the server forgot the session: so does the connection
  EXPECT_EQ(login.Connection().SessionId(), "");
  // The second request did still carry S1. The connection dropped the id because of the answer,
  // not before asking.
  EXPECT_NE(fake.RequestHeaders()[1].find("Pragma: dssession=S1"), std::string::npos);

  // The same kind of object as in the first answer, now read through TAccountServers, which fills
  // the gaps.
  TFakePortal plain([](const std::string&, const std::string&) { return JsonReply(R"({"result":[{"name":"ohne"}]})"); });
  TTokenAccount a = TAccountServers(Portal(plain)).GetAdressAndUserIDByToken("tok");
  // A missing aid becomes -1 and a missing usergroup 0, both as text. The call succeeds, so
  // callers have to look at the values and can't rely on an exception.
  EXPECT_EQ(a.Aid, "-1");
  EXPECT_EQ(a.UserGroup, "0");
  // no result array: address id 0, as the login server's client reads it
  TFakePortal none([](const std::string&, const std::string&) { return JsonReply(R"({"other":1})"); });
  // A missing result differs from an empty one: for the account call an empty array is an error,
  // while here the absent member gives 0. It is text, although the proxy's own method returns a
  // number.
  EXPECT_EQ(TAccountServers(Portal(none)).GetAdressIDByToken("tok"), "0");
}

// Takes over the fixture with its ready module_ and adds nothing; the separate name puts the
// module's token methods in a group of their own.
class PortalTokenListsTest : public TKataliaTest {};

// The full path: the module asks for the account by token, then for that account's manufacturers,
// and builds its own output from both. GoodService plays the portal.
TEST_F(PortalTokenListsTest, TokenMethodsOverTheRealClients) {
  TFakePortal fake(GoodService);
  // Has to come before the token methods are called, as it decides which servers the module asks.
  module_->SetAccountServers(PortalAccountServers(Portal(fake)));
  std::string xml, dates;
  // A failure stops the test here, since the text parsed next would have no meaning.
  ASSERT_TRUE(module_->ocdGetManufacturerDB15_V2("good/tok.1", xml).Ok());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  std::vector<std::string> ids;
  // Each entry is reduced to id and price flag, such as KEL/-1, so that one comparison covers
  // content, order and number. The service granted kel in lower case and the output names it KEL;
  // XYZ was granted as well but must not appear.
  for (auto m : doc.document_element().children("ManufacturerI"))
    ids.push_back(std::string(m.child_value("ManfID")) + "/" + m.child_value("showprice"));
  // group 3: no overview asked, only the granted manufacturer
  EXPECT_EQ(ids, std::vector<std::string>{"KEL/-1"});
  // Looks through all requests so far, whichever order they came in. MINI missing from the list
  // would not be enough: the overview could have been fetched and thrown away.
  for (const auto& r : fake.Requests()) EXPECT_EQ(r.find("GetManufacturerOverview"), std::string::npos);

  ASSERT_TRUE(module_->ocdGetManufacturerDates("good/tok.1", dates).Ok());
  // One line per manufacturer: id, semicolon, date, line end. The id keeps the lower case of the
  // service, unlike in the XML above, and XYZ, which came without a konv_date, has no line.
  EXPECT_EQ(dates, "kel;2026-11-03\r\n");

  // The fake knows no token of this name and answers 403. The variable xml still holds the list of
  // the first call, which makes the last check of this test meaningful.
  TOcdResult refused = module_->ocdGetManufacturerDB15_V2("other", xml);
  EXPECT_FALSE(refused.Ok());
  // The module passes the client's message on, so the result still tells which call to the portal
  // failed.
  EXPECT_NE(refused.Message.find("GetAdressAndUserIDByToken"), std::string::npos);
  // A refused call clears its output. Left alone, the list of the earlier token would stand there
  // and could be taken for this one's.
  EXPECT_TRUE(xml.empty());
}

// A module whose portal was never set up must answer the token methods with a clear message, not
// with an empty list.
TEST_F(PortalTokenListsTest, WithoutPortalHostTheTokenMethodsSaySo) {
  // Default settings name no host. Installing the servers works all the same; the complaint comes
  // with the first token method.
  module_->SetAccountServers(PortalAccountServers(TPortalSettings{}));
  std::string xml;
  TOcdResult r = module_->ocdGetManufacturerDB15_V2("tok", xml);
  // The module reports the error in its result and lets no exception out, so callers have to test
  // Ok().
  EXPECT_FALSE(r.Ok());
  // Looks for the German words for not set up, which set a missing configuration apart from a
  // portal that fails to answer.
  EXPECT_NE(r.Message.find("nicht eingerichtet"), std::string::npos);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
