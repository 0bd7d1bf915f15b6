/*
 * Runs the main data module through the program start and then serves as the main window's access
 * to it. TSalesStartUp creates TDMMain, repeats its creation step where the user can choose
 * another tenant list, and afterwards forwards most calls. In the other direction TDMMain reports
 * through TDMMainWindowsUI, which turns its messages and questions into splash text and message
 * boxes. A failed start is noted in one flag, and the end of the program is only requested, so
 * code after the request still runs and Login has to test for it.
 */
#include "UnitSalesStartUp.h"

#include <QApplication>

#include "AppHooks.h"
#include "UnitAuswahlMandant.h"
#include "UnitBlanks.h"
#include "UnitDialogHelpers.h"
#include "UnitLogin.h"
#include "UnitSplash.h"
#include "QtText.h"

namespace kelmoria {

namespace {

bool gStartFailed = false;

// Boxes of the start stay above the splash window, which keeps on top.
QWidget* BoxParent() {
  // An open modal window takes precedence, so a box raised from a dialog belongs to that dialog.
  // With neither a dialog nor a splash the result is null and the box has no parent.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return FormSplash;
}

}  // namespace

// ---- the windows of the start ---------------------------------------------------

void TDMMainWindowsUI::SetStatus(const std::string& text) { SplashStatus(Q(text)); }
void TDMMainWindowsUI::ProcessMessages() { kelmoria::ProcessMessages(); }
void TDMMainWindowsUI::ShowError(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtError, mbOK, BoxParent());
}
void TDMMainWindowsUI::ShowWarning(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtWarning, mbOK, BoxParent());
}
void TDMMainWindowsUI::ShowInformation(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtInformation, mbOK, BoxParent());
}
void TDMMainWindowsUI::ShowConfirmation(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbOK, BoxParent());
}
bool TDMMainWindowsUI::AskYesNo(const std::string& text) {
  // Only an explicit Yes counts; every other result is taken as no.
  return MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, BoxParent()) == mrYes;
}
std::optional<std::string> TDMMainWindowsUI::ChooseTenantList(const std::string& localPath,
                                                              const std::string& serverPath) {
  return ChooseTenantListWithDialog(localPath, serverPath, BoxParent());
}
// the data module ends the program only after an error it has shown
void TDMMainWindowsUI::RequestTerminate() {
  // The terminate request ends the event loop with code 0, so this flag is what marks the end as a
  // failure.
  SetSalesStartFailed();
  // The qualification is needed: the bare name would call this method again without end.
  kelmoria::RequestTerminate();
}
// Qt stacks override cursors, so each call needs its own EndWaitCursor.
void TDMMainWindowsUI::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void TDMMainWindowsUI::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

// ---- the main data module for the main window -------------------------------------

TSalesStartUp::TSalesStartUp(std::unique_ptr<TDMMainUI> UI) : FUI(std::move(UI)) {
  // TDMMain gets a plain pointer to the UI object, which FUI owns; FUI must therefore outlive FDM.
  FDM = std::make_unique<TDMMain>(FUI.get());
  // Each pass runs the creation step on the same TDMMain. The loop ends on success, when there is
  // no second tenant list to choose, or when an end has been requested.
  for (;;) {
    try {
      FDM->DataModuleCreate();
      break;
    } catch (const std::exception& e) {
      // the general handler's message
      ShowException(e, BoxParent());
    }
    // Where the user chose between two tenant lists, the choice comes
    // again (cancelling it ends the program); otherwise a login without
    // any tenant would be a dead end, so the start ends here.
    bool canChoose = false;
    // Both paths must be set for a retry: a local path with an empty server path ends the loop
    // after the first error. If reading the settings raises, canChoose stays false and the loop
    // ends too.
    try {
      canChoose = !qvoConfig->MandantDBLokal().empty() && !qvoConfig->MandantDBServer().empty();
    } catch (const registry::ERegistryException&) {
    }
    if (!canChoose || FDM->TerminateRequested() || TerminateRequested()) break;
  }
  const bool salesMode = !(qvoConfig && qvoConfig->ForceSalesLight);
  // Leaving the loop does not prove a connection, so it is tested here. Planning-only mode may go
  // on without a tenant list, and a request already pending is not repeated.
  if (salesMode && !FDM->IBDatabaseMandant.Connected() && !TerminateRequested()) {
    SetSalesStartFailed();
    kelmoria::RequestTerminate();
  }
  // Set after the loop even if the start failed; FDM keeps the ownership.
  DMMain = FDM.get();
}

