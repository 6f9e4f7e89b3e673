#include "ui/graphunit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "base/error.h"
#include "charts/plot_geometry.h"
#include "charts/rate_plot.h"
#include "ui/daily_view.h"
#include "ui/dialogs.h"
#include "ui/history_view.h"
#include "ui/main_layout.h"
#include "ui/plot_view.h"
#include "ui/scatter_view.h"
#include "ui/sensitivity_view.h"

namespace lignara {

namespace {

QColor to_qcolor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

QString to_qstring(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The chart window was laid out at 96 pixels per inch; the bitmaps keep that resolution
// so that a font size in points gives the same pixel height on every screen and in every
// saved file.
constexpr int kDotsPerInch = 96;
constexpr int kDotsPerMetre96Dpi = 3780;

QFont chart_font(int points) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points > 0 ? points : 1);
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

// The pointer finds a point this many pixels to either side of it.
constexpr int kHoverReach = 6;

}  // namespace

// ---------------------------------------------------------------------------------------
// Canvases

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

void PainterCanvas::describe_point(int x, int y, std::string_view text) {
  notes_.push_back({x, y, to_qstring(text)});
}

QString PainterCanvas::note_at(QPoint at) const {
  const PointNote* best = nullptr;
  for (const PointNote& n : notes_) {
    const int dx = std::abs(n.x - at.x());
    if (dx > kHoverReach) continue;
    if (best == nullptr || dx < std::abs(best->x - at.x())) best = &n;
  }
  return best == nullptr ? QString() : best->text;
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

namespace {

// A canvas over a painter that someone else opened on a file's device.
class DeviceCanvas final : public PainterCanvas {
 public:
  DeviceCanvas(QPainter& painter, QPaintDevice& device, QSize size)
      : painter_(painter), device_(device), size_(size) {
    set_up(painter_);
  }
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

}  // namespace

// ---------------------------------------------------------------------------------------
// The view of one chart

ImageView::ImageView(QImageCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(200, 150);
  canvas_.on_change([this] { update(); });
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, canvas_.image());
}

void ImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (resized_) resized_(size());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QString text = hover_text(at);
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
  }
  QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------
// The window

namespace {

// A statistics value label: its name before it, its value in the colour of the comparison.
QLabel* add_statistic(QHBoxLayout* row, QWidget* parent, const char* object_name,
                      const QString& name, const QString& tip) {
  auto* caption = new QLabel(name, parent);
  caption->setToolTip(tip);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  auto* value = new QLabel(QStringLiteral("\u2013"), parent);
  value->setObjectName(QString::fromLatin1(object_name));
  value->setToolTip(tip);
  value->setMinimumWidth(64);
  QPalette palette = value->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  value->setPalette(palette);
  row->addWidget(caption);
  row->addWidget(value);
  row->addSpacing(18);
  return value;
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

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  // The index chart's page: the statistics and the values switch above the chart.
  auto* index_page_widget = new QWidget;
  auto* index_column = new QVBoxLayout(index_page_widget);
  index_column->setContentsMargins(0, 4, 0, 0);
  index_column->setSpacing(2);
  auto* statistics = new QHBoxLayout;
  statistics->setContentsMargins(8, 0, 8, 0);
  Label1 = add_statistic(statistics, index_page_widget, "Label1", QStringLiteral("r"),
                         QStringLiteral("Correlation of the model index with the chronology"));
  Label2 = add_statistic(
      statistics, index_page_widget, "Label2", QStringLiteral("Sync"),
      QStringLiteral("Synchronicity: the years in which both series move the same way"));
  Label3 = add_statistic(statistics, index_page_widget, "Label3", QStringLiteral("RMSE"),
                         QStringLiteral("Root mean square error of the model index"));
  auto* colours = new QLabel(
      QStringLiteral("green: better than the run before, red: worse"), index_page_widget);
  colours->setObjectName(QStringLiteral("StatisticsKey"));
  colours->setWordWrap(true);
  statistics->addWidget(colours);
  statistics->addStretch(1);
  show_values_ = new QCheckBox(QStringLiteral("Show values"), index_page_widget);
  show_values_->setObjectName(QStringLiteral("ShowValues"));
  show_values_->setToolTip(QStringLiteral("Write each point's value beside it"));
  statistics->addWidget(show_values_);
  index_column->addLayout(statistics);
  view1_ = new ImageView(image1_, index_page_widget);
  view1_->setObjectName(QStringLiteral("Image1"));
  index_column->addWidget(view1_, 1);

  auto* rate_page_widget = new QWidget;
  auto* rate_column = new QVBoxLayout(rate_page_widget);
  rate_column->setContentsMargins(0, 0, 0, 0);
  view2_ = new ImageView(image2_, rate_page_widget);
  view2_->setObjectName(QStringLiteral("Image2"));
  rate_column->addWidget(view2_, 1);

  PageControl1->addTab(index_page_widget, QStringLiteral("Tree-ring growth indices"));
  PageControl1->addTab(rate_page_widget, QStringLiteral("Growth rates"));
  daily_ = new ui::DailyView;
  PageControl1->addTab(daily_, QStringLiteral("Daily course"));
  scatter_ = new ui::ScatterView;
  PageControl1->addTab(scatter_, QStringLiteral("Model against chronology"));
  sensitivity_ = new ui::SensitivityView;
  PageControl1->addTab(sensitivity_, QStringLiteral("Sensitivity"));
  history_ = new ui::HistoryView;
  PageControl1->addTab(history_, QStringLiteral("Run history"));

  stale_notice_ = new QLabel(
      QStringLiteral("These charts show the last completed run: the run after it stopped "
                     "with an error."),
      this);
  stale_notice_->setObjectName(QStringLiteral("StaleNotice"));
  stale_notice_->setWordWrap(true);
  stale_notice_->setStyleSheet(QStringLiteral(
      "QLabel { background: #fff3c4; color: black; padding: 4px; border: 1px solid #c8a000; }"));
  stale_notice_->hide();

  // The export row: the chart of the page shown, to a file or the clipboard.
  auto* export_row = new QHBoxLayout;
  export_row->setContentsMargins(8, 2, 8, 2);
  auto* save_chart = new QPushButton(QStringLiteral("Save chart\u2026"), this);
  save_chart->setObjectName(QStringLiteral("SaveChart"));
  save_chart->setToolTip(QStringLiteral("Save the chart shown as PNG, SVG or PDF"));
  auto* save_data = new QPushButton(QStringLiteral("Save data (CSV)\u2026"), this);
  save_data->setObjectName(QStringLiteral("SaveData"));
  save_data->setToolTip(QStringLiteral("Save the series behind the chart shown as CSV"));
  auto* copy = new QPushButton(QStringLiteral("Copy chart"), this);
  copy->setObjectName(QStringLiteral("CopyChart"));
  copy->setToolTip(QStringLiteral("Copy the chart shown to the clipboard"));
  size_as_shown_ = new QCheckBox(QStringLiteral("Size as shown"), this);
  size_as_shown_->setObjectName(QStringLiteral("SizeAsShown"));
  size_as_shown_->setChecked(true);
  export_width_ = new QSpinBox(this);
  export_width_->setObjectName(QStringLiteral("ExportWidth"));
  export_height_ = new QSpinBox(this);
  export_height_->setObjectName(QStringLiteral("ExportHeight"));
  for (QSpinBox* box : {export_width_, export_height_}) {
    box->setRange(100, 20000);
    box->setSuffix(QStringLiteral(" px"));
    box->setEnabled(false);
  }
  export_width_->setValue(kImageWidth);
  export_height_->setValue(kImageHeight);
  export_width_->setToolTip(QStringLiteral("Width of a saved chart"));
  export_height_->setToolTip(QStringLiteral("Height of a saved chart"));
  export_row->addWidget(save_chart);
  export_row->addWidget(save_data);
  export_row->addWidget(copy);
  export_row->addStretch(1);
  // The size on a line of its own, so that a narrow window still shows every control.
  auto* size_row = new QHBoxLayout;
  size_row->setContentsMargins(8, 0, 8, 4);
  size_row->addWidget(size_as_shown_);
  size_row->addWidget(export_width_);
  size_row->addWidget(new QLabel(QStringLiteral("\u00d7"), this));
  size_row->addWidget(export_height_);
  size_row->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(stale_notice_);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(export_row);
  layout->addLayout(size_row);

  // The charts are drawn at the size of their page; the export row offers that size.
  const auto show_size = [this](QSize size) {
    if (!size_as_shown_->isChecked()) return;
    export_width_->setValue(size.width());
    export_height_->setValue(size.height());
  };
  view1_->on_resize([this, show_size](QSize size) {
    image1_.resize(size.width(), size.height());
    redraw(index_page);
    if (PageControl1->currentIndex() == index_page) show_size(size);
  });
  view2_->on_resize([this, show_size](QSize size) {
    image2_.resize(size.width(), size.height());
    redraw(rate_page);
    if (PageControl1->currentIndex() == rate_page) show_size(size);
  });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this, show_size](int page) {
    show_size(shown_size(static_cast<Page>(page)));
  });
  connect(sensitivity_->plot(), &ui::PlotView::resized, this, [this, show_size](QSize size) {
    if (PageControl1->currentIndex() == sensitivity_page) show_size(size);
  });
  connect(scatter_->plot(), &ui::PlotView::resized, this, [this, show_size](QSize size) {
    if (PageControl1->currentIndex() == scatter_page) show_size(size);
  });
  connect(daily_->plot(), &ui::PlotView::resized, this, [this, show_size](QSize size) {
    if (PageControl1->currentIndex() == daily_page) show_size(size);
  });
  view1_->installEventFilter(this);
  connect(show_values_, &QCheckBox::toggled, this, [this] { redraw(index_page); });
  connect(size_as_shown_, &QCheckBox::toggled, this, [this](bool shown) {
    export_width_->setEnabled(!shown);
    export_height_->setEnabled(!shown);
  });
  connect(save_chart, &QPushButton::clicked, this, [this] { run_command([this] { save_chart_clicked(); }); });
  connect(save_data, &QPushButton::clicked, this, [this] { run_command([this] { save_data_clicked(); }); });
  connect(copy, &QPushButton::clicked, this, [this] {
    run_command([this] { copy_chart(static_cast<Page>(PageControl1->currentIndex())); });
  });
  resize(1153, 820);
}

