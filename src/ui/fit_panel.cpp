#include "ui/fit_panel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "fit/fit_command.h"
#include "fit/fit_start.h"
#include "fit/optimiser.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/growth.h"
#include "run/run_completion.h"
#include "ui/graphunit.h"
#include "ui/qt_convert.h"

namespace lignara::ui {

namespace {

// Short names of the sliders in kSliders' order, for the panel's free-slider boxes.
constexpr std::array<const char*, kSliderCount> kFreeNames = {
    "T1", "T2",  "T3", "T4", "Vcr", "Tbeg", "W1",  "W2",  "W3",   "W4",   "q",
    "W0", "C1",  "C2", "C3", "Tm",  "Sm1",  "Sm2", "Pmax", "Root", "Days", "Solar"};

// The progress is redrawn this often while a search runs: often enough to look alive,
// rarely enough to leave the GUI thread idle.
constexpr int kProgressMilliseconds = 200;

const QString kNeedsRun = QStringLiteral(
    "FIT needs a completed CALCULATION: it fits the sliders to the inputs of the last run.");
const QString kReady = QStringLiteral(
    "Search the sliders for the best correlation over the calibration years; the other "
    "processed years verify the result.");

std::string period_text(std::string_view name, const PeriodStatistics& s) {
  std::string text = fmt::format("{} {}-{}: r {:.4f}, synchronicity {:.1f} %, RMSE {:.4f}", name,
                                 s.first_year, s.last_year, s.comparison.C_COEF,
                                 s.comparison.SYNCH, s.comparison.RMSE);
  if (s.RE) text += fmt::format(", RE {:.3f}, CE {:.3f}", *s.RE, *s.CE);
  return text;
}

// The refusals of the calibration years are worded for lignara-fit's option; here the
// panel's two fields named the years.
ConversionError refusal_of_fields(const CalibrationSpanError& e) {
  std::string text = e.what();
  const std::string option = "--calibrate ";
  if (text.starts_with(option)) text.erase(0, option.size());
  return ConversionError("Calibration years " + text);
}

}  // namespace

// One search. The worker thread reads the site and the search box and writes the result;
// the window reads only the atomic progress until the thread has ended and been joined.
struct FitPanel::Job {
  Job(FitStart start, std::vector<FreeParameter> free)
      : site(std::move(start.site)),
        space(start.set, std::move(free)),
        periods(start.periods),
        options(std::move(start.options)) {}

