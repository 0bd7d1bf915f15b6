#pragma once
// The installation frame of the compact mode: every package of a folder
// as a checked row with its size, and the free space of the target.

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QWidget>

#include <vector>

#include "PackageInstall.h"

class QCheckBox;

namespace kelmoria::datamanager {

class TFrameDataInstall : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameDataInstall(QWidget* parent = nullptr);
  ~TFrameDataInstall() override;

  void Init(const std::string& QuelleArchivPfad, const std::string& ZielqvoDatenPfad);
  // True when every checked package was installed. Failures are shown and
  // their rows stay checked. aOcd follows OCD packages (the main window);
  // without it they move this frame's bar by the same rule.
  bool Install(IOcdProgress* aOcd = nullptr);

  const TInstallList& List() const { return FList; }
  QLabel* LabelIG = nullptr;
  QLabel* LabelSP = nullptr;
  QLabel* Label4 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  std::vector<QCheckBox*> CB;
  std::vector<QLabel*> GR;
  std::vector<QLabel*> GR_;

 private:
  void BuildList();
  void RowClick(int aIndex);
  void UpdateSpaceLabels();

  TInstallList FList;
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* FRows = nullptr;
};

}  // namespace kelmoria::datamanager
