/*
 * Builds the window that collects calculation values for the marked articles and hooks it into the
 * sales slots. Each row pairs an input with a tick box, and signal handlers keep the two in step:
 * an input in use ticks its box, and clearing the box empties the input. The shared flag updating_
 * stops one handler's change from setting off the other. Once the dialog is accepted, Eingabe
 * copies ticks, numbers and price basis into a plain struct for the caller.
 */
#include "UnitKalkulation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "SalesOrdersSlots.h"
#include "Translation.h"
#include "UnitOrdersDialogButtons.h"
#include "QtText.h"

namespace kelmoria {

namespace {
// Order matters: the index into this table is also the index into CheckBox, Wert and the result's
// arrays, so a moved label would name the wrong value.
const char* const kLabels[kKalkulationsZeilen] = {
    "Listenpreis [%] auf Hersteller-Grundpreis", "Einkaufsrabatt [%] vom Hersteller-Grundpreis",
    "Verkaufsrabatt [%] vom Listenpreis",         "Preisbasis für Aufschläge",
    "Anlieferungsaufschlag [%]",                  "Vertragsaufschlag [%]",
    "Montageaufschlag [%]",                       "Mehrwertsteuer [%]"};
}  // namespace

TFormKalkulation::TFormKalkulation(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("Kalkulation markierter Artikel"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setProperty("helpContext", 27400);
  auto* l = new QVBoxLayout(this);
  auto* group = new QGroupBox(T("Kalkulation"), this);
  l->addWidget(group);
  auto* g = new QGridLayout(group);
  g->addWidget(new QLabel(T("Prozentwerte"), group), 0, 1);
  int r = 1;
  // The grid row r runs ahead of i because headings take rows of their own: value 0 lands in grid
  // row 2, value 3 in row 6 after the second heading, value 7 in row 10.
  for (int i = 0; i < kKalkulationsZeilen; ++i) {
    if (i == 0 || i == 3 || i == 7) {
      const char* head = i == 0 ? "Artikelpreise" : i == 3 ? "Aufschläge" : nullptr;
      if (head) {
        auto* h = new QLabel(T(head), group);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        g->addWidget(h, r++, 0);
      }
    }
    g->addWidget(new QLabel(T(kLabels[i]), group), r, 0);
    CheckBox[i] = new QCheckBox(T("neu kalkulieren"), group);
    CheckBox[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
    if (i == kzAufschlagsbasis) {
      Aufschlagsbasis = new QComboBox(group);
      Aufschlagsbasis->addItems({T("Einkaufspreis"), T("Listenpreis Hersteller"),
                                 T("Listenpreis nach Aufschlag/Abschlag")});
      // addItems on an empty combo selects the first entry; -1 restores "nothing chosen", and
      // doing so before connect keeps the handler quiet.
      Aufschlagsbasis->setCurrentIndex(-1);
      g->addWidget(Aufschlagsbasis, r, 1);
      connect(Aufschlagsbasis, &QComboBox::currentIndexChanged, this, [this](int idx) {
        if (updating_) return;
        updating_ = true;
        CheckBox[kzAufschlagsbasis]->setChecked(idx >= 0);
        updating_ = false;
      });
      connect(CheckBox[i], &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        updating_ = true;
        if (on && Aufschlagsbasis->currentIndex() < 0) Aufschlagsbasis->setCurrentIndex(0);
        if (!on) Aufschlagsbasis->setCurrentIndex(-1);
        updating_ = false;
      });
    } else {
      auto* s = new QDoubleSpinBox(group);
      s->setDecimals(2);
      s->setRange(-99999999999.0, 99999999999.0);
      Wert[i] = s;
      g->addWidget(s, r, 1);
      connect(s, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
        if (updating_) return;
        updating_ = true;
        CheckBox[i]->setChecked(v != 0);
        updating_ = false;
      });
      connect(CheckBox[i], &QCheckBox::toggled, this, [this, i](bool on) {
        // Unticking resets the number to 0. Ticking by hand leaves the 0 in place, so 0 can be
        // handed over as a ticked value, while entering 12.5 ticks the box by itself.
        if (updating_ || on) return;
        updating_ = true;
        Wert[i]->setValue(0);
        updating_ = false;
      });
    }
    g->addWidget(CheckBox[i], r, 2);
    ++r;
  }
  auto* hinweis = new QLabel(T("Hinweis: Es werden nur die angehakten Kalkulationswerte in den Artikeln geändert!"), this);
  hinweis->setWordWrap(true);
  l->addWidget(hinweis);
  AddOkAbbrechen(this, l, BtnOK, BtnAbbrechen);
}

bool TFormKalkulation::IsAnythingChecked() const {
  for (auto* c : CheckBox)
    if (c->isChecked()) return true;
  return false;
}

TKalkulationEingabe TFormKalkulation::Eingabe() const {
  TKalkulationEingabe e;
  for (int i = 0; i < kKalkulationsZeilen; ++i) {
    e.Angehakt[i] = CheckBox[i]->isChecked();
    // The price basis row has no spin box; its choice travels as the combo index instead, -1 when
    // none is chosen.
    if (Wert[i]) e.Wert[i] = Wert[i]->value();
  }
  e.Aufschlagsbasis = Aufschlagsbasis->currentIndex();
  return e;
}

void RegisterKalkulationDialog() {
  SalesOrdersSlots().KalkulationDialog = []() -> std::optional<TKalkulationEingabe> {
    TFormKalkulation f;
    if (f.exec() != QDialog::Accepted) return std::nullopt;
    return f.Eingabe();
  };
}

}  // namespace kelmoria
