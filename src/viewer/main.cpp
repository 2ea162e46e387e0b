// KQ8VIEW: shows one KQ8 or KQV drawing, the one named on the command line or opened from the
// File menu, fitted into its window.
#include <QApplication>
#include <memory>

#include "viewer/viewer_frame.h"

namespace crv {
namespace {

class CViewerApp final : public QApplication {
 public:
  using QApplication::QApplication;

  // False when the frame could not be made: the program then ends without a window.
  [[nodiscard]] bool InitInstance(const QByteArray& commandLine) {
    frame_ = CViewerFrame::Create(commandLine);
    if (!frame_) return false;
    frame_->show();
    return true;
  }

 private:
  std::unique_ptr<CViewerFrame> frame_;
};

}  // namespace
}  // namespace crv

int main(int argc, char** argv) {
  crv::CViewerApp application(argc, argv);
  // Qt has taken its own options out of argv by now.
  const QByteArray commandLine = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (!application.InitInstance(commandLine)) return 1;
  return application.exec();
}
