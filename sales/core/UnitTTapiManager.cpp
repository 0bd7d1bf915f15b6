/*
 * Provides the program's single telephony manager and the lines it can drive. GetTapiManager
 * creates it on the first call; the sales manager then passes commands down to its line, while
 * events come back up through two callbacks and go on to the handlers set by the program. A
 * scripted line records commands and fires such events by hand.
 */
#include "UnitTTapiManager.h"

#include <algorithm>

#include "SalesCoreSlots.h"
#include "Translation.h"

namespace kelmoria {

namespace {

std::unique_ptr<ITapiManager>& Shared() {
  static std::unique_ptr<ITapiManager> m;
  return m;
}

// Without a back end: no devices, and opening fails with a clear message.
class TNoTapiLine : public ITapiLine {
 public:
  std::vector<std::string> Devices() override { return {}; }
  void SetDeviceName(const std::string& Name) override { FDevice = Name; }
  std::string DeviceName() const override { return FDevice; }
  void Open() override {
    throw ETelephonyError(Translate("Auf diesem Rechner ist keine Telefonanbindung eingerichtet."));
  }
  void Close() override {}
  bool IsOpen() const override { return false; }
  std::optional<TTapiCall> MakeCall(const std::string&) override { return std::nullopt; }

 private:
  std::string FDevice;
};

}  // namespace

// A null line is replaced by the one without devices, so the other methods use FLine unchecked.
TTapiManagerSales::TTapiManagerSales(std::unique_ptr<ITapiLine> Line) : FLine(std::move(Line)) {
  if (!FLine) FLine = std::make_unique<TNoTapiLine>();
  // The handlers are looked up when an event arrives, so they may be set or replaced after
  // construction. Caller ids of outgoing calls are dropped here; call ends are passed on for both
  // directions.
  FLine->OnCallerId = [this](const TTapiCall& call) {
    if (call.Incoming && FOnIncomingCall) FOnIncomingCall(call.CallerNumber);
  };
  FLine->OnCallEnd = [this](const TTapiCall& call) {
    if (FOnCallEnd) FOnCallEnd(call.CallerNumber);
  };
}

TTapiManagerSales::~TTapiManagerSales() {
  // FLine is declared before the handlers and so destroyed after them; without this, an event
  // fired while the line goes down would reach destroyed handlers.
  FLine->OnCallerId = nullptr;
  FLine->OnCallEnd = nullptr;
}

// Asks the line anew each time, which overwrites the list behind a reference returned earlier.
const std::vector<std::string>& TTapiManagerSales::GetDevices() {
  FDevices = FLine->Devices();
  return FDevices;
}

// An open line is closed for the test and not reopened, and the tested device stays selected, also
// when Open throws.
void TTapiManagerSales::TestDevice(const std::string& DeviceName) {
  FLine->Close();
  FLine->SetDeviceName(DeviceName);
  FLine->Open();
  FLine->Close();
}

std::optional<TTapiCall> TTapiManagerSales::Dial(const std::string& Number) {
  if (!FLine->IsOpen() || Number.empty()) return std::nullopt;
  return FLine->MakeCall(Number);
}

bool TTapiManagerSales::GetActive() const { return FLine->IsOpen(); }
std::string TTapiManagerSales::GetDeviceName() const { return FLine->DeviceName(); }

void TTapiManagerSales::SetActive(bool Value) {
  if (Value)
    FLine->Open();
  else
    FLine->Close();
}

void TTapiManagerSales::SetDevice(const std::string& DeviceName) {
  FLine->Close();
  FLine->SetDeviceName(DeviceName);
}

ITapiManager* GetTapiManager(bool SalesMode) {
  auto& m = Shared();
  if (!m) {
    // SalesMode matters only while no instance exists. An empty slot passes null, which the
    // constructor handles.
    if (SalesMode)
      m = std::make_unique<TTapiManagerSales>(SalesCoreSlots().TapiLine ? SalesCoreSlots().TapiLine() : nullptr);
    else
      m = std::make_unique<TTapiManagerCompleteLight>();
  }
  return m.get();
}

// Pointers obtained from GetTapiManager dangle after this.
void ReleaseTapiManager() { Shared().reset(); }

// ---- scripted line

void TScriptedTapiLine::SetDeviceName(const std::string& Name) {
  Log.push_back("device " + Name);
  FDevice = Name;
}

void TScriptedTapiLine::Open() {
  // With devices A and B and B failing, A opens while B and an unlisted C throw, leaving log and
  // state unchanged.
  if (std::find(FailingDevices.begin(), FailingDevices.end(), FDevice) != FailingDevices.end() ||
      std::find(DeviceList.begin(), DeviceList.end(), FDevice) == DeviceList.end())
    throw ETelephonyError(WithArgs(_("Die Leitung \"%1\" kann nicht geöffnet werden."), {FDevice}));
  Log.push_back("open");
  FOpen = true;
}

void TScriptedTapiLine::Close() {
  // Closing a closed line leaves no entry, so TestDevice("A") on a closed line logs "device A",
  // "open", "close".
  if (FOpen) Log.push_back("close");
  FOpen = false;
}

std::optional<TTapiCall> TScriptedTapiLine::MakeCall(const std::string& Number) {
  Dialled.push_back(Number);
  return TTapiCall{Number, false};
}

void TScriptedTapiLine::RingIn(const std::string& CallerNumber) {
  if (OnCallerId) OnCallerId(TTapiCall{CallerNumber, true});
}

// Marked as not incoming, so the sales manager must not report it as an incoming call.
void TScriptedTapiLine::CallerIdOfOutgoing(const std::string& Number) {
  if (OnCallerId) OnCallerId(TTapiCall{Number, false});
}

void TScriptedTapiLine::HangUp(const std::string& CallerNumber) {
  if (OnCallEnd) OnCallEnd(TTapiCall{CallerNumber, true});
}

}  // namespace kelmoria
