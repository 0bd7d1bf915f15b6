/*
 * Declares two modal step dialogs that follow one pattern: construct, call Init to load the lines,
 * then run the dialog, whose done() books on OK. Each owns its stock module, so the lists of two
 * open wizards do not mix.
 */
#pragma once
// The purchase-order wizard ("Bestellung an einen Lieferanten generieren")
// and the goods-receipt wizard ("Wareneingang"), both on the line list of
// their own stock module.

#include <memory>
#include <string>

#include "UnitFormWizzard.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTextEdit;

namespace kelmoria {

class TFrameAdressSuche;

class TDMLager;
class TDMMain;
namespace memtable {
class TMemTableModel;
}

class TFormBLWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  explicit TFormBLWizzard(TDMMain& dm, QWidget* owner = nullptr);
  // Defined in the source file, because deleting the unique_ptr members needs the complete types
  // that are only declared here.
  ~TFormBLWizzard() override;
  void Init(const std::string& lieferantID, const std::string& projektID);
  void LieferantChange();
  // The reference is valid only as long as the wizard exists.
  TDMLager& Lager() { return *FLager; }

  QFrame *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr;
  TFrameAdressSuche* Lieferant = nullptr;  // suppliers; empty: all
  QLabel *LabelLieferant1 = nullptr, *LabelLiefer = nullptr, *LabelEigene = nullptr, *LabelSumme = nullptr;
  QTableView *wwDBGrid1 = nullptr, *wwDBGrid3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Detail = nullptr;
  QTextEdit *Vortext = nullptr, *Nachtext = nullptr;
  QLineEdit* Edit1 = nullptr;

  void done(int r) override;

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;
  void StepShown(int step) override;

 private:
  void ShowDetail();
  TDMMain& FDM;
  // Declared before the models, which refer to it: members are destroyed in reverse order, so the
  // module goes last.
  std::unique_ptr<TDMLager> FLager;
  std::unique_ptr<memtable::TMemTableModel> FModel1, FModel3;
  // Kept from Init, as each change of supplier filters by it again.
  std::string FProjekt;
  // Set once done() has run through; a later call then books nothing.
  bool FClosed = false;
};

class TFormWareneingangWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  explicit TFormWareneingangWizzard(TDMMain& dm, QWidget* owner = nullptr);
  ~TFormWareneingangWizzard() override;
  void Init(const std::string& projektID);
  // The received quantity of the current line stops at what is outstanding.
  void MengeBegrenzen();
  TDMLager& Lager() { return *FLager; }

  QFrame *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
  QTableView *wwDBGrid1 = nullptr, *wwDBGrid2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Detail = nullptr;
  // The ordered quantity of the current line, 0 without a line.
  int MaxMengeErhalten = 0;

  void done(int r) override;

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;

 private:
  TDMMain& FDM;
  std::unique_ptr<TDMLager> FLager;
  std::unique_ptr<memtable::TMemTableModel> FModel1, FModel2;
  bool FClosed = false;
};

}  // namespace kelmoria
