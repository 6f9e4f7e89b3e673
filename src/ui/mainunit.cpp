#include "ui/mainunit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/error.h"
#include "io/output_guard.h"
#include "io/parameter_file.h"
#include "run/rerun.h"
#include "run/run_completion.h"
#include "run/slider_order.h"
#include "ui/daily_view.h"
#include "ui/dialogs.h"
#include "ui/fit_panel.h"
#include "ui/graphunit.h"
#include "ui/history_view.h"
#include "ui/main_layout.h"
#include "ui/open_data_page.h"
#include "ui/qt_convert.h"
#include "ui/scatter_view.h"
#include "ui/sensitivity_view.h"
#include "ui/slider_page.h"
#include "ui/slider_table.h"
#include "ui/track_bar.h"
#include "ui/wheel_guard.h"

namespace lignara {

namespace {

using ui::kSliders;
using ui::slider_index;
using ui::to_qstring;

// The decimal separator of the user's locale, as long as it is a single ASCII character;
// numbers shown before any run use it.
char system_decimal_separator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 0x80) {
    return static_cast<char>(point.at(0).unicode());
  }
  return '.';
}

void set_caption(QLabel* label, const QString& text) {
  label->setText(text);
}

const std::size_t kTrackBar1 = slider_index("TrackBar1");
const std::size_t kTrackBar2 = slider_index("TrackBar2");
const std::size_t kTrackBar3 = slider_index("TrackBar3");
const std::size_t kTrackBar4 = slider_index("TrackBar4");

// What the save dialog gave, with the default extension for a name typed without one,
// as a full file name.
QString saved_file_name(const QString& chosen) {
  QString name = chosen;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".par");
  return QFileInfo(name).absoluteFilePath();
}

const QString kSaveNeedsRun = QStringLiteral(
    "SAVE RESULT needs a completed CALCULATION: it saves the parameters the last completed "
    "run used.");
const QString kSaveNeedsLabels = QStringLiteral(
    "SAVE RESULT needs a parameter file: name one in the first field, whose labels the "
    "saved file takes.");
const QString kSaveReady =
    QStringLiteral("Save the parameters the last completed run used as a parameter file.");
// What SAVE RESULT's file holds besides the values the run used.
const QString kResultSetLine = QStringLiteral(
    "It holds the snowpack and mean growth rate the run ended with, a state to continue "
    "from; \"Save parameters\u2026\" saves the values the run started from.");
const QString kSaveParametersTitle =
    QStringLiteral("Save the parameters the last run started from");
const QString kSaveParametersReady = QStringLiteral(
    "Save the values the last completed run started from, so that lignara-run of the file "
    "reproduces the run.");

const QString kUnsavedQuestion = QStringLiteral(
    "The sliders hold changes that were not saved in a parameter file.\n"
    "Save them before leaving?");

}  // namespace

TMainform::TMainform(TGraphform& graphform, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      graphform_(graphform),
      dialogs_(dialogs),
      view_(graphform, dialogs, this, state_) {
  state_.decimal_separator = system_decimal_separator();
  graphform_.set_companion(this);
  graphform_.set_dialogs(&dialogs_);
  graphform_.set_run_files(&state_.run_files);

  setObjectName(QStringLiteral("Mainform"));
  setWindowTitle(to_qstring(ui::kMainCaption));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  run_notice_ = new QLabel(this);
  run_notice_->setObjectName(QStringLiteral("RunNotice"));
  run_notice_->setWordWrap(true);
  run_notice_->setStyleSheet(QStringLiteral(
      "QLabel { background: #fff3c4; color: black; padding: 4px; border: 1px solid #c8a000; }"));
  run_notice_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  run_notice_->hide();
  layout->addWidget(run_notice_);
  dock_hint_ = new QFrame(this);
  dock_hint_->setObjectName(QStringLiteral("DockHint"));
  dock_hint_->setStyleSheet(QStringLiteral(
      "QFrame#DockHint { background: #e8f0fb; border: 1px solid #8aa8d8; }"));
  {
    auto* row = new QHBoxLayout(dock_hint_);
    row->setContentsMargins(6, 2, 6, 2);
    auto* text = new QLabel(
        QStringLiteral("The screen is too narrow for the chart window beside this one."),
        dock_hint_);
    text->setWordWrap(true);
    auto* dock = new QPushButton(QStringLiteral("Show the charts in this window"), dock_hint_);
    dock->setObjectName(QStringLiteral("DockHintButton"));
    auto* dismiss = new QToolButton(dock_hint_);
    dismiss->setText(QStringLiteral("\u00d7"));
    dismiss->setToolTip(QStringLiteral("Keep the chart window as it is"));
    row->addWidget(text, 1);
    row->addWidget(dock);
    row->addWidget(dismiss);
    connect(dock, &QPushButton::clicked, this, [this] { dock_charts(true); });
    connect(dismiss, &QToolButton::clicked, dock_hint_, &QWidget::hide);
  }
  dock_hint_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  dock_hint_->hide();
  layout->addWidget(dock_hint_);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("MainSplitter"));
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(PageControl1);
  layout->addWidget(splitter_, 1);
  dock_button_ = new QToolButton(this);
  dock_button_->setObjectName(QStringLiteral("DockCharts"));
  dock_button_->setText(QStringLiteral("Charts in this window"));
  dock_button_->setCheckable(true);
  dock_button_->setToolTip(QStringLiteral(
      "Show the charts as a panel beside the pages, or as a window of their own"));
  PageControl1->setCornerWidget(dock_button_, Qt::TopRightCorner);
  connect(dock_button_, &QToolButton::toggled, this, [this](bool on) { dock_charts(on); });

  open_data_ = new ui::OpenDataPage;
  sliders_ = new ui::SliderPage;
  connect_commands();
  connect_sliders();
  PageControl1->addTab(open_data_, to_qstring(ui::kOpenDataTitle));
  PageControl1->addTab(sliders_, to_qstring(ui::kParametrizationTitle));
  PageControl1->setCurrentIndex(0);
  // The fit panel closes the slider page, below the columns.
  fit_panel_ = new ui::FitPanel(graphform_, sliders_->content());
  if (auto* content_layout = qobject_cast<QBoxLayout*>(sliders_->content()->layout())) {
    content_layout->addWidget(fit_panel_);
    content_layout->addStretch(1);
  }
  connect(fit_panel_->fit_button(), &QPushButton::clicked, this,
          [this] { run_handler([this] { FitClick(); }); });
  connect(fit_panel_->cancel_button(), &QPushButton::clicked, this,
          [this] { run_handler([this] { FitCancelClick(); }); });
  connect(fit_panel_, &ui::FitPanel::running_changed, this,
          [this](bool running) { open_data_->Button7->setEnabled(!running); });
  connect(fit_panel_, &ui::FitPanel::search_ended, this,
          [this] { run_handler([this] { finish_fit(); }); });
  set_tab_order();
  ui::guard_wheel(this);
  sliders_->Panel2->raise();
  open_data_->restore_inputs();
  update_save_button();
  place_on_screen();
  open_data_->Edit1->setFocus();
  connect(graphform_.sensitivity_view(), &ui::SensitivityView::move_slider, this,
          [this](const QString& name, double value) {
            run_handler([this, name, value] { move_slider_to(name.toStdString(), value); });
          });
  connect(graphform_.history_view(), &ui::HistoryView::restore, this,
          [this](int index) { run_handler([this, index] { restore_run(index); }); });
}

