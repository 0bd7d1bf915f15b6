/*
 * Gives a client's module its database access: settings come from the registry, a manufacturer id
 * becomes a checked file path, and the path selects a connection pool shared across the process.
 * RunFrame turns exceptions into failed results; inside it WithManufacturer takes a connection,
 * OpenQuery runs statements on it, and giving it back closes their cursors but keeps them
 * prepared. The pool map has one process-wide lock and each pool its own, nested only in that
 * order. The version, path and short-name caches belong to one module instance and take no lock.
 */
#include "Web_OCD.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "BZip2Streams.h"
#include "Streams.h"
#include "TextCodec.h"
#include "ValueCombination.h"
#include "Translation.h"

namespace kelmoria::katalia {

namespace fs = std::filesystem;
using registry::THive;

namespace {

// The pools by login and path. A pool that no module refers to is kept a
// while, so clients that come and go do not open the database each time.
struct TPoolEntry {
  // Finds the pool while a module still holds it, even when Kept is empty; Kept is the extra
  // reference that lets it outlive its last module.
  std::weak_ptr<TOcdDatabase> Pool;
  std::shared_ptr<TOcdDatabase> Kept;
};
// Guards both g_pools and g_keepUnused.
std::mutex g_poolsLock;
std::map<std::string, TPoolEntry> g_pools;
std::chrono::seconds g_keepUnused{300};
constexpr std::size_t kMaxUnusedPools = 64;

// A file that cannot be opened gives an empty string. The carriage return of Windows line ends is
// removed so that it does not become part of a password.
std::string FirstLineOf(const std::string& file) {
  if (file.empty()) return {};
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Maps one character to one character, so a letter whose other case needs two letters cannot
// expand.
template <class F>
std::string MapCase(const std::string& text, F f) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto c = DecodeUtf8(text, i);
    i += c.length;
    // An invalid byte is copied as it stands, without case mapping, so damaged text passes through
    // instead of raising.
    if (!c.valid) {
      out += static_cast<char>(c.value);
      continue;
    }
    AppendUtf8(out, f(c.value));
  }
  return out;
}

// ASCII is mapped by arithmetic ('A' 65 becomes 97) and does not depend on the locale; towlower
// handles the rest by the C locale in force.
char32_t Lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
}

// A manufacturer id as the catalogue folder names it: one to eight
// characters, nothing that reaches out of the folder.
bool IsPlainManufacturerId(const std::string& id) {
  if (id.empty() || id == "." || id.find("..") != std::string::npos) return false;
  // Counts characters, not bytes: "möbel" is 5 characters in 6 bytes.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < id.size();) {
    auto c = DecodeUtf8(id, i);
    if (!c.valid || c.value < 0x20 || c.value == '/' || c.value == '\\' || c.value == ':' || c.value == 0x7F)
      return false;
    i += c.length;
    ++chars;
  }
  return chars <= 8;
}

}  // namespace

std::string UpperCase(const std::string& text) { return MapCase(text, Upper); }
std::string LowerCase(const std::string& text) { return MapCase(text, Lower); }

