// The backup and restore window on real databases: embedded and on the
// private test server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <deque>
#include <filesystem>

#include "DMMainTestSupport.h"
#include "FirebirdTestServer.h"
#include "TenantSchema.h"
#include "UnitBackup.h"
#include "UnitBackupServices.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
using H = registry::THive;
namespace fs = std::filesystem;

namespace {

// Backup window without message boxes: questions and errors are recorded, and answers come from a
// queue, so the tests run unattended and can check what was asked.
class TTestFormBackup : public TFormBackup {
 public:
  using TFormBackup::TFormBackup;
  // Taken from the front, one per question; once used up, the default applies again.
  std::deque<int> Answers;  // empty: OK / Yes
  QStringList Asked;
  QStringList Errors;
  int Lines = 0;

 protected:
  int Ask(const QString& text, TMsgDlgType, TMsgDlgButtons buttons) override {
    Asked << text;
    if (!Answers.empty()) {
      int a = Answers.front();
      Answers.pop_front();
      return a;
    }
    // Agrees by default: Yes where the question offers it, otherwise OK, as for plain messages.
    return (buttons & mbYes) ? mrYes : mrOk;
  }
  void ShowError(const std::exception& e) override { Errors << QString::fromUtf8(e.what()); }
};

// Covers what makes a prefix a server. A single drive letter before the colon does not, a host
// with a port after the slash does, and without a server the name is "Localhost". The last case
// has a dot only in the folder name, so .FBK must be appended rather than replace ".v2/firma".
TEST(BackupPathTest, ServerAndFilesOfATenantPath) {
  struct {
    const char* path;
    const char* server;
    const char* backup;
    const char* database;
  } cases[] = {
      {"srv:D:\\Daten\\Firma.fdb", "srv", "D:\\Daten\\Firma.FBK", "D:\\Daten\\Firma.fdb"},
      {"D:\\Daten\\Firma.fdb", "Localhost", "D:\\Daten\\Firma.FBK", "D:\\Daten\\Firma.fdb"},
      {"/daten/firma.fdb", "Localhost", "/daten/firma.FBK", "/daten/firma.fdb"},
      {"db1/3051:/daten/firma.fdb", "db1/3051", "/daten/firma.FBK", "/daten/firma.fdb"},
      {"/daten.v2/firma", "Localhost", "/daten.v2/firma.FBK", "/daten.v2/firma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TBackupPaths p = ParseTenantPath(c.path);
    EXPECT_EQ(p.Server, c.server);
    EXPECT_EQ(p.BackupFile, c.backup);
    EXPECT_EQ(p.Database, c.database);
  }
  // "Localhost" becomes an empty host for the services, while a real server keeps its port.
  EXPECT_EQ(ServicesHost("Localhost"), "");
  EXPECT_EQ(ServicesHost("db1/3051"), "db1/3051");
}

// Gives each test a fresh data module after the configuration is set up.
class BackupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    dm_ = std::make_unique<TDMMain>();
  }
  void TearDown() override {
    dm_.reset();
    // The entry outlives the data module, so it is emptied to keep the next test from finding this
    // test's tenant list.
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", "");
  }
  void ConnectTenant(const std::string& path) {
    const TDatabaseLogin login = SalesLogin();
    dm_->IBDatabase1.Connect({path, login.User, login.Password, "", "ISO8859_1"});
  }
  std::unique_ptr<TDMMain> dm_;
};