TGraphform::~TGraphform() = default;

void TGraphform::place_on_screen() {
  // Entirely on the part of the screen that windows may use; beside the main window where
  // there is room for a readable chart, otherwise over its right-hand part.
  QSize size(1153, 820);
  QPoint place(470, 100);
  const QScreen* screen = companion_ != nullptr && companion_->screen() != nullptr
                              ? companion_->screen()
                              : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect avail = screen->availableGeometry();
    size = size.boundedTo(avail.size());
    place = QPoint(avail.right() - size.width() + 1, avail.top());
    if (companion_ != nullptr && companion_->isVisible()) {
      const QRect main = companion_->frameGeometry();
      const int room = avail.right() - main.right();
      if (room >= ui::kChartRoom) {
        size.setWidth(std::min(size.width(), room));
        place = QPoint(main.right() + 1, std::max(avail.top(), main.top()));
      }
    }
    place.setX(std::clamp(place.x(), avail.left(), avail.right() - size.width() + 1));
    place.setY(std::clamp(place.y(), avail.top(), avail.bottom() - size.height() + 1));
  }
  resize(size);
  move(place);
}

void TGraphform::fit_on_screen() {
  // The frame the window system adds is known only once the window is shown: a window
  // that leaves the screen with it is made that much smaller and moved back.
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect avail = screen->availableGeometry();
  const QRect frame = frameGeometry();
  if (avail.contains(frame)) return;
  const QSize margins = frame.size() - size();
  resize(size().boundedTo(avail.size() - margins));
  const QSize outer = size() + margins;
  move(std::clamp(frame.left(), avail.left(), avail.right() - outer.width() + 1),
       std::clamp(frame.top(), avail.top(), avail.bottom() - outer.height() + 1));
}

