/*
 * Runs the viewer's window around one drawing handle of the rendering library. Creation builds the
 * menus and the canvas, then checks the library's version before any drawing is loaded. The canvas
 * passes its paint events back to the frame, which has the page rendered into an image and copies
 * that to the widget. Opening another file frees the held drawing before the handle is
 * overwritten, and the destructor frees the last one.
 */
#include "viewer/viewer_frame.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <system_error>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "viewer/about_box.h"

namespace crv {
namespace {

constexpr char kCaption[] = "KQ8/KQV File Viewer";
// A RECT holds 16-bit coordinates; a larger client is drawn into its top left 32767 pixels.
constexpr int kMaxSide = 32767;

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore. That is why
  // the class cannot be copied: a second destructor would take off a cursor it never set.
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

void ShowMessage(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

// Clamps before narrowing so that the cast cannot wrap: 40000 becomes 32767 and -5 becomes 0.
int16_t ToShort(int value) { return int16_t(std::clamp(value, 0, kMaxSide)); }

// The scroll requests that the navigation keys make, in order: Home makes two.
struct KeyScroll {
  int key;
  CViewerFrame::ScrollBar bar;
  CViewerFrame::ScrollCode code;
};
constexpr KeyScroll kKeyScrolls[] = {
    {Qt::Key_PageUp, CViewerFrame::ScrollBar::Vertical, CViewerFrame::ScrollCode::PageUp},
    {Qt::Key_PageDown, CViewerFrame::ScrollBar::Vertical, CViewerFrame::ScrollCode::PageDown},
    {Qt::Key_End, CViewerFrame::ScrollBar::Vertical, CViewerFrame::ScrollCode::Bottom},
    {Qt::Key_Home, CViewerFrame::ScrollBar::Vertical, CViewerFrame::ScrollCode::Top},
    {Qt::Key_Home, CViewerFrame::ScrollBar::Horizontal, CViewerFrame::ScrollCode::Top},
    {Qt::Key_Left, CViewerFrame::ScrollBar::Horizontal, CViewerFrame::ScrollCode::LineUp},
    {Qt::Key_Up, CViewerFrame::ScrollBar::Vertical, CViewerFrame::ScrollCode::LineUp},
    {Qt::Key_Right, CViewerFrame::ScrollBar::Horizontal, CViewerFrame::ScrollCode::LineDown},
    {Qt::Key_Down, CViewerFrame::ScrollBar::Vertical, CViewerFrame::ScrollCode::LineDown},
};

}  // namespace

// The client area. It erases to white and leaves the rest to the frame.
class CViewerFrame::Canvas final : public QWidget {
 public:
  explicit Canvas(CViewerFrame& frame) : QWidget(&frame), frame_(frame) {
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // Without this the palette's white is not painted. Paint relies on it, as it returns without
    // drawing when there is no drawing or no surface.
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override { frame_.Paint(*this); }

 private:
  CViewerFrame& frame_;
};

std::unique_ptr<CViewerFrame> CViewerFrame::Create(const QByteArray& commandLine) {
  // The constructor is private, so std::make_unique cannot reach it. When OnCreate fails, the
  // pointer destroys the frame on the way out.
  std::unique_ptr<CViewerFrame> frame(new CViewerFrame());
  if (!frame->OnCreate(commandLine)) return nullptr;
  return frame;
}

CViewerFrame::CViewerFrame() {
  setWindowTitle(kCaption);
  // Without a primary screen the window keeps the size Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    resize(screen->availableSize() * 3 / 4);

  QMenu* file = menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open...");
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, &CViewerFrame::OnFileOpen);
  connect(file->addAction("E&xit"), &QAction::triggered, this, &QWidget::close);

  QMenu* help = menuBar()->addMenu("&Help");
  QAction* about = help->addAction("&About KQ8View...");
  about->setShortcut(QKeySequence(Qt::Key_F1));
  connect(about, &QAction::triggered, this, &CViewerFrame::OnAbout);

