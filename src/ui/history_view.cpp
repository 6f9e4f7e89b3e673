/*
 * Records the completed runs of a session and offers them as a table, as a picture on any canvas
 * and as CSV text. record() words a run against the one before it, then stores the entry, so
 * changes_[i], entries()[i] and table row i all describe the same run. The picture and the CSV
 * read these stored entries and wordings, not the table widget. Picking a row emits restore with
 * that row as the index, and programmatic_ keeps the view's own table changes from counting as a
 * pick.
 */
#include "ui/history_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include <filesystem>
#include <vector>

#include <fmt/ranges.h>

#include "charts/plot_geometry.h"
#include "io/calendar.h"
#include "io/csv_fields.h"
#include "io/result_csv.h"
#include "ui/qt_convert.h"
#include "ui/slider_table.h"

namespace lignara::ui {

namespace {

// The columns of the table as shown and as exported as a picture.
constexpr int kColumns = 6;
// The order here is shared by cells(), the widths in draw() and the literal column 2 ("Changed")
// used for stretching and alignment; moving a column means changing all of them.
const char* const kHeaders[kColumns] = {"Run", "Time", "Changed", "r", "Sync", "RMSE"};

// The cells of one run: the statistics with the digits the result labels show and two more.
std::array<std::string, kColumns> cells(const HistoryEntry& e, const std::string& changed,
                                        std::size_t run) {
  // `run` is the number shown, counted from 1, while entries() and the restore signal count from
  // 0.
  return {std::to_string(run),
          e.time,
          changed,
          fmt::format("{:.4f}", e.comparison.C_COEF),
          fmt::format("{:.2f}%", e.comparison.SYNCH),
          fmt::format("{:.4f}", e.comparison.RMSE)};
}

// A file input by the name of its file; the folder matters less than which file it is.
std::string file_name(const std::string& path) {
  if (path.empty()) return "(none)";
  return std::filesystem::path(path).filename().string();
}

std::string typed(const std::string& text) {
  return text.empty() ? "(empty)" : text;
}

}  // namespace

// Collects one phrase per difference in a fixed order (files, typed fields, growth year, check
// boxes, sliders in table order) and joins them with commas. `before` may be null, so it is tested
// ahead of the first use of its inputs.
std::string worded_change(const HistoryEntry* before, const HistoryEntry& now) {
  if (before == nullptr) return "first run";
  std::vector<std::string> changes;
  const RunInputs& a = before->inputs;
  const RunInputs& b = now.inputs;
  const auto file = [&](const char* what, const std::string& x, const std::string& y) {
    // Whole paths are compared but only file names are written: going from a/x.crn to b/x.crn
    // counts as a change and reads "chronology x.crn → x.crn".
    if (x != y) changes.push_back(fmt::format("{} {} \u2192 {}", what, file_name(x), file_name(y)));
  };
  const auto text = [&](const char* what, const std::string& x, const std::string& y) {
    if (x != y) changes.push_back(fmt::format("{} {} \u2192 {}", what, typed(x), typed(y)));
  };
  file("parameter file", a.FILENAME_1, b.FILENAME_1);
  file("climate", a.PATH, b.PATH);
  file("chronology", a.FILENAME_4, b.FILENAME_4);
  text("latitude", a.LATITUDE, b.LATITUDE);
  text("last year", a.ENDYEAR_STR, b.ENDYEAR_STR);
  text("first year", a.FIRSTYEAR_STR, b.FIRSTYEAR_STR);
  text("series", a.SERIES, b.SERIES);
  if (a.growth_year_start != b.growth_year_start) {
    changes.push_back(fmt::format("growth year starts in {} \u2192 {}",
                                  month_name(a.growth_year_start), month_name(b.growth_year_start)));
  }
  if (before->K1 != now.K1) changes.emplace_back(now.K1 == 1 ? "soil melting on" : "soil melting off");
  if (before->MEAN_RATES != now.MEAN_RATES) {
    changes.emplace_back(now.MEAN_RATES == 1 ? "mean rates on" : "mean rates off");
  }
  // After a run every slider variable holds the value its run used, the file's where the
  // slider was not moved, so both sides can be named by their numbers.
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    const SliderValue& x = before->sliders.*(kSliders[i].variable);
    const SliderValue& y = now.sliders.*(kSliders[i].variable);
    // The values are compared exactly, not as rounded for display. Equal values are skipped even
    // when the L mark differs, so the suffix below only appears beside a value that changed.
    if (x.TB == y.TB) continue;
    std::string words = fmt::format("{} {} \u2192 {}", slider_words(i).name,
                                    slider_value_text(i, x.TB, '.'),
                                    slider_value_with_unit(i, y.TB, '.'));
    // L marks a value set on the slider. Losing the mark means the run took the parameter file's
    // value, as after a reset, and the words say so.
    if (x.L && !y.L) words += " (file value)";
    changes.push_back(std::move(words));
  }
  if (changes.empty()) return "no change";
  return fmt::format("{}", fmt::join(changes, ", "));
}

