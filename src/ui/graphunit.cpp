/*
 * Builds and runs the chart window: tabs of charts, the run's statistics, notices and export
 * controls. show_run keeps copies of the index and rate series and sets has_run_; the run charts'
 * drawing callbacks then read those copies whenever their views redraw. Screen, saved file and
 * clipboard share draw, so a page looks the same in each apart from its size and resolution. The
 * tab position doubles as the Page value throughout. Placement depends on the main window,
 * companion_, and on whether this window is docked or has been placed before.
 */
#include "ui/graphunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "ui/chart_export.h"
#include "ui/daily_view.h"
#include "ui/dialogs.h"
#include "ui/history_view.h"
#include "ui/main_layout.h"
#include "ui/plot_view.h"
#include "ui/qt_convert.h"
#include "ui/scatter_view.h"
#include "ui/sensitivity_view.h"

namespace lignara {

using ui::to_qcolor;
using ui::to_qstring;

namespace {

// A statistics value label: its name before it, its value in the colour of the comparison.
QLabel* add_statistic(QHBoxLayout* row, QWidget* parent, const char* object_name,
                      const QString& name, const QString& tip) {
  auto* caption = new QLabel(name, parent);
  caption->setToolTip(tip);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  // An en dash stands as the value until set_label writes a number; a chart that carries the
  // statistics before then would show the dash too.
  auto* value = new QLabel(QStringLiteral("\u2013"), parent);
  value->setObjectName(QString::fromLatin1(object_name));
  value->setToolTip(tip);
  value->setMinimumWidth(64);
  // Black is set explicitly, so that the first text does not take the theme's colour. set_label
  // later writes its comparison colour to the same palette role.
  QPalette palette = value->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  value->setPalette(palette);
  row->addWidget(caption);
  row->addWidget(value);
  row->addSpacing(18);
  return value;
}

}  // namespace

// Qt::Window keeps this a window of its own even when it has a parent. The order of the body
// matters: the pages and export rows create the views and boxes that the connections at the end
// use, and connecting last keeps the tab signals raised by addTab from reaching show_export_size
// before size_as_shown_ exists.
TGraphform::TGraphform(QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Graphform"));
  setWindowTitle(QStringLiteral("Graphform"));
  // Closing the chart window only hides it; the main window alone ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  QWidget* index_page_widget = make_index_page();

  // Created without a parent, like the other pages; addTab gives it to the tab widget, which then
  // owns it.
  auto* rate_page_widget = new QWidget;
  auto* rate_column = new QVBoxLayout(rate_page_widget);
  rate_column->setContentsMargins(0, 0, 0, 0);
  view2_ = make_run_chart(rate_page_widget, "Image2", rate_page);
  rate_column->addWidget(view2_, 1);

  // The tabs must be added in the order of the Page values: the code casts currentIndex() to Page,
  // and uses a Page as an index in setCurrentIndex and tabText. Moving a tab without its
  // enumerator would export or open another page.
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

  // Shown by show_failed_run and hidden again by the next show_run, so it stays up for as long as
  // the charts are older than the last attempt.
  stale_notice_ = new QLabel(
      QStringLiteral("These charts show the last completed run: the run after it stopped "
                     "with an error."),
      this);
  stale_notice_->setObjectName(QStringLiteral("StaleNotice"));
  stale_notice_->setWordWrap(true);
  stale_notice_->setStyleSheet(QStringLiteral(
      "QLabel { background: #fff3c4; color: black; padding: 4px; border: 1px solid #c8a000; }"));
  stale_notice_->hide();
  // Keeps its text even while hidden, which lets set_docked bring the notice back when the window
  // is undocked.
  run_notice_ = new QLabel(this);
  run_notice_->setObjectName(QStringLiteral("RunNotice"));
  run_notice_->setWordWrap(true);
  run_notice_->setStyleSheet(stale_notice_->styleSheet());
  run_notice_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(stale_notice_);
  layout->addWidget(run_notice_);
  layout->addWidget(PageControl1, 1);
  add_export_rows(layout);

  // The charts are drawn at the size of their page; the export row offers that size.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    show_export_size(static_cast<Page>(page), shown_size(static_cast<Page>(page)));
  });
  // The history page is not in this list: it has no PlotView here, and shown_size takes the size
  // of its widget instead. The size boxes therefore follow it when its tab is chosen, not while it
  // is resized.
  const std::pair<ui::PlotView*, Page> plots[] = {{view1_, index_page},
                                                  {view2_, rate_page},
                                                  {sensitivity_->plot(), sensitivity_page},
                                                  {scatter_->plot(), scatter_page},
                                                  {daily_->plot(), daily_page}};
  for (const auto& [plot, page] : plots) {
    // The init-capture page = page is needed because C++17 does not let a lambda capture a
    // structured binding directly.
    connect(plot, &ui::PlotView::resized, this,
            [this, page = page](QSize size) { show_export_size(page, size); });
  }
  connect(view1_, &ui::PlotView::clicked, this, [this](QPoint at) { pick_year_at(at); });
  connect(show_values_, &QCheckBox::toggled, this, [this] { redraw_run_chart(index_page); });
  resize(1153, 820);
}

