/*
 * Gives each test a private folder tree and points the process environment at it.
 * BeginTestEnvironment stores the new tree's root in g_root, from which the folder getters derive
 * their paths on every call; EndTestEnvironment clears it again. g_root is shared without a lock,
 * so one process can have only one test environment open at a time.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kelmoria::testing {
namespace {
fs::path g_root;

fs::path MakeUniqueDir(const fs::path& base, const std::string& hint) {
  std::random_device rd;
  std::string safe;
  // "Suite/0.Name" becomes "Suite_0_Name", so a slash in a parameterized test's name adds no
  // folder level.
  for (char c : hint) safe += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  if (safe.size() > 60) safe.resize(60);
  for (int i = 0; i < 100; ++i) {
    fs::path p = base / (safe + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
    std::error_code ec;
    // False also when the folder already exists, so a name clash draws a new number instead of
    // sharing a folder.
    if (fs::create_directories(p, ec)) return p;
  }
  throw std::runtime_error("cannot create test folder under " + base.string());
}
}  // namespace

fs::path StartTempDir() {
  static const fs::path start = [] {
    for (const char* name : {"KELMORIA_TEST_TMP", "TMPDIR"})
      if (const char* t = std::getenv(name); t && *t) return fs::path(t);
    return fs::path("/tmp");
  }();
  return start;
}

namespace {
// taken while TMPDIR is still the program's own, before any test sets it
[[maybe_unused]] const fs::path g_startTemp = StartTempDir();
}  // namespace

fs::path TestRoot() { return g_root; }
// With g_root empty this is the relative path "registry".
fs::path RegistryRoot() { return g_root / "registry"; }
fs::path HomeDir() { return g_root / "home"; }
fs::path DocumentsDir() { return HomeDir() / "Documents"; }
fs::path TempDir() { return g_root / "tmp"; }

fs::path SourceDir() {
  const char* s = std::getenv("KELMORIA_SOURCE_DIR");
  return s ? fs::path(s) : fs::current_path();
}

void WriteFile(const fs::path& path, const std::string& content) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as "", without an exception.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BeginTestEnvironment(const std::string& testName) {
  static const fs::path base = StartTempDir() / "kelmoria-tests";
  fs::create_directories(base);
  g_root = MakeUniqueDir(base, testName);
  fs::create_directories(RegistryRoot());
  fs::create_directories(HomeDir());
  fs::create_directories(TempDir());
  ::setenv("KELMORIA_REGISTRY_ROOT", RegistryRoot().c_str(), 1);
  ::setenv("HOME", HomeDir().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (HomeDir() / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (HomeDir() / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (HomeDir() / ".cache").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (HomeDir() / ".local/state").c_str(), 1);
  ::setenv("TMPDIR", TempDir().c_str(), 1);
}

void EndTestEnvironment() {
  if (g_root.empty()) return;
  if (!std::getenv("KELMORIA_KEEP_TEST_FILES")) {
    // The error code keeps a failed removal from throwing.
    std::error_code ec;
    fs::remove_all(g_root, ec);
  }
  // Cleared even when the files are kept, so a second call returns early.
  g_root.clear();
}

}  // namespace kelmoria::testing
