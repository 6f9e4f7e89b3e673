#include "ui/chart_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <QBuffer>
#include <QByteArray>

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

}  // namespace

void save_chart_file(const std::filesystem::path& file, QSize size, const QString& title,
                     const ChartDrawing& draw) {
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
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(kChartDotsPerInch);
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
      pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / kChartDotsPerInch,
                                       size.height() * 72.0 / kChartDotsPerInch),
                                QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setTitle(title);
      paint_on(pdf);
    }
    write_document(file, bytes);
    return;
  }
  if (suffix != ".png" && suffix != ".PNG") fail("name it .png, .svg or .pdf");
  QImageCanvas c(size.width(), size.height());
  draw(c);
  if (!c.image().save(&buffer, "PNG")) fail("the file cannot be written");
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

void copy_chart_image(QSize size, const ChartDrawing& draw) {
  QImageCanvas c(size.width(), size.height());
  draw(c);
  QGuiApplication::clipboard()->setImage(c.image());
}

}  // namespace lignara::ui