  canvas_ = new Canvas(*this);
  // The main window takes ownership of the canvas; canvas_ only refers to it.
  setCentralWidget(canvas_);
  setFocusPolicy(Qt::StrongFocus);
}

CViewerFrame::~CViewerFrame() { FreeDrawing(); }

bool CViewerFrame::OnCreate(const QByteArray& commandLine) {
  const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  characterWidth_ = ToShort(fixed.averageCharWidth());
  lineHeight_ = ToShort(fixed.height() + fixed.leading());
  drawing_ = nullptr;
  verticalPosition_ = 0;
  horizontalPosition_ = 0;

  // Comes before any load, so a library of another version, newer or older, is never handed a
  // file. False makes Create return null.
  if (GETCRVRENDERVERSION() != CRVRENDR_VERSION) {
    ShowMessage(this, "Error", "Incorrect version of CRVRENDR.DLL");
    return false;
  }
  if (!commandLine.isEmpty()) {
    // A failed load leaves drawing_ null and the window blank. No repaint is requested, as the
    // frame is shown only after Create has returned.
    const WaitCursor wait;
    (void)LoadFile(commandLine);
  }
  return true;
}

// Draws the page at the screen's own pixels into a surface of the client's size, so that a
// resized window is fitted anew.
void CViewerFrame::Paint(QWidget& canvas) const {
  if (!drawing_) return;
  const qreal ratio = canvas.devicePixelRatioF();
  // Canvas sizes are in logical units: 800 at a ratio of 1.5 makes 1200 pixels. The cap also keeps
  // both sides within the int16_t casts of the RECT below.
  const int width = std::min(kMaxSide, int(std::lround(canvas.width() * ratio)));
  const int height = std::min(kMaxSide, int(std::lround(canvas.height() * ratio)));
  if (width <= 0 || height <= 0) return;

  QImage surface(width, height, QImage::Format_RGB32);
  // QImage is null when its memory cannot be had; the canvas then stays white.
  if (surface.isNull()) return;
  surface.fill(Qt::white);
  {
    const WaitCursor wait;
    // The context draws straight into the image's pixels, so the image has to outlive it. The row
    // stride is passed along because QImage decides the length of its rows.
    HDC dc = CreateSurfaceDC(reinterpret_cast<uint32_t*>(surface.bits()), width, height,
                             size_t(surface.bytesPerLine()));
    if (!dc) return;
    const RECT client{0, 0, int16_t(width), int16_t(height)};
    (void)DRAWPAGE(drawing_, dc, &client, nullptr, 1, 1);
    DeleteDC(dc);
  }
  // Tells Qt that the image is already in device pixels: 1200 of them cover 800 logical units
  // again. Without it the page would be drawn 1.5 times too large and cut off.
  surface.setDevicePixelRatio(ratio);
  QPainter(&canvas).drawImage(0, 0, surface);
}

void CViewerFrame::OnFileOpen() {
  QString path;
  QString title;
  try {
    // Cancelling returns before anything is touched, so the current drawing stays. The path is
    // empty on each call, so no file is selected beforehand.
    if (!PromptForFile(path, title)) return;
    // The old drawing goes before the new file is tried, because LoadFile overwrites the handle
    // without freeing it. After a failed load there is therefore no earlier drawing to return to.
    if (drawing_) {
      FreeDrawing();
      setWindowTitle(QString());
      // Only schedules a repaint. When it runs, Paint finds either the new drawing or null, never
      // the freed one.
      canvas_->update();
      verticalPosition_ = 0;
      horizontalPosition_ = 0;
    }
    bool loaded = false;
    {
      const WaitCursor wait;
      // The library takes a char path, so the name is converted to the encoding Qt uses for file
      // names.
      loaded = LoadFile(QFile::encodeName(path));
    }
    // A file that does not load leaves the window empty, without a word.
    if (loaded) {
      setWindowTitle(title);
      canvas_->update();
    }
  } catch (const std::system_error& error) {
    // How the standard library reports a failed file operation; anything else goes on.
    ShowMessage(this, "File Open Error",
                QString::asprintf("Opening %s returned a 0x%lx.", title.toUtf8().constData(),
                                  static_cast<unsigned long>(uint32_t(error.code().value()))));
  }
}

void CViewerFrame::OnAbout() {
  AboutBox box(this);
  box.exec();
}

void CViewerFrame::keyPressEvent(QKeyEvent* event) {
  bool navigation = false;
  for (const auto& [key, bar, code] : kKeyScrolls) {
    // The search goes on after a match, since Home has two rows in the table.
    if (key != event->key()) continue;
    OnScroll(bar, code);
    navigation = true;
  }
  // Keys in the table stop here even though OnScroll ignores them; the rest get Qt's usual
  // handling.
  if (!navigation) QMainWindow::keyPressEvent(event);
}

// The whole page is always in view: there is nothing to scroll to.
void CViewerFrame::OnScroll(ScrollBar, ScrollCode) {}

// The caller must have freed any earlier drawing, as its handle is lost here. On failure drawing_
// is null, which the other methods read as no drawing.
bool CViewerFrame::LoadFile(const QByteArray& path) {
  drawing_ = LOADDRAWING(path.constData());
  return drawing_ != nullptr;
}

// On entry a non-empty path is preselected. Both strings are written only when a file was chosen,
// so false leaves them as they were.
bool CViewerFrame::PromptForFile(QString& path, QString& title) {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Also accepts a name that does not exist; finding that out is left to the load.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("kq8");
  dialog.setNameFilters({".KQ8 Files (*.kq8)", ".KQV Files (*.kqv)", "All Files (*.*)"});
  if (!path.isEmpty()) dialog.selectFile(path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().front();
  title = QFileInfo(path).fileName();
  return true;
}

void CViewerFrame::FreeDrawing() {
  if (!drawing_) return;
  (void)FREEDRAWING(drawing_);
  // Clearing the handle makes a second call harmless, such as the destructor's after OnFileOpen
  // has freed the drawing and loaded none.
  drawing_ = nullptr;
}

}  // namespace crv
