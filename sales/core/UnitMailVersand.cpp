/*
 * Builds e-mails as MIME text and sends them either to an SMTP server with libcurl or by starting
 * xdg-email. ReadMailSettings supplies the account, ComposeMail turns a message into the bytes
 * that SendMailSMTP uploads, and SendMailSMTPInBackground runs that same send on a worker thread.
 * SendMailMAPI chooses the route for each mail and folds SMTP failures, which arrive as
 * EMailError, and xdg-email's exit codes into one set of small result codes. Nothing is kept
 * between calls.
 */
#include "UnitMailVersand.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <sstream>
#include <thread>

#include "Translation.h"
#include "UnitBase64.h"
#include "UnitConfig.h"

// POSIX leaves this declaration to the program. The list goes to posix_spawnp, so that the mail
// program inherits the desktop session's variables.
extern char** environ;

namespace kelmoria {

namespace {

using registry::THive;

// An empty stored value counts as not set: a blank MAIL_SENDER_NAME still gives "Kelmoria".
std::string Setting(const char* name, const std::string& def) {
  const std::string v = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, name);
  return v.empty() ? def : v;
}

// The loop variable must be unsigned char: with a signed plain char the bytes of "ü" are negative
// and would never reach 0x80.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Header lines take no line breaks from outside input.
std::string OneLine(std::string s) {
  // Each break becomes one blank, so "A\r\nB" gives "A", two blanks and "B". Left in, the rest
  // would start a header line of its own.
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string Word(const std::string& s) {
  // The whole text becomes one encoded word: "Müller" gives "=?UTF-8?B?TcO8bGxlcg==?=".
  return IsAscii(s) ? s : "=?UTF-8?B?" + Base64Encode(s) + "?=";
}

// OneLine has to run before Word: once in base64, a line break can no longer be found and would
// come back when the name is decoded.
std::string Mailbox(const std::string& name, const std::string& address) {
  if (name.empty()) return "<" + OneLine(address) + ">";
  return Word(OneLine(name)) + " <" + OneLine(address) + ">";
}

// The message and how much of it libcurl has taken. Pos never exceeds Data.size(), so the
// subtraction in ReadUpload cannot wrap.
struct TUpload {
  std::string Data;
  std::size_t Pos = 0;
};

// libcurl calls this repeatedly, and a return of 0 ends the message. With 20000 bytes and a buffer
// of 16384 the calls return 16384, 3616 and 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<TUpload*>(user);
  const size_t n = std::min(size * count, u->Data.size() - u->Pos);
  std::memcpy(buffer, u->Data.data() + u->Pos, n);
  u->Pos += n;
  return n;
}

// The own machine: a login to it never leaves the computer.
bool IsLocalHost(const std::string& host) {
  // Compared as plain text: another spelling, such as "LOCALHOST", counts as a remote machine and
  // therefore makes a login require STARTTLS.
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

}  // namespace

// The user name alone decides, not the password, because the password may be missing here and come
// from ~/.netrc.
bool SmtpNeedsTLS(const TMailSettings& s) { return s.UseTLS || (!s.User.empty() && !IsLocalHost(s.Server)); }

TMailSettings ReadMailSettings() {
  TMailSettings s;
  s.Server = Setting("SMTP_SERVER", "");
  s.Port = std::atoi(Setting("SMTP_PORT", "25").c_str());
  // atoi gives 0 for text without a leading number, so "abc" ends up at 25 just as "70000" does.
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
  // UTC, to match the fixed "+0000" in the format. gmtime_r fills a local struct, which matters
  // because this can run on the worker thread.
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
  // CR is dropped and LF ends a line, so "a\r\nb" and "a\nb" both become "a\r\nb\r\n".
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
  // Closes the last line even when the text has no final break; an empty body gives one empty
  // line. The boundary that may follow must begin on a line of its own.
  body += line + "\r\n";
  // Ends with the empty line that separates headers from text. Without attachments it closes the
  // mail's own headers, otherwise those of the first part.
  const std::string textType = std::string("Content-Type: ") + (m.HtmlBody ? "text/html" : "text/plain") +
                               "; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
  if (m.Attachments.empty()) return out + textType + body;
  // base64 text never holds "=_", so the boundary cannot occur in a part
  const std::string boundary = "=_kelmoria_" + std::to_string(now) + "_part";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n" + textType + body;
  for (const auto& a : m.Attachments) {
    std::string name = OneLine(a.FileName);
    // The name is put between double quotes below, so a quote inside would end it early: a"b.xml
    // becomes a'b.xml.
    std::replace(name.begin(), name.end(), '"', '\'');
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + OneLine(a.ContentType.empty() ? "application/octet-stream" : a.ContentType) +
           "; name=\"" + Word(name) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + Word(name) + "\"\r\n\r\n";
    const std::string data = Base64Encode(a.Data);
    // MIME allows at most 76 characters in a base64 line: 100 characters give lines of 76 and 24.
    // An empty file gives no line.
    for (std::size_t i = 0; i < data.size(); i += 76) out += data.substr(i, 76) + "\r\n";
  }
  // The two dashes after the boundary mark the end of the last part.
  out += "--" + boundary + "--\r\n";
  return out;
}

void SendMailSMTP(const TMailSettings& s, const TMailMessage& m) {
  // Checked before the handle exists, so nothing has to be released. CurlCode stays 0 for this
  // failure.
  if (s.Server.empty()) throw EMailError(_("Kein SMTP-Server eingestellt."));
  CURL* curl = curl_easy_init();
  if (!curl) throw EMailError(_("Der E-Mail-Versand kann nicht gestartet werden."));
  // libcurl keeps only pointers to upload and to the error buffer, so both must outlive
  // curl_easy_perform.
  TUpload upload{ComposeMail(m)};
  curl_slist* rcpt = nullptr;
  // These are the addresses the server delivers to. curl_slist_append copies the text, so the
  // temporary string may go.
  for (const auto& r : m.To) rcpt = curl_slist_append(rcpt, ("<" + OneLine(r) + ">").c_str());
  char error[CURL_ERROR_SIZE] = {};
  const std::string url = "smtp://" + s.Server + ":" + std::to_string(s.Port);
  const std::string from = "<" + OneLine(m.FromAddress) + ">";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  // a password goes out only after STARTTLS succeeded
  const bool tls = SmtpNeedsTLS(s);
  // CURLUSESSL_ALL makes the transfer fail when the server refuses STARTTLS; CURLUSESSL_TRY would
  // carry on unencrypted.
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
  // 20 seconds for connecting; the 60 seconds below cover the entire transfer, so a large
  // attachment on a slow line can also run into them.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // Keeps libcurl from using signals for its timeouts, which is needed because this may run on a
  // worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const CURLcode rc = curl_easy_perform(curl);  // QUIT and close also after a failure
  // Released before the result is examined, since both branches below throw. The error text lies
  // in a local array and stays valid.
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc == CURLE_USE_SSL_FAILED)
    throw EMailError(WithArgs(
        s.User.empty() ? _("Der SMTP-Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an; die E-Mail wurde nicht "
                           "gesendet.")
                       : _("Der SMTP-Server %1 bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort wird "
                           "nicht unverschlüsselt gesendet; die E-Mail wurde nicht gesendet."),
        {s.Server}));
  // libcurl doesn't fill the buffer for every failure; the general text for the code then stands
  // in.
  if (rc != CURLE_OK)
    throw EMailError(_("Fehler beim Senden der E-Mail: ") + std::string(error[0] ? error : curl_easy_strerror(rc)),
                     static_cast<long>(rc));
}

