#include "ui/fit_panel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "fit/ensemble.h"
#include "fit/fit_assessment.h"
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

std::string number_or_na(const std::optional<double>& v, int decimals) {
  return v ? fmt::format("{:.{}f}", *v, decimals) : std::string("n/a");
}

// A p below a thousandth says all a reader needs; more digits would suggest a precision
// the normal and t approximations do not have.
std::string p_cell(const std::optional<double>& p) {
  if (p && *p < 0.001) return "&lt; 0.001";
  return number_or_na(p, 3);
}

std::string html(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .toHtmlEscaped()
      .toStdString();
}

// The columns of a period's row; RE, CE and the sign test only for the verification years.
constexpr const char* kHeader =
    "<tr><th class=name align=left>{}</th><th align=left>Years</th><th>r</th><th>p</th><th>GLK</th>"
    "<th>GLK p</th><th>RMSE est.</th><th>RE</th><th>CE</th><th>sign p</th></tr>";

std::string period_row(std::string_view name, const PeriodStatistics& s) {
  const bool verification = s.RE.has_value();
  return fmt::format(
      "<tr><td class=name>{}</td><td>{}-{}</td><td align=right>{:.4f}</td><td align=right>{}</td>"
      "<td align=right>{}</td><td align=right>{}</td><td align=right>{:.4f}</td>"
      "<td align=right>{}</td><td align=right>{}</td><td align=right>{}</td></tr>",
      name, s.first_year, s.last_year, s.comparison.C_COEF, p_cell(s.p), number_or_na(s.glk, 3),
      p_cell(s.glk_p), s.rmse_estimate, verification ? number_or_na(s.RE, 4) : "",
      verification ? number_or_na(s.CE, 4) : "", verification ? p_cell(s.sign_p) : "");
}

std::string period_rows(const PeriodStatistics& calibration,
                        const std::optional<PeriodStatistics>& verification,
                        const PeriodStatistics& all) {
  std::string rows = period_row("Calibration", calibration);
  if (verification) rows += period_row("Verification", *verification);
  return rows + period_row("All years", all);
}

// Whether the fit's searches found the same best, in one line above the table.
std::string search_html(const SearchSummary& s) {
  return "<p style='margin-bottom:4px'>Search: " + html(format_search_line(s)) + "</p>";
}

// Dark enough to read on the light window, red enough to be seen before the numbers.
constexpr const char* kWarningColour = "#b00000";

// The model's rows above the baseline's, with the same columns, so that the eye compares
// each number with the one below it; then the warnings.
std::string assessment_html(const FitAssessment& a) {
  // The columns stand apart by a gap wider than a digit, so that a number is read with its
  // own column.
  std::string text =
      "<style>td, th { padding-left: 12px; } td.name, th.name { padding-left: 0px; }</style>"
      "<table cellspacing=0 cellpadding=0 style='white-space:nowrap'>";
  text += fmt::format(fmt::runtime(kHeader), "Model index");
  text += period_rows(a.calibration, a.verification, a.all);
  // A row of its own across the table, a little apart from the model's rows.
  constexpr const char* kBaselineRow =
      "<tr><td class=name colspan=10 style='padding-top:4px'><b>Climate baseline</b>: {}"
      "</td></tr>";
  if (a.baseline) {
    text += fmt::format(fmt::runtime(kBaselineRow),
                        "the chronology regressed on the " + html(a.baseline->predictor));
    text += period_rows(a.baseline->calibration, a.baseline->verification, a.baseline->all);
  } else {
    text += fmt::format(fmt::runtime(kBaselineRow),
                        "none, no seasonal climate value covered enough calibration years");
  }
  text += "</table>";
  for (const FitWarning& w : a.warnings) {
    text += fmt::format("<div style='color:{}'>Warning: {}</div>", kWarningColour,
                        html(in_panel_words(w.message)));
  }
  return text;
}

// What the ensemble says about the fit: how far its verification r would move with other
// calibration years, and which sliders the data leave open.
std::string ensemble_html(const Ensemble& e) {
  std::string text = fmt::format("<b>Ensemble of {}</b> (fits on resamples of the calibration "
                                 "years in blocks of {})",
                                 e.members.size(), e.block_length);
  if (e.verification_r) {
    text += fmt::format(": verification r median {:.4f}, 5-95 % {:.4f} to {:.4f}",
                        e.verification_r->median, e.verification_r->low, e.verification_r->high);
  }
  text += ".<br>";
  std::string open;
  for (const EnsembleParameter& p : e.parameters) {
    if (p.identifiable) continue;
    if (!open.empty()) open += ", ";
    open += free_box_name(*p.binding);
  }
  if (open.empty()) {
    text += "The data determine every free slider.";
  } else {
    text += fmt::format("<span style='color:{}'>Not determined by the data: {}</span>",
                        kWarningColour, html(open));
  }
  return text;
}

