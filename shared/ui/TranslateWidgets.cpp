#include "TranslateWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include <cstring>

#include "Translation.h"

namespace kelmoria {
namespace {

// Identifiers and technical strings, never user texts. currentText only
// mirrors the selected item, which is translated with the items.
bool IsTechnicalProperty(const char* name) {
  for (const char* p : {"objectName", "styleSheet", "windowFilePath", "windowRole", "inputMask", "currentText"})
    if (std::strcmp(name, p) == 0) return true;
  return false;
}

// QObject::inherits, but our classes live in namespaces and the table
// names them without: "kelmoria::TFormAdressEdit" is a TFormAdressEdit.
bool InheritsByName(const QObject* o, const char* className) {
  for (const QMetaObject* m = o->metaObject(); m != nullptr; m = m->superClass()) {
    const char* name = m->className();
    if (const char* sep = std::strrchr(name, ':')) name = sep + 1;
    if (std::strcmp(name, className) == 0) return true;
  }
  return false;
}

class TComponentTranslator {
 public:
  void Visit(QObject* o) {
    if (o == nullptr || visited_.contains(o)) return;
    visited_.insert(o);
    const TInheritsFn inherits = [o](const char* className) { return InheritsByName(o, className); };
    if (!IsClassIgnored(inherits)) {
      TranslateProperties(o, inherits);
      TranslateItems(o);
    }
    // actions may belong to another owner, so they are not always children
    if (auto* w = qobject_cast<QWidget*>(o)) {
      for (QAction* a : w->actions()) {
        Visit(a);
        Visit(a->menu());
      }
    }
    for (QObject* child : o->children()) Visit(child);
  }

 private:
  static void TranslateProperties(QObject* o, const TInheritsFn& inherits) {
    const QMetaObject* meta = o->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      if (p.metaType().id() != QMetaType::QString || !p.isReadable() || !p.isWritable()) continue;
      if (IsTechnicalProperty(p.name()) || IsPropertyIgnored(inherits, p.name())) continue;
      // Writing only changes keeps derived texts (an action's tool tip
      // follows its text) derived.
      Replace(p.read(o).toString(), [&](const QString& t) { p.write(o, t); });
    }
  }

  // Calls set(translation) when the catalogue has another text; item
  // models behind data-bound combo boxes need not take writes.
  template <typename Set>
  static void Replace(const QString& text, Set set) {
    const QString translated = TranslateQ(text);
    if (translated != text) set(translated);
  }

  static void TranslateItems(QObject* o) {
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
      for (int i = 0; i < combo->count(); ++i)
        Replace(combo->itemText(i), [&](const QString& t) { combo->setItemText(i, t); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
      for (int i = 0; i < tabs->count(); ++i) {
        Replace(tabs->tabText(i), [&](const QString& t) { tabs->setTabText(i, t); });
        Replace(tabs->tabToolTip(i), [&](const QString& t) { tabs->setTabToolTip(i, t); });
      }
    } else if (auto* list = qobject_cast<QListWidget*>(o)) {
      for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        Replace(item->text(), [&](const QString& t) { item->setText(t); });
        Replace(item->toolTip(), [&](const QString& t) { item->setToolTip(t); });
      }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(o)) {
      if (QTreeWidgetItem* header = tree->headerItem())
        for (int c = 0; c < header->columnCount(); ++c)
          Replace(header->text(c), [&](const QString& t) { header->setText(c, t); });
    }
  }

  QSet<QObject*> visited_;
};

}  // namespace

QString TranslateQ(const QString& text) {
  if (text.isEmpty()) return text;
  return QString::fromStdString(Translate(text.toStdString()));
}

void TranslateComponent(QObject* root) {
  TComponentTranslator translator;
  translator.Visit(root);
}

}  // namespace kelmoria
