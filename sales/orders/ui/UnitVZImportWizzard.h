#pragma once
// "Vorgangszeilenimport": the wizard that picks another document and its
// lines, and the editor's action that copies them into the open document.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UnitDMVorgang.h"
#include "UnitFormWizzard.h"
#include "UnitVZImport.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kelmoria {

class TDMMain;
class TDMVZ;

class TFormVorgangZuVorgangImportWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  TFormVorgangZuVorgangImportWizzard(TDMMain& dm, const std::string& zielVorgangID, QWidget* owner = nullptr);
  ~TFormVorgangZuVorgangImportWizzard() override;
  TUID GetQuellVorgangID() const { return quelle_; }
  TUID GetQuellProjektID() const { return quellProjekt_; }
  void LadeZeilen(const std::string& vorgangID);
  void AlleAuswaehlen(bool an);
  // A row's mark changed: main line and sub-articles stay together.
  void SetMarke(int row, bool an);
  std::vector<TWandelnZeile> Zeilen;
  QFrame *Panel1, *Panel2, *Panel3;
  QComboBox* ComboVorgang;
  QToolButton* BtnSuchen;
  QGroupBox* GroupZeilen;
  QPushButton* BtnAlleAbwaehlen;
  QCheckBox* CheckAlle;
  QTableWidget* Grid;
  // The document list as a modal choice; tests replace it. The chosen ID or empty.
  std::function<std::string()> Suchen;

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;

 private:
  void FillGrid();
  TDMMain& dm_;
  std::unique_ptr<TDMVorgang> vorgaenge_;
  TUID quelle_, quellProjekt_;
  bool filling_ = false;
};

// The editor's "aus Vorgang kopieren": the wizard, the copies in the line
// module's transaction, the graphics brought along when the planning is
// there. False when cancelled.
bool ImportVorgangszeilen(TDMMain& dm, TDMVZ& vz, QWidget* owner,
                          const std::function<int(QDialog&)>& run = nullptr,
                          const std::function<void(TFormVorgangZuVorgangImportWizzard&)>& vorbereiten = nullptr);

}  // namespace kelmoria
