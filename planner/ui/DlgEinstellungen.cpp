/*
 * Provides the settings dialogs for the 3D world and the 2D page on top of a base that holds the
 * grid, rotation and arrow-key entries. Their change signals write straight into the scene. The
 * scene manager has to be set before Fill, which loads the controls from the scene and in doing so
 * runs the same handlers. Lengths are multiplied by LengthUnitFactor for display and divided by it
 * on entry. Bounds, decimals and unit labels are fixed in the constructors, so a dialog serves
 * only the unit it was built under.
 */
#include "DlgEinstellungen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "DlgMaterialViewer.h"
#include "GLBase.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLViewer.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {
// Without a configuration the dialogs fall back to millimetres.
bool UseInch() { return qvoConfig && qvoConfig->UseInch(); }

// Drops the fourth component, so whoever writes a chosen colour back has to supply it.
QColor ToQColor(const gl::TVector& v) { return QColor::fromRgbF(v[0], v[1], v[2]); }
}  // namespace

TValidateEdit::TValidateEdit(double Min, double Max, QWidget* Parent) : QLineEdit(Parent), MinValue(Min), MaxValue(Max) {}

// Takes a decimal comma as well as a point: "2,5" reads as 2.5, but "1.234,5" becomes "1.234.5"
// and fails. A failed parse with a minimum of 1 gives 0, which lies below the bound the handlers
// test.
double TValidateEdit::Value() const {
  bool ok = false;
  const double v = QString(text()).replace(',', '.').toDouble(&ok);
  return ok && std::isfinite(v) ? v : MinValue - 1;
}

// A changed text emits textChanged, so this also runs the entry's change handler. With Decimals at
// 0, 2.6 becomes "3"; with 2 it becomes "2.60".
void TValidateEdit::SetValue(double V) {
  setText(Decimals > 0 ? QString::number(V, 'f', Decimals) : QString::number(std::lround(V)));
}

TEinstellungenBase::TEinstellungenBase(QWidget* Parent) : QDialog(Parent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  Edit_Raster = new TValidateEdit(1, 100, this);
  Edit_Raster->setObjectName("Edit_Raster");
  Edit_Raster->setText("100");
  Edit_Winkel = new TValidateEdit(1, 90, this);
  Edit_Winkel->setObjectName("Edit_Winkel");
  Edit_Winkel->setText("10");
  Edit_KeyDistance = new TValidateEdit(1, 100, this);
  Edit_KeyDistance->setObjectName("Edit_KeyDistance");
  Edit_KeyDistance->setText("1");
  if (UseInch()) {
    // The 0.01 minimum needs the two decimals: SetValue would otherwise round it to 0, below the
    // bound.
    for (TValidateEdit* e : {Edit_Raster, Edit_KeyDistance}) e->Decimals = 2, e->MinValue = 0.01;
    Edit_Raster->MaxValue = 4;
    Edit_KeyDistance->MaxValue = 6;
  }
  CheckBox1 = new QCheckBox(T("Objekte am Raster ausrichten"), this);
  CheckBox1->setChecked(true);
  CheckBox1->setToolTip(T("Objekte werden beim Verschieben am Raster ausgerichtet."));
  Button4 = new QPushButton(T("OK"), this);
  connect(Button4, &QPushButton::clicked, this, &QDialog::accept);
  connect(Edit_Raster, &QLineEdit::textChanged, this, &TEinstellungenBase::Edit_RasterChange);
  connect(Edit_Winkel, &QLineEdit::textChanged, this, &TEinstellungenBase::Edit_WinkelChange);
  connect(Edit_KeyDistance, &QLineEdit::textChanged, this, &TEinstellungenBase::Edit_KeyDistanceChange);
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool On) {
    if (manager_ && manager_->Grid) manager_->Grid->UseGrid = On;
  });
}

void TEinstellungenBase::SetSceneManager(TGLSceneManager* Manager) { manager_ = Manager; }

// The layout moves the entries, created as children of the dialog, into the group box. Each
// derived constructor calls this once, at the place the group takes in its layout.
QWidget* TEinstellungenBase::GridGroup() {
  auto* g = new QGroupBox(T("Raster "), this);
  auto* l = new QGridLayout(g);
  const QString unit = UseInch() ? T("inch") : T("mm");
  l->addWidget(new QLabel(T("Rasterung:"), g), 0, 0);
  l->addWidget(Edit_Raster, 0, 1);
  l->addWidget(new QLabel(unit, g), 0, 2);
  l->addWidget(CheckBox1, 1, 0, 1, 3);
  l->addWidget(new QLabel(T("Drehwinkel:"), g), 2, 0);
  l->addWidget(Edit_Winkel, 2, 1);
  l->addWidget(new QLabel(T("°"), g), 2, 2);
  return g;
}

