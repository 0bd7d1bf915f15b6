#pragma once
// The client side of the remote conversion service: its settings, the REST
// proxy for the service class "BricsCadAPI" (DataSnap REST conventions over
// libcurl) and the module that holds one connection per transfer.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmoria::cadopus {

// Machine settings below this key (HKEY_LOCAL_MACHINE).
inline constexpr const char* kKeyCadopus = "\\Software\\Tarvik\\Kelmoria5\\Cadopus";

// A failure of the connection, the protocol or an answer; the message is
// German and never carries the token.
class EConversionServiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TConversionServiceSettings {
  // Host name of the service, reached as https://host:443/. Only for the
  // local machine an address of the form http://127.0.0.1:port is taken
  // as it stands (a service on the own machine, tests).
  std::string Host;
  // Used when the client of the converter passes no token of its own.
  std::string Token;
  // Certificate authorities for the service (PEM file); empty: the system's.
  std::string CAFile;
  long TimeoutSeconds = 300;
  // Largest answer taken from the service, in bytes (the download is the
  // Base64 text of the dump).
  std::int64_t MaxAnswerBytes = 1024LL * 1024 * 1024;

  // Values ServiceHost, ServiceToken, ServiceCAFile, ServiceTimeout and
  // MaxAnswerSize; missing ones keep the defaults above.
  static TConversionServiceSettings FromRegistry();
  // The base of every request, "https://host:443/bc/BricsCadAPI.dll/";
  // raises for an empty host or a plain address that is not local.
  std::string BaseUrl() const;
};

// One connection to the service: the DataSnap REST connection of the
// module, protocol "https", port 443, URL path "bc/BricsCadAPI.dll",
// context "datasnap/".
class TDSRestConnection {
 public:
  explicit TDSRestConnection(TConversionServiceSettings aSettings);
  ~TDSRestConnection();
  TDSRestConnection(const TDSRestConnection&) = delete;
  TDSRestConnection& operator=(const TDSRestConnection&) = delete;

  // The first element of the answer's "result" array as JSON text.
  // aMethod is the remote method text as DataSnap forms the URL from it;
  // a body (POST) is sent as JSON.
  std::string Execute(const std::string& aRequest, const std::string& aMethod,
                      const std::vector<std::string>& aParams, const std::string* aBody);
  const TConversionServiceSettings& Settings() const { return FSettings; }

 private:
  TConversionServiceSettings FSettings;
  std::string FBaseUrl;
  void* FCurl = nullptr;
};

class BricsCadAPIClient {
 public:
  explicit BricsCadAPIClient(TDSRestConnection& aConnection) : FConnection(aConnection) {}
  std::string EchoString(const std::string& Value);
  std::string GetSessionID();
  // aFilePartAsBase64 is the JSON object {"data": chunk} as text.
  std::string UploadFile(const std::string& aToken, const std::string& aSessionID, const std::string& aFilePartAsBase64);
  std::string ConvertFile(const std::string& aToken, const std::string& aSessionID,
                          const std::string& aSourceFileExtension, const std::string& aDestFileExtension);
  std::string DownloadConvertedFile(const std::string& aToken, const std::string& aSessionID);
  std::int32_t GetMaxFileSizeBytes();

 private:
  std::string StringResult(const std::string& json);
  TDSRestConnection& FConnection;
};

// Lives for one transfer: the connection and the proxy made on first use.
class TClientModule1 {
 public:
  explicit TClientModule1(const TConversionServiceSettings& aSettings) : DSRestConnection1(aSettings) {}
  BricsCadAPIClient& GetBricsCadAPIClient();
  TDSRestConnection DSRestConnection1;

 private:
  std::unique_ptr<BricsCadAPIClient> BricsCadAPIClientProxy;
};

}  // namespace kelmoria::cadopus