void TGraphform::show_window() {
  if (!placed_) {
    place_on_screen();
    placed_ = true;
  }
  // A window that appears takes the focus as any new window does. One already open is
  // only brought to the front, where it stays: the user tuning a slider with the arrow
  // keys keeps the keyboard on the slider through every rerun.
  const bool appearing = !isVisible() || isMinimized();
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  if (appearing) {
    fit_on_screen();
    activateWindow();
    return;
  }
  // Raised over the slider being moved, it would hide what the user is working with: the
  // main window goes back on top of it.
  if (companion_ != nullptr && companion_->isVisible()) {
    const QWidget* focus = companion_->focusWidget();
    if (focus != nullptr && focus->isVisible()) {
      const QRect slider(focus->mapToGlobal(QPoint(0, 0)), focus->size());
      if (frameGeometry().intersects(slider)) companion_->raise();
    }
  }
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
  l->setText(to_qstring(text));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, to_qcolor(colour));
  l->setPalette(palette);
}

bool TGraphform::show_values() const {
  return show_values_->isChecked();
}

QSize TGraphform::shown_size(Page page) const {
  const auto size_of = [](const QImageCanvas& c) { return QSize(c.width(), c.height()); };
  switch (page) {
    case index_page:
      return size_of(image1_);
    case rate_page:
      return size_of(image2_);
    case sensitivity_page:
      return size_of(sensitivity_->plot()->canvas());
    case scatter_page:
      return size_of(scatter_->plot()->canvas());
    case daily_page:
      return size_of(daily_->plot()->canvas());
    case history_page:
      return history_->size();
  }
  return size_of(image1_);
}

