#pragma once
// Scene and block documents as compressed streams: the root "XML" with its
// type and version, the settings block "voreinstellungen" of a scene, and
// the scene manager's sections. A scene file (".qvv") and a block file
// (".qvvb") hold exactly the bytes of such a stream.
//
// Reading never changes anything before the whole document has been
// expanded, parsed and checked: required settings are converted first,
// the sections go through the scene manager's all-or-nothing readers, and
// only then are the settings applied. Every failure is a German message.

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BZip2Streams.h"
#include "Streams.h"

namespace kelmoria {

class TGLSceneManager;

inline constexpr const char* kSceneDocumentType = "Kelmoria scene";
inline constexpr const char* kBlockDocumentType = "Kelmoria block";
inline constexpr int kDocumentVersion = 1;

// The largest expanded document read (a tiny compressed file can expand
// to any size); tests lower it.
extern std::int64_t MaxExpandedDocumentBytes;

// The working settings of one planning. The scene-manager fields are
// captured from and applied to the manager; the window's fields (3D
// display state, labels, dimensions, snapping of the interactor) are kept
// here by the window that owns them.
struct TSceneSettings {
  bool UseInch = false;
  bool PrintLandscape = true;
  std::optional<int> Scale;  // 1 : n; absent: the grid stays
  float GridStep = 0.1f;
  bool UseGrid = true;
  bool UseAutoFang = true;
  std::optional<bool> UseMultitexture;  // absent: from the graphics adapter
  int RotAngle = 0;
  std::optional<int> KeyMoveDistance;  // as stored: mm or 1/100 inch
  std::uint32_t FloorColor = 0xFFFFFF;
  std::string FloorMaterial, FloorMaterialPath;
  bool FloorVisible = true;
  std::uint32_t BackColor = 0xFFFFFF;
  bool SkyVisible = false;
  bool ShowWalls = true, ShowGrid = false, ShowGraphicsText = false;
  std::optional<int> GraphicsTextIndex;
  // Absent or not a Boolean: the window keeps its current state.
  std::optional<bool> ShowDimensions;
  // Object defaults by key (colours as Windows colour values); only the
  // groups present in a read block.
  std::map<std::string, std::int64_t> Defaults;
  std::optional<std::string> TextFont;
  std::optional<float> PaperWidth, PaperHeight;
  std::string Printer;  // empty: none installed, nothing written
  std::optional<int> PaperType;
  // Input only: the adapter whose name gives the multitexture default.
  std::string GraphicsCardName;
  // Input only: the folder floor textures are looked up below; empty:
  // the settings object's user folder.
  std::string UserFolder;
};

// The multitexture default of a block without "use_multitexture".
bool MultitextureForAdapter(const std::string& GraphicsCardName);

// The scene manager's and the process-wide values (object defaults,
// paper, inch units) into Settings; the window's fields stay as given.
void CaptureSceneSettings(const TGLSceneManager& Manager, TSceneSettings& Settings);
// The reverse, in the order the settings block is read.
void ApplySceneSettings(TGLSceneManager& Manager, const TSceneSettings& Settings);

void WriteSettingsBlock(pugi::xml_node Root, const TSceneSettings& Settings);
// False when the root has no "voreinstellungen" (Settings untouched).
// A required value that is missing or does not convert raises
// Tqvo_exception naming the key; Settings is then untouched as well.
bool ReadSettingsBlock(pugi::xml_node Root, TSceneSettings& Settings, const std::string& GraphicsCardName = {});

// Progress of compressing ("Komprimierung") or expanding
// ("Dekomprimierung"): 0 first, then round(processed / total * 100) in
// single precision, halves to even, never above 100.
using TDocumentProgress = std::function<void(const std::string& Caption, int Percent)>;
int ProgressPercent(std::int64_t Processed, std::int64_t Total);

// ---- scene streams
// The compressed scene document into Target from its position.
void SaveSceneStream(TGLSceneManager& Manager, const TSceneSettings& Settings, bool SaveTextures, TStream& Target,
                     const TDocumentProgress& OnProgress = {});
// False with Message for an empty source or a document of another type;
// Tqvo_exception for data that is no bzip2, damaged or cut short, text
// that is no XML, a newer format version or an unreadable value. In every
// case the scene and Settings stay as they were. The floor material named
// by the settings is bound once the sections are read.
bool LoadSceneStream(TGLSceneManager& Manager, TStream& Source, TSceneSettings& Settings, std::string& Message,
                     const TDocumentProgress& OnProgress = {});

// ---- block streams
// False when Target is null. IDs empty: what the manager's block writer
// takes then (the open group's members, else the selection); lights never.
bool SaveToBlockStream(TGLSceneManager& Manager, bool SaveTextures, TStream* Target, const std::vector<int>& IDs,
                       bool Interactive, const TDocumentProgress& OnProgress = {});
// False with Message for a null or empty source or a document of another
// type; failures as LoadSceneStream, the scene then unchanged. Interactive
// hands the loaded graphics to the interactor for placing. The source is
// left as it was.
bool LoadFromBlockStream(TGLSceneManager& Manager, TStream* Source, std::vector<int>& OldIDs, std::vector<int>& NewIDs,
                         bool Interactive, std::string& Message, const TDocumentProgress& OnProgress = {});

}  // namespace kelmoria
