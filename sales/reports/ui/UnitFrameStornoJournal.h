#pragma once
// The cancellation journal on screen: prefix filters on number, matchcode,
// title and user, a period, and the read-only list. The child window
// "Storno - Journal" of the main window holds one frame.


#include <functional>
#include <memory>
#include <string>

#include "UnitAbstractChildForm.h"
#include "UnitAbstractFrameFilterGrid.h"
#include "UnitJournalListModel.h"
#include "UnitStornoJournal.h"

class QDateEdit;
class QLineEdit;
class QMdiArea;

namespace kelmoria {

class TDMMain;

class TStornoJournalModel : public TJournalListModel {
  Q_OBJECT
 public:
  explicit TStornoJournalModel(TDMStornoJournal& journal, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 protected:
  int Rows() const override;

 private:
  TDMStornoJournal& journal_;
};

class TFrameStornoJournal : public TAbstractFrameFilterGrid {
  Q_OBJECT
 public:
  explicit TFrameStornoJournal(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameStornoJournal() override;

  QString GetFilterCondition() override;
  TStornoEingaben Eingaben() const;
  TDMStornoJournal& Journal() { return *FDMStornoJournal; }

  QLineEdit* EditNummer = nullptr;
  QLineEdit* EditMatchcode = nullptr;
  QLineEdit* EditTitel = nullptr;
  QLineEdit* EditBenutzer = nullptr;
  QDateEdit* DateTimePickerVon = nullptr;
  QDateEdit* DateTimePickerBis = nullptr;
  TStornoJournalModel* Model = nullptr;

  // Failures of the list; tests fill it. Default: a message box.
  std::function<void(const std::string& text)> ShowError;

  // The timer's step: the list for the filter inputs.
  void Timer1Timer() override;
  void TitleClicked(const QString& field) { wwDBGrid1TitleButtonClick(field); }

 private:
  std::unique_ptr<TDMStornoJournal> FDMStornoJournal;
};

class TChildFormStornoJournal : public TAbstractChildForm {
  Q_OBJECT
 public:
  explicit TChildFormStornoJournal(TDMMain& dm, QMdiArea* area = nullptr);
  TFrameStornoJournal* Frame = nullptr;
};

// Views "A_StornoJournal" of the main window.
void RegisterStornoJournal();

}  // namespace kelmoria
