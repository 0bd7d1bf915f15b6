#pragma once
// A window's actions as one table: each row names the action and gives its
// texts, key, icon, what it does and when it may be used. The table makes
// the QActions from it. A row without a handler is a command whose part is
// not there: its action stays disabled, so no usable-looking entry does
// nothing.

#include <QIcon>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace kelmoria {

struct TActionRow {
  const char* Name;
  const char* Caption;
  const char* Hint;      // nullptr: none; "": the caption
  const char* Shortcut;  // portable key text ("Ctrl+Shift+S")
  // icon theme names, the first the theme has wins, separated by spaces
  const char* Icon;
  std::function<void()> Handler;  // empty: not built, the action stays disabled
  // empty: always, once there is a handler; a ruled row is off until the
  // window's first Refresh
  std::function<bool()> Enabled;
  bool Checkable;
  bool Checked;

  // Rows are written as brace lists that stop after the last field they need.
  TActionRow(const char* Name, const char* Caption, const char* Hint = nullptr, const char* Shortcut = nullptr,
             const char* Icon = nullptr, std::function<void()> Handler = {}, std::function<bool()> Enabled = {},
             bool Checkable = false, bool Checked = false)
      : Name(Name), Caption(Caption), Hint(Hint), Shortcut(Shortcut), Icon(Icon), Handler(std::move(Handler)),
        Enabled(std::move(Enabled)), Checkable(Checkable), Checked(Checked) {}
};

// How a window dresses and runs its actions.
struct TActionLook {
  // Captions and hints through the window's translation; empty: as written
  // (for windows translated as a whole afterwards).
  std::function<QString(const char*)> Text;
  // The picture of a row, given its caption as shown; empty: the row's
  // theme names.
  std::function<QIcon(const TActionRow& Row, const QString& Caption)> Icon;
  // Around every handler (a guard that shows its errors); empty: called as is.
  std::function<void(const std::function<void()>& Handler)> Run;
  Qt::ShortcutContext ShortcutContext = Qt::WindowShortcut;
  bool StatusTips = false;  // the tool tip also in the status bar
  // Added to the owner, so keys work for actions on no menu or bar.
  bool AddToOwner = true;
};

class TActionTable {
 public:
  // One QAction per row, a child of Owner, in row order; names are unique.
  void Build(QWidget* Owner, std::vector<TActionRow> Rows, TActionLook Look = {});

  // nullptr when no row has the name.
  QAction* Find(const std::string& Name) const;
  const TActionRow* Row(const std::string& Name) const;
  const std::vector<TActionRow>& Rows() const { return rows_; }
  std::vector<std::string> Names() const;
  // The action of each row, in row order.
  const std::vector<QAction*>& Actions() const { return actions_; }

  // Applies the enabling rules again: a row with a handler is enabled when
  // its rule holds (rows without a rule are left as they are), a row
  // without one is disabled.
  void Refresh() const;
  // What a trigger would do, whatever the action's state; false when the
  // row has no handler.
  bool Run(const std::string& Name) const;

 private:
  std::vector<TActionRow> rows_;
  std::vector<QAction*> actions_;
  std::map<std::string, std::size_t> index_;
  std::function<void(const std::function<void()>&)> run_;
};

}  // namespace kelmoria
