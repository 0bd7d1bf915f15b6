#pragma once
// The telephony manager: one interface for the whole program, one shared
// instance. The sales manager drives a telephone line through ITapiLine,
// the seam where a real back end plugs in; the planning-only mode gets the
// do-nothing manager. No windows and no Qt here.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmoria {

// The telephony layer's failure (no device, line cannot be opened).
class ETelephonyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call the line placed or reported.
struct TTapiCall {
  std::string CallerNumber;
  bool Incoming = false;
};

class ITapiManager {
 public:
  // Takes the caller's number as the telephone system reports it.
  using THandler = std::function<void(const std::string& Number)>;
  virtual ~ITapiManager() = default;
  // Names of the line devices; owned by the manager.
  virtual const std::vector<std::string>& GetDevices() = 0;
  // Opens and closes the line on the device once; raises ETelephonyError.
  virtual void TestDevice(const std::string& DeviceName) = 0;
  // Places a call to the number (already prepared for dialling); none when
  // the line is closed or the number empty.
  virtual std::optional<TTapiCall> Dial(const std::string& Number) = 0;
  virtual bool GetActive() const = 0;
  virtual std::string GetDeviceName() const = 0;
  virtual THandler GetOnIncomingCall() const = 0;
  virtual THandler GetOnCallEnd() const = 0;
  // Opens or closes the line; opening raises ETelephonyError when it fails.
  virtual void SetActive(bool Value) = 0;
  // Closes the line and chooses the device (the line stays closed).
  virtual void SetDevice(const std::string& DeviceName) = 0;
  virtual void SetOnIncomingCall(THandler Handler) = 0;
  virtual void SetOnCallEnd(THandler Handler) = 0;
};

// A telephone line of a back end. Events reach the manager through the two
// callbacks it sets; they come on the main thread.
class ITapiLine {
 public:
  virtual ~ITapiLine() = default;
  virtual std::vector<std::string> Devices() = 0;
  virtual void SetDeviceName(const std::string& Name) = 0;
  virtual std::string DeviceName() const = 0;
  virtual void Open() = 0;  // raises ETelephonyError
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::optional<TTapiCall> MakeCall(const std::string& Number) = 0;
  std::function<void(const TTapiCall&)> OnCallerId;
  std::function<void(const TTapiCall&)> OnCallEnd;
};

// The back end of the sales manager is the slot TSalesCoreSlots::TapiLine;
// without one the line has no devices and cannot be opened.

class TTapiManagerSales : public ITapiManager {
 public:
  explicit TTapiManagerSales(std::unique_ptr<ITapiLine> Line);
  ~TTapiManagerSales() override;
  const std::vector<std::string>& GetDevices() override;
  void TestDevice(const std::string& DeviceName) override;
  std::optional<TTapiCall> Dial(const std::string& Number) override;
  bool GetActive() const override;
  std::string GetDeviceName() const override;
  THandler GetOnIncomingCall() const override { return FOnIncomingCall; }
  THandler GetOnCallEnd() const override { return FOnCallEnd; }
  void SetActive(bool Value) override;
  void SetDevice(const std::string& DeviceName) override;
  void SetOnIncomingCall(THandler Handler) override { FOnIncomingCall = std::move(Handler); }
  void SetOnCallEnd(THandler Handler) override { FOnCallEnd = std::move(Handler); }

 private:
  std::unique_ptr<ITapiLine> FLine;
  std::vector<std::string> FDevices;
  THandler FOnIncomingCall, FOnCallEnd;
};

// Does nothing: no devices, never active, places no call.
class TTapiManagerCompleteLight : public ITapiManager {
 public:
  const std::vector<std::string>& GetDevices() override { return FDevices; }
  void TestDevice(const std::string&) override {}
  std::optional<TTapiCall> Dial(const std::string&) override { return std::nullopt; }
  bool GetActive() const override { return false; }
  std::string GetDeviceName() const override { return {}; }
  THandler GetOnIncomingCall() const override { return {}; }
  THandler GetOnCallEnd() const override { return {}; }
  void SetActive(bool) override {}
  void SetDevice(const std::string&) override {}
  void SetOnIncomingCall(THandler) override {}
  void SetOnCallEnd(THandler) override {}

 private:
  std::vector<std::string> FDevices;
};

// The shared instance: the first call creates the sales manager when
// SalesMode is true, else the do-nothing one; later calls return it
// whatever they pass.
ITapiManager* GetTapiManager(bool SalesMode);
// Frees the shared instance (program end); the next call creates anew.
void ReleaseTapiManager();

// A line for tests and demonstrations: devices and failures set by hand,
// calls recorded, events fired on request.
class TScriptedTapiLine : public ITapiLine {
 public:
  std::vector<std::string> DeviceList;
  std::vector<std::string> FailingDevices;  // Open raises on these
  std::vector<std::string> Dialled;
  std::vector<std::string> Log;
  std::vector<std::string> Devices() override { return DeviceList; }
  void SetDeviceName(const std::string& Name) override;
  std::string DeviceName() const override { return FDevice; }
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return FOpen; }
  std::optional<TTapiCall> MakeCall(const std::string& Number) override;
  // Events as the telephone system sends them.
  void RingIn(const std::string& CallerNumber);
  void CallerIdOfOutgoing(const std::string& Number);
  void HangUp(const std::string& CallerNumber);

 private:
  std::string FDevice;
  bool FOpen = false;
};

}  // namespace kelmoria