const QString kStatisticsHelp = QStringLiteral(
    "r: correlation of the index with the chronology; p: its two-sided p, with the years "
    "reduced for autocorrelation (n/a: too few to test)\n"
    "GLK: share of year-to-year changes in the same direction, with its one-sided p\n"
    "RMSE est.: error of the chronology as estimated from the index by the line fitted over "
    "the calibration years (chronology units)\n"
    "RE, CE: reduction of error and coefficient of efficiency of that estimate over the "
    "verification years (above 0: better than the calibration or the verification mean)\n"
    "sign p: sign test of the estimate's departures from the calibration mean\n"
    "Climate baseline: the best one-line regression on one seasonal climate value; the model "
    "earns its parameters only if it verifies better");

// The refusals of the calibration years are worded for lignara-fit's option; here the
// panel's two fields named the years.
ConversionError refusal_of_fields(const CalibrationSpanError& e) {
  std::string text = e.what();
  const std::string option = "--calibrate ";
  if (text.starts_with(option)) text.erase(0, option.size());
  return ConversionError("Calibration years " + text);
}

}  // namespace

std::string in_panel_words(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"with --calibrate", "in the Calibration years fields"},
      {"with --free", "with the Free boxes"},
      {"--ensemble ", "Ensemble of "},
      {"leave the option out", "untick Ensemble"},
  };
  for (const auto& [option, control] : kWords) {
    for (std::size_t at = text.find(option); at != std::string::npos;
         at = text.find(option, at + control.size())) {
      text.replace(at, option.size(), control);
    }
  }
  // A slider variable ("P3_TB") by the name its Free box shows ("T3"), as a whole word.
  const auto word_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    const std::string_view variable = binding_of(kSliders[i]).name;
    const std::string_view shown = kFreeNames[i];
    for (std::size_t at = text.find(variable); at != std::string::npos;
         at = text.find(variable, at + 1)) {
      const std::size_t end = at + variable.size();
      if ((at > 0 && word_char(text[at - 1])) || (end < text.size() && word_char(text[end]))) {
        continue;
      }
      text.replace(at, variable.size(), shown);
    }
  }
  return text;
}

std::string free_box_name(const SliderBinding& binding) {
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (&binding_of(kSliders[i]) == &binding) return kFreeNames[i];
  }
  return std::string(binding.name);
}

IndexBand ensemble_band(const Ensemble& e, std::int32_t N) {
  IndexBand band;
  for (std::int32_t k = 1; k <= N && static_cast<std::size_t>(k) <= e.index.size(); ++k) {
    const Interval& year = e.index[static_cast<std::size_t>(k - 1)].index;
    band.low[k] = year.low;
    band.high[k] = year.high;
  }
  band.name = fmt::format("5-95 % of {} ensemble fits", e.members.size());
  return band;
}

