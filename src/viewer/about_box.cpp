/*
 * Lays out a small fixed dialog by hand and paints the icon it shows. The constructor picks the
 * font first, derives its dialog units from that font, and then sizes the box and places its
 * labels and button by them. The icon is the exception: its place follows the units but its side
 * stays in pixels, as its picture is painted at that size.
 */
#include "viewer/about_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

namespace crv {
namespace {

constexpr int kWidthUnits = 215;
constexpr int kHeightUnits = 118;
constexpr int kIconSide = 32;
constexpr int kRuleLength = 41;

// Dialog units: a quarter of the font's average character width across, an eighth of its height
// down, so that the box keeps its proportions whatever font stands in.
class DialogUnits {
 public:
  explicit DialogUnits(const QFontMetrics& metrics)
      : across_(metrics.averageCharWidth()), down_(metrics.height()) {}

  // Multiplying before dividing keeps the fraction until the end: with an average width of 6, 215
  // units give 1290 / 4 = 322 pixels.
  int X(int units) const { return units * across_ / 4; }
  int Y(int units) const { return units * down_ / 8; }
  QRect Rect(int left, int top, int width, int height) const {
    return {X(left), Y(top), X(width), Y(height)};
  }

 private:
  int across_;
  int down_;
};

}  // namespace

QIcon ProgramIcon() {
  QPixmap pixmap(kIconSide, kIconSide);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(5, 2, 21, 27);
  painter.setBrush(QColor(0x20, 0x60, 0xC0));
  painter.drawEllipse(8, 6, 12, 12);
  painter.setBrush(QColor(0xE0, 0x40, 0x20));
  painter.drawRect(13, 15, 10, 10);
  // The painter must let go of the pixmap before the icon takes a copy of it.
  painter.end();
  return QIcon(pixmap);
}

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
  setWindowTitle("About KQ8View");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(QFont("MS Sans Serif", 8));
  // Measured from the dialog's own font, so setFont has to come first.
  const DialogUnits units{QFontMetrics(font())};
  setFixedSize(units.X(kWidthUnits), units.Y(kHeightUnits));

  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(kIconSide, kIconSide));
  icon->setGeometry(units.X(12), units.Y(12), kIconSide, kIconSide);

  auto* name = new QLabel("KQ8/KQV File Viewer", this);
  name->setGeometry(units.Rect(44, 14, 160, 10));
  auto* version = new QLabel("Version 1.0", this);
  version->setGeometry(units.Rect(44, 28, 160, 10));

  auto* rule = new QLabel(QString(kRuleLength, '_'), this);
  rule->setAlignment(Qt::AlignHCenter);
  rule->setGeometry(units.Rect(0, 56, kWidthUnits, 10));

  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  // Centred by whole units: (215 - 32) / 2 is 91.
  ok->setGeometry(units.Rect((kWidthUnits - 32) / 2, 92, 32, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace crv
