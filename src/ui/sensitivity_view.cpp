#include "ui/sensitivity_view.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

#include <fmt/format.h>

#include "base/error.h"
#include "run/program_state.h"
#include "model/parameters.h"
#include "ui/main_layout.h"
#include "ui/plot_view.h"
#include "ui/qt_convert.h"
#include "ui/slider_table.h"
#include "view/silent_view.h"
#include "view/run_view.h"

namespace lignara::ui {

namespace {
// Whether the slider page offers the slider of `binding` for a run with soil melting K1:
// without it, the soil-melting group (soil thaw and the solar coefficient) is covered and
// its sliders hold the file's values. A plot the user cannot act on would only mislead,
// and a click on its best point would move a slider that the page hides.
bool offered(const SliderBinding& binding, std::int32_t K1) {
  if (K1 == 1) return true;
  const std::size_t i = slider_of(binding);
  for (std::string_view name : kSoilMeltingSliders) {
    if (kSliders[i].name == name) return false;
  }
  return true;
}

// The table's parameters as the chart draws them, ranked.
std::vector<SweepCurve> ranked_curves(const SensitivityTable& table, std::int32_t K1) {
  std::vector<SweepCurve> curves;
  for (const SensitivityParameter* p : ranked_by_r_range(table)) {
    if (!offered(*p->binding, K1)) continue;
    SweepCurve c;
    c.name = std::string(p->name());
    c.caption = SensitivityView::caption(*p->binding);
    c.unit = std::string(slider_words(slider_of(*p->binding)).unit);
    c.current = p->current_point;
    c.r_range = p->r_range;
    for (const SensitivityPoint& point : p->points) {
      c.values.push_back(point.value);
      c.r.push_back(point.comparison ? std::optional<double>(point.comparison->C_COEF)
                                     : std::nullopt);
    }
    curves.push_back(std::move(c));
  }
  return curves;
}
}  // namespace

// One sweep. The worker thread loads the site when it is not given, reads the site and
// the set and writes the table; the window reads only the atomic progress until the
// thread has ended and been joined.
struct SensitivityView::Job {
  std::optional<Site> site;
  ParameterSet run_set;
  std::int32_t MEAN_RATES = 0;
  std::int32_t K1 = 1;  // the soil-melting switch of the run: which sliders it offers
  std::optional<YearSet> years;  // empty: all the years of the site
  // What loads the site on the worker thread, when there is none yet.
  std::function<std::optional<Site>(ParameterSet&)> load;
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  SensitivityTable table;
  std::exception_ptr failure;
  // Last member: destroying the job asks the thread to stop and joins it first.
  std::jthread thread;
};

SensitivityView::SensitivityView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SensitivityView"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("SensitivityStatus"));
  status_->setWordWrap(true);
  plot_ = new PlotView(this);
  plot_->setObjectName(QStringLiteral("SensitivityPlot"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(status_);
  layout->addWidget(plot_, 1);
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] { show_progress(); });
  connect(plot_, &PlotView::clicked, this, [this](QPoint at) { clicked(at); });
  plot_->set_drawing([this](Canvas& canvas) {
    targets_ = draw_sensitivity_plot(canvas, curves_, decimal_separator_);
  });
  finished_text_ = QStringLiteral("The sensitivity is computed after every run.");
  status_->setText(finished_text_);
}

SensitivityView::~SensitivityView() {
  job_.reset();
}

std::string SensitivityView::caption(const SliderBinding& binding) {
  return std::string(slider_words(slider_of(binding)).name);
}

void SensitivityView::compute(Site site, const ParameterSet& run_set, std::int32_t MEAN_RATES,
                              YearSet years, char decimal_separator) {
  auto job = std::make_unique<Job>();
  job->site.emplace(std::move(site));
  job->run_set = run_set;
  job->MEAN_RATES = MEAN_RATES;
  job->K1 = run_set.K[kSoilMelting];
  job->years = years;
  start(std::move(job), decimal_separator);
}

