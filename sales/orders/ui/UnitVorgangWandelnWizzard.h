#pragma once
// The conversion wizard: a new document (kind, number, date) or an
// existing one to append to, and the lines carried over. It changes
// nothing in the database; WandelnMitWizzard converts with its answers.

#include <functional>
#include <memory>
#include <string>

#include "UnitDMVorgang.h"
#include "UnitFormWizzard.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kelmoria {

class TFormVorgangWandelnWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  explicit TFormVorgangWandelnWizzard(TDMMain& dm, QWidget* owner = nullptr);
  ~TFormVorgangWandelnWizzard() override;
  // The kinds (an invoice only into a credit note) and the lines not yet converted.
  void Init(const std::string& vorgangID, int vorgangsart);
  // The answers, read after OK.
  TWandelnAuswahl Auswahl() const;

  void ArtGewaehlt();
  void WahlGeaendert();
  void AlleAuswaehlenClick();
  void AlleAbwaehlenClick();
  void ZeileGeaendert(int row);
  void done(int r) override;

  // The duplicate-number question (mrYes, mrNo, mrAbort); tests answer it.
  std::function<int(const QString& text)> AskNummer;

  QFrame *Panel1, *Panel2, *Panel3, *Panel4;
  QRadioButton *RadioButton1, *RadioButton2;
  QFrame *GroupNeu, *GroupBestehend;
  QComboBox* wwDBComboBox1;   // the kind
  QLineEdit* Edit1;           // the number
  QDateEdit* DateTimePicker1; // the new date
  QComboBox* wwDBLookupCombo1;  // the existing document
  QCheckBox* CheckBox1;       // "Alle auswählen"
  QPushButton* SpeedButton1;  // "Alle abwählen"
  QTableWidget* Grid;

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;
  // the base hides every panel, the two groups of the target choice as well
  void StepShown(int step) override;

 private:
  void ZeigeZeilen();
  int Art() const;
  TDMMain& dm_;
  std::unique_ptr<TDMVorgang> vorgaenge_;  // all active documents
  std::vector<TWandelnZeile> zeilen_;
  bool sync_ = false;
  // the number last drawn into the number field (the user may type another)
  std::string gezogen_;
  void NummerZiehen();
};

// Converts the document through the wizard; the new or appended document's
// ID, empty when cancelled or refused (the reason shown). run shows the wizard, ask answers the question about
// articles without supplier (tests answer both; null: the real windows).
TUID WandelnMitWizzard(TDMMain& dm, const std::string& vorgangID, QWidget* owner,
                       const std::function<int(QDialog&)>& run = nullptr,
                       const std::function<bool(const std::string&)>& ask = nullptr);

}  // namespace kelmoria
