/*
 * Keeps registry-like settings in one JSON file per hive and gives them out through TRegistry.
 * Reads take an immutable tree from Snapshot, which parses the file again only when its signature
 * has changed. Writes go through Mutate, which re-reads the file under a lock, applies a callback
 * to a private tree and replaces the file by rename. g_mutex guards the cached state per file,
 * while a separate lock file keeps writing processes apart. A key must be open before values are
 * read or written.
 */
#include "Registry.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <csignal>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace kelmoria::registry {
namespace {

constexpr const char* kFormat = "kelmoria5-registry";

// Only the member that belongs to type carries data. The name keeps its spelling because the map
// holding the value is keyed by the lower-case form.
struct TValue {
  std::string name;
  TRegDataType type = TRegDataType::rdString;
  std::string s;
  int32_t i = 0;
  std::vector<uint8_t> b;
};

struct TKey {
  std::string path;                       // as first written
  std::map<std::string, TValue> values;   // by lower-case name
};

struct TTree {
  std::map<std::string, TKey> keys;       // by lower-case path
};

// Tells one state of a file from another. The default size of -1 matches no real file, so an empty
// signature cannot be taken for a loaded one.
struct TSignature {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  int64_t mtimeNs = 0;
  bool operator==(const TSignature&) const = default;
};

// What this process knows of one hive file. The tree is replaced as a whole and not edited,
// because readers may still hold the previous one; loaded says whether sig and tree may be used
// together.
struct THiveState {
  bool loaded = false;
  TSignature sig;
  std::shared_ptr<const TTree> tree = std::make_shared<TTree>();
  std::optional<TSignature> reportedProblem;
};

// Not recursive: code that runs under it, such as a Mutate callback or the problem handler, must
// not call back into the store, or the thread blocks itself.
std::mutex g_mutex;
std::map<std::string, THiveState> g_states;  // by file path

// The translated template with %1, %2 ... replaced by the arguments.
std::string T(std::string_view text, std::initializer_list<std::string> args = {}) {
  // Looked up at each call, so a translator installed later applies from the next message on. Only
  // the first occurrence of each mark is replaced.
  const TTranslator& translator = PlatformRegistrySlots().Translator;
  std::string out = translator ? translator(text) : std::string(text);
  size_t n = 0;
  for (const std::string& a : args) {
    const std::string mark = "%" + std::to_string(++n);
    if (auto pos = out.find(mark); pos != std::string::npos) out.replace(pos, mark.size(), a);
  }
  return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    // Checked before the continuation bytes are read, so a sequence cut off at the end is refused
    // and not read past the view.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
      // 0x20AC.
      cp = (cp << 6) | (d & 0x3F);
    }
    // The lead byte alone does not settle validity: C0 80 decodes to 0 in two bytes and is
    // overlong, ED A0 80 gives the surrogate D800, and F5 to F7 lead to values above the limit.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Callers pass UTF-8; anything else would be changed on its way to disk.
void RequireUtf8(std::string_view text, std::string_view name) {
  // The name goes into the message only if it is valid itself; otherwise a question mark stands
  // in, so the error text stays UTF-8.
  if (!IsValidUtf8(text))
    throw ERegistryException(T("Der Text für '%1' ist kein gültiges UTF-8 und wird nicht gespeichert.",
                               {IsValidUtf8(name) ? std::string(name) : std::string("?")}));
}

// Folds ASCII letters only and leaves other bytes alone, so "Ä" and "ä" remain different names.
// The length does not change, which GetKeyNames needs when it cuts the original path by the length
// of a lower-case prefix.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string Normalize(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(i, j - i));
    }
    i = j + 1;
  }
  return out;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Logs at each call but calls the handler once per signature: ten reads of the same damaged file
// give ten log lines and one message. Without a signature the handler is called each time. The
// caller must hold g_mutex, as st belongs to g_states.
void Report(THiveState& st, const std::optional<TSignature>& sig, const std::string& message) {
  spdlog::error("{}", message);
  if (st.reportedProblem && sig && *st.reportedProblem == *sig) return;
  st.reportedProblem = sig ? sig : TSignature{};
  if (const TProblemHandler& handler = PlatformRegistrySlots().ProblemHandler) handler(message);
}