QString ensemble_tip(const QDoubleSpinBox& box, const EnsembleParameter& p, std::size_t members) {
  QString tip = QStringLiteral("Ensemble of %1: median %2, 5-95 % %3 to %4%5")
                    .arg(members)
                    .arg(box.textFromValue(p.interval.median), box.textFromValue(p.interval.low),
                         box.textFromValue(p.interval.high), box.suffix());
  if (!p.identifiable) tip += QStringLiteral(" \u2014 not determined by the data");
  return tip;
}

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
  // The ensemble after the search: how many members (0: none), whether the thread has
  // begun it, and what it gave when it ran to its end.
  std::int32_t members = 0;
  std::atomic<bool> in_ensemble{false};
  std::int64_t search_evaluations = 0;  // of the search alone, set before the ensemble
  std::optional<Ensemble> ensemble;
  std::string ensemble_failure;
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
  evaluations_->setValue(static_cast<int>(kDefaultEvaluations));
  evaluations_->setFixedWidth(100);
  evaluations_->setToolTip(QStringLiteral("How many parameter sets the search may run"));
  ensemble_on_ = new QCheckBox(QStringLiteral("Ensemble of"), this);
  ensemble_on_->setObjectName(QStringLiteral("FitEnsemble"));
  ensemble_on_->setToolTip(QStringLiteral(
      "After the fit, fit this many members on resamples of the calibration years (blocks "
      "of consecutive years): the spread of their values and model indices shows how well "
      "the data determine the fit. Each member costs one fit's evaluations."));
  ensemble_size_ = new QSpinBox(this);
  ensemble_size_->setObjectName(QStringLiteral("FitEnsembleSize"));
  ensemble_size_->setRange(2, 1000);
  ensemble_size_->setValue(8);
  ensemble_size_->setToolTip(ensemble_on_->toolTip());
  ensemble_size_->setEnabled(false);
  connect(ensemble_on_, &QCheckBox::toggled, ensemble_size_, &QSpinBox::setEnabled);
  auto* free = new QGridLayout;
  free->setHorizontalSpacing(6);
  free->setVerticalSpacing(0);
  free->addWidget(new QLabel(QStringLiteral("Free:"), this), 0, 0);
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kFreeNames[i]), this);
    box->setObjectName(QStringLiteral("FitFree") + to_qstring(kSliders[i].name));
    box->setToolTip(to_qstring(kSliders[i].caption_text).trimmed());
    free_[i] = box;
    // Six to a row, so that the panel fits beside the docked charts on a laptop.
    free->addWidget(box, static_cast<int>(i / 6), static_cast<int>(1 + i % 6));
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
  // Every line of the panel wraps: on a laptop's docked page a line wider than the page
  // would widen it past the window and hide FIT behind a horizontal scroll.
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("FitStatus"));
  status_->setWordWrap(true);
  statistics_ = new QLabel(this);
  statistics_->setObjectName(QStringLiteral("FitStatistics"));
  statistics_->setWordWrap(true);
  statistics_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statistics_->setTextFormat(Qt::RichText);
  statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statistics_->setToolTip(kStatisticsHelp);
  ensemble_summary_ = new QLabel(this);
  ensemble_summary_->setObjectName(QStringLiteral("FitEnsembleSummary"));
  ensemble_summary_->setWordWrap(true);
  ensemble_summary_->setTextFormat(Qt::RichText);
  ensemble_summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ensemble_summary_->hide();

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Calibration years"), this));
  row->addWidget(first_year_);
  row->addWidget(new QLabel(QStringLiteral("to"), this));
  row->addWidget(last_year_);
  row->addSpacing(16);
  row->addWidget(new QLabel(QStringLiteral("Evaluations"), this));
  row->addWidget(evaluations_);
  row->addSpacing(16);
  row->addWidget(ensemble_on_);
  row->addWidget(ensemble_size_);
  row->addStretch(1);
  // The command with its progress on a row of its own: on a narrow page it stays in
  // sight instead of behind a horizontal scroll.
  auto* command = new QHBoxLayout;
  command->addWidget(fit_button_);
  command->addWidget(fit_cancel_);
  command->addWidget(progress_, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 6);
  column->setSpacing(4);
  column->addLayout(row);
  column->addLayout(free);
  column->addLayout(command);
  column->addWidget(status_);
  column->addWidget(statistics_, 1);
  column->addWidget(ensemble_summary_);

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

