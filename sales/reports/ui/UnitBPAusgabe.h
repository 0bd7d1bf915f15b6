#pragma once
// The BüroPlus group on the file page of the document print and of the
// supplier order: the file, the document name and the article number the
// file books under, and the two text options, kept in the report's user
// settings.

#include <QString>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace kelmoria {

class TCustomReportForm;

// A file edit with its "..." button in a form row.
QLineEdit* FileRow(QFormLayout* form, QWidget* parent, const QString& filter, const QString& suffix);

class TBPAusgabe {
 public:
  QGroupBox* TabSheetBP = nullptr;
  QLineEdit *EditBPFile = nullptr, *EditBPVorgangsname = nullptr, *EditBPArtikel = nullptr;
  QCheckBox *CheckBoxBPArtInText = nullptr, *CheckBoxBPKuerzel = nullptr;

 protected:
  // The group, hidden, before the last widget of the file page.
  void CreateBPAusgabe(QWidget* dialog, QWidget* filePage);
  void LoadBPAusgabe(TCustomReportForm& form);
  void SaveBPAusgabe(TCustomReportForm& form) const;
};

}  // namespace kelmoria