void TGraphform::draw(Page page, Canvas& c) const {
  // The views keep what they show themselves, the sweep of the last run included.
  if (page == sensitivity_page) {
    sensitivity_->draw(c);
    return;
  }
  if (page == history_page) {
    history_->draw(c);
    return;
  }
  if (page == scatter_page) {
    scatter_->draw(c);
    return;
  }
  if (page == daily_page) {
    daily_->draw(c);
    return;
  }
  if (!has_run_) {
    c.fill_rect(Rgb::white, 0, 0, c.width(), c.height());
    return;
  }
  if (page == rate_page) {
    draw_rate_plot(c, kMaxDays, rate_.soil, rate_.temperature);
    return;
  }
  IndexChartOptions options;
  options.show_values = show_values();
  const IndexSeries& s = index_;
  if (s.with_previous) {
    draw_index_plot(c, s.N, s.years, s.model, s.chronology, s.previous_scale, s.previous,
                    s.decimal_separator, options);
  } else {
    draw_index_plot(c, s.N, s.years, s.model, s.chronology, s.decimal_separator, options);
  }
}

bool TGraphform::pick_year_at(QPoint at) {
  const IndexSeries& s = index_;
  if (!has_run_ || s.N < 2) return false;
  // The years lie where the index chart put them (index_plot.h).
  const PlotFrame frame = plot_frame(image1_.width(), image1_.height());
  const std::int32_t first = s.years[1];
  const std::int32_t last = s.years[s.N];
  if (first == last) return false;
  const double step = static_cast<double>(frame.width()) / (last - first);
  std::int32_t picked = 0;
  int nearest = 0;
  for (int i = 1; i <= s.N; ++i) {
    const int d = std::abs(plot_x(frame, s.years[i], first, last, "the index chart") - at.x());
    if (picked == 0 || d < nearest) {
      picked = s.years[i];
      nearest = d;
    }
  }
  if (nearest > std::max(3.0, step / 2) || !daily_->select_year(picked)) return false;
  PageControl1->setCurrentIndex(daily_page);
  return true;
}