  Site site;
  ParameterSpace space;
  Periods periods;
  OptimiserOptions options;
  FitProgress progress;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool cancelled = false;
  std::int32_t MEAN_RATES = 0;
  char decimal_separator = '.';
  // The best set as the index chart last showed it, and the storage its evaluation uses
  // on the GUI thread.
  std::int64_t shown_version = 0;
  Evaluation preview;
  OptimiserResult result;
  std::exception_ptr failure;
  // Last member: destroying the job asks the thread to stop and joins it first.
  std::jthread thread;
};

FitPanel::FitPanel(TGraphform& graphform, QWidget* parent)
    : QGroupBox(QStringLiteral("Fit"), parent), graphform_(graphform) {
  setObjectName(QStringLiteral("FitPanel"));
  setMinimumHeight(200);

  first_year_ = new QLineEdit(this);
  first_year_->setObjectName(QStringLiteral("FitFirstYear"));
  last_year_ = new QLineEdit(this);
  last_year_->setObjectName(QStringLiteral("FitLastYear"));
  for (QLineEdit* year : {first_year_, last_year_}) {
    year->setFixedWidth(56);
    year->setMaxLength(4);
    year->setToolTip(QStringLiteral(
        "The years the fit is judged on; they begin with the first processed year or end "
        "with the last, the others verify. Both blank: the first half."));
  }
  evaluations_ = new QSpinBox(this);
  evaluations_->setObjectName(QStringLiteral("FitEvaluations"));
  evaluations_->setRange(1, 10'000'000);
  evaluations_->setSingleStep(1000);
  evaluations_->setValue(10000);
  evaluations_->setFixedWidth(100);
  evaluations_->setToolTip(QStringLiteral("How many parameter sets the search may run"));
  auto* free = new QGridLayout;
  free->setHorizontalSpacing(6);
  free->setVerticalSpacing(0);
  free->addWidget(new QLabel(QStringLiteral("Free:"), this), 0, 0);
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kFreeNames[i]), this);
    box->setObjectName(QStringLiteral("FitFree") + to_qstring(kSliders[i].name));
    box->setToolTip(to_qstring(kSliders[i].caption_text).trimmed());
    free_[i] = box;
    free->addWidget(box, static_cast<int>(i / 8), static_cast<int>(1 + i % 8));
  }
  fit_button_ = new QPushButton(QStringLiteral("FIT"), this);
  fit_button_->setObjectName(QStringLiteral("FitButton"));
  fit_cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  fit_cancel_->setObjectName(QStringLiteral("FitCancel"));
  fit_cancel_->setEnabled(false);
  fit_cancel_->setToolTip(QStringLiteral("Stop the search and keep the best set found so far"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("FitProgress"));
  progress_->setRange(0, evaluations_->value());
  progress_->setValue(0);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("FitStatus"));
  statistics_ = new QLabel(this);
  statistics_->setObjectName(QStringLiteral("FitStatistics"));
  statistics_->setWordWrap(true);
  statistics_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Calibration years"), this));
  row->addWidget(first_year_);
  row->addWidget(new QLabel(QStringLiteral("to"), this));
  row->addWidget(last_year_);
  row->addSpacing(16);
  row->addWidget(new QLabel(QStringLiteral("Evaluations"), this));
  row->addWidget(evaluations_);
  row->addStretch(1);
  row->addWidget(fit_button_);
  row->addWidget(fit_cancel_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 6);
  column->setSpacing(4);
  column->addLayout(row);
  column->addLayout(free);
  column->addWidget(progress_);
  column->addWidget(status_);
  column->addWidget(statistics_, 1);

  timer_ = new QTimer(this);
  timer_->setInterval(kProgressMilliseconds);
  connect(timer_, &QTimer::timeout, this, [this] {
    show_progress();
    draw_preview();
  });
  set_ready(false);
  default_free_sliders(false);
}

FitPanel::~FitPanel() {
  // The search must not outlive the panel it reports to; the thread's stop token ends it
  // at its next evaluation.
  job_.reset();
}

void FitPanel::set_ready(bool ready) {
  ready_ = ready;
  fit_button_->setEnabled(ready && !job_);
  fit_button_->setToolTip(ready ? kReady : kNeedsRun);
}

void FitPanel::follow_calculation(const ProgramState& state) {
  if (state.K1 != free_defaults_) default_free_sliders(state.K1 == 1);
  first_year_->setText(QString::number(state.YEARS_ARRAY[1]));
  last_year_->setText(QString::number(state.YEARS_ARRAY[std::max(1, state.NUM / 2)]));
}

// The free sliders of lignara-fit: every slider the run uses, the soil thaw and the solar
// slider only with "Soil Melting".
void FitPanel::default_free_sliders(bool soil_melting) {
  std::vector<const SliderBinding*> free;
  for (const FreeParameter& p : default_free_parameters(soil_melting, SliderValues{})) {
    free.push_back(p.binding);
  }
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    free_[i]->setChecked(std::find(free.begin(), free.end(), &binding_of(kSliders[i])) !=
                         free.end());
  }
  free_defaults_ = soil_melting ? 1 : 0;
}

std::vector<FreeParameter> FitPanel::free_sliders() const {
  std::string names;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (!free_[i]->isChecked()) continue;
    if (!names.empty()) names += ',';
    names += binding_of(kSliders[i]).name;
  }
  if (names.empty()) throw ConversionError("FIT needs at least one free slider: tick one.");
  // Each over its slider's whole range, as lignara-fit searches a slider named with --free.
  return parse_free_parameters({names}, SliderValues{});
}

