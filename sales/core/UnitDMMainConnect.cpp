// Connecting the tenant list and a tenant database, the schema-version
// checks and the disconnection of both.

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "TenantSchema.h"
#include "Translation.h"
#include "UnitDBUpdater.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria {

namespace {

// Opens the tenant list and then a tenant database, checks each schema version and reports
// failures to the user. The start runs DataModuleCreate, which leads to ConnectMandantenDB;
// FillMandantenCombo then offers the tenants and ConnectMandant opens the chosen path. Both
// connect methods first call Disconnect, which closes both databases, so the list must be read
// before a tenant is opened. Configuration, version and update problems end in a message and
// Terminate, while database failures close everything, show the reason and are thrown on to the
// caller.
class TWaitCursor {
 public:
  explicit TWaitCursor(TDMMainUI& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
  // Runs on each way out of the scope, an exception included, so every BeginWaitCursor gets its
  // EndWaitCursor.
  ~TWaitCursor() { ui_.EndWaitCursor(); }

 private:
  TDMMainUI& ui_;
};

// The installation's settings are a file here: name it.
std::string MissingPathMessage() {
  return WithArgs(_("Fehler beim Lesen des Datenbankpfades aus der Einstellungsdatei \"%1\"! Möglicherweise ist "
                    "das Programm nicht korrekt installiert. Installieren Sie das Programm neu oder wenden Sie sich "
                    "an Ihren Systemadministrator."),
                  {registry::HiveFile(registry::THive::HKEY_LOCAL_MACHINE).string()});
}

// The connection error with what failed: the tenant (by its name in the
// tenant list) or the tenant list, its path and the database's reason.
std::string ConnectErrorMessage(const std::string& what, const std::string& reason) {
  std::string text = Msg(TMsg::FehlerDatenbankVerbindung) + "\n\n" + what;
  // An empty reason, as Reason gives for a failure that is no std::exception, leaves out the cause
  // line altogether.
  if (!reason.empty()) text += "\n" + WithArgs(_("Ursache: %1"), {reason});
  return text;
}

// The other programs of this user that hold the database file open (an
// embedded database is opened by one program at a time): "Name (Prozess N)".
std::string ProgrammeMitDatei(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // "host:/data/a.fdb" counts as a server path and is not searched for; "/data/a:b.fdb" starts
  // with a slash and stays local.
  if (path.find(':') != std::string::npos && path.front() != '/') return {};  // a server's database
  // Links are resolved because the entries under /proc/N/fd name the real file; comparing with an
  // unresolved path would miss them. A file that does not exist ends the search with an empty
  // answer.
  const fs::path datei = fs::canonical(path, ec);
  if (ec) return {};
  const std::string eigene = std::to_string(::getpid());
  std::string namen;
  for (const auto& proc : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied, ec)) {
    const std::string pid = proc.path().filename().string();
    // Only all-digit names in /proc are processes. Our own is skipped, since the message is about
    // other programs.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == eigene) continue;
    std::error_code e2;
    bool offen = false;
    // The descriptors of a process we may not read appear as an empty directory, so such a process
    // is passed over and not named.
    for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fs::directory_options::skip_permission_denied, e2)) {
      std::error_code e3;
      // A link that cannot be read gives an empty path, which never equals the canonical one.
      if (fs::read_symlink(fd.path(), e3) == datei) {
        offen = true;
        break;
      }
    }
    if (!offen) continue;
    std::ifstream comm(proc.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (!namen.empty()) namen += ", ";
    namen += WithArgs(_("%1 (Prozess %2)"), {name.empty() ? std::string("?") : name, pid});
  }
  return namen;
}

