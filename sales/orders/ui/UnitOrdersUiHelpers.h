#pragma once
// Small pieces the order windows share: a named, translated action and
// the standard question box.

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <functional>

#include "QtText.h"
#include "UnitDialogHelpers.h"

namespace kelmoria {

// An action of the owner with its object name, translated caption and hint,
// and keys given as text ("Ctrl+N").
inline QAction* Action(QWidget* owner, const char* name, const char* caption, const char* hint,
                       const char* keys = nullptr) {
  auto* a = new QAction(T(caption), owner);
  a->setObjectName(QString::fromLatin1(name));
  a->setToolTip(T(hint));
  if (keys) a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
  owner->addAction(a);
  return a;
}

// Asks over the widget: a warning for OK alone, else a confirmation.
inline std::function<int(const QString&, unsigned)> StandardAsk(QWidget* w) {
  return [w](const QString& text, unsigned buttons) {
    return MessageDlg(text, buttons == mbOK ? TMsgDlgType::mtWarning : TMsgDlgType::mtConfirmation, buttons, w);
  };
}

}  // namespace kelmoria
