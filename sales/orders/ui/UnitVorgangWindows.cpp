/*
 * Builds the dialog that finds an existing document by kind and number, and fills the hooks
 * through which other parts of the program open document, address and notes windows. The kind's
 * integer value, kept as item data, drives both the number list and the final lookup. The dialog
 * only resolves an ID; the hook that ran it hands that ID to the document editor.
 * RegisterVorgangWindows has to run before a hook is used, and the hooks look at the global DMMain
 * when called, not when registered.
 */
#include "UnitVorgangWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdressSuche.h"
#include "UnitAdressauswahl.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitDMVorgangKondition.h"
#include "UnitDialogHelpers.h"
#include "UnitMasterdataDB.h"
#include "UnitOrdersDialogButtons.h"
#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "SalesOrdersSlots.h"
#include "UnitSalesShellHooks.h"
#include "UnitStandardLook.h"
#include "UnitVorgangAnlage.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangEdit.h"
#include "QtText.h"
#include "UnitAdressEdit.h"
#include "UnitFrameNotizen.h"

namespace kelmoria {

namespace {

// The dialog's caption and form with the kind list as its first row.
QFormLayout* Formular(QDialog* d, const char* name, const char* caption, QComboBox*& art) {
  d->setObjectName(QString::fromLatin1(name));
  d->setWindowTitle(T(caption));
  auto* l = new QVBoxLayout(d);
  auto* f = new QFormLayout;
  l->addLayout(f);
  art = new QComboBox(d);
  art->setObjectName(QStringLiteral("ComboArt"));
  for (const auto& e : VorgangsartenEintraege()) {
    // "Rechnung\t-5" becomes the visible text "Rechnung" with the number -5 as item data. An entry
    // without a tab would show its whole text and carry 0.
    const auto tab = e.find('\t');
    art->addItem(Q(e.substr(0, tab)), QString::fromStdString(e.substr(tab + 1)).toInt());
  }
  f->addRow(T("Vorgangsart:"), art);
  return f;
}

}  // namespace

// Only the value behind the tab reaches the lookups; the text is translated, so no code may
// compare against it.
std::vector<std::string> VorgangsartenEintraege() {
  return {_("Angebot") + std::string("\t-1"), _("Auftragsbestätigung") + std::string("\t-2"),
          _("Lieferschein") + std::string("\t-4"), _("Rechnung") + std::string("\t-5"),
          _("Gutschrift") + std::string("\t-6")};
}

TFormVorgangOeffnen::TFormVorgangOeffnen(TDMMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  QFormLayout* f = Formular(this, "FormVorgangOeffnen", "Vorgang öffnen", ComboArt);
  // The cast holds because Formular has just installed a QVBoxLayout; the buttons go into it,
  // below the form.
  auto* l = static_cast<QVBoxLayout*>(layout());
  ComboNummer = new QComboBox(this);
  ComboNummer->setObjectName(QStringLiteral("ComboNummer"));
  ComboNummer->setEditable(true);
  // Otherwise Enter would add the typed text as an entry that has no number in its item data.
  ComboNummer->setInsertPolicy(QComboBox::NoInsert);
  ComboNummer->setMinimumWidth(280);
  f->addRow(T("Vorgangsnummer:"), ComboNummer);
  AddOkAbbrechen(this, l, BtnOK, BtnAbbrechen);
  // OK must not accept directly: OKClick closes the dialog only once a document was found.
  disconnect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnOK, &QPushButton::clicked, this, [this] { OKClick(); });
  // Connected after Formular has filled the kinds, so adding them triggers no query; the call
  // below does the first fill.
  connect(ComboArt, &QComboBox::currentIndexChanged, this, [this] { FillNummern(); });
  FillNummern();
  ApplyStandardLook(this);
}

void TFormVorgangOeffnen::FillNummern() {
  ComboNummer->clear();
  try {
    for (const auto& [nummer, matchcode] : VorgangsnummernZurArt(dm_, ComboArt->currentData().toInt())) {
      const QString nr = Q(nummer);
      ComboNummer->addItem(nr + QStringLiteral("  ") + Q(matchcode), nr);
    }
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  // -1 for an empty list, so a kind without documents offers no number.
  ComboNummer->setCurrentIndex(ComboNummer->count() > 0 ? 0 : -1);
}

void TFormVorgangOeffnen::OKClick() {
  QString nr = ComboNummer->currentText().trimmed();
  // A chosen entry reads "1001  MEIER" and is replaced by its data "1001". Typed text that equals
  // no entry stays as it is and is cut at its first blank below, so "1001 MEIER" also gives
  // "1001".
  const int i = ComboNummer->findText(nr);
  if (i >= 0) nr = ComboNummer->itemData(i).toString();
  try {
    VorgangID = FindeVorgang(dm_, ComboArt->currentData().toInt(), nr.section(QLatin1Char(' '), 0, 0).toStdString());
  } catch (const std::exception& e) {
    ShowException(e, this);
    return;
  }
  if (VorgangID.empty()) {
    MessageDlg(T("Es gibt keinen Vorgang dieser Art mit der Nummer \"%1\".").arg(nr), TMsgDlgType::mtWarning, mbOK,
               this);
    return;
  }
  accept();
}

// The lambdas capture nothing, so no hook can hold on to a closed window or an old data module.
// Calling this again just assigns the same hooks anew.
void RegisterVorgangWindows() {
  // the address editor on a master address of the supplier conditions
  SalesOrdersSlots().AdresseBearbeiten = [](const std::string& adrID) { return ShowAdresseEditor(nullptr, TUID(adrID)); };
  // the notes window of the main window
  SalesCoreSlots().ShowNotizen = [] { RunShellAction([] { ShowNotizen(*DMMain, "", "", nullptr); }); };
  // the planning-only mode's working document in the document editor
  SalesCoreUiSlots().OpenPlanungsVorgang = [](QMdiArea* area, const TUID& vorgangID) -> QWidget* {
    if (!DMMain) return nullptr;
    auto* f = new TFormVorgangEdit(*DMMain, nullptr, nullptr, area);
    f->OpenVorgang(vorgangID.str());
    return f;
  };
  // "Lieferant hinzufügen" of the supplier conditions: master suppliers only
  SalesOrdersSlots().LieferantAuswahl = []() -> std::string {
    if (!DMMain) return {};
    // The address types are a bit mask, one bit per type, hence the shift.
    return AdresseAuswaehlen(*DMMain, 1 << adLieferant, QApplication::activeWindow()).str();
  };
  // the main window's document entries: a new document through the creation wizard, an existing one
  SalesCoreSlots().NeuerVorgang = [] {
    if (!DMMain) return;
    try {
      TFormVorgangAnlegenWizzard w(*DMMain, Form1Sales);
      w.Init("");
      if (w.exec() != QDialog::Accepted) return;
      BearbeiteVorgang(*DMMain, w.GetVorgangID().str(), Form1Sales);
    } catch (const std::exception& e) {
      ShowException(e, Form1Sales);
    }
  };
  SalesCoreSlots().VorgangOeffnen = [] {
    if (!DMMain) return;
    try {
      TFormVorgangOeffnen f(*DMMain, Form1Sales);
      if (f.exec() != QDialog::Accepted) return;
      // OKClick accepts only with an ID found, so VorgangID is not empty here.
      BearbeiteVorgang(*DMMain, f.VorgangID, Form1Sales);
    } catch (const std::exception& e) {
      ShowException(e, Form1Sales);
    }
  };
}

}  // namespace kelmoria