TGraphform::~TGraphform() = default;

// Creates view1_, show_values_ and the three statistic labels, which the constructor, draw and
// set_label use later, so it must run before any of them. The returned page has no parent until
// addTab takes it.
QWidget* TGraphform::make_index_page() {
  // The statistics and the values switch above the chart.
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
  view1_ = make_run_chart(index_page_widget, "Image1", index_page);
  index_column->addWidget(view1_, 1);
  return index_page_widget;
}

// Sets up every control first and connects the handlers last. Filling the unit box changes its
// index from none to 0, and with the handler already connected that would run change_export_unit
// during the set-up.
void TGraphform::add_export_rows(QVBoxLayout* layout) {
  // The chart of the page shown, to a file or the clipboard.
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
  export_width_ = new QDoubleSpinBox(this);
  export_width_->setObjectName(QStringLiteral("ExportWidth"));
  export_height_ = new QDoubleSpinBox(this);
  export_height_->setObjectName(QStringLiteral("ExportHeight"));
  // Both boxes start in pixels and disabled, matching the ticked "Size as shown" and the first
  // unit. The range is the one change_export_unit sets for pixels; the two places must agree.
  for (QDoubleSpinBox* box : {export_width_, export_height_}) {
    box->setDecimals(0);
    box->setRange(100, 20000);
    box->setEnabled(false);
  }
  export_width_->setValue(ui::kChartWidth);
  export_height_->setValue(ui::kChartHeight);
  export_width_->setToolTip(QStringLiteral("Width of a saved chart"));
  export_height_->setToolTip(QStringLiteral("Height of a saved chart"));
  // A figure for a paper is given in millimetres or inches at the printer's resolution;
  // its texts keep their size in points (chart_export.h).
  export_unit_ = new QComboBox(this);
  export_unit_->setObjectName(QStringLiteral("ExportUnit"));
  export_unit_->addItems({QStringLiteral("px"), QStringLiteral("mm"), QStringLiteral("in")});
  export_unit_->setToolTip(QStringLiteral("Pixels at 96 per inch, or a printed size"));
  export_unit_->setEnabled(false);
  export_dpi_ = new QSpinBox(this);
  export_dpi_->setObjectName(QStringLiteral("ExportDpi"));
  export_dpi_->setRange(72, 2400);
  export_dpi_->setValue(300);
  export_dpi_->setSuffix(QStringLiteral(" dpi"));
  export_dpi_->setToolTip(QStringLiteral("Resolution of a chart saved in mm or inches"));
  export_dpi_->setEnabled(false);
  statistics_on_chart_ = new QCheckBox(QStringLiteral("r, Sync, RMSE on chart"), this);
  statistics_on_chart_->setObjectName(QStringLiteral("StatisticsOnChart"));
  statistics_on_chart_->setToolTip(QStringLiteral(
      "Write the statistics of the run in the index chart's corner, shown, saved and copied"));
  export_row->addWidget(save_chart);
  export_row->addWidget(save_data);
  export_row->addWidget(copy);
  export_row->addSpacing(8);
  export_row->addWidget(statistics_on_chart_);
  export_row->addStretch(1);
  // The size on a line of its own, so that a narrow window still shows every control.
  auto* size_row = new QHBoxLayout;
  size_row->setContentsMargins(8, 0, 8, 4);
  size_row->addWidget(size_as_shown_);
  size_row->addWidget(export_width_);
  size_row->addWidget(new QLabel(QStringLiteral("\u00d7"), this));
  size_row->addWidget(export_height_);
  size_row->addWidget(export_unit_);
  size_row->addWidget(new QLabel(QStringLiteral("at"), this));
  size_row->addWidget(export_dpi_);
  size_row->addStretch(1);

  layout->addLayout(export_row);
  layout->addLayout(size_row);

  // Ticking the box locks the size controls and goes back to px, because show_export_size writes
  // pixel counts into the boxes and they would be wrong under mm or in. The resolution opens only
  // for a printed unit, so unticking with px selected leaves it disabled.
  connect(size_as_shown_, &QCheckBox::toggled, this, [this](bool shown) {
    export_width_->setEnabled(!shown);
    export_height_->setEnabled(!shown);
    export_unit_->setEnabled(!shown);
    export_dpi_->setEnabled(!shown && export_unit_->currentIndex() != 0);
    if (shown) export_unit_->setCurrentIndex(0);
  });
  connect(export_unit_, &QComboBox::currentIndexChanged, this,
          [this](int unit) { change_export_unit(unit); });
  connect(statistics_on_chart_, &QCheckBox::toggled, this, [this] { redraw_run_chart(index_page); });
  // The three buttons go through run_command, since an exception must not leave a slot and pass
  // through Qt's event loop.
  connect(save_chart, &QPushButton::clicked, this, [this] { run_command([this] { save_chart_clicked(); }); });
  connect(save_data, &QPushButton::clicked, this, [this] { run_command([this] { save_data_clicked(); }); });
  connect(copy, &QPushButton::clicked, this, [this] {
    run_command([this] { copy_chart(static_cast<Page>(PageControl1->currentIndex())); });
  });
}