void FitPanel::enable_controls(bool enabled) {
  fit_cancel_->setEnabled(!enabled);
  first_year_->setEnabled(enabled);
  last_year_->setEnabled(enabled);
  evaluations_->setEnabled(enabled);
  for (QCheckBox* box : free_) box->setEnabled(enabled);
}

void FitPanel::start(const ProgramState& state, RunView& view) {
  if (job_ || !ready_) return;
  FitInputs f;
  f.in = last_inputs(state);
  f.soil_melting = state.K1 == 1;
  f.mean_rates = state.MEAN_RATES == 1;
  f.decimal_separator = state.decimal_separator;
  // The search starts from the set the last run used, as its result holds it: the slider
  // positions round the values of a parameter file.
  f.fixed = marked_sliders(slider_slots(state.result));
  const QString first = first_year_->text().trimmed();
  const QString last = last_year_->text().trimmed();
  f.calibrate =
      first.isEmpty() && last.isEmpty() ? std::string() : (first + '-' + last).toStdString();
  f.objective = Objective::r;
  f.evaluations = evaluations_->value();
  f.seed = 1;
  f.threads = 2;

  std::optional<FitStart> fit_start;
  try {
    fit_start = prepare_fit(f, view);
  } catch (const CalibrationSpanError& e) {
    throw refusal_of_fields(e);
  }
  if (!fit_start) return;
  auto job = std::make_unique<Job>(std::move(*fit_start), free_sliders());
  job->progress.budget.store(job->options.evaluations);
  job->MEAN_RATES = state.MEAN_RATES;
  job->decimal_separator = state.decimal_separator;
  job_ = std::move(job);

  fit_button_->setEnabled(false);
  enable_controls(false);
  emit running_changed(true);
  statistics_->clear();
  show_progress();
  timer_->start();

  Job* j = job_.get();
  j->thread = std::jthread([this, j](std::stop_token stop) {
    const std::stop_callback on_stop(stop, [j] { j->progress.stop.store(true); });
    try {
      j->result = optimise(j->site, j->space, j->options, &j->progress);
    } catch (...) {
      j->failure = std::current_exception();
    }
    QMetaObject::invokeMethod(this, [this] { emit search_ended(); }, Qt::QueuedConnection);
  });
}

void FitPanel::cancel() {
  if (!job_) return;
  job_->cancelled = true;
  job_->thread.request_stop();
  fit_cancel_->setEnabled(false);
  show_progress();
}

bool FitPanel::end_search(SliderValues& sliders) {
  if (!job_) return false;
  job_->thread.join();
  timer_->stop();
  show_progress();
  // The search is over, whether it spent its budget, stopped early because it had
  // converged, or was cancelled: the bar is full; the status tells how many evaluations
  // it took.
  progress_->setValue(progress_->maximum());
  const std::unique_ptr<Job> job = std::move(job_);
  enable_controls(true);
  emit running_changed(false);
  set_ready(ready_);
  if (job->failure) std::rethrow_exception(job->failure);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - job->started).count();
  const OptimiserResult& best = job->result;
  if (!best.found) {
    status_->setText(to_qstring(fmt::format(
        "No parameter set could be scored in {} evaluations; the sliders stay as they were.",
        best.evaluations)));
    // The previews go; the charts of the last completed run come back.
    graphform_.redraw_all();
    return false;
  }
  status_->setText(to_qstring(fmt::format(
      "Fit {} after {} evaluations in {:.1f} s: best r {:.4f} over the calibration years",
      job->cancelled ? "cancelled" : "done", best.evaluations, seconds, best.score)));

  // Every slider takes its value in the searched set, to the last bit, so that the run
  // of the fitted set uses exactly the set that was scored and SAVE RESULT then saves it.
  // The search keeps to values a parameter file stores exactly.
  for (const SliderBinding& b : kSliderBindings) {
    SliderValue& v = sliders.*(b.member);
    v.TB = slot_value(best.set, b);
    v.L = true;
  }
  fitted_ = best.set;
  periods_ = job->periods;
  return true;
}

