/*
 * Opens and saves plannings and blocks as files, with the reader chosen by the extension.
 * Documents are read wholly into memory and then handed to the scene or block reader, while saving
 * passes a writing callback to WriteFileReplacing. Errors from the disk and refusals by the stream
 * readers come out as one exception type with a message that names the file. A separate start
 * routine clears left-over temporaries and sets up the standard wall elements.
 */
#include "SceneFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "FileReplace.h"
#include "GLSceneManager.h"
#include "SalesExportPlanning.h"
#include "StandardWallElements.h"
#include "Streams.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "qvoException.h"

namespace kelmoria {

namespace {

// The last extension with its dot, in lower case: "Plan.QVV" gives ".qvv", "a.qvv.bak" gives
// ".bak", a name without a dot an empty string.
std::string Extension(const std::string& FileName) {
  std::string e = std::filesystem::path(FileName).extension().string();
  // The lambda takes unsigned char because tolower is undefined for negative values, which letters
  // such as umlauts can have as plain char.
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e;
}

[[noreturn]] void Unreadable(const std::string& FileName, const std::string& Detail) {
  throw Tqvo_exception(_("Die Datei ist keine lesbare Planung: ") + FileName + (Detail.empty() ? "" : "\n" + Detail));
}

// A read that brings fewer bytes than the file's size counts as a failure, like one that throws.
// The file is closed again before the caller passes the data on.
std::unique_ptr<TMemoryStream> ReadWhole(const std::string& FileName, const std::string& Message) {
  auto data = std::make_unique<TMemoryStream>();
  try {
    TFileStream in(FileName, TFileMode::fmOpenRead);
    data->SetSize(static_cast<std::size_t>(in.Size()));
    if (in.Read(data->DataString().data(), data->DataString().size()) != data->DataString().size())
      throw std::runtime_error(FileName);
  } catch (const std::exception&) {
    throw Tqvo_exception(Message + FileName);
  }
  return data;
}

// The old file stays until the new one is wholly on the disk; the message
// names the file and says why it failed.
void WriteReplacing(const std::string& FileName, const std::string& Message, const std::function<void(TStream&)>& Write) {
  // The stream error has its own handler ahead of the general one, since SaveFailureReason can
  // word that type.
  try {
    WriteFileReplacing(FileName, Write);
  } catch (const EStreamError& e) {
    throw Tqvo_exception(Message + FileName + "\n" + SaveFailureReason(e));
  } catch (const std::exception& e) {
    throw Tqvo_exception(Message + FileName + "\n" + e.what());
  }
}

}  // namespace

void SaveSceneFile(TGLSceneManager& Manager, const TSceneSettings& Settings, const std::string& FileName,
                   bool SaveTextures, const TDocumentProgress& OnProgress) {
  WriteReplacing(FileName, _("Die Planung konnte nicht gespeichert werden: "),
                 [&](TStream& out) { SaveSceneStream(Manager, Settings, SaveTextures, out, OnProgress); });
}

int RemoveStaleSaveTemporaries() {
  if (!qvoConfig) return 0;
  // A set, so a folder shared by several recent files is searched once. A recent file without a
  // folder part gives an empty string, which the loop below skips.
  std::set<std::string> folders{qvoConfig->TempBlockDir(), qvoConfig->BlockPfad()};
  std::vector<std::string> recent;
  qvoConfig->GetRecentFiles(recent);
  for (const std::string& f : recent) folders.insert(std::filesystem::path(f).parent_path().string());
  int removed = 0;
  for (const std::string& folder : folders)
    if (!folder.empty()) removed += RemoveStaleTemporaries(folder);
  return removed;
}

void PrepareFilesAtStart() {
  RemoveStaleSaveTemporaries();
  // A library that cannot be written shows later, when a door is placed.
  std::string error;
  EnsureStandardWallElements(error);
}

// An order export file answers false although LoadSceneFile opens it, so a save does not take over
// its name.
bool IsSceneDocumentFile(const std::string& FileName) { return Extension(FileName) == ".qvv"; }

bool LoadSceneFile(TGLSceneManager& Manager, TSceneSettings& Settings, const std::string& FileName,
                   const TDocumentProgress& OnProgress) {
  const std::string ext = Extension(FileName);
  // The older reader opens the file by name and its answer is passed on, the one way to get false
  // here. Settings and OnProgress play no part in it.
  if (ext == ".qvo") return Manager.LoadLegacyScene(FileName);
  if (ext != ".qvv" && ext != ".qvos") Unreadable(FileName, _("Unbekannte Dateiart."));
  auto data = ReadWhole(FileName, _("Die Datei ist keine lesbare Planung: "));
  if (ext == ".qvos") {
    try {
      // The order file's bytes are replaced by the planning found in them; from here on both kinds
      // take the same way.
      data = ReadSalesExportPlanning(*data);
    } catch (const std::exception& e) {
      Unreadable(FileName, e.what());
    }
    if (!data) Unreadable(FileName, _("Die Auftragsdatei enthält keine Planung."));
  }
  // The reader can refuse by returning false with a message or by throwing; both end in
  // Unreadable.
  std::string message;
  bool loaded = false;
  try {
    loaded = LoadSceneStream(Manager, *data, Settings, message, OnProgress);
  } catch (const Tqvo_exception& e) {
    Unreadable(FileName, e.what());
  }
  if (!loaded) Unreadable(FileName, message);
  return true;
}

void SaveBlockFile(TGLSceneManager& Manager, const std::string& FileName, bool SaveTextures, const std::vector<int>& IDs,
                   const TDocumentProgress& OnProgress) {
  WriteReplacing(FileName, _("Der Block konnte nicht gespeichert werden: "),
                 [&](TStream& out) { SaveToBlockStream(Manager, SaveTextures, &out, IDs, false, OnProgress); });
}

void LoadBlockFile(TGLSceneManager& Manager, const std::string& FileName, std::vector<int>& OldIDs,
                   std::vector<int>& NewIDs, bool Interactive, const TDocumentProgress& OnProgress) {
  const std::string prefix = _("Die Datei ist kein lesbarer Block: ");
  if (Extension(FileName) == ".qvb") {
    // An older text block; its own messages tell why it was refused.
    try {
      Manager.LoadLegacyBlockFile(FileName, nullptr, Interactive, OldIDs, NewIDs);
    } catch (const Tqvo_exception& e) {
      throw Tqvo_exception(prefix + FileName + "\n" + e.what());
    }
    return;
  }
  auto data = ReadWhole(FileName, prefix);
  std::string message;
  bool loaded = false;
  // A thrown refusal is turned into the message and loaded stays false, so one throw below serves
  // both cases.
  try {
    loaded = LoadFromBlockStream(Manager, data.get(), OldIDs, NewIDs, Interactive, message, OnProgress);
  } catch (const Tqvo_exception& e) {
    message = e.what();
  }
  if (!loaded) throw Tqvo_exception(prefix + FileName + "\n" + message);
}

}  // namespace kelmoria
