#include "ui/graphunit.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lignara {

namespace {

QColor to_qcolor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// The chart window was laid out at 96 pixels per inch; the bitmaps keep that resolution
// so that a font size in points gives the same pixel height on every screen.
constexpr int kDotsPerMetre96Dpi = 3780;

QFont chart_font(int points) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points > 0 ? points : 1);
  return font;
}

}  // namespace

QImageCanvas::QImageCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32) {
  image_.setDotsPerMeterX(kDotsPerMetre96Dpi);
  image_.setDotsPerMeterY(kDotsPerMetre96Dpi);
  image_.fill(Qt::white);
}

QImageCanvas::~QImageCanvas() {
  end_painting();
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
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setBackgroundMode(Qt::TransparentMode);
    painter_->setBrush(Qt::NoBrush);
    painter_->setPen(QPen(to_qcolor(pen_colour_), pen_width_));
    painter_->setFont(chart_font(font_points_));
  }
  return *painter_;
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

void QImageCanvas::fill_rect(Rgb colour, int x1, int y1, int x2, int y2) {
  // (x2, y2) is the first pixel past the rectangle.
  if (x2 <= x1 || y2 <= y1) return;
  painter().fillRect(QRect(x1, y1, x2 - x1, y2 - y1), to_qcolor(colour));
  changed();
}

void QImageCanvas::set_pen(Rgb colour, int width) {
  pen_colour_ = colour;
  pen_width_ = width;
  if (painter_) painter_->setPen(QPen(to_qcolor(colour), width));
}

void QImageCanvas::line(int x1, int y1, int x2, int y2) {
  painter().drawLine(x1, y1, x2, y2);
  changed();
}

void QImageCanvas::rect_outline(int x1, int y1, int x2, int y2) {
  // A stroked QRect covers its width + 1 pixels, so the outline from x1 to x2 - 1 is the
  // rectangle of width x2 - x1 - 1.
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int w = std::abs(x2 - x1);
  const int h = std::abs(y2 - y1);
  if (w == 0 || h == 0) return;
  QPainter& p = painter();
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(left, top, w - 1, h - 1));
  changed();
}

void QImageCanvas::set_font_size(int points) {
  font_points_ = points;
  if (painter_) painter_->setFont(chart_font(points));
}

void QImageCanvas::text(int x, int y, std::string_view text) {
  QPainter& p = painter();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Text colour is the surface's own, black, whatever pen the chart has set.
  const QPen pen = p.pen();
  p.setPen(Qt::black);
  // (x, y) is the top-left corner of the text; QPainter writes on the baseline.
  p.drawText(x, y + QFontMetrics(p.font(), &image_).ascent(), s);
  p.setPen(pen);
  changed();
}

ImageView::ImageView(QImageCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  setFixedSize(canvas.width(), canvas.height());
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.on_change([this] { update(); });
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, canvas_.image());
}

namespace {

QWidget* make_page(QImageCanvas& canvas, ImageView*& view) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  view = new ImageView(canvas, area);
  area->setWidget(view);
  return area;
}

// A statistics label: opaque white so that the chart lines beneath do not cross it.
QLabel* make_label(QWidget* parent, const char* name, const QString& caption, int x, int y, int w,
                   int h) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  label->setGeometry(x, y, w, h);
  label->resize(std::max(w, label->sizeHint().width()), std::max(h, label->sizeHint().height()));
  return label;
}

}  // namespace

TGraphform::TGraphform(QWidget* parent)
    : QWidget(parent, Qt::Window),
      image1_(kImageWidth, kImageHeight),
      image2_(kImageWidth, kImageHeight) {
  setObjectName(QStringLiteral("Graphform"));
  setWindowTitle(QStringLiteral("Graphform"));
  // Closing the chart window only hides it; the main window alone ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(1153, 749);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  ImageView* view1 = nullptr;
  ImageView* view2 = nullptr;
  PageControl1->addTab(make_page(image1_, view1), QStringLiteral("Tree-ring growth indices"));
  PageControl1->addTab(make_page(image2_, view2), QStringLiteral("Growth rates"));
  view1->setObjectName(QStringLiteral("Image1"));
  view2->setObjectName(QStringLiteral("Image2"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  Label1 = make_label(view1, "Label1", QStringLiteral("Correlation"), 336, 16, 59, 15);
  Label2 = make_label(view1, "Label2", QStringLiteral("synchronicity"), 480, 16, 71, 15);
  Label3 = make_label(view1, "Label3", QStringLiteral("RMSE"), 640, 16, 30, 15);
}

TGraphform::~TGraphform() = default;

void TGraphform::place_on_screen() {
  // The design place, moved and if need be shrunk into the part of the screen that
  // windows may use, so that the window never starts partly off the screen.
  QRect frame(470, 502, 1153, 749);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect avail = screen->availableGeometry();
    frame.setWidth(std::min(frame.width(), avail.width()));
    frame.setHeight(std::min(frame.height(), avail.height()));
    frame.moveLeft(std::clamp(frame.left(), avail.left(), avail.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), avail.top(), avail.bottom() - frame.height() + 1));
  }
  resize(frame.size());
  move(frame.topLeft());
}

void TGraphform::show_window() {
  if (!placed_) {
    place_on_screen();
    placed_ = true;
  }
  // A window that appears takes the focus as any new window does. One already open is
  // only brought to the front: the user tuning a slider with the arrow keys keeps the
  // keyboard on the slider through every rerun.
  const bool appearing = !isVisible() || isMinimized();
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  if (appearing) activateWindow();
}

QLabel* TGraphform::label(StatLabel which) const {
  switch (which) {
    case StatLabel::Label1:
      return Label1;
    case StatLabel::Label2:
      return Label2;
    case StatLabel::Label3:
      return Label3;
  }
  return Label1;
}

void TGraphform::set_label(StatLabel which, std::string_view text, Rgb colour) {
  QLabel* l = label(which);
  l->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, to_qcolor(colour));
  l->setPalette(palette);
  l->adjustSize();
}

}  // namespace lignara