// Backs up, changes a row, refuses a restore and then carries one out. The town name shows which
// state the file holds: "Vorher" is from the backup, "Nachher" from the later change.
TEST_F(BackupWindowTest, RoundTripOnTheEmbeddedEngine) {
  const std::string tenant = NewTenant("rund");
  Exec(tenant, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Vorher', 'DE')"});
  // the tenant list names the tenant
  const std::string list = (kelmoria::testing::TempDir() / "liste.fdb").string();
  db::CreateTenantListDatabase(list);
  db::AddTenantToList(list, "Firma", tenant);
  // Written before the window is created, because the constructor already fills the combo box from
  // the list.
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", list);
  ConnectTenant(tenant);

  auto* form = new TTestFormBackup(*dm_);
  EXPECT_FALSE(dm_->IBDatabase1.Connected());  // closed while the window is open
  EXPECT_FALSE(dm_->IBDatabaseMandant.Connected());
  ASSERT_EQ(form->wwDBComboBox1->count(), 1);
  EXPECT_EQ(form->wwDBComboBox1->currentText().toStdString(), "Firma  (" + tenant + ")");
  EXPECT_EQ(form->Edit1->text().toStdString(), ChangeFileExt(tenant, ".FBK"));
  EXPECT_EQ(form->Edit2->text().toStdString(), tenant);
  EXPECT_TRUE(form->Edit2->isReadOnly());

  int lines = 0;
  // Counts every change of the memo, so output delivered in one piece at the end would not pass
  // the check for more than five.
  QObject::connect(form->Memo1, &QPlainTextEdit::textChanged, [&] { ++lines; });
  form->Backup();
  EXPECT_GT(lines, 5);  // the verbose lines arrived while the service ran
  // The single entry is the closing message, which must name the backup file.
  ASSERT_EQ(form->Asked.size(), 1);
  EXPECT_TRUE(form->Asked[0].contains(QStringLiteral("\"%1\"").arg(form->Edit1->text())));
  EXPECT_TRUE(fs::file_size(form->Edit1->text().toStdString()) > 0);

  Exec(tenant, {"update T_ADR_ORT set ORT = 'Nachher'"});
  // the first question answered with No: nothing is touched
  form->Asked.clear();
  // Only the first question gets a No. One recorded question proves that Restore stopped right
  // there.
  form->Answers = {mrNo};
  form->Restore();
  EXPECT_EQ(form->Asked.size(), 1);
  EXPECT_EQ(Scalar(tenant, "select ORT from T_ADR_ORT where ID = 'o1'"), "Nachher");

  // three confirmations, then the backup's data are back
  form->Asked.clear();
  form->Restore();
  // Four entries, because the success message goes through Ask as well.
  ASSERT_EQ(form->Asked.size(), 4);
  EXPECT_TRUE(form->Asked[0].startsWith(QString::fromUtf8("Möchten Sie den vorhandenen Mandanten \"Firma  (")));
  EXPECT_EQ(form->Asked[2], QString::fromUtf8("Beginne die aktuelle Datenbank zu überschreiben?"));
  EXPECT_EQ(form->Asked[3], QString::fromUtf8("Datenwiderherstellung erfolgreich durchgeführt."));
  EXPECT_EQ(Scalar(tenant, "select ORT from T_ADR_ORT where ID = 'o1'"), "Vorher");
  EXPECT_EQ(Scalar(tenant, "select DBVERSION from T_VERSION"), std::to_string(kelmoria::db::kTenantSchemaVersion));

  form->close();  // reconnects the tenant database
  QApplication::processEvents();
  EXPECT_TRUE(dm_->IBDatabase1.Connected());
  EXPECT_TRUE(form->Errors.isEmpty());
}

// Every failure must raise an exception and leave the tenant readable with its old row. One window
// serves all cases, so each case sets the check box and both paths anew.
TEST_F(BackupWindowTest, FailedRestoreLeavesTheOldDatabase) {
  const std::string tenant = NewTenant("kaputt");
  Exec(tenant, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Alt', 'DE')"});
  ConnectTenant(tenant);
  auto form = std::make_unique<TTestFormBackup>(*dm_);
  const fs::path folder = fs::path(tenant).parent_path();
  struct {
    const char* name;
    std::string backup;
    std::string database;
    bool replace;
  } cases[] = {
      {"not a backup", (folder / "keine.fbk").string(), tenant, true},
      {"missing backup", (folder / "fehlt.fbk").string(), tenant, true},
      {"folder not writable", (folder / "keine.fbk").string(), "/proc/kelmoria/neu.fdb", false},
  };
  // The table above holds only the path; the file has to exist before the first case runs.
  kelmoria::testing::WriteFile(folder / "keine.fbk", "das ist keine Sicherung");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->CheckBox1->setChecked(c.replace);
    form->Edit1->setText(QString::fromStdString(c.backup));
    form->Edit2->setText(QString::fromStdString(c.database));
    // Cleared per case, so the check for the success message sees only this restore.
    form->Asked.clear();
    EXPECT_THROW(form->Restore(), std::exception);
    // no success message, the old database is whole, no temporary file stays
    EXPECT_FALSE(form->Asked.contains(QString::fromUtf8("Datenwiderherstellung erfolgreich durchgeführt.")));
    EXPECT_EQ(Scalar(tenant, "select ORT from T_ADR_ORT where ID = 'o1'"), "Alt");
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
  // a backup into a folder without write permission
  form->Edit1->setText(QStringLiteral("/proc/kelmoria/x.fbk"));
  form->Edit2->setText(QString::fromStdString(tenant));
  EXPECT_THROW(form->Backup(), std::exception);
}

// A modified window elsewhere must stop the backup window from opening, since opening it closes
// the tenant connection. Once the flag is cleared, the same construction succeeds.
TEST_F(BackupWindowTest, UnsavedChangesElsewhereAreRefusedNotCommitted) {
  const std::string tenant = NewTenant("offen");
  ConnectTenant(tenant);
  QWidget editor;
  // "[*]" is Qt's placeholder for the modified marker; the error text must show the title without
  // it.
  editor.setWindowTitle(QStringLiteral("Adresse Müller[*]"));
  editor.setWindowModified(true);
  try {
    TTestFormBackup form(*dm_);
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"Adresse Müller\""), std::string::npos) << e.what();
  }
  EXPECT_TRUE(dm_->IBDatabase1.Connected());  // nothing closed, nothing committed
  editor.setWindowModified(false);
  TTestFormBackup form(*dm_);
  EXPECT_FALSE(dm_->IBDatabase1.Connected());
}

