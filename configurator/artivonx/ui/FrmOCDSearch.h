#pragma once
// The search form of a manufacturer above the node list: the search text
// with its history, partial search, and the button that hangs the found
// articles under the manufacturer's search node.

#include <functional>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kelmoria::configurator {
class TOCD_CacheManager;
}

namespace kelmoria::configurator::artivonx {

class TOCDSearchNode;

class TFormOCDSearch : public QWidget {
 public:
  explicit TFormOCDSearch(QWidget* parent = nullptr);
  void Init(TOCDSearchNode* aOCDSearchNode, TOCD_CacheManager* aCache_ManagerOCD);
  // The search as the button starts it; true when articles were found.
  bool Search();
  TOCD_CacheManager* Cache_ManagerOCD() const { return fCache_ManagerOCD; }

  QComboBox* SearchText;
  QPushButton* SearchButton;
  QCheckBox* PartialSearch;
  // A refused search text's message; tests answer it.
  std::function<void(const QString& text)> ShowError;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateButton();
  TOCDSearchNode* fOCDSearchNode = nullptr;
  TOCD_CacheManager* fCache_ManagerOCD = nullptr;
};

}  // namespace kelmoria::configurator::artivonx
