#include "ui/chart_export.h"

#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"
#include "io/output_file.h"
#include "ui/qt_canvas.h"

namespace lignara::ui {

namespace {

// The document drawn in memory goes to its file in one step, so that a chart that fails
// to save never leaves a half-written file under its name.
void write_document(const std::filesystem::path& file, const QByteArray& bytes) {
  write_file_atomically(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The surface the chart is laid out on: the size at 96 pixels per inch.
QSize layout_size(QSize size, int dpi) {
  const double f = static_cast<double>(kChartDotsPerInch) / dpi;
  return {std::max(1, static_cast<int>(std::lround(size.width() * f))),
          std::max(1, static_cast<int>(std::lround(size.height() * f)))};
}

// The chart drawn on a bitmap of `size` pixels, laid out at 96 per inch and scaled to
// `dpi`; the bitmap says its resolution, so that a program placing it gets its size.
QImage chart_image(QSize size, const ChartDrawing& draw, int dpi) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Laid out at 96 per inch: the fonts' points are resolved at that resolution.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  const QSize layout = layout_size(size, dpi);
  {
    QPainter p(&image);
    p.scale(static_cast<double>(size.width()) / layout.width(),
            static_cast<double>(size.height()) / layout.height());
    DeviceCanvas c(p, image, layout);
    draw(c);
  }
  const int per_metre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(per_metre);
  image.setDotsPerMeterY(per_metre);
  return image;
}

}  // namespace

int pixels_of_mm(double mm, int dpi) {
  return static_cast<int>(std::lround(mm / 25.4 * dpi));
}

int pixels_of_inches(double inches, int dpi) {
  return static_cast<int>(std::lround(inches * dpi));
}

void save_chart_file(const std::filesystem::path& file, QSize pixels, const QString& title,
                     const ChartDrawing& draw, int dpi) {
  // Vector documents are drawn on the layout surface at 96 per inch, which gives them
  // their physical size; only the PNG has pixels to fill.
  const QSize size = layout_size(pixels, dpi);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const std::string suffix = file.extension().string();
  const auto fail = [&](const char* what) {
    throw FileError(fmt::format("The chart was not saved in \"{}\": {}", file.string(), what));
  };
  // A document's device, drawn on through a painter of our own.
  const auto paint_on = [&](QPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) fail("the file cannot be written");
    DeviceCanvas c(p, device, size);
    draw(c);
    p.end();
  };
  if (suffix == ".svg" || suffix == ".SVG") {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // The document's size from the pixels and the resolution (85 mm at 300 dpi is 85 mm
    // wide); the drawing in the layout's units, which the view box maps onto it.
    svg.setSize(pixels);
    svg.setResolution(dpi);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    paint_on(svg);
    write_document(file, bytes);
    return;
  }
  if (suffix == ".pdf" || suffix == ".PDF") {
    {  // the document is complete once its writer is gone
      QPdfWriter pdf(&buffer);
      pdf.setResolution(kChartDotsPerInch);
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      // A page of exactly the chart's size, in points of 1/72 inch.
      pdf.setPageSize(QPageSize(QSizeF(pixels.width() * 72.0 / dpi, pixels.height() * 72.0 / dpi),
                                QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setTitle(title);
      paint_on(pdf);
    }
    write_document(file, bytes);
    return;
  }
  if (suffix != ".png" && suffix != ".PNG") fail("name it .png, .svg or .pdf");
  if (!chart_image(pixels, draw, dpi).save(&buffer, "PNG")) fail("the file cannot be written");
  write_document(file, bytes);
}

void save_data_file(const std::filesystem::path& file, const std::string& csv) {
  try {
    write_file_atomically(file, csv);
  } catch (const FileError&) {
    throw FileError(
        fmt::format("The data were not saved in \"{}\": the file cannot be written", file.string()));
  }
}

void copy_chart_image(QSize size, const ChartDrawing& draw, int dpi) {
  QGuiApplication::clipboard()->setImage(chart_image(size, draw, dpi));
}

}  // namespace lignara::ui
