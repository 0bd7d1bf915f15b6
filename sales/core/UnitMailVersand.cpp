#include "UnitMailVersand.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <thread>

#include "Translation.h"
#include "UnitBase64.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {

using registry::THive;

std::string Setting(const char* name, const std::string& def) {
  const std::string v = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, name);
  return v.empty() ? def : v;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Header lines take no line breaks from outside input.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string Word(const std::string& s) {
  return IsAscii(s) ? s : "=?UTF-8?B?" + Base64Encode(s) + "?=";
}

std::string Mailbox(const std::string& name, const std::string& address) {
  if (name.empty()) return "<" + OneLine(address) + ">";
  return Word(OneLine(name)) + " <" + OneLine(address) + ">";
}

struct TUpload {
  std::string Data;
  std::size_t Pos = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<TUpload*>(user);
  const size_t n = std::min(size * count, u->Data.size() - u->Pos);
  std::memcpy(buffer, u->Data.data() + u->Pos, n);
  u->Pos += n;
  return n;
}

// The own machine: a login to it never leaves the computer.
bool IsLocalHost(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

}  // namespace

bool SmtpNeedsTLS(const TMailSettings& s) { return s.UseTLS || (!s.User.empty() && !IsLocalHost(s.Server)); }

TMailSettings ReadMailSettings() {
  TMailSettings s;
  s.Server = Setting("SMTP_SERVER", "");
  s.Port = std::atoi(Setting("SMTP_PORT", "25").c_str());
  if (s.Port <= 0 || s.Port > 65535) s.Port = 25;
  s.UseTLS = Setting("SMTP_TLS", "0") == "1";
  s.User = Setting("SMTP_USER", "");
  s.Password = Setting("SMTP_PASSWORD", "");
  s.SenderAddress = Setting("MAIL_SENDER", "");
  s.SenderName = Setting("MAIL_SENDER_NAME", "Kelmoria");
  s.ServiceAddress = Setting("MAIL_SERVICE", "newsletter@kelmoria.de");
  s.WebAddress = Setting("WEB_ADDRESS", "www.kelmoria.de");
  return s;
}

std::string ComposeMail(const TMailMessage& m) {
  std::string to;
  for (const auto& r : m.To) to += (to.empty() ? "" : ", ") + Mailbox("", r);
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  std::string out;
  out += "Date: " + std::string(date) + "\r\n";
  out += "From: " + Mailbox(m.FromName, m.FromAddress) + "\r\n";
  if (!m.Sender.empty()) out += "Sender: " + Mailbox("", m.Sender) + "\r\n";
  if (!m.ReplyTo.empty()) out += "Reply-To: " + Mailbox("", m.ReplyTo) + "\r\n";
  out += "To: " + to + "\r\n";
  out += "Subject: " + Word(OneLine(m.Subject)) + "\r\n";
  out += "X-Mailer: " + OneLine(m.Agent) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  // every line ends CRLF; libcurl escapes lines that begin with "."
  std::string body;
  std::string line;
  for (char c : m.Body) {
    if (c == '\r') continue;
    if (c == '\n') {
      body += line + "\r\n";
      line.clear();
    } else {
      line += c;
    }
  }
  body += line + "\r\n";
  const std::string textType = std::string("Content-Type: ") + (m.HtmlBody ? "text/html" : "text/plain") +
                               "; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
  if (m.Attachments.empty()) return out + textType + body;
  // base64 text never holds "=_", so the boundary cannot occur in a part
  const std::string boundary = "=_kelmoria_" + std::to_string(now) + "_part";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n" + textType + body;
  for (const auto& a : m.Attachments) {
    std::string name = OneLine(a.FileName);
    std::replace(name.begin(), name.end(), '"', '\'');
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + OneLine(a.ContentType.empty() ? "application/octet-stream" : a.ContentType) +
           "; name=\"" + Word(name) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + Word(name) + "\"\r\n\r\n";
    const std::string data = Base64Encode(a.Data);
    for (std::size_t i = 0; i < data.size(); i += 76) out += data.substr(i, 76) + "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

void SendMailSMTP(const TMailSettings& s, const TMailMessage& m) {
  if (s.Server.empty()) throw EMailError(_("Kein SMTP-Server eingestellt."));
  CURL* curl = curl_easy_init();
  if (!curl) throw EMailError(_("Der E-Mail-Versand kann nicht gestartet werden."));
  TUpload upload{ComposeMail(m)};
  curl_slist* rcpt = nullptr;
  for (const auto& r : m.To) rcpt = curl_slist_append(rcpt, ("<" + OneLine(r) + ">").c_str());
  char error[CURL_ERROR_SIZE] = {};
  const std::string url = "smtp://" + s.Server + ":" + std::to_string(s.Port);
  const std::string from = "<" + OneLine(m.FromAddress) + ">";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  // a password goes out only after STARTTLS succeeded
  const bool tls = SmtpNeedsTLS(s);
  if (tls) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!s.User.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, s.User.c_str());
    // without a stored password it comes from ~/.netrc
    if (s.Password.empty())
      curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    else
      curl_easy_setopt(curl, CURLOPT_PASSWORD, s.Password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const CURLcode rc = curl_easy_perform(curl);  // QUIT and close also after a failure
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc == CURLE_USE_SSL_FAILED)
    throw EMailError(WithArgs(
        s.User.empty() ? _("Der SMTP-Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an; die E-Mail wurde nicht "
                           "gesendet.")
                       : _("Der SMTP-Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort wird "
                           "nicht unverschlüsselt gesendet; die E-Mail wurde nicht gesendet."),
        {s.Server}));
  if (rc != CURLE_OK)
    throw EMailError(_("Fehler beim Senden der E-Mail: ") + std::string(error[0] ? error : curl_easy_strerror(rc)));
}

void SendMailSMTPInBackground(const TMailSettings& s, const TMailMessage& m, const std::function<void()>& Pump) {
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      SendMailSMTP(s, m);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  });
  while (!done) {
    if (Pump) Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

std::vector<std::string> XdgEmailArguments(const TMailMessage& m) {
  std::vector<std::string> args{"--utf8", "--subject", m.Subject, "--body", m.Body};
  // "--" so that no address is taken as an option
  args.push_back("--");
  for (const auto& r : m.To) args.push_back(r);
  return args;
}

}  // namespace kelmoria
