#pragma once
// The supplier conditions of a project (page "Projektkonditionen" of the
// project editor) or of a document (the dialog "Konditionen"): suppliers
// on the left, the current supplier's calculation kind, price basis and
// seven percentages on the right.

#include <QDialog>
#include <QWidget>

#include <functional>

#include "UnitDialogHelpers.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QTableView;
class QToolBar;

namespace kelmoria {

class TDMPVKondition;
namespace memtable {
class TMemTableModel;
}

using TAskEvent = std::function<int(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)>;

class TFrameProjVorgangKondition : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameProjVorgangKondition(QWidget* parent = nullptr);
  ~TFrameProjVorgangKondition() override;

  // "Übergebenes Objekt nicht initialisiert!" without a module.
  void SetKondition(TDMPVKondition* kondition);
  void ReleaseKondition();
  bool NurLesen() const { return nurLesen_; }
  void SetNurLesen(bool value);
  bool IsModified() const;
  // Posts a pending edit of the current supplier.
  void PostPending();

  QAction *A_Add, *A_Edit, *A_Delete, *A_Kalk;
  QGroupBox* GroupBox;
  QTableView* wwDBGrid1;
  QComboBox *wwDBComboBoxKalkArt, *wwDBComboBoxAufschlag;
  // PROZ_VK, PROZ_EK, PROZ_LIEFER, PROZ_AUFPREIS, PROZ_MONTAGE, PROZ_AUFSCHLAG, PROZ_VERTRAGEN
  QDoubleSpinBox *wwDBSpinEdit7, *wwDBSpinEdit4, *wwDBSpinEdit1, *wwDBSpinEdit5, *wwDBSpinEdit3, *wwDBSpinEdit6,
      *wwDBSpinEdit2;
  TAskEvent Ask;

 private:
  void Detach();
  void DataChange();
  void UpdateEnabling();
  void EditorChanged(QWidget* editor);
  void Kalkulieren();
  template <class F>
  void Guarded(F&& f);
  std::vector<std::pair<QDoubleSpinBox*, const char*>> spins_;
  TDMPVKondition* kondition_ = nullptr;
  memtable::TMemTableModel* model_ = nullptr;
  bool nurLesen_ = true;
  bool updating_ = false;
};

class TDMVorgangKondition;

class TFormProjVorgangKonditionen : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProjVorgangKonditionen(QWidget* parent = nullptr);
  void SetKondition(TDMVorgangKondition* kondition, bool nurLesen);
  void done(int result) override;

  TFrameProjVorgangKondition* Frame;
  QPushButton *BtnOK, *BtnAbbrechen, *BtnKalk;

 private:
  TDMVorgangKondition* kondition_ = nullptr;
  bool entschieden_ = false;
};

}  // namespace kelmoria