TMainform::~TMainform() {
  // Taken down, the window's boxes hand their focus on from inside ~QWidget, after this
  // window's own members are gone; a box holding a typed value would then act on them.
  // Nothing the window's parts say while it is destroyed is acted on.
  for (QObject* part : findChildren<QObject*>()) QObject::disconnect(part, nullptr, this, nullptr);
  if (graphform_.docked()) {
    graphform_.hide();
    graphform_.setParent(nullptr, Qt::Window);
    graphform_.set_docked(false);
  }
}

bool TMainform::charts_docked() const {
  return graphform_.docked();
}

void TMainform::dock_charts(bool docked) {
  if (docked == graphform_.docked()) return;
  {
    const QSignalBlocker quiet(dock_button_);
    dock_button_->setChecked(docked);
  }
  dock_hint_->hide();
  const bool shown = graphform_.isVisible() || completed_.has_value();
  if (docked) {
    undocked_geometry_ = geometry();
    undocked_frame_ = frameGeometry();
    graphform_.hide();
    graphform_.setParent(splitter_, Qt::Widget);
    splitter_->addWidget(&graphform_);
    graphform_.set_docked(true);
    // The whole screen for the pages and the charts side by side.
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    splitter_->setSizes({std::max(ui::kMainNarrowWidth, width() * 45 / 100), width() * 55 / 100});
    if (shown) graphform_.show();
    return;
  }
  graphform_.hide();
  graphform_.setParent(nullptr, Qt::Window);
  graphform_.set_docked(false);
  // The pages alone set the window's minimum width again before it narrows: with the
  // charts' minimum still in it, the window would come back almost as wide as the screen
  // and the chart window beside it would cover its commands.
  layout()->activate();
  if (undocked_geometry_.isValid()) setGeometry(undocked_geometry_);
  // Placed against the geometry just restored: the full-screen one the window system may
  // still report would leave the chart window no room beside it, and it would cover the
  // main window's commands.
  if (shown) graphform_.show_window_beside(undocked_frame_.isValid() ? undocked_frame_ : frameGeometry());
}

void TMainform::offer_docking() {
  if (dock_offered_ || graphform_.docked() || !graphform_.isVisible()) return;
  dock_offered_ = true;
  // A laptop's screen has no room for two readable windows side by side: the charts start
  // as a panel beside the pages, and the button in the tabs' corner takes them out again.
  if (const QScreen* s = screen();
      dock_on_narrow_screens_ && s != nullptr && s->availableGeometry().width() < ui::kDockBelowWidth) {
    dock_charts(true);
    return;
  }
  // The chart window found no room beside this one: it covers part of the pages.
  if (graphform_.frameGeometry().intersects(frameGeometry())) dock_hint_->show();
}

bool TMainform::fit_running() const {
  return fit_panel_->running();
}

void TMainform::place_on_screen() {
  // The design size where the screen has room for it, on the left of the available area,
  // so that the chart window finds room beside it on a wide screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(ui::kMainWidth, ui::kMainHeight);
    return;
  }
  const QRect avail = screen->availableGeometry();
  // Narrower on a screen that leaves a readable chart window room beside the design width
  // only that way (1366 pixels wide); never narrower than the pages need.
  int width = std::min(ui::kMainWidth, avail.width());
  if (avail.width() - width < ui::kChartRoom &&
      avail.width() - ui::kChartRoom >= ui::kMainNarrowWidth) {
    width = avail.width() - ui::kChartRoom;
  }
  resize(std::max(width, minimumSizeHint().width()), std::min(ui::kMainHeight, avail.height()));
  move(avail.topLeft());
}

// Every command of "Open Data" runs through its named handler.
void TMainform::connect_commands() {
  const ui::OpenDataPage& page = *open_data_;
  const std::pair<QPushButton*, void (TMainform::*)()> handlers[] = {
      {page.Button1, &TMainform::Button1Click},  {page.Button2, &TMainform::Button2Click},
      {page.Button5, &TMainform::Button5Click},  {page.Button7, &TMainform::Button7Click},
      {page.Button8, &TMainform::Button8Click},  {page.Button9, &TMainform::Button9Click},
      {page.SaveParameters, &TMainform::save_parameters},
      {page.Button10, &TMainform::Button10Click},
  };
  for (const auto& [button, handler] : handlers) {
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { run_handler([this, handler] { (this->*handler)(); }); });
  }
  for (QLineEdit* edit : page.edits()) {
    // Enter in any field starts the calculation, as the button would.
    connect(edit, &QLineEdit::returnPressed, this,
            [this] { run_handler([this] { Button7Click(); }); });
  }
  connect(page.Edit1, &QLineEdit::textChanged, this, [this] { update_save_button(); });
}

