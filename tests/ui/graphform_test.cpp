// The chart window and its drawing surfaces: exact pixels of fills, outlines and lines,
// text placed by its top-left corner, and a window that keeps its page and its pictures.

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <iterator>
#include <string>

#include "charts/plot_geometry.h"
#include "base/error.h"
#include "ui/graphunit.h"
#include "ui/plot_view.h"
#include "ui_test.h"

using lignara::QImageCanvas;
using lignara::Rgb;
using lignara::StatLabel;
using lignara::TGraphform;
using lignara::test::count_pixels;

namespace {

// Draws on image canvases and on the chart window, then reads back pixels, label texts, hover
// texts, saved files and the clipboard. The first four tests paint on a bare QImageCanvas; the
// others build a TGraphform of their own, and those that need a chart feed it small_run() and
// flat_rates() through show_run() before they look at anything. The form's canvases hold the
// bitmaps, while the widgets that show them are looked up by object name, so renaming a widget
// breaks these tests. Sizes and pointer positions come from plot_frame() and plot_x() instead of
// fixed pixel numbers, which lets the tests hold at different window sizes.
QColor at(const QImageCanvas& c, int x, int y) {
  return c.image().pixelColor(x, y);
}

// Also the expected colour of a canvas nobody has painted on.
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
// Rgb::green is this half-bright green, not Qt::green, which is (0, 255, 0).
const QColor kGreen(0, 128, 0);

// All three channels must be below 128, so the chart's pure colours do not count: navy has blue at
// exactly 128, maroon red at 128, green green at 128. What remains is black or nearly black, which
// is how the tests tell text from curves.
bool is_dark(const QColor& c) {
  return c.red() < 128 && c.green() < 128 && c.blue() < 128;
}

// Four years with 2003 missing, and a flat growth-rate year: a run small enough to read.
lignara::IndexSeries small_run() {
  lignara::IndexSeries s;
  // N counts the years held, not the span: 2001 to 2005 spans five years, but 2003 has no entry.
  s.N = 4;
  const int years[] = {2001, 2002, 2004, 2005};
  const double model[] = {1.0, 1.1, 0.9, 1.25};
  const double chronology[] = {0.95, 0.9, 1.05, 1.2};
  // The series counts from 1 and the plain arrays from 0, hence the shift: s.years[1] is 2001 and
  // s.years[4] is 2005.
  for (int i = 1; i <= 4; ++i) {
    s.years[i] = years[i - 1];
    s.model[i] = model[i - 1];
    s.chronology[i] = chronology[i - 1];
  }
  return s;
}

lignara::RateSeries flat_rates() {
  lignara::RateSeries r;
  r.soil.fill(0.5);
  r.temperature.fill(0.25);
  return r;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it supplies the rows for the test of the same name, which then runs once per row.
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
  void charts_fill_their_page_and_follow_its_size();
  void show_values_writes_each_value_beside_its_point();
  void pointer_on_a_point_names_its_year_and_values();
  void charts_save_at_the_size_shown_or_typed();
  void charts_save_at_the_size_shown_or_typed_data();
  void a_printed_size_keeps_its_length_and_points_data();
  void a_printed_size_keeps_its_length_and_points();
  void series_save_as_csv_and_the_chart_copies();
  void opens_on_the_screen_and_a_rerun_leaves_it_in_place();
};

void GraphformTest::fill_covers_up_to_the_far_corner() {
  QImageCanvas c(40, 30);
  QCOMPARE(c.width(), 40);
  QCOMPARE(c.height(), 30);
  c.fill_rect(Rgb::red, 10, 5, 14, 9);  // (14, 9) is the first pixel past it
  // The whole surface is checked, not just the rectangle, so a fill one pixel too far on any side
  // fails. Exactly 4 x 4 pixels may be red.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 14 && y >= 5 && y < 9;
      QCOMPARE(at(c, x, y), inside ? kRed : kWhite);
    }
  }
  c.fill_rect(Rgb::green, 0, 0, 40, 30);  // the whole surface
  QCOMPARE(at(c, 0, 0), kGreen);
  // (39, 29) is the last pixel of a 40 x 30 surface, reached because the far corner (40, 30) is
  // exclusive.
  QCOMPARE(at(c, 39, 29), kGreen);
}

