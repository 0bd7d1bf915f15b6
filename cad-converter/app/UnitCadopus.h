#pragma once
// The converter's automation object (see CadopusProtocol.h for the lines).

#include <functional>
#include <memory>
#include <string>

#include "CadopusProtocol.h"
#include "SceneInterface.h"

namespace kelmoria::cadopus {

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
  // The window went first (the program ends): the object must not reach
  // it any more, and further calls fail.
  void DetachWindow() { FWindow = nullptr; }
  // One line from the client; a line that is no request is answered with
  // an error result and otherwise ignored.
  void HandleLine(const std::string& aLine);
  // The call of the automation interface: returns at once.
  cadkern::HRESULT Cadopus(const std::string& aFileName, bool a2DMode, const std::string& aToken);
  void EventSinkChanged(bool aConnected);

 private:
  ICadopusWindow* FWindow;
  std::function<void(const std::string&)> FWriteLine;
  std::shared_ptr<ICadopusEvents> FEvents;
};

}  // namespace kelmoria::cadopus