QWidget* TEinstellungenBase::KeyGroup() {
  auto* g = new QGroupBox(T("Verschiebung über Pfeiltasten "), this);
  auto* l = new QHBoxLayout(g);
  l->addWidget(new QLabel(T("Schrittgröße:"), g));
  l->addWidget(Edit_KeyDistance);
  l->addWidget(new QLabel(UseInch() ? T("inch") : T("mm"), g));
  return g;
}

void TEinstellungenBase::FillShared() {
  if (!manager_) return;
  if (manager_->Grid) {
    // Only the x step is read; when the text changes, the handler writes the entry to all three
    // axes.
    Edit_Raster->SetValue(manager_->Grid->XSamplingScale.Step * LengthUnitFactor);
    CheckBox1->setChecked(manager_->Grid->UseGrid);
  }
  Edit_Winkel->SetValue(manager_->RotAngle);
  Edit_KeyDistance->SetValue(manager_->KeyMoveDistance * LengthUnitFactor);
}

// The upper bound hides the grid instead of rejecting the step. In millimetres, 99 sets the step
// and shows the grid, 100 sets the step and hides it, and 0 keeps the old step with the grid
// visible.
void TEinstellungenBase::Edit_RasterChange() {
  if (!manager_ || !manager_->Grid) return;
  const double v = Edit_Raster->Value();
  if (v >= Edit_Raster->MinValue) {
    const float step = static_cast<float>(v / LengthUnitFactor);
    manager_->Grid->XSamplingScale.Step = manager_->Grid->YSamplingScale.Step = manager_->Grid->ZSamplingScale.Step = step;
  }
  manager_->Grid->Visible = v < Edit_Raster->MaxValue;
}

void TEinstellungenBase::Edit_WinkelChange() {
  if (!manager_) return;
  const double v = Edit_Winkel->Value();
  // Both bounds are inclusive and the fraction is cut off: 12.7 gives 12, while 90.5 is ignored.
  if (v >= Edit_Winkel->MinValue && v <= Edit_Winkel->MaxValue) manager_->RotAngle = static_cast<int>(v);
}

void TEinstellungenBase::Edit_KeyDistanceChange() {
  if (!manager_) return;
  const double v = Edit_KeyDistance->Value();
  // An entry out of range leaves the last accepted distance in force, though the text stays as
  // typed.
  if (v >= Edit_KeyDistance->MinValue && v <= Edit_KeyDistance->MaxValue)
    manager_->KeyMoveDistance = static_cast<float>(v / LengthUnitFactor);
}

// Too small an entry is tolerated while typing and corrected on leaving. SetValue runs the change
// handler, so the grid step becomes the minimum along with the text. Unparsable text goes the same
// way, since Value then returns less than the minimum.
void TEinstellungenBase::RaiseRaster() {
  if (Edit_Raster->Value() < Edit_Raster->MinValue) Edit_Raster->SetValue(Edit_Raster->MinValue);
}

void TEinstellungenBase::closeEvent(QCloseEvent* Event) {
  RaiseRaster();
  QDialog::closeEvent(Event);
}

// accept() and reject() both end here, so OK and Escape correct the grid entry too. After
// closeEvent has done so, a second pass finds the entry valid and changes nothing.
void TEinstellungenBase::done(int Result) {
  RaiseRaster();
  QDialog::done(Result);
}

