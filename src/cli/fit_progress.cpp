/*
 * Shows how far a fit has come by polling counters that the search updates. The constructor starts
 * a thread that prints at a fixed period, and the destructor stops it and prints the closing line.
 * The FitProgress is held by reference and must outlive the reporter.
 */
#include "cli/fit_progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>

namespace lignara::cli {

namespace {

// A terminal is redrawn four times a second, a log gets a line every two seconds.
constexpr auto kTerminalPeriod = std::chrono::milliseconds(250);
constexpr auto kLogPeriod = std::chrono::seconds(2);
constexpr int kBarWidth = 30;

}  // namespace

std::string progress_line(std::int64_t done, std::int64_t budget, bool any, double best,
                          Objective objective, double seconds, bool bar) {
  const std::string score =
      any ? fmt::format("best {} {:.4f}", objective == Objective::r ? "r" : "RMSE", best)
          : std::string("no score yet");
  if (!bar) {
    return fmt::format("fit: {}/{} evaluations, {}, {:.1f} s", done, budget, score, seconds);
  }
  // With 1200 of 5000 evaluations the part is 0.24, and 0.24 * 30 = 7.2 is cut to 7 marks and 23
  // dots. The clamp matters when `done` exceeds the budget: the count of dots would turn negative
  // and become a huge size.
  const double part = budget > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(budget), 0.0, 1.0) : 0.0;
  const int filled = static_cast<int>(part * kBarWidth);
  return fmt::format("[{}{}] {}/{}  {}  {:.1f} s", std::string(static_cast<std::size_t>(filled), '#'),
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '.'), done, budget,
                     score, seconds);
}

ProgressReporter::ProgressReporter(const FitProgress& progress, Objective objective,
                                   std::FILE* stream)
    : progress_(progress),
      objective_(objective),
      stream_(stream),
      terminal_(isatty(fileno(stream)) != 0),
      started_(std::chrono::steady_clock::now()) {
  // Started in the body, when the fields it reads have been set.
  thread_ = std::jthread([this](std::stop_token stop) {
    const auto period = terminal_ ? std::chrono::steady_clock::duration(kTerminalPeriod)
                                  : std::chrono::steady_clock::duration(kLogPeriod);
    auto next = std::chrono::steady_clock::now() + period;
    while (!stop.stop_requested()) {
      // Short naps let a stop request be noticed within about 20 ms instead of after a whole
      // period.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::chrono::steady_clock::now() < next) continue;
      // Counting from the planned time, not from now, keeps delays from adding up.
      next += period;
      print(false);
    }
  });
}

// The thread is joined before the last print, so two threads never print at once.
ProgressReporter::~ProgressReporter() {
  thread_.request_stop();
  thread_.join();
  print(true);
}

void ProgressReporter::print(bool last) {
  // Nothing to say before the search has begun (the inputs are still being read, or were
  // refused).
  if (progress_.budget.load() == 0) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const std::string line =
      progress_line(progress_.evaluations.load(), progress_.budget.load(), progress_.any.load(),
                    progress_.best_score.load(), objective_, seconds, terminal_);
  if (terminal_) {
    // The return moves to the start of the line and the escape sequence erases what a longer
    // earlier line left behind.
    fmt::print(stream_, "\r{}\x1b[K{}", line, last ? "\n" : "");
  } else {
    fmt::print(stream_, "{}\n", line);
  }
  // A terminal line has no newline until the last one, so without the flush it could sit in the
  // buffer unseen.
  std::fflush(stream_);
}

}  // namespace lignara::cli