// The worker uses s and m by reference, which works because this function doesn't return before
// the join.
void SendMailSMTPInBackground(const TMailSettings& s, const TMailMessage& m, const std::function<void()>& Pump) {
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    // An exception leaving a thread's function would end the process, so it is stored and rethrown
    // on the calling thread.
    try {
      SendMailSMTP(s, m);
    } catch (...) {
      failure = std::current_exception();
    }
    // Set last, after failure has been stored, and also after a failed send; otherwise the loop
    // below would never end.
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
  // xdg-email takes no "--": an address that looks like an option goes as
  // a mailto URI instead
  for (const auto& r : m.To) args.push_back(!r.empty() && r.front() == '-' ? "mailto:" + r : r);
  return args;
}

namespace {

// The index is the result code, so the order must not change. Codes 0 and 7 have no text and hold
// nullptr.
const char* const kMapiTexts[] = {nullptr,
                                  "User cancelled request",
                                  "General MAPI failure",
                                  "Logon failure",
                                  "Disk full",
                                  "Insufficient memory",
                                  "Access denied",
                                  nullptr,
                                  "Too many sessions",
                                  "Too many files open",
                                  "Too many recipients",
                                  "Attachment not found",
                                  "Failed to open attachment",
                                  "Failed to write attachment",
                                  "Unknown recipient",
                                  "Invalid recipient type",
                                  "No messages",
                                  "Invalid message",
                                  "Text too large.",
                                  "Invalid session",
                                  "Type not supported",
                                  "Ambiguous recipient",
                                  "Message in use",
                                  "Network failure",
                                  "Invalid edit fields",
                                  "Invalid recipients",
                                  "Not supported"};

// Positions in kMapiTexts: kNetwork, 23, reads "Network failure". A changed number changes the
// text shown to the user.
constexpr int kCancelled = 1, kFailure = 2, kLogon = 3, kNotFound = 11, kOpenFailed = 12, kUnknownRecipient = 14,
              kInvalidMessage = 17, kNetwork = 23;

// What a failed SMTP send means for the caller.
int CodeOfSmtpFailure(const EMailError& e) {
  // Errors raised before connecting carry 0, which is CURLE_OK, and so fall to the default.
  switch (static_cast<CURLcode>(e.CurlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
      return kNetwork;
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
      return kLogon;
    // This relies on SendMailSMTP putting libcurl's own error text into the exception; without
    // "RCPT" in it the failure counts as a network one.
    case CURLE_SEND_ERROR:
      // libcurl reports a refused recipient as a send error
      return std::string(e.what()).find("RCPT") != std::string::npos ? kUnknownRecipient : kNetwork;
    default:
      return kFailure;
  }
}

// xdg-email's exit codes as results of the hand-over.
int CodeOfXdgEmail(int exitCode) {
  switch (exitCode) {
    case 0: return 0;
    case 1: return kInvalidMessage;
    case 2: return kNotFound;
    case 3: return kCancelled;  // no mail program on this desktop
    case 5: return kOpenFailed;
    default: return kFailure;
  }
}

}  // namespace

std::string GetMAPIErrorText(int code) {
  // The range is tested before the table is read. -1, 7 and 27 all end in the line below, as in
  // "Unknown Error Code: 7".
  if (code >= 0 && code < static_cast<int>(std::size(kMapiTexts)) && kMapiTexts[code]) return kMapiTexts[code];
  return "Unknown Error Code: " + std::to_string(code);
}

std::vector<std::string> XdgEmailHandoverArguments(const TMailHandover& m) {
  // xdg-email refuses an option without value, so empty parts are left out
  std::vector<std::string> args{"xdg-email", "--utf8"};
  // Each value is an argument of its own and no shell is involved, so blanks and quotes need no
  // escaping.
  if (!m.Subject.empty()) args.insert(args.end(), {"--subject", OneLine(m.Subject)});
  if (!m.Body.empty()) args.insert(args.end(), {"--body", m.Body});
  if (!m.AttachmentPath.empty()) args.insert(args.end(), {"--attach", m.AttachmentPath});
  // A leading "-" isn't handled here; SendMailMAPI turns such an address away beforehand.
  if (!m.RecipientAddress.empty()) args.push_back(OneLine(m.RecipientAddress));
  return args;
}

std::string MailVorschau(const TMailMessage& m) {
  std::string an, anhang;
  for (const auto& to : m.To) an += (an.empty() ? "" : ", ") + to;
  for (const auto& a : m.Attachments) anhang += (anhang.empty() ? "" : ", ") + a.FileName;
  std::string text = _("Diese E-Mail jetzt senden?") + "\n\n" + WithArgs(_("An: %1"), {an}) + "\n" +
                     WithArgs(_("Betreff: %1"), {m.Subject}) + "\n";
  if (!anhang.empty()) text += WithArgs(_("Anhang: %1"), {anhang}) + "\n";
  if (!m.Body.empty() && !m.HtmlBody) text += "\n" + m.Body;
  return text;
}

int SendMailMAPI(const TMailHandover& m, const std::function<void(const std::string&)>& showError, bool* sent,
                 const TMailBestaetigung& confirm) {
  // Set first, so that every early return leaves it defined. It stays false when xdg-email takes
  // the mail, even with result 0.
  if (sent) *sent = false;
  std::string detail;
  // Codes 0 and 1 pass through silently. detail is captured by reference, so text stored in it
  // later still appears in the message.
  auto fail = [&](int code) {
    if (code > kCancelled && showError) {
      std::string text = WithArgs(_("Fehler beim Mailversand (%1)."), {GetMAPIErrorText(code)});
      if (!detail.empty()) text += "\n" + detail;
      showError(text);
    }
    return code;
  };
  std::string data;
  if (!m.AttachmentPath.empty()) {
    std::error_code ec;
    // The overload with an error code doesn't throw; a missing path and a directory both give
    // false.
    if (!std::filesystem::is_regular_file(m.AttachmentPath, ec)) return fail(kNotFound);
    std::ifstream in(m.AttachmentPath, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    // A file that can't be opened leaves in failed without end of file. An empty one only marks
    // buf as failed, so it passes with empty data.
    if (!in.good() && !in.eof()) return fail(kOpenFailed);
    data = buf.str();
  }
  // an address that looks like an option would be taken as one
  if (!m.RecipientAddress.empty() && m.RecipientAddress.front() == '-') return fail(kUnknownRecipient);
  const TMailSettings s = ReadMailSettings();
  // without a recipient only the mail program's window can ask for one; a
  // mail the user is to see leaves through the server only once confirmed
  if (!s.Server.empty() && !m.RecipientAddress.empty() && (!m.ShowDialog || confirm)) {
    TMailMessage msg;
    msg.FromAddress = m.SenderAddress.empty() ? s.SenderAddress : m.SenderAddress;
    msg.FromName = m.SenderName.empty() ? (m.SenderAddress.empty() ? s.SenderName : m.SenderAddress) : m.SenderName;
    msg.To = {m.RecipientAddress};
    msg.Subject = m.Subject;
    msg.Body = m.Body;
    if (!m.AttachmentPath.empty())
      msg.Attachments.push_back(
          {std::filesystem::path(m.AttachmentPath).filename().string(), "application/xml", std::move(data)});
    // confirm sees the very message that is sent afterwards. A refusal returns directly and shows
    // no error.
    if (m.ShowDialog && !confirm(msg)) return kCancelled;
    try {
      SendMailSMTP(s, msg);
    } catch (const EMailError& e) {
      // Must be stored before fail runs, which appends it to the text.
      detail = e.what();
      return fail(CodeOfSmtpFailure(e));
    }
    if (sent) *sent = true;
    return 0;
  }
  const std::vector<std::string> argv = XdgEmailHandoverArguments(m);
  // The pointers lead into the strings of argv, so argv must stay unchanged until the call.
  // posix_spawnp wants char* and a closing nullptr.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // no mail program counts as a cancellation
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return kCancelled;
  int status = 0;
  // A signal can interrupt the wait, which is then repeated. This blocks the caller until
  // xdg-email ends.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An end by signal has no exit code and counts as a general failure.
  return fail(WIFEXITED(status) ? CodeOfXdgEmail(WEXITSTATUS(status)) : kFailure);
}

}  // namespace kelmoria