TKataliaSettings TKataliaSettings::FromRegistry() {
  TKataliaSettings s;
  s.Server = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBServer");
  std::string user = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBUser");
  if (!user.empty()) s.User = user;
  s.Password = FirstLineOf(TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBPasswordFile"));
  std::string readUser = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBReadUser");
  // A read login replaces user and password together, so its name is never paired with the other
  // login's password.
  if (!readUser.empty()) {
    s.User = readUser;
    s.Password =
        FirstLineOf(TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBReadPasswordFile"));
  }
  return s;
}

TWeb_OCD::TWeb_OCD() : TWeb_OCD(TKataliaSettings::FromRegistry()) {}

// Without a server the files are opened in process, so the calls pass the process's gate. The test
// reads settings_, not the parameter, which has been moved from by then.
TWeb_OCD::TWeb_OCD(TKataliaSettings settings)
    : settings_(std::move(settings)),
      fValueCombinationCache(std::make_unique<TValueCombinationCache>()),
      gate_(settings_.Server.empty() ? &TCallGate::Process() : nullptr) {}

TWeb_OCD::~TWeb_OCD() = default;

std::uint32_t TWeb_OCD::AddRef() { return ++refs_; }

std::uint32_t TWeb_OCD::Release() {
  // The count starts at 1 for the creator. The new value is kept in a local because refs_ no
  // longer exists after the delete.
  std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- path rule ------------------------------------------------------------

std::vector<std::string> TWeb_OCD::InstalledManufacturers() {
  std::vector<std::string> ids;
  std::string folder = config_.DatenPfad();
  if (folder.empty()) return ids;
  std::error_code ec;
  // The error_code forms make a missing "ocd" folder end the loop at once and give an empty list
  // instead of an exception.
  for (fs::directory_iterator it(fs::path(folder) / "ocd", ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    // The length test rejects a file named just ".fdb". The ending is compared exactly, so
    // "abc.FDB" is not listed.
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".fdb") != 0) continue;
    std::string id = name.substr(0, name.size() - 4);
    // the path rule lower-cases the id, so only lower-case names open
    if (IsPlainManufacturerId(id) && LowerCase(id) == id) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string TWeb_OCD::DatabasePath(const std::string& manufacturerId) {
  // With the data folder "/data", the id "ABC" gives "/data/ocd/abc.fdb". Lower-casing first also
  // lets every spelling of the id share one entry in paths_.
  std::string id = LowerCase(manufacturerId);
  for (const auto& [known, path] : paths_)
    if (known == id) return path;
  std::string folder = config_.DatenPfad();
  if (!folder.empty() && IsPlainManufacturerId(id)) {
    std::string path = folder + "/ocd/" + id + ".fdb";
    std::error_code ec;
    // Only a path that was found is remembered; a missing database is looked for again on the next
    // call, so one installed later is picked up by a running module.
    if (fs::is_regular_file(path, ec)) {
      paths_.emplace_back(id, path);
      return path;
    }
  }
  std::string shown = manufacturerId.substr(0, 40);
  throw std::runtime_error(_("Der Hersteller ist nicht installiert: ") + "\"" + shown + "\"");
}

// ---- connection pools -------------------------------------------------------

std::shared_ptr<TOcdDatabase> TOcdDatabase::Shared(const TKataliaSettings& settings, const std::string& path) {
  db::TConnectParams p;
  p.Database = settings.Server.empty() ? path : settings.Server + ":" + path;
  p.User = settings.User;
  p.Password = settings.Password;
  p.Charset = "UTF8";
  // The login is part of the key, so modules with different logins do not share connections. The
  // newlines keep user "ab" with password "c" apart from user "a" with password "bc".
  std::string key = p.Database + '\n' + p.User + '\n' + p.Password;
  std::vector<std::shared_ptr<TOcdDatabase>> dropped;  // closed outside the lock
  std::shared_ptr<TOcdDatabase> pool;
  {
    std::lock_guard lock(g_poolsLock);
    auto now = std::chrono::steady_clock::now();
    // unused pools past their time go, and beyond a number the oldest
    std::vector<TPoolEntry*> unused;
    for (auto& [k, entry] : g_pools) {
      auto& kept = entry.Kept;
      // A count of 1 means that only the map holds the pool. No new reference can appear
      // meanwhile, because Shared hands them out under this lock.
      if (kept && kept.use_count() == 1) {
        if (now - kept->LastTaken() > g_keepUnused)
          dropped.push_back(std::move(kept));
        else
          unused.push_back(&entry);
      }
    }
    // With 66 unused pools the two with the oldest LastTaken go.
    if (unused.size() > kMaxUnusedPools) {
      std::sort(unused.begin(), unused.end(),
                [](auto* a, auto* b) { return a->Kept->LastTaken() < b->Kept->LastTaken(); });
      for (std::size_t i = 0; i < unused.size() - kMaxUnusedPools; ++i) dropped.push_back(std::move(unused[i]->Kept));
    }
    // A pool just moved to dropped is still alive there, so its entry stays until a later call
    // finds it expired.
    for (auto it = g_pools.begin(); it != g_pools.end();)
      it = it->second.Pool.expired() && !it->second.Kept ? g_pools.erase(it) : std::next(it);
    TPoolEntry& entry = g_pools[key];
    // This also brings back a pool that was put into dropped a moment ago: dropped still owns it,
    // so lock() succeeds and its open connections are used again.
    pool = entry.Pool.lock();
    if (!pool) {
      pool = std::make_shared<TOcdDatabase>(path, std::move(p));
      entry.Pool = pool;
    }
    if (g_keepUnused.count() > 0) entry.Kept = pool;
  }
  // Releasing the last reference destroys the pool and its connections, which may take time; the
  // map's lock is free again by now.
  dropped.clear();
  return pool;
}

void TOcdDatabase::KeepUnused(std::chrono::seconds keep) {
  // Declared before the lock, so it is destroyed after it: the pools close once the map is
  // unlocked.
  std::vector<std::shared_ptr<TOcdDatabase>> dropped;
  std::lock_guard lock(g_poolsLock);
  g_keepUnused = keep;
  if (keep.count() == 0)
    for (auto& [key, entry] : g_pools)
      if (entry.Kept) dropped.push_back(std::move(entry.Kept));
}

std::chrono::steady_clock::time_point TOcdDatabase::LastTaken() const {
  std::lock_guard lock(lock_);
  return lastTaken_;
}

TOcdConnection& TOcdDatabase::Take() {
  TOcdConnection* c = nullptr;
  {
    std::lock_guard lock(lock_);
    for (auto& k : connections_) {
      if (k->InUse == 0) {
        c = k.get();
        break;
      }
    }
    if (!c) {
      // Connections are held by pointer, so the references given to callers stay valid when the
      // vector grows.
      auto made = std::make_unique<TOcdConnection>();
      made->Database = path_;
      made->Pool = this;
      made->Attachment.SetParams(params_);
      // the server only reads: read committed, record versions, no wait
      made->Transaction.SetDatabase(&made->Attachment);
      made->Transaction.SetParams({db::TIsolation::ReadCommitted, false, 0, true});
      c = made.get();
      connections_.push_back(std::move(made));  // kept, unopened and free, when opening fails
    }
    // Marked while the lock is still held, so no other thread can pick the same connection during
    // the slow open below.
    c->InUse = 1;
    lastTaken_ = std::chrono::steady_clock::now();
  }
  // opened outside the lock: the connection is this caller's alone now
  try {
    if (!c->Attachment.Connected()) c->Attachment.Connect();
    if (!c->Transaction.Active()) c->Transaction.Start();
  } catch (...) {
    // Frees the connection again, or it would count as in use for good. A later Take retries the
    // step that failed: if only the transaction did not start, the attachment is kept.
    std::lock_guard lock(lock_);
    c->InUse = 0;
    throw;
  }
  return *c;
}

void TOcdDatabase::Give(TOcdConnection& connection) noexcept {
  // The cursors are closed before the connection is marked free, because another thread may take
  // it right after that. The statements themselves stay in Prepared.
  while (!connection.Queries.empty()) {
    connection.Queries.back()->Close();
    connection.Queries.pop_back();
  }
  std::lock_guard lock(lock_);
  connection.InUse = 0;
}

std::size_t TOcdDatabase::Count() const {
  std::lock_guard lock(lock_);
  return connections_.size();
}

std::size_t TOcdDatabase::FreeCount() const {
  std::lock_guard lock(lock_);
  return static_cast<std::size_t>(
      std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->InUse == 0; }));
}

const TOcdConnection* TOcdDatabase::At(std::size_t i) const {
  std::lock_guard lock(lock_);
  return i < connections_.size() ? connections_[i].get() : nullptr;
}

// Comparing the path is enough here, as one module has one set of settings. The reference in
// databases_ keeps the pool alive, and with it the Pool pointer that Release follows.
TOcdConnection& TWeb_OCD::Acquire(const std::string& path) {
  std::shared_ptr<TOcdDatabase> pool;
  for (const auto& d : databases_)
    if (d->Path() == path) pool = d;
  if (!pool) {
    pool = TOcdDatabase::Shared(settings_, path);
    databases_.push_back(pool);
  }
  return pool->Take();
}

void TWeb_OCD::Release(TOcdConnection& connection) noexcept { connection.Pool->Give(connection); }

std::size_t TWeb_OCD::ConnectionCount() const {
  std::size_t n = 0;
  for (const auto& d : databases_) n += d->Count();
  return n;
}

std::size_t TWeb_OCD::FreeConnectionCount() const {
  std::size_t n = 0;
  for (const auto& d : databases_) n += d->FreeCount();
  return n;
}

// Numbers the connections across the pools: with pools of 2 and 3, index 3 becomes index 1 of the
// second pool.
const TOcdConnection* TWeb_OCD::ConnectionAt(std::size_t i) const {
  for (const auto& d : databases_) {
    std::size_t n = d->Count();
    if (i < n) return d->At(i);
    i -= n;
  }
  return nullptr;
}

db::TStatement& TWeb_OCD::OpenQuery(TOcdConnection& connection, const std::string& sql,
                                    const std::vector<db::TValue>& params) {
  db::TStatement* q = nullptr;
  // A prepared statement is reused only when the current request does not have it open. Nested
  // loops over the same SQL thus get two statements, and the inner one does not disturb the outer
  // cursor.
  for (auto& p : connection.Prepared) {
    if (p->SQL() == sql &&
        std::find(connection.Queries.begin(), connection.Queries.end(), p.get()) == connection.Queries.end()) {
      q = p.get();
      break;
    }
  }
  if (!q) {
    connection.Prepared.push_back(std::make_unique<db::TStatement>(&connection.Transaction, sql));
    q = connection.Prepared.back().get();
  }
  // Entered before Execute, so that Give also closes the statement when binding or executing
  // raises.
  connection.Queries.push_back(q);
  for (std::size_t i = 0; i < params.size(); ++i) q->Param(i).SetValue(params[i]);
  q->Execute();
  return *q;
}

// The statement stays in Prepared, so the next OpenQuery with the same SQL finds it free. Its rows
// must not be read after this call.
void TWeb_OCD::DoneQuery(TOcdConnection& connection, db::TStatement& query) noexcept {
  query.Close();
  auto it = std::find(connection.Queries.begin(), connection.Queries.end(), &query);
  if (it != connection.Queries.end()) connection.Queries.erase(it);
}

void TWeb_OCD::WithManufacturer(const std::string& manufacturerId, const std::function<void(TOcdConnection&)>& f) {
  // Stands outside the try: when taking a connection raises, there is none to give back.
  TOcdConnection& c = Acquire(DatabasePath(manufacturerId));
  try {
    f(c);
  } catch (...) {
    Release(c);
    throw;
  }
  Release(c);
}

int TWeb_OCD::DatabaseVersion(TOcdConnection& connection) {
  for (const auto& r : FDBVersionenCache)
    if (r.Database == connection.Database) return r.DBVersionqvo;
  db::TStatement& q = OpenQuery(connection, "select DBVERSION_QVO from VERSION");
  // A VERSION table without rows counts as version 0, and that answer is cached for this module as
  // well.
  std::int32_t v = q.Fetch() ? q.Field("DBVERSION_QVO").AsInt32() : 0;
  FDBVersionenCache.push_back({connection.Database, v});
  return v;
}

// ---- short names ----------------------------------------------------------

void TWeb_OCD::RecordShortName(const std::string& id, const std::string& shortName, bool placeholder) {
  std::string uid = UpperCase(id), ushort = UpperCase(shortName);
  for (auto& r : FManuIDManuShortCache) {
    if (r.ManuID != uid) continue;
    // After the placeholder "ABC" for id "abc", a real name "xy" makes the record ABC/XY; a later
    // "zz" changes nothing.
    if (r.Placeholder && !placeholder) r = {uid, ushort, false};
    return;
  }
  FManuIDManuShortCache.push_back({uid, ushort, placeholder});
}

// Ignores case and returns the upper-cased id of the first match, or an empty string when the name
// is unknown.
std::string TWeb_OCD::FindShortName(const std::string& shortName) const {
  std::string ushort = UpperCase(shortName);
  for (const auto& r : FManuIDManuShortCache)
    if (r.ManuShort == ushort) return r.ManuID;
  return {};
}

std::string TWeb_OCD::ResolveShortName(const std::string& shortName) {
  std::string id = FindShortName(shortName);
  // On a miss the manufacturer list is run once for the short names it may record; its text and
  // result are discarded. The second search decides, so the id can still come back empty.
  if (id.empty()) {
    std::string ignored;
    (void)ocdGetManufacturerDB15(ignored);
    id = FindShortName(shortName);
  }
  return id;
}

// ---- helpers ----------------------------------------------------------------

TOcdResult RunFrame(const std::function<void()>& body) {
  try {
    body();
    return {};
  } catch (const std::exception& e) {
    return TOcdResult::Failed(e.what());
  } catch (...) {
    return TOcdResult::Failed(_("Unbekannter Fehler im Katalogserver."));
  }
}

TOcdResult TWeb_OCD::RunFrame(const std::function<void()>& body) {
  // Held until the result has been made, so the body and the handling of its exceptions both run
  // inside the gate.
  TCallGate::TInside inside(gate_);
  // The namespace is needed: a plain RunFrame would name this method again and recurse without
  // end.
  return katalia::RunFrame(body);
}

std::string RowToLine(const db::TStatement& query) {
  std::string line;
  // The fields a"b, empty and 5 give "a""b";;"5"; with a semicolon after the last field too.
  for (std::size_t i = 0; i < const_cast<db::TStatement&>(query).FieldCount(); ++i) {
    std::string text = query.Field(i).AsString();
    if (!text.empty()) {
      line += '"';
      for (char c : text) {
        if (c == '"') line += '"';
        line += c;
      }
      line += '"';
    }
    line += ';';
  }
  return line;
}

std::string DecompressColumn(const db::TBytes& bytes) {
  // An empty column holds no bzip2 stream, so it is answered before the decompressor is called.
  if (bytes.empty()) return {};
  TMemoryStream in(std::string(bytes.begin(), bytes.end()));
  TMemoryStream out;
  BZDecompressStream(&in, &out);
  return Cp1252ToUtf8(out.DataString());
}

}  // namespace kelmoria::katalia
