/*
 * Turns a list of rows into QActions and keeps three containers in step: row i belongs to action
 * i, and the index maps a name to i. Build comes first; Refresh follows once the window is
 * complete, as rows with a rule start disabled. A triggered action and a direct call both end in
 * Run, so the wrapper given to Build surrounds either.
 */
#include "ActionTable.h"

#include <QAction>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

namespace kelmoria {

namespace {

QIcon ThemeIcon(const char* Names) {
  if (!Names) return {};
  for (const QString& n : QString::fromLatin1(Names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QIcon icon = QIcon::fromTheme(n);
    if (!icon.isNull()) return icon;
  }
  return {};
}

}  // namespace

void TActionTable::Build(QWidget* Owner, std::vector<TActionRow> Rows, TActionLook Look) {
  rows_ = std::move(Rows);
  run_ = std::move(Look.Run);
  actions_.clear();
  index_.clear();
  const auto text = [&](const char* s) { return Look.Text ? Look.Text(s) : QString::fromUtf8(s); };
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TActionRow& r = rows_[i];
    // A second row of the same name would leave one action unreachable.
    if (!index_.emplace(r.Name, i).second) throw std::logic_error(std::string("action twice: ") + r.Name);
    const QString caption = text(r.Caption);
    auto* a = new QAction(caption, Owner);
    a->setObjectName(QString::fromLatin1(r.Name));
    a->setIcon(Look.Icon ? Look.Icon(r, caption) : ThemeIcon(r.Icon));
    if (r.Hint) a->setToolTip(*r.Hint ? text(r.Hint) : caption);
    // This has to come after the tool tip is set, because it copies it. Without a hint, Qt derives
    // the tool tip from the caption.
    if (Look.StatusTips) a->setStatusTip(a->toolTip());
    if (r.Shortcut && *r.Shortcut) {
      a->setShortcut(QKeySequence(QString::fromLatin1(r.Shortcut)));
      a->setShortcutContext(Look.ShortcutContext);
    }
    // A row marked only as checked becomes checkable too, since the state needs a checkable
    // action.
    a->setCheckable(r.Checkable || r.Checked);
    a->setChecked(r.Checked);
    // A rule may ask for parts of the window not made yet: it is first
    // asked at the window's first Refresh.
    a->setEnabled(r.Handler && !r.Enabled);
    // The lambda keeps the table's address and the row number, so the table must stay in place
    // while its actions can fire. With Owner as context, the connection ends when Owner is
    // destroyed.
    if (r.Handler) QObject::connect(a, &QAction::triggered, Owner, [this, i] { Run(rows_[i].Name); });
    if (Look.AddToOwner) Owner->addAction(a);
    actions_.push_back(a);
  }
}

QAction* TActionTable::Find(const std::string& Name) const {
  auto it = index_.find(Name);
  return it == index_.end() ? nullptr : actions_[it->second];
}

const TActionRow* TActionTable::Row(const std::string& Name) const {
  auto it = index_.find(Name);
  return it == index_.end() ? nullptr : &rows_[it->second];
}

std::vector<std::string> TActionTable::Names() const {
  std::vector<std::string> names;
  names.reserve(rows_.size());
  for (const TActionRow& r : rows_) names.emplace_back(r.Name);
  return names;
}

void TActionTable::Refresh() const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TActionRow& r = rows_[i];
    if (!r.Handler)
      actions_[i]->setEnabled(false);
    else if (r.Enabled)
      actions_[i]->setEnabled(r.Enabled());
  }
}

bool TActionTable::Run(const std::string& Name) const {
  const TActionRow* r = Row(Name);
  if (!r || !r->Handler) return false;
  // Without a wrapper, an exception from the handler reaches the caller.
  if (run_)
    run_(r->Handler);
  else
    r->Handler();
  return true;
}

}  // namespace kelmoria
