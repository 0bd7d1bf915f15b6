/*
 * Asks for a drop height in the unit chosen in the settings, while the calling code deals in
 * metres. AskDropHeight fills the dialog with the caller's proposal, runs it modally and writes
 * the variable back only when the user accepts. The unit is read once at construction, so filling
 * and reading convert by the same factor.
 */
#include "DlgStellhoehe.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "GLBase.h"
#include "QtText.h"

namespace kelmoria {

namespace {
constexpr double cInchPerMetre = 39.370079;
}

TFrmStellhoehe::TFrmStellhoehe(QWidget* Parent) : QDialog(Parent), inch_(ObjectDefaults.Inch) {
  setObjectName("TFrmStellhoehe");
  setWindowTitle(T("Objekt-Stellhöhe"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(T("Stellhöhe:"), this));
  edit_ = new QDoubleSpinBox(this);
  edit_->setObjectName("Edit");
  edit_->setDecimals(inch_ ? 2 : 0);
  // Below the floor (a basement) as well as far above it.
  edit_->setRange(inch_ ? -4000 : -100000, inch_ ? 4000 : 100000);
  edit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  row->addWidget(edit_, 1);
  unit_ = new QLabel(inch_ ? T("inch") : T("mm"), this);
  row->addWidget(unit_);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(T("Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(T("Abrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// The box rounds what it is given: 0.7254 m becomes 725.4 and then 725 mm, so even an untouched
// proposal reads back as 0.725 m.
void TFrmStellhoehe::SetHeight(float Metres) { edit_->setValue(inch_ ? Metres * cInchPerMetre : Metres * 1000.0); }

float TFrmStellhoehe::Height() const {
  return static_cast<float>(inch_ ? edit_->value() / cInchPerMetre : edit_->value() / 1000.0);
}

bool AskDropHeight(QWidget* Parent, float& Metres) {
  TFrmStellhoehe dlg(Parent);
  dlg.SetHeight(Metres);
  // With the text selected, the first key typed replaces the whole proposal.
  dlg.Edit()->selectAll();
  if (dlg.exec() != QDialog::Accepted) return false;
  Metres = dlg.Height();
  return true;
}

}  // namespace kelmoria
