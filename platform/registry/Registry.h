#pragma once
// Typed settings store with the shape of the Windows registry: two hives,
// keys addressed by backslash paths, string / 32-bit integer / binary
// values. Each hive is one JSON file under the registry root
// (KELMORIA_REGISTRY_ROOT, else $XDG_CONFIG_HOME/kelmoria5). Key paths and
// value names compare without regard to ASCII case, as the registry does.
//
// Every write is one read-modify-write of the hive file under an exclusive
// file lock, written to a temporary file and renamed over the old one, so a
// crash or a full disk never leaves a torn or empty file and several
// processes may write at once (last writer wins per value).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformRegistrySlots.h"

namespace kelmoria::registry {

enum class THive { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER };
enum class TRegDataType { rdString, rdInteger, rdBinary };
enum class TRegAccess { ReadOnly, ReadWrite };

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Root folder of the store as it applies now (the environment is read at
// every call, so tests can point each test at its own folder).
std::filesystem::path RegistryRoot();
std::filesystem::path HiveFile(THive hive);

// Where the store's messages go and their language: PlatformRegistrySlots().

// A value read with another type than it was stored with. Carries what a
// message to the user needs: the hive file, the key, the value's name and
// the stored value as text.
class ERegistryTypeError : public ERegistryException {
 public:
  ERegistryTypeError(const std::string& message, std::filesystem::path file, std::string key, std::string name,
                     std::string stored)
      : ERegistryException(message),
        File(std::move(file)),
        Key(std::move(key)),
        Name(std::move(name)),
        Stored(std::move(stored)) {}
  std::filesystem::path File;
  std::string Key;     // with a leading backslash
  std::string Name;
  std::string Stored;  // the stored value, written as text
};

// One open key at a time, as the class it stands in for.
class TRegistry {
 public:
  explicit TRegistry(TRegAccess access = TRegAccess::ReadWrite);

  void SetRootKey(THive hive) { hive_ = hive; CloseKey(); }
  THive RootKey() const { return hive_; }
  TRegAccess Access() const { return access_; }

  // Paths with a leading backslash (or any path when no key is open) start
  // at the hive's root; others are relative to the open key.
  bool OpenKey(std::string_view path, bool canCreate);
  bool OpenKeyReadOnly(std::string_view path);
  void CloseKey();
  bool KeyExists(std::string_view path) const;
  bool HasOpenKey() const { return open_; }
  const std::string& CurrentPath() const { return current_; }

  bool ValueExists(std::string_view name) const;
  std::optional<TRegDataType> GetDataType(std::string_view name) const;
  std::vector<std::string> GetValueNames() const;
  std::vector<std::string> GetKeyNames() const;

  // A missing string reads as empty; a missing integer or binary value
  // raises ERegistryException, a value of another type ERegistryTypeError.
  std::string ReadString(std::string_view name) const;
  int32_t ReadInteger(std::string_view name) const;
  bool ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }
  std::vector<uint8_t> ReadBinaryData(std::string_view name) const;
  // 8-byte binary value holding a double (dates are stored this way).
  double ReadFloat(std::string_view name) const;

  // Writes raise ERegistryException on failure (read-only access, no open
  // key, file not writable, a name or text that is not valid UTF-8).
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, int32_t value);
  void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteBinaryData(std::string_view name, const std::vector<uint8_t>& data);
  void WriteFloat(std::string_view name, double value);

  bool DeleteValue(std::string_view name);
  bool DeleteKey(std::string_view path);

 private:
  std::string Resolve(std::string_view path) const;
  void RequireWritableKey() const;

  TRegAccess access_;
  THive hive_ = THive::HKEY_CURRENT_USER;
  bool open_ = false;
  std::string current_;  // normalised path of the open key, "" = root
};

}  // namespace kelmoria::registry
