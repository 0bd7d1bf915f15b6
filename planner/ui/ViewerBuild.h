#pragma once
// The planner window as the stand-alone viewer: every command that edits,
// saves, imports or exports is hidden and disabled, and the start scene
// comes from the viewer package the program file carries.

#include <QString>

namespace kelmoria {

class TForm_Main;

void ApplyViewerRestrictions(TForm_Main& Window);
// The package appended to ProgramFile, else "defaults.qvv" of the user
// folder, else the one beside the program, else the empty scene.
void OpenViewerStartScene(TForm_Main& Window, const QString& ProgramFile);

}  // namespace kelmoria
