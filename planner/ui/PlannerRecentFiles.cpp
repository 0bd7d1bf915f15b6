// The "Neu öffnen" submenus of the file menus: the settings object's
// recent files, read anew each time "Datei" opens. Opening and saving in
// the planner itself never add to that list; the host keeps it.
#include <QMenu>

#include <iterator>
#include <string>
#include <vector>

#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

void TForm_Main::ConnectRecentMenus() {
  const char* const names[] = {"NeuOeffnen2D", "NeuOeffnen3D"};
  for (std::size_t i = 0; i < recentMenus_.size(); ++i) {
    QMenu* sub = recentMenus_[i];
    if (i < std::size(names)) sub->setObjectName(names[i]);
    // The submenu was made by its "Datei" menu.
    if (auto* file = qobject_cast<QMenu*>(sub->parentWidget()))
      connect(file, &QMenu::aboutToShow, this, [this] { RebuildRecentMenus(); });
  }
  RebuildRecentMenus();
}

void TForm_Main::RebuildRecentMenus() {
  std::vector<std::string> files;
  if (qvoConfig) qvoConfig->GetRecentFiles(files);
  recent_.clear();
  for (const std::string& f : files) recent_ << Q(f);
  // Only a host opens a recent file; without one an entry would do nothing.
  const bool opens = messages_ && messages_->OnLoadScene;
  for (QMenu* m : recentMenus_) {
    m->clear();
    for (int i = 0; i < recent_.size(); ++i) {
      QAction* a = m->addAction(recent_[i]);
      a->setData(i);
      a->setEnabled(opens);
      connect(a, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
    }
    m->setEnabled(!recent_.isEmpty());
  }
}

void TForm_Main::OpenRecentFile(int Index) {
  if (Index < 0 || Index >= recent_.size()) return;
  if (messages_ && messages_->OnLoadScene) messages_->OnLoadScene(recent_[Index].toStdString());
}

}  // namespace kelmoria
