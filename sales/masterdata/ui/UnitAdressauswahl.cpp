/*
 * Lets the user pick an address from the full list in a modal dialog, and can put a picked
 * customer in place of a project's customer. Callers set the filter members before exec(), since
 * the list reads them at the first show. OK copies the choice into members that can be read after
 * closing.
 */
#include "UnitAdressauswahl.h"

#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitFrameAdressliste.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {
}  // namespace

TFormAdressauswahl::TFormAdressauswahl(TDMMain& dm, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAdressauswahl"));
  setWindowTitle(T("Adressauswahl"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  auto* l = new QVBoxLayout(this);
  FrameAdressListe1 = new TFrameAdressListe(dm, this);
  l->addWidget(FrameAdressListe1, 1);
  auto* b = new QHBoxLayout;
  l->addLayout(b);
  b->addStretch();
  BtnOK = new QPushButton(QIcon::fromTheme("dialog-ok"), T("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnAbbrechen = new QPushButton(QIcon::fromTheme("dialog-cancel"), T("Abbrechen"), this);
  BtnAbbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));
  b->addWidget(BtnOK);
  b->addWidget(BtnAbbrechen);
  connect(BtnOK, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  resize(1000, 600);
  ApplyStandardLook(this);
}

void TFormAdressauswahl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A second show keeps the list as the user left it.
  if (activated_) return;
  activated_ = true;
  FrameAdressListe1->SetAuswahlModus(MitStammadressen, MitProjektadressen, MitVorgangsadressen, AdrTypen);
}

void TFormAdressauswahl::OKClick() {
  Adressnummer = FrameAdressListe1->GetAdressnummer();
  AdrID = FrameAdressListe1->GetAdrID();
  accept();
}

TAdressauswahlRunner& AdressauswahlRunner() {
  // Empty at first, in which case AdresseAuswaehlen shows the real dialog.
  static TAdressauswahlRunner runner;
  return runner;
}

TUID AdresseAuswaehlen(TDMMain& dm, int adrTypen, QWidget* parent) {
  if (AdressauswahlRunner()) return AdressauswahlRunner()(dm, adrTypen, parent);
  TFormAdressauswahl f(dm, parent);
  f.AdrTypen = adrTypen;
  f.MitStammadressen = true;
  f.MitProjektadressen = false;
  f.MitVorgangsadressen = false;
  if (f.exec() != QDialog::Accepted) return {};
  return f.AdrID;
}

bool ChangeKundenAdresseMitAuswahl(TDMMain& dm, db::TTransaction* transaction, const std::string& projID,
                                   const std::string& kundeID, const std::string& vorgangID, QWidget* parent) {
  if (qvoConfig && qvoConfig->ForceSalesLight) return false;
  // 1 << 2 is 4, the mask that admits ADR_TYP 2 alone.
  const TUID neu = AdresseAuswaehlen(dm, 1 << 2, parent);  // customers only
  if (neu.empty()) return false;
  // the change runs in the main module's transaction; when nobody holds it
  // open, it is one unit of its own
  db::TTransaction& t = dm.IBTransaction1;
  // A transaction found open belongs to whoever started it: it is neither committed nor rolled
  // back here, and the error is passed on so that its holder can decide. One started here ends
  // here in both cases.
  const bool eigene = !t.Active();
  if (eigene) t.Start();
  try {
    dm.ChangeKundenAdresse(transaction, projID, vorgangID, kundeID, neu);
    if (eigene) t.Commit();
  } catch (...) {
    if (eigene && t.Active()) t.Rollback();
    throw;
  }
  return true;
}

}  // namespace kelmoria
