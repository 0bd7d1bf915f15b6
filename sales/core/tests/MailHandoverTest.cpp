// The hand-over of one mail with a file: sent through the installation's
// SMTP server (a listener on loopback here), or given to the desktop mail
// client through xdg-email (a recording stand-in on PATH here), with the
// result codes and the error box text of each way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "FakeSmtp.h"
#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitBase64.h"
#include "UnitConfig.h"
#include "UnitMailVersand.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;
using H = registry::THive;
using testsupport::TFakeSmtp;

class MailHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attachment_ = (kt::TempDir() / "oex-orders_VX_20260115-113000.xml").string();
    kt::WriteFile(attachment_, "<oexDocFrame/>\n");
    mail_.RecipientName = "Vexa Möbelwerke";
    mail_.RecipientAddress = "order@vexa.example";
    mail_.Subject = "Furniture Order Exchange - BEST ";
    mail_.Body = "Bestellung B-4711 an Vexa Möbelwerke";
    mail_.AttachmentPath = attachment_;
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }
  void UseServer(int port) {
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_SERVER", "127.0.0.1");
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_PORT", std::to_string(port));
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MAIL_SENDER", "einkauf@meier.example");
  }
  // An xdg-email that writes its arguments, one per line, and ends with exitCode.
  std::string StandIn(int exitCode) {
    const auto dir = kt::TempDir() / "bin";
    const auto record = kt::TempDir() / "xdg-email.args";
    kt::WriteFile(dir / "xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() +
                                         "'\nexit " + std::to_string(exitCode) + "\n");
    ::chmod((dir / "xdg-email").c_str(), 0755);
    ::setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
    return record.string();
  }
  int Send(bool* sent = nullptr) {
    return SendMailMAPI(mail_, [this](const std::string& t) { shown_.push_back(t); }, sent,
                        [this](const TMailMessage& m) { return asked_.push_back(MailVorschau(m)), confirm_; });
  }

  TMailHandover mail_;
  std::string attachment_, oldPath_;
  std::vector<std::string> shown_;
  std::vector<std::string> asked_;  // what the user saw before the server got it
  bool confirm_ = true;
};

TEST_F(MailHandoverTest, ThroughTheServerTheFileIsSentAsAttachment) {
  TFakeSmtp smtp;
  UseServer(smtp.Port());
  bool sent = false;
  EXPECT_EQ(Send(&sent), 0);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(shown_.empty());
  EXPECT_NE(std::find(smtp.Commands.begin(), smtp.Commands.end(), "RCPT TO:<order@vexa.example>"), smtp.Commands.end());
  EXPECT_NE(std::find(smtp.Commands.begin(), smtp.Commands.end(), "MAIL FROM:<einkauf@meier.example>"),
            smtp.Commands.end());
  EXPECT_NE(smtp.Data.find("Subject: Furniture Order Exchange - BEST \n"), std::string::npos);
  EXPECT_NE(smtp.Data.find("filename=\"oex-orders_VX_20260115-113000.xml\""), std::string::npos);
  EXPECT_NE(smtp.Data.find(Base64Encode("<oexDocFrame/>\n")), std::string::npos);
  EXPECT_NE(smtp.Data.find("Bestellung B-4711 an Vexa Möbelwerke"), std::string::npos);
  EXPECT_EQ(asked_, std::vector<std::string>{"Diese E-Mail jetzt senden?\n\nAn: order@vexa.example\n"
                                             "Betreff: Furniture Order Exchange - BEST \n"
                                             "Anhang: oex-orders_VX_20260115-113000.xml\n\n"
                                             "Bestellung B-4711 an Vexa Möbelwerke"});
}

TEST_F(MailHandoverTest, ThroughTheServerNothingLeavesUnseen) {
  TFakeSmtp smtp;
  UseServer(smtp.Port());
  // the user says no: a cancellation, nothing shown, the server never asked
  confirm_ = false;
  bool sent = true;
  EXPECT_EQ(Send(&sent), 1);
  EXPECT_FALSE(sent);
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(std::find(smtp.Commands.begin(), smtp.Commands.end(), "RCPT TO:<order@vexa.example>"), smtp.Commands.end());
  // nobody to ask: the mail program's window shows it
  const std::string record = StandIn(0);
  EXPECT_EQ(SendMailMAPI(mail_, {}, &sent), 0);
  EXPECT_FALSE(sent);
  EXPECT_NE(kt::ReadFile(record).find("order@vexa.example"), std::string::npos);
  // no dialog asked for: sent at once
  mail_.ShowDialog = false;
  EXPECT_EQ(SendMailMAPI(mail_, {}, &sent), 0);
  EXPECT_TRUE(sent);
  EXPECT_NE(std::find(smtp.Commands.begin(), smtp.Commands.end(), "RCPT TO:<order@vexa.example>"), smtp.Commands.end());
}

