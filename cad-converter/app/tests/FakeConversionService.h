/*
 * Runs an HTTP server on a thread of its own, logs each request that matches the service's path
 * under a lock and then answers it from the public fields. The constructor returns once the server
 * is running, and Address then gives the base address for the client under test. The handlers read
 * the public fields without the lock, so set them while no request is under way. The log is read
 * through Calls, which hands out a copy; Methods and Chunks are drawn from it.
 */
#pragma once
// A conversion service on a loopback port for the tests: it answers the
// REST operations the way the remote service does and records what it
// received. Behaviour is switched per test through the public fields.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "UnitBase64.h"

namespace kelmoria::cadopus::testing {

class TFakeConversionService {
 public:
  // answers of the operations (JSON text of the result value)
  std::string UploadAnswer = "\"ok\"";
  std::string ConvertAnswer = "\"ok\"";
  std::string DownloadAnswer;  // set from Dump unless given
  std::string Dump = "entity dump";
  // Pasted into the answer as it stands, so this is a JSON number; a string answer needs its own
  // quotes inside the text.
  std::string MaxSizeAnswer = "100000000";
  // a whole body in place of the DataSnap form (garbage answers)
  std::string RawBody;
  int DelayMilliseconds = 0;

  struct TCall {
    std::string Method;
    std::vector<std::string> Params;
    std::string Body;
  };

  TFakeConversionService() {
    server_.set_payload_max_length(512u * 1024 * 1024);
    // The group captures the operation and its parameters. GET and POST share one handler, so the
    // log does not tell which verb was used.
    server_.Get(R"(/bc/BricsCadAPI\.dll/datasnap/rest/BricsCadAPI/(.*))",
                [this](const httplib::Request& r, httplib::Response& a) { Answer(r, a); });
    server_.Post(R"(/bc/BricsCadAPI\.dll/datasnap/rest/BricsCadAPI/(.*))",
                 [this](const httplib::Request& r, httplib::Response& a) { Answer(r, a); });
    // Binding before the thread starts makes the port known at once, and letting the system pick a
    // free one keeps parallel test runs apart.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop is called, hence the thread. The wait below keeps a
    // short test from reaching stop before the server runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TFakeConversionService() {
    // stop ends the blocking listen, and only then can join return. Destroying the thread unjoined
    // would terminate the program.
    server_.stop();
    thread_.join();
  }

  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<TCall> Calls() {
    std::lock_guard<std::mutex> l(mutex_);
    return calls_;
  }
  std::vector<std::string> Methods() {
    std::vector<std::string> r;
    for (const auto& c : Calls()) r.push_back(c.Method);
    return r;
  }
  // The data of every upload, in order.
  std::vector<std::string> Chunks() {
    // The method name is compared with its quotes because they are part of the path segment
    // received; tests that look at Methods must expect them too.
    std::vector<std::string> r;
    for (const auto& c : Calls())
      if (c.Method == "\"UploadFile\"") r.push_back(nlohmann::json::parse(c.Body).at("data").get<std::string>());
    return r;
  }

 private:
  static std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The comparison includes the end, so an empty path still yields one empty part, which Answer
    // needs for front(), and "A/b/" yields "A", "b" and "".
    while (start <= path.size()) {
      const std::size_t slash = path.find('/', start);
      // The false leaves a plus sign alone; it stands for a space in form data, not in a path.
      parts.push_back(httplib::detail::decode_url(path.substr(start, slash - start), false));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return parts;
  }

  void Answer(const httplib::Request& r, httplib::Response& a) {
    std::vector<std::string> parts = Split(r.matches[1]);
    TCall call{parts.front(), {parts.begin() + 1, parts.end()}, r.body};
    {
      std::lock_guard<std::mutex> l(mutex_);
      // Logged before the delay and before the method is looked at, so calls that time out at the
      // client or end in 404 are recorded as well.
      calls_.push_back(call);
    }
    if (DelayMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(DelayMilliseconds));
    // A raw body replaces the answer of every operation, GetSessionID included, and the session
    // counter then stays where it is.
    if (!RawBody.empty()) {
      a.set_content(RawBody, "application/json");
      return;
    }
    std::string result;
    if (call.Method == "GetSessionID") {
      result = "\"session-" + std::to_string(++sessions_) + "\"";
    } else if (call.Method == "GetMaxFileSizeBytes") {
      result = MaxSizeAnswer;
    } else if (call.Method == "\"UploadFile\"") {
      result = UploadAnswer;
    } else if (call.Method == "ConvertFile") {
      result = ConvertAnswer;
    } else if (call.Method == "DownloadConvertedFile") {
      // By default the dump is Base64 encoded and then turned into a quoted JSON string; a
      // DownloadAnswer that is set goes out unchanged.
      result = DownloadAnswer.empty() ? nlohmann::json(kelmoria::Base64Encode(Dump)).dump() : DownloadAnswer;
    } else {
      a.status = 404;
      return;
    }
    // The single result value is wrapped in an array: "ok" becomes {"result":["ok"]}.
    a.set_content("{\"result\":[" + result + "]}", "application/json");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<TCall> calls_;
  // Atomic because the server may run handlers at the same time on several threads.
  std::atomic<int> sessions_{0};
};

}  // namespace kelmoria::cadopus::testing