void TMainform::connect_sliders() {
  const ui::SliderPage& page = *sliders_;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    ui::TrackBar* bar = page.track_bars[i];
    QDoubleSpinBox* box = page.value_boxes[i];
    connect(bar, &QSlider::valueChanged, this,
            [this, i] { run_handler([this, i] { TrackBarChange(i); }); });
    connect(bar, &ui::TrackBar::key_released, this,
            [this, i] { run_handler([this, i] { TrackBarKeyUp(i); }); });
    connect(bar, &ui::TrackBar::mouse_released, this,
            [this, i] { run_handler([this, i] { TrackBarMouseUp(i); }); });
    // A turn of the wheel changes the parameter as a drag does, and reruns as a release
    // does once the wheel has come to rest.
    connect(bar, &ui::TrackBar::wheel_settled, this,
            [this, i] { run_handler([this, i] { TrackBarMouseUp(i); }); });
    // Leaving the box without typing a new value changes nothing.
    connect(box, &QDoubleSpinBox::editingFinished, this, [this, i, box] {
      sliders_->clear_refused(i);
      const double scale = std::pow(10.0, box->decimals());
      if (std::round(box->value() * scale) == std::round(shown_value(i) * scale)) return;
      run_handler([this, i, box] { set_typed_value(i, box->value()); });
    });
    connect(page.reset_buttons[i], &QToolButton::clicked, this,
            [this, i] { run_handler([this, i] { reset_to_file_value(i); }); });
  }
  connect(page.reset_all, &QPushButton::clicked, this,
          [this] { run_handler([this] { reset_all_to_file_values(); }); });
}

