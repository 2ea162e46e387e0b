// The one window of KQ8VIEW: a menu, and below it the current sheet of the drawing that it holds,
// fitted by the library into the whole client area on every paint. No zoom, no scrolling.
#ifndef CRV_VIEWER_VIEWER_FRAME_H
#define CRV_VIEWER_VIEWER_FRAME_H

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

namespace crv {

class CViewerFrame final : public QMainWindow {
 public:
  // The frame, or null after telling the user that the library is of another version. A
  // non-empty `commandLine` names a drawing to load; the caption stays as it is and a failure is
  // not reported.
  static std::unique_ptr<CViewerFrame> Create(const QByteArray& commandLine);
  ~CViewerFrame() override;

  // The scroll requests that the navigation keys make; the frame ignores them, as it shows the
  // whole page at all times.
  enum class ScrollBar { Vertical, Horizontal };
  enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Canvas;

  CViewerFrame();
  [[nodiscard]] bool OnCreate(const QByteArray& commandLine);
  void Paint(QWidget& canvas) const;
  void OnFileOpen();
  void OnAbout();
  void OnScroll(ScrollBar bar, ScrollCode code);
  [[nodiscard]] bool LoadFile(const QByteArray& path);
  [[nodiscard]] bool PromptForFile(QString& path, QString& title);
  void FreeDrawing();

  Canvas* canvas_ = nullptr;
  void* drawing_ = nullptr;  // owned; null when none
  // Kept as the window always kept them; nothing that is shown depends on them.
  int16_t verticalPosition_ = 0;
  int16_t horizontalPosition_ = 0;
  int16_t characterWidth_ = 0;
  int16_t lineHeight_ = 0;
};

}  // namespace crv

#endif