void TGraphform::place_on_screen(QRect main) {
  // Entirely on the part of the screen that windows may use, and never over the main
  // window, whose commands (CALCULATION, SAVE RESULT, FIT...) must stay in reach: beside
  // it where a readable chart has room, on whichever side has more; where neither has, the
  // main window gives up width down to what its pages need. Only a screen too narrow even
  // for that (where docking is the way) gets the chart window over the main window.
  QSize size(1153, 820);
  QPoint place(470, 100);
  // The main window's screen is preferred, so that on a desk with several screens the charts open
  // next to the inputs. Without it the primary screen serves, and with no screen at all the fixed
  // size and place above are used.
  const QScreen* screen = companion_ != nullptr && companion_->screen() != nullptr
                              ? companion_->screen()
                              : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(size);
    move(place);
    return;
  }
  const QRect avail = screen->availableGeometry();
  size = size.boundedTo(avail.size());
  // The fallback place is the top right corner. QRect::right() is the last column inside the
  // rectangle, hence the + 1: with columns 0 to 1919 and a width of 1153, x is 1919 - 1153 + 1 =
  // 767, and the window's last column is 1919.
  place = QPoint(avail.right() - size.width() + 1, avail.top());
  const bool beside_companion = companion_ != nullptr && companion_->isVisible();
  // A caller that names no rectangle gets the main window's frame, provided it is visible;
  // otherwise main stays empty and the corner place holds.
  if (main.isEmpty() && beside_companion) main = companion_->frameGeometry();
  // The window system frames this window as it frames the main window.
  const QSize margins = beside_companion ? companion_->frameGeometry().size() - companion_->size()
                                         : QSize(0, 0);
  if (!main.isEmpty()) {
    // The room a readable chart window takes, frame included; never less than its controls.
    const int needed = std::max(ui::kChartRoom, minimumSizeHint().width() + margins.width());
    // Free columns on each side of the main window, from its edge to the edge of the usable
    // screen. Either is negative when the main window reaches beyond that edge.
    int right_room = avail.right() - main.right();
    const int left_room = main.left() - avail.left();
    // Taken only when neither side has the room. Say needed is 700, the screen's columns are 0 to
    // 1919, and the main window is 1200 wide from column 300 with a narrowest width of 900. Then
    // right_room is 420 and left_room 300, give is min(280, 300) = 280, the main window shrinks to
    // 920 and right_room becomes 700.
    if (right_room < needed && left_room < needed && beside_companion) {
      const int narrowest = std::max(companion_->minimumSizeHint().width(), companion_->minimumWidth());
      const int give = std::min(needed - right_room, companion_->width() - narrowest);
      // give is zero or negative when the main window is already at its narrowest or below; it is
      // then left alone. If it can give only part of what is needed, room stays below needed and
      // the chart window keeps the corner place.
      if (give > 0) {
        companion_->resize(companion_->width() - give, companion_->height());
        // main is a copy of the geometry and does not follow the resize, so its right edge and
        // right_room are corrected by hand for the choice of side below.
        main.setRight(main.right() - give);
        right_room += give;
      }
    }
    // With equal room on both sides the right one is taken.
    const bool left = left_room > right_room;
    const int room = left ? left_room : right_room;
    if (room >= needed) {
      // room includes the window's frame while resize() sets the size without it, so the margins
      // come off first. The wanted size is a maximum: a wide gap does not stretch the window.
      size.setWidth(std::min(size.width(), room - margins.width()));
      size.setHeight(std::min(size.height(), avail.height() - margins.height()));
      // On the left the window starts at the screen's edge, on the right at the first column after
      // the main window. Its top lines up with the main window's, but not above the usable area.
      place = QPoint(left ? avail.left() : main.right() + 1, std::max(avail.top(), main.top()));
    }
  }
  // size was bounded to avail above and has only shrunk since, so the upper limits are not below
  // the lower ones, as std::clamp requires. The frame is not counted here; fit_on_screen corrects
  // for it after the window is shown.
  place.setX(std::clamp(place.x(), avail.left(), avail.right() - size.width() + 1));
  place.setY(std::clamp(place.y(), avail.top(), avail.bottom() - size.height() + 1));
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
  // The width and height the frame adds. With margins of 16 by 39 on a usable area of 1920 by
  // 1040, the inner size is held to 1904 by 1001; a window already smaller than that keeps its
  // size and is just moved.
  const QSize margins = frame.size() - size();
  resize(size().boundedTo(avail.size() - margins));
  const QSize outer = size() + margins;
  move(std::clamp(frame.left(), avail.left(), avail.right() - outer.width() + 1),
       std::clamp(frame.top(), avail.top(), avail.bottom() - outer.height() + 1));
}