void SensitivityView::compute(const RunInputs& inputs, const SliderValues& sliders, std::int32_t K1,
                              std::int32_t MEAN_RATES, char decimal_separator) {
  auto job = std::make_unique<Job>();
  job->MEAN_RATES = MEAN_RATES;
  job->K1 = K1;
  job->load = [inputs, sliders, K1, MEAN_RATES, decimal_separator](ParameterSet& set) {
    // The run's own preparation, on a state of its own: the same set the run evaluated.
    ProgramState scratch;
    scratch.K1 = K1;
    scratch.MEAN_RATES = MEAN_RATES;
    scratch.sliders = sliders;
    scratch.decimal_separator = decimal_separator;
    SilentView view;
    return prepare_run(inputs, scratch, set, view);
  };
  start(std::move(job), decimal_separator);
}

void SensitivityView::start(std::unique_ptr<Job> job, char decimal_separator) {
  cancel();
  decimal_separator_ = decimal_separator;
  const std::uint64_t generation = ++generation_;
  job_ = std::move(job);
  Job* j = job_.get();
  j->thread = std::jthread([this, j, generation](std::stop_token stop) {
    SensitivityOptions options;
    // Both cores of a small machine: a sweep of the demo then takes a fraction of a second,
    // and the window's own thread keeps whatever the sweep leaves between its points.
    options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    options.stop = stop;
    options.on_point = [j](std::int64_t done, std::int64_t total) {
      j->done.store(done);
      j->total.store(total);
    };
    try {
      if (!j->site) {
        j->site = j->load(j->run_set);
        if (!j->site) throw FileError("the parameter file could not be read again");
      }
      const YearSet years = j->years ? *j->years : YearSet::all(j->site->NUM());
      if (!stop.stop_requested()) {
        j->table = compute_sensitivity(*j->site, j->run_set, j->MEAN_RATES, years, options);
      }
    } catch (...) {
      j->failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { finish(generation); }, Qt::QueuedConnection);
  });
  show_progress();
  timer_->start();
}

void SensitivityView::cancel() {
  if (!job_) return;
  timer_->stop();
  job_.reset();  // asks the thread to stop and joins it
  status_->setText(finished_text_);
}

void SensitivityView::finish(std::uint64_t generation) {
  // The report of a sweep that a newer one replaced comes too late to matter.
  if (generation != generation_ || !job_) return;
  timer_->stop();
  job_->thread.join();
  const std::unique_ptr<Job> job = std::move(job_);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - job->started).count();
  if (job->failure) {
    try {
      std::rethrow_exception(job->failure);
    } catch (const std::exception& e) {
      finished_text_ =
          QStringLiteral("The sensitivity could not be computed: ") + QString::fromUtf8(e.what());
    }
    table_ = {};
    curves_.clear();
  } else {
    table_ = std::move(job->table);
    curves_ = ranked_curves(table_, job->K1);
    std::size_t points = 0;
    for (const SensitivityParameter& p : table_.parameters) points += p.points.size();
    finished_text_ = to_qstring(fmt::format(
        "Sensitivity of the last run over {} years: {} slider parameters, {} evaluations in "
        "{:.2f} s.",
        table_.years.count(), curves_.size(), points, seconds));
  }
  status_->setText(finished_text_);
  plot_->redraw();
  emit finished();
}

void SensitivityView::show_progress() {
  if (!job_) return;
  const std::int64_t total = job_->total.load();
  const std::int64_t done = job_->done.load();
  QString text = QStringLiteral("Computing the sensitivity of the last run");
  if (total > 0) text += to_qstring(fmt::format(": {} of {} evaluations", done, total));
  if (!curves_.empty()) text += QStringLiteral(" (the plots below are of an earlier run)");
  status_->setText(text + QStringLiteral("…"));
}

QString SensitivityView::status() const {
  return status_->text();
}

void SensitivityView::draw(Canvas& canvas) const {
  draw_sensitivity_plot(canvas, curves_, decimal_separator_);
}

std::string SensitivityView::data_csv() const {
  return format_sensitivity_csv(table_);
}

void SensitivityView::clicked(QPoint at) {
  const std::optional<SweepTarget> target = target_at(targets_, at.x(), at.y());
  if (!target) return;
  emit move_slider(QString::fromUtf8(curves_[target->curve].name.c_str()), target->value);
}

}  // namespace lignara::ui
