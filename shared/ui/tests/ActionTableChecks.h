#pragma once
// What no window's action table may show, walked on the real window: an
// enabled action that does nothing, one key on two actions (Qt then fires
// neither), two entries of one text in the same menu or tool bar.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ActionTable.h"

namespace kelmoria::testing {

inline std::vector<std::string> ActionTableFaults(const TActionTable& Table, const QWidget& Window) {
  std::vector<std::string> faults;
  std::map<QString, std::string> keys;
  std::set<const QAction*> own;
  for (const TActionRow& r : Table.Rows()) {
    const QAction* a = Table.Find(r.Name);
    own.insert(a);
    if (a->isEnabled() && !r.Handler) faults.push_back(std::string(r.Name) + ": enabled without a handler");
    if (a->shortcut().isEmpty()) continue;
    const QString key = a->shortcut().toString(QKeySequence::PortableText);
    if (auto [it, fresh] = keys.emplace(key, r.Name); !fresh)
      faults.push_back(key.toStdString() + " on " + it->second + " and " + r.Name);
  }
  const auto entries = [&](const QString& Where, const QList<QAction*>& Actions) {
    std::map<QString, std::string> seen;
    for (const QAction* a : Actions) {
      if (!own.count(a)) continue;
      const QString text = QString(a->text()).remove(QLatin1Char('&'));
      if (auto [it, fresh] = seen.emplace(text, a->objectName().toStdString()); !fresh)
        faults.push_back(Where.toStdString() + ": \"" + text.toStdString() + "\" on " + it->second + " and " +
                         a->objectName().toStdString());
    }
  };
  for (const QMenu* m : Window.findChildren<QMenu*>()) entries(m->title() + m->objectName(), m->actions());
  for (const QToolBar* t : Window.findChildren<QToolBar*>()) entries(t->objectName(), t->actions());
  return faults;
}

}  // namespace kelmoria::testing
