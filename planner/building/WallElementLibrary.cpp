/*
 * Finds, lists, stores and embeds wall-element files kept in two folders. Lookups go through one
 * name check and try the user folder before the program folder. Loading a document first stores
 * each embedded file under its name, then reads the template back from the library, so a file
 * already there wins over the document's copy. Saving goes the other way and encodes the library
 * files into the document.
 */
#include "WallElementLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "FileReplace.h"
#include "GLWallElement.h"
#include "Streams.h"
#include "XMLValueEncodings.h"
#include "Translation.h"

namespace kelmoria {

namespace fs = std::filesystem;

TWallElementFolders WallElementFolders;

std::string WallElementProgramFolder() {
  if (!WallElementFolders.Program.empty()) return WallElementFolders.Program;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link to the running program, the current directory stands in for the
  // program's folder.
  return ((ec ? fs::current_path(ec) : exe.parent_path()) / "wandelemente").string();
}

std::string WallElementUserFolder() {
  if (!WallElementFolders.User.empty()) return WallElementFolders.User;
  fs::path base;
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask. With no usable HOME either, the
  // files go under the temporary directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "share";
  else base = fs::temp_directory_path();
  return (base / "kelmoria" / "wandelemente").string();
}

bool IsSafeWallElementName(const std::string& Name) {
  static const std::string ext = ".qvvw";
  // The name needs at least one character before the extension: ".qvvw" has 5 bytes and is
  // refused, "a.qvvw" has 6 and passes.
  if (Name.size() <= ext.size() || Name.size() > 255) return false;
  if (Name.compare(Name.size() - ext.size(), ext.size(), ext) != 0) return false;
  if (Name.front() == '.' || Name.front() == ' ') return false;
  return std::none_of(Name.begin(), Name.end(), [](char c) {
    // Compared as unsigned, bytes from 0x80 up do not count as control characters, so UTF-8 names
    // pass.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':';
  });
}

namespace {

bool IsPlainFile(const fs::path& p) {
  // With the error code, a missing or unreachable path gives false instead of an exception.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string FindWallElementFile(const std::string& Name) {
  if (!IsSafeWallElementName(Name)) return {};
  for (const std::string& folder : {WallElementUserFolder(), WallElementProgramFolder()}) {
    const fs::path p = fs::path(folder) / Name;
    if (IsPlainFile(p)) return p.string();
  }
  return {};
}

std::vector<TWallElementFile> ListWallElementFiles() {
  std::map<std::string, TWallElementFile> byName;
  // The program folder is read first so that a user file of the same name overwrites its entry.
  // The map also puts the result in byte order of the names.
  for (const bool user : {false, true}) {
    std::error_code ec;
    fs::directory_iterator it(user ? WallElementUserFolder() : WallElementProgramFolder(), ec), end;
    // A missing folder sets ec and is skipped; an error while stepping ends the listing of that
    // folder only.
    for (; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!IsSafeWallElementName(name) || !IsPlainFile(it->path())) continue;
      byName[name] = {name, it->path().string(), user};
    }
  }
  std::vector<TWallElementFile> out;
  for (auto& [name, f] : byName) out.push_back(std::move(f));
  return out;
}

bool StoreEmbeddedWallElement(const std::string& Name, const std::string& Bytes, std::string& Error) {
  Error.clear();
  if (!IsSafeWallElementName(Name)) {
    Error = Translate("Ungültiger Name einer Wandelement-Datei; sie wird nicht gespeichert.");
    return false;
  }
  // An existing file of either folder is kept and counts as success; Bytes are then not looked at.
  if (!FindWallElementFile(Name).empty()) return true;
  try {
    // The bytes are parsed by a throwaway element before anything touches the disk, so a file that
    // does not load never enters the user folder.
    TGLWallElement probe(nullptr);
    if (!probe.LoadFromBytes(Bytes)) {
      Error = Translate("Die Datei ist keine Wandelement-Datei; sie wird nicht gespeichert.");
      return false;
    }
  } catch (const std::exception& e) {
    Error = e.what();
    return false;
  }
  const fs::path folder = WallElementUserFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = folder / Name;
  try {
    WriteFileReplacing(target.string(), Bytes);
  } catch (const EStreamError& e) {
    Error = Translate("Die Wandelement-Datei kann nicht gespeichert werden: ") + target.string() + "\n" + SaveFailureReason(e);
    return false;
  }
  return true;
}

// Each entry is handled on its own: a bad one adds a message or falls back to the library, and the
// loop goes on with the next.
void LoadEmbeddedWallElements(pugi::xml_node WallElements, std::vector<std::unique_ptr<TGLWallElement>>& Templates,
                              std::vector<std::string>& Errors) {
  for (auto n : WallElements.children("wallelement")) {
    const std::string name = n.attribute("name").value();
    std::string bytes, error;
    // A damaged copy in the document gives way to the library's file of
    // that name, when there is one.
    const auto fromLibrary = [&] {
      const std::string path = IsSafeWallElementName(name) ? FindWallElementFile(name) : std::string();
      if (path.empty()) return false;
      auto e = std::make_unique<TGLWallElement>(nullptr);
      try {
        if (!e->LoadFromFile(path)) return false;
      } catch (const std::exception&) {
        return false;
      }
      Templates.push_back(std::move(e));
      return true;
    };
    try {
      bytes = XMLStrToStream(n.text().get())->DataString();
    } catch (const std::exception&) {
      if (!fromLibrary()) Errors.push_back(name + ": " + Translate("Die Wandelement-Datei ist beschädigt."));
      continue;
    }
    if (!StoreEmbeddedWallElement(name, bytes, error)) {
      if (!fromLibrary()) Errors.push_back(name + ": " + error);
      continue;
    }
    auto e = std::make_unique<TGLWallElement>(nullptr);
    try {
      // Loaded by name rather than from the decoded bytes, so the template matches what later
      // lookups of this name find.
      if (e->LoadFromFile(FindWallElementFile(name))) Templates.push_back(std::move(e));
    } catch (const std::exception& err) {
      Errors.push_back(name + ": " + err.what());
    }
  }
}

bool SaveEmbeddedWallElements(pugi::xml_node Parent, const std::vector<std::string>& Names, std::string& Error) {
  const auto lower = [](std::string s) {
    // Names differing only in case are one file.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::map<std::string, std::string> byKey;
  // emplace keeps the first spelling: "Door.qvvw" followed by "door.qvvw" leaves one entry, key
  // "door.qvvw" with the name "Door.qvvw". The file is then looked up by that kept spelling, while
  // the lowered key only sorts and removes duplicates.
  for (const auto& n : Names) byKey.emplace(lower(n), n);
  pugi::xml_node list = Parent.append_child("wallelements");
  for (const auto& [key, name] : byKey) {
    const std::string path = FindWallElementFile(name);
    std::ifstream in(path, std::ios::binary);
    // An empty path means the name was refused or is in neither folder; a file that exists but
    // cannot be opened ends the same way.
    if (path.empty() || !in) {
      Error = Translate("Die Wandelement-Datei kann nicht geöffnet werden: ") + name;
      return false;
    }
    TMemoryStream bytes(std::string(std::istreambuf_iterator<char>(in), {}));
    pugi::xml_node e = list.append_child("wallelement");
    e.append_attribute("name") = name.c_str();
    e.text().set(StreamToXMLStr(bytes).c_str());
  }
  return true;
}

}  // namespace kelmoria
