/*
 * Fills the modeller's slots with the planner's own material chooser, exporters and property
 * inspector. The four inspector slots share one state object: CreateInspector makes the form,
 * ShowInInspector puts a part's page into it, and the other two act on whatever is there. The
 * slots keep references to the scene and the modeller, so both must outlive them.
 */
#include "ModellerConnection.h"

#include <QCheckBox>
#include <QRadioButton>

#include <memory>

#include "DlgDXFOptions.h"
#include "DlgMaterialViewer.h"
#include "DlgSingleView.h"
#include "GLSceneManager.h"
#include "SceneDXF.h"
#include "properties/DlgDockProperties.h"
#include "properties/PropertyPages.h"

namespace kelmoria {

void ConnectModeller(TSingleView& Modeller, TGLSceneManager& Scene) {
  TModellerSlots& s = Modeller.Slots;
  s.ChooseMaterial = [&Scene](const std::string& Current) -> std::optional<std::string> {
    auto* chooser = Scene.MaterialManager ? dynamic_cast<TMaterialViewer*>(Scene.MaterialManager->MaterialViewer()) : nullptr;
    // A missing material manager, another kind of viewer and a cancelled dialog all give nullopt,
    // no choice.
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
  // The planner's inspector in the modeller's dock, with the part's page.
  struct TInspector {
    TDockProperties* Form = nullptr;
    std::unique_ptr<TGLTreeViewManager> Page;
  };
  // Shared ownership keeps the state alive as long as a slot holds it, past the end of this
  // function.
  auto inspector = std::make_shared<TInspector>();
  s.CreateInspector = [inspector](QWidget* Parent) {
    inspector->Form = new TDockProperties(Parent);
    return inspector->Form;
  };
  s.ShowInInspector = [inspector, &Scene](gl::TGLBaseSceneObject* Part, TUndo& Undo, std::function<void()> Changed) {
    if (!inspector->Form) return;
    // The edit in progress is committed on the old part first.
    inspector->Form->SetManager(nullptr);
    // The form has let go of the page by now; destroying it earlier would leave the form with a
    // dangling pointer.
    inspector->Page.reset();
    if (!Part) return;
    inspector->Page = CreatePropertyPage(*Part, &Scene);
    if (!inspector->Page) return;
    inspector->Page->Undo = &Undo;
    inspector->Page->Redraw = std::move(Changed);
    inspector->Form->SetManager(inspector->Page.get());
  };
  s.RefreshInspector = [inspector] {
    if (inspector->Form && inspector->Page) inspector->Form->Refresh();
  };
  s.EndInspectorEdit = [inspector] {
    if (inspector->Form) inspector->Form->EndEdit();
  };
}

}  // namespace kelmoria
