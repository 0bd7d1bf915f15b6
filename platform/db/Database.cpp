/*
 * Talks to Firebird through its client interface and turns the engine's binary messages into C++
 * values and back. A statement's named parameters are rewritten to "?", the text is prepared,
 * bound values are packed into an input message, and rows arrive in a buffer that the fields
 * decode on request. Attachments list their transactions and transactions their statements, so
 * handles lower down are given up before the one they depend on. The order is connect, start,
 * execute, fetch; preparing happens on demand. Text is UTF-8 for callers and cp1252 towards the
 * database unless the connection's character set is UTF8. A client status becomes an
 * EDatabaseError in ToError.
 */
#include "Database.h"

#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1252.h"
#include "FbCommon.h"
#include "TextCodec.h"

namespace kelmoria::db {

using namespace detail;
using Firebird::IStatus;

// ---------------------------------------------------------------- errors

EDatabaseError::EDatabaseError(const std::string& message, int sqlCode, std::intptr_t gdsCode, std::string keyName,
                               std::string engineText)
    : std::runtime_error(message),
      sqlCode_(sqlCode),
      gdsCode_(gdsCode),
      keyName_(std::move(keyName)),
      engineText_(std::move(engineText)) {}


namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, which bytes above 0x7F would be where char is
  // signed; hence the cast.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Null and empty both count as not set. "/run/user/1000" gives
// "/run/user/1000/kelmoria5-firebird"; without it the folder goes below tempDir or /tmp, with the
// user id in its name, because a temporary folder is shared between users.
std::string EmbeddedLockFolderFor(const char* runtimeDir, const char* tempDir, unsigned uid) {
  namespace fs = std::filesystem;
  if (runtimeDir && *runtimeDir) return (fs::path(runtimeDir) / "kelmoria5-firebird").string();
  return (fs::path(tempDir && *tempDir ? tempDir : "/tmp") / ("kelmoria5-firebird-" + std::to_string(uid))).string();
}

// Points FIREBIRD_LOCK to a private folder. A value that is already set wins. When a step fails
// the function returns quietly with the variable unset, and the engine falls back on its own
// choice.
void PrepareEmbeddedLockFolder() {
  if (const char* set = std::getenv("FIREBIRD_LOCK"); set && *set) return;
  const uid_t uid = ::geteuid();
  const std::string dir = EmbeddedLockFolderFor(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), uid);
  // A folder left by an earlier run is fine; the checks below decide whether it is used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
  // only a folder of our own, which nobody else may write into
  struct stat sb {};
  // lstat does not follow links, so a symbolic link in this place fails the directory test instead
  // of leading elsewhere.
  if (::lstat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode) || sb.st_uid != uid) return;
  // 077 covers the rights of group and others: 0755 & 077 is 055, so such a folder is first
  // narrowed to 0700.
  if ((sb.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return;
  ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
}

namespace {
// The client converts file names between UTF-8 and the encoding of the
// process's character locale; the plain C locale knows no umlauts. Our
// text is UTF-8 throughout, so the character locale is made UTF-8 too.
void KeepUtf8FileNames() {
  // Only LC_CTYPE is looked at and changed, so number and date formats of the C library stay as
  // they are. Two spellings are tried because systems name this locale differently; if neither
  // exists, the locale is left alone.
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}
}  // namespace

namespace detail {

// The comma expression makes the lock folder and the locale ready before the first call into the
// client. Being the initialiser of a static, it runs once, on first use, also when several threads
// get here together.
Firebird::IMaster* Master() {
  // the engine reads its lock folder when it is loaded
  static Firebird::IMaster* master =
      (PrepareEmbeddedLockFolder(), KeepUtf8FileNames(), Firebird::fb_get_master_interface());
  return master;
}

// Stops at the first bad sequence; an empty text is valid.
bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = DecodeUtf8(s, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

namespace {

// Walks the status vector, a flat list of tags with their values, and returns the first text that
// follows a duplicate-key code. The result is empty when there is no such code or no name with it,
// also for a null vector.
std::string DuplicateKeyName(const intptr_t* v) {
  // clusters of a code and its arguments; the first text argument of a
  // duplicate names the index (isc_no_dup) or the constraint
  // (isc_unique_key_violation, then the table)
  bool duplicate = false;
  while (v && *v != isc_arg_end) {
    const intptr_t tag = *v++;
    switch (tag) {
      case isc_arg_gds:
        if (duplicate) return {};  // the duplicate's cluster carried no name
        duplicate = *v == gds::NoDuplicates || *v == gds::UniqueKey;
        ++v;
        break;
      case isc_arg_string:
      case isc_arg_interpreted:
        if (duplicate) return reinterpret_cast<const char*>(*v);
        ++v;
        break;
      // This tag has two values, the length and then the pointer. Stepping over one would take the
      // pointer for the next tag.
      case isc_arg_cstring:
        if (duplicate) return std::string(reinterpret_cast<const char*>(v[1]), static_cast<std::size_t>(v[0]));
        v += 2;
        break;
      default:
        ++v;  // numbers, warnings and the like: one value
        break;
    }
  }
  return {};
}

}  // namespace

// Builds the exception from a client status. The message is picked in this order: the text of a
// user exception, the application's message for a duplicate key, and otherwise the engine's text.
// In the first two cases the engine's text travels along separately.
EDatabaseError ToError(const IStatus* status) {
  char buf[4096];
  buf[0] = 0;
  Master()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus*>(status));
  const intptr_t* errors = const_cast<IStatus*>(status)->getErrors();
  int sqlCode = static_cast<int>(isc_sqlcode(errors));
  // A vector that does not start with an error code gives 0.
  std::intptr_t gdsCode = (errors && errors[0] == isc_arg_gds) ? errors[1] : 0;
  std::string text = buf;
  // the client joins the parts with newlines; keep them, drop a trailing one
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // messages of the engine are ASCII mostly; user exceptions of a cp1252
  // attachment carry cp1252 bytes, which are no valid UTF-8
  if (!IsValidUtf8(text)) text = Cp1252ToUtf8(text);
  if (gdsCode == gds::UserException) {
    // "exception N", "-NAME", "-the message", then where it was raised: the
    // user is shown the schema's message, the rest stays for the log
    std::vector<std::string> lines;
    // A missing newline gives npos, which min turns into the end of the text; start then lies
    // beyond the size and the loop ends. "a\nb" gives two lines, an empty text one empty line.
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    auto strip = [](std::string line) {
      if (!line.empty() && line[0] == '-') line.erase(0, 1);
      return line;
    };
    // "exception 3", "-E_LAGER", "-Lager fehlt" gives the message "Lager fehlt" and E_LAGER as the
    // key name. With fewer lines or another beginning the text is passed on as it is.
    if (lines.size() >= 3 && lines[0].rfind("exception ", 0) == 0) {
      std::string name = strip(lines[1]);
      std::string message = strip(lines[2]);
      if (!message.empty()) return EDatabaseError(message, sqlCode, gdsCode, std::move(name), std::move(text));
    }
  }
  std::string key = DuplicateKeyName(errors);
  // The application can plug in a function that words a message for an index or constraint name.
  // With no function set, or an empty answer, the engine's text below is used.
  if (const TDuplicateKeyMessages& messages = PlatformDbSlots().DuplicateKeyMessages; !key.empty() && messages) {
    std::string message = messages(key);
    if (!message.empty()) return EDatabaseError(message, sqlCode, gdsCode, std::move(key), std::move(text));
  }
  return EDatabaseError(text, sqlCode, gdsCode, std::move(key));
}

EDatabaseError ToError(const Firebird::FbException& e) { return ToError(e.getStatus()); }

// Numbers by which the engine knows its character sets, needed when bindParams describes a string.
// An unlisted name gives 0.
unsigned CharsetId(const std::string& name) {
  const std::string up = Upper(name);
  if (up == "OCTETS" || up == "BINARY") return 1;
  if (up == "ASCII") return 2;
  if (up == "UNICODE_FSS") return 3;
  if (up == "UTF8") return 4;
  if (up == "ISO8859_1") return 21;
  if (up == "WIN1252") return 53;
  return 0;
}

}  // namespace detail

namespace {

bool IsIdentChar(char c) {
  // "$" belongs to names in Firebird, as in rdb$database.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

constexpr int kIscDateDelphiOffset = 15018;  // ISC day 0 is 17.11.1858, Delphi's 30.12.1899
// The engine counts time in ten-thousandths of a second: 24 * 60 * 60 * 10000.
constexpr double kIscTimePerDay = 864000000.0;

// Goes through the calendar parts instead of scaling the floating-point value, so the result is
// exact to the millisecond. 01:02:03.004 becomes 3723 * 10000 + 40 = 37230040.
void ToIsc(TDateTime v, ISC_DATE& date, ISC_TIME& time) {
  auto parts = v.Decode();
  // when rounding to the millisecond reached the next day, Decode says so
  auto days = TDateTime(parts.Year, parts.Month, parts.Day).ToSysDays();
  using namespace std::chrono;
  date = static_cast<ISC_DATE>((days - sys_days(year(1858) / November / 17)).count());
  time = static_cast<ISC_TIME>(((parts.Hour * 60 + parts.Minute) * 60 + parts.Second) * 10000 + parts.MilliSecond * 10);
}

TDateTime FromIsc(ISC_DATE date, ISC_TIME time) {
  double days = static_cast<double>(date) - kIscDateDelphiOffset;
  double frac = time / kIscTimePerDay;
  // In a Delphi date the fraction counts away from zero, also before the base day. Two days before
  // it at 06:00 is -2.25, so the fraction is subtracted when the days are negative.
  return TDateTime(days < 0 ? days - frac : days + frac);
}

// Fits up to n = 18; the next power exceeds 64 bits. Zero or a negative n gives 1.
std::int64_t Pow10(int n) {
  std::int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Expects the scale with the client's sign, negative for decimals. Works on digits, so nothing is
// lost to floating point: -5 with scale -2 is padded to "005", gets its point as "0.05" and its
// sign as "-0.05".
std::string ScaledToString(std::int64_t raw, int scale) {
  if (scale >= 0) return std::to_string(raw * Pow10(scale));
  bool neg = raw < 0;
  // The magnitude is formed in unsigned arithmetic, because the smallest 64-bit number has no
  // positive counterpart in the signed type.
  unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  std::string digits = std::to_string(mag);
  std::size_t dec = static_cast<std::size_t>(-scale);
  if (digits.size() <= dec) digits.insert(0, dec - digits.size() + 1, '0');
  digits.insert(digits.size() - dec, ".");
  return neg ? "-" + digits : digits;
}

std::string DoubleToString(double d) {
  char buf[64];
  // Gives the shortest text that reads back as the same number, with a point whatever the locale
  // is.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string DateToString(TDateTime v, bool withTime) {
  std::string s = v.FormatDate();
  if (withTime) {
    auto p = v.Decode();
    s += " " + TwoDigits(p.Hour) + ":" + TwoDigits(p.Minute) + ":" + TwoDigits(p.Second);
  }
  return s;
}

// Returns the exception for the caller to throw, so the compiler sees the throw at the place where
// the function ends.
EDatabaseError ConvertError(const std::string& what, const std::string& field) {
  return EDatabaseError("Der Wert \"" + what + "\" des Feldes " + field + " ist keine gültige Zahl.");
}

// Text of a value for a text column or a text blob.
std::string ValueToText(const TValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return DoubleToString(d); }
    std::string operator()(Currency c) const { return c.ToString(); }
    // A time is added only when the value has a fraction, so a date at midnight is written as a
    // plain date.
    std::string operator()(TDateTime d) const { return DateToString(d, d.Value() != std::floor(d.Value())); }
    std::string operator()(const TBytes& b) const { return std::string(b.begin(), b.end()); }
  };
  return std::visit(V{}, v);
}

}  // namespace

// ---------------------------------------------------------------- named parameters

std::string RewriteNamedParams(std::string_view sql, std::vector<std::string>& names) {
  // Replaces ":name" by "?" and records one entry per placeholder in textual order, upper-cased,
  // with an empty name for a plain "?". "A = :id or B = ?" becomes "A = ? or B = ?" with the names
  // "ID" and "". A name used twice is listed twice. Strings, quoted names and comments are copied
  // untouched.
  names.clear();
  std::string out;
  out.reserve(sql.size());
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          // A doubled quote stands for a quote inside the literal and does not end it, so in
          // 'it''s :x' the colon is still text.
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Without a closing quote j has reached n, and min keeps the cut within the text.
      std::size_t end = std::min(j + 1, n);
      out.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    // The newline is not part of the copied piece; the next round takes it over as an ordinary
    // character.
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t e = sql.find('\n', i);
      if (e == std::string_view::npos) e = n;
      out.append(sql.substr(i, e - i));
      i = e;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t e = sql.find("*/", i + 2);
      // An unfinished comment runs to the end of the text.
      e = (e == std::string_view::npos) ? n : e + 2;
      out.append(sql.substr(i, e - i));
      i = e;
      continue;
    }
    if (c == '?') {
      names.emplace_back();
      out += '?';
      ++i;
      continue;
    }
    // A colon opens a parameter only before a letter or "_" and not directly after an identifier
    // character. "[1:2]" and "a:b" therefore stay as they are.
    if (c == ':' && i + 1 < n && (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_') &&
        (i == 0 || !IsIdentChar(sql[i - 1]))) {
      std::size_t j = i + 1;
      while (j < n && IsIdentChar(sql[j])) ++j;
      names.push_back(Upper(sql.substr(i + 1, j - i - 1)));
      out += '?';
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// ---------------------------------------------------------------- attachment

struct TAttachment::Impl {
  // A null pointer means not connected; Connected asks for nothing else.
  Firebird::IAttachment* att = nullptr;
  // Not owned. A transaction enters and removes itself in SetDatabase, and Disconnect uses the
  // list to end what is still running.
  std::vector<TTransaction*> transactions;
  bool cp1252 = true;
  unsigned charsetId = 21;
};

struct TTransaction::Impl {
  // Set exactly while the transaction is active. A path that ends the transaction has to clear it,
  // or Active would report a dead handle.
  Firebird::ITransaction* tra = nullptr;
  std::vector<TStatement*> statements;
};

struct TStatement::Impl {
  Firebird::IStatement* stmt = nullptr;
  Firebird::IResultSet* rs = nullptr;
  // The layout the engine asks for. inBuilt is the one really sent, built in bindParams from the
  // values at hand, so that a long text or another number type can be passed and the engine does
  // the conversion.
  Firebird::IMessageMetadata* inDescribed = nullptr;
  Firebird::IMessageMetadata* inBuilt = nullptr;
  // Three numbers per placeholder: type, scale, and character set combined with subtype. inLengths
  // holds the space reserved for each in bytes. Together they decide whether inBuilt fits the next
  // values.
  std::vector<unsigned> inSignature;
  std::vector<unsigned> inLengths;
  bool pendingRow = false;  // execute procedure: its row is there before the first Fetch
  Firebird::IMessageMetadata* outMeta = nullptr;
  std::vector<std::uint8_t> inBuf;
  unsigned type = 0;
  // Unprepare must ask the attachment that made the handle whether it is still connected, which
  // need not be the one the transaction points to by then.
  TAttachment* preparedOn = nullptr;
  std::string preparedSql;

  void releaseMeta() {
    if (inDescribed) inDescribed->release();
    if (inBuilt) inBuilt->release();
    if (outMeta) outMeta->release();
    inDescribed = inBuilt = outMeta = nullptr;
    inSignature.clear();
  }
};

TAttachment::TAttachment() : impl_(std::make_unique<Impl>()) {}

// Transaction objects may outlive the attachment. After disconnecting they lose their pointer to
// it, so a later Start reports a missing connection instead of following a dangling pointer.
TAttachment::~TAttachment() {
  Disconnect();
  for (auto* t : impl_->transactions) t->db_ = nullptr;
}

void TAttachment::SetParams(TConnectParams params) {
  params_ = std::move(params);
  // Whatever is not UTF8 is treated as cp1252, ISO8859_1 included. TranscodesCp1252 and the
  // conversions in statements and fields follow this flag.
  impl_->cp1252 = Upper(params_.Charset) != "UTF8";
  impl_->charsetId = CharsetId(params_.Charset);
}

bool TAttachment::Connected() const { return impl_->att != nullptr; }

bool TAttachment::TranscodesCp1252() const { return impl_->cp1252; }

namespace {

// Parameters that are empty or zero are left out of the block and so stay with the client's
// defaults.
TXpb BuildDpb(TStatus& st, const TConnectParams& p) {
  auto dpb = NewXpb(st, Firebird::IXpbBuilder::DPB);
  // file names (and the other texts of the block) are UTF-8, so every
  // path works whatever the engine would take for the system's encoding
  dpb->insertTag(&st, isc_dpb_utf8_filename);
  if (!p.User.empty()) dpb->insertString(&st, isc_dpb_user_name, p.User.c_str());
  if (!p.Password.empty()) dpb->insertString(&st, isc_dpb_password, p.Password.c_str());
  if (!p.Role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.Role.c_str());
  if (!p.Charset.empty()) dpb->insertString(&st, isc_dpb_lc_ctype, p.Charset.c_str());
  if (p.ConnectTimeoutSeconds > 0) dpb->insertInt(&st, isc_dpb_connect_timeout, p.ConnectTimeoutSeconds);
  return dpb;
}

}  // namespace

// Connecting again first disconnects, which commits transactions that are still active.
void TAttachment::Connect() {
  if (Connected()) Disconnect();
  if (params_.Database.empty()) throw EDatabaseError("Es ist keine Datenbank angegeben.");
  TStatus st;
  Guard([&] {
    auto dpb = BuildDpb(st, params_);
    TProvider prov(Master()->getDispatcher());
    impl_->att = prov->attachDatabase(&st, params_.Database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
  });
}

// Replaces the connection parameters and leaves the object attached to the new database, so no
// Connect is needed afterwards. An empty dbCharset or a page size of 0 leaves the choice to the
// engine.
void TAttachment::CreateDatabase(TConnectParams params, const std::string& dbCharset, int pageSize) {
  Disconnect();
  SetParams(std::move(params));
  if (params_.Database.empty()) throw EDatabaseError("Es ist keine Datenbank angegeben.");
  TStatus st;
  Guard([&] {
    auto dpb = BuildDpb(st, params_);
    TProvider prov(Master()->getDispatcher());
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (!dbCharset.empty()) dpb->insertString(&st, isc_dpb_set_db_charset, dbCharset.c_str());
    if (pageSize > 0) dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    impl_->att = prov->createDatabase(&st, params_.Database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
  });
}

// Ends everything below the attachment and does not throw. Open work is committed, with a rollback
// as second try; whoever wants to discard changes has to roll back before. Transactions and
// statements stay linked as objects and can be used again after the next Connect.
void TAttachment::Disconnect() noexcept {
  if (!impl_->att) return;
  for (auto* t : impl_->transactions) {
    // statement handles belong to the attachment: free them while it lives
    for (auto* s : t->impl_->statements) s->Unprepare();
    if (t->Active()) {
      try {
        t->Commit();
      } catch (...) {
        try {
          t->Rollback();
        } catch (...) {
        }
      }
      // a transaction that could not be ended is given up with the attachment
      if (t->impl_->tra) {
        t->impl_->tra->release();
        t->impl_->tra = nullptr;
      }
    }
  }
  TStatus st;
  try {
    impl_->att->detach(&st);
  } catch (const Firebird::FbException&) {
    // detach fails when the server is gone: drop the handle all the same
    impl_->att->release();
  }
  impl_->att = nullptr;
}

// Rolls back where Disconnect commits, since the data disappears anyway. If the drop fails the
// exception leaves att set, so the connection can still be used.
void TAttachment::DropDatabase() {
  if (!impl_->att) throw EDatabaseError("Keine Verbindung zur Datenbank.");
  for (auto* t : impl_->transactions) {
    for (auto* s : t->impl_->statements) s->Unprepare();
    if (t->Active()) {
      try {
        t->Rollback();
      } catch (...) {
      }
    }
  }
  TStatus st;
  Guard([&] { impl_->att->dropDatabase(&st); });
  impl_->att = nullptr;
}

// Passes the text to the engine as it stands, without looking for named parameters. In a given
// transaction the commit is left to the caller. Otherwise a transaction of its own is started and
// committed; when the statement fails, the destructor of that transaction rolls it back.
void TAttachment::ExecuteImmediate(const std::string& sql, TTransaction* transaction) {
  if (!impl_->att) throw EDatabaseError("Keine Verbindung zur Datenbank.");
  std::string text = impl_->cp1252 ? Utf8ToCp1252(sql) : sql;
  if (transaction) {
    if (!transaction->Active()) throw EDatabaseError("Die Transaktion ist nicht aktiv.");
    TStatus st;
    Guard([&] {
      // The length 0 tells the client that the text ends at its zero byte; 3 is the SQL dialect,
      // the same as in CreateDatabase.
      impl_->att->execute(&st, transaction->impl_->tra, 0, text.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    });
    return;
  }
  TTransaction own(this);
  own.Start();
  {
    TStatus st;
    Guard([&] { impl_->att->execute(&st, own.impl_->tra, 0, text.c_str(), 3, nullptr, nullptr, nullptr, nullptr); });
  }
  own.Commit();
}

// Answers an empty string when not connected. The query runs in its own short transaction, so one
// the caller has open is not touched.
std::string TAttachment::ServerVersion() {
  if (!impl_->att) return {};
  TStatement s;
  TTransaction t(this, {TIsolation::ReadCommitted, false, 0, true});
  t.Start();
  s.SetTransaction(&t);
  s.SetSQL("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database");
  std::string v;
  if (s.Open()) v = s.Field(0).AsString();
  s.Close();
  t.Commit();
  return v;
}

// ---------------------------------------------------------------- transaction

TTransaction::TTransaction(TAttachment* database, TTransactionParams params)
    : params_(params), impl_(std::make_unique<Impl>()) {
  SetDatabase(database);
}

// Work that is still open is rolled back here, unlike in Disconnect. The statements are not
// destroyed: they lose their handles and their pointer to this object and can be given another
// transaction.
TTransaction::~TTransaction() {
  closeStatements();
  for (auto* s : impl_->statements) {
    s->Unprepare();
    s->tr_ = nullptr;
  }
  if (Active()) {
    try {
      Rollback();
    } catch (...) {
      if (impl_->tra) impl_->tra->release();
      impl_->tra = nullptr;
    }
  }
  SetDatabase(nullptr);
}

// Changing the attachment ends the running transaction with a rollback and drops the statements'
// handles, which are worth nothing on another connection. Then the entry moves from the old list
// to the new one. The same attachment again is no change and leaves a running transaction alone.
void TTransaction::SetDatabase(TAttachment* database) {
  if (database == db_) return;
  if (Active()) {
    closeStatements();
    try {
      Rollback();
    } catch (...) {
      if (impl_->tra) impl_->tra->release();
      impl_->tra = nullptr;
    }
  }
  for (auto* s : impl_->statements) s->Unprepare();
  if (db_) {
    auto& v = db_->impl_->transactions;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  db_ = database;
  if (db_) db_->impl_->transactions.push_back(this);
}

bool TTransaction::Active() const { return impl_->tra != nullptr; }

// Translates the parameters into the client's transaction block. Starting twice is an error and
// does not nest.
void TTransaction::Start() {
  if (Active()) throw EDatabaseError("Die Transaktion ist bereits aktiv.");
  if (!db_ || !db_->Connected()) throw EDatabaseError("Keine Verbindung zur Datenbank.");
  TStatus st;
  Guard([&] {
    auto tpb = NewXpb(st, Firebird::IXpbBuilder::TPB);
    tpb->insertTag(&st, params_.ReadOnly ? isc_tpb_read : isc_tpb_write);
    switch (params_.Isolation) {
      case TIsolation::Concurrency:
        tpb->insertTag(&st, isc_tpb_concurrency);
        break;
      case TIsolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        // With record versions a reader gets the last committed version of a row that someone else
        // is changing, instead of running into a conflict.
        tpb->insertTag(&st, isc_tpb_rec_version);
        break;
      case TIsolation::Consistency:
        tpb->insertTag(&st, isc_tpb_consistency);
        break;
    }
    if (params_.Wait) {
      tpb->insertTag(&st, isc_tpb_wait);
      // The timeout is part of waiting and is left out with nowait; 0 or less sets no limit.
      if (params_.LockTimeout > 0) tpb->insertInt(&st, isc_tpb_lock_timeout, params_.LockTimeout);
    } else {
      tpb->insertTag(&st, isc_tpb_nowait);
    }
    impl_->tra = db_->impl_->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
  });
}

// Cursors belong to the transaction and have to be closed before it ends. The statements stay
// prepared for the next one.
void TTransaction::closeStatements() noexcept {
  for (auto* s : impl_->statements) s->Close();
}

// The handle is cleared only after the engine has accepted the commit. When it fails, the
// transaction stays active and the caller can still roll back, as Disconnect does.
void TTransaction::Commit() {
  if (!Active()) throw EDatabaseError("Die Transaktion ist nicht aktiv.");
  closeStatements();
  TStatus st;
  Guard([&] { impl_->tra->commit(&st); });
  impl_->tra = nullptr;
}

// Makes the changes permanent but keeps the transaction and its open cursors; hence no
// closeStatements here.
void TTransaction::CommitRetaining() {
  if (!Active()) throw EDatabaseError("Die Transaktion ist nicht aktiv.");
  TStatus st;
  Guard([&] { impl_->tra->commitRetaining(&st); });
}

void TTransaction::Rollback() {
  if (!Active()) throw EDatabaseError("Die Transaktion ist nicht aktiv.");
  closeStatements();
  TStatus st;
  // Unlike a failed commit, a failed rollback also leaves the object inactive. The error is still
  // reported.
  try {
    impl_->tra->rollback(&st);
  } catch (const Firebird::FbException& e) {
    // a rollback that fails (connection lost) still ends the transaction here
    impl_->tra->release();
    impl_->tra = nullptr;
    throw ToError(e);
  }
  impl_->tra = nullptr;
}

void TTransaction::RollbackRetaining() {
  if (!Active()) throw EDatabaseError("Die Transaktion ist nicht aktiv.");
  TStatus st;
  Guard([&] { impl_->tra->rollbackRetaining(&st); });
}

// ---------------------------------------------------------------- statement

TStatement::TStatement(TTransaction* transaction, std::string sql) : impl_(std::make_unique<Impl>()) {
  SetTransaction(transaction);
  sql_ = std::move(sql);
}

// Frees the handle first and then leaves the transaction's list, so no pointer to this object
// remains there.
TStatement::~TStatement() {
  Unprepare();
  SetTransaction(nullptr);
}

std::unique_ptr<TStatement> TStatement::StoredProc(TTransaction* transaction, const std::string& procedureName) {
  auto s = std::make_unique<TStatement>(transaction);
  s->SetStoredProcName(procedureName);
  return s;
}

// The name is spliced into the statement text in Prepare, so nothing but identifier characters is
// accepted. It is put into upper case because the catalogue lookup compares it exactly with the
// stored form of an unquoted name.
void TStatement::SetStoredProcName(const std::string& procedureName) {
  for (char c : procedureName)
    if (!IsIdentChar(c)) throw EDatabaseError("Ungültiger Prozedurname: " + procedureName);
  Unprepare();
  params_.clear();
  placeOf_.clear();
  procName_ = Upper(procedureName);
  sql_.clear();
}

// A prepared handle belongs to the attachment and not to the transaction. Moving between two
// transactions of one attachment therefore closes the cursor but keeps the handle; another
// attachment, or none, discards it.
void TStatement::SetTransaction(TTransaction* transaction) {
  if (transaction == tr_) return;
  Close();
  TAttachment* oldDb = tr_ ? tr_->db_ : nullptr;
  if (tr_) {
    auto& v = tr_->impl_->statements;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  tr_ = transaction;
  if (tr_) tr_->impl_->statements.push_back(this);
  TAttachment* newDb = tr_ ? tr_->db_ : nullptr;
  if (newDb != oldDb || !newDb) Unprepare();
}

// Bound values go with the old text. A mere Unprepare keeps them, and the next Prepare takes them
// over.
void TStatement::SetSQL(std::string sql) {
  Unprepare();
  procName_.clear();
  sql_ = std::move(sql);
  params_.clear();
  placeOf_.clear();
}

bool TStatement::Prepared() const { return impl_->stmt != nullptr; }

// Closes the cursor before the statement it runs on. Text and bound values remain, so the
// statement can be prepared again later, for example after a reconnect.
void TStatement::Unprepare() noexcept {
  Close();
  impl_->releaseMeta();
  if (impl_->stmt) {
    TStatus st;
    try {
      // freeing fails when the connection is gone; the handle is dropped anyway
      if (impl_->preparedOn && impl_->preparedOn->Connected())
        impl_->stmt->free(&st);
      else
        impl_->stmt->release();
    } catch (...) {
      impl_->stmt->release();
    }
    impl_->stmt = nullptr;
  }
  impl_->preparedOn = nullptr;
}

// Settles the final text, has the engine prepare it, and derives parameters and fields from what
// the engine describes. A procedure first needs its input list from the catalogue. Does nothing
// when already prepared.
void TStatement::Prepare() {
  if (Prepared()) return;
  if (!tr_ || !tr_->db_) throw EDatabaseError("Der Anweisung ist keine Transaktion zugeordnet.");
  TAttachment* db = tr_->db_;
  if (!db->Connected()) throw EDatabaseError("Keine Verbindung zur Datenbank.");

  std::string sql = sql_;
  std::vector<std::string> names;
  if (!procName_.empty()) {
    // the procedure's inputs in declared order, with their names
    TTransaction own(db, {TIsolation::ReadCommitted, false, 0, true});
    TTransaction* t = tr_;
    // The catalogue can be read without the caller's transaction being active. The query holds
    // plain SQL, so the nested Prepare takes the other branch and does not recurse further.
    if (!tr_->Active()) {
      own.Start();
      t = &own;
    }
    TStatement q(t,
                 "select trim(rdb$parameter_name) from rdb$procedure_parameters where rdb$procedure_name = ? "
                 "and rdb$parameter_type = 0 and rdb$package_name is null order by rdb$parameter_number");
    q.Param(0).SetString(procName_);
    q.Execute();
    while (q.Fetch()) names.push_back(q.Field(0).AsString());
    q.Close();
    q.Unprepare();
    if (own.Active()) own.Commit();
    // Two inputs give "execute procedure P(?,?)", with the names kept beside it so that callers
    // can bind by name.
    sql = "execute procedure " + procName_;
    if (!names.empty()) {
      sql += "(";
      for (std::size_t i = 0; i < names.size(); ++i) sql += i ? ",?" : "?";
      sql += ")";
    }
  } else {
    // The first 40 characters are enough to recognise the kind of statement. In the bodies of
    // procedures, triggers and blocks ":name" refers to a variable, so these texts must not be
    // rewritten.
    std::string head = Upper(sql.substr(0, std::min<std::size_t>(sql.size(), 40)));
    head.erase(0, head.find_first_not_of(" \t\r\n"));
    bool ddl = head.rfind("CREATE", 0) == 0 || head.rfind("ALTER", 0) == 0 || head.rfind("RECREATE", 0) == 0 ||
               head.rfind("EXECUTE BLOCK", 0) == 0;
    if (!ddl) sql = RewriteNamedParams(sql, names);
  }

  // Converted after the rewriting; a character outside cp1252 throws here, before the engine has
  // seen anything.
  std::string text = db->TranscodesCp1252() ? Utf8ToCp1252(sql) : sql;
  TStatus st;
  {
    // preparing needs a transaction for the metadata; a short one when ours is idle
    TTransaction meta(db, {TIsolation::ReadCommitted, false, 0, true});
    if (!tr_->Active()) meta.Start();
    Guard([&] {
      impl_->stmt = db->impl_->att->prepare(&st, tr_->Active() ? tr_->impl_->tra : meta.impl_->tra, 0, text.c_str(),
                                            3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    });
    // The handle outlives the short transaction. If preparing throws, the destructor of meta ends
    // it instead.
    if (meta.Active()) meta.Commit();
  }
  impl_->preparedOn = db;
  try {
    Guard([&] {
      impl_->type = impl_->stmt->getType(&st);
      impl_->inDescribed = impl_->stmt->getInputMetadata(&st);
      impl_->outMeta = impl_->stmt->getOutputMetadata(&st);
    });
    unsigned inCount = Guard([&] { return impl_->inDescribed->getCount(&st); });
    // keep values bound before a re-prepare of the same text
    std::vector<TParam> old = std::move(params_);
    params_.clear();
    placeOf_.clear();
    // The engine's count decides. Placeholders without a name from the rewriting get an empty one.
    names.resize(inCount);
    // Equal names share one parameter, and placeOf_ maps a placeholder to it. The names X, X and
    // "" give two parameters and the places 0, 0, 1, so setting X once fills both spots. Unnamed
    // placeholders are not merged.
    for (unsigned i = 0; i < inCount; ++i) {
      const std::string& name = names[i];
      std::size_t idx = params_.size();
      if (!name.empty()) {
        auto it = std::find_if(params_.begin(), params_.end(), [&](const TParam& p) { return p.name_ == name; });
        if (it != params_.end()) idx = static_cast<std::size_t>(it - params_.begin());
      }
      if (idx == params_.size()) {
        TParam p;
        p.name_ = name;
        // Values bound before survive: named ones are found by name, unnamed ones by position.
        auto prev = std::find_if(old.begin(), old.end(), [&](const TParam& o) { return !name.empty() && o.name_ == name; });
        if (prev != old.end())
          p.value_ = prev->value_;
        else if (name.empty() && i < old.size() && old[i].name_.empty())
          p.value_ = old[i].value_;
        params_.push_back(std::move(p));
      }
      placeOf_.push_back(idx);
    }
    describeOutput();
  } catch (...) {
    // Prepared looks at the handle alone. Without this step a failure halfway would leave a
    // statement that counts as prepared but lacks its metadata.
    Unprepare();
    throw;
  }
}

void TStatement::ensurePrepared() {
  if (!Prepared()) Prepare();
}

// Sets up the row buffer and one field per output column from the engine's description. Statements
// without output end up with no fields, which Execute uses to tell whether a row comes back.
void TStatement::describeOutput() {
  fields_.clear();
  outBuf_.clear();
  if (!impl_->outMeta) return;
  TStatus st;
  Guard([&] {
    unsigned n = impl_->outMeta->getCount(&st);
    outBuf_.assign(impl_->outMeta->getMessageLength(&st), 0);
    for (unsigned i = 0; i < n; ++i) {
      TField f;
      // A field holds no value of its own. It reads the owner's buffer at its offsets, so what it
      // returns is the row fetched last, and it must not outlive the statement.
      f.owner_ = this;
      f.name_ = impl_->outMeta->getField(&st, i);
      f.alias_ = impl_->outMeta->getAlias(&st, i);
      if (f.alias_.empty()) f.alias_ = f.name_;
      // The lowest bit of the type says whether the column may be null; without it the value
      // matches the SQL_ constants in the switch.
      f.sqlType_ = impl_->outMeta->getType(&st, i) & ~1u;
      f.subType_ = static_cast<unsigned>(impl_->outMeta->getSubType(&st, i));
      f.charSet_ = impl_->outMeta->getCharSet(&st, i);
      f.length_ = impl_->outMeta->getLength(&st, i);
      f.offset_ = impl_->outMeta->getOffset(&st, i);
      f.nullOffset_ = impl_->outMeta->getNullOffset(&st, i);
      int scale = impl_->outMeta->getScale(&st, i);
      // The sign is turned round: numeric(15,2) is described with -2 and kept as 2, the number of
      // decimals.
      f.scale_ = -scale;
      switch (f.sqlType_) {
        case SQL_TEXT:
        case SQL_VARYING:
          f.type_ = TFieldType::String;
          break;
        case SQL_SHORT:
          // Numeric columns are stored as plain integers, so a scale other than 0 is what sets
          // numeric(4,2) apart from a smallint.
          f.type_ = scale ? TFieldType::Numeric : TFieldType::Int16;
          break;
        case SQL_LONG:
          f.type_ = scale ? TFieldType::Numeric : TFieldType::Int32;
          break;
        case SQL_INT64:
          f.type_ = scale ? TFieldType::Numeric : TFieldType::Int64;
          break;
        case SQL_FLOAT:
          f.type_ = TFieldType::Float;
          break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
          f.type_ = TFieldType::Double;
          break;
        case SQL_TYPE_DATE:
          f.type_ = TFieldType::Date;
          break;
        case SQL_TYPE_TIME:
          f.type_ = TFieldType::Time;
          break;
        case SQL_TIMESTAMP:
          f.type_ = TFieldType::Timestamp;
          break;
        case SQL_BLOB:
          f.type_ = f.subType_ == 1 ? TFieldType::TextBlob : TFieldType::BinaryBlob;
          break;
        case SQL_BOOLEAN:
          f.type_ = TFieldType::Boolean;
          break;
        default:
          f.type_ = TFieldType::Unknown;
      }
      fields_.push_back(std::move(f));
    }
  });
}

std::size_t TStatement::ParamCount() {
  ensurePrepared();
  return params_.size();
}

// Counts from 0, while the message counts from 1. The reference points into params_ and is invalid
// after SetSQL or a new Prepare.
TParam& TStatement::Param(std::size_t index) {
  ensurePrepared();
  if (index >= params_.size())
    throw EDatabaseError("Parameter " + std::to_string(index + 1) + " existiert nicht.");
  return params_[index];
}

TParam* TStatement::FindParam(const std::string& name) {
  ensurePrepared();
  // Names were stored in upper case by the rewriting, so the search key has to be as well.
  std::string up = Upper(name);
  for (auto& p : params_)
    if (p.name_ == up) return &p;
  return nullptr;
}

TParam& TStatement::Param(const std::string& name) {
  if (auto* p = FindParam(name)) return *p;
  throw EDatabaseError("Parameter " + name + " existiert nicht.");
}

void TStatement::ClearParams() {
  for (auto& p : params_) p.Clear();
}

namespace {

// Stores bytes as a new blob in the given transaction and returns its id, which is what a row or
// message holds in place of the data.
struct TBlobWriter {
  static ISC_QUAD Write(Firebird::IAttachment* att, Firebird::ITransaction* tra, const std::string& bytes) {
    TStatus st;
    ISC_QUAD id{};
    Firebird::IBlob* blob = nullptr;
    try {
      blob = att->createBlob(&st, tra, &id, 0, nullptr);
      // The content goes over in pieces: 70000 bytes are sent as 32768, 32768 and 4464. An empty
      // text creates a blob without segments, which is not the same as null.
      constexpr std::size_t kSegment = 32768;
      for (std::size_t pos = 0; pos < bytes.size(); pos += kSegment) {
        auto len = static_cast<unsigned>(std::min(kSegment, bytes.size() - pos));
        blob->putSegment(&st, len, bytes.data() + pos);
      }
      blob->close(&st);
      // Cleared after closing, so the handler below does not touch a finished blob. An unfinished
      // one is cancelled, which discards it, and merely released if that fails too.
      blob = nullptr;
    } catch (const Firebird::FbException& e) {
      if (blob) {
        try {
          blob->cancel(&st);
        } catch (...) {
          blob->release();
        }
      }
      throw ToError(e);
    }
    return id;
  }
};

// Joins the segments without regard to where they were divided on writing.
std::string ReadBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, ISC_QUAD id) {
  TStatus st;
  std::string out;
  Firebird::IBlob* blob = nullptr;
  try {
    blob = att->openBlob(&st, tra, &id, 0, nullptr);
    char buf[32768];
    for (;;) {
      unsigned len = 0;
      int r = blob->getSegment(&st, sizeof buf, buf, &len);
      // RESULT_SEGMENT means the segment is larger than the buffer and its rest comes with the
      // next call; the bytes delivered are good in both cases.
      if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
        out.append(buf, len);
      else
        break;
    }
    blob->close(&st);
    blob = nullptr;
  } catch (const Firebird::FbException& e) {
    if (blob) blob->release();
    throw ToError(e);
  }
  return out;
}

}  // namespace

// Packs the bound values into one input message in three steps: determine type, length and
// converted text per placeholder, reuse or build a matching layout, then write values and null
// flags at its offsets. Needs an active transaction, since blobs are stored on the way.
void TStatement::bindParams() {
  TStatus st;
  auto* described = impl_->inDescribed;
  unsigned count = Guard([&] { return described->getCount(&st); });
  if (count == 0) {
    // Execute takes the empty buffer as the sign that there is nothing to pass.
    impl_->inBuf.clear();
    return;
  }
  TAttachment* db = tr_->db_;
  const bool cp = db->TranscodesCp1252();
  const unsigned textCharset = db->impl_->charsetId;

  // text per placeholder, converted once (blobs and strings)
  struct Slot {
    unsigned type = 0, length = 0, charset = 0;
    int scale = 0, subType = 0;
    std::string text;  // string value in the attachment's encoding
  };
  std::vector<Slot> slots(count);
  std::vector<unsigned> signature;
  signature.reserve(count * 4);
  Guard([&] {
    for (unsigned i = 0; i < count; ++i) {
      const TValue& v = params_[placeOf_[i]].value_;
      Slot& s = slots[i];
      unsigned dtype = described->getType(&st, i) & ~1u;
      // For a blob column the target decides, whatever the value's type. For other columns the
      // value's type decides and the engine converts it to the column's.
      if (dtype == SQL_BLOB && !IsNull(v)) {
        s.type = SQL_BLOB;
        s.subType = described->getSubType(&st, i);
        s.charset = described->getCharSet(&st, i);
        if (auto* b = std::get_if<TBytes>(&v))
          s.text.assign(b->begin(), b->end());
        else
          s.text = cp && s.subType == 1 ? Utf8ToCp1252(ValueToText(v)) : ValueToText(v);
        // The message holds just the blob's id; the content is sent separately when the values are
        // written.
        s.length = sizeof(ISC_QUAD);
      } else if (IsNull(v)) {
        // SQL_NULL is the type described for a placeholder as in "? is null", which has no type of
        // its own. A varchar of length 1 stands in so that the message has something concrete to
        // carry the null flag.
        s.type = dtype == SQL_NULL ? SQL_VARYING : dtype;
        s.length = dtype == SQL_NULL ? 1 : described->getLength(&st, i);
        s.scale = dtype == SQL_NULL ? 0 : described->getScale(&st, i);
        s.subType = dtype == SQL_NULL ? 0 : described->getSubType(&st, i);
        s.charset = dtype == SQL_NULL ? 0 : described->getCharSet(&st, i);
      } else if (auto* str = std::get_if<std::string>(&v)) {
        s.type = SQL_VARYING;
        s.text = cp ? Utf8ToCp1252(*str) : *str;
        // The length is that of the converted text in bytes. An empty string still reserves one.
        s.length = static_cast<unsigned>(std::max<std::size_t>(s.text.size(), 1));
        s.charset = textCharset;
      } else if (auto* b = std::get_if<TBytes>(&v)) {
        s.type = SQL_VARYING;
        s.text.assign(b->begin(), b->end());
        s.length = static_cast<unsigned>(std::max<std::size_t>(s.text.size(), 1));
        // Character set 1 marks plain bytes, so the engine does not convert them as text.
        s.charset = 1;
      } else if (std::holds_alternative<std::int32_t>(v)) {
        s.type = SQL_LONG;
        s.length = 4;
      } else if (std::holds_alternative<std::int64_t>(v)) {
        s.type = SQL_INT64;
        s.length = 8;
      } else if (std::holds_alternative<double>(v)) {
        s.type = SQL_DOUBLE;
        s.length = 8;
      } else if (std::holds_alternative<Currency>(v)) {
        s.type = SQL_INT64;
        s.length = 8;
        // A Currency is kept as a whole number of ten-thousandths and goes over exactly: 12.5 is
        // sent as 125000 with scale -4.
        s.scale = -4;
      } else {
        s.type = SQL_TIMESTAMP;
        s.length = 8;
      }
      // Checked after the conversion, because the limit is in bytes: a text with umlauts is
      // shorter in cp1252 than in UTF-8. Texts for blob columns are exempt.
      if (s.text.size() > 32765 && s.type == SQL_VARYING)
        throw EDatabaseError("Der Text für Parameter " + std::to_string(i + 1) + " ist zu lang.");
      signature.push_back(s.type);
      signature.push_back(static_cast<unsigned>(s.scale));
      // Character set in the lower half, subtype in the upper, so a change in either makes the
      // layout unfit.
      signature.push_back(s.charset | (static_cast<unsigned>(s.subType) << 16));
    }
  });

  // reuse the last message layout while the value types stay the same and
  // the texts fit; a new layout leaves room for somewhat longer texts
  bool reuse = impl_->inBuilt && signature == impl_->inSignature;
  if (reuse)
    for (unsigned i = 0; i < count; ++i)
      if (slots[i].type == SQL_VARYING && slots[i].length > impl_->inLengths[i]) reuse = false;
  if (!reuse) {
    std::vector<unsigned> lengths(count);
    for (unsigned i = 0; i < count; ++i) {
      lengths[i] = slots[i].length;
      if (slots[i].type == SQL_VARYING) {
        unsigned prev = (impl_->inBuilt && signature == impl_->inSignature) ? impl_->inLengths[i] : 0;
        // The first layout reserves at least 64 bytes, so texts of 10 and then 50 bytes share it.
        // If 100 bytes follow, the next line reserves 200, and slowly growing texts do not force a
        // rebuild each time.
        lengths[i] = std::min(32765u, std::max({lengths[i], prev, 64u}));
        if (prev && lengths[i] < 32765u && slots[i].length > prev) lengths[i] = std::min(32765u, slots[i].length * 2);
      }
    }
    if (impl_->inBuilt) impl_->inBuilt->release();
    impl_->inBuilt = nullptr;
    Guard([&] {
      // The builder is counted by reference and must be released on the error path as well as at
      // the end.
      auto* b = described->getBuilder(&st);
      try {
        for (unsigned i = 0; i < count; ++i) {
          const Slot& s = slots[i];
          // The added bit marks the entry as nullable, the counterpart of the bit masked off when
          // reading descriptions.
          b->setType(&st, i, s.type + 1);
          b->setSubType(&st, i, s.subType);
          b->setLength(&st, i, lengths[i]);
          b->setScale(&st, i, s.scale);
          b->setCharSet(&st, i, s.charset);
        }
        impl_->inBuilt = b->getMetadata(&st);
      } catch (...) {
        b->release();
        throw;
      }
      b->release();
    });
    impl_->inSignature = signature;
    impl_->inLengths = lengths;
  }
  auto* meta = impl_->inBuilt;
  Guard([&] {
    // The offsets come from the finished layout, as the client decides on alignment and on the
    // place of the null flags. A flag of -1 means null; the value's bytes then stay zero.
    impl_->inBuf.assign(meta->getMessageLength(&st), 0);
    auto* buf = impl_->inBuf.data();
    for (unsigned i = 0; i < count; ++i) {
      const TValue& v = params_[placeOf_[i]].value_;
      const Slot& s = slots[i];
      unsigned off = meta->getOffset(&st, i);
      auto* nul = reinterpret_cast<short*>(buf + meta->getNullOffset(&st, i));
      if (IsNull(v)) {
        *nul = -1;
        continue;
      }
      *nul = 0;
      unsigned char* p = buf + off;
      switch (s.type) {
        case SQL_BLOB: {
          // The blob is created in the statement's own transaction before the statement runs, and
          // its id takes the value's place.
          ISC_QUAD id = TBlobWriter::Write(db->impl_->att, tr_->impl_->tra, s.text);
          std::memcpy(p, &id, sizeof id);
          break;
        }
        case SQL_VARYING: {
          // A varying text is a two-byte length followed by the bytes, without a terminator. The
          // limit checked above makes the length fit.
          auto len = static_cast<unsigned short>(s.text.size());
          std::memcpy(p, &len, 2);
          std::memcpy(p + 2, s.text.data(), s.text.size());
          break;
        }
        case SQL_LONG: {
          auto x = std::get<std::int32_t>(v);
          std::memcpy(p, &x, 4);
          break;
        }
        case SQL_INT64: {
          // Currency and 64-bit integers share this type; the layout's scale tells the engine
          // which one it is.
          std::int64_t x = std::holds_alternative<Currency>(v) ? std::get<Currency>(v).Raw() : std::get<std::int64_t>(v);
          std::memcpy(p, &x, 8);
          break;
        }
        case SQL_DOUBLE: {
          double x = std::get<double>(v);
          std::memcpy(p, &x, 8);
          break;
        }
        case SQL_TIMESTAMP: {
          ISC_TIMESTAMP ts;
          ToIsc(std::get<TDateTime>(v), ts.timestamp_date, ts.timestamp_time);
          std::memcpy(p, &ts, sizeof ts);
          break;
        }
      }
    }
  });
}

// Prepares on demand, closes a cursor left from the last run and binds the current values. Running
// the same statement again with other values needs nothing more than setting them and calling
// this.
void TStatement::Execute() {
  ensurePrepared();
  Close();
  if (!tr_->Active()) throw EDatabaseError("Die Transaktion ist nicht aktiv.");
  bindParams();
  TStatus st;
  auto* tra = tr_->impl_->tra;
  void* in = impl_->inBuf.empty() ? nullptr : impl_->inBuf.data();
  Firebird::IMessageMetadata* inMeta = impl_->inBuf.empty() ? nullptr : impl_->inBuilt;
  rowsAffected_ = 0;
  Guard([&] {
    // A select opens a cursor and delivers rows through Fetch. Anything else runs to completion
    // here, and if it returns a row, that row is written to outBuf_ at once and marked as pending
    // for the first Fetch. The count of affected rows stays 0 for selects.
    if (impl_->type == isc_info_sql_stmt_select || impl_->type == isc_info_sql_stmt_select_for_upd) {
      impl_->rs = impl_->stmt->openCursor(&st, tra, inMeta, in, impl_->outMeta, 0);
      eof_ = false;
    } else {
      bool hasOut = !fields_.empty();
      impl_->stmt->execute(&st, tra, inMeta, in, hasOut ? impl_->outMeta : nullptr, hasOut ? outBuf_.data() : nullptr);
      eof_ = !hasOut;
      impl_->pendingRow = hasOut;
      rowsAffected_ = static_cast<std::int64_t>(impl_->stmt->getAffectedRecords(&st));
    }
  });
}

// Both kinds of result can be read with the same loop: a procedure's single row is reported once,
// and the next call answers false.
bool TStatement::Fetch() {
  if (!impl_->rs) {
    // execute procedure: its one row is there after Execute
    bool had = impl_->pendingRow;
    impl_->pendingRow = false;
    eof_ = !had;
    return had;
  }
  TStatus st;
  bool got = Guard([&] { return impl_->rs->fetchNext(&st, outBuf_.data()) == IStatus::RESULT_OK; });
  eof_ = !got;
  return got;
}

bool TStatement::IsOpen() const { return impl_->rs != nullptr; }

// Ends the cursor but keeps the statement prepared. Calling it without a cursor is harmless. If
// closing fails, the handle is released so that a lost connection does not leave the statement
// open.
void TStatement::Close() noexcept {
  if (impl_->rs) {
    TStatus st;
    try {
      impl_->rs->close(&st);
    } catch (...) {
      impl_->rs->release();
    }
    impl_->rs = nullptr;
  }
  if (impl_->type == isc_info_sql_stmt_select || impl_->type == isc_info_sql_stmt_select_for_upd) eof_ = true;
  impl_->pendingRow = false;
}

std::size_t TStatement::FieldCount() {
  ensurePrepared();
  return fields_.size();
}

// Does not prepare by itself, unlike FieldCount: before the statement is prepared there are no
// fields and the index is refused.
const TField& TStatement::Field(std::size_t index) const {
  if (index >= fields_.size()) throw EDatabaseError("Feld " + std::to_string(index + 1) + " existiert nicht.");
  return fields_[index];
}

// Aliases are searched in full before column names. In "select A as B, B as C" the name "B" finds
// the first column. Among equal names the first one wins.
const TField* TStatement::FindField(const std::string& name) const {
  for (const auto& f : fields_)
    if (EqualsNoCase(f.alias_, name)) return &f;
  for (const auto& f : fields_)
    if (EqualsNoCase(f.name_, name)) return &f;
  return nullptr;
}

const TField& TStatement::Field(const std::string& name) const {
  if (auto* f = FindField(name)) return *f;
  throw EDatabaseError("Feld " + name + " nicht gefunden.");
}

// ---------------------------------------------------------------- field

bool TField::IsNull() const {
  // Without a row buffer a field counts as null, so the As... methods return their empty value
  // instead of reading memory.
  if (!owner_ || owner_->outBuf_.empty()) return true;
  short n;
  std::memcpy(&n, owner_->outBuf_.data() + nullOffset_, 2);
  return n != 0;
}

namespace {

// Copies byte by byte, since a value in the message need not lie where its type would have to be
// aligned.
template <typename T>
T Load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// Text columns give their bytes as stored, without conversion to UTF-8. Numbers and dates give the
// characters of AsString. A null gives an empty array.
TBytes TField::AsBytes() const {
  if (IsNull()) return {};
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  switch (sqlType_) {
    case SQL_TEXT:
      return TBytes(p, p + length_);
    case SQL_VARYING: {
      auto len = Load<unsigned short>(p);
      return TBytes(p + 2, p + 2 + len);
    }
    case SQL_BLOB: {
      TTransaction* tr = owner_->tr_;
      // The row has just the blob's id, so the content is read on access and needs the transaction
      // to be active still.
      if (!tr || !tr->Active() || !tr->Database() || !tr->Database()->Connected())
        throw EDatabaseError("Die Transaktion ist nicht aktiv.");
      std::string s = ReadBlob(tr->Database()->impl().att, tr->impl().tra, Load<ISC_QUAD>(p));
      return TBytes(s.begin(), s.end());
    }
    default: {
      std::string s = AsString();
      return TBytes(s.begin(), s.end());
    }
  }
}

// Gives access to the text without copying or converting it. The view points into the row buffer
// and is overwritten by the next Fetch. The answer is false for nulls, plain bytes, other column
// types and UTF8 connections; callers then have to use another way, such as AsString.
bool TField::Cp1252Text(std::string_view& bytes) const {
  if ((sqlType_ != SQL_TEXT && sqlType_ != SQL_VARYING) || charSet_ == 1 || IsNull()) return false;
  if (!owner_->tr_ || !owner_->tr_->Database() || !owner_->tr_->Database()->TranscodesCp1252()) return false;
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  const char* text = reinterpret_cast<const char*>(p);
  bytes = sqlType_ == SQL_TEXT ? std::string_view(text, length_) : std::string_view(text + 2, Load<unsigned short>(p));
  return true;
}

std::string TField::AsString() const {
  if (IsNull()) return {};
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  bool cp = owner_->tr_ && owner_->tr_->Database() && owner_->tr_->Database()->TranscodesCp1252();
  // Character set 1 holds plain bytes and must not be converted, even on a cp1252 connection.
  auto text = [&](std::string raw) { return (cp && charSet_ != 1) ? Cp1252ToUtf8(raw) : raw; };
  switch (sqlType_) {
    case SQL_TEXT:
      // A char column comes with its full length, trailing blanks included.
      return text(std::string(reinterpret_cast<const char*>(p), length_));
    case SQL_VARYING:
      return text(std::string(reinterpret_cast<const char*>(p + 2), Load<unsigned short>(p)));
    case SQL_SHORT:
      // scale_ counts decimals as a positive number, while ScaledToString expects the client's
      // sign.
      return ScaledToString(Load<std::int16_t>(p), -scale_);
    case SQL_LONG:
      return ScaledToString(Load<std::int32_t>(p), -scale_);
    case SQL_INT64:
      return ScaledToString(Load<std::int64_t>(p), -scale_);
    case SQL_FLOAT:
      return DoubleToString(Load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return DoubleToString(Load<double>(p));
    case SQL_TYPE_DATE:
      return DateToString(FromIsc(Load<ISC_DATE>(p), 0), false);
    case SQL_TYPE_TIME: {
      // Fractions of a second are dropped: 450610000 gives 45061 seconds and the text "12:31:01".
      auto t = Load<ISC_TIME>(p) / 10000;
      return TwoDigits(t / 3600) + ":" + TwoDigits(t / 60 % 60) + ":" + TwoDigits(t % 60);
    }
    case SQL_TIMESTAMP: {
      auto ts = Load<ISC_TIMESTAMP>(p);
      return DateToString(FromIsc(ts.timestamp_date, ts.timestamp_time), true);
    }
    case SQL_BLOB: {
      TBytes b = AsBytes();
      std::string raw(b.begin(), b.end());
      return subType_ == 1 ? text(std::move(raw)) : raw;
    }
    case SQL_BOOLEAN:
      return *p ? "true" : "false";
    default:
      return {};
  }
}

namespace {

// Integral value of a raw scaled integer, rounded half-even.
std::int64_t Unscale(std::int64_t raw, int scale) {
  // The rest beyond the decimals is compared with half the divisor; an exact half goes to the even
  // neighbour. With scale 2, 250 gives 2, 350 gives 4 and -251 gives -3.
  if (scale <= 0) return raw;
  std::int64_t div = Pow10(scale);
  std::int64_t q = raw / div, r = raw % div;
  std::int64_t twice = 2 * (r < 0 ? -r : r);
  if (twice > div || (twice == div && (q % 2 != 0))) q += raw < 0 ? -1 : 1;
  return q;
}

}  // namespace

// Null gives 0, so IsNull has to be asked where the difference matters. Scaled numbers are rounded
// half to even, floating-point numbers half away from zero, and a date with a time is cut down to
// its day.
std::int64_t TField::AsInt64() const {
  if (IsNull()) return 0;
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  switch (sqlType_) {
    case SQL_SHORT:
      return Unscale(Load<std::int16_t>(p), scale_);
    case SQL_LONG:
      return Unscale(Load<std::int32_t>(p), scale_);
    case SQL_INT64:
      return Unscale(Load<std::int64_t>(p), scale_);
    case SQL_FLOAT:
      return static_cast<std::int64_t>(std::llround(Load<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return static_cast<std::int64_t>(std::llround(Load<double>(p)));
    case SQL_BOOLEAN:
      return *p ? 1 : 0;
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
      return static_cast<std::int64_t>(std::floor(AsDateTime().Value()));
    default: {
      std::string s = AsString();
      // Blanks at both ends are ignored, which char columns need because of their padding. A text
      // of nothing but blanks counts as 0.
      std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
      if (b == std::string::npos) return 0;
      std::string_view t(s.data() + b, e - b + 1);
      std::int64_t v = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      // The whole text must have been used; "12.5" stops at the point and goes on to the attempt
      // below.
      if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
      try {
        // Read as a Currency and then rounded: "12.5" is 125000 in ten-thousandths and gives 12,
        // the even neighbour.
        return Unscale(Currency::FromString(t).Raw(), 4);
      } catch (const std::exception&) {
        throw ConvertError(s, alias_);
      }
    }
  }
}

std::int32_t TField::AsInt32() const {
  std::int64_t v = AsInt64();
  // Checked before the conversion, which would otherwise cut off the upper half without notice.
  if (v < INT32_MIN || v > INT32_MAX)
    throw EDatabaseError("Der Wert des Feldes " + alias_ + " ist zu groß für eine ganze Zahl.");
  return static_cast<std::int32_t>(v);
}

// Scaled integers are divided by their power of ten, so this is the nearest double and not always
// the exact decimal. Dates and times give their day number through AsDateTime.
double TField::AsDouble() const {
  if (IsNull()) return 0;
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  switch (sqlType_) {
    case SQL_SHORT:
      return Load<std::int16_t>(p) / static_cast<double>(Pow10(scale_));
    case SQL_LONG:
      return Load<std::int32_t>(p) / static_cast<double>(Pow10(scale_));
    case SQL_INT64:
      return static_cast<double>(Load<std::int64_t>(p)) / static_cast<double>(Pow10(scale_));
    case SQL_FLOAT:
      return Load<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Load<double>(p);
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIME:
      return AsDateTime().Value();
    case SQL_BOOLEAN:
      return *p ? 1 : 0;
    default: {
      std::string s = AsString();
      std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
      if (b == std::string::npos) return 0;
      double v = 0;
      auto r = std::from_chars(s.data() + b, s.data() + e + 1, v);
      // Characters left over after the number make the whole text invalid.
      if (r.ec != std::errc() || r.ptr != s.data() + e + 1) throw ConvertError(s, alias_);
      return v;
    }
  }
}

Currency TField::AsCurrency() const {
  if (IsNull()) return {};
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  auto scaled = [&](std::int64_t raw) {
    if (scale_ <= 4) {
      // Up to four decimals the value is widened: 12.50 is stored as 1250 with scale 2 and becomes
      // 1250 * 100 = 125000. Dividing the limits by the factor detects an overflow without causing
      // one.
      std::int64_t f = Pow10(4 - scale_);
      if (raw > INT64_MAX / f || raw < INT64_MIN / f) throw EOverflow("Währungsüberlauf");
      return Currency::FromRaw(raw * f);
    }
    // With more than four decimals the surplus is rounded: 1.234565 is stored as 1234565 with
    // scale 6 and becomes 12346, that is 1.2346.
    return Currency::FromRaw(Unscale(raw, scale_ - 4));
  };
  switch (sqlType_) {
    case SQL_SHORT:
      return scaled(Load<std::int16_t>(p));
    case SQL_LONG:
      return scaled(Load<std::int32_t>(p));
    case SQL_INT64:
      return scaled(Load<std::int64_t>(p));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Currency::FromDouble(AsDouble());
    default: {
      std::string s = AsString();
      if (s.find_first_not_of(' ') == std::string::npos) return {};
      try {
        return Currency::FromString(s);
      } catch (const EConvertError&) {
        throw ConvertError(s, alias_);
      }
    }
  }
}

// Null gives a default TDateTime. Texts are parsed as dates, and numbers are taken as a count of
// days. AsDouble calls back here for date and time columns alone, which are handled before the
// default branch, so the two do not call each other without end.
TDateTime TField::AsDateTime() const {
  if (IsNull()) return {};
  const std::uint8_t* p = owner_->outBuf_.data() + offset_;
  switch (sqlType_) {
    case SQL_TYPE_DATE:
      return FromIsc(Load<ISC_DATE>(p), 0);
    case SQL_TYPE_TIME:
      // A time alone is the fraction of a day: noon is 432000000 and gives 0.5.
      return TDateTime(Load<ISC_TIME>(p) / kIscTimePerDay);
    case SQL_TIMESTAMP: {
      auto ts = Load<ISC_TIMESTAMP>(p);
      return FromIsc(ts.timestamp_date, ts.timestamp_time);
    }
    case SQL_TEXT:
    case SQL_VARYING:
      try {
        return TDateTime::ParseDate(AsString());
      } catch (const EConvertError&) {
        throw EDatabaseError("Der Wert \"" + AsString() + "\" des Feldes " + alias_ + " ist kein gültiges Datum.");
      }
    default:
      return TDateTime(AsDouble());
  }
}

// Picks the TValue type that fits the column, with monostate for null. Small integers and booleans
// share the 32-bit type, so true arrives as 1.
TValue TField::Value() const {
  if (IsNull()) return std::monostate{};
  switch (type_) {
    case TFieldType::String:
    case TFieldType::TextBlob:
      return AsString();
    case TFieldType::Int16:
    case TFieldType::Int32:
    case TFieldType::Boolean:
      return static_cast<std::int32_t>(AsInt64());
    case TFieldType::Int64:
      return AsInt64();
    case TFieldType::Numeric:
      // Currency holds four decimals exactly; columns with more are returned as double so that the
      // further digits are not rounded away.
      if (scale_ <= 4) return AsCurrency();
      return AsDouble();
    case TFieldType::Float:
    case TFieldType::Double:
      return AsDouble();
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::Timestamp:
      return AsDateTime();
    case TFieldType::BinaryBlob:
      return AsBytes();
    default:
      return AsString();
  }
}

}  // namespace kelmoria::db