bool TGraphform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view1_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) pick_year_at(press->position().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

void TGraphform::redraw(Page page) {
  if (!has_run_) return;
  // The series were drawn once already by the run they come from, so drawing them again
  // cannot fail; a failure would only leave the page blank.
  try {
    draw(page, canvas(page));
  } catch (const Error&) {
    canvas(page).resize(canvas(page).width(), canvas(page).height());
  }
}

void TGraphform::redraw_all() {
  redraw(index_page);
  redraw(rate_page);
}

void TGraphform::show_run(const IndexSeries& index, const RateSeries& rate) {
  index_ = index;
  rate_ = rate;
  has_run_ = true;
  stale_notice_->hide();
  redraw_all();
}

void TGraphform::show_preview(const IndexSeries& index) {
  IndexChartOptions options;
  options.show_values = show_values();
  draw_index_plot(image1_, index.N, index.years, index.model, index.chronology,
                  index.decimal_separator, options);
}

void TGraphform::show_failed_run() {
  if (!has_run_) return;
  stale_notice_->show();
  // What the stopped run drew before it stopped is replaced by the last completed run.
  redraw_all();
}

QSize TGraphform::export_size(Page page) const {
  if (!size_as_shown_->isChecked()) return {export_width_->value(), export_height_->value()};
  return shown_size(page);
}

void TGraphform::save_chart(Page page, const std::filesystem::path& file, QSize size) const {
  const QString name = QString::fromStdU16String(file.u16string());
  const std::string suffix = file.extension().string();
  const auto fail = [&](const char* what) {
    throw FileError(fmt::format("The chart was not saved in \"{}\": {}", file.string(), what));
  };
  if (suffix == ".svg" || suffix == ".SVG") {
    QSvgGenerator svg;
    svg.setFileName(name);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(kDotsPerInch);
    svg.setTitle(PageControl1->tabText(page));
    QPainter p;
    if (!p.begin(&svg)) fail("the file cannot be written");
    DeviceCanvas c(p, svg, size);
    draw(page, c);
    p.end();
    return;
  }
  if (suffix == ".pdf" || suffix == ".PDF") {
    QPdfWriter pdf(name);
    pdf.setResolution(kDotsPerInch);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / kDotsPerInch,
                                     size.height() * 72.0 / kDotsPerInch),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setTitle(PageControl1->tabText(page));
    QPainter p;
    if (!p.begin(&pdf)) fail("the file cannot be written");
    DeviceCanvas c(p, pdf, size);
    draw(page, c);
    p.end();
    return;
  }
  if (suffix != ".png" && suffix != ".PNG") fail("name it .png, .svg or .pdf");
  QImageCanvas c(size.width(), size.height());
  draw(page, c);
  if (!c.image().save(name, "PNG")) fail("the file cannot be written");
}

std::string TGraphform::data_csv(Page page) const {
  std::string csv;
  if (page == sensitivity_page) return sensitivity_->data_csv();
  if (page == history_page) return history_->data_csv();
  if (page == scatter_page) return scatter_->data_csv();
  if (page == daily_page) return daily_->data_csv();
  if (page == rate_page) {
    csv = "Day,Response to soil moisture,Response to temperature\r\n";
    if (!has_run_) return csv;
    for (int d = 1; d <= kMaxDays; ++d) {
      csv += fmt::format("{},{},{}\r\n", d, rate_.soil[d], rate_.temperature[d]);
    }
    return csv;
  }
  const IndexSeries& s = index_;
  csv = s.with_previous ? "Year,Model index,Chronology,Previous model index\r\n"
                        : "Year,Model index,Chronology\r\n";
  if (!has_run_) return csv;
  for (int i = 1; i <= s.N; ++i) {
    csv += fmt::format("{},{},{}", s.years[i], s.model[i], s.chronology[i]);
    if (s.with_previous) csv += fmt::format(",{}", s.previous[i]);
    csv += "\r\n";
  }
  return csv;
}

void TGraphform::save_data(Page page, const std::filesystem::path& file) const {
  const std::string csv = data_csv(page);
  std::ofstream out(file, std::ios::binary);
  out << csv;
  out.close();
  if (!out) {
    throw FileError(
        fmt::format("The data were not saved in \"{}\": the file cannot be written", file.string()));
  }
}

void TGraphform::copy_chart(Page page) const {
  QImageCanvas c(export_size(page).width(), export_size(page).height());
  draw(page, c);
  QGuiApplication::clipboard()->setImage(c.image());
}

void TGraphform::run_command(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    if (dialogs_ != nullptr) dialogs_->error_box(this, QString::fromUtf8(e.what()));
  }
}

void TGraphform::save_chart_clicked() {
  if (dialogs_ == nullptr) return;
  const auto page = static_cast<Page>(PageControl1->currentIndex());
  const QString chosen = dialogs_->save_file(
      this, QStringLiteral("Save chart as"),
      QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"),
      QStringLiteral("png"));
  if (chosen.isEmpty()) return;
  save_chart(page, std::filesystem::path(chosen.toStdU16String()), export_size(page));
}

void TGraphform::save_data_clicked() {
  if (dialogs_ == nullptr) return;
  const auto page = static_cast<Page>(PageControl1->currentIndex());
  const QString chosen = dialogs_->save_file(this, QStringLiteral("Save chart data as"),
                                             QStringLiteral("CSV file (*.csv)"),
                                             QStringLiteral("csv"));
  if (chosen.isEmpty()) return;
  save_data(page, std::filesystem::path(chosen.toStdU16String()));
}

}  // namespace lignara