// Undocking forgets the earlier placement, so the next show_window looks for a place again instead
// of using whatever position the docked widget had.
void TGraphform::set_docked(bool docked) {
  docked_ = docked;
  if (!docked) placed_ = false;
  // Docked, the main window's own notice says it.
  run_notice_->setVisible(!docked_ && !run_notice_->text().isEmpty());
}

void TGraphform::show_window() {
  // Docked, the window is part of another layout, so it is neither placed, raised nor fitted to
  // the screen.
  if (docked_) {
    show();
    return;
  }
  // Placed once, so that a position the user has chosen since survives later runs.
  // set_docked(false) clears the flag.
  if (!placed_) {
    place_on_screen();
    placed_ = true;
  }
  // A window that appears comes to the front beside the main window. One already open is
  // drawn anew where it stands and is not raised: brought over the main window after
  // every rerun, it would hide the slider being tuned, and the keyboard stays on it.
  const bool appearing = !isVisible() || isMinimized();
  if (!appearing) return;
  // A minimized window still counts as visible to Qt, so show() would leave it minimized;
  // showNormal() restores it.
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  fit_on_screen();
  // The main window keeps the keyboard: the user goes on with the inputs or sliders.
  if (companion_ == nullptr || !companion_->isVisible()) activateWindow();
}