HistoryView::HistoryView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoryView"));
  auto* note = new QLabel(
      QStringLiteral("The runs of this session. Pick a row to put that run's parameters back "
                     "into the sliders and run it again; \"Save data (CSV)\" saves the list."),
      this);
  note->setWordWrap(true);
  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName(QStringLiteral("HistoryTable"));
  QStringList headers;
  for (const char* h : kHeaders) headers << QString::fromLatin1(h);
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // This must follow the call that sets the mode of every column, which would otherwise overwrite
  // the stretch of "Changed".
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(note);
  layout->addWidget(table_, 1);
  // A cleared selection signals too and arrives here with no items, hence the empty check. With
  // whole-row, single selection any selected item gives the row, and rows are appended in run
  // order, so the row number is the run's index.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (programmatic_ > 0) return;
    const QList<QTableWidgetItem*> picked = table_->selectedItems();
    if (picked.isEmpty()) return;
    emit restore(picked.front()->row());
  });
}

void HistoryView::record(HistoryEntry entry) {
  const std::vector<HistoryEntry>& entries = history_.entries();
  // Worded before the entry is moved into history_: at this point entries.back() is still the
  // previous run and `entry` still holds its values.
  changes_.push_back(worded_change(entries.empty() ? nullptr : &entries.back(), entry));
  const HistoryEntry& e = history_.record(std::move(entry));
  const int row = table_->rowCount();
  // A pick leads through TMainform::restore_run back into record() while the selection signal is
  // still being delivered. The counter stays raised until the table is settled, so that nothing
  // done here starts another restore.
  ++programmatic_;
  table_->insertRow(row);
  // The history already contains the new entry, so its size is the new run's number counted from
  // 1.
  const auto texts = cells(e, changes_.back(), history_.entries().size());
  for (int c = 0; c < kColumns; ++c) {
    auto* item = new QTableWidgetItem(to_qstring(texts[static_cast<std::size_t>(c)]));
    if (c != 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, c, item);
  }
  // The new run is the current one: nothing stays picked, so that any row, the one
  // picked last included, can be picked again.
  table_->clearSelection();
  table_->scrollToItem(table_->item(row, 0));
  --programmatic_;
}

void HistoryView::draw(Canvas& canvas) const {
  const int W = canvas.width();
  const int H = canvas.height();
  canvas.fill_rect(Rgb::white, 0, 0, W, H);
  canvas.set_font_size(kChartFontSize);
  canvas.set_pen(Rgb::black, 1);
  canvas.set_line_style(LineStyle::solid);
  constexpr int kRow = 20;
  // Columns wide enough for their texts: run, time, the change, three statistics.
  const int widths[kColumns] = {40, 70, 0, 70, 70, 70};
  // The fixed widths plus a margin of 10 on each side, 340 in all; keep it in step with `widths`.
  // On a canvas 900 wide the change gets 560, the columns start at 10, 50, 120, 680, 750 and 820,
  // and the last ends at 890. The change column never gets less than 80.
  const int fixed = 40 + 70 + 70 * 3 + 20;
  int x[kColumns + 1];
  x[0] = 10;
  for (int c = 0; c < kColumns; ++c) {
    x[c + 1] = x[c] + (c == 2 ? std::max(80, W - fixed) : widths[c]);
  }
  for (int c = 0; c < kColumns; ++c) canvas.text(x[c], 8, kHeaders[c]);
  canvas.line(10, 8 + kRow, W - 10, 8 + kRow);
  // The newest runs, as many as the canvas holds.
  const auto& entries = history_.entries();
  // The maximum is taken before the cast, since a negative count from a very low canvas would
  // become a huge unsigned one. At a height of 400 there is room for (400 - 28) / 20 = 18 rows, so
  // of 25 runs those numbered 8 to 25 are drawn.
  const std::size_t fit = static_cast<std::size_t>(std::max(0, (H - 8 - kRow) / kRow));
  const std::size_t first = entries.size() > fit ? entries.size() - fit : 0;
  int y = 8 + kRow + 4;
  for (std::size_t i = first; i < entries.size(); ++i, y += kRow) {
    const auto texts = cells(entries[i], changes_[i], i + 1);
    for (int c = 0; c < kColumns; ++c) {
      std::string t = texts[static_cast<std::size_t>(c)];
      const int room = (x[c + 1] - x[c] - 6) / kChartDigitWidth;
      // Length is counted in bytes, so an arrow counts as three. A column with room for one
      // character or none keeps its text whole.
      if (static_cast<int>(t.size()) > room && room > 1) {
        // Cut before a character, never inside one of several bytes.
        std::size_t cut = static_cast<std::size_t>(room - 1);
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        // The ellipsis takes the place left free by room - 1: with room for 10, a longer plain
        // text keeps 9 characters.
        t = t.substr(0, cut) + "\u2026";
      }
      canvas.text(x[c], y, t);
    }
  }
}

QString HistoryView::change(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= changes_.size()) return {};
  return to_qstring(changes_[static_cast<std::size_t>(index)]);
}

// As format_history_csv writes it, with the change in the words the table shows.
std::string HistoryView::data_csv() const {
  std::string out = "run,time,changed,r,sync,rmse\r\n";
  const std::vector<HistoryEntry>& entries = history_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HistoryEntry& e = entries[i];
    // The change goes through csv_text because its phrases are themselves joined with commas. The
    // statistics are written by shortest_text, not with the fixed digits and percent sign of
    // cells(). The field order must match the header line above.
    out += fmt::format("{},{},{},{},{},{}\r\n", i + 1, csv_text(e.time), csv_text(changes_[i]),
                       shortest_text(e.comparison.C_COEF), shortest_text(e.comparison.SYNCH),
                       shortest_text(e.comparison.RMSE));
  }
  return out;
}

}  // namespace lignara::ui
