#include "ui/qt_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QPen>

#include <algorithm>
#include <cstdlib>

#include "ui/qt_convert.h"

namespace lignara {

namespace {

using ui::to_qcolor;
using ui::to_qstring;

// 96 dots per inch in the unit QImage keeps its resolution in.
constexpr int kDotsPerMetre96Dpi = 3780;

// The charts are laid out at 96 pixels per inch, so a point is 4/3 of their pixel whatever
// the device: a document of another resolution (an SVG of 300 dpi) maps the layout onto
// itself and the text keeps its size in points.
QFont chart_font(int points) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, (points * kChartDotsPerInch + 36) / 72));
  return font;
}

QPen chart_pen(Rgb colour, int width, LineStyle style) {
  QPen pen(to_qcolor(colour), width);
  // Dash patterns are in pen widths; these stay apart on paper at any width.
  switch (style) {
    case LineStyle::solid:
      break;
    case LineStyle::dashed:
      pen.setDashPattern({4.0, 2.5});
      break;
    case LineStyle::dotted:
      pen.setDashPattern({1.5, 2.0});
      break;
  }
  return pen;
}

}  // namespace

void PainterCanvas::set_up(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setBackgroundMode(Qt::TransparentMode);
  p.setBrush(Qt::NoBrush);
  p.setPen(chart_pen(pen_colour_, pen_width_, line_style_));
  p.setFont(chart_font(font_points_));
}

void PainterCanvas::fill_rect(Rgb colour, int x1, int y1, int x2, int y2) {
  // (x2, y2) is the first pixel past the rectangle. A chart begins with a fill of its
  // whole surface, which also ends what was said of the points before.
  if (x2 <= x1 || y2 <= y1) return;
  if (x1 <= 0 && y1 <= 0 && x2 >= width() && y2 >= height()) clear_notes();
  painter().fillRect(QRect(x1, y1, x2 - x1, y2 - y1), to_qcolor(colour));
  changed();
}

void PainterCanvas::fill_polygon(Rgb colour, std::span<const CanvasPoint> corners) {
  if (corners.size() < 3) return;
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(corners.size()));
  for (const CanvasPoint& c : corners) polygon << QPoint(c.x, c.y);
  QPainter& p = painter();
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(to_qcolor(colour));
  p.drawPolygon(polygon);
  p.restore();
  changed();
}

void PainterCanvas::set_pen(Rgb colour, int width) {
  pen_colour_ = colour;
  pen_width_ = width;
  painter().setPen(chart_pen(colour, width, line_style_));
}

void PainterCanvas::set_line_style(LineStyle style) {
  line_style_ = style;
  painter().setPen(chart_pen(pen_colour_, pen_width_, style));
}

void PainterCanvas::line(int x1, int y1, int x2, int y2) {
  painter().drawLine(x1, y1, x2, y2);
  changed();
}

void PainterCanvas::rect_outline(int x1, int y1, int x2, int y2) {
  // A stroked QRect covers its width + 1 pixels, so the outline from x1 to x2 - 1 is the
  // rectangle of width x2 - x1 - 1. Outlines are solid whatever the line style.
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int w = std::abs(x2 - x1);
  const int h = std::abs(y2 - y1);
  if (w == 0 || h == 0) return;
  QPainter& p = painter();
  const QPen pen = p.pen();
  p.setPen(chart_pen(pen_colour_, pen_width_, LineStyle::solid));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(left, top, w - 1, h - 1));
  p.setPen(pen);
  changed();
}

void PainterCanvas::set_font_size(int points) {
  font_points_ = points;
  painter().setFont(chart_font(points));
}

void PainterCanvas::text(int x, int y, std::string_view text) {
  QPainter& p = painter();
  // Text colour is the surface's own, black, whatever pen the chart has set.
  const QPen pen = p.pen();
  p.setPen(Qt::black);
  // (x, y) is the top-left corner of the text; QPainter writes on the baseline.
  p.drawText(x, y + QFontMetrics(p.font(), &device()).ascent(), to_qstring(text));
  p.setPen(pen);
  changed();
}

void PainterCanvas::text_up(int x, int y, std::string_view text) {
  QPainter& p = painter();
  const QPen pen = p.pen();
  p.save();
  p.setPen(Qt::black);
  p.translate(x, y);
  p.rotate(-90.0);
  // After the turn the text's own x runs up the surface and its y to the right.
  p.drawText(0, QFontMetrics(p.font(), &device()).ascent(), to_qstring(text));
  p.restore();
  p.setPen(pen);
  changed();
}

void PainterCanvas::describe_point(int x, int y, std::string_view text) {
  notes_.push_back({x, y, to_qstring(text)});
}

QImageCanvas::QImageCanvas(int width, int height) {
  resize(width, height);
}

QImageCanvas::~QImageCanvas() {
  end_painting();
}

void QImageCanvas::resize(int width, int height) {
  end_painting();
  image_ = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image_.setDotsPerMeterX(kDotsPerMetre96Dpi);
  image_.setDotsPerMeterY(kDotsPerMetre96Dpi);
  image_.fill(Qt::white);
  clear_notes();
  changed();
}

int QImageCanvas::width() const {
  return image_.width();
}

int QImageCanvas::height() const {
  return image_.height();
}

QPainter& QImageCanvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    set_up(*painter_);
  }
  return *painter_;
}

QPaintDevice& QImageCanvas::device() {
  return image_;
}

void QImageCanvas::end_painting() const {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

void QImageCanvas::changed() {
  if (changed_) changed_();
}

const QImage& QImageCanvas::image() const {
  end_painting();
  return image_;
}

DeviceCanvas::DeviceCanvas(QPainter& painter, QPaintDevice& device, QSize size)
    : painter_(painter), device_(device), size_(size) {
  set_up(painter_);
}

}  // namespace lignara