// Places the window anew on each call, even if it was placed before. placed_ is set first, or
// show_window would place it a second time without the given rectangle.
void TGraphform::show_window_beside(const QRect& main) {
  place_on_screen(main);
  placed_ = true;
  show_window();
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
  // Reached for a value outside the enumerators; it gives every path a label to return, so
  // set_label has one to write to.
  return Label1;
}

// Nothing is redrawn here. draw reads these labels when "r, Sync, RMSE on chart" is ticked, so a
// chart already drawn keeps the old numbers until its next redraw.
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

// The index chart's canvas itself, which callers can draw on directly. What they draw is not kept
// in index_, so the next redraw from the stored run replaces it.
QImageCanvas& TGraphform::Image1() {
  return view1_->canvas();
}

QImageCanvas& TGraphform::Image2() {
  return view2_->canvas();
}

// The callback holds the page, not the series: each redraw goes through draw_run_chart to the
// current index_ or rate_, so a resized view shows the latest run without being told of it.
ui::PlotView* TGraphform::make_run_chart(QWidget* page_widget, const char* name, Page page) {
  auto* view = new ui::PlotView(page_widget);
  view->setObjectName(QString::fromLatin1(name));
  view->set_point_search(ui::PointSearch::across);
  view->set_drawing([this, page](Canvas& c) { draw_run_chart(page, c); });
  return view;
}

// Hidden pages can report a new size too, and must not overwrite the size of the page shown. A
// size the user typed is kept as well, since it is used once "Size as shown" is unticked.
void TGraphform::show_export_size(Page page, QSize size) {
  if (PageControl1->currentIndex() != page || !size_as_shown_->isChecked()) return;
  export_width_->setValue(size.width());
  export_height_->setValue(size.height());
}

// Keeps the physical size when the unit changes: the old value is turned into inches, then into
// the new unit. The combo box has already switched when this runs, so the old unit comes from
// export_unit_index_. For example 85 mm is 85 / 25.4 = 3.346 in, which the box shows as 3.35.
void TGraphform::change_export_unit(int unit) {
  // The typed size in inches first, at the resolution it was typed for.
  const auto inches = [this](double v) {
    switch (export_unit_index_) {
      case 1:
        return v / 25.4;
      case 2:
        return v;
      default:
        return v / kChartDotsPerInch;
    }
  };
  // Both sizes must be read before the loop below: new decimals and ranges round or clamp what the
  // boxes hold, and the conversion would start from the altered values.
  const double w = inches(export_width_->value());
  const double h = inches(export_height_->value());
  export_unit_index_ = unit;
  const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
  const double per_inch = unit == 1 ? 25.4 : (unit == 2 ? 1.0 : kChartDotsPerInch);
  for (QDoubleSpinBox* box : {export_width_, export_height_}) {
    box->setDecimals(decimals);
    // A converted size outside the new limits is clamped by setValue. The limits in mm and inches
    // cover nearly the same sizes: 10 mm is 0.39 in and 2000 mm is 78.7 in.
    box->setRange(unit == 0 ? 100 : (unit == 1 ? 10 : 0.4), unit == 0 ? 20000 : (unit == 1 ? 2000 : 80));
    box->setSingleStep(unit == 0 ? 10 : (unit == 1 ? 1 : 0.1));
  }
  export_width_->setValue(w * per_inch);
  export_height_->setValue(h * per_inch);
  export_dpi_->setEnabled(!size_as_shown_->isChecked() && unit != 0);
}

