// The users of the security database through the services manager of a
// private server: one connection serves several actions in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FirebirdTestServer.h"
#include "Services.h"

using namespace kelmoria::db;
using kelmoria::testing::TFirebirdTestServer;

namespace {

bool Listed(const std::vector<TUserInfo>& users, const std::string& name) {
  return std::any_of(users.begin(), users.end(), [&](const TUserInfo& u) { return u.UserName == name; });
}

}  // namespace

TEST(ServicesServer, OneConnectionListsAddsAndRemovesUsers) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& server = TFirebirdTestServer::Get();
  TServices svc;
  svc.Attach({server.Host(), server.AdminUser(), server.AdminPassword()});

  // enough users that the list comes in more than one chunk
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("KELMORIA_LISTE_" + std::to_string(i));
  for (const auto& n : names) {
    TUserInfo u;
    u.UserName = n;
    u.FirstName = std::string(30, 'V');
    u.LastName = std::string(30, 'N');
    svc.AddUser(u, "geheim42");
  }
  const std::vector<TUserInfo> listed = svc.ListUsers();
  EXPECT_TRUE(Listed(listed, server.AdminUser()));
  for (const auto& n : names) EXPECT_TRUE(Listed(listed, n)) << n;
  const auto first = std::find_if(listed.begin(), listed.end(),
                                  [&](const TUserInfo& u) { return u.UserName == names[0]; });
  ASSERT_NE(first, listed.end());
  EXPECT_EQ(first->FirstName, std::string(30, 'V'));
  EXPECT_EQ(first->LastName, std::string(30, 'N'));

  // actions after the list run on the same connection, also a second list
  TUserInfo changed;
  changed.UserName = names[1];
  changed.MiddleName = "Mitte";
  svc.ModifyUser(changed, "");
  for (const auto& n : names) svc.DeleteUser(n);
  const std::vector<TUserInfo> after = svc.ListUsers();
  EXPECT_TRUE(Listed(after, server.AdminUser()));
  for (const auto& n : names) EXPECT_FALSE(Listed(after, n)) << n;
  // a failing action reports its failure and leaves the connection usable
  EXPECT_THROW(svc.DeleteUser(names[0]), EDatabaseError);
  EXPECT_TRUE(Listed(svc.ListUsers(), server.AdminUser()));
}
