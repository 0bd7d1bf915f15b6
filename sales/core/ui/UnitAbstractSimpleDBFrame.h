#pragma once
// The table pages of the options dialog: small frames that each edit one
// table of the tenant database, with a modified flag and a current key,
// and the tables themselves (currencies, VAT rates, payment terms, stock
// places, number masks, info texts, places).

#include <QString>

#include <string>
#include <vector>

#include "DBGrid.h"
#include "DataSetModel.h"
#include "Database.h"
#include "UnitConfig.h"
#include "UnitStandardLook.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kelmoria {

class TDMMain;
class TChoiceModel;

// Commits (Save) or rolls back an active transaction; Final ends it, else
// it stays open (the retaining forms).
void FinishTransaction(db::TTransaction& Transaction, bool Save, bool Final);

class TAbstractSimpleDBFrame : public TFrame {
  Q_OBJECT
 public:
  explicit TAbstractSimpleDBFrame(TDMMain& DM, QWidget* Owner = nullptr);
  ~TAbstractSimpleDBFrame() override;

  // Starts the transaction when inactive and opens the data set.
  virtual void Open();
  // Save: post a pending edit, then commit (Final) or commit and keep the
  // transaction. Not Save: cancel it, then roll back likewise. A frame
  // working in a transaction of its owner only posts or cancels: the owner ends it.
  void FinishChanges(bool Save, bool Final);
  // Posts or cancels a pending edit only.
  void FinishEdit(bool Save);
  bool IsModified() const { return FModified; }
  TUID GetCurrentKey() const { return FCurrentKey; }
  bool IsOpen() const { return IBDataSet1->Active(); }

  // Work in the owner's transaction instead of the frame's own.
  void SetSharedTransaction(db::TTransaction* Transaction);
  db::TTransaction& Transaction() { return FShared ? *FShared : IBTransaction1; }

  db::TTransaction IBTransaction1;
  db::TDataSetModel* IBDataSet1 = nullptr;

 protected:
  // The statements of a table in the common pattern over its columns (key first).
  void SetTableStatements(const std::string& Table, const std::vector<std::string>& Columns,
                          const std::string& Select);
  virtual void IBDataSet1AfterPost();
  virtual void IBDataSet1NewRecord();
  virtual void DataSource1DataChange();
  // Grid frames drop the base's data-set events.
  void ClearDataSetEvents();

  TDMMain& FDM;
  bool FModified = false;
  TUID FCurrentKey;

 private:
  db::TTransaction* FShared = nullptr;
};

class TAbstractSimpleDBGridFrame : public TAbstractSimpleDBFrame {
  Q_OBJECT
 public:
  explicit TAbstractSimpleDBGridFrame(TDMMain& DM, QWidget* Owner = nullptr);
  db::TDBNavigator* wwDBNavigator1 = nullptr;
  db::TDBGrid* wwDBGrid1 = nullptr;

 protected:
  // Errors of the grid's own actions (a refused post) in a message box.
  void ShowGridError(const std::exception& e);
};

class TFrameWaehrung : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameWaehrung(TDMMain& DM, QWidget* Owner = nullptr);

 protected:
  void IBDataSet1AfterPost() override;
  bool IBDataSet1BeforeDelete();
};

class TFrameMwSt : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameMwSt(TDMMain& DM, QWidget* Owner = nullptr);
  // Exactly one standard rate, else raises.
  void CheckDefault();
};

class TFrameZahlBed : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameZahlBed(TDMMain& DM, QWidget* Owner = nullptr);
};

class TFrameLager : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameLager(TDMMain& DM, QWidget* Owner = nullptr);
};

class TFrameAdrNrMaske : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameAdrNrMaske(TDMMain& DM, QWidget* Owner = nullptr);
  void Open() override;

 private:
  TChoiceModel* FTypen = nullptr;
};

class TFrameVorgangNrMaske : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameVorgangNrMaske(TDMMain& DM, QWidget* Owner = nullptr);
  void Open() override;

 private:
  TChoiceModel* FArten = nullptr;
};

// One-row frames: labelled inputs on the current row, post and cancel.
class TAbstractSimpleDBEditFrame : public TAbstractSimpleDBFrame {
  Q_OBJECT
 public:
  explicit TAbstractSimpleDBEditFrame(TDMMain& DM, QWidget* Owner = nullptr);
  db::TDBNavigator* wwDBNavigator1 = nullptr;
  std::vector<QLineEdit*> Edits;

 protected:
  QLineEdit* AddEdit(const QString& Caption, const std::string& Field, int MaxLength);
  void DataSource1DataChange() override;
  QGridLayout* FFields = nullptr;
  std::vector<std::string> FEditFields;
};

class TFrameProjNrMaske : public TAbstractSimpleDBEditFrame {
  Q_OBJECT
 public:
  explicit TFrameProjNrMaske(TDMMain& DM, QWidget* Owner = nullptr);
};

class TFrameArtNrMaske : public TAbstractSimpleDBEditFrame {
  Q_OBJECT
 public:
  explicit TFrameArtNrMaske(TDMMain& DM, QWidget* Owner = nullptr);
};

class TFrameBLNrMaske : public TAbstractSimpleDBEditFrame {
  Q_OBJECT
 public:
  explicit TFrameBLNrMaske(TDMMain& DM, QWidget* Owner = nullptr);
};

class TFrameInfoText : public TAbstractSimpleDBEditFrame {
  Q_OBJECT
 public:
  explicit TFrameInfoText(TDMMain& DM, QWidget* Owner = nullptr);
  // Name is one of the program's constants "ADR" and "ART".
  void OpenTable(const std::string& Name);
  QLabel* LabelInfo = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

class TFrameOrt : public TAbstractSimpleDBGridFrame {
  Q_OBJECT
 public:
  explicit TFrameOrt(TDMMain& DM, QWidget* Owner = nullptr);
  void Open() override;
  void Requery();
  QGroupBox* GroupBoxFilter = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;

 protected:
  void IBDataSet1NewRecord() override;

 private:
  TChoiceModel* FLaender = nullptr;
};

}  // namespace kelmoria
