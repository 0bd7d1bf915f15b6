#pragma once
// Per-test private folders. The test main installs a listener that gives
// every test a fresh root; tests reach the folders through these calls.

#include <filesystem>
#include <string>

namespace kelmoria::testing {

// Root of the current test's private tree (empty outside a test).
std::filesystem::path TestRoot();
// Private registry root (KELMORIA_REGISTRY_ROOT), home, documents and temp.
std::filesystem::path RegistryRoot();
std::filesystem::path HomeDir();
std::filesystem::path DocumentsDir();
std::filesystem::path TempDir();

// The temporary folder the test program was started with, for what
// outlives a single test (inside a test TMPDIR is TempDir()):
// KELMORIA_TEST_TMP, else TMPDIR, else "/tmp".
std::filesystem::path StartTempDir();

// Folder of the source tree (for test data), from KELMORIA_SOURCE_DIR.
std::filesystem::path SourceDir();

// Writes a small file, creating parents.
void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);

// Sets up the environment for one test; called by the test main's listener.
void BeginTestEnvironment(const std::string& testName);
void EndTestEnvironment();

}  // namespace kelmoria::testing