void GraphformTest::outline_of_a_marker_is_four_pixels_square() {
  QImageCanvas c(20, 20);
  c.set_pen(Rgb::navy, 1);
  // The far corner is exclusive here as well: 8 to 12 covers the pixels 8 to 11. That makes a ring
  // of 12 navy pixels around 4 that must stay white, since an outline does not fill.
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
  // Checks the pixels 2 to 19 and leaves open whether the end point at x = 20 is painted.
  for (int x = 2; x <= 19; ++x) QCOMPARE(at(c, x, 5), kGreen);
  // White rows directly above and below show that the pen is one pixel wide.
  QCOMPARE(at(c, 2, 4), kWhite);
  QCOMPARE(at(c, 2, 6), kWhite);
  // A pen two pixels wide covers two rows; no antialiasing blends the colour.
  c.set_pen(Rgb::maroon, 2);
  c.line(2, 15, 20, 15);
  int rows = 0;
  // A two-pixel pen centred on y = 15 may fall on rows 14 and 15 or on 15 and 16. The window from
  // 12 to 18 accepts either, but the count must be two.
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
  // The limits start outside the 100 rows, so the first dark pixel sets both. Without any dark
  // pixel they would stay at 100 and -1.
  int top = 100, bottom = -1, dark = 0, red = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QColor p = at(c, x, y);
      if (is_dark(p)) {
        ++dark;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      // Looks for untouched red inside the area the digits occupy, x from 20 to 44 and y from 42
      // to 49. Text drawn with a filled background would leave none there.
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
  const QString tabs[] = {QStringLiteral("Tree-ring growth indices"),
                          QStringLiteral("Growth rates"),
                          QStringLiteral("Daily course"),
                          QStringLiteral("Model against chronology"),
                          QStringLiteral("Sensitivity"),
                          QStringLiteral("Run history")};
  // Checked before the loop, because a failed QCOMPARE leaves the test and so keeps tabs[i] within
  // the array.
  QCOMPARE(form.pages()->count(), static_cast<int>(std::size(tabs)));
  for (int i = 0; i < form.pages()->count(); ++i) QCOMPARE(form.pages()->tabText(i), tabs[i]);
  QVERIFY(!form.has_run());
  // Each statistic is named beside its value; no value before a run.
  const QWidget* page = form.pages()->widget(0);
  QStringList names;
  // findChildren searches all levels below the page, so names inside nested layouts or groups are
  // found too.
  for (const QLabel* l : page->findChildren<QLabel*>()) names << l->text();
  for (const char* name : {"r", "Sync", "RMSE"}) QVERIFY2(names.contains(QLatin1String(name)), name);
  for (StatLabel l : {StatLabel::Label1, StatLabel::Label2, StatLabel::Label3}) {
    // An en dash stands in for the value until there is a run.
    QCOMPARE(form.label(l)->text(), QStringLiteral("\u2013"));
    QCOMPARE(form.label(l)->parentWidget(), page);
  }
  // "Show values" is off until the user wants the numbers on the chart.
  QVERIFY(!form.show_values());
  // isHidden() and not isVisible(): the form has not been shown, so isVisible() would be false for
  // any child and prove nothing.
  QVERIFY(form.findChild<QLabel*>(QStringLiteral("StaleNotice"))->isHidden());
}

void GraphformTest::showing_keeps_the_page_and_closing_only_hides() {
  TGraphform form;
  form.show_window();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.pages()->currentIndex(), 0);
  form.pages()->setCurrentIndex(1);
  // Paints straight onto the bitmap, past the chart code. The block must still be there after
  // closing and showing again, which shows that neither step clears or redraws the picture.
  form.Image1().fill_rect(Rgb::navy, 0, 0, 10, 10);
  QVERIFY(form.close());
  QVERIFY(!form.isVisible());
  form.show_window();
  QVERIFY(form.isVisible());
  QCOMPARE(form.pages()->currentIndex(), 1);
  QCOMPARE(at(form.Image1(), 5, 5), kNavy);
  // The window shows what is on the bitmap.
  form.pages()->setCurrentIndex(0);
  // The widget named "Image1" is the view on the page; form.Image1() is the canvas behind it.
  // grab() renders the widget, so the comparison covers the way from bitmap to screen.
  auto* view = form.findChild<QWidget*>(QStringLiteral("Image1"));
  QVERIFY(view != nullptr);
  QCOMPARE(view->grab().toImage().pixelColor(5, 5), kNavy);
}