// The size on screen in pixels, which export_size uses while "Size as shown" is ticked. Chart
// pages give the size of their canvas, not of the whole page with its labels and boxes.
QSize TGraphform::shown_size(Page page) const {
  const auto size_of = [](const ui::PlotView* v) {
    return QSize(v->canvas().width(), v->canvas().height());
  };
  switch (page) {
    case index_page:
      return size_of(view1_);
    case rate_page:
      return size_of(view2_);
    case sensitivity_page:
      return size_of(sensitivity_->plot());
    case scatter_page:
      return size_of(scatter_->plot());
    case daily_page:
      return size_of(daily_->plot());
    case history_page:
      return history_->size();
  }
  return size_of(view1_);
}

// The one way a page is drawn, whatever the canvas. The four pages with views of their own come
// before the has_run_ test, because that flag speaks only for index_ and rate_; before the first
// run those two charts are a white page.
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
    draw_rate_chart(c, rate_);
    return;
  }
  // As a figure in a paper carries them, where they cover no data.
  const std::string statistics =
      statistics_on_chart()
          ? fmt::format("r {}   Sync {}   RMSE {}", Label1->text().toStdString(),
                        Label2->text().toStdString(), Label3->text().toStdString())
          : std::string();
  draw_index_chart(c, index_, show_values(), statistics);
}

// Opens the daily course of the year under the mouse. The canvas size goes along because the
// position of a year depends on it. The tab changes only when a year was hit and the daily view
// accepted it; otherwise the result is false and the page stays.
bool TGraphform::pick_year_at(QPoint at) {
  if (!has_run_) return false;
  const std::optional<std::int32_t> year =
      year_at(index_, Image1().width(), Image1().height(), at.x());
  if (!year || !daily_->select_year(*year)) return false;
  PageControl1->setCurrentIndex(daily_page);
  return true;
}

void TGraphform::draw_run_chart(Page page, Canvas& c) const {
  // The series were drawn once already by the run they come from, so drawing them again
  // cannot fail; a failure would only leave the page blank.
  try {
    draw(page, c);
  } catch (const Error&) {
    c.fill_rect(Rgb::white, 0, 0, c.width(), c.height());
  }
}

// For the index and rate charts: a page other than index_page redraws view2_, so the pages with
// their own views must not be passed here.
void TGraphform::redraw_run_chart(Page page) {
  // Before any run the page stays as it is, a fit's preview included.
  if (!has_run_) return;
  (page == index_page ? view1_ : view2_)->redraw();
}

void TGraphform::redraw_all() {
  redraw_run_chart(index_page);
  redraw_run_chart(rate_page);
}

// has_run_ must be set before redraw_all, which does nothing without it. Replacing index_ whole
// also drops a band given earlier by set_index_band, so a band for this run has to be set after
// this call.
void TGraphform::show_run(const IndexSeries& index, const RateSeries& rate) {
  index_ = index;
  rate_ = rate;
  has_run_ = true;
  stale_notice_->hide();
  redraw_all();
}

// An empty optional takes the band off the chart. Before the first run there is no series to carry
// a band, and the call is ignored.
void TGraphform::set_index_band(std::optional<IndexBand> band) {
  if (!has_run_) return;
  index_.band = std::move(band);
  redraw_run_chart(index_page);
}

// Draws straight onto the canvas and leaves index_ and has_run_ alone, so a preview does not pass
// for a completed run: exports and the CSV data still come from the last one.
void TGraphform::show_preview(const IndexSeries& index) {
  draw_index_chart(Image1(), index, show_values());
}

void TGraphform::show_failed_run() {
  // Without a completed run there are no older charts for the notice to speak of.
  if (!has_run_) return;
  stale_notice_->show();
  // What the stopped run drew before it stopped is replaced by the last completed run.
  redraw_all();
}

// The text is stored even while docked, when it is not shown here; an empty text hides the notice.
void TGraphform::set_run_notice(const QString& text) {
  run_notice_->setText(text);
  run_notice_->setVisible(!docked_ && !text.isEmpty());
}

