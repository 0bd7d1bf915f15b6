/*
 * Builds the BüroPlus option group, fills it from the report settings and writes it back.
 * CreateBPAusgabe has to run first, because loading and saving dereference the widget pointers it
 * sets. Both go through the form's setting functions, which work on the report current at that
 * moment, so the group has to be loaded again when another report is chosen.
 */
#include "UnitBPAusgabe.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "UnitCustomReportForm.h"

namespace kelmoria {

QLineEdit* FileRow(QFormLayout* form, QWidget* parent, const QString& filter, const QString& suffix) {
  auto* row = new QHBoxLayout;
  auto* edit = new QLineEdit(parent);
  auto* button = new QToolButton(parent);
  button->setText("...");
  row->addWidget(edit, 1);
  row->addWidget(button);
  form->addRow(T("Dateiname:"), row);
  // The edit, filter and suffix are captured by value because this function has returned long
  // before the click; parent as context ends the connection when it is destroyed.
  QObject::connect(button, &QToolButton::clicked, parent, [edit, parent, filter, suffix] {
    QFileDialog d(parent, T("Export"), edit->text(), filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without extension gets the suffix: "export" comes back as "export.txt".
    d.setDefaultSuffix(suffix);
    if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) edit->setText(d.selectedFiles().first());
  });
  return edit;
}

void TBPAusgabe::CreateBPAusgabe(QWidget* dialog, QWidget* filePage) {
  TabSheetBP = new QGroupBox(T("BüroPlus"), filePage);
  auto* bp = new QFormLayout(TabSheetBP);
  EditBPFile = FileRow(bp, dialog, T("Text-Dateien (*.txt)") + " (*.txt)", "txt");
  EditBPVorgangsname = new QLineEdit(TabSheetBP);
  bp->addRow(T("Vorgangsname:"), EditBPVorgangsname);
  EditBPArtikel = new QLineEdit(TabSheetBP);
  bp->addRow(T("Artikelnummer in BüroPlus"), EditBPArtikel);
  CheckBoxBPArtInText = new QCheckBox(T("Artikelnummer Hersteller in Text"), TabSheetBP);
  CheckBoxBPKuerzel = new QCheckBox(T("mit Herstellerkürzel ergänzen"), TabSheetBP);
  bp->addRow(CheckBoxBPArtInText);
  bp->addRow(CheckBoxBPKuerzel);
  // Index count() - 1 puts the group in front of the last item: with 3 items it becomes the third
  // of 4. Under another kind of layout the cast gives null and the group stays outside the layout.
  if (auto* fileLayout = qobject_cast<QVBoxLayout*>(filePage->layout()))
    fileLayout->insertWidget(fileLayout->count() - 1, TabSheetBP);
  TabSheetBP->hide();
}

void TBPAusgabe::LoadBPAusgabe(TCustomReportForm& form) {
  EditBPFile->setText(Q(form.ReadReportSetting("BP_Datei")));
  EditBPVorgangsname->setText(Q(form.ReadReportSetting("BP_Vorgangsname")));
  EditBPArtikel->setText(Q(form.ReadReportSetting("BP_Artikel")));
  // A flag that was never stored reads as 0 and clears the box.
  CheckBoxBPArtInText->setChecked(form.ReadReportSettingBool("BP_Art_Text"));
  CheckBoxBPKuerzel->setChecked(form.ReadReportSettingBool("BP_Art_HKuerzel"));
}

void TBPAusgabe::SaveBPAusgabe(TCustomReportForm& form) const {
  form.WriteReportSetting("BP_Datei", EditBPFile->text().toStdString());
  form.WriteReportSetting("BP_Vorgangsname", EditBPVorgangsname->text().toStdString());
  form.WriteReportSetting("BP_Artikel", EditBPArtikel->text().toStdString());
  form.WriteReportSettingBool("BP_Art_Text", CheckBoxBPArtInText->isChecked());
  form.WriteReportSettingBool("BP_Art_HKuerzel", CheckBoxBPKuerzel->isChecked());
}

}  // namespace kelmoria
