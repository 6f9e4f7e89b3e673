/*
 * Shows one year of a run as a chart and lets the user move between the years. The selector's
 * current index is the record of which year is shown: shown() looks up the same position in days_,
 * and drawing, the CSV and year() all go through it. A step, a selection by year or a pick in the
 * selector changes that index, and its change signal redraws the plot. show_run replaces the days
 * and the selector's items together, which keeps the positions matched.
 */
#include "ui/daily_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "charts/daily_course_plot.h"
#include "ui/plot_view.h"

namespace lignara::ui {

DailyView::DailyView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DailyView"));
  // Lets the view take keyboard focus by click or Tab; without focus keyPressEvent would not
  // receive the arrow keys.
  setFocusPolicy(Qt::StrongFocus);
  selector_ = new QComboBox(this);
  selector_->setObjectName(QStringLiteral("DailyYear"));
  selector_->setToolTip(QStringLiteral("The year shown; the arrow keys step through the years"));
  plot_ = new PlotView(this);
  plot_->setObjectName(QStringLiteral("DailyPlot"));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 4, 8, 0);
  row->addWidget(new QLabel(QStringLiteral("Year"), this));
  row->addWidget(selector_);
  // Wrapped, so that the hint never makes the chart window wider than a laptop leaves it.
  auto* hint = new QLabel(
      QStringLiteral("Arrow keys: previous or next year. A click on a year in the index chart "
                     "shows that year."),
      this);
  hint->setWordWrap(true);
  row->addWidget(hint, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(plot_, 1);
  plot_->set_drawing([this](Canvas& canvas) { draw(canvas); });
  connect(selector_, &QComboBox::currentIndexChanged, this, [this] { plot_->redraw(); });
}

void DailyView::show_run(const std::vector<Rara50Days>& days, char decimal_separator) {
  // Read before days_ is replaced, because year() looks the selector's index up in days_.
  const std::int32_t keep = year();
  days_ = days;
  decimal_separator_ = decimal_separator;
  // The wettest day of the run sets the precipitation scale of every year.
  precipitation_max_ = 0.0;
  for (const Rara50Days& d : days_) {
    precipitation_max_ = std::max(precipitation_max_, daily_precipitation_max(d));
  }
  // Clearing and filling the selector changes its index, which would redraw a half-filled state.
  // The block lasts to the end of the function, so the plot is redrawn explicitly once at the end.
  const QSignalBlocker quiet(selector_);
  selector_->clear();
  for (const Rara50Days& d : days_) selector_->addItem(QString::number(d.YEAR));
  selector_->setCurrentIndex(days_.empty() ? -1 : 0);
  if (keep != 0) {
    // findText matches the whole text by default, so a year 190 is not found in 1900.
    const int at = selector_->findText(QString::number(keep));
    if (at >= 0) selector_->setCurrentIndex(at);
  }
  plot_->redraw();
}

bool DailyView::select_year(std::int32_t y) {
  const int at = selector_->findText(QString::number(y));
  if (at < 0) return false;
  // Choosing the year already shown leaves the index as it is, so no signal and no redraw follow.
  selector_->setCurrentIndex(at);
  return true;
}

std::int32_t DailyView::year() const {
  const Rara50Days* d = shown();
  return d == nullptr ? 0 : d->YEAR;
}

void DailyView::step(int direction) {
  if (days_.empty()) return;
  // Stops at the first and last year instead of wrapping: with three years, a step of +1 from
  // index 2 gives clamp(3, 0, 2) = 2. The return above keeps the upper bound from being -1, below
  // the lower one, which clamp does not allow.
  const int at = std::clamp(selector_->currentIndex() + direction, 0, selector_->count() - 1);
  selector_->setCurrentIndex(at);
}

const Rara50Days* DailyView::shown() const {
  const int at = selector_->currentIndex();
  // The sign is tested first, since an index of -1 (nothing selected) would turn into a huge
  // unsigned position.
  if (at < 0 || static_cast<std::size_t>(at) >= days_.size()) return nullptr;
  return &days_[static_cast<std::size_t>(at)];
}

void DailyView::draw(Canvas& canvas) const {
  const Rara50Days* d = shown();
  if (d == nullptr) {
    canvas.fill_rect(Rgb::white, 0, 0, canvas.width(), canvas.height());
    return;
  }
  draw_daily_course_plot(canvas, *d, decimal_separator_, precipitation_max_);
}

std::string DailyView::data_csv() const {
  const Rara50Days* d = shown();
  if (d == nullptr) return daily_course_csv(Rara50Days{});
  return daily_course_csv(*d);
}

void DailyView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
      step(-1);
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
      step(+1);
      return;
    default:
      // Keys not used here go to the base class, which lets them travel on to the parent widget.
      QWidget::keyPressEvent(event);
  }
}

}  // namespace lignara::ui