// The keyboard walks "Open Data", then the sliders, their number boxes and resets.
void TMainform::set_tab_order() {
  std::vector<QWidget*> chain = open_data_->tab_chain();
  chain.insert(chain.end(), sliders_->tab_chain().begin(), sliders_->tab_chain().end());
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TMainform::closeEvent(QCloseEvent* event) {
  if (!unsaved_) {
    QWidget::closeEvent(event);
    return;
  }
  bool leave = false;
  switch (dialogs_.ask_unsaved(this, kUnsavedQuestion)) {
    case ui::UnsavedAnswer::discard:
      leave = true;
      break;
    case ui::UnsavedAnswer::cancel:
      break;
    case ui::UnsavedAnswer::save:
      // A save that was cancelled or failed keeps the window open with the changes.
      try {
        leave = save_result();
      } catch (const std::exception& e) {
        dialogs_.error_box(this, QString::fromUtf8(e.what()));
      }
      break;
  }
  if (!leave) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

ui::TrackBar* TMainform::track_bar(std::string_view name) const {
  return ui::find_slider(name) == nullptr ? nullptr : sliders_->track_bars[slider_index(name)];
}

QDoubleSpinBox* TMainform::value_box(std::string_view name) const {
  return ui::find_slider(name) == nullptr ? nullptr : sliders_->value_boxes[slider_index(name)];
}

void TMainform::run_handler(const std::function<void()>& handler) {
  const bool outermost = handler_depth_ == 0;
  ++handler_depth_;
  std::exception_ptr failure;
  try {
    handler();
  } catch (...) {
    failure = std::current_exception();
  }
  --handler_depth_;
  if (!outermost) {
    // Qt's own code lies between here and the command that set the slider: the command
    // takes the failure over when its call returns, rather than unwinding through Qt.
    if (failure && !nested_failure_) nested_failure_ = failure;
    return;
  }
  // A nested failure that no command took over still ends this one.
  if (!failure) failure = nested_failure_;
  nested_failure_ = nullptr;
  if (!failure) return;
  QString text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    text = QStringLiteral("An unknown error ended the command.");
  }
  dialogs_.error_box(this, text);
}

// ---------------------------------------------------------------------------------------
// Commands of the page "Open Data"

void TMainform::Button1Click() {
  open_data_->browse(0, dialogs_, this);
}

void TMainform::Button2Click() {
  open_data_->browse(1, dialogs_, this);
}

void TMainform::Button5Click() {
  open_data_->browse(2, dialogs_, this);
}

bool TMainform::calculate(const RunInputs& in) {
  // "CALCULATION" compares with nothing before it: its labels are black.
  view_.set_first_comparison(true);
  // What the previous-curve arrays hold now belongs to no run of these inputs.
  previous_valid_ = false;
  RunResult run;
  try {
    run = CALCULATION(in, state_, view_);
  } catch (...) {
    view_.set_first_comparison(false);
    run_stopped();
    throw;
  }
  view_.set_first_comparison(false);
  // A run that stopped at an unreadable parameter file has shown its message and changed
  // no slider variable. Positioning the sliders from them would at best repeat the last
  // positions and, before any run, move sliders to zeros and mark them changed, so that
  // every later run would use those zeros instead of the file's values.
  if (run.outcome != RunOutcome::completed) {
    run_stopped();
    return false;
  }
  position_sliders();
  run_completed(nullptr);
  return true;
}

void TMainform::Button7Click() {
  if (fit_panel_->running()) return;  // a running search fits the inputs of the run before it
  state_.K1 = 0;
  if (open_data_->CheckBox1->isChecked()) {
    sliders_->Panel1->hide();
    state_.K1 = 1;
  }
  state_.MEAN_RATES = open_data_->CheckBox2->isChecked() ? 1 : 0;
  sliders_->Panel2->hide();
  if (open_data_->all_fields_empty()) return;
  const RunInputs in = open_data_->inputs();
  if (!resolve_tuned_values(in)) return;
  // The panel's last fit belongs to the inputs it was fitted on.
  if (!completed_ || !(in == completed_->inputs)) fit_panel_->clear_results();
  open_data_->remember_inputs();
  // A run that fails leaves no inputs a fit could use.
  fit_panel_->set_ready(false);
  try {
    if (!calculate(in)) return;
  } catch (const ResultFolderError& e) {
    // Said first, then the way forward: another folder, and the run again there.
    dialogs_.error_box(this, QString::fromUtf8(e.what()));
    const QString chosen = dialogs_.choose_folder(
        this, QStringLiteral("Choose a folder for the results"),
        QString::fromStdString(std::filesystem::path(in.FILENAME_1).parent_path().string()));
    if (chosen.isEmpty()) return;
    open_data_->EditResults->setText(chosen);
    Button7Click();
    return;
  }
  fit_panel_->set_ready(true);
  fit_panel_->follow_calculation(state_);
}

void TMainform::run_completed(const REAL100* replaced_index) {
  // The ensemble describes the fitted set on the fitted inputs; a run of anything else
  // leaves it behind.
  if (ensemble_run_ && !run_is_fitted_run()) drop_ensemble();
  CompletedRun done;
  done.result = state_.result;
  done.started = state_.started;
  done.FILT = state_.FILT;
  done.parameter_file = state_.inputs.FILENAME_1;
  done.inputs = state_.inputs;
  // The file the run read lends its labels to a saved file after CLEAR ALL, and its values
  // to the resets. It was read a moment ago; if it is gone now, neither is offered.
  try {
    done.labels = read_carried_labels(state_.inputs.FILENAME_1);
    ParameterSet file_set;
    std::string filt;
    read_parameter_file(state_.inputs.FILENAME_1, file_set, filt);
    done.file_set = file_set;
  } catch (const Error&) {
  }
  completed_ = std::move(done);
  update_save_button();

  IndexSeries index;
  index.N = state_.NUM;
  index.years = state_.YEARS_ARRAY;
  index.model = state_.ANOTHER_GR_MIDDLE;
  index.chronology = state_.GR_INI;
  index.chronology_gaps = state_.chronology_gaps;
  index.decimal_separator = state_.decimal_separator;
  if (replaced_index != nullptr && previous_valid_) {
    index.with_previous = true;
    index.previous = state_.KURS_OLD;
    index.previous_scale = *replaced_index;
  }
  if (ensemble_run_ && fit_panel_->ensemble()) {
    index.band = ui::ensemble_band(*fit_panel_->ensemble(), state_.NUM);
  }
  // While the runs use the fit's inputs, the index chart and the scatter tell the years
  // the fit was calibrated on from those that verify it.
  if (fitted_inputs_ && !(*fitted_inputs_ == last_inputs(state_))) fitted_inputs_.reset();
  std::optional<FitPeriods> periods;
  if (const std::optional<Periods>& fitted = fit_panel_->fitted_periods();
      fitted_inputs_ && fitted && fitted->verification) {
    periods = FitPeriods{fitted->calibration.first, fitted->calibration.last,
                         fitted->verification->first, fitted->verification->last};
  }
  index.periods = periods;
  RateSeries rate;
  rate.soil = state_.GRW;
  rate.temperature = state_.GRT;
  rate.first_month = state_.inputs.growth_year_start;
  graphform_.show_run(index, rate);
  sync_value_boxes();
  show_run_notices();
  offer_docking();
  // The views that explain the model follow every completed run; one that stopped leaves
  // them showing the last completed one, as the charts do.
  graphform_.daily_view()->show_run(state_.evaluation.days, state_.decimal_separator);
  graphform_.scatter_view()->show_run(state_.NUM, state_.YEARS_ARRAY, state_.GR_NORM,
                                      state_.INI_NORM, state_.decimal_separator, periods);
  HistoryEntry entry;
  entry.time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
  entry.comparison = {state_.C_COEF, state_.SYNCH, state_.RMSE};
  entry.inputs = last_inputs(state_);
  entry.sliders = state_.sliders;
  entry.K1 = state_.K1;
  entry.MEAN_RATES = state_.MEAN_RATES;
  graphform_.history_view()->record(std::move(entry));
  // The sensitivity of this run, on a worker thread: the sliders stay free meanwhile, and
  // the next run replaces a sweep that has not finished.
  graphform_.sensitivity_view()->compute(last_inputs(state_), state_.sliders, state_.K1,
                                         state_.MEAN_RATES, state_.decimal_separator);
}

void TMainform::run_stopped() {
  graphform_.show_failed_run();
}

void TMainform::update_save_button() {
  QPushButton* Button8 = open_data_->Button8;
  const bool labels = !open_data_->Edit1->text().isEmpty() || (completed_ && completed_->labels);
  const bool ready = completed_.has_value() && labels;
  Button8->setEnabled(ready);
  Button8->setToolTip(!completed_ ? kSaveNeedsRun : (labels ? kSaveReady : kSaveNeedsLabels));
  open_data_->SaveParameters->setEnabled(ready);
  open_data_->SaveParameters->setToolTip(
      !completed_ ? kSaveNeedsRun : (labels ? kSaveParametersReady : kSaveNeedsLabels));
  const bool file_values = completed_ && completed_->file_set;
  for (QWidget* reset : sliders_->reset_buttons) reset->setEnabled(file_values);
  sliders_->reset_all->setEnabled(file_values);
  update_file_marks();
}

bool TMainform::same_stored(std::size_t i, double a, double b) const {
  const double scale = std::pow(10.0, ui::stored_decimals(kSliders[i]));
  return std::round(a * scale) == std::round(b * scale);
}

void TMainform::update_file_marks() {
  const bool file_values = completed_ && completed_->file_set;
  const std::string file =
      file_values ? std::filesystem::path(completed_->parameter_file).filename().string() : "";
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    QLabel* mark = sliders_->file_marks[i];
    if (!file_values) {
      mark->hide();
      sliders_->reset_buttons[i]->setToolTip(QStringLiteral("Reset to file value"));
      continue;
    }
    const double from_file = file_value(i);
    const double shown = shown_value(i);
    const ui::SliderWords& w = ui::slider_words(i);
    const std::string file_text = ui::slider_value_with_unit(i, from_file, state_.decimal_separator);
    mark->setVisible(!same_stored(i, shown, from_file));
    mark->setToolTip(to_qstring(fmt::format(
        "{} is {} here; the parameter file {} holds {}", w.name,
        ui::slider_value_with_unit(i, shown, state_.decimal_separator), file, file_text)));
    sliders_->reset_buttons[i]->setToolTip(
        to_qstring(fmt::format("Reset {} to the file's value, {}", w.name, file_text)));
  }
}