QString TGraphform::run_notice() const {
  return run_notice_->text();
}

// The size in pixels for a saved or copied chart. Printed sizes are multiplied out at the chosen
// resolution: 85 mm at 300 dpi is 85 / 25.4 * 300, about 1004 pixels. In px the number typed is
// taken as it is.
QSize TGraphform::export_size(Page page) const {
  if (size_as_shown_->isChecked()) return shown_size(page);
  const double w = export_width_->value();
  const double h = export_height_->value();
  switch (export_unit_->currentIndex()) {
    case 1:
      return {ui::pixels_of_mm(w, export_dpi()), ui::pixels_of_mm(h, export_dpi())};
    case 2:
      return {ui::pixels_of_inches(w, export_dpi()), ui::pixels_of_inches(h, export_dpi())};
    default:
      return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
  }
}

// A size in pixels goes with the charts' own resolution, whatever the disabled dpi box still
// holds; only mm and inches use the box.
int TGraphform::export_dpi() const {
  if (size_as_shown_->isChecked() || export_unit_->currentIndex() == 0) return kChartDotsPerInch;
  return export_dpi_->value();
}

bool TGraphform::statistics_on_chart() const {
  return statistics_on_chart_->isChecked();
}

// Takes page, size and resolution from the caller rather than from the controls, so a page can be
// saved without being the one shown. Its tab text goes along as the title.
void TGraphform::save_chart(Page page, const std::filesystem::path& file, QSize size,
                            int dpi) const {
  ui::save_chart_file(file, size, PageControl1->tabText(page),
                      [this, page](Canvas& c) { draw(page, c); }, dpi);
}

std::string TGraphform::data_csv(Page page) const {
  switch (page) {
    case sensitivity_page:
      return sensitivity_->data_csv();
    case history_page:
      return history_->data_csv();
    case scatter_page:
      return scatter_->data_csv();
    case daily_page:
      return daily_->data_csv();
    case rate_page:
      // A null pointer tells the writer that no run has completed; the empty series are not passed
      // off as data.
      return rate_csv(has_run_ ? &rate_ : nullptr);
    case index_page:
      break;
  }
  return index_csv(has_run_ ? &index_ : nullptr);
}

void TGraphform::save_data(Page page, const std::filesystem::path& file) const {
  ui::save_data_file(file, data_csv(page));
}

// Follows the export controls for size and resolution, as a saved file does, but needs no dialog.
void TGraphform::copy_chart(Page page) const {
  ui::copy_chart_image(export_size(page), [this, page](Canvas& c) { draw(page, c); },
                       export_dpi());
}

// Turns a failure of an export command into a message box on this window; what() is read as UTF-8,
// so that file names in it stay readable.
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
  // An empty name means the dialog was cancelled, and nothing is written.
  if (chosen.isEmpty()) return;
  // The path is built from UTF-16 so that letters outside the system's code page survive on
  // Windows.
  const std::filesystem::path file(chosen.toStdU16String());
  // The comparison with the run's own files must come before the write; an error it throws skips
  // save_chart and is shown by run_command.
  if (run_files_ != nullptr) refuse_output_clash("The chart file", file, *run_files_);
  save_chart(page, file, export_size(page), export_dpi());
}

// The same steps as save_chart_clicked, but the size and resolution controls have no part in it:
// the file holds the series, not the picture.
void TGraphform::save_data_clicked() {
  if (dialogs_ == nullptr) return;
  const auto page = static_cast<Page>(PageControl1->currentIndex());
  const QString chosen = dialogs_->save_file(this, QStringLiteral("Save chart data as"),
                                             QStringLiteral("CSV file (*.csv)"),
                                             QStringLiteral("csv"));
  if (chosen.isEmpty()) return;
  const std::filesystem::path file(chosen.toStdU16String());
  if (run_files_ != nullptr) refuse_output_clash("The chart data file", file, *run_files_);
  save_data(page, file);
}

}  // namespace lignara
