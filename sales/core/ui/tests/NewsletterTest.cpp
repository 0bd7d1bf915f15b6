// The newsletter subscription on a real tenant: the text from the own
// address, the consent box, the stored dates, and the mail through SMTP
// to a small listener on loopback (no message leaves this machine), or
// handed to the desktop mail client when no server is set.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <thread>

#include "DMMainTestSupport.h"
#include "FakeSmtp.h"
#include "ShellTestHelpers.h"
#include "Translation.h"
#include "UnitDialogHelpers.h"
#include "UnitMailVersand.h"
#include "UnitNewsletterAnmeldung.h"
#include "UnitSalesStartUp.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;
using namespace kelmoria::testsupport;
using H = registry::THive;

// Each test runs on a tenant of its own, holding one company address and one contact linked to the
// signed-in user. The tests write the mail settings, open the dialog, click, and then read back
// three things: the message box texts, the mail that was handed over, and the stored date of the
// next offer.
class NewsletterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::EnsureConfig();
    tenant_ = NewTenant("news");
    // The rows form a chain: contact k1 belongs to address line a1 of e1, a1 takes its town from
    // o1, and k1 names staff member m1. The texts and mail addresses expected in the tests come
    // from these values.
    Exec(tenant_,
         {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '50667', 'Köln', 'Deutschland')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('e1', 0, 'M1', 'E', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, E_MAIL1, E_MAIL2, "
          "RE_ANSCHRIFT, LI_ANSCHRIFT) values ('a1', 'e1', 'Firma', 'Büro GmbH', 'Möbel', 'Domstraße 1', 'o1', "
          "'info@buero.example', 'chef@buero.example', 'J', 'J')",
          "insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('m1', 'anna', 'AB')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, TITEL, NAME1, VORNAME, MITARBEITER_ID, GESPERRT) "
          "values ('k1', 'a1', 'Frau', 'Dr.', 'Schmidt', 'Anna', 'm1', 'N')"});
    dm_ = std::make_unique<TSalesStartUp>(std::make_unique<TRecordingUI>());
    // no tenant list here: the start's end request does not concern these tests
    ResetTerminateRequest();
    dm_->ConnectMandant(tenant_);
    // This equals KONTO_NAME of m1, the staff member that k1 refers to. The contact id is left
    // empty, so the rows offer the login name as the way to the contact.
    qvoConfig->AktUser = "anna";
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
    // The settings are kept outside the fixture object, so a server or login from an earlier test
    // would still be there. With them blank, a test starts on the path through the desktop mail
    // client.
    for (const char* n :
         {"SMTP_SERVER", "SMTP_PORT", "SMTP_TLS", "SMTP_USER", "SMTP_PASSWORD", "MAIL_SENDER", "MAIL_SERVICE"})
      TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, n, "");
    // Zero is the baseline: a test that still reads 0.0 later knows that the dialog has stored no
    // date.
    qvoConfig->SetDateLastShowNewsletterAbo(0);
  }
  // Call this before the click that sends. The login is written too, so a test that wants none
  // must blank SMTP_USER afterwards.
  void UseServer(int port) {
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_SERVER", "127.0.0.1");
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_PORT", std::to_string(port));
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_USER", "kunde");
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_PASSWORD", "geheim");
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MAIL_SERVICE", "service@hersteller.example");
  }
  double InAMonth() {
    using namespace std::chrono;
    year_month_day d{TDateTime::Date().ToSysDays()};
    year_month_day n = d + months{1};
    // Adding a month keeps the day number, which may not exist in the new month: 31 January
    // becomes 31 February and is pulled back to the 28th or 29th. A December date moves into the
    // next year by itself.
    if (!n.ok()) n = year_month_day_last{n.year(), month_day_last{n.month()}};
    return TDateTime::FromSysDays(sys_days{n}).Value();
  }
  TDMMain& DM() { return dm_->DM(); }
  std::string tenant_;
  // Empty until SetUp has run, so DM() may be used only from the test bodies. Declared after
  // tenant_, it is destroyed before it.
  std::unique_ptr<TSalesStartUp> dm_;
};

