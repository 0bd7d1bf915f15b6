#pragma once
// The calculation page of the article editor: calculation kind, base
// prices, markup and discounts with their amounts, the three surcharges,
// VAT, gross price and revenue, the order-line fields of an order-line
// article, and the preview of a bill of materials' summed child prices.
// Typing an amount or a percentage recalculates at once; a value that is
// no number, out of range or not computable gives the calculation error
// and the field keeps the focus.

#include <QLineEdit>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "UnitAbstractFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kelmoria {

class TDMArtikel;
class TDMMain;

// German number text ("1.234,50", "12,5", "-3") to Currency; nullopt when
// it is no number or has more decimals than given. A trailing currency
// code or "%" is ignored.
std::optional<Currency> ParseBetrag(const QString& text, int decimals);
// "1.234,50" with the marks of QLocale(), exactly `decimals` places.
QString FormatBetrag(Currency value, int decimals = 2);

// One edit of an amount or a percentage bound to a column.
class TKalkEdit : public QLineEdit {
  Q_OBJECT
 public:
  TKalkEdit(const std::string& field, bool percent, QWidget* parent = nullptr);
  const std::string& Field() const { return field_; }
  bool Percent() const { return percent_; }
  // The typed value; nullopt when no number or out of the column's range.
  std::optional<Currency> Wert() const;
 signals:
  void KeyUp();
  void Stepped();  // up/down arrow: the percentage moved by 0.5

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::string field_;
  bool percent_;
};

class TFrameKalkVorschau : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TFrameKalkVorschau(QWidget* parent = nullptr);
  void SetDataModul(TDMMain* dm) { dm_ = dm; }
  void ShowStueckliste(const std::string& artikelID, const std::string& waehrung);
  // FPREIS_LISTE, FPREIS_LISTE1, FPREIS_ZUSCHLAG, FPREIS_EK, FPREIS_VK,
  // FPREIS_EK1, FPREIS_LIEFER, FPREIS_VERTRAGEN, FPREIS_MONTAGE,
  // FPREIS_ERLOES, FPREIS_MWST, FPREIS_BRUTTO
  std::vector<QLabel*> Werte;

 private:
  TDMMain* dm_ = nullptr;
};

class TFrameArtikelkalkulation : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TFrameArtikelkalkulation(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameArtikelkalkulation() override;

  // Binds every control to the module (null raises "Übergebenes Objekt nicht initialisiert!").
  void SetDataModul(TDMArtikel* modul);
  void SetKalkArt(const std::string& kind);
  void UpdateControls();
  void ShowVorgangszeile(bool visible);
  void ShowVorschau(const std::string& artikelID, const std::string& waehrung);
  void UpdateErloesLabel();
  // The row's values into every control but the one being typed.
  void Refresh();
  // Before saving: false (the error shown, the field focused) while an
  // edit holds a value that is no valid number.
  bool CheckEingaben();
  // The default VAT rate of the VAT list (the editor gives it to a new article).
  Currency DefaultMwst() const { return defaultMwst_; }

  // Boxes; tests answer them.
  std::function<void(const QString&)> ShowError;
  std::function<bool(const QString&)> AskYesNo;

  QGroupBox* GroupBoxKalkulation;
  QComboBox* ComboBoxKalkArt;
  QPushButton* ButtonAktualisieren;
  QWidget* PageL;
  QWidget* PageA;
  QComboBox* ComboBoxWaehrung;
  QComboBox* ComboBoxBasis;
  QComboBox* ComboBoxBerechnungsart;
  QComboBox* ComboBoxMwst;
  QLabel* LabelErloes;
  QGroupBox* GroupBoxVorgangszeile;
  QCheckBox* CheckBoxAlternativ;
  QCheckBox* CheckBoxOptional;
  QSpinBox* SpinEditMenge;
  QLineEdit* EditMengeneinheit;
  QLabel* LabelZeilengesamtpreis;
  TFrameKalkVorschau* FrameKalkVorschau;
  // edits by column; page A has its own PROZ_VK, PREIS_VK, PREIS_ZUSCHLAG and PREIS_EK1
  TKalkEdit* Edit(const std::string& field, bool pageA = false) const;

 private:
  // the construction: widgets and edits, the lists of the choice boxes, the signals
  void BuildLayout();
  void FillChoices();
  void Connect();
  TKalkEdit* AddEdit(const std::string& field, bool percent, bool display);
  void Calculate(TKalkEdit* edit, Currency value);
  void KeyUp(TKalkEdit* edit);
  void Finished(TKalkEdit* edit);
  void Stepped(TKalkEdit* edit);
  void Run(const std::function<void()>& work, TKalkEdit* focus = nullptr);
  void WriteToRow(TKalkEdit* edit, Currency value);
  // The control's value into the row, then the whole calculation.
  void Take(TKalkEdit* edit, Currency value);
  void KindChosen();
  void FillBasis(const std::string& kind);
  void Fehler(const QString& text, TKalkEdit* focus);

  TDMMain& dm_;
  TDMArtikel* modul_ = nullptr;
  std::vector<TKalkEdit*> edits_;
  std::vector<TKalkEdit*> displays_;
  TKalkEdit* pageA_[4] = {};  // PROZ_VK, PREIS_VK, PREIS_ZUSCHLAG, PREIS_EK1 of page A
  Currency defaultMwst_ = Currency(19);
  bool refreshing_ = false;
  bool fehlerOffen_ = false;
  TKalkEdit* typing_ = nullptr;  // the field being typed in keeps its text while the others follow  // a box is up: leaving the field for it reports nothing more
};

}  // namespace kelmoria