void FitPanel::show_statistics(const ProgramState& state) {
  if (!periods_) return;
  const PeriodStatistics calibration = period_statistics(
      state.ANOTHER_GR_MIDDLE, state.GR_INI, state.YEARS_ARRAY, periods_->calibration);
  std::optional<PeriodStatistics> verification;
  if (periods_->verification) {
    verification = period_statistics(state.ANOTHER_GR_MIDDLE, state.GR_INI, state.YEARS_ARRAY,
                                     *periods_->verification, periods_->calibration);
  }
  const PeriodStatistics all = period_statistics(state.ANOTHER_GR_MIDDLE, state.GR_INI,
                                                 state.YEARS_ARRAY, YearSet::all(state.NUM));
  std::string text = period_text("Calibration", calibration);
  if (verification) text += "\n" + period_text("Verification", *verification);
  text += "\n" + period_text("All years", all);
  const std::string warning = overfitting_warning(calibration, verification);
  if (!warning.empty()) text += "\nWarning: " + warning;
  statistics_->setText(to_qstring(text));
}

void FitPanel::show_progress() {
  if (!job_) return;
  const FitProgress& p = job_->progress;
  const std::int64_t budget = std::max<std::int64_t>(1, p.budget.load());
  const std::int64_t done = std::min(p.evaluations.load(), budget);
  const auto cap = [](std::int64_t v) {
    return static_cast<int>(std::min<std::int64_t>(v, std::numeric_limits<int>::max()));
  };
  progress_->setMaximum(cap(budget));
  progress_->setValue(cap(done));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - job_->started).count();
  const std::string best =
      p.any.load() ? fmt::format("best r {:.4f}", p.best_score.load()) : "no set scored yet";
  std::string text = fmt::format("{} after {} of {} evaluations, {:.1f} s", best, done, budget,
                                 seconds);
  if (job_->cancelled) text += " (cancelling)";
  status_->setText(to_qstring(text));
}

// The index chart with the model index of the best set so far, redrawn when the search
// has found a better one. One evaluation costs a fraction of a millisecond, so the GUI
// thread does it itself rather than asking the search for its series.
void FitPanel::draw_preview() {
  if (!job_) return;
  Job& job = *job_;
  const std::int64_t version = job.progress.best_version.load();
  if (version == job.shown_version) return;
  job.shown_version = version;
  std::vector<double> x;
  {
    const std::lock_guard lock(job.progress.best_mutex);
    x = job.progress.best_x;
  }
  if (x.size() != job.space.dimension()) return;
  ParameterSet set;
  job.space.to_set(x, set);
  const std::int32_t N = job.site.NUM();
  REAL100 index;
  try {
    evaluate(job.site, set, job.preview, Detail::yearly);
    double mean_out = 0.0;
    MIDDLE(N, job.preview.GR_MIDDLE(), set.P[kMeanGrowth], index, mean_out, job.MEAN_RATES);
  } catch (const Error&) {
    return;  // the search scored it, so this does not happen; a preview is no reason to stop
  }
  // The chart's scale follows its largest value; a preview that would leave it is skipped
  // rather than refused, the final run checks its own series.
  for (std::int32_t k = 1; k <= N; ++k) {
    if (!std::isfinite(index[k]) || index[k] > 100.0) return;
  }
  IndexSeries preview;
  preview.N = N;
  preview.years = job.site.YEARS_ARRAY;
  preview.model = index;
  preview.chronology = job.site.GR_INI;
  preview.decimal_separator = job.decimal_separator;
  graphform_.show_preview(preview);
}

}  // namespace lignara::ui
