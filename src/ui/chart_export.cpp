#include "ui/chart_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <fstream>

#include <fmt/format.h>

#include "base/error.h"
#include "ui/qt_canvas.h"

namespace lignara::ui {

void save_chart_file(const std::filesystem::path& file, QSize size, const QString& title,
                     const ChartDrawing& draw) {
  const QString name = QString::fromStdU16String(file.u16string());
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
    svg.setFileName(name);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(kChartDotsPerInch);
    svg.setTitle(title);
    paint_on(svg);
    return;
  }
  if (suffix == ".pdf" || suffix == ".PDF") {
    QPdfWriter pdf(name);
    pdf.setResolution(kChartDotsPerInch);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // A page of exactly the chart's size, in points of 1/72 inch.
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / kChartDotsPerInch,
                                     size.height() * 72.0 / kChartDotsPerInch),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setTitle(title);
    paint_on(pdf);
    return;
  }
  if (suffix != ".png" && suffix != ".PNG") fail("name it .png, .svg or .pdf");
  QImageCanvas c(size.width(), size.height());
  draw(c);
  if (!c.image().save(name, "PNG")) fail("the file cannot be written");
}

void save_data_file(const std::filesystem::path& file, const std::string& csv) {
  std::ofstream out(file, std::ios::binary);
  out << csv;
  out.close();
  if (!out) {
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
