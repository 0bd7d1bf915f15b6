#include "ModellerConnection.h"

#include <QCheckBox>
#include <QRadioButton>

#include "DlgDXFOptions.h"
#include "DlgMaterialViewer.h"
#include "DlgSingleView.h"
#include "GLSceneManager.h"
#include "SceneDXF.h"

namespace kelmoria {

void ConnectModeller(TSingleView& Modeller, TGLSceneManager& Scene) {
  ModellerSlots& s = Modeller.Slots;
  s.ChooseMaterial = [&Scene](const std::string& Current) -> std::optional<std::string> {
    auto* chooser = Scene.MaterialManager ? dynamic_cast<TMaterialViewer*>(Scene.MaterialManager->MaterialViewer()) : nullptr;
    if (!chooser || chooser->Execute(Current) != QDialog::Accepted) return std::nullopt;
    return chooser->MaterialName;
  };
  s.ExportDXF = [&Scene, &Modeller](gl::TGLBaseSceneObject& Graphic, const std::string& Path) {
    TDXF_Export options(&Modeller);
    if (options.exec() != QDialog::Accepted) return false;
    ExportDXFDrawing(Scene, &Graphic, Path, options.RadioButton_3D->isChecked(), options.CheckBox_Konturen->isChecked(),
                     options.CheckBox_fill->isChecked());
    return true;
  };
  s.Export3DS = [](gl::TGLBaseSceneObject& Graphic, const std::string& Path) { ExportBlock3DS({&Graphic}, Path); };
}

}  // namespace kelmoria