void GraphformTest::labels_take_text_and_colour() {
  TGraphform form;
  form.set_label(StatLabel::Label2, "54.5 %", Rgb::green);
  QLabel* l = form.label(StatLabel::Label2);
  QCOMPARE(l->text(), QStringLiteral("54.5 %"));
  // The colour is carried by the palette; WindowText is the role a QLabel draws its text with.
  QCOMPARE(l->palette().color(QPalette::WindowText), kGreen);
}

void GraphformTest::charts_fill_their_page_and_follow_its_size() {
  TGraphform form;
  form.show_run(small_run(), flat_rates());
  form.show_window();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* view = form.findChild<QWidget*>(QStringLiteral("Image1"));
  for (const QSize size : {QSize(700, 500), QSize(1300, 900)}) {
    form.resize(size);
    // Lets the layout and the redraw that follow a resize take place before the sizes are
    // compared.
    QCoreApplication::processEvents();
    // The chart is drawn at the size of its place, which grows and shrinks with the window.
    QCOMPARE(QSize(form.Image1().width(), form.Image1().height()), view->size());
    // The view may lose less than 40 pixels of the width to margins: more than 660 must remain of
    // 700, and more than 1260 of 1300.
    QVERIFY(view->width() > size.width() - 40);
    QVERIFY(count_pixels(form.Image1().image(), kNavy) > 0);
    // The last year lies at the right edge of the plot, inside the image.
    const lignara::PlotFrame frame = lignara::plot_frame(view->width(), view->height());
    QVERIFY(frame.right < view->width());
  }
  // The second page is brought to the front first, so that its view is laid out before its size is
  // compared with its canvas.
  form.pages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  auto* view2 = form.findChild<QWidget*>(QStringLiteral("Image2"));
  QCOMPARE(QSize(form.Image2().width(), form.Image2().height()), view2->size());
  QVERIFY(count_pixels(form.Image2().image(), QColor(128, 0, 0)) > 0);
}

void GraphformTest::show_values_writes_each_value_beside_its_point() {
  TGraphform form;
  form.show_run(small_run(), flat_rates());
  // Fetches the canvas image anew on each call, so it counts the chart as it stands at that
  // moment. The form is never shown here: the chart is redrawn without a visible window.
  const auto dark_pixels = [&form] {
    int n = 0;
    const QImage image = form.Image1().image();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += is_dark(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
  };
  // A baseline, since the chart can hold dark pixels of its own; the values are judged by the
  // difference.
  const int without = dark_pixels();
  form.findChild<QCheckBox*>(QStringLiteral("ShowValues"))->setChecked(true);
  QVERIFY(form.show_values());
  QVERIFY(dark_pixels() > without + 100);
  form.findChild<QCheckBox*>(QStringLiteral("ShowValues"))->setChecked(false);
  // Exactly the old count: switching off must leave no trace of the numbers.
  QCOMPARE(dark_pixels(), without);
}

void GraphformTest::pointer_on_a_point_names_its_year_and_values() {
  TGraphform form;
  form.show_run(small_run(), flat_rates());
  auto* view = form.findChild<lignara::ui::PlotView*>(QStringLiteral("Image1"));
  const lignara::PlotFrame frame = lignara::plot_frame(form.Image1().width(), form.Image1().height());
  // The arguments after the frame are the year, then the first and last year of the axis. 2002
  // therefore lies a quarter of the way from 2001 to 2005.
  const int x2002 = lignara::plot_x(frame, 2002, 2001, 2005, "test");
  // Every value with the same three decimals.
  QCOMPARE(view->hover_text(QPoint(x2002 + 3, 100)),
           QStringLiteral("2002: model 1.100, chronology 0.900"));
  // Where no year lies, nothing is shown: 2003 is missing.
  const int x2003 = lignara::plot_x(frame, 2003, 2001, 2005, "test");
  // 2003 lies midway between 2002 and 2004, too far from either for the pointer to pick one.
  QCOMPARE(view->hover_text(QPoint(x2003, 100)), QString());
  auto* rates = form.findChild<lignara::ui::PlotView*>(QStringLiteral("Image2"));
  const lignara::PlotFrame f2 = lignara::plot_frame(form.Image2().width(), form.Image2().height());
  // The rate axis runs from day 1 to day 366, so day 32 is looked up on that range.
  QCOMPARE(rates->hover_text(QPoint(lignara::plot_x(f2, 32, 1, 366, "test"), 50)),
           QStringLiteral("Day 32: soil moisture 0.500, temperature 0.250"));
  // The right edge of the plot is the last day, 366, which the text marks as belonging to leap
  // years.
  QCOMPARE(rates->hover_text(QPoint(f2.right, 50)),
           QStringLiteral("Day 366 (leap years only): soil moisture 0.500, temperature 0.250"));
}

void GraphformTest::charts_save_at_the_size_shown_or_typed_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("marker");  // what the file must hold for that size
  // An empty marker tells the test to decode the file as an image instead of searching its bytes.
  QTest::newRow("PNG") << QStringLiteral("chart.png") << QByteArray();
  QTest::newRow("SVG") << QStringLiteral("chart.svg") << QByteArray("viewBox=\"0 0 640 400\"");
  // PDF measures in points, 72 to the inch, and the chart's pixels count 96 to the inch: 640 x 72
  // / 96 is 480 and 400 x 72 / 96 is 300.
  QTest::newRow("PDF") << QStringLiteral("chart.pdf") << QByteArray("/MediaBox [0 0 480.000000 300.000000]");
}