QString TMainform::run_notice() const {
  return run_notice_->text();
}

void TMainform::show_run_notices() {
  // The run keeps the growth response's temperatures rising (T1 <= T2 <= T3 <= T4): a
  // threshold set below the one before it is raised for the run, while the slider keeps
  // what the user set. Said beside the slider, so that the value shown is not taken for
  // the one the model used.
  const char sep = state_.decimal_separator;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (!sliders_->value_boxes[i]->styleSheet().isEmpty()) continue;  // a refusal stands
    ui::set_note(sliders_->notes[i], QString(), false);
  }
  const std::size_t temperatures[] = {kTrackBar1, kTrackBar2, kTrackBar3, kTrackBar4};
  for (std::size_t k = 1; k < 4; ++k) {
    const std::size_t i = temperatures[k];
    const ui::SliderSpec& s = kSliders[i];
    const double set = (state_.sliders.*(s.variable)).TB;
    const double used = state_.result.P_RES[ui::binding_of(s).index];
    if (used == set || !sliders_->value_boxes[i]->styleSheet().isEmpty()) continue;
    const std::string& lower = std::string(ui::slider_words(temperatures[k - 1]).name);
    ui::set_note(sliders_->notes[i],
                 to_qstring(fmt::format("{} raised to {} for this run to keep {} \u2264 {}",
                                        ui::slider_words(i).name,
                                        ui::slider_value_with_unit(i, used, sep), lower,
                                        ui::slider_words(i).name)),
                 false);
  }
  // The soil moistures of the response are not reordered by the run; one set below the
  // one before it is used as it stands, which the user should know.
  const std::size_t moistures[] = {slider_index("TrackBar7"), slider_index("TrackBar8"),
                                   slider_index("TrackBar9"), slider_index("TrackBar10")};
  for (std::size_t k = 1; k < 4; ++k) {
    const std::size_t i = moistures[k];
    const std::size_t j = moistures[k - 1];
    const double here = (state_.sliders.*(kSliders[i].variable)).TB;
    const double before = (state_.sliders.*(kSliders[j].variable)).TB;
    if (here >= before || !sliders_->value_boxes[i]->styleSheet().isEmpty()) continue;
    ui::set_note(sliders_->notes[i],
                 to_qstring(fmt::format("{} {} lies below {} {}: this run uses them in that order",
                                        ui::slider_words(i).name, ui::slider_value_text(i, here, sep),
                                        ui::slider_words(j).name,
                                        ui::slider_value_text(j, before, sep))),
                 false);
  }

  // A run covers the years from the first to the last asked for that have climate; a
  // range whose ends lack climate is shorter than asked, which the charts alone do not
  // tell.
  std::vector<std::string> notes;
  if (state_.NUM > 0) {
    const std::int32_t first = state_.YEARS_ARRAY[1];
    const std::int32_t last = state_.YEARS_ARRAY[state_.NUM];
    if (last < state_.ENDYEAR) {
      notes.push_back(fmt::format(
          "This run ends in {}, the last year with climate data: the climate holds no year from "
          "{} to {}, the last year asked for.",
          last, last + 1, state_.ENDYEAR));
    }
    if (first > state_.BEGYEAR) {
      notes.push_back(fmt::format(
          "This run starts in {}, the first year with climate data, not in {}.", first,
          state_.BEGYEAR));
    }
  }
  const QString text = to_qstring(fmt::format("{}", fmt::join(notes, " ")));
  run_notice_->setText(text);
  run_notice_->setVisible(!text.isEmpty());
  graphform_.set_run_notice(text);
}

bool TMainform::resolve_tuned_values(const RunInputs& in) {
  if (!completed_ || in.FILENAME_1 == completed_->parameter_file) return true;
  ParameterSet next;
  try {
    std::string filt;
    read_parameter_file(in.FILENAME_1, next, filt);
    take_PC16_from_KC8(next);
  } catch (const Error&) {
    return true;  // the run itself says what is wrong with the file
  }
  std::vector<std::size_t> tuned;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    const SliderValue& v = state_.sliders.*(kSliders[i].variable);
    if (v.L && !same_stored(i, v.TB, slot_value(next, ui::binding_of(kSliders[i])))) {
      tuned.push_back(i);
    }
  }
  if (tuned.empty()) return true;
  const std::string file = std::filesystem::path(in.FILENAME_1).filename().string();
  const char sep = state_.decimal_separator;
  auto choice = static_cast<ui::TunedChoice>(sliders_->tuned_choice->currentIndex());
  if (choice == ui::TunedChoice::ask) {
    std::string list;
    for (const std::size_t i : tuned) {
      const double from_file = slot_value(next, ui::binding_of(kSliders[i]));
      list += fmt::format("{}: {} \u2192 {}\n", ui::slider_words(i).name,
                          ui::slider_value_text(i, from_file, sep),
                          ui::slider_value_with_unit(i, (state_.sliders.*(kSliders[i].variable)).TB,
                                                     sep));
    }
    if (!list.empty()) list.pop_back();
    const QString text = to_qstring(fmt::format(
        "CALCULATION reads the parameter file \"{}\", but {} {} tuned values that differ "
        "from it (file value \u2192 tuned value). Which values should the run use?\n"
        "The choice holds for this session; change it on \"Model Parametrization\".",
        file, tuned.size() == 1 ? "one slider holds" : fmt::format("{} sliders hold", tuned.size()),
        tuned.size() == 1 ? "a" : ""));
    switch (dialogs_.ask_tuned(this, text, to_qstring(list), static_cast<int>(tuned.size()))) {
      case ui::TunedAnswer::cancel:
        return false;
      case ui::TunedAnswer::use_file:
        choice = ui::TunedChoice::use_file;
        break;
      case ui::TunedAnswer::keep_tuned:
        choice = ui::TunedChoice::keep_tuned;
        break;
    }
    sliders_->tuned_choice->setCurrentIndex(static_cast<int>(choice));
  }
  if (choice == ui::TunedChoice::use_file) {
    // Unmarked, every slider stands for the new file: the run takes the file's values and
    // positions the sliders on them.
    for (const ui::SliderSpec& s : kSliders) (state_.sliders.*(s.variable)).L = false;
    if (ensemble_run_) drop_ensemble();
    unsaved_ = false;
    set_caption(sliders_->Label4, to_qstring(fmt::format("The values of {} are used", file)));
  } else {
    set_caption(sliders_->Label4,
                to_qstring(fmt::format("{} tuned value{} kept over {}", tuned.size(),
                                       tuned.size() == 1 ? "" : "s", file)));
  }
  return true;
}