TSalesStartUp::~TSalesStartUp() {
  // Cleared before the module is freed so that the global never points to a dead object, and only
  // if it still refers to this one.
  if (DMMain == FDM.get()) DMMain = nullptr;
  FDM.reset();
}

// The owner is not used. False stands for a cancelled login, a pending end request or a missing
// tenant list, and of these only the last sets the failure flag here.
bool TSalesStartUp::Login(QWidget*) {
  // a modal window after an end request closes at once as if cancelled
  if (FDM->TerminateRequested() || TerminateRequested()) return false;
  // never a login without tenants to choose from
  if (!FDM->IBDatabaseMandant.Connected()) {
    SetSalesStartFailed();
    return false;
  }
  TFormLogin form(*FDM);
  // The splash stays on top itself and could cover a normal dialog. The flag is set before exec
  // because Qt hides a visible window when its flags change.
  form.setWindowFlag(Qt::WindowStaysOnTopHint, FormSplash != nullptr);
  return form.exec() == mrOk;
}

void TSalesStartUp::GrantAllRights() { FDM->GrantAllRights(); }
void TSalesStartUp::ConnectMandant(const std::string& DatabasePath) { FDM->ConnectMandant(DatabasePath); }
// Concerns IBDatabase1, not the tenant list in IBDatabaseMandant that the constructor and Login
// test.
bool TSalesStartUp::IsConnected() const { return FDM->IBDatabase1.Connected(); }
void TSalesStartUp::Disconnect() { FDM->Disconnect(); }
TUID TSalesStartUp::GetEigeneAdrID() { return FDM->GetEigeneAdrID(true); }
std::string TSalesStartUp::PlanungsAccountName() const { return PlanungsAccount(); }

TUID TSalesStartUp::CreatePlanungsVorgang() { return FDM->CreatePlanungsVorgang(); }

void TSalesStartUp::ClearPlanungsdaten() { FDM->ClearPlanungsdaten(); }

void TSalesStartUp::BestellwesenBereinigen() { FDM->BestellwesenBereinigen(); }

bool TSalesStartUp::SettingsContains(const std::string& Name) { return FDM->GetSettings().Contains(Name); }

bool TSalesStartUp::SettingsGetBool(const std::string& Name, bool Default) {
  return FDM->GetSettings().GetBool(Name, Default);
}

std::string TSalesStartUp::SettingsGetValue(const std::string& Name, const std::string& Default) {
  return FDM->GetSettings().GetValue(Name, Default);
}

void TSalesStartUp::SettingsSetBool(const std::string& Name, bool Value) { FDM->GetSettings().SetBool(Name, Value); }

void TSalesStartUp::SettingsSave() { FDM->GetSettings().Save(); }

std::string TSalesStartUp::NormalizeForDialing(const std::string& Number) {
  return FDM->GetPhoneNormalizer().NormalizeForDialing(Number);
}

std::string TSalesStartUp::ServerVersion() { return FDM->IBDatabase1.ServerVersion(); }

std::string TSalesStartUp::DBVersion() {
  std::string db, programm;
  // Delivers both versions at once; the program's is dropped.
  FDM->GetVersionen(db, programm);
  return db;
}

TSalesStartUpFactory SalesStartUpFactory() {
  // Each call builds a new object, so the creation loop with its message boxes runs inside the
  // factory call.
  return [] { return std::unique_ptr<ISalesStartUp>(std::make_unique<TSalesStartUp>()); };
}

bool SalesStartFailed() { return gStartFailed; }
void SetSalesStartFailed(bool failed) { gStartFailed = failed; }

std::string PlanungsAccount() {
  std::string name = ReadSettingOr(
      [] { return TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PLANUNG_ACCOUNT"); },
      [] { return std::string(); });
  // A value that is present but empty also gives the default.
  return name.empty() ? "dusko" : name;
}

}  // namespace kelmoria