std::string ToHex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// Accepts both cases of hex digits, two per byte: "fF" gives 15 * 16 + 15 = 255. On a bad digit,
// out holds the bytes decoded so far, so callers must drop it when the result is false.
bool FromHex(const std::string& s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  out.reserve(s.size() / 2);
  for (size_t i = 0; i < s.size(); i += 2) {
    int h = nib(s[i]), l = nib(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out.push_back(static_cast<uint8_t>(h * 16 + l));
  }
  return true;
}

// Throws std::runtime_error with the reason when the text is not a store.
TTree Parse(const std::string& text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    throw std::runtime_error(T("ungültiger Aufbau bei Zeichen %1", {std::to_string(e.byte)}));
  }
  if (!doc.is_object() || doc.value("format", std::string()) != kFormat)
    throw std::runtime_error(T("unbekanntes Format"));
  TTree tree;
  if (!doc.contains("keys") || !doc["keys"].is_object()) throw std::runtime_error(T("\"keys\" ist kein Objekt"));
  const json& keys = doc["keys"];
  for (auto& [path, vals] : keys.items()) {
    if (!vals.is_object()) throw std::runtime_error(T("Schlüssel \"%1\" ist kein Objekt", {path}));
    std::string norm = Normalize(path);
    // Paths that differ only in case or in extra backslashes share one entry. The spelling read
    // last stays, and a value present in both is taken from the later one.
    TKey& key = tree.keys[Lower(norm)];
    key.path = norm;
    for (auto& [name, v] : vals.items()) {
      // A value is an object with exactly one member, whose name gives the type, such as
      // {"integer": 5}.
      if (!v.is_object() || v.size() != 1)
        throw std::runtime_error(T("Wert \"%1\" in \"%2\" ist ungültig", {name, path}));
      TValue val;
      val.name = name;
      if (v.contains("string") && v["string"].is_string()) {
        val.type = TRegDataType::rdString;
        val.s = v["string"].get<std::string>();
      } else if (v.contains("integer") && v["integer"].is_number_integer()) {
        int64_t n = v["integer"].get<int64_t>();
        // Accepts signed and unsigned 32-bit notation. The cast keeps the bit pattern, so
        // 4294967295 is read as -1 and written back as -1 by Serialize.
        if (n < INT32_MIN || n > UINT32_MAX)
          throw std::runtime_error(T("Wert \"%1\" außerhalb des Bereichs", {name}));
        val.type = TRegDataType::rdInteger;
        val.i = static_cast<int32_t>(static_cast<uint32_t>(n));
      } else if (v.contains("binary") && v["binary"].is_string()) {
        val.type = TRegDataType::rdBinary;
        if (!FromHex(v["binary"].get<std::string>(), val.b))
          throw std::runtime_error(T("Wert \"%1\" ist kein gültiger Binärwert", {name}));
      } else {
        throw std::runtime_error(T("Wert \"%1\" in \"%2\" hat keinen bekannten Typ", {name, path}));
      }
      key.values[Lower(name)] = std::move(val);
    }
  }
  return tree;
}

// Writes the original spellings, not the lower-case map keys, in the form Parse expects. A new
// data type needs a case here as well as in Parse and StoredText.
std::string Serialize(const TTree& tree) {
  json keys = json::object();
  for (const auto& [lp, key] : tree.keys) {
    json vals = json::object();
    for (const auto& [ln, v] : key.values) {
      switch (v.type) {
        case TRegDataType::rdString: vals[v.name] = {{"string", v.s}}; break;
        case TRegDataType::rdInteger: vals[v.name] = {{"integer", v.i}}; break;
        case TRegDataType::rdBinary: vals[v.name] = {{"binary", ToHex(v.b)}}; break;
      }
    }
    keys[key.path] = std::move(vals);
  }
  json doc = {{"format", kFormat}, {"version", 1}, {"keys", std::move(keys)}};
  // every text was checked at its write, so strict dumping cannot fail
  return doc.dump(1, '\t', false, json::error_handler_t::strict) + "\n";
}

// Missing and Unreadable are kept apart because Mutate may start a new file in the first case but
// must not replace the existing one in the second.
enum class TReadResult { Missing, Ok, Unreadable };

