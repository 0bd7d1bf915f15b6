#pragma once
// "Wandelement-Bibliothek": the doors, windows and openings of the
// library folders as pictures on three tabs; a double click hands the
// chosen file's path to OnElementChosen. The folders are read on the
// first showing only.

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTabBar;

namespace kelmoria {

class TGLWallElement;

class TGLWallElementViewer : public QDialog {
  Q_OBJECT
 public:
  explicit TGLWallElementViewer(QWidget* Parent = nullptr);
  ~TGLWallElementViewer() override;

  std::function<void(const std::string& Path)> OnElementChosen;

  // Tab 0 windows, 1 doors, 2 openings.
  void SelectTab(int Index);
  int CurrentTab() const;
  bool Loaded() const { return loaded_; }
  // Paths of a tab's files, in the order of its pictures.
  std::vector<std::string> Files(int Tab) const;
  QListWidget* List() const { return ListView1; }
  QTabBar* Tabs() const { return JvgTabControl1; }
  // The files that could not be read, as the dialog tells the user.
  QString ProblemText() const;
  // Picture of an element: rendered in 3D, or its plan symbol when no
  // OpenGL context can be made.
  static QImage Preview(TGLWallElement& Element);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  struct TEntry {
    std::string Path;
    QString Description;
    QImage Picture;
  };
  void LoadLibrary();
  void FillList();
  void Choose();

  QTabBar* JvgTabControl1;
  QListWidget* ListView1;
  QLabel* problems_;
  std::array<std::vector<TEntry>, 3> entries_;
  bool loaded_ = false;
};

}  // namespace kelmoria