TEST_F(NewsletterTest, TextFromTheOwnAddressAndTheConsentBox) {
  TFormNewsletterAnmeldung f(DM());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Kelmoria Newsletter abonnieren"));
  // The blank line parts the address from the contact, and the two spaces before the first name
  // belong to the expected text.
  EXPECT_EQ(f.Memo1->toPlainText(),
            QStringLiteral("Büro GmbH\nMöbel\nDomstraße 1\n50667 Köln\nDeutschland\n\nFrau Dr. Schmidt  Anna"));
  ASSERT_EQ(f.ComboBoxEMail->count(), 2);
  EXPECT_EQ(f.ComboBoxEMail->currentText(), QStringLiteral("info@buero.example"));
  // no consent in advance: nothing can be sent until the user ticks the box
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_FALSE(f.ButtonAbonnieren->isEnabled());
  f.CheckBox1->setChecked(true);
  EXPECT_TRUE(f.ButtonAbonnieren->isEnabled());
  // Ticking and unticking shows that the button follows the box both ways and is not merely
  // released once.
  f.CheckBox1->setChecked(false);
  EXPECT_FALSE(f.ButtonAbonnieren->isEnabled());
  f.CheckBox1->setChecked(true);
  EXPECT_TRUE(f.ButtonAbonnieren->isEnabled());

  // no address typed: nothing is sent
  f.ComboBoxEMail->setEditText("  ");
  // No server is set here, so a mail would leave through StartMailClient. A count of zero
  // therefore proves that the click stopped at the missing address.
  int started = 0;
  f.StartMailClient = [&](const std::vector<std::string>&) { ++started; };
  // Must exist before the click: the message box is modal, and click() would not return until
  // something answers it.
  kt::TModalAnswerer answer;
  f.ButtonAbonnieren->click();
  EXPECT_EQ(answer.Texts, std::vector<std::string>{"Bitte E-Mail Adresse eingeben."});
  EXPECT_EQ(started, 0);
}

TEST_F(NewsletterTest, SendsThroughTheServerOfTheSettings) {
  TFakeSmtp smtp;
  UseServer(smtp.Port());
  TFormNewsletterAnmeldung f(DM());
  f.show();
  f.CheckBox1->click();
  // Picks the second address, so that the E-Mail line checked at the end proves the choice was
  // used and not the preselected entry.
  f.ComboBoxEMail->setCurrentIndex(1);
  {
    kt::TModalAnswerer answer;
    f.ButtonAbonnieren->click();
    ASSERT_EQ(answer.Texts.size(), 1u);
    EXPECT_EQ(answer.Texts[0], "Vielen Dank für die Anmeldung am Kelmoria Newsletter.\n"
                               "Die Anmeldung wurde über den Server 127.0.0.1 gesendet.");
  }
  EXPECT_EQ(f.result(), mrOk);
  // The last day of the year 9999 stands for a finished subscription, in contrast to the one month
  // that follows a mere closing.
  EXPECT_EQ(qvoConfig->DateLastShowNewsletterAbo(), TDateTime(9999, 12, 31).Value());
  // the account's login, the service address as the only recipient
  EXPECT_NE(std::find(smtp.Commands.begin(), smtp.Commands.end(), "AGw1gkVvAZlfjLUxrW=="), smtp.Commands.end());
  EXPECT_NE(std::find(smtp.Commands.begin(), smtp.Commands.end(), "RCPT TO:<service@hersteller.example>"),
            smtp.Commands.end());
  // The listener's text has bare line feeds, while ComposeMail ends its lines with CR LF, hence
  // the \n in these searches.
  EXPECT_NE(smtp.Data.find("Subject: Newsletteranmeldung\n"), std::string::npos);
  EXPECT_NE(smtp.Data.find("Reply-To: <service@hersteller.example>\n"), std::string::npos);
  EXPECT_NE(smtp.Data.find("X-Mailer: Kelmoria\n"), std::string::npos);
  EXPECT_NE(smtp.Data.find("Content-Type: text/plain; charset=UTF-8\n"), std::string::npos);
  EXPECT_NE(smtp.Data.find("\n\nBüro GmbH\nMöbel\n"), std::string::npos);
  EXPECT_NE(smtp.Data.find("Frau Dr. Schmidt  Anna\n\nE-Mail: chef@buero.example\n"), std::string::npos);
}