void TMainform::Button8Click() {
  save_result();
}

bool TMainform::save_result() {
  if (!open_data_->Button8->isEnabled() || !completed_) return false;
  const QString chosen =
      dialogs_.save_file(this, QStringLiteral("Save Rara file as"),
                         QStringLiteral("text file *.par (*.par)"), QStringLiteral("par"));
  if (chosen.isEmpty()) return false;
  const QString target = save_parameter_file(chosen, completed_->result);
  unsaved_ = false;
  dialogs_.message_box(
      this,
      QStringLiteral("Changing in parameters is saved in") + QDir::toNativeSeparators(target) +
          QStringLiteral("\n") + kResultSetLine,
      QStringLiteral("Attention"), ui::MessageIcon::information);
  return true;
}

void TMainform::save_parameters() {
  if (!open_data_->SaveParameters->isEnabled() || !completed_) return;
  const QString chosen = dialogs_.save_file(this, kSaveParametersTitle,
                                            QStringLiteral("text file *.par (*.par)"),
                                            QStringLiteral("par"));
  if (chosen.isEmpty()) return;
  const QString target = save_parameter_file(chosen, completed_->started);
  unsaved_ = false;
  dialogs_.message_box(this, started_set_message(target), QStringLiteral("Parameters saved"),
                       ui::MessageIcon::information);
}

QString TMainform::started_set_message(const QString& target) const {
  // The switches are no part of the file: the run is the same only with the same ones.
  std::string switches;
  if (state_.K1 == 1) switches += " --soil-melting";
  if (state_.MEAN_RATES == 1) switches += " --mean-rates";
  if (state_.inputs.growth_year_start != 1) {
    switches += fmt::format(" --growth-year-start {}", state_.inputs.growth_year_start);
  }
  return to_qstring(fmt::format(
      "The parameters the last run started from are saved in {}.\n"
      "lignara-run of this file{} reproduces the run.",
      QDir::toNativeSeparators(target).toStdString(),
      switches.empty() ? std::string() : fmt::format(" with{}", switches)));
}

QString TMainform::save_parameter_file(const QString& chosen, const ResultSet& set) {
  const QString target = saved_file_name(chosen);
  try {
    // The file named now, which may differ from the one the last run read, lends its
    // labels; after CLEAR ALL the last run's file does. It is read to the end and closed
    // before the new file is written, so the user may save over it.
    const QString named = open_data_->Edit1->text();
    const CarriedLabels labels =
        named.isEmpty() ? *completed_->labels : read_carried_labels(named.toStdString());
    const std::filesystem::path file(target.toStdU16String());
    // Saving over the parameter file is what the command is for; every other file of the
    // run stays.
    if (!state_.run_files.empty()) {
      refuse_output_clash("The parameter file", file, std::span(state_.run_files).subspan(1));
    }
    write_parameter_file(file, set, completed_->FILT, labels);
  } catch (const Error& e) {
    throw FileError(fmt::format("The parameters were not saved in \"{}\".\n{}",
                                QDir::toNativeSeparators(target).toStdString(), e.what()));
  }
  return target;
}

void TMainform::Button9Click() {
  open_data_->clear_fields();
}

void TMainform::Button10Click() {
  close();
}

// ---------------------------------------------------------------------------------------
// Sliders

void TMainform::set_position(std::size_t i, int position) {
  sliders_->track_bars[i]->setValue(position);
  if (nested_failure_) std::rethrow_exception(std::exchange(nested_failure_, nullptr));
}

void TMainform::position_sliders() {
  // Every slider stands at the step nearest the value the run used and leaves that value
  // as it is. Moved as a user moves it, a slider would take its step's value, and the
  // next run would use 11 where the file holds 11.5991.
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    const SliderValue& v = state_.sliders.*(kSliders[i].variable);
    show_exact_value(i, ui::nearest_position(kSliders[i], v.TB));
  }
  sync_value_boxes();
}

void TMainform::sync_value_boxes() {
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    QDoubleSpinBox* box = sliders_->value_boxes[i];
    if (box == nullptr) continue;
    const QSignalBlocker quiet(box);
    box->setValue(shown_value(i));
  }
  update_file_marks();
}

double TMainform::shown_value(std::size_t i) const {
  const SliderValue& v = state_.sliders.*(kSliders[i].variable);
  // Before a run has given a slider its value, the box shows the slider's.
  return v.L || completed_ ? v.TB : kSliders[i].from_position(sliders_->track_bars[i]->value());
}

