// The about box of KQ8VIEW and the program's icon, which it shows.
#ifndef CRV_VIEWER_ABOUT_BOX_H
#define CRV_VIEWER_ABOUT_BOX_H

#include <QDialog>
#include <QIcon>

namespace crv {

// A page with a shape on it, drawn rather than stored.
QIcon ProgramIcon();

// "About KQ8View": 215 x 118 dialog units of an 8-point "MS Sans Serif" (or what stands in for
// it), with the icon, the program's name and version, a rule and a default "OK" button.
class AboutBox final : public QDialog {
 public:
  explicit AboutBox(QWidget* owner);
};

}  // namespace crv

#endif
