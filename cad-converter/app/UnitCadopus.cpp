/*
 * Serves a client that talks in JSON lines: requests become calls on the main window, while
 * results and events go back through the same line writer. Connecting a sink just stores it here;
 * the window receives it with the next call. When the object goes, it takes its sink away from the
 * window, unless the window was detached before.
 */
#include "UnitCadopus.h"

#include <nlohmann/json.hpp>

namespace kelmoria::cadopus {

using nlohmann::json;

void TJsonLineEvents::OnCadopusFinished(const std::string& aqvoBlock) {
  // Invalid UTF-8 in the block is written as the replacement character; the strict default of dump
  // would throw and lose the event.
  FWriteLine(json{{"event", "OnCadopusFinished"}, {"dispid", kDispidOnCadopusFinished}, {"aqvoBlock", aqvoBlock}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

void TJsonLineEvents::OnCadopusClosed() {
  FWriteLine(json{{"event", "OnCadopusClosed"}, {"dispid", kDispidOnCadopusClosed}}.dump());
}

TCadopus::TCadopus(ICadopusWindow& aWindow, std::function<void(const std::string&)> aWriteLine)
    : FWindow(&aWindow), FWriteLine(std::move(aWriteLine)) {}

TCadopus::~TCadopus() {
  if (FWindow) FWindow->SetEvents(nullptr);
}

void TCadopus::EventSinkChanged(bool aConnected) {
  if (aConnected)
    FEvents = std::make_shared<TJsonLineEvents>(FWriteLine);
  else
    FEvents.reset();
}

cadkern::HRESULT TCadopus::Cadopus(const std::string& aFileName, bool a2DMode, const std::string& aToken) {
  if (!FWindow) return cadkern::E_FAIL;
  // The sink goes in before the work starts; without a connected client it is null.
  FWindow->SetEvents(FEvents);
  FWindow->SetRemoteStarted();
  FWindow->DoCadopus(aFileName, a2DMode, aToken);
  return cadkern::S_OK;
}

void TCadopus::HandleLine(const std::string& aLine) {
  if (aLine.find_first_not_of(" \t\r") == std::string::npos) return;
  // Exceptions are off, so malformed JSON gives a discarded value, leaves op empty and ends in the
  // E_FAIL answer.
  const json j = json::parse(aLine, nullptr, false);
  const std::string op = j.is_object() && j.contains("op") && j["op"].is_string() ? j["op"].get<std::string>() : "";
  if (op == "advise") {
    EventSinkChanged(true);
  } else if (op == "unadvise") {
    EventSinkChanged(false);
  } else if (op == "call" && j.value("dispid", 0) == kDispidCadopus && j.contains("aFileName") &&
             j["aFileName"].is_string() && j.contains("a2DMode") && j["a2DMode"].is_boolean()) {
    const std::string token = j.contains("aToken") && j["aToken"].is_string() ? j["aToken"].get<std::string>() : "";
    const cadkern::HRESULT hr = Cadopus(j["aFileName"].get<std::string>(), j["a2DMode"].get<bool>(), token);
    FWriteLine(json{{"dispid", kDispidCadopus}, {"result", hr}}.dump());
  } else {
    FWriteLine(json{{"result", cadkern::E_FAIL}}.dump());
  }
}

}  // namespace kelmoria::cadopus
