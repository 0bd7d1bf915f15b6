/*
 * Provides two dialogs, the newsletter subscription and the info service link, and stores when
 * each is due again. The subscription dialog fills in the user's own address, builds a mail from
 * the fields and sends it by SMTP, or through the desktop's mail program if no server is
 * configured. Both dialogs override done, so that every way of closing passes through the code
 * that writes the next date to the configuration. The functions at the end run the dialogs modally
 * and hook the subscription into the sales core's slots.
 */
#include "UnitNewsletterAnmeldung.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitEigeneAnschrift.h"
#include "UnitDialogHelpers.h"
#include "UnitMdiChild.h"
#include "UnitSalesShellHooks.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Today plus months, the day kept or the month's last day (as IncMonth does).
double IncMonthFromToday(int months) {
  using namespace std::chrono;
  const year_month_day today{TDateTime::Date().ToSysDays()};
  year_month_day next = today + std::chrono::months{months};
  // Adding months keeps the day number, which may not exist in the new month: 31 January plus 1
  // gives 31 February, not a valid date, and becomes 28 or 29 February. 15 January simply becomes
  // 15 February.
  if (!next.ok()) next = year_month_day_last{next.year(), month_day_last{next.month()}};
  return TDateTime::FromSysDays(sys_days{next}).Value();
}

}  // namespace

