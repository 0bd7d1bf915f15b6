#pragma once
// The "OK" (default) and "Abbrechen" buttons at the right of a dialog's
// bottom row, accepting and rejecting it.
#include <QBoxLayout>
#include <QDialog>
#include <QIcon>
#include <QPushButton>

#include "Translation.h"

namespace kelmoria {

inline QHBoxLayout* AddOkAbbrechen(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& abbrechen) {
  auto* b = new QHBoxLayout;
  layout->addLayout(b);
  b->addStretch();
  ok = new QPushButton(QIcon::fromTheme("dialog-ok"), QString::fromUtf8(_("OK")), dialog);
  ok->setDefault(true);
  abbrechen = new QPushButton(QIcon::fromTheme("dialog-cancel"), QString::fromUtf8(_("Abbrechen")), dialog);
  b->addWidget(ok);
  b->addWidget(abbrechen);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(abbrechen, &QPushButton::clicked, dialog, &QDialog::reject);
  return b;
}

}  // namespace kelmoria
