/*
 * Edits the current row of a postal address table in a small modal dialog. The caller hands over
 * the tables before showing it, the frame is bound to them at the first show, and closing either
 * posts the row or cancels its changes. The tables belong to the caller and have to outlive the
 * dialog.
 */
#include "UnitAnschriftEdit.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitAdressEdit.h"
#include "UnitFrameAnschriftenEdit.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

TFormAnschriftEdit::TFormAnschriftEdit(QWidget* parent, TDMMain* dm) : QDialog(parent) {
  setObjectName("FormAnschriftEdit");
  setWindowTitle(QStr(_("Anschrift bearbeiten")));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  FrameAnschriftEdit1 = new TFrameAnschriftEdit(this, dm);
  FrameAnschriftEdit1->setMinimumWidth(520);
  layout->addWidget(FrameAnschriftEdit1);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStr(_("OK")), QDialogButtonBox::AcceptRole);
  ok->setObjectName("BitBtn1");
  ok->setIcon(SalesGlyph("OKBITMAP2"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStr(_("Abbrechen")), QDialogButtonBox::RejectRole);
  cancel->setObjectName("BitBtn2");
  cancel->setIcon(SalesGlyph("CANCELBITMAP2"));
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok, &QPushButton::clicked, this, &TFormAnschriftEdit::BitBtn1Click);
  connect(cancel, &QPushButton::clicked, this, &TFormAnschriftEdit::reject);
  ApplyStandardLook(this);
  TranslateComponent(this);
}

void TFormAnschriftEdit::SetDataSource(memtable::TMemTable* anschriften, memtable::TMemTable* orte) {
  table_ = anschriften;
  orte_ = orte;
}

void TFormAnschriftEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Binding waits for the first show because tables and ReopenOrte are set after construction.
  // Showing the dialog again must not bind a second time.
  if (bound_) return;
  bound_ = true;
  RunShowingErrors(this, [this] { FrameAnschriftEdit1->SetDataSource(table_, orte_, false); });
  FrameAnschriftEdit1->EditName1->setFocus();
}

void TFormAnschriftEdit::BitBtn1Click() {
  // Enter triggers OK while the cursor is still in a field. Moving the focus ends that input
  // before the frame commits.
  if (auto* ok = findChild<QPushButton*>("BitBtn1")) ok->setFocus();
  try {
    FrameAnschriftEdit1->Commit();
    if (table_) table_->Post();
  } catch (const std::exception& e) {
    ShowAdrError(this, e.what());
    return;
  }
  accept();
}

void TFormAnschriftEdit::reject() {
  // Escape and the window's close button end here too, so they drop the input just as the button
  // does.
  if (table_ && table_->Active()) table_->Cancel();
  QDialog::reject();
}

bool EditAnschriftDialog(QWidget* parent, TDMMain* dm, memtable::TMemTable& anschriften, memtable::TMemTable& orte,
                         std::function<void()> reopenOrte) {
  TFormAnschriftEdit dialog(parent, dm);
  dialog.SetDataSource(&anschriften, &orte);
  dialog.FrameAnschriftEdit1->ReopenOrte = std::move(reopenOrte);
  // A runner set in the slot replaces exec() and has to return a QDialog result code.
  if (SalesMasterdataUiSlots().AdrEditor.RunDialog) return SalesMasterdataUiSlots().AdrEditor.RunDialog(&dialog) == QDialog::Accepted;
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kelmoria