TEST_F(NewsletterTest, RefusedMailKeepsTheDialogOpenAndClosingWaitsAMonth) {
  TFakeSmtp smtp(true);
  UseServer(smtp.Port());
  TFormNewsletterAnmeldung f(DM());
  f.show();
  f.CheckBox1->click();
  {
    kt::TModalAnswerer answer;
    f.ButtonAbonnieren->click();
    ASSERT_EQ(answer.Texts.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the error text open.
    EXPECT_EQ(answer.Texts[0].rfind("Fehler beim Senden der E-Mail: ", 0), 0u) << answer.Texts[0];
  }
  EXPECT_TRUE(f.isVisible());
  // After a failed send the user must be able to try again, so the window has to accept input as
  // well as be visible.
  EXPECT_TRUE(f.isEnabled());
  // The failure itself stores nothing; the date changes from 0 to a month ahead only through the
  // close below.
  EXPECT_EQ(qvoConfig->DateLastShowNewsletterAbo(), 0.0);
  f.close();  // the window's close button
  EXPECT_EQ(qvoConfig->DateLastShowNewsletterAbo(), InAMonth());
}

// The fake server offers AUTH but no STARTTLS, as a server reached in clear would.
TEST_F(NewsletterTest, NoPasswordGoesOutUnencrypted) {
  struct Case {
    const char* what;
    const char* user;
    bool sent;
  } cases[] = {
      {"login to another machine", "kunde", false},
      {"no login: nothing secret to protect", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Closing the dialog in the previous round stores a date, which would spoil the 0.0 check of a
    // later one.
    qvoConfig->SetDateLastShowNewsletterAbo(0);
    TFakeSmtp smtp(false, "127.0.0.2");
    UseServer(smtp.Port());
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_SERVER", "127.0.0.2");
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_USER", c.user);
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SMTP_TLS", "0");
    TFormNewsletterAnmeldung f(DM());
    f.show();
    f.CheckBox1->click();
    std::vector<std::string> texts;
    {
      kt::TModalAnswerer answer;
      f.ButtonAbonnieren->click();
      texts = answer.Texts;
    }
    ASSERT_EQ(texts.size(), 1u);
    if (c.sent) {
      EXPECT_EQ(f.result(), mrOk);
      EXPECT_FALSE(smtp.Data.empty());
      continue;
    }
    EXPECT_EQ(texts[0], "Der SMTP-Server 127.0.0.2 bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort "
                        "wird nicht unverschlüsselt gesendet; die E-Mail wurde nicht gesendet.");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(qvoConfig->DateLastShowNewsletterAbo(), 0.0) << "not subscribed";
    EXPECT_TRUE(smtp.Data.empty());
    // The login data can arrive as a line of its own, without the word AUTH, so each command is
    // searched for both.
    for (const auto& command : smtp.Commands) {
      EXPECT_EQ(command.find("AUTH"), std::string::npos) << command;
      EXPECT_EQ(command.find("AGw1gkVvAZlfjLUxrW=="), std::string::npos) << "the password in clear";
    }
    f.close();
  }
}

TEST_F(NewsletterTest, WithoutServerTheDesktopClientGetsTheMailAndTheUserSaysWhetherItWent) {
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MAIL_SERVICE", "service@hersteller.example");
  struct Case {
    QMessageBox::StandardButton sent;  // the answer to "sent it?"
    int result;
    // The value expected in DateLastShowNewsletterAbo after the dialog has ended.
    double offeredAgain;
  } cases[] = {
      {QMessageBox::Yes, mrOk, TDateTime(9999, 12, 31).Value()},
      // only handed over: not subscribed, offered again in a month
      {QMessageBox::No, mrAbort, InAMonth()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent == QMessageBox::Yes ? "sent" : "not sent");
    qvoConfig->SetDateLastShowNewsletterAbo(0);
    TFormNewsletterAnmeldung f(DM());
    f.show();
    f.CheckBox1->click();
    std::vector<std::string> args;
    // Takes the place of the real program start and keeps the arguments for the checks below.
    f.StartMailClient = [&](const std::vector<std::string>& a) { args = a; };
    {
      // The same button answers both boxes of this path: first the question whether the mail was
      // sent, then a closing message.
      kt::TModalAnswerer answer(c.sent);
      f.ButtonAbonnieren->click();
      ASSERT_EQ(answer.Texts.size(), 2u);
      EXPECT_NE(answer.Texts[0].find("an Ihr E-Mail-Programm übergeben"), std::string::npos);
      EXPECT_NE(answer.Texts[0].find("abgesendet?"), std::string::npos);
    }
    // Guards the fixed positions read next: the subject is at index 2, the mail text at index 4
    // and the recipient comes last.
    ASSERT_GE(args.size(), 6u);
    EXPECT_EQ(args[2], "Newsletteranmeldung");
    EXPECT_EQ(std::count(args.begin(), args.end(), "--"), 0) << "xdg-email refuses it as an unknown option";
    EXPECT_EQ(args.back(), "service@hersteller.example");
    EXPECT_NE(args[4].find("E-Mail: info@buero.example"), std::string::npos);
    EXPECT_EQ(f.result(), c.result);
    EXPECT_EQ(qvoConfig->DateLastShowNewsletterAbo(), c.offeredAgain);
  }

  TFormNewsletterAnmeldung g(DM());
  g.ButtonAbort->click();
  EXPECT_EQ(qvoConfig->DateLastShowNewsletterAbo(), InAMonth());
}

TEST_F(NewsletterTest, InformationServicePageAndItsDates) {
  // The title is compared with the untranslated text.
  SwitchTranslationOff();
  TFormWebsite w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kelmoria Info Service"));
  EXPECT_EQ(w.PageUrl(), QStringLiteral("https://www.kelmoria.de/infoservice/index.php"));
  qvoConfig->SetDateLastShowWebsite(0);
  w.Button1->click();
  // Date values count in days, so plus 1 means tomorrow.
  EXPECT_EQ(qvoConfig->DateLastShowWebsite(), TDateTime::Date().Value() + 1);
  TFormWebsite again;
  again.CheckBox1->setChecked(true);
  again.show();
  again.close();  // the window's close button
  using namespace std::chrono;
  year_month_day n = year_month_day{TDateTime::Date().ToSysDays()} + months{3};
  // Same clamping as in InAMonth: 30 November plus three months gives 30 February, which becomes
  // the last day of that month.
  if (!n.ok()) n = year_month_day_last{n.year(), month_day_last{n.month()}};
  EXPECT_EQ(qvoConfig->DateLastShowWebsite(), TDateTime::FromSysDays(sys_days{n}).Value());
}

TEST(MailCompose, HeadersTakeNoLineBreaksAndEncodeUmlauts) {
  TMailMessage m;
  m.FromAddress = "a@b.example";
  m.FromName = "Büro";
  m.To = {"x@y.example"};
  m.Subject = "Hallo\r\nBcc: evil@example";
  m.Body = "eins\nzwei";
  const std::string text = ComposeMail(m);
  EXPECT_NE(text.find("From: =?UTF-8?B?QsO8cm8=?= <a@b.example>\r\n"), std::string::npos);
  // The CR and the LF each turn into one space, hence the two spaces, and the rest stays inside
  // the subject line.
  EXPECT_NE(text.find("Subject: Hallo  Bcc: evil@example\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  // An empty line ends the headers. The bare line feed of the body is turned into CR LF, and the
  // last line gets one as well.
  EXPECT_NE(text.find("\r\n\r\neins\r\nzwei\r\n"), std::string::npos);
}

TEST(MailCompose, AttachmentsMakeAMultipartMessage) {
  TMailMessage m;
  m.FromAddress = "a@b.example";
  m.To = {"x@y.example"};
  m.Subject = "Rechnung";
  m.Body = "<p>Anbei</p>";
  m.HtmlBody = true;
  std::string pdf = "%PDF-1.4\n";
  // Runs through all 256 byte values, including zero, CR and LF, and then repeats the first 44.
  // Together with the 9 bytes before it this makes 309 bytes, or 412 base64 characters, enough to
  // need several lines.
  for (int i = 0; i < 300; ++i) pdf += static_cast<char>(i);
  m.Attachments.push_back({"Rechnung \"März\".pdf", "application/pdf", pdf});
  const std::string text = ComposeMail(m);
  const auto b = text.find("boundary=\"");
  ASSERT_NE(b, std::string::npos);
  // The search text boundary=" is 10 characters long, so the value starts at b + 10 and runs up to
  // the next quote.
  const std::string boundary = text.substr(b + 10, text.find('"', b + 10) - b - 10);
  const std::string sep = "\r\n--" + boundary;
  // The first separator opens the mail text, the second the attachment; the one followed by two
  // more hyphens closes the message.
  const auto first = text.find(sep), second = text.find(sep, first + 1), end = text.find(sep + "--\r\n");
  ASSERT_TRUE(first != std::string::npos && second != std::string::npos && end != std::string::npos);
  EXPECT_NE(text.substr(first, second - first).find("text/html; charset=UTF-8\r\n"), std::string::npos);
  const std::string part = text.substr(second, end - second);
  EXPECT_NE(part.find("filename=\"=?UTF-8?B?"), std::string::npos) << "umlaut and quotes encoded";
  // The 4 skips the empty line after the part's own headers, leaving just the encoded content.
  const std::string encoded = part.substr(part.find("\r\n\r\n") + 4);
  for (std::size_t i = 0; i < encoded.size();) {
    // The last line has no line break of its own, because that one belongs to the closing
    // separator. find then returns npos, and min cuts it to the end of the text.
    const auto eol = std::min(encoded.find("\r\n", i), encoded.size());
    // 76 characters is the MIME limit for a base64 line.
    EXPECT_LE(eol - i, 76u);
    i = eol + 2;
  }
  // fromBase64 skips characters outside the alphabet by default, so the line breaks need not be
  // removed first.
  const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(encoded));
  EXPECT_EQ(decoded.toStdString(), pdf);
}

}  // namespace
}  // namespace kelmoria