TFormNewsletterAnmeldung::TFormNewsletterAnmeldung(TDMMain& DM, QWidget* Owner) : QDialog(Owner), FDM(DM) {
  setObjectName(QStringLiteral("FormNewsletterAnmeldung"));
  setWindowTitle(QStringLiteral("Kelmoria Newsletter abonnieren"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(SalesDialogFont());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  Memo2 = new QPlainTextEdit(this);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setGeometry(8, 8, 306, 89);
  Memo2->setReadOnly(true);
  Memo2->setFrameShape(QFrame::NoFrame);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo2->setPlainText(QStringList{T("Abonnieren Sie jetzt den Kelmoria-Newsletter und "),
                                  T("bleiben Sie immer auf dem neuesten Stand über:"), QString(),
                                  T("- die aktuellsten Herstellerdaten"), T("- die neuesten Kelmoria-Updates"),
                                  T("- Aktionsangebote nur für Kelmoria-Kunden")}
                          .join(QLatin1Char('\n')));
  Label4 = new QLabel(this);
  Label4->setGeometry(8, 103, 306, 30);
  Label4->setWordWrap(true);
  Label4->setText(T("Wie? Ganz einfach. Überprüfen Sie die nachfolgenden Angaben und klicken Sie dann auf ") +
                  QStringLiteral("\"") + T("Newsletter abonnieren") + QStringLiteral("\"."));
  auto* label1 = new QLabel(T("Ihre E-Mail Adresse:"), this);
  label1->move(8, 143);
  ComboBoxEMail = new QComboBox(this);
  ComboBoxEMail->setObjectName(QStringLiteral("ComboBoxEMail"));
  ComboBoxEMail->setEditable(true);
  ComboBoxEMail->setGeometry(8, 160, 441, 24);
  label1->setBuddy(ComboBoxEMail);
  auto* label2 = new QLabel(T("Ihre Anschrift:"), this);
  label2->move(8, 189);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 206, 441, 113);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  label2->setBuddy(Memo1);
  CheckBox1 = new QCheckBox(T("Ich bin mit der Übertragung der oben aufgeführten Daten an Kelmoria einverstanden."), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(8, 323, 441, 22);
  // consent is the user's own act: never given in advance
  CheckBox1->setChecked(false);
  ButtonAbort = new QPushButton(T("Abbrechen"), this);
  ButtonAbort->setObjectName(QStringLiteral("ButtonAbort"));
  ButtonAbort->setGeometry(219, 350, 95, 25);
  ButtonAbort->setAutoDefault(false);
  ButtonAbonnieren = new QPushButton(T("Newsletter abonnieren"), this);
  ButtonAbonnieren->setObjectName(QStringLiteral("ButtonAbonnieren"));
  ButtonAbonnieren->setGeometry(320, 350, 129, 25);
  // Must be read before the label below shows the web address; the same copy later supplies the
  // mail's addresses and decides how it is sent.
  MailSettings = ReadMailSettings();
  Label3 = new QLabel(this);
  Label3->setGeometry(8, 381, 441, 16);
  Label3->setAlignment(Qt::AlignHCenter);
  Label3->setText(T("Weitere Informationen finden Sie auf ") + QString::fromStdString(MailSettings.WebAddress));

  connect(CheckBox1, &QCheckBox::toggled, this, &TFormNewsletterAnmeldung::CheckBox1Click);
  connect(ButtonAbort, &QPushButton::clicked, this, &TFormNewsletterAnmeldung::ButtonAbortClick);
  connect(ButtonAbonnieren, &QPushButton::clicked, this, [this] {
    try {
      ButtonAbonnierenClick();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  // A replaceable function, so the mail program can be started differently. Success means no more
  // than that xdg-email was launched, which is why ButtonAbonnierenClick asks afterwards whether
  // the mail went out. A failed launch throws and is shown by the click handler above.
  StartMailClient = [](const std::vector<std::string>& args) {
    QStringList a;
    for (const auto& s : args) a << QString::fromStdString(s);
    if (!QProcess::startDetached(QStringLiteral("xdg-email"), a))
      throw EMailError(_("Das E-Mail-Programm kann nicht gestartet werden."));
  };

  // Has to come before the measuring below, as translated texts may be wider.
  TranslateComponent(this);
  // the design's size, wider only where a text would be cut (other fonts, translations)
  const int extra = std::max(0, CheckBox1->sizeHint().width() - CheckBox1->width());
  // If the check box needs 500 pixels instead of its 441, extra is 59: the dialog becomes 517 wide
  // and the four widgets in the loop grow by 59 as well. If the text fits, extra is 0 and the
  // width stays 458.
  setFixedSize(458 + extra, 403);
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxEMail, Memo1, CheckBox1, Label3})
    w->resize(w->width() + extra, w->height());
  const int bw = std::max(129, ButtonAbonnieren->sizeHint().width());
  // Placed from the right edge: at width 458 and bw 129 the button starts at 458 - 9 - 129 = 320
  // and the cancel button at 320 - 6 - 95 = 219. A wider caption grows to the left and pushes the
  // cancel button along.
  ButtonAbonnieren->setGeometry(width() - 9 - bw, 350, bw, 25);
  ButtonAbort->setGeometry(ButtonAbonnieren->x() - 6 - 95, 350, 95, 25);
  Label4->setGeometry(8, 103, 320, 36);
  // The box has been unchecked from the start, so no toggled signal has come; this call puts the
  // subscribe button into its matching disabled state.
  CheckBox1Click();
  FillFromOwnAddress();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

void TFormNewsletterAnmeldung::FillFromOwnAddress() {
  // Without an own address the fields stay empty for the user to fill in.
  if (FDM.GetEigeneAdrID(true).empty()) return;
  const TEigeneAnschrift a = EigeneAnschrift(FDM);
  QStringList lines, person;
  for (const std::string& z : a.Zeilen) lines << QString::fromStdString(z);
  // The memo gets the address lines, an empty line, then the parts of the person's name joined by
  // spaces into one line.
  lines << QString();
  for (const std::string& p : a.Person) person << QString::fromStdString(p);
  lines << person.join(QLatin1Char(' '));
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  for (const auto& m : a.Mails) ComboBoxEMail->addItem(QString::fromStdString(m));
  if (ComboBoxEMail->count() > 0) ComboBoxEMail->setCurrentIndex(0);
}

void TFormNewsletterAnmeldung::CheckBox1Click() { ButtonAbonnieren->setEnabled(CheckBox1->isChecked()); }

TMailMessage TFormNewsletterAnmeldung::BuildMessage() const {
  TMailMessage m;
  // A configured sender takes precedence over the typed address. The typed address is therefore
  // also written into the body, so the subscription names it in either case.
  m.FromAddress = MailSettings.SenderAddress.empty() ? ComboBoxEMail->currentText().trimmed().toStdString()
                                                     : MailSettings.SenderAddress;
  m.FromName = MailSettings.SenderName;
  m.ReplyTo = MailSettings.ServiceAddress;
  m.Sender = MailSettings.ServiceAddress;
  m.To = {MailSettings.ServiceAddress};
  m.Subject = _("Newsletteranmeldung");
  m.Body = (Memo1->toPlainText() + QStringLiteral("\n\n") + T("E-Mail") + QStringLiteral(": ") +
            ComboBoxEMail->currentText().trimmed())
               .toStdString();
  m.Agent = "Kelmoria";
  return m;
}

void TFormNewsletterAnmeldung::ButtonAbonnierenClick() {
  // Checks for an empty address only, not its form; the dialog stays open for another try.
  if (ComboBoxEMail->currentText().trimmed().isEmpty()) {
    MessageDlg(T("Bitte E-Mail Adresse eingeben."), TMsgDlgType::mtError, mbOK, this);
    return;
  }
  const TMailMessage m = BuildMessage();
  QString how;
  {
    TWaitCursorGuard wait;
    // Sending by SMTP keeps processing events so the window can repaint. Disabling the dialog and
    // leaving out user input prevents a second click from starting another send meanwhile.
    setEnabled(false);
    try {
      if (MailSettings.Server.empty()) {
        StartMailClient(XdgEmailArguments(m));
      } else {
        SendMailSMTPInBackground(MailSettings, m, [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        how = T("Die Anmeldung wurde über den Server %1 gesendet.").arg(QString::fromStdString(MailSettings.Server));
      }
    } catch (...) {
      // The dialog must be usable again before the error is shown, so that the user can retry;
      // nothing is written to the configuration on this path.
      setEnabled(true);
      throw;
    }
    setEnabled(true);
  }
  // Asked outside the block above, when the wait cursor guard is gone and the dialog is enabled
  // again.
  if (MailSettings.Server.empty()) {
    // handed over is not sent: subscribed only once the user says it went out
    const int sent = MessageDlg(T("Die Anmeldung wurde an Ihr E-Mail-Programm übergeben. Haben Sie sie dort abgesendet?"),
                                TMsgDlgType::mtConfirmation, mbYes | mbNo, this);
    if (sent != mrYes) {
      MessageDlg(T("Ohne gesendete Anmeldung wird Ihnen der Newsletter in einem Monat erneut angeboten."),
                 TMsgDlgType::mtInformation, mbOK, this);
      // Closing with mrAbort makes done store a date one month ahead, which is what the message
      // has just announced.
      done(mrAbort);
      return;
    }
    how = T("Die Anmeldung wurde über Ihr E-Mail-Programm gesendet.");
  }
  MessageDlg(T("Vielen Dank für die Anmeldung am Kelmoria Newsletter.") + QLatin1Char('\n') + how,
             TMsgDlgType::mtInformation, mbOK, this);
  done(mrOk);
}

void TFormNewsletterAnmeldung::ButtonAbortClick() { done(mrAbort); }

// Escape and the close button get here as well and count as not subscribed. Cancelling on 31 March
// stores 30 April, while mrOk stores 31 December 9999. Without a configuration the dialog closes
// and stores nothing.
void TFormNewsletterAnmeldung::done(int Result) {
  // FormClose: subscribed means never again, otherwise in a month
  if (qvoConfig)
    qvoConfig->SetDateLastShowNewsletterAbo(Result == mrOk ? TDateTime(9999, 12, 31).Value() : IncMonthFromToday(1));
  QDialog::done(Result);
}

// ---- information service ---------------------------------------------------------------

TFormWebsite::TFormWebsite(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormWebsite"));
  setWindowTitle(QStringLiteral("Kelmoria Info Service"));
  resize(642, 686);
  WebBrowser1 = new QLabel(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowser1->setAlignment(Qt::AlignCenter);
  // The label only shows a link; a click opens the page in the system's browser.
  WebBrowser1->setOpenExternalLinks(true);
  WebBrowser1->setTextFormat(Qt::RichText);
  CheckBox1 = new QCheckBox(QStringLiteral("Diese Seite nicht mehr anzeigen."), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  Button1 = new QPushButton(QStringLiteral("Schließen"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(8, 6, 8, 6);
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  bottom->addWidget(Button1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(WebBrowser1, 1);
  v->addLayout(bottom);
  connect(Button1, &QPushButton::clicked, this, &TFormWebsite::Button1Click);
  // Runs before the link text is set, so the address itself is not passed through translation.
  TranslateComponent(this);
  const QString url = PageUrl();
  WebBrowser1->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
}

QString TFormWebsite::PageUrl() const {
  QString site = QString::fromStdString(ReadMailSettings().WebAddress);
  if (!site.startsWith(QLatin1String("http"))) site.prepend(QStringLiteral("https://"));
  // Looks for "de" anywhere in the language name, so "de" and "de_DE" both lead to the German page
  // and "en" to the English one.
  const bool german = QString::fromStdString(CurrentLanguage()).contains(QLatin1String("de"));
  return site + (german ? QStringLiteral("/infoservice/index.php") : QStringLiteral("/infoservice/index_en.php"));
}

void TFormWebsite::Button1Click() { done(mrOk); }

void TFormWebsite::done(int Result) {
  // FormClose
  if (qvoConfig) {
    const double today = TDateTime::Date().Value();
    // The values count days, so today + 1 is tomorrow. With the box checked the date lies three
    // months ahead, for instance 30 November leads to the last day of February. This applies
    // however the dialog is closed.
    qvoConfig->SetDateLastShowWebsite(CheckBox1->isChecked() ? IncMonthFromToday(3) : today + 1);
  }
  QDialog::done(Result);
}

void ShowInfoService() {
  TFormWebsite form(QApplication::activeWindow());
  form.exec();
}

void ShowNewsletterAnmeldung() {
  // The subscription dialog holds a reference to the data module, so without one it cannot be
  // built and the call does nothing.
  if (!DMMain) return;
  TFormNewsletterAnmeldung form(*DMMain, QApplication::activeWindow());
  form.exec();
}

void RegisterNewsletterAnmeldung() {
  // Lets the sales core open the dialog through its slot without depending on this dialog class;
  // it must run before the slot is used.
  SalesCoreSlots().ShowNewsletterAnmeldung = [] { ShowNewsletterAnmeldung(); };
}

}  // namespace kelmoria