TEST_F(MailHandoverTest, AFailureIsReportedWithItsCodeAndNothingCountsAsSent) {
  {
    TFakeSmtp smtp(true);
    UseServer(smtp.Port());
    bool sent = true;
    EXPECT_EQ(Send(&sent), 14);
    EXPECT_FALSE(sent);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].rfind("Fehler beim Mailversand (Unknown recipient).", 0), 0u) << shown_[0];
  }
  shown_.clear();
  // a server that does not answer
  UseServer(1);
  EXPECT_EQ(Send(), 23);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].rfind("Fehler beim Mailversand (Network failure).", 0), 0u) << shown_[0];
  shown_.clear();
  mail_.AttachmentPath = (kt::TempDir() / "gone.xml").string();
  EXPECT_EQ(Send(), 11);
  EXPECT_EQ(shown_, std::vector<std::string>{"Fehler beim Mailversand (Attachment not found)."});
}

TEST_F(MailHandoverTest, WithoutServerTheDesktopMailClientGetsTheMail) {
  const std::string record = StandIn(0);
  bool sent = true;
  EXPECT_EQ(Send(&sent), 0);
  // handed over, not sent: the user sends it from the client's window
  EXPECT_FALSE(sent);
  EXPECT_EQ(kt::ReadFile(record), "--utf8\n--subject\nFurniture Order Exchange - BEST \n--body\n"
                                  "Bestellung B-4711 an Vexa Möbelwerke\n--attach\n" +
                                      attachment_ + "\norder@vexa.example\n");
  // without recipient the client's window opens with none
  mail_.RecipientAddress.clear();
  mail_.Subject.clear();
  EXPECT_EQ(Send(), 0);
  EXPECT_EQ(kt::ReadFile(record), "--utf8\n--body\nBestellung B-4711 an Vexa Möbelwerke\n--attach\n" + attachment_ + "\n");
  EXPECT_TRUE(shown_.empty());
}

TEST_F(MailHandoverTest, ClientResultsMapOntoTheCodes) {
  struct Case {
    int exit;
    int code;
    const char* shown;  // nullptr: nothing
  };
  for (const Case& c : {Case{3, 1, nullptr}, Case{2, 11, "Fehler beim Mailversand (Attachment not found)."},
                        Case{4, 2, "Fehler beim Mailversand (General MAPI failure)."},
                        Case{1, 17, "Fehler beim Mailversand (Invalid message)."}}) {
    shown_.clear();
    StandIn(c.exit);
    EXPECT_EQ(Send(), c.code) << c.exit;
    EXPECT_EQ(shown_.size(), c.shown ? 1u : 0u);
    if (c.shown && !shown_.empty()) {
      EXPECT_EQ(shown_[0], c.shown);
    }
  }
  // no mail program at all counts as a cancellation
  shown_.clear();
  ::setenv("PATH", (kt::TempDir() / "empty").c_str(), 1);
  EXPECT_EQ(Send(), 1);
  EXPECT_TRUE(shown_.empty());
  // an address that would be an option of the client
  StandIn(0);
  mail_.RecipientAddress = "--attach=/etc/passwd";
  EXPECT_EQ(Send(), 14);
}

TEST(MailHandover, ErrorTexts) {
  struct Case {
    int code;
    const char* text;
  };
  for (const Case& c : {Case{1, "User cancelled request"}, Case{2, "General MAPI failure"}, Case{6, "Access denied"},
                        Case{7, "Unknown Error Code: 7"}, Case{8, "Too many sessions"}, Case{18, "Text too large."},
                        Case{26, "Not supported"}, Case{27, "Unknown Error Code: 27"},
                        Case{-3, "Unknown Error Code: -3"}})
    EXPECT_EQ(GetMAPIErrorText(c.code), c.text) << c.code;
}

TEST(MailHandover, DesktopClientArgumentsTakeNoOptionFromAnAddress) {
  TMailMessage m;
  m.Subject = "Betreff";
  m.Body = "Text";
  m.To = {"service@hersteller.example", "-x@evil.example"};
  const auto args = XdgEmailArguments(m);
  // xdg-email ends with "unexpected option" on "--" as on any "-..." word
  EXPECT_EQ(args, (std::vector<std::string>{"--utf8", "--subject", "Betreff", "--body", "Text",
                                            "service@hersteller.example", "mailto:-x@evil.example"}));
}

}  // namespace
}  // namespace kelmoria
