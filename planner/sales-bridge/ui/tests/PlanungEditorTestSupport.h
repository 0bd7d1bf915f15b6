#pragma once
// The document editor on one document, shown and laid out at 1280 x 800 as a
// user sees it, so that its planner has a real view to draw into.

#include <QApplication>

#include <memory>
#include <string>

#include "OrdersTestSupport.h"
#include "UnitVorgangEdit.h"

namespace kelmoria {

// Answer is what the editor is told to each of its questions.
inline std::unique_ptr<TFormVorgangEdit> ShownEditor(TDMMain& dm, testsupport::TRecordingDialogs& dialogs, int Answer,
                                                     const std::string& id) {
  auto f = std::make_unique<TFormVorgangEdit>(dm, nullptr, &dialogs);
  f->Ask = [Answer](const QString&, unsigned) { return Answer; };
  f->OpenVorgang(id);
  f->show();
  QApplication::processEvents();
  f->setWindowState(Qt::WindowNoState);
  f->resize(1280, 800);
  QApplication::processEvents();
  return f;
}

}  // namespace kelmoria
