#pragma once
// The start page: greeting and large buttons for the main actions in
// three groups centred across the window.

#include <QWidget>

class QAction;
class QFrame;
class QGroupBox;
class QMdiArea;

namespace kelmoria {

// Left edges of the heading and the three groups for a window width
// (each term rounded to the nearest integer, halves to even).
struct TStartseiteLayout {
  int Panel2;
  int Group1;
  int Group2;
  int Group3;
};
TStartseiteLayout StartseiteLayout(int Width, int PanelWidth, int GroupWidth);

class TFormStartseite : public QWidget {
  Q_OBJECT
 public:
  // Actions: where the buttons find the main window's actions by name
  // (A_Adresse ...). Opens in Area, or the main work area when none.
  TFormStartseite(QObject* Actions, QMdiArea* Area = nullptr);

  QFrame* Panel2 = nullptr;
  QGroupBox* JvgGroupBox1 = nullptr;
  QGroupBox* JvgGroupBox2 = nullptr;
  QGroupBox* JvgGroupBox3 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormResize();
};

}  // namespace kelmoria
