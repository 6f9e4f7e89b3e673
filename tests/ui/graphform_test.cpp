// The chart window and its drawing surfaces: exact pixels of fills, outlines and lines,
// text placed by its top-left corner, and a window that keeps its page and its pictures.

#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "ui/graphunit.h"

using lignara::QImageCanvas;
using lignara::Rgb;
using lignara::StatLabel;
using lignara::TGraphform;

namespace {

QColor at(const QImageCanvas& c, int x, int y) {
  return c.image().pixelColor(x, y);
}

const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

bool is_dark(const QColor& c) {
  return c.red() < 128 && c.green() < 128 && c.blue() < 128;
}

}  // namespace

class GraphformTest : public QObject {
  Q_OBJECT

 private slots:
  void fill_covers_up_to_the_far_corner();
  void outline_of_a_marker_is_four_pixels_square();
  void lines_keep_their_pen();
  void text_hangs_below_its_point_on_a_transparent_background();
  void window_at_start();
  void showing_keeps_the_page_and_closing_only_hides();
  void labels_take_text_and_colour();
};

void GraphformTest::fill_covers_up_to_the_far_corner() {
  QImageCanvas c(40, 30);
  QCOMPARE(c.width(), 40);
  QCOMPARE(c.height(), 30);
  c.fill_rect(Rgb::red, 10, 5, 14, 9);  // (14, 9) is the first pixel past it
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 14 && y >= 5 && y < 9;
      QCOMPARE(at(c, x, y), inside ? kRed : kWhite);
    }
  }
  c.fill_rect(Rgb::green, 0, 0, 40, 30);  // the whole surface
  QCOMPARE(at(c, 0, 0), kGreen);
  QCOMPARE(at(c, 39, 29), kGreen);
}

void GraphformTest::outline_of_a_marker_is_four_pixels_square() {
  QImageCanvas c(20, 20);
  c.set_pen(Rgb::navy, 1);
  c.rect_outline(8, 8, 12, 12);  // the marker of the point (10, 10)
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 8 && x <= 11 && y >= 8 && y <= 11;
      const bool border = inside && (x == 8 || x == 11 || y == 8 || y == 11);
      QCOMPARE(at(c, x, y), border ? kNavy : kWhite);
    }
  }
}

void GraphformTest::lines_keep_their_pen() {
  QImageCanvas c(30, 30);
  c.set_pen(Rgb::green, 1);
  c.line(2, 5, 20, 5);
  QCOMPARE(at(c, 1, 5), kWhite);
  for (int x = 2; x <= 19; ++x) QCOMPARE(at(c, x, 5), kGreen);
  QCOMPARE(at(c, 2, 4), kWhite);
  QCOMPARE(at(c, 2, 6), kWhite);
  // A pen two pixels wide covers two rows; no antialiasing blends the colour.
  c.set_pen(Rgb::maroon, 2);
  c.line(2, 15, 20, 15);
  int rows = 0;
  for (int y = 12; y <= 18; ++y) {
    const QColor p = at(c, 10, y);
    QVERIFY(p == QColor(128, 0, 0) || p == kWhite);
    if (p != kWhite) ++rows;
  }
  QCOMPARE(rows, 2);
}

void GraphformTest::text_hangs_below_its_point_on_a_transparent_background() {
  QImageCanvas c(200, 100);
  c.fill_rect(Rgb::red, 0, 0, 200, 100);
  c.set_font_size(9);
  c.text(20, 40, "1988");
  int top = 100, bottom = -1, dark = 0, red = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QColor p = at(c, x, y);
      if (is_dark(p)) {
        ++dark;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      if (p == kRed && x >= 20 && x < 45 && y >= 42 && y < 50) ++red;
    }
  }
  QVERIFY(dark > 0);
  QVERIFY2(top >= 40, "the text must not rise above its point");
  QVERIFY2(top <= 44, "the digits start right below the point");
  QVERIFY(bottom < 40 + 16);
  QVERIFY2(red > 0, "the background between the strokes stays as it was");
}

void GraphformTest::window_at_start() {
  TGraphform form;
  QVERIFY(!form.isVisible());
  QCOMPARE(form.windowTitle(), QStringLiteral("Graphform"));
  QCOMPARE(form.pages()->count(), 2);
  QCOMPARE(form.pages()->tabText(0), QStringLiteral("Tree-ring growth indices"));
  QCOMPARE(form.pages()->tabText(1), QStringLiteral("Growth rates"));
  QCOMPARE(form.Image1().width(), 1145);
  QCOMPARE(form.Image1().height(), 721);
  QCOMPARE(form.Image2().width(), 1145);
  QCOMPARE(form.label(StatLabel::Label1)->text(), QStringLiteral("Correlation"));
  QCOMPARE(form.label(StatLabel::Label2)->text(), QStringLiteral("synchronicity"));
  QCOMPARE(form.label(StatLabel::Label3)->text(), QStringLiteral("RMSE"));
  QCOMPARE(form.label(StatLabel::Label1)->pos(), QPoint(336, 16));
  QCOMPARE(form.label(StatLabel::Label2)->pos(), QPoint(480, 16));
  QCOMPARE(form.label(StatLabel::Label3)->pos(), QPoint(640, 16));
  // The labels sit over Image1.
  QCOMPARE(form.label(StatLabel::Label1)->parentWidget()->objectName(), QStringLiteral("Image1"));
}

void GraphformTest::showing_keeps_the_page_and_closing_only_hides() {
  TGraphform form;
  form.show_window();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.pages()->currentIndex(), 0);
  form.pages()->setCurrentIndex(1);
  form.Image1().fill_rect(Rgb::navy, 0, 0, 10, 10);
  QVERIFY(form.close());
  QVERIFY(!form.isVisible());
  form.show_window();
  QVERIFY(form.isVisible());
  QCOMPARE(form.pages()->currentIndex(), 1);
  QCOMPARE(at(form.Image1(), 5, 5), kNavy);
  // The window shows what is on the bitmap.
  form.pages()->setCurrentIndex(0);
  auto* view = form.findChild<QWidget*>(QStringLiteral("Image1"));
  QVERIFY(view != nullptr);
  QCOMPARE(view->grab().toImage().pixelColor(5, 5), kNavy);
}

void GraphformTest::labels_take_text_and_colour() {
  TGraphform form;
  form.set_label(StatLabel::Label2, "54.54%", Rgb::green);
  QLabel* l = form.label(StatLabel::Label2);
  QCOMPARE(l->text(), QStringLiteral("54.54%"));
  QCOMPARE(l->palette().color(QPalette::WindowText), kGreen);
  QCOMPARE(l->pos(), QPoint(480, 16));
}

QTEST_MAIN(GraphformTest)
#include "graphform_test.moc"
