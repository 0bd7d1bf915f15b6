#include "UnitSalesStartUp.h"

#include <QApplication>

#include "AppHooks.h"
#include "UnitAuswahlMandant.h"
#include "UnitDialogHelpers.h"
#include "UnitLogin.h"
#include "UnitSplash.h"

namespace kelmoria {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Boxes of the start stay above the splash window, which keeps on top.
QWidget* BoxParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return FormSplash;
}

// Boolean texts as the settings table keeps them: "True"/"False" in any
// case or a number (0 false); anything else is no Boolean.
std::optional<bool> TextToBool(const std::string& text) {
  const QString t = Q(text).trimmed();
  if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (ok) return v != 0;
  return std::nullopt;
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
  return MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, BoxParent()) == mrYes;
}
std::optional<std::string> TDMMainWindowsUI::ChooseTenantList(const std::string& localPath,
                                                              const std::string& serverPath) {
  return ChooseTenantListWithDialog(localPath, serverPath, BoxParent());
}
void TDMMainWindowsUI::RequestTerminate() { kelmoria::RequestTerminate(); }
void TDMMainWindowsUI::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void TDMMainWindowsUI::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

// ---- the main data module for the main window -------------------------------------

TSalesStartUp::TSalesStartUp(std::unique_ptr<TDMMainUI> UI) : FUI(std::move(UI)) {
  FDM = std::make_unique<TDMMain>(FUI.get());
  try {
    FDM->DataModuleCreate();
  } catch (const std::exception& e) {
    // the general handler's message; the start goes on without tenant list
    ShowException(e, BoxParent());
  }
  DMMain = FDM.get();
}

TSalesStartUp::~TSalesStartUp() {
  if (DMMain == FDM.get()) DMMain = nullptr;
  FDM.reset();
}

bool TSalesStartUp::Login(QWidget*) {
  // a modal window after an end request closes at once as if cancelled
  if (FDM->TerminateRequested() || TerminateRequested()) return false;
  TFormLogin form(*FDM);
  form.setWindowFlag(Qt::WindowStaysOnTopHint, FormSplash != nullptr);
  return form.exec() == mrOk;
}

void TSalesStartUp::GrantAllRights() { FDM->GrantAllRights(); }
void TSalesStartUp::ConnectMandant(const std::string& DatabasePath) { FDM->ConnectMandant(DatabasePath); }
bool TSalesStartUp::IsConnected() const { return FDM->IBDatabase1.Connected(); }
void TSalesStartUp::Disconnect() { FDM->Disconnect(); }
TUID TSalesStartUp::GetEigeneAdrID() { return FDM->GetEigeneAdrID(true); }
std::string TSalesStartUp::PlanungsAccountName() const { return PlanungsAccount(); }

TUID TSalesStartUp::CreatePlanungsVorgang() {
  db::TTransaction* tr = &FDM->IBTransaction1;
  TDMMain::StartTransaction(tr);
  TUID id;
  try {
    auto sp = FDM->ExecStoredProc(tr, "P_CREATE_LIGHT_PLANUNG", {db::TValue(qvoConfig->AktUser.str())});
    std::string v = sp->Field("VORGANG_ID").AsString();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    id = v;
  } catch (...) {
    TDMMain::EndTransaction(tr, false);
    throw;
  }
  TDMMain::EndTransaction(tr, true);
  return id;
}

// The clean-ups of the planning-only mode belong to its services, which
// are not part of this program yet: nothing to clear.
void TSalesStartUp::ClearPlanungsdaten() {}

void TSalesStartUp::BestellwesenBereinigen() {
  throw std::runtime_error("Das Bereinigen des Bestellwesens steht in dieser Version noch nicht zur Verfügung.");
}

bool TSalesStartUp::SettingsContains(const std::string& Name) { return FSettings.count(Name) > 0; }

bool TSalesStartUp::SettingsGetBool(const std::string& Name, bool Default) {
  return TextToBool(SettingsGetValue(Name, "")).value_or(Default);
}

std::string TSalesStartUp::SettingsGetValue(const std::string& Name, const std::string& Default) {
  auto it = FSettings.find(Name);
  return it == FSettings.end() || it->second.empty() ? Default : it->second;
}

void TSalesStartUp::SettingsSetBool(const std::string& Name, bool Value) {
  FSettings[Name] = Value ? "True" : "False";
}

void TSalesStartUp::SettingsSave() {}

std::string TSalesStartUp::NormalizeForDialing(const std::string& Number) { return Number; }

std::string TSalesStartUp::ServerVersion() { return FDM->IBDatabase1.ServerVersion(); }

std::string TSalesStartUp::DBVersion() {
  std::string db, programm;
  FDM->GetVersionen(db, programm);
  return db;
}

TSalesStartUpFactory SalesStartUpFactory() {
  return [] { return std::unique_ptr<ISalesStartUp>(std::make_unique<TSalesStartUp>()); };
}

std::string PlanungsAccount() {
  std::string name = TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PLANUNG_ACCOUNT");
  return name.empty() ? "dusko" : name;
}

}  // namespace kelmoria