// The database's reason in German where the engine's own words would puzzle the user.
std::string Reason(std::exception_ptr failure, const std::string& path) {
  try {
    // Rethrowing is the way to get at the text of a stored exception whose type is not known here.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    const std::string text = e.what();
    // The engine's wording is the only sign used for this case; any other text goes to the user
    // unchanged.
    if (text.find("already opened with engine instance") != std::string::npos) {
      const std::string wer = ProgrammeMitDatei(path);
      return wer.empty() ? std::string(_("Die Datenbank ist bereits in einem anderen Programm geöffnet. Eine lokale "
                                         "Datenbank kann nur ein Programm zugleich öffnen: beenden Sie das andere "
                                         "Programm oder verbinden Sie sich über den Datenbankserver."))
                         : WithArgs(_("Die Datenbank ist bereits in einem anderen Programm geöffnet: %1. Eine lokale "
                                      "Datenbank kann nur ein Programm zugleich öffnen: beenden Sie das andere "
                                      "Programm oder verbinden Sie sich über den Datenbankserver."),
                                    {wer});
    }
    return text;
  } catch (...) {
    return {};
  }
}

}  // namespace

void TDMMain::MandantVerbunden() {
  const auto& verbunden = SalesCoreSlots().MandantVerbunden;
  // The slot is optional, and the handler is called only while the tenant is really connected.
  if (!verbunden || !IBDatabase1.Connected()) return;
  try {
    verbunden(*this);
  } catch (const std::exception& e) {
    // A std::exception from the handler is only logged, so the tenant stays connected. Anything
    // else thrown would reach the catch in ConnectMandant and close it.
    spdlog::warn("after connecting the tenant: {}", e.what());
  }
}

void TDMMain::DataModuleCreate() {
  FEigeneAdrID.clear();
  terminateRequested_ = false;
  if (qvoConfig && qvoConfig->ForceSalesLight)
    InitPlanungsmodus();
  else
    ConnectMandantenDB();
}

void TDMMain::InitPlanungsmodus() { BindDMqvo(); }

// Chooses the path, connects and checks the list's schema. A missing path, a setting of the wrong
// type or a cancelled choice returns normally after Terminate, so a caller must look at
// TerminateRequested as well as catch exceptions.
void TDMMain::ConnectMandantenDB() {
  TDMMainUI& ui = ui_ ? *ui_ : defaultUI_;
  Status(Msg(TMsg::DatenbankVerbinden));
  Disconnect();
  std::string local, server;
  try {
    local = qvoConfig->MandantDBLokal();
    server = qvoConfig->MandantDBServer();
  } catch (const registry::ERegistryTypeError& e) {
    // without the tenant list's path there is nothing to connect
    Status(Msg(TMsg::FehlerDatenbankpfad));
    ui.ShowError(WrongSettingMessage(e, TWrongSettingOutcome::EndProgram));
    Terminate();
    return;
  }
  std::string path;
  if (!local.empty() && !server.empty()) {
    // Asked only when both paths are configured. Without windows the default UI answers
    // "cancelled", so two configured paths then end the program.
    auto chosen = ui.ChooseTenantList(local, server);
    if (!chosen) {
      Status(Msg(TMsg::FehlerMandantenauswahl));
      ui.ShowError(Msg(TMsg::FehlerMandantenauswahl));
      Terminate();
      return;
    }
    path = *chosen;
  } else if (!server.empty()) {
    path = server;
  } else {
    // This path may be empty too, when neither setting is filled; the check below catches that.
    path = local;
  }
  if (path.empty()) {
    Status(Msg(TMsg::FehlerDatenbankpfad));
    ui.ShowError(MissingPathMessage());
    Terminate();
    return;
  }
  IBDatabaseMandant.SetParams(ConnectParams(path));
  try {
    IBDatabaseMandant.Connect();
    Status(Msg(TMsg::DatenbankVerbunden));
    if (!CheckMandantenVersion()) {
      Disconnect();
      ui.ShowError(Msg(TMsg::VersionskonfliktProgrammBeendet));
      Terminate();
    }
    BindDMqvo();
  } catch (...) {
    // no half-open tenant list stays behind
    Disconnect();
    Status(Msg(TMsg::FehlerDatenbankVerbindung));
    ui.ShowError(
        ConnectErrorMessage(WithArgs(_("Mandantenliste: %1"), {path}), Reason(std::current_exception(), path)));
    throw;
  }
}