TEinstellungen_3D::TEinstellungen_3D(QWidget* Parent) : TEinstellungenBase(Parent) {
  setWindowTitle(T("3D-Welt Eigenschaften"));
  Button1 = new QPushButton(T("Farbe ändern"), this);
  Button2 = new QPushButton(T("Material ändern"), this);
  Button3 = new QPushButton(T("Farbe ändern"), this);
  // Matches the checked CheckBox2: the background colour can be chosen only while the sky is off.
  Button3->setEnabled(false);
  CheckBox2 = new QCheckBox(T("echter Himmel"), this);
  CheckBox2->setChecked(true);
  CheckBox3 = new QCheckBox(T("Boden anzeigen"), this);
  CheckBox3->setChecked(true);
  auto* floor = new QGroupBox(T("Boden "), this);
  auto* fl = new QHBoxLayout(floor);
  fl->addWidget(Button1);
  fl->addWidget(Button2);
  fl->addWidget(CheckBox3);
  auto* back = new QGroupBox(T("Hintergrund "), this);
  auto* bl = new QHBoxLayout(back);
  bl->addWidget(Button3);
  bl->addWidget(CheckBox2);
  auto* l = new QVBoxLayout(this);
  l->addWidget(floor);
  l->addWidget(GridGroup());
  l->addWidget(back);
  l->addWidget(KeyGroup());
  l->addWidget(Button4, 0, Qt::AlignRight);
  connect(Button1, &QPushButton::clicked, this, &TEinstellungen_3D::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TEinstellungen_3D::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TEinstellungen_3D::Button3Click);
  connect(CheckBox2, &QCheckBox::toggled, this, &TEinstellungen_3D::CheckBox2Click);
  connect(CheckBox3, &QCheckBox::toggled, this, &TEinstellungen_3D::CheckBox3Click);
  ChooseColor = [this](const QColor& Current) { return QColorDialog::getColor(Current, this); };
}

void TEinstellungen_3D::Fill() {
  FillShared();
  if (!manager_) return;
  // Set twice so that the handlers run whatever the designed state was.
  if (manager_->Sky) {
    // Read first, because the first setChecked call can already run CheckBox2Click and overwrite
    // Sky->Visible. With a visible sky and a checked box, the sky goes off and on again and
    // Button3 ends up disabled.
    const bool sky = manager_->Sky->Visible;
    CheckBox2->setChecked(!sky);
    CheckBox2->setChecked(sky);
  }
  if (manager_->Floor) {
    // The double toggle also brings FloorLines in line with the floor, even when the box already
    // showed the right state.
    const bool shown = manager_->Floor->Visible;
    CheckBox3->setChecked(!shown);
    CheckBox3->setChecked(shown);
  }
}

void TEinstellungen_3D::Button1Click() {
  if (!manager_ || !manager_->Floor) return;
  gl::TGLMaterial& m = manager_->Floor->Material;
  const QColor c = ChooseColor(ToQColor(m.FrontProperties.Diffuse));
  if (!c.isValid()) return;
  // Past this point the choice is valid. The floor gets a colour of its own, so its link by name
  // to a library material is dropped; the fourth component of the old colour is carried over.
  m.LibMaterialName.clear();
  m.FrontProperties.Diffuse = {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()),
                               m.FrontProperties.Diffuse[3]};
}

void TEinstellungen_3D::Button2Click() {
  if (!manager_ || !manager_->Floor || !manager_->MaterialManager) return;
  TMaterialViewer viewer(*manager_->MaterialManager, this);
  gl::TGLMaterial& m = manager_->Floor->Material;
  viewer.Execute(m.LibMaterialName);
  // Points into the material manager, which must therefore outlive the floor's use of it. It is
  // set along with the name so that the two belong together.
  m.MaterialLibrary = &manager_->MaterialManager->MaterialLibrary;
  m.LibMaterialName = viewer.MaterialName;
}

void TEinstellungen_3D::Button3Click() {
  // The background belongs to the viewer's buffer, not to the scene manager, so this works without
  // a manager but does nothing until Buffer is set.
  if (!Buffer) return;
  const QColor c = ChooseColor(ToQColor(Buffer->BackgroundColor));
  if (!c.isValid()) return;
  Buffer->BackgroundColor = {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()), 1};
}

void TEinstellungen_3D::CheckBox2Click() {
  if (!manager_) return;
  if (manager_->Sky) manager_->Sky->Visible = CheckBox2->isChecked();
  Button3->setEnabled(!CheckBox2->isChecked());
}

void TEinstellungen_3D::CheckBox3Click() {
  if (!manager_) return;
  if (manager_->Floor) manager_->Floor->Visible = CheckBox3->isChecked();
  if (manager_->FloorLines) manager_->FloorLines->Visible = CheckBox3->isChecked();
}