TReadResult ReadFileState(const fs::path& file, TSignature& sig, std::string& text, std::string& reason) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only an absent file counts as missing. Other errors, such as a denied permission, mean that
    // settings may exist.
    if (errno == ENOENT) return TReadResult::Missing;
    reason = ErrnoText(errno);
    return TReadResult::Unreadable;
  }
  struct stat sb {};
  // Asks the open descriptor and not the path, so the signature belongs to the file being read
  // even if a writer renames a new one into place meanwhile.
  if (::fstat(fd, &sb) != 0) {
    reason = ErrnoText(errno);
    ::close(fd);
    return TReadResult::Unreadable;
  }
  sig = {sb.st_dev, sb.st_ino, sb.st_size, int64_t(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec};
  text.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before any data came; the same read is simply repeated.
      if (errno == EINTR) continue;
      reason = ErrnoText(errno);
      ::close(fd);
      return TReadResult::Unreadable;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return TReadResult::Ok;
}

std::string CorruptMessage(const fs::path& file, const std::string& reason) {
  return T("Die Einstellungsdatei \"%1\" ist beschädigt und kann nicht gelesen werden (%2). Es werden die "
           "Standardwerte verwendet.",
           {file.string(), reason});
}

std::string UnreadableMessage(const fs::path& file, const std::string& reason) {
  return T("Die Einstellungsdatei \"%1\" kann nicht gelesen werden (%2). Es werden die Standardwerte verwendet.",
           {file.string(), reason});
}

// The value names a damaged file still shows ("NAME": {"string": ...), so
// the user learns which settings have to be entered again.
std::vector<std::string> SalvageValueNames(const std::string& text) {
  // Matches a quoted name followed by an object that opens with a type word: "Port": {"integer"
  // yields Port. Key paths normally do not match, since a value name follows their brace. Escapes
  // within a name are left as they stand in the file.
  static const std::regex value(R"re("((?:[^"\\]|\\.)*)"\s*:\s*\{\s*"(?:string|integer|binary)")re");
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), value); it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1].str();
    // Damage can hit the names too, so those with broken UTF-8 are left out. A name found under
    // several keys is listed once, in file order.
    if (IsValidUtf8(name) && seen.insert(name).second) names.push_back(name);
  }
  return names;
}

std::string LostMessage(const std::vector<std::string>& names) {
  if (names.empty())
    return T("Welche Einstellungen verloren sind, lässt sich der Datei nicht mehr entnehmen; fehlende Einstellungen "
             "erhalten ihre Standardwerte.");
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  return T("Diese Einstellungen sind verloren und erhalten ihre Standardwerte, bis sie neu eingetragen werden: %1",
           {list});
}

// Current tree of the hive for reading; never throws.
std::shared_ptr<const TTree> Snapshot(THive hive) {
  fs::path file = HiveFile(hive);
  std::lock_guard lock(g_mutex);
  // Created empty on first use. The entry is found by path, so a changed root directory gets a
  // state of its own.
  THiveState& st = g_states[file.string()];
  TSignature sig;
  std::string text, reason;
  // The file is read on each call and the signature only saves the parsing. No file lock is
  // needed: writers replace the file by rename, so a reader gets the whole old or the whole new
  // content.
  switch (ReadFileState(file, sig, text, reason)) {
    case TReadResult::Missing:
      st.loaded = true;
      st.sig = {};
      // A fresh tree instead of a cleared one, because earlier callers may still be reading the
      // old tree.
      st.tree = std::make_shared<TTree>();
      return st.tree;
    case TReadResult::Unreadable:
      // Reported once until the file can be read again.
      Report(st, TSignature{0, 0, -2, 0}, UnreadableMessage(file, reason));
      return std::make_shared<TTree>();
    case TReadResult::Ok:
      break;
  }
  if (st.loaded && st.sig == sig) return st.tree;
  try {
    st.tree = std::make_shared<TTree>(Parse(text));
    st.sig = sig;
    st.loaded = true;
    // With the file readable again, a later damage is reported anew.
    st.reportedProblem.reset();
  } catch (const std::exception& e) {
    // Forces the next call to parse again. The caller gets an empty tree, so its lookups behave as
    // if nothing were stored, while the damaged file stays in place until a write moves it.
    st.loaded = false;
    Report(st, sig, CorruptMessage(file, e.what()));
    return std::make_shared<TTree>();
  }
  return st.tree;
}