void GraphformTest::charts_save_at_the_size_shown_or_typed() {
  QFETCH(QString, name);
  QFETCH(QByteArray, marker);
  QTemporaryDir dir;
  TGraphform form;
  form.show_run(small_run(), flat_rates());
  // As shown unless a size is typed.
  QCOMPARE(form.export_size(TGraphform::index_page), QSize(form.Image1().width(), form.Image1().height()));
  // The typed width and height count once this box is off.
  form.findChild<QCheckBox*>(QStringLiteral("SizeAsShown"))->setChecked(false);
  form.findChild<QDoubleSpinBox*>(QStringLiteral("ExportWidth"))->setValue(640);
  form.findChild<QDoubleSpinBox*>(QStringLiteral("ExportHeight"))->setValue(400);
  QCOMPARE(form.export_size(TGraphform::index_page), QSize(640, 400));
  const std::filesystem::path file = dir.filePath(name).toStdString();
  form.save_chart(TGraphform::index_page, file, form.export_size(TGraphform::index_page));
  QFile saved(QString::fromStdString(file.string()));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  if (marker.isEmpty()) {
    const QImage image = QImage::fromData(bytes, "PNG");
    QCOMPARE(image.size(), QSize(640, 400));
    QVERIFY(count_pixels(image, kNavy) > 0);
  } else {
    // On failure the message shows the first 600 bytes, where the size should stand.
    QVERIFY2(bytes.contains(marker), bytes.left(600).constData());
  }
  // A name without a known extension is refused, and nothing is written.
  QVERIFY_THROWS_EXCEPTION(lignara::FileError,
                           form.save_chart(TGraphform::index_page,
                                           dir.filePath(QStringLiteral("chart.gif")).toStdString(),
                                           QSize(100, 100)));
  // The refusal must come before the file is created, or an empty chart.gif would be left behind.
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("chart.gif"))));
}

void GraphformTest::a_printed_size_keeps_its_length_and_points_data() {
  QTest::addColumn<int>("unit");  // of the unit box: px, mm, in
  QTest::addColumn<double>("width");
  QTest::addColumn<double>("height");
  QTest::addColumn<int>("dpi");
  // Length in inches times resolution, rounded to whole pixels: 60 mm / 25.4 x 300 is 708.66, so
  // 709.
  QTest::addColumn<QSize>("pixels");
  // The start of the SVG's width attribute in millimetres. The closing quote is left out so that
  // further decimals or a unit may follow.
  QTest::addColumn<QByteArray>("svg_width");
  // A one-column figure: 85 mm at 300 dpi is 1004 pixels.
  QTest::newRow("85 mm at 300 dpi") << 1 << 85.0 << 60.0 << 300 << QSize(1004, 709)
                                    << QByteArray("width=\"85.0");
  // 3.5 x 600 is 2100 and 2.5 x 600 is 1500 pixels; 3.5 x 25.4 is 88.9 mm.
  QTest::newRow("3.5 in at 600 dpi") << 2 << 3.5 << 2.5 << 600 << QSize(2100, 1500)
                                     << QByteArray("width=\"88.9");
  // Typed pixels ignore the 600 dpi and count as 96 to the inch: 640 / 96 x 25.4 is 169.33 mm.
  QTest::newRow("pixels") << 0 << 640.0 << 400.0 << 600 << QSize(640, 400)
                          << QByteArray("width=\"169.3");
}