// Same round trip through a database server. It never calls ConnectTenant; the window learns
// server and path from the tenant list.
TEST_F(BackupWindowTest, RoundTripOnTheServer) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& server = kelmoria::testing::TFirebirdTestServer::Get();
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_ADMIN_USER", server.AdminUser());
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_ADMIN_PASSWORD", server.AdminPassword());
  const std::string tenant = NewTenant("server");
  Exec(tenant, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Vorher', 'DE')"});
  // while the server serves the file, reach it through the server
  auto onServer = [&](const std::string& sql, bool query) {
    db::TAttachment a;
    a.Connect({server.Connection(tenant), server.AdminUser(), server.AdminPassword(), "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    db::TStatement st(&t, sql);
    std::string v;
    if (query) {
      if (st.Open()) v = st.Field(0).AsString();
      st.Close();
    } else {
      st.Execute();
    }
    t.Commit();
    return v;
  };
  const std::string list = (kelmoria::testing::TempDir() / "sliste.fdb").string();
  db::CreateTenantListDatabase(list);
  // The list holds the full connection string, from which the window must extract the host.
  db::AddTenantToList(list, "Server", server.Connection(tenant));
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", list);

  TTestFormBackup form(*dm_);
  EXPECT_EQ(form.Server(), server.Host());
  form.Backup();
  ASSERT_EQ(form.Asked.size(), 1);
  // Made after the backup, so a successful restore has to undo it.
  onServer("update T_ADR_ORT set ORT = 'Nachher'", false);
  form.Restore();
  EXPECT_EQ(onServer("select ORT from T_ADR_ORT where ID = 'o1'", true), "Vorher");
  // no temporary database stays on the server
  for (const auto& e : fs::directory_iterator(fs::path(tenant).parent_path()))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();

  // an unreachable server: the services' error, the tenant unchanged
  form.Edit1->setText(QString::fromStdString(ChangeFileExt(tenant, ".FBK")));
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_ADMIN_PASSWORD", "");
  // Calls the service function directly, without the window's questions. Port 1 on the local
  // machine stands for a server that does not answer.
  EXPECT_THROW(RestoreDatabase("127.0.0.1/1", tenant, tenant, true, {}), std::exception);
  // onServer takes its login from the test server object, so the emptied registry entry does not
  // affect this check.
  EXPECT_EQ(onServer("select ORT from T_ADR_ORT where ID = 'o1'", true), "Vorher");
}

}  // namespace
