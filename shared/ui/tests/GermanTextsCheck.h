#pragma once
// What an English user must not see: German texts that have an English
// entry, texts with German letters (no entry yet), and window titles that
// name no window. Walks a window's widgets while translation is on.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QToolBox>
#include <QWidget>

#include <set>
#include <string>

#include "Translation.h"

namespace kelmoria::testing {

// Titles that name a kind of window or a class, not the window.
inline bool GenericTitle(const QString& title, const QWidget* w) {
  static const QStringList generic = {"Form", "Form1", "Dialog", "MainWindow", "Window", "Assistent", "Wizard",
                                      "Kelmoria", "ERROR"};
  const QString t = title.trimmed();
  return t.isEmpty() || generic.contains(t) || t == QString::fromLatin1(w->metaObject()->className());
}

// The tenant's own records show as they are stored: the article group a
// new tenant starts with and its salutations, which go onto letters as
// they are typed.
inline bool StoredData(const QString& t) {
  static const QStringList stored = {"Allgemein", "Firma", "Herr", "Frau"};
  return stored.contains(t);
}

// The German texts among what the widget shows: texts for which the
// catalogue has another (English) text, and texts with German letters.
class TGermanTexts {
 public:
  void Check(const QString& where, const QString& shown) {
    QString t = shown;
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t.isEmpty() || StoredData(t)) return;
    // a text with German letters has no English entry yet
    static const QRegularExpression umlaut(QStringLiteral("[äöüÄÖÜß]"));
    if (t.contains(umlaut)) {
      found.insert(where.toStdString() + ": \"" + t.toStdString() + "\" (no English entry)");
      return;
    }
    for (const QString& candidate : {t, shown, QString(shown).remove(QLatin1Char('&'))}) {
      const std::string s = candidate.toStdString();
      if (Translate(s) != s) {
        found.insert(where.toStdString() + ": \"" + s + "\"");
        return;
      }
    }
  }
  void Walk(const QString& window, QWidget* root) {
    auto in = [&](const QObject* o) { return window + " / " + o->objectName(); };
    Check(in(root) + " (title)", root->windowTitle());
    for (auto* l : root->findChildren<QLabel*>()) Check(in(l), l->text());
    for (auto* b : root->findChildren<QAbstractButton*>()) Check(in(b), b->text());
    for (auto* g : root->findChildren<QGroupBox*>()) Check(in(g), g->title());
    for (auto* e : root->findChildren<QLineEdit*>()) Check(in(e), e->placeholderText());
    for (auto* a : root->findChildren<QAction*>()) {
      Check(in(a), a->text());
      Check(in(a) + " (tip)", a->toolTip());
    }
    for (auto* m : root->findChildren<QMenu*>()) Check(in(m), m->title());
    for (auto* t : root->findChildren<QTabWidget*>())
      for (int i = 0; i < t->count(); ++i) Check(in(t), t->tabText(i));
    for (auto* t : root->findChildren<QToolBox*>())
      for (int i = 0; i < t->count(); ++i) Check(in(t), t->itemText(i));
    for (auto* c : root->findChildren<QComboBox*>())
      for (int i = 0; i < c->count(); ++i) Check(in(c), c->itemText(i));
    for (auto* v : root->findChildren<QAbstractItemView*>()) {
      const QAbstractItemModel* m = v->model();
      if (!m) continue;
      for (int c = 0; c < m->columnCount(); ++c)
        Check(in(v) + " (column)", m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
  }
  std::set<std::string> found;
};

}  // namespace kelmoria::testing
