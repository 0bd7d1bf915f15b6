#pragma once
// The common look of every sales window and frame: help context, image
// sizes, the required-field marker on labels, the two grid looks, and
// small picture and folder helpers.

#include <QColor>
#include <QFrame>
#include <QImage>

#include <cstdint>
#include <string>

class QBuffer;
class QObject;
class QTableView;
class QWidget;

namespace kelmoria {

inline constexpr int kHelpContextSales = 20000;
// Help context of the inner parts when the walk starts on something that
// is neither a form nor a frame.
inline constexpr int kHelpContextOther = 1;
// Labels with this tag mark a required field.
inline constexpr int kTagPflichtfeld = 9999;
// Edge of the images of menus, tool bars and action buttons.
inline constexpr int kSalesImageSize = 21;
// Alternate grid rows, as a Windows colour value (bytes blue-green-red).
inline constexpr uint32_t kGridAlternateRowColor = 0xAAFFFF;

// The base of the sales frames: a container that the standard look walks
// on its own, as a unit inside a window.
class TFrame : public QFrame {
  Q_OBJECT
 public:
  explicit TFrame(QWidget* parent = nullptr);
};

// Windows colour value (blue in the high byte) to QColor.
QColor ColorFromWinColor(uint32_t value);

// The classic Tag and HelpContext of a component, kept as properties.
int Tag(const QObject* o);
void SetTag(QObject* o, int tag);
int HelpContext(const QObject* o);
void SetHelpContext(QObject* o, int context);

// Marks a widget as a form for the standard look (dialogs and main
// windows count as forms without it).
void MarkAsForm(QWidget* w);
bool IsForm(const QObject* o);

// Closes a form, or the MDI frame around it; false when it refuses.
bool CloseForm(QWidget* Form);

// Help context, panel background, hints, required-field labels and image
// sizes for the container and everything it owns; frames inside get
// their own walk.
void ApplyStandardLook(QWidget* Container);

// Editing grid (true) or list grid (false).
void SetGridStyle(QTableView* Grid, bool Editing);

// Bitmap from Source as JPEG into Target, Target rewound. Nothing happens
// unless both are given; a source without a bitmap raises EInvalidGraphic.
void BmpStreamToJpegStream(QBuffer* Source, QBuffer* Target);
void BitmapToJpegStream(const QImage* Bitmap, QBuffer* Stream);

// Fits the picture into Width x Height keeping its proportions, resampled
// with a triangle filter; each side is rounded up to whole pixels.
void ScaleGraphic(QImage& Picture, int Width, int Height);

// Plain text of the rich text in the stream, lines separated by CR LF; a
// stream that holds no RTF gives its text as it is, none gives an empty
// text. A truncated RTF raises rtf::ERtfError.
std::string RichTextToPlainText(QBuffer* Stream);

// Folder of the program, ending with exactly one "/".
std::string GetProgrammPfad();

}  // namespace kelmoria