TEinstellungen_2D::TEinstellungen_2D(QWidget* Parent) : TEinstellungenBase(Parent) {
  setWindowTitle(T("Seite einrichten"));
  Edit_Scale = new TValidateEdit(1, 1000, this);
  Edit_Scale->setObjectName("Edit_Scale");
  Edit_Scale->setText("100");
  ChkBox_UseAutoFang = new QCheckBox(T("automatischen Fang verwenden"), this);
  ChkBox_UseAutoFang->setChecked(true);
  ComboBox1 = new QComboBox(this);
  ComboBox1->addItems({T("Meter"), T("Inch")});
  ComboBox1->setCurrentIndex(UseInch() ? 1 : 0);
  auto* scale = new QGroupBox(T("Maßstab "), this);
  auto* sl = new QHBoxLayout(scale);
  sl->addWidget(new QLabel(T("1   :"), scale));
  sl->addWidget(Edit_Scale);
  auto* fang = new QGroupBox(T("automatischer Objektfang "), this);
  (new QHBoxLayout(fang))->addWidget(ChkBox_UseAutoFang);
  auto* units = new QGroupBox(T("Maßsystem  "), this);
  auto* ul = new QHBoxLayout(units);
  ul->addWidget(new QLabel(T("Maßeinheit:"), units));
  ul->addWidget(ComboBox1);
  auto* l = new QVBoxLayout(this);
  l->addWidget(scale);
  l->addWidget(GridGroup());
  l->addWidget(KeyGroup());
  l->addWidget(fang);
  l->addWidget(units);
  l->addWidget(Button4, 0, Qt::AlignRight);
  connect(Edit_Scale, &QLineEdit::textChanged, this, &TEinstellungen_2D::Edit_ScaleChange);
  connect(ChkBox_UseAutoFang, &QCheckBox::toggled, this, [this](bool On) {
    if (manager_ && interactor_) interactor_->UseAutoFang = On;
  });
  // Connected after the index was set, so building the dialog does not ask the unit question.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TEinstellungen_2D::ComboBox1Change);
  ConfirmUnitChange = [this] {
    return QMessageBox::question(this, T("Änderung durchführen?"),
                                 T("Durch diese Umstellung werden einige Voreinstellungen auf Standardwerte zurückgesetzt!"),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
}

void TEinstellungen_2D::Fill(TGLInteractor* Interactor) {
  // Set before the check box is filled, because its handler writes to the interactor.
  interactor_ = Interactor;
  FillShared();
  if (!manager_) return;
  // The inverse of Edit_ScaleChange: a floor width of 15000 over a paper width of 300 gives 1 :
  // 50. The width test avoids a division by zero.
  if (manager_->Floor && PaperWidth > 0) Edit_Scale->SetValue(manager_->Floor->Scale()[0] / PaperWidth);
  if (interactor_) ChkBox_UseAutoFang->setChecked(interactor_->UseAutoFang);
}

// Turns the scale's denominator into the page size in the scene. Paper of 300 by 200 at 1 : 50
// gives w = 15000 and h = 10000; these become the grid's x and y maxima, and the floor moves to x
// = 7500 and z = -5000.
void TEinstellungen_2D::Edit_ScaleChange() {
  if (!manager_) return;
  const double n = Edit_Scale->Value();
  if (n < Edit_Scale->MinValue || n > Edit_Scale->MaxValue) return;
  const float w = static_cast<float>(PaperWidth * n), h = static_cast<float>(PaperHeight * n);
  if (manager_->Grid) {
    manager_->Grid->XSamplingScale.Max = w;
    manager_->Grid->YSamplingScale.Max = h;
  }
  if (manager_->Floor) {
    gl::TAffineVector s = manager_->Floor->Scale();
    s[0] = w;
    s[1] = h;
    manager_->Floor->SetScale(s);
    // The height is component 1 of the floor's scale but shifts component 2 of its position, and
    // negatively. Component 1 of the position is kept.
    gl::TAffineVector p = manager_->Floor->Position();
    p[0] = w / 2;
    p[2] = -h / 2;
    manager_->Floor->SetPosition(p);
  }
  // Runs last, once grid and floor have their new size.
  manager_->BuildFloorLines();
}

void TEinstellungen_2D::ComboBox1Change() {
  if (!manager_ || !qvoConfig) return;
  const int current = qvoConfig->UseInch() ? 1 : 0;
  const int chosen = ComboBox1->currentIndex();
  if (chosen == current) return;
  if (!ConfirmUnitChange()) {
    // Puts the box back to the unit in force without running this handler again.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(current);
    return;
  }
  qvoConfig->SetUseInch(chosen == 1);
  if (interactor_) interactor_->ClearSelection();
  if (chosen == 1) manager_->SetInchDefaults();
  else manager_->SetMetricDefaults();
  // The labels, bounds and decimals of this dialog still belong to the old unit, so it closes;
  // showing the new unit takes a newly built dialog.
  accept();
}

}  // namespace kelmoria
