#pragma once
// Mail of the sales part: the account of the installation (machine-wide
// settings; the password is never logged), a plain-text message, sending
// through SMTP with libcurl off the main thread, and the hand-over to the
// desktop mail client where no server is configured.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmoria {

struct TMailSettings {
  std::string Server;         // host name; empty: no server, the desktop client sends
  int Port = 25;
  bool UseTLS = false;        // STARTTLS required
  std::string User, Password;
  std::string SenderAddress, SenderName;
  std::string ServiceAddress;  // recipient, reply-to and sender of record
  std::string WebAddress;      // the maker's web site
};

// HKLM \Software\Tarvik\Kelmoria5: "SMTP_SERVER", "SMTP_PORT" (25),
// "SMTP_TLS" (0; a login to another machine always takes STARTTLS),
// "SMTP_USER", "SMTP_PASSWORD", "MAIL_SENDER", "MAIL_SENDER_NAME"
// ("Kelmoria"), "MAIL_SERVICE" ("newsletter@kelmoria.de"), "WEB_ADDRESS"
// ("www.kelmoria.de").
TMailSettings ReadMailSettings();

// A file sent with the message.
struct TMailAttachment {
  std::string FileName;
  std::string ContentType;  // "application/pdf"
  std::string Data;
};

struct TMailMessage {
  std::string FromAddress, FromName;
  std::string ReplyTo, Sender;
  std::vector<std::string> To;
  std::string Subject;
  std::string Body;  // lines joined by "\n"
  bool HtmlBody = false;
  std::vector<TMailAttachment> Attachments;
  std::string Agent = "Kelmoria";
};

// The message as sent: headers (non-ASCII words encoded), CRLF lines, UTF-8
// body; with attachments a multipart message, each file in base64.
std::string ComposeMail(const TMailMessage& Message);

// A failure of the mail layer (connect, login, refused recipient).
class EMailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  EMailError(const std::string& text, long curlCode) : std::runtime_error(text), CurlCode(curlCode) {}
  long CurlCode = 0;  // libcurl's result; 0 when the failure came before the connection
};

// STARTTLS is required when the settings ask for it and whenever a login
// (user and password) goes to a server other than this machine.
bool SmtpNeedsTLS(const TMailSettings& Settings);

// Connects, sends and disconnects (also when sending fails).
void SendMailSMTP(const TMailSettings& Settings, const TMailMessage& Message);

// Sends on a worker thread; Pump runs on the calling thread until the
// worker is done (the windows keep painting). The worker's failure is
// raised here.
void SendMailSMTPInBackground(const TMailSettings& Settings, const TMailMessage& Message,
                              const std::function<void()>& Pump);

// Arguments for xdg-email with the message (recipient, subject, body).
std::vector<std::string> XdgEmailArguments(const TMailMessage& Message);

// ---- one mail with at most one file, handed to the user's mail program
// (the order files of the electronic purchase orders)

// Result codes of the hand-over: 0 sent or handed over, 1 cancelled or no
// mail program, the rest failures; the text of each code, and
// "Unknown Error Code: <n>" for a code without one.
std::string GetMAPIErrorText(int code);

struct TMailHandover {
  std::string RecipientName, RecipientAddress, SenderName, SenderAddress, Subject, Body, AttachmentPath;
  bool ShowDialog = true;  // the mail program's window, for the user to check and send
};

// What the user is asked before the program itself sends a mail: the
// recipient, the subject, the attachments and the text, as a mail program
// shows them.
std::string MailVorschau(const TMailMessage& message);

// Asked with the message before it leaves through SMTP; false keeps it back.
using TMailBestaetigung = std::function<bool(const TMailMessage& message)>;

// With an SMTP server in the installation's account and a recipient the
// mail is sent by the program (sent is then true); when the mail's dialog
// is asked for (ShowDialog), confirm is asked first, and a "no" counts as
// a cancellation (1). Without confirm the mail of a dialog goes to the
// desktop mail client, as it does without server: through xdg-email, whose
// window the user sends from. A failure other than a cancellation is shown
// through showError as "Fehler beim Mailversand (%s)." with the code's
// text; nothing is raised.
int SendMailMAPI(const TMailHandover& mail, const std::function<void(const std::string& text)>& showError,
                 bool* sent = nullptr, const TMailBestaetigung& confirm = {});

// Arguments of the xdg-email call for the hand-over (the program first).
std::vector<std::string> XdgEmailHandoverArguments(const TMailHandover& mail);

}  // namespace kelmoria