// Exclusive lock between processes, held for the lifetime of the object. It is taken on a file of
// its own because Mutate replaces the hive file: a lock on that would stay with the old inode and
// no longer stop a writer that opens the new one.
class TFileLock {
 public:
  explicit TFileLock(const fs::path& file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error(ErrnoText(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        // Saved first, since close may overwrite errno.
        int e = errno;
        ::close(fd_);
        throw std::runtime_error(ErrnoText(e));
      }
    }
  }
  ~TFileLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  int fd_ = -1;
};

// A single write may take only part of the data, so the loop goes on from the first byte not yet
// written.
void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(ErrnoText(errno));
    }
    done += static_cast<size_t>(n);
  }
}

// Local time as eight digits, a hyphen and six digits, 15 characters in all. Seconds are the
// finest unit, hence the counter in MoveAside.
std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the damaged file aside under a name no kept copy has: a second
// damage within the same second gets a counter instead of overwriting.
fs::path MoveAside(const fs::path& file) {
  const std::string base = file.string() + ".defekt-" + Timestamp();
  for (int n = 1;; ++n) {
    fs::path backup = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    // Unlike rename, link fails with EEXIST when the target exists, so testing and claiming the
    // name are one step. The names tried are the base, then base-2, base-3 and so on.
    if (::link(file.c_str(), backup.c_str()) == 0) {
      if (::unlink(file.c_str()) != 0) throw std::runtime_error(ErrnoText(errno));
      return backup;
    }
    if (errno != EEXIST) throw std::runtime_error(ErrnoText(errno));
  }
}

