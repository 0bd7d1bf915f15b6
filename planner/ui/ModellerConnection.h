#pragma once
// The planner's side of the modeller's slots: its material chooser, and
// the graphic's export through the DXF options and the planner's writers.

namespace kelmoria {

class TGLSceneManager;
class TSingleView;

void ConnectModeller(TSingleView& Modeller, TGLSceneManager& Scene);

}  // namespace kelmoria