bool TDMMain::CheckMandantenVersion() {
  Status(Msg(TMsg::Versionsvergleich));
  StartTransaction(&IBTransactionMandant);
  bool ok = false;
  try {
    // A list without a version row counts as a mismatch: Open gives false and the field is not
    // read.
    ok = IBSQLVersionMandant.Open() && IBSQLVersionMandant.Field("VERSION").AsInt32() == MandantenVersion;
    IBSQLVersionMandant.Close();
  } catch (...) {
    Status(Msg(TMsg::VersionsvergleichFehlgeschlagen));
    try {
      // The read transaction is ended even now. A second failure here is dropped, so that the
      // throw below passes on the first one, which explains the problem.
      EndTransaction(&IBTransactionMandant, true);
    } catch (...) {
    }
    throw;
  }
  Status(Msg(ok ? TMsg::VersionsvergleichErfolgreich : TMsg::VersionsvergleichFehlgeschlagen));
  EndTransaction(&IBTransactionMandant, true);
  return ok;
}

std::vector<std::string> TDMMain::FillMandantenCombo() {
  std::vector<std::string> entries;
  // An unconnected list is a normal state here, for example once ConnectMandant has closed it.
  if (!IBDatabaseMandant.Connected()) return entries;
  StartTransaction(&IBTransactionMandant);
  try {
    IBDataSetGetMandanten.Execute();
    while (IBDataSetGetMandanten.Fetch()) {
      std::string name = IBDataSetGetMandanten.Field("MANDANT").AsString();
      std::string pfad = IBDataSetGetMandanten.Field("PFAD").AsString();
      // A tenant Muster at /d/m.fdb becomes "Muster  (/d/m.fdb)", a tab and "/d/m.fdb".
      // MandantName takes this text apart again, so both must change together.
      entries.push_back(name + "  (" + pfad + ")\t" + pfad);
    }
    IBDataSetGetMandanten.Close();
  } catch (...) {
    try {
      EndTransaction(&IBTransactionMandant, true);
    } catch (...) {
    }
    throw;
  }
  EndTransaction(&IBTransactionMandant, true);
  return entries;
}

std::string TDMMain::MandantName(const std::string& path) {
  try {
    for (const std::string& entry : FillMandantenCombo()) {
      const auto tab = entry.find('\t');
      // Paths are compared as plain text; another spelling of the same file finds no name.
      if (tab == std::string::npos || entry.substr(tab + 1) != path) continue;
      const std::string display = entry.substr(0, tab);
      // Cut at the last "  (" so that a name with brackets survives: "Muster  (Alt)  (/d/m.fdb)"
      // gives "Muster  (Alt)".
      return display.substr(0, display.rfind("  ("));
    }
  } catch (const std::exception&) {
    // the name only adds to a message
  }
  return {};
}

std::string TDMMain::CreateMandant(const std::string& name) {
  const std::string list = IBDatabaseMandant.Params().Database;
  if (!IBDatabaseMandant.Connected() || list.empty()) throw std::runtime_error(_("Keine Verbindung zur Mandantenliste."));
  if (db::IsServerConnection(list))
    throw std::runtime_error(WithArgs(_("Die Mandantenliste %1 liegt auf einem Server. Legen Sie den Mandanten dort mit "
                                        "\"kelmoria-db create-tenant\" an."),
                                      {list}));
  // the file takes the tenant's name, without what would make it a path
  std::string stem;
  // "Meyer/Co" becomes "Meyer_Co". The bytes must be unsigned: as signed values those of UTF-8
  // umlauts would be below 0x20 and turn into underscores.
  for (unsigned char c : name) stem += (c < 0x20 || c == '/' || c == '\\') ? '_' : static_cast<char>(c);
  // An empty name gives "_", and ".." gives "_..", so the file is neither nameless nor hidden.
  if (stem.empty() || stem[0] == '.') stem.insert(stem.begin(), '_');
  const std::filesystem::path folder = std::filesystem::path(list).parent_path();
  std::filesystem::path file = folder / (stem + ".fdb");
  // An existing file is not reused: after "Meyer.fdb" comes "Meyer 2.fdb", then "Meyer 3.fdb".
  for (int n = 2; std::filesystem::exists(file); ++n) file = folder / (stem + " " + std::to_string(n) + ".fdb");
  // The list gets the name as entered; only the file name uses the cleaned form.
  db::CreateTenantInList(list, name, file.string());
  return file.string();
}

