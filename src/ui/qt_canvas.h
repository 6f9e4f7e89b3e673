#pragma once
// The Canvas the charts draw on in the windows and in saved files: a QPainter over a
// bitmap that keeps what was drawn (the chart window's pages, PNG files, the clipboard) or
// over a device someone else opened (SVG and PDF files).

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "view/canvas.h"

class QPainter;
class QPaintDevice;

namespace lignara {

// The chart window was laid out at 96 pixels per inch; bitmaps and saved files keep that
// resolution, so that a font size in points gives the same pixel height on every screen
// and in every file.
inline constexpr int kChartDotsPerInch = 96;

// A Canvas over a QPainter. No antialiasing: every line, outline and fill lands on whole
// pixels exactly where the chart put it. Texts are black whatever the pen.
class PainterCanvas : public Canvas {
 public:
  void fill_rect(Rgb colour, int x1, int y1, int x2, int y2) override;
  void fill_polygon(Rgb colour, std::span<const CanvasPoint> corners) override;
  void set_pen(Rgb colour, int width) override;
  void line(int x1, int y1, int x2, int y2) override;
  void rect_outline(int x1, int y1, int x2, int y2) override;
  void set_font_size(int points) override;
  void text(int x, int y, std::string_view text) override;
  void text_up(int x, int y, std::string_view text) override;
  void set_line_style(LineStyle style) override;
  void describe_point(int x, int y, std::string_view text) override;

  // What the chart said of its points, for the pointer; a chart that fills the whole
  // surface starts them anew.
  struct PointNote {
    int x = 0;
    int y = 0;
    QString text;
  };
  const std::vector<PointNote>& notes() const { return notes_; }

 protected:
  // The painter to draw with, set up for this canvas' pen and font.
  virtual QPainter& painter() = 0;
  virtual QPaintDevice& device() = 0;
  void set_up(QPainter& p) const;
  virtual void changed() {}
  void clear_notes() { notes_.clear(); }

 private:
  Rgb pen_colour_ = Rgb::black;
  int pen_width_ = 1;
  LineStyle line_style_ = LineStyle::solid;
  int font_points_ = 8;
  std::vector<PointNote> notes_;
};

// A Canvas over a QImage that keeps what was drawn. The painter stays open between drawing
// calls (a chart is a few thousand of them) and is closed whenever the bitmap is read.
class QImageCanvas final : public PainterCanvas {
 public:
  QImageCanvas(int width, int height);
  ~QImageCanvas() override;
  QImageCanvas(const QImageCanvas&) = delete;
  QImageCanvas& operator=(const QImageCanvas&) = delete;

  int width() const override;
  int height() const override;

  // A new white bitmap of that size; what was drawn is gone.
  void resize(int width, int height);

  // The bitmap with everything drawn so far.
  const QImage& image() const;
  // Called after every drawing call, so that the widget showing the bitmap repaints.
  void on_change(std::function<void()> callback) { changed_ = std::move(callback); }

 protected:
  QPainter& painter() override;
  QPaintDevice& device() override;
  void changed() override;

 private:
  void end_painting() const;

  mutable QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
  std::function<void()> changed_;
};

// A Canvas of `size` over a painter that someone else opened on a device (a file).
class DeviceCanvas final : public PainterCanvas {
 public:
  DeviceCanvas(QPainter& painter, QPaintDevice& device, QSize size);
  int width() const override { return size_.width(); }
  int height() const override { return size_.height(); }

 protected:
  QPainter& painter() override { return painter_; }
  QPaintDevice& device() override { return device_; }

 private:
  QPainter& painter_;
  QPaintDevice& device_;
  QSize size_;
};

}  // namespace lignara
