#pragma once
// The head of a document: the fields frame ("Kopfdaten "), the texts
// frame ("Texte ": description, opening and closing text) and the dialog
// "Vorgangsdaten bearbeiten" that stacks both for the document editor.
// The frames own no data: they show and write the head module's edit buffer.

#include <QDialog>
#include <QGroupBox>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelmoria {

class TChoiceModel;
class TDMMain;
class TDMVorgang;
class TFrameRichEdit;

class TFrameVorgangKopfEinzel : public QGroupBox {
  Q_OBJECT
 public:
  TFrameVorgangKopfEinzel(TDMMain& dm, QWidget* parent = nullptr);
  // Refills kind and matchcode lists and shows the module's head.
  void SetDataSource(TDMVorgang& vorgang);
  // The editors into the head (edit buffer).
  void WriteTo(TDMVorgang& vorgang);
  // Shows the delivery date only for the kinds -5 .. -2.
  void KindChange();

  QComboBox* wwDBComboBox1;  // kind
  QLineEdit* EditVorgangsnummer;
  QComboBox* wwDBComboBoxMatchcode;
  QLineEdit* EditTitel;
  QDateEdit* wwDBDateTimePicker1;  // delivery date
  QDateEdit* wwDBDateTimePicker2;  // document date
  QLabel *LabelArt, *LabelNummer, *LabelLiefertermin, *LabelDatum;
  TChoiceModel* Arten;

 private:
  TDMMain& dm_;
  bool lieferterminLeer_ = true;
};

class TFrameVorgangKopfTexte : public QGroupBox {
  Q_OBJECT
 public:
  explicit TFrameVorgangKopfTexte(QWidget* parent = nullptr);
  void SetDataSources(TDMVorgang& vorgang, QAction* vortextVorlage, QAction* nachtextVorlage);
  void WriteTo(TDMVorgang& vorgang);
  void ReadFrom(TDMVorgang& vorgang);

  QTabWidget* PageControl;
  TFrameRichEdit *Beschreibung, *Vortext, *Nachtext;
  QPushButton *ButtonVortext, *ButtonNachtext;
  QWidget *PanelVortext, *PanelNachtext;
};

class TFormVorgangKopfEdit : public QDialog {
  Q_OBJECT
 public:
  TFormVorgangKopfEdit(TDMMain& dm, QWidget* parent = nullptr);
  void SetVorgang(TDMVorgang& vorgang);
  void BitBtn1Click();  // OK: the head and texts posted
  void BitBtn2Click();  // Abbrechen: head and texts cancelled

  TFrameVorgangKopfEinzel* FrameEinzel;
  TFrameVorgangKopfTexte* FrameTexte;
  QPushButton *BitBtn1, *BitBtn2;
  QAction *A_VortextVorlage, *A_NachtextVorlage;

 private:
  TDMVorgang* vorgang_ = nullptr;
};

}  // namespace kelmoria