bool TDMMain::CheckDBVersion(int& version) {
  StartTransaction(&IBTransaction1);
  // Stays 0 when the tenant has no version row, which ConnectMandant then treats as older than
  // DBVersion and offers to update.
  version = 0;
  try {
    if (IBSQLVersionen.Open()) version = IBSQLVersionen.Field("DBVERSION").AsInt32();
    IBSQLVersionen.Close();
  } catch (...) {
    try {
      EndTransaction(&IBTransaction1, true);
    } catch (...) {
    }
    throw;
  }
  EndTransaction(&IBTransaction1, true);
  return version == DBVersion;
}

// Opens the tenant and compares its schema with DBVersion, now 35: 35 is used as it is, 36 is
// refused untouched, 34 is updated first. Refusals return normally after Terminate; only failures
// of the connection or the check are thrown.
void TDMMain::ConnectMandant(const std::string& path) {
  TDMMainUI& ui = ui_ ? *ui_ : defaultUI_;
  Status(Msg(TMsg::DatenbankVerbinden));
  // asked while the tenant list is still open, for a message on failure
  const std::string name = MandantName(path);
  Disconnect();
  IBDatabase1.SetParams(ConnectParams(path));
  try {
    IBDatabase1.Connect();
    Status(Msg(TMsg::DatenbankVerbunden));
    int version = 0;
    if (CheckDBVersion(version)) {
      MandantVerbunden();
      return;
    }
    if (version > DBVersion) {
      Disconnect();
      ui.ShowError(Msg(TMsg::VersionskonfliktProgrammBeendet));
      Terminate();
      return;
    }
    const bool planungsmodus = qvoConfig && qvoConfig->ForceSalesLight;
    if (planungsmodus) {
      ui.ShowConfirmation(Msg(TMsg::DatenbankWirdAktualisiert));
    } else {
      ui.ShowWarning(Msg(TMsg::VersionskonfliktUpdate));
      // The default UI answers "No", so without windows an old tenant is not updated outside the
      // planning-only mode.
      if (!ui.AskYesNo(Msg(TMsg::DatensicherungFrage))) {
        Disconnect();
        ui.ShowError(Msg(TMsg::DatensicherungDurchfuehren));
        Terminate();
        return;
      }
    }
    bool updated = false;
    try {
      // An updater supplied through the slot takes precedence over the built-in TDBUpdater.
      std::unique_ptr<TDBUpdaterBase> updater =
          SalesCoreSlots().DBUpdater ? SalesCoreSlots().DBUpdater(*this) : std::make_unique<TDBUpdater>(&ui);
      updated = updater->UpdateDatabase(path);
    } catch (const std::exception&) {
      // An updater that throws is handled like one that returns false: one message, then the end
      // of the program.
      updated = false;
    }
    if (!updated) {
      Disconnect();
      ui.ShowError(Msg(TMsg::FehlerDatenbankupdate));
      Terminate();
      return;
    }
    if (!planungsmodus) ui.ShowInformation(Msg(TMsg::UpdateErfolgreich));
    MandantVerbunden();
  } catch (...) {
    // a tenant database that could not be checked is not left open
    const std::string reason = Reason(std::current_exception(), path);
    // The reason was taken before this, while the failed connection was still in place.
    Disconnect();
    Status(Msg(TMsg::FehlerDatenbankVerbindung));
    ui.ShowError(ConnectErrorMessage(name.empty() ? WithArgs(_("Mandant: %1"), {path})
                                                  : WithArgs(_("Mandant \"%1\": %2"), {name, path}),
                                     reason));
    throw;
  }
}

// May be called in any state, since each database is closed only if connected; the connect methods
// rely on this.
void TDMMain::Disconnect() {
  TDMMainUI& ui = ui_ ? *ui_ : defaultUI_;
  TWaitCursor cursor(ui);
  if (IBDatabase1.Connected()) {
    IBDatabase1.Disconnect();  // closes its statements, commits (else rolls back) its transactions
    ui.ProcessMessages();
  }
  if (IBDatabaseMandant.Connected()) IBDatabaseMandant.Disconnect();
}

}  // namespace kelmoria
