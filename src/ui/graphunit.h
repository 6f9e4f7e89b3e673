#pragma once
// The chart window Graphform: two pages, each with a bitmap that keeps what the charts
// drew on it, and the three statistics labels over the index chart.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

#include "view/canvas.h"
#include "view/run_view.h"

class QLabel;
class QPainter;
class QTabWidget;

namespace lignara {

// A Canvas over a QImage. The painter stays open between drawing calls (a chart is a few
// thousand of them) and is closed whenever the bitmap is read. No antialiasing: every
// line, outline and fill lands on whole pixels exactly where the chart put it.
class QImageCanvas final : public Canvas {
 public:
  QImageCanvas(int width, int height);
  ~QImageCanvas() override;
  QImageCanvas(const QImageCanvas&) = delete;
  QImageCanvas& operator=(const QImageCanvas&) = delete;

  int width() const override;
  int height() const override;
  void fill_rect(Rgb colour, int x1, int y1, int x2, int y2) override;
  void set_pen(Rgb colour, int width) override;
  void line(int x1, int y1, int x2, int y2) override;
  void rect_outline(int x1, int y1, int x2, int y2) override;
  void set_font_size(int points) override;
  void text(int x, int y, std::string_view text) override;

  // The bitmap with everything drawn so far.
  const QImage& image() const;
  // Called after every drawing call, so that the widget showing the bitmap repaints.
  void on_change(std::function<void()> callback) { changed_ = std::move(callback); }

 private:
  QPainter& painter();
  void end_painting() const;
  void changed();

  mutable QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
  Rgb pen_colour_ = Rgb::black;
  int pen_width_ = 1;
  int font_points_ = 8;
  std::function<void()> changed_;
};

// Shows one canvas at its own size, top-left aligned, repainting from the bitmap.
class ImageView final : public QWidget {
 public:
  ImageView(QImageCanvas& canvas, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImageCanvas& canvas_;
};

class TGraphform final : public QWidget {
 public:
  // The bitmaps are the size of the image controls at the window's design size.
  static constexpr int kImageWidth = 1145;
  static constexpr int kImageHeight = 721;

  explicit TGraphform(QWidget* parent = nullptr);
  ~TGraphform() override;

  // Visible and in front, on whichever page the user left it.
  void show_window();

  QImageCanvas& Image1() { return image1_; }
  QImageCanvas& Image2() { return image2_; }

  // Caption and font colour of one of the statistics labels.
  void set_label(StatLabel label, std::string_view text, Rgb colour);
  QLabel* label(StatLabel label) const;

  QTabWidget* pages() const { return PageControl1; }

 private:
  void place_on_screen();

  QImageCanvas image1_;
  QImageCanvas image2_;
  QTabWidget* PageControl1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  bool placed_ = false;
};

}  // namespace lignara
