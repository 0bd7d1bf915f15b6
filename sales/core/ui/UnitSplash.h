#pragma once
// Splash window of the start: picture, status line and version label;
// reads the command line that chooses the start-up mode.

#include <QStringList>
#include <QWidget>

#include <string>

class QLabel;

namespace kelmoria {

// What the command line selects.
struct TCommandLineChoice {
  bool ForceSalesLight = false;
  std::string OpenFile;
};

// "-planung" in any case, or an existing file (the last one wins), selects
// the planning-only mode; the file is kept as typed. Other words are
// ignored.
TCommandLineChoice ReadCommandLine(const QStringList& Params);

class TFormSplash : public QWidget {
  Q_OBJECT
 public:
  // ProgramFile: the program whose version is shown and beside which the
  // pictures lie; Params: the command line without the program name.
  TFormSplash(const std::string& ProgramFile, const QStringList& Params, QWidget* Parent = nullptr);
  ~TFormSplash() override;

  // "ProductVersion" of the program file's version block; empty without.
  std::string GetFileVersion() const;

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;    // status line
  QLabel* JvLabel1 = nullptr;  // version

 protected:
  // The first dialog of the start hides the splash: kept on top, it would
  // cover the dialog.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FormCreate(const QStringList& Params);
  std::string FProgramFile;
};

// Set while the splash window lives.
extern TFormSplash* FormSplash;

// Writes the status line and lets it show; does nothing without splash.
void SplashStatus(const QString& Text);

}  // namespace kelmoria
