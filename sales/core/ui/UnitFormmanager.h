#pragma once
// The bar of buttons under the sales main window's work area: one button
// per open project window, which brings that window to the front.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QToolButton;
class QWidget;

namespace kelmoria {

// Failures of the bar (missing panel, lists or window).
class EFormmanager : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kFormmanagerButtonWidth = 180;
inline constexpr int kFormmanagerButtonGap = 2;
inline constexpr int kFormmanagerGroupIndex = 99;
inline constexpr int kFormmanagerTagOffset = 99;

class TFormmanager {
 public:
  // Raises "Übergebenes Objekt nicht initialisiert!" without a panel.
  explicit TFormmanager(QWidget* Panel);
  ~TFormmanager();
  TFormmanager(const TFormmanager&) = delete;
  TFormmanager& operator=(const TFormmanager&) = delete;

  // Called by a bar button before it maximises its window: the main
  // window's minimising and closing of its other children.
  void SetOnBeforeActivate(std::function<void()> handler) { FOnBeforeActivate = std::move(handler); }

  int Add(QWidget* Form);
  bool Remove(QWidget* Form);
  void ActivateFirst();
  // Closes the windows from the last to the first. A window that refuses
  // stops the walk: the result is then false.
  bool CloseAll();
  int Count() const;
  int IndexOf(const QWidget* Form) const;
  QWidget* GetForm(int Index) const;
  void SetButtonCaption(QWidget* Form, const QString& Caption, const QString& Hint);

  // For the main window and for tests: the button of a registered window.
  QToolButton* Button(int Index) const;

  // Maximises a window, or the MDI frame around it.
  static void Maximize(QWidget* Form);

 private:
  void CheckLists() const;
  void ButtonClick(QToolButton* Button);
  void LayoutButtons();

  QPointer<QWidget> FPanel;
  // context of the connections, so none outlives the manager
  std::unique_ptr<QObject> FContext;
  std::unique_ptr<QList<QPointer<QWidget>>> FForms;
  std::unique_ptr<QList<QToolButton*>> FButtons;
  std::function<void()> FOnBeforeActivate;
};

}  // namespace kelmoria
