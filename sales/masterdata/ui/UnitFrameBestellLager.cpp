#include "UnitFrameBestellLager.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitDMLager.h"
#include "UnitDialogHelpers.h"
#include "UnitLagerInput.h"
#include "UnitLagerumbuchungWizzard.h"
#include "QtText.h"

namespace kelmoria {

namespace {
QString Title(const char* s) { return LagerTitle(s); }
}  // namespace

TFrameBestellLager::TFrameBestellLager(TDMMain& dm, QWidget* parent)
    : TFrame(parent), FDM(dm), FLager(std::make_unique<TDMLager>(dm)) {
  setObjectName(QStringLiteral("FrameBestellLager"));
  auto* outer = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(T("Lager "), this);
  outer->addWidget(GroupBox1);
  auto* g = new QVBoxLayout(GroupBox1);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(T("Lagermengen"), GroupBox1));
  wwDBGrid1 = new QTableWidget(0, 2, GroupBox1);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  wwDBGrid1->setHorizontalHeaderLabels({Title("Lager"), Title("Lagerbestand")});
  SetGridStyle(wwDBGrid1, false);
  SingleLineRows(wwDBGrid1);
  wwDBGrid1->verticalHeader()->hide();
  wwDBGrid1->setColumnWidth(0, 38 * 6);
  wwDBGrid1->setColumnWidth(1, 15 * 6);
  left->addWidget(wwDBGrid1);
  // the footer row under the columns
  auto* footer = new QHBoxLayout;
  footer->setSpacing(0);
  FooterLager = new QLabel(GroupBox1);
  FooterLager->setObjectName(QStringLiteral("FooterLager"));
  FooterLager->setFrameShape(QFrame::Panel);
  FooterLagerbestand = new QLabel(GroupBox1);
  FooterLagerbestand->setObjectName(QStringLiteral("FooterLagerbestand"));
  FooterLagerbestand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FooterLagerbestand->setFrameShape(QFrame::Panel);
  footer->addWidget(FooterLager);
  footer->addWidget(FooterLagerbestand);
  footer->addStretch();
  footer->setContentsMargins(wwDBGrid1->frameWidth(), 0, 0, 0);
  BindFooter(wwDBGrid1, {FooterLager, FooterLagerbestand});
  left->addLayout(footer);
  top->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  Memo1 = new QPlainTextEdit(GroupBox1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  QStringList lines;
  for (const char* l : {"Links: ", "Ansicht der Lagermengen im Stammlager. ",
                        "Diese Ansicht selektiert die Lagermengen aus dem ",
                        "Stammdatenlager und gibt sie pro Lager aus.", "", "Unten:",
                        "Ansicht über Lagermengen nach Kunde gruppiert.",
                        "Diese Ansicht zeigt alle \"Lagerbewegungen\" nach Kunden ",
                        "gruppiert. Die Daten werden aus den verschiedenen ", "Vorgängen aufsummiert."})
    lines << (*l ? T(l) : QString());
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  right->addWidget(Memo1, 1);
  Button1 = new QPushButton(T("Lagerumbuchung"), GroupBox1);
  Button1->setObjectName(QStringLiteral("Button1"));
  right->addWidget(Button1);
  top->addLayout(right, 1);
  g->addLayout(top);
  g->addWidget(new QLabel(T("Vorgangsspezifische Mengen:"), GroupBox1));
  wwDBGrid2 = new QTableWidget(0, 7, GroupBox1);
  wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
  wwDBGrid2->setHorizontalHeaderLabels({Title("Adressnummer~(Kunde)"), Title("Matchcode~(Kunde)"),
                                        Title("zu bestellende~Mengen"), Title("bestellte~Mengen"),
                                        Title("gelieferte~Mengen"), Title("zu liefernde~Mengen"),
                                        Title("Lagermengen~(Kundenlager)")});
  SetGridStyle(wwDBGrid2, false);
  wwDBGrid2->verticalHeader()->hide();
  for (int c = 0; c < 7; ++c) wwDBGrid2->setColumnWidth(c, c < 2 ? 20 * 7 : 100);
  g->addWidget(wwDBGrid2, 1);
  connect(Button1, &QPushButton::clicked, this, [this] { A_LagerumbuchungExecute(); });
  ApplyStandardLook(this);
  Button1->setEnabled(false);
}

TFrameBestellLager::~TFrameBestellLager() {
  try {
    FLager->CloseLager(false);
  } catch (...) {
  }
}

void TFrameBestellLager::OpenLager(db::TTransaction* transaction, const std::string& artID) {
  FLager->OpenLager(transaction, artID);
  Refresh();
}

void TFrameBestellLager::CloseLager(bool commit) {
  FLager->CloseLager(commit);
  Refresh();
}

void TFrameBestellLager::Refresh() {
  const auto& bl = FLager->DSBL;
  wwDBGrid1->setRowCount(int(bl.size()));
  for (int r = 0; r < int(bl.size()); ++r) {
    wwDBGrid1->setItem(r, 0, ReadOnlyItem(Q(bl[size_t(r)].LAGER)));
    wwDBGrid1->setItem(r, 1, ReadOnlyItem(QString::number(bl[size_t(r)].LAGERBESTAND), Qt::AlignRight | Qt::AlignVCenter));
  }
  const auto& k = FLager->DSBLKunden;
  wwDBGrid2->setRowCount(int(k.size()));
  for (int r = 0; r < int(k.size()); ++r) {
    const auto& z = k[size_t(r)];
    wwDBGrid2->setItem(r, 0, ReadOnlyItem(Q(z.ADRESSNUMMER)));
    wwDBGrid2->setItem(r, 1, ReadOnlyItem(Q(z.MATCHCODE)));
    int c = 2;
    for (std::int64_t v : {z.SZBM, z.SBEM, z.SGEM, z.SZLM, z.SLAM})
      wwDBGrid2->setItem(r, c++, ReadOnlyItem(QString::number(v), Qt::AlignRight | Qt::AlignVCenter));
  }
  Button1->setEnabled(FLager->LagerOffen());
  wwDBGrid1UpdateFooter();
}

void TFrameBestellLager::wwDBGrid1UpdateFooter() {
  FooterLager->setText(T("Gesamte Lagermenge (ohne Kundenlager)"));
  FooterLagerbestand->setText(QString::number(FLager->GetSummeLAM()));
}

void TFrameBestellLager::A_LagerumbuchungExecute() {
  const std::string art = FLager->ArtikelID();
  try {
    TFormLagerumbuchungWizzard w(FDM, this);
    w.Init(art);
    if (w.exec() == mrOk) {
      FLager->RefreshLager(art);
      Refresh();
    }
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

}  // namespace kelmoria
