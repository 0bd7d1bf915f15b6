#pragma once
// A telephone line of an office telephone system through its manager
// interface (the Asterisk Manager Interface over TCP): the devices of the
// system, incoming calls with the caller's number, dialling and the end of
// a call. The secret is read from a file that only the user may read; it
// is never stored by the program. Events are read by Poll, which the
// program calls on its main thread (a timer), so the handlers run there.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UnitTTapiManager.h"

namespace kelmoria {

// The connection as the telephony options give it (tenant settings
// TAPI_AMI_HOST, _PORT, _USER, _SECRET_FILE, _CONTEXT).
struct TAmiSettings {
  std::string Host;
  int Port = 5038;
  std::string User;
  std::string SecretFile;
  std::string Context = "from-internal";  // the dial plan context of outgoing calls
};

// The secret from the file: its first line. Raises ETelephonyError when the
// file is missing, not a regular file of the user, or readable by others.
std::string ReadAmiSecret(const std::string& file);

// One manager message: its lines "Key: Value" in order.
struct TAmiMessage {
  std::vector<std::pair<std::string, std::string>> Fields;
  // The first value of the key (case ignored), empty when there is none.
  std::string Get(const std::string& key) const;
};

class TAmiTapiLine : public ITapiLine {
 public:
  // settings is asked at every connect, so changed options count at once.
  explicit TAmiTapiLine(std::function<TAmiSettings()> settings);
  ~TAmiTapiLine() override;
  TAmiTapiLine(const TAmiTapiLine&) = delete;
  TAmiTapiLine& operator=(const TAmiTapiLine&) = delete;

  // The system's endpoints as channel names ("PJSIP/101", "SIP/102"); an
  // open line asks over its connection, a closed one connects for it.
  std::vector<std::string> Devices() override;
  void SetDeviceName(const std::string& Name) override;
  std::string DeviceName() const override { return device_; }
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  // Originates a call from the device to the number; none when the line
  // is closed, the number empty, or the system refuses.
  std::optional<TTapiCall> MakeCall(const std::string& Number) override;

  // Reads what the system sent and fires the events; waits at most
  // timeoutMs for the first byte. A lost connection closes the line.
  void Poll(int timeoutMs = 0);

 private:
  int Connect(const TAmiSettings& s);  // connected and logged in, or raises
  void Send(int fd, const std::vector<std::pair<std::string, std::string>>& fields);
  // The next message on fd (buffered), waiting at most timeoutMs; false on timeout.
  bool Read(int fd, std::string& buffer, TAmiMessage& message, int timeoutMs);
  // The answer to the action with id, the events before it handled as events.
  TAmiMessage Response(const std::string& id);
  void Handle(const TAmiMessage& event);
  std::vector<std::string> ListDevices(int fd, std::string& buffer);
  std::string NextId();

  std::function<TAmiSettings()> settings_;
  std::string device_;
  std::string context_;
  int fd_ = -1;
  std::string buffer_;
  std::uint64_t nextId_ = 1;
};

}  // namespace kelmoria