void TMainform::show_exact_value(std::size_t i, int position) {
  exact_[i] = true;
  {
    const QSignalBlocker quiet(sliders_->track_bars[i]);
    sliders_->track_bars[i]->setValue(position);
  }
  write_caption(i);
}

void TMainform::write_caption(std::size_t i) {
  const SliderValue& value = state_.sliders.*(kSliders[i].variable);
  set_caption(sliders_->captions[i],
              to_qstring(ui::slider_caption(i, value.TB, state_.decimal_separator)));
  sliders_->captions[i]->setToolTip(
      to_qstring(ui::previous_value_tip(i, value.PREV, state_.decimal_separator)));
}

void TMainform::TrackBarChange(std::size_t i) {
  // Moved by the user (the program moves sliders with their signals blocked): the
  // slider's own value replaces any exact one it showed.
  unsaved_ = true;
  exact_[i] = false;
  // The set is no longer the fitted one the ensemble was fitted around.
  if (ensemble_run_) drop_ensemble();
  if (i == kTrackBar2) {
    TrackBar2Change();
  } else if (i == kTrackBar3) {
    TrackBar3Change();
  } else if (i == kTrackBar4) {
    TrackBar4Change();
  } else {
    const int p = sliders_->track_bars[i]->value();
    SliderValue& value = state_.sliders.*(kSliders[i].variable);
    value.TB = kSliders[i].from_position(p);
    value.L = true;
    write_caption(i);
  }
  if (handler_depth_ <= 1) sync_value_boxes();
}

// T2, T3 and T4 stay at or above the temperature before them. A slider that ends up
// below its neighbour is set one degree above it, which runs its change handling again
// before the outer one goes on; the steps keep the order in which each handling has
// always written its caption and variables.
void TMainform::keep_above(std::size_t lower, std::size_t i, double lower_value) {
  const std::optional<int> position =
      position_kept_above(sliders_->track_bars[lower]->value(), sliders_->track_bars[i]->value(),
                          lower_value, kSliders[i].range());
  if (position) set_position(i, *position);
}

void TMainform::TrackBar2Change() {
  SliderValue& T2 = state_.sliders.P2_TB;
  T2.L = true;
  keep_above(kTrackBar1, kTrackBar2, state_.sliders.P1_TB.TB);
  T2.TB = sliders_->track_bars[kTrackBar2]->value();
  write_caption(kTrackBar2);
}

void TMainform::TrackBar3Change() {
  SliderValue& T3 = state_.sliders.P3_TB;
  T3.TB = sliders_->track_bars[kTrackBar3]->value();
  keep_above(kTrackBar2, kTrackBar3, state_.sliders.P2_TB.TB);
  write_caption(kTrackBar3);
  T3.L = true;
}

void TMainform::TrackBar4Change() {
  SliderValue& T4 = state_.sliders.P4_TB;
  // T4 is checked against T3's slider as it stands, so P3_TB is taken from there; an exact
  // T3 (fitted or typed) stays, as its slider only approximates it.
  if (!exact_[kTrackBar3]) state_.sliders.P3_TB.TB = sliders_->track_bars[kTrackBar3]->value();
  keep_above(kTrackBar3, kTrackBar4, state_.sliders.P3_TB.TB);
  T4.L = true;
  T4.TB = sliders_->track_bars[kTrackBar4]->value();
  write_caption(kTrackBar4);
}

void TMainform::TrackBarKeyUp(std::size_t i) {
  if (!kSliders[i].key_release_reruns) return;
  MUP();
  set_caption(sliders_->Label4, to_qstring(kSliders[i].release_text));
}

void TMainform::TrackBarMouseUp(std::size_t i) {
  rerun_after(i);
}

// The rerun that a release starts, naming the slider at the top of the page.
void TMainform::rerun_after(std::size_t i) {
  MUP();
  if (!kSliders[i].release_text.empty()) {
    set_caption(sliders_->Label4, to_qstring(kSliders[i].release_text));
  }
}

void TMainform::MUP() {
  // The outgoing model index becomes the previous curve; the chart's scale takes it in.
  const REAL100 replaced = state_.ANOTHER_GR_MIDDLE;
  const std::int32_t replaced_years = state_.NUM;
  // The outgoing index is a completed run's when one has completed with these inputs;
  // the run before it (which the chart shows instead when the new index repeats the
  // outgoing one) is whatever the previous-curve arrays held.
  const bool outgoing_valid =
      completed_.has_value() && completed_->inputs == state_.inputs && replaced_years > 0;
  const bool older_valid = previous_valid_;
  const RunInputs inputs_before = state_.inputs;
  previous_valid_ = false;
  RunResult run;
  try {
    run = lignara::MUP(state_, view_);
  } catch (...) {
    run_stopped();
    throw;
  }
  if (run.outcome != RunOutcome::completed) {
    run_stopped();
    return;
  }
  // Which curve the run chose (run/rerun.h): the outgoing index, or the one before it
  // when the new index repeats the outgoing one in some year. A curve of other inputs, or
  // of no run at all (after a click that changed nothing right after CALCULATION), is
  // not drawn: zeros are no model index.
  bool repeats = false;
  for (int k = 1; k <= state_.NUM; ++k) {
    if (state_.ANOTHER_GR_MIDDLE[k] == replaced[k]) repeats = true;
  }
  previous_valid_ = state_.inputs == inputs_before && state_.NUM == replaced_years &&
                    (repeats ? older_valid && outgoing_valid : outgoing_valid);
  run_completed(&replaced);
}