void GraphformTest::a_printed_size_keeps_its_length_and_points() {
  QFETCH(int, unit);
  QFETCH(double, width);
  QFETCH(double, height);
  QFETCH(int, dpi);
  QFETCH(QSize, pixels);
  QFETCH(QByteArray, svg_width);
  QTemporaryDir dir;
  TGraphform form;
  form.show_run(small_run(), flat_rates());
  form.findChild<QCheckBox*>(QStringLiteral("SizeAsShown"))->setChecked(false);
  // Unit and resolution are set before the lengths, so the boxes end up holding the row's own
  // numbers whatever a change of unit does to them.
  form.findChild<QComboBox*>(QStringLiteral("ExportUnit"))->setCurrentIndex(unit);
  form.findChild<QSpinBox*>(QStringLiteral("ExportDpi"))->setValue(dpi);
  form.findChild<QDoubleSpinBox*>(QStringLiteral("ExportWidth"))->setValue(width);
  form.findChild<QDoubleSpinBox*>(QStringLiteral("ExportHeight"))->setValue(height);
  QCOMPARE(form.export_size(TGraphform::index_page), pixels);
  const int used_dpi = unit == 0 ? 96 : dpi;  // pixels are screen pixels
  QCOMPARE(form.export_dpi(), used_dpi);

  // Saves under the given name and returns the file's bytes. QVERIFY cannot be used here, as it
  // returns without a value; a file that does not open gives empty bytes, which fail the checks
  // that follow.
  const auto save = [&](const QString& name) {
    const std::filesystem::path file = dir.filePath(name).toStdString();
    form.save_chart(TGraphform::index_page, file, form.export_size(TGraphform::index_page),
                    form.export_dpi());
    QFile saved(QString::fromStdString(file.string()));
    if (!saved.open(QIODevice::ReadOnly)) return QByteArray();
    return saved.readAll();
  };
  // The PNG has the pixels and says its resolution, so that it is placed at its length.
  const QImage image = QImage::fromData(save(QStringLiteral("chart.png")), "PNG");
  QCOMPARE(image.size(), pixels);
  // PNG stores whole dots per metre, so the way back needs rounding: 300 dpi is stored as 11811,
  // and 11811 x 0.0254 is 299.9994. lround gives a long, and QCOMPARE wants both sides of one
  // type.
  QCOMPARE(std::lround(image.dotsPerMeterX() * 0.0254), long{used_dpi});
  // The text is as many points high at any resolution: the dark rows of the year labels
  // and the axis title (the bottom 30 layout pixels) are those of the chart laid out at 96
  // pixels per inch, scaled by the resolution.
  const auto dark_rows = [](const QImage& im, double scale) {
    // Starts with the limits crossed over. A strip without dark pixels then gives a negative
    // height, which cannot pass for a match.
    int top = im.height(), bottom = 0;
    // The strip grows with the resolution: at 300 dpi the scale is 3.125, and 30 x 3.125 gives 93
    // rows after truncation.
    for (int y = im.height() - static_cast<int>(30 * scale); y < im.height(); ++y) {
      for (int x = 0; x < im.width(); ++x) {
        if (qGray(im.pixel(x, y)) < 100) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return bottom - top + 1;
  };
  const double scale = used_dpi / 96.0;
  // Turns the export size back into layout pixels at 96 dpi: 1004 x 709 at scale 3.125 becomes 321
  // x 227.
  const QSize layout(static_cast<int>(std::lround(pixels.width() / scale)),
                     static_cast<int>(std::lround(pixels.height() / scale)));
  const std::filesystem::path reference = dir.filePath(QStringLiteral("layout.png")).toStdString();
  form.save_chart(TGraphform::index_page, reference, layout, 96);
  const int rows = dark_rows(image, scale);
  const int layout_rows = dark_rows(QImage(QString::fromStdString(reference.string())), 1.0);
  // Allows two layout pixels of difference, for the rounding of sizes and glyph edges: 6.25 rows
  // at 300 dpi, 12.5 at 600.
  QVERIFY2(std::abs(rows - layout_rows * scale) <= 2 * scale,
           qPrintable(QStringLiteral("%1 rows against %2 at 96 dpi").arg(rows).arg(layout_rows)));
  // The SVG is as long as asked.
  const QByteArray svg = save(QStringLiteral("chart.svg"));
  QVERIFY2(svg.contains(svg_width), svg.left(400).constData());
}

void GraphformTest::series_save_as_csv_and_the_chart_copies() {
  TGraphform form;
  form.show_run(small_run(), flat_rates());
  // 2003 gets a row with empty cells although the series has no entry for it, so the years in the
  // file run without a break. Unlike the hover text, numbers are not padded to three decimals.
  QCOMPARE(form.data_csv(TGraphform::index_page),
           std::string("Year,Model index,Chronology\r\n"
                       "2001,1,0.95\r\n2002,1.1,0.9\r\n2003,,\r\n2004,0.9,1.05\r\n"
                       "2005,1.25,1.2\r\n"));
  // The chronology of a year without climate stays in its column.
  lignara::IndexSeries with_gap = small_run();
  // 2003 stays out of the run's years, so its model cell is empty while the chronology cell holds
  // 0.85.
  with_gap.chronology_gaps = {{2003, 0.85}};
  form.show_run(with_gap, flat_rates());
  QVERIFY(form.data_csv(TGraphform::index_page).find("\r\n2003,,0.85\r\n") != std::string::npos);
  lignara::IndexSeries rerun = small_run();
  // This flag adds the fourth column; previous[] counts from 1 like the other series, so 0.5 lands
  // in the row of 2001.
  rerun.with_previous = true;
  rerun.previous[1] = 0.5;
  form.show_run(rerun, flat_rates());
  QVERIFY(form.data_csv(TGraphform::index_page)
              .starts_with("Year,Model index,Chronology,Previous model index\r\n2001,1,0.95,0.5\r\n"));
  // The missing year is empty in every column, the previous curve's too.
  QVERIFY(form.data_csv(TGraphform::index_page).find("\r\n2003,,,\r\n") != std::string::npos);
  const std::string rates = form.data_csv(TGraphform::rate_page);
  QVERIFY(rates.starts_with("Day,Response to soil moisture,Response to temperature\r\n1,0.5,0.25\r\n"));
  // One heading line and 366 days, each ending in a newline.
  QCOMPARE(std::count(rates.begin(), rates.end(), '\n'), 367);

  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath(QStringLiteral("rates.csv")).toStdString();
  form.save_data(TGraphform::rate_page, file);
  QFile saved(QString::fromStdString(file.string()));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // Opened without text mode, so the carriage returns are compared as well: the file must hold the
  // same bytes as data_csv() returns.
  QCOMPARE(saved.readAll().toStdString(), rates);

  form.copy_chart(TGraphform::index_page);
  const QImage copied = QGuiApplication::clipboard()->image();
  // No size was typed on this form, so the copy has the size shown.
  QCOMPARE(copied.size(), form.export_size(TGraphform::index_page));
}

void GraphformTest::opens_on_the_screen_and_a_rerun_leaves_it_in_place() {
  QWidget main;
  main.resize(500, 400);
  main.move(0, 0);
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  TGraphform form;
  // The companion is named before the first show, when the window's place is chosen.
  form.set_companion(&main);
  form.show_window();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  // Entirely on the screen, frame included.
  QVERIFY2(avail.contains(form.frameGeometry()),
           qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                          .arg(form.frameGeometry().x()).arg(form.frameGeometry().y())
                          .arg(form.frameGeometry().width()).arg(form.frameGeometry().height())
                          .arg(avail.width()).arg(avail.height())));
  // The user moves it; a rerun brings it forward where it is.
  form.move(form.x() + 5, form.y() + 7);
  // Read back after the move, so the comparison uses the place the window really got. pos()
  // includes the frame, as move() does.
  const QPoint placed = form.pos();
  // On a window that is already visible this must not choose a place again, or the user's own
  // would be lost.
  form.show_window();
  QCOMPARE(form.pos(), placed);
}

LIGNARA_UI_TEST(GraphformTest);
#include "graphform_test.moc"