// Temporary files of writers that were killed mid-write. Only a writer
// holding the lock writes one, so with the lock held every one whose
// process is gone is stale.
void RemoveStaleTemporaries(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  for (auto it = fs::directory_iterator(file.parent_path(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // At most nine digits keep the number below 999999999 + 1, which fits both stol and a 32-bit
    // pid_t.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it does,
    // so its file stays. A file with our own pid is left over too, because g_mutex and the file
    // lock are held and this call has not yet created its own.
    if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

// Applies a change to the hive file. The change returns false when it left
// the tree as it was; then nothing is written.
void Mutate(THive hive, const std::function<bool(TTree&)>& change) {
  fs::path file = HiveFile(hive);
  fs::path dir = file.parent_path();
  // The mutex comes before the file lock, so threads of one process queue here and only one of
  // them waits for other processes.
  std::lock_guard lock(g_mutex);
  THiveState& st = g_states[file.string()];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error(ec.message());
  TFileLock fileLock(fs::path(file.string() + ".lock"));
  RemoveStaleTemporaries(file);

  // Starts from the file and not from st.tree: another process may have written since the last
  // Snapshot, and its changes would be lost. As the tree is local, a failure further down leaves
  // the cached one untouched.
  TTree tree;
  TSignature sig;
  std::string text, reason;
  switch (ReadFileState(file, sig, text, reason)) {
    case TReadResult::Missing:
      break;
    case TReadResult::Unreadable:
      // Writing now would replace settings we could not even look at.
      throw std::runtime_error(reason);
    case TReadResult::Ok:
      try {
        tree = Parse(text);
      } catch (const std::exception& e) {
        // Keep the damaged file for the user instead of overwriting it.
        fs::path backup = MoveAside(file);
        st.reportedProblem.reset();
        // Passing no signature gets the message to the handler even if Snapshot has already
        // reported the same damage, since the backup name and the lost settings are new to the
        // user.
        Report(st, std::nullopt,
               CorruptMessage(file, e.what()) + " " +
                   T("Die beschädigte Datei wurde als \"%1\" gesichert.", {backup.string()}) + " " +
                   LostMessage(SalvageValueNames(text)));
        // The damaged file no longer has the hive's name, so nothing remains marked as reported.
        st.reportedProblem.reset();
        tree = TTree{};
      }
      break;
  }
  if (!change(tree)) return;

  std::string data = Serialize(tree);
  // Placed beside the hive file because rename is atomic only within one file system. The pid
  // suffix is what RemoveStaleTemporaries looks for.
  fs::path tmp = file.string() + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(ErrnoText(errno));
  try {
    WriteAll(fd, data);
    // The data must reach the disk before the rename; otherwise a crash could leave the hive's
    // name pointing to an incomplete file.
    if (::fsync(fd) != 0) throw std::runtime_error(ErrnoText(errno));
    if (::close(fd) != 0) {
      // The descriptor counts as released even when close reports an error, so the handler below
      // must not close it again.
      fd = -1;
      throw std::runtime_error(ErrnoText(errno));
    }
    fd = -1;
    if (::rename(tmp.c_str(), file.c_str()) != 0) throw std::runtime_error(ErrnoText(errno));
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // Makes the rename itself durable. Failure is ignored, as the new file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  struct stat sb {};
  // Takes the signature of the file just written, still under both locks, so the next Snapshot can
  // use this tree without parsing. If stat fails, that call parses the file again.
  if (::stat(file.c_str(), &sb) == 0) {
    st.sig = {sb.st_dev, sb.st_ino, sb.st_size, int64_t(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec};
    st.tree = std::make_shared<TTree>(std::move(tree));
    st.loaded = true;
  } else {
    st.loaded = false;
  }
}

// The root exists even in an empty hive. A key also exists when only something below it is stored:
// A\B implies A. The backslash in the prefix keeps AB from counting as a child of A.
bool KeyExistsIn(const TTree& tree, const std::string& norm) {
  if (norm.empty()) return true;
  std::string lp = Lower(norm);
  if (tree.keys.count(lp)) return true;
  std::string prefix = lp + "\\";
  auto it = tree.keys.lower_bound(prefix);
  return it != tree.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Creates the key and its parents: Software\App adds Software, then Software\App. Entries that
// already have a path keep their spelling, and the empty path adds nothing.
void EnsureKey(TTree& tree, const std::string& norm) {
  std::string partial;
  size_t i = 0;
  while (i <= norm.size() && !norm.empty()) {
    size_t j = norm.find('\\', i);
    if (j == std::string::npos) j = norm.size();
    partial = norm.substr(0, j);
    TKey& k = tree.keys[Lower(partial)];
    if (k.path.empty()) k.path = partial;
    i = j + 1;
  }
}

// The pointer leads into the tree, so the caller must hold the snapshot for as long as it uses the
// result.
const TValue* FindValue(const TTree& tree, const std::string& keyNorm, std::string_view name) {
  auto k = tree.keys.find(Lower(keyNorm));
  if (k == tree.keys.end()) return nullptr;
  auto v = k->second.values.find(Lower(name));
  return v == k->second.values.end() ? nullptr : &v->second;
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string StoredText(const TValue& v) {
  switch (v.type) {
    case TRegDataType::rdString: return v.s;
    case TRegDataType::rdInteger: return std::to_string(v.i);
    case TRegDataType::rdBinary: return ToHex(v.b);
  }
  return {};
}

[[noreturn]] void ThrowWrongType(THive hive, const std::string& key, std::string_view name, const TValue& v) {
  throw ERegistryTypeError(T("Ungültiger Datentyp für %1", {Quoted(name)}), HiveFile(hive), "\\" + key,
                           std::string(name), StoredText(v));
}

}  // namespace

fs::path RegistryRoot() {
  // The first variable that is set and not empty wins. The environment is read at each call, so a
  // change takes effect with the next access.
  if (const char* r = std::getenv("KELMORIA_REGISTRY_ROOT"); r && *r) return fs::path(r);
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / "kelmoria5";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".config" / "kelmoria5";
}

fs::path HiveFile(THive hive) {
  return RegistryRoot() / (hive == THive::HKEY_LOCAL_MACHINE ? "HKLM.json" : "HKCU.json");
}

TRegistry::TRegistry(TRegAccess access) : access_(access) {}

// A leading backslash starts at the root, anything else at the open key. With Software\App open,
// Net gives Software\App\Net, \Net gives Net, and an empty path gives the open key itself.
std::string TRegistry::Resolve(std::string_view path) const {
  if (!path.empty() && path.front() == '\\') return Normalize(path);
  if (!open_ || current_.empty()) return Normalize(path);
  return Normalize(current_ + "\\" + std::string(path));
}

// A failure is logged and returned as false, and the key that was open before stays open.
bool TRegistry::OpenKey(std::string_view path, bool canCreate) {
  std::string norm = Resolve(path);
  if (!KeyExistsIn(*Snapshot(hive_), norm)) {
    if (!canCreate || access_ == TRegAccess::ReadOnly) return false;
    try {
      RequireUtf8(norm, norm);
      Mutate(hive_, [&](TTree& t) {
        // Checked again under the lock, because another thread or process may have created the key
        // since the snapshot; then nothing is written.
        if (KeyExistsIn(t, norm)) return false;
        EnsureKey(t, norm);
        return true;
      });
    } catch (const std::exception& e) {
      spdlog::error("Registrierungsschlüssel \"{}\" kann nicht angelegt werden: {}", norm, e.what());
      return false;
    }
  }
  current_ = norm;
  open_ = true;
  return true;
}

// Differs from OpenKey in that it does not create a missing key. It leaves access_ alone, so that
// member still decides about later writes.
bool TRegistry::OpenKeyReadOnly(std::string_view path) {
  std::string norm = Resolve(path);
  if (!KeyExistsIn(*Snapshot(hive_), norm)) return false;
  current_ = norm;
  open_ = true;
  return true;
}

// Nothing needs saving here, since each write has already gone to disk. Relative paths start at
// the root again.
void TRegistry::CloseKey() {
  open_ = false;
  current_.clear();
}

bool TRegistry::KeyExists(std::string_view path) const { return KeyExistsIn(*Snapshot(hive_), Resolve(path)); }

bool TRegistry::ValueExists(std::string_view name) const {
  // The temporary snapshot lives until the end of the full expression, long enough for the
  // comparison.
  return open_ && FindValue(*Snapshot(hive_), current_, name) != nullptr;
}

std::optional<TRegDataType> TRegistry::GetDataType(std::string_view name) const {
  if (!open_) return std::nullopt;
  auto tree = Snapshot(hive_);
  const TValue* v = FindValue(*tree, current_, name);
  if (!v) return std::nullopt;
  return v->type;
}

// Names come in the order of their lower-case forms but in their stored spelling. A key that
// exists only through its subkeys gives an empty list.
std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  if (!open_) return names;
  auto tree = Snapshot(hive_);
  auto k = tree->keys.find(Lower(current_));
  if (k != tree->keys.end())
    for (const auto& [ln, v] : k->second.values) names.push_back(v.name);
  return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  std::vector<std::string> names;
  if (!open_) return names;
  auto tree = Snapshot(hive_);
  std::string prefix = current_.empty() ? "" : Lower(current_) + "\\";
  std::map<std::string, std::string> found;
  for (auto it = tree->keys.lower_bound(prefix); it != tree->keys.end(); ++it) {
    // The map is sorted, so all entries with the prefix lie together and the first one without it
    // ends the search.
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = it->second.path.substr(prefix.size());
    if (rest.empty()) continue;
    std::string child = rest.substr(0, rest.find('\\'));
    // Deeper entries repeat the child: below Software, both Software\App and Software\App\Net
    // yield App, which is kept once in the spelling met first.
    found.emplace(Lower(child), child);
  }
  for (auto& [l, n] : found) names.push_back(n);
  return names;
}

// A closed key or a missing value gives an empty string, unlike the other readers, which throw.
// ValueExists tells a missing value from an empty one.
std::string TRegistry::ReadString(std::string_view name) const {
  if (!open_) return {};
  auto tree = Snapshot(hive_);
  const TValue* v = FindValue(*tree, current_, name);
  if (!v) return {};
  if (v->type != TRegDataType::rdString) ThrowWrongType(hive_, current_, name, *v);
  return v->s;
}

int32_t TRegistry::ReadInteger(std::string_view name) const {
  auto tree = Snapshot(hive_);
  const TValue* v = open_ ? FindValue(*tree, current_, name) : nullptr;
  if (!v) throw ERegistryException("Fehler beim Lesen der Daten für " + Quoted(name));
  if (v->type != TRegDataType::rdInteger) ThrowWrongType(hive_, current_, name, *v);
  return v->i;
}

std::vector<uint8_t> TRegistry::ReadBinaryData(std::string_view name) const {
  auto tree = Snapshot(hive_);
  const TValue* v = open_ ? FindValue(*tree, current_, name) : nullptr;
  if (!v) throw ERegistryException("Fehler beim Lesen der Daten für " + Quoted(name));
  if (v->type != TRegDataType::rdBinary) ThrowWrongType(hive_, current_, name, *v);
  return v->b;
}

double TRegistry::ReadFloat(std::string_view name) const {
  std::vector<uint8_t> b = ReadBinaryData(name);
  // A float is stored as the raw bytes of a double, so binary data of another length is reported
  // as a wrong type, with its hex text in the exception.
  if (b.size() != sizeof(double)) {
    TValue v;
    v.type = TRegDataType::rdBinary;
    v.b = b;
    ThrowWrongType(hive_, current_, name, v);
  }
  double d;
  std::memcpy(&d, b.data(), sizeof d);
  return d;
}

void TRegistry::RequireWritableKey() const {
  if (access_ == TRegAccess::ReadOnly)
    throw ERegistryException("Der Registrierungsschlüssel ist nur zum Lesen geöffnet");
  if (!open_) throw ERegistryException("Kein Registrierungsschlüssel geöffnet");
}

namespace {
// Replaces a value of the same name whatever its type, and the new spelling of the name wins. The
// text checks come first, so invalid input fails before any directory or file is touched.
void PutValue(THive hive, const std::string& key, std::string_view name, TValue value) {
  value.name = std::string(name);
  RequireUtf8(name, name);
  if (value.type == TRegDataType::rdString) RequireUtf8(value.s, name);
  try {
    Mutate(hive, [&](TTree& t) {
      // The key may have been deleted since it was opened; the write then creates it again.
      EnsureKey(t, key);
      TKey& k = t.keys[Lower(key)];
      // The root has an empty path and EnsureKey adds no entry for it, so the line above creates
      // it.
      if (key.empty()) k.path.clear();
      k.values[Lower(name)] = value;
      return true;
    });
  } catch (const std::exception& e) {
    throw ERegistryException("Fehler beim Speichern der Daten für " + Quoted(name) + ": " + e.what());
  }
}
}  // namespace

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  RequireWritableKey();
  TValue v;
  v.type = TRegDataType::rdString;
  v.s = std::string(value);
  PutValue(hive_, current_, name, std::move(v));
}

void TRegistry::WriteInteger(std::string_view name, int32_t value) {
  RequireWritableKey();
  TValue v;
  v.type = TRegDataType::rdInteger;
  v.i = value;
  PutValue(hive_, current_, name, std::move(v));
}

void TRegistry::WriteBinaryData(std::string_view name, const std::vector<uint8_t>& data) {
  RequireWritableKey();
  TValue v;
  v.type = TRegDataType::rdBinary;
  v.b = data;
  PutValue(hive_, current_, name, std::move(v));
}

// Stores the bytes in the machine's own order; ReadFloat copies them back the same way, so the
// value returns bit for bit.
void TRegistry::WriteFloat(std::string_view name, double value) {
  std::vector<uint8_t> b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  WriteBinaryData(name, b);
}

bool TRegistry::DeleteValue(std::string_view name) {
  RequireWritableKey();
  bool removed = false;
  try {
    Mutate(hive_, [&](TTree& t) {
      auto k = t.keys.find(Lower(current_));
      if (k == t.keys.end()) return false;
      removed = k->second.values.erase(Lower(name)) > 0;
      // False when there was nothing to erase, which lets Mutate skip the write.
      return removed;
    });
  } catch (const std::exception& e) {
    throw ERegistryException("Fehler beim Löschen von " + Quoted(name) + ": " + e.what());
  }
  return removed;
}

// Works without an open key, hence its own access check in place of RequireWritableKey. The root
// is refused. If the open key is deleted, current_ still names it.
bool TRegistry::DeleteKey(std::string_view path) {
  if (access_ == TRegAccess::ReadOnly)
    throw ERegistryException("Der Registrierungsschlüssel ist nur zum Lesen geöffnet");
  std::string norm = Resolve(path);
  if (norm.empty()) return false;
  bool removed = false;
  try {
    Mutate(hive_, [&](TTree& t) {
      std::string lp = Lower(norm), prefix = lp + "\\";
      for (auto it = t.keys.begin(); it != t.keys.end();) {
        // Takes the key and everything below it: deleting App removes App\Net but leaves App2,
        // since the prefix ends in a backslash.
        if (it->first == lp || it->first.compare(0, prefix.size(), prefix) == 0) {
          it = t.keys.erase(it);
          removed = true;
        } else {
          ++it;
        }
      }
      return removed;
    });
  } catch (const std::exception& e) {
    throw ERegistryException("Fehler beim Löschen des Schlüssels " + Quoted(norm) + ": " + e.what());
  }
  return removed;
}

}  // namespace kelmoria::registry