void TMainform::set_typed_value(std::size_t i, double value) {
  const ui::SliderSpec& s = kSliders[i];
  const double lo = std::min(s.from_position(s.min), s.from_position(s.max));
  const double hi = std::max(s.from_position(s.min), s.from_position(s.max));
  if (!(value >= lo && value <= hi)) {
    sliders_->show_refused(i, value, state_.decimal_separator);
    throw ConversionError(fmt::format("{} must lie within {} to {}, not {}",
                                      ui::kStartCaptions[i].caption, lo, hi, value));
  }
  sliders_->clear_refused(i);
  SliderValue& v = state_.sliders.*(s.variable);
  v.TB = value;
  v.L = true;
  unsaved_ = true;
  // The slider goes to the step nearest the value without taking that step's value: the
  // parameter is exactly what was typed.
  show_exact_value(i, ui::nearest_position(s, value));
  rerun_after(i);
}

void TMainform::restore_run(int index) {
  if (fit_panel_->running()) return;
  const std::vector<HistoryEntry>& entries = graphform_.history_view()->history().entries();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  const HistoryEntry e = entries[static_cast<std::size_t>(index)];
  // The run is repeated as a slider rerun: with its own inputs, check boxes and slider
  // variables, the exact values included (a slider position rounds them).
  state_.inputs = e.inputs;
  state_.K1 = e.K1;
  state_.MEAN_RATES = e.MEAN_RATES;
  {
    const QSignalBlocker quiet1(open_data_->CheckBox1);
    const QSignalBlocker quiet2(open_data_->CheckBox2);
    open_data_->CheckBox1->setChecked(e.K1 == 1);
    open_data_->CheckBox2->setChecked(e.MEAN_RATES == 1);
  }
  state_.sliders = e.sliders;
  position_sliders();
  unsaved_ = true;
  MUP();
  set_caption(sliders_->Label4, to_qstring(fmt::format("Run {} restored", index + 1)));
}

void TMainform::move_slider_to(std::string_view name, double value) {
  // A running search owns the sliders until it ends.
  if (fit_panel_->running()) return;
  const SliderBinding* binding = find_slider_binding(name);
  if (binding == nullptr) return;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (kSliders[i].variable == binding->member) {
      // The slider already holds that value: a run would repeat the last one.
      const SliderValue& now = state_.sliders.*(kSliders[i].variable);
      if (completed_ && now.TB == value) {
        set_caption(sliders_->Label4,
                    to_qstring(fmt::format("{} already is {}", ui::slider_words(i).name,
                                           ui::slider_value_with_unit(i, value,
                                                                      state_.decimal_separator))));
        return;
      }
      set_typed_value(i, value);
      return;
    }
  }
}

double TMainform::file_value(std::size_t i) const {
  return slot_value(*completed_->file_set, ui::binding_of(kSliders[i]));
}

void TMainform::reset_to_file_value(std::size_t i) {
  if (!completed_ || !completed_->file_set) return;
  const ui::SliderSpec& s = kSliders[i];
  SliderValue& v = state_.sliders.*(s.variable);
  // Unmarked, the slider no longer stands in for the file: the run takes the file's value.
  v.TB = file_value(i);
  v.L = false;
  show_exact_value(i, ui::nearest_position(s, v.TB));
  rerun_after(i);
}

void TMainform::reset_all_to_file_values() {
  if (!completed_ || !completed_->file_set) return;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    SliderValue& v = state_.sliders.*(kSliders[i].variable);
    v.TB = file_value(i);
    v.L = false;
  }
  position_sliders();
  // Every slider stands on the file again: nothing is left to save.
  unsaved_ = false;
  MUP();
  set_caption(sliders_->Label4, QStringLiteral("Every parameter reset to the file value"));
}

// ---------------------------------------------------------------------------------------
// Fit panel

void TMainform::FitClick() {
  fit_panel_->start(state_, view_);
}

void TMainform::FitCancelClick() {
  fit_panel_->cancel();
}

void TMainform::finish_fit() {
  if (!fit_panel_->end_search(state_.sliders)) return;
  drop_ensemble();
  fitted_inputs_ = last_inputs(state_);
  // The sliders now hold the fitted set, which no file holds yet.
  unsaved_ = true;
  // The fitted values are kept to the bit. Positioned as "CALCULATION" positions them, the
  // sliders would round each value to its step, and the run of the fitted set, every later
  // run and SAVE RESULT would use another set than the one the search scored. Each slider
  // stands at the step nearest its value instead, without taking that step's value.
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    const double fitted = (state_.sliders.*(kSliders[i].variable)).TB;
    show_exact_value(i, ui::nearest_position(kSliders[i], fitted));
  }
  sync_value_boxes();
  if (!calculate(last_inputs(state_))) return;
  fit_panel_->show_statistics(state_);
  if (fit_panel_->ensemble()) {
    ensemble_run_ = FittedRun{last_inputs(state_), state_.K1, state_.MEAN_RATES, state_.result};
    show_ensemble();
  }
}

bool TMainform::run_is_fitted_run() const {
  return ensemble_run_ && ensemble_run_->inputs == last_inputs(state_) &&
         ensemble_run_->K1 == state_.K1 && ensemble_run_->MEAN_RATES == state_.MEAN_RATES &&
         ensemble_run_->result == state_.result;
}

void TMainform::show_ensemble() {
  const std::optional<Ensemble>& e = fit_panel_->ensemble();
  if (!e || !ensemble_run_) return;
  graphform_.set_index_band(ui::ensemble_band(*e, state_.NUM));
  for (const EnsembleParameter& p : e->parameters) {
    for (std::size_t i = 0; i < kSliders.size(); ++i) {
      if (&ui::binding_of(kSliders[i]) != p.binding) continue;
      sliders_->value_boxes[i]->setToolTip(
          ui::ensemble_tip(*sliders_->value_boxes[i], p, e->members.size()) + QStringLiteral("\n") +
          ui::value_box_tip());
    }
  }
}

void TMainform::drop_ensemble() {
  ensemble_run_.reset();
  if (graphform_.index_band()) graphform_.set_index_band(std::nullopt);
  for (QDoubleSpinBox* box : sliders_->value_boxes) box->setToolTip(ui::value_box_tip());
}

}  // namespace lignara