void FitPanel::clear_results() {
  if (job_) return;  // a running search's numbers belong to its own inputs until it ends
  status_->clear();
  statistics_->clear();
  ensemble_summary_->clear();
  ensemble_summary_->hide();
  progress_->setValue(0);
  periods_.reset();
  fitted_.reset();
  ensemble_.reset();
  site_.reset();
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
  ensemble_on_->setEnabled(enabled);
  ensemble_size_->setEnabled(enabled && ensemble_on_->isChecked());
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
  std::vector<FreeParameter> free = free_sliders();
  const std::int32_t members = ensemble_on_->isChecked() ? ensemble_size_->value() : 0;
  // What lignara-fit refuses as a usage error, refused here before anything runs.
  try {
    check_search_budget(evaluations_->value(), free.size(), "Evaluations");
    check_calibration_years(free.size(), fit_start->periods, fit_start->site.YEARS_ARRAY);
    if (members != 0) check_ensemble_size(members, fit_start->periods.calibration.count());
  } catch (const FitUsageError& e) {
    throw ConversionError(in_panel_words(e.what()));
  }
  auto job = std::make_unique<Job>(std::move(*fit_start), std::move(free));
  job->progress.budget.store(job->options.evaluations);
  job->MEAN_RATES = state.MEAN_RATES;
  job->decimal_separator = state.decimal_separator;
  job->members = members;
  job_ = std::move(job);

  fit_button_->setEnabled(false);
  enable_controls(false);
  emit running_changed(true);
  statistics_->clear();
  ensemble_summary_->clear();
  ensemble_summary_->hide();
  show_progress();
  timer_->start();

  Job* j = job_.get();
  j->thread = std::jthread([this, j](std::stop_token stop) {
    const std::stop_callback on_stop(stop, [j] { j->progress.stop.store(true); });
    try {
      j->result = optimise(j->site, j->space, j->options, &j->progress);
      if (j->members != 0 && j->result.found && !j->progress.stop.load()) {
        // The bar goes on from where the search ended, converged early or not: the
        // members' budgets join what it has spent.
        j->search_evaluations = j->progress.evaluations.load();
        j->progress.budget.store(j->search_evaluations);
        j->in_ensemble.store(true);
        // The fitted set stands whatever becomes of the ensemble.
        try {
          Ensemble e = fit_ensemble(
              j->site, j->space, j->periods, j->options,
              {j->members, j->MEAN_RATES, j->options.seed, j->options.threads, &j->result.set},
              &j->progress);
          // Members stopped early are not the ensemble that was asked for.
          if (!j->progress.stop.load()) j->ensemble = std::move(e);
        } catch (const Error& e) {
          j->ensemble_failure = e.what();
        }
      }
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
  std::string status = fmt::format(
      "Fit {} after {} evaluations in {:.1f} s: best r {:.4f} over the calibration years",
      job->cancelled && !job->in_ensemble.load() ? "cancelled" : "done", best.evaluations,
      seconds, best.score);
  if (job->ensemble) {
    status += fmt::format("; ensemble of {} after {} evaluations more", job->members,
                          job->progress.evaluations.load() - job->search_evaluations);
  } else if (!job->ensemble_failure.empty()) {
    status += "; the ensemble failed: " + job->ensemble_failure;
  } else if (job->in_ensemble.load()) {
    status += "; ensemble cancelled";
  }
  status_->setText(to_qstring(status));

  // Every slider takes its value in the searched set, to the last bit, so that the run
  // of the fitted set uses exactly the set that was scored and SAVE RESULT then saves it.
  // The search keeps to values a parameter file stores exactly.
  for (const SliderBinding& b : kSliderBindings) {
    SliderValue& v = sliders.*(b.member);
    v.TB = slot_value(best.set, b);
    v.L = true;
  }
  fitted_ = best.set;
  search_ = best.search;
  periods_ = job->periods;
  fitted_values_.clear();
  for (const FreeParameter& p : job->space.parameters()) {
    fitted_values_.push_back({p, slot_value(best.set, *p.binding)});
  }
  site_ = std::move(job->site);
  ensemble_ = std::move(job->ensemble);
  return true;
}

void FitPanel::show_statistics(const ProgramState& state) {
  if (!periods_ || !site_) return;
  // The run of the fitted set read the same inputs the search read, so its model index
  // belongs to the site the search kept.
  const FitAssessment assessment =
      assess_fit(*site_, state.ANOTHER_GR_MIDDLE, *periods_, fitted_values_, &search_);
  statistics_->setText(to_qstring(search_html(search_) + assessment_html(assessment)));
  ensemble_summary_->setVisible(ensemble_.has_value());
  if (ensemble_) ensemble_summary_->setText(to_qstring(ensemble_html(*ensemble_)));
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
  std::string text =
      job_->in_ensemble.load()
          ? fmt::format("Ensemble of {}: {} of {} evaluations, {:.1f} s", job_->members, done,
                        budget, seconds)
          : fmt::format("{} after {} of {} evaluations, {:.1f} s", best, done, budget, seconds);
  if (job_->cancelled) text += " (cancelling)";
  status_->setText(to_qstring(text));
}

// The index chart with the model index of the best set so far, redrawn when the search
// has found a better one. One evaluation costs a fraction of a millisecond, so the GUI
// thread does it itself rather than asking the search for its series.
void FitPanel::draw_preview() {
  if (!job_) return;
  Job& job = *job_;
  // The members score their own resamples: their best sets are no preview of the fit.
  if (job.in_ensemble.load()) return;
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
    index = model_index(job.preview, set, job.MEAN_RATES);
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
