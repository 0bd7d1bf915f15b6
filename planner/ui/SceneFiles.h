#pragma once
// The planner's files: scene files (".qvv") and block files (".qvvb") hold
// exactly the bytes of a scene or block stream; "Öffnen" also takes the
// planning inside an order export file (".qvos") and an older text scene
// (".qvo"). Every failure raises Tqvo_exception with a German message that
// names the file; the scene and its settings then stay as they were.

#include <string>
#include <vector>

#include "SceneDocuments.h"

namespace kelmoria {

class TGLSceneManager;

// Written beside the file first, so a failed save leaves the old one whole.
void SaveSceneFile(TGLSceneManager& Manager, const TSceneSettings& Settings, const std::string& FileName,
                   bool SaveTextures = false, const TDocumentProgress& OnProgress = {});
// By the extension, in any letter case: ".qvv", ".qvos" or ".qvo". False
// when the older text scene's reader refused the file after its own message.
bool LoadSceneFile(TGLSceneManager& Manager, TSceneSettings& Settings, const std::string& FileName,
                   const TDocumentProgress& OnProgress = {});
// True for the extensions LoadSceneFile reads as a scene document (not an
// older text scene), whose name a later "Speichern" may reuse.
bool IsSceneDocumentFile(const std::string& FileName);

// At start: what saves killed in an earlier run left behind, in the
// folders of the recent files and the block folders of the settings
// object. Returns how many temporaries were removed.
int RemoveStaleSaveTemporaries();
// What a start does for the files: the above, and the standard doors and
// windows made when the library lacks them (a fresh installation).
void PrepareFilesAtStart();

void SaveBlockFile(TGLSceneManager& Manager, const std::string& FileName, bool SaveTextures, const std::vector<int>& IDs,
                   const TDocumentProgress& OnProgress = {});
// ".qvb" is an older text block, anything else a block document.
void LoadBlockFile(TGLSceneManager& Manager, const std::string& FileName, std::vector<int>& OldIDs,
                   std::vector<int>& NewIDs, bool Interactive, const TDocumentProgress& OnProgress = {});

}  // namespace kelmoria
