/*
 * Builds two option dialogs, one for the scale of an imported model and one for the parts of a DXF
 * export. For an import, AskObjectImportScale calls Prepare with the proposed factor and the model
 * size, runs the dialog and reads ChosenScale only after acceptance; RegisterObjectImportDialog
 * hooks that function into the scene's slots. While the import dialog is open, a change of the
 * edit recomputes the size labels. The export dialog hands nothing over itself: its choice stays
 * in the public radio buttons and check boxes.
 */
#include "DlgDXFOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "GLBase.h"
#include "GLObjectGeometry.h"
#include "GLSceneImports.h"
#include "PlannerSceneSlots.h"
#include "IconTheme.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Adds the button row shared by both dialogs. The roles decide whether the box emits accepted or
// rejected, and with it the result that exec() returns.
QDialogButtonBox* Buttons(QDialog* d) {
  auto* box = new QDialogButtonBox(d);
  QPushButton* ok = box->addButton(T("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = box->addButton(T("Abbrechen"), QDialogButtonBox::RejectRole);
  ok->setObjectName("BitBtn_OK");
  cancel->setObjectName("BitBtn_Cancel");
  ok->setIcon(ThemeIcon({"dialog-ok-apply", "dialog-ok"}));
  cancel->setIcon(ThemeIcon({"dialog-cancel"}));
  ok->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

QLabel* AxisLabel(const QString& text, const char* colour, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QString("color: %1").arg(colour));
  return l;
}

}  // namespace

TDXFImportOptions::TDXFImportOptions(QWidget* Parent) : QDialog(Parent) {
  setObjectName("DXFImportOptions");
  setWindowTitle(T("Objekt-Import"));
  auto* scale = new QGroupBox(T("Maßstabskorrektur"), this);
  // Both radio buttons are children of the same group box, so checking one unchecks the other.
  RadioButton1 = new QRadioButton(T("automatisch"), scale);
  RadioButton2 = new QRadioButton(T("manuell"), scale);
  RadioButton1->setChecked(true);
  Label1 = new QLabel(T("Skalierungsfaktor:"), scale);
  JvCalcEdit1 = new QDoubleSpinBox(scale);
  JvCalcEdit1->setObjectName("JvCalcEdit1");
  JvCalcEdit1->setDecimals(8);
  JvCalcEdit1->setRange(0, 1e9);
  JvCalcEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
  Label1->setEnabled(false);
  JvCalcEdit1->setEnabled(false);
  auto* sl = new QGridLayout(scale);
  sl->addWidget(RadioButton1, 0, 0);
  sl->addWidget(RadioButton2, 1, 0);
  sl->addWidget(Label1, 2, 0);
  sl->addWidget(JvCalcEdit1, 2, 1);

  GroupBox2 = new QGroupBox(T("Objektgröße") + (ObjectDefaults.Inch ? " (inch)" : " (mm)"), this);
  GroupBox2->setObjectName("GroupBox2");
  Label_X = new QLabel("100.0000", GroupBox2);
  Label_Y = new QLabel("100.0000", GroupBox2);
  Label_Z = new QLabel("100.0000", GroupBox2);
  auto* gl = new QGridLayout(GroupBox2);
  gl->addWidget(AxisLabel("X:", "red", GroupBox2), 0, 0);
  gl->addWidget(Label_X, 0, 1);
  gl->addWidget(AxisLabel("Y:", "green", GroupBox2), 1, 0);
  gl->addWidget(Label_Y, 1, 1);
  gl->addWidget(AxisLabel("Z:", "blue", GroupBox2), 2, 0);
  gl->addWidget(Label_Z, 2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scale);
  layout->addWidget(GroupBox2);
  layout->addWidget(Buttons(this));

  connect(JvCalcEdit1, &QDoubleSpinBox::valueChanged, this, [this] { JvCalcEdit1Change(); });
  connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
}

// Has to run before the dialog is shown, and stores the sizes before the labels are computed from
// them. A factor of 0.5 with sizes 200, 100 and 40 gives the lengths 100, 50 and 20.
void TDXFImportOptions::Prepare(double Proposed, float X, float Y, float Z) {
  autoFactor_ = static_cast<float>(Proposed);
  SizeX = X, SizeY = Y, SizeZ = Z;
  // setValue emits valueChanged only when the value really changes. With the signal blocked, one
  // direct call computes the labels, even for a proposal equal to what the edit already holds.
  const QSignalBlocker quiet(JvCalcEdit1);
  JvCalcEdit1->setValue(Proposed);
  JvCalcEdit1Change();
}

// The automatic result comes from autoFactor_ and not from the edit, which keeps only 8 decimals:
// a proposal of 1/3 stands there as 0.33333333.
double TDXFImportOptions::ChosenScale() const { return RadioButton2->isChecked() ? JvCalcEdit1->value() : autoFactor_; }

void TDXFImportOptions::JvCalcEdit1Change() {
  const auto f = static_cast<float>(JvCalcEdit1->value());
  Label_X->setText(Q(FormatLength(f * SizeX)));
  Label_Y->setText(Q(FormatLength(f * SizeY)));
  Label_Z->setText(Q(FormatLength(f * SizeZ)));
}

void TDXFImportOptions::RadioButton2Click() {
  Label1->setEnabled(true);
  JvCalcEdit1->setEnabled(true);
  autoFactor_ = static_cast<float>(JvCalcEdit1->value());
}

void TDXFImportOptions::RadioButton1Click() {
  // Emits valueChanged if the edit held another value, so the labels return to the automatic size
  // without a direct call.
  JvCalcEdit1->setValue(autoFactor_);
  Label1->setEnabled(false);
  JvCalcEdit1->setEnabled(false);
}

bool AskObjectImportScale(float& Scale, const gl::TAffineVector& Size) {
  TDXFImportOptions dialog(QApplication::activeWindow());
  dialog.Prepare(Scale, Size[0], Size[1], Size[2]);
  // A cancel leaves Scale as the caller passed it.
  if (dialog.exec() != QDialog::Accepted) return false;
  Scale = static_cast<float>(dialog.ChosenScale());
  return true;
}

void RegisterObjectImportDialog() { PlannerSceneSlots().ObjectImportOptions = AskObjectImportScale; }

TDXF_Export::TDXF_Export(QWidget* Parent) : QDialog(Parent) {
  setObjectName("DXF_Export");
  setWindowTitle(T("DXF-Export"));
  auto* mode = new QGroupBox(T("Modus"), this);
  RadioButton_2d = new QRadioButton(T("2D-Export"), mode);
  RadioButton_3D = new QRadioButton(T("3D-Export"), mode);
  RadioButton_2d->setChecked(true);
  auto* ml = new QVBoxLayout(mode);
  ml->addWidget(RadioButton_2d);
  ml->addWidget(RadioButton_3D);
  auto* options = new QGroupBox(T("Optionen"), this);
  CheckBox_Konturen = new QCheckBox(T("Konturen exportieren"), options);
  CheckBox_fill = new QCheckBox(T("Flächen füllen"), options);
  // Matches the preset of RadioButton_2dClick, which does not run for the setChecked call above
  // because setChecked emits no clicked signal.
  CheckBox_Konturen->setChecked(true);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(CheckBox_Konturen);
  ol->addWidget(CheckBox_fill);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mode);
  layout->addWidget(options);
  layout->addWidget(Buttons(this));
  connect(RadioButton_2d, &QRadioButton::clicked, this, [this] { RadioButton_2dClick(); });
  connect(RadioButton_3D, &QRadioButton::clicked, this, [this] { RadioButton_3DClick(); });
}

// Choosing 2D applies a preset of contours on and fill off. The boxes stay editable afterwards,
// but a further click on the radio button sets the preset again, even if it was already checked.
void TDXF_Export::RadioButton_2dClick() {
  if (!RadioButton_2d->isChecked()) return;
  CheckBox_Konturen->setChecked(true);
  CheckBox_fill->setChecked(false);
}

// The reverse preset for 3D: contours off, fill on.
void TDXF_Export::RadioButton_3DClick() {
  if (!RadioButton_3D->isChecked()) return;
  CheckBox_Konturen->setChecked(false);
  CheckBox_fill->setChecked(true);
}

}  // namespace kelmoria
