#pragma once
// The converter's automation object over JSON lines: a client (the
// planner) starts the program as its child with "-automation" and talks
// to it through the child's standard input and output, one JSON object a
// line. The interfaces keep their ids as method ids:
//   client -> converter  {"op":"advise"}   connects the event sink
//                        {"op":"unadvise"} disconnects it
//                        {"op":"call","dispid":201,"method":"Cadopus",
//                         "aFileName":..., "a2DMode":true, "aToken":...}
//   converter -> client  {"dispid":201,"result":0}  the call's HRESULT
//                        {"event":"OnCadopusFinished","dispid":201,"aqvoBlock":...}
//                        {"event":"OnCadopusClosed","dispid":202}

#include <functional>
#include <memory>
#include <string>

#include "SceneInterface.h"

namespace kelmoria::cadopus {

inline constexpr int kDispidCadopus = 201;
inline constexpr int kDispidOnCadopusFinished = 201;
inline constexpr int kDispidOnCadopusClosed = 202;
inline constexpr const char* kAutomationSwitch = "-automation";

// The client's event sink (events interface).
class ICadopusEvents {
 public:
  virtual ~ICadopusEvents() = default;
  virtual void OnCadopusFinished(const std::string& aqvoBlock) = 0;
  virtual void OnCadopusClosed() = 0;
};

// What the automation object needs of the main window.
class ICadopusWindow {
 public:
  virtual ~ICadopusWindow() = default;
  virtual void SetEvents(std::shared_ptr<ICadopusEvents> aEvents) = 0;
  virtual void SetRemoteStarted() = 0;
  virtual void DoCadopus(const std::string& aFileName, bool a2D, const std::string& aToken) = 0;
};

// A sink that writes the events as lines to the client.
class TJsonLineEvents : public ICadopusEvents {
 public:
  explicit TJsonLineEvents(std::function<void(const std::string&)> aWriteLine) : FWriteLine(std::move(aWriteLine)) {}
  void OnCadopusFinished(const std::string& aqvoBlock) override;
  void OnCadopusClosed() override;

 private:
  std::function<void(const std::string&)> FWriteLine;
};

class TCadopus {
 public:
  TCadopus(ICadopusWindow& aWindow, std::function<void(const std::string&)> aWriteLine);
  // The client released the object: no event goes to it any more.
  ~TCadopus();
  // One line from the client; a line that is no request is answered with
  // an error result and otherwise ignored.
  void HandleLine(const std::string& aLine);
  // The call of the automation interface: returns at once.
  cadkern::HRESULT Cadopus(const std::string& aFileName, bool a2DMode, const std::string& aToken);
  void EventSinkChanged(bool aConnected);

 private:
  ICadopusWindow& FWindow;
  std::function<void(const std::string&)> FWriteLine;
  std::shared_ptr<ICadopusEvents> FEvents;
};

}  // namespace kelmoria::cadopus
