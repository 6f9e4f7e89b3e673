#include "ui/slider_page.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/main_layout.h"
#include "ui/qt_convert.h"
#include "ui/track_bar.h"

namespace lignara::ui {

namespace {

const QString kPreviousKey =
    QStringLiteral("(x) after a value: the value the previous run used");

// The unit of each slider's parameter, in kSliders' order (see model/parameters.h); soil
// moistures and fractions have none.
constexpr std::array<const char*, kSliderCount> kUnits = {
    " \u00b0C", " \u00b0C", " \u00b0C", " \u00b0C", "", " \u00b0C\u00b7d", "", "", "", "",
    " /d", "", "", " mm", " /\u00b0C", " \u00b0C\u00b7d", " mm/\u00b0C", " /mm", " mm/d", " mm",
    " d", ""};

// The decimals a parameter file keeps of a slider's slot: four for P, two for PC, none for
// K. A box shows every value a saved file can hold (a fitted one, a typed one) as the file
// will hold it, and takes no typed digit that saving would lose.
int stored_decimals(const SliderSpec& s) {
  switch (binding_of(s).array) {
    case SlotArray::P:
      return 4;
    case SlotArray::PC:
      return 2;
    case SlotArray::K:
      return 0;
  }
  return 4;
}

// A number box that writes its value without trailing zeros: 11.18 for a fitted T1, 5 for
// a value on the slider's grid, rather than 11.1800 and 5.0000.
class ValueBox final : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

  QString textFromValue(double value) const override {
    return without_trailing_zeros(QDoubleSpinBox::textFromValue(value));
  }
  // Wide enough for a value with all its decimals, not only for the two bounds, which
  // are short once their zeros are gone.
  QSize sizeHint() const override { return widened(QDoubleSpinBox::sizeHint()); }
  QSize minimumSizeHint() const override { return widened(QDoubleSpinBox::minimumSizeHint()); }

 private:
  QString without_trailing_zeros(QString text) const {
    const QString point = locale().decimalPoint();
    if (decimals() == 0 || !text.contains(point)) return text;
    const QString zero = locale().zeroDigit();
    while (text.endsWith(zero)) text.chop(zero.size());
    if (text.endsWith(point)) text.chop(point.size());
    return text;
  }
  QSize widened(QSize size) const {
    const QFontMetrics metrics(font());
    int full = 0;
    int shown = 0;
    for (const double bound : {minimum(), maximum()}) {
      const QString text = QDoubleSpinBox::textFromValue(bound);
      full = std::max(full, metrics.horizontalAdvance(text));
      shown = std::max(shown, metrics.horizontalAdvance(without_trailing_zeros(text)));
    }
    size.rwidth() += std::max(0, full - shown);
    return size;
  }
};

}  // namespace

QString value_box_tip() {
  return QStringLiteral("Type a value within the slider's range and press Enter");
}

std::size_t slider_index(std::string_view name) {
  const SliderSpec* entry = find_slider(name);
  return static_cast<std::size_t>(entry - kSliders.data());
}

SliderPage::SliderPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet2"));
  QWidget* page = this;
  auto* page_layout = new QVBoxLayout(page);
  page_layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(page);
  scroll->setObjectName(QStringLiteral("SliderScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  page_layout->addWidget(scroll);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("SliderContent"));
  scroll->setWidget(content);
  content_ = content;
  auto* content_layout = new QVBoxLayout(content);
  content_layout->setContentsMargins(10, 8, 10, 8);
  content_layout->setSpacing(6);

  // The head of the page: the parameter released last, what the brackets mean, and the
  // reset of every slider.
  Label4 = new QLabel(to_qstring(kStartCaptions.back().caption), content);
  Label4->setObjectName(QStringLiteral("Label4"));
  QFont label4_font = Label4->font();
  label4_font.setPixelSize(kLabel4PixelSize);
  Label4->setFont(label4_font);
  QPalette palette = Label4->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  Label4->setPalette(palette);
  auto* key = new QLabel(kPreviousKey, content);
  key->setObjectName(QStringLiteral("PreviousKey"));
  reset_all = new QPushButton(QStringLiteral("Reset all to file values"), content);
  reset_all->setObjectName(QStringLiteral("ResetAll"));
  reset_all->setToolTip(
      QStringLiteral("Every slider back to the value of the last run's parameter file"));
  auto* head = new QHBoxLayout;
  head->addWidget(Label4);
  head->addStretch(1);
  head->addWidget(reset_all);
  content_layout->addLayout(head);
  content_layout->addWidget(key);

  // The sliders in three columns of related parameters.
  auto* columns = new QGridLayout;
  columns->setHorizontalSpacing(12);
  columns->setVerticalSpacing(2);
  int column = 0;
  for (const SliderColumn& c : kSliderColumns) {
    auto* group = new QGroupBox(to_qstring(c.heading), content);
    auto* cells = new QVBoxLayout(group);
    cells->setSpacing(2);
    for (std::string_view name : c.sliders) {
      if (name.empty()) continue;
      cells->addWidget(build_slider_cell(slider_index(name), group));
    }
    if (column == 2) {
      // Soil thaw and the solar coefficient, covered by Panel1 until a run with "Soil
      // Melting" uses them.
      auto* melting = new QGroupBox(to_qstring(kSoilMeltingHeading), content);
      melting->setObjectName(QStringLiteral("SoilMeltingGroup"));
      auto* melting_cells = new QVBoxLayout(melting);
      melting_cells->setSpacing(2);
      for (std::string_view name : kSoilMeltingSliders) {
        melting_cells->addWidget(build_slider_cell(slider_index(name), melting));
      }
      auto* stack = new QVBoxLayout;
      stack->addWidget(group);
      stack->addWidget(melting);
      stack->addStretch(1);
      columns->addLayout(stack, 0, column);
      auto* panel = new QLabel(to_qstring(kSoilMeltingHeading), melting);
      panel->setObjectName(QStringLiteral("Panel1"));
      panel->setAlignment(Qt::AlignCenter);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setAutoFillBackground(true);
      panel->setFocusPolicy(Qt::NoFocus);
      Panel1 = panel;
      melting->installEventFilter(this);
    } else {
      auto* stack = new QVBoxLayout;
      stack->addWidget(group);
      stack->addStretch(1);
      columns->addLayout(stack, 0, column);
    }
    columns->setColumnStretch(column, 1);
    ++column;
  }
  content_layout->addLayout(columns);

  // Panel2 covers the whole page at any window size until the first "CALCULATION".
  auto* cover = new QLabel(to_qstring(kParametrizationTitle), page);
  cover->setObjectName(QStringLiteral("Panel2"));
  cover->setAlignment(Qt::AlignCenter);
  cover->setFrameStyle(QFrame::Panel | QFrame::Raised);
  cover->setAutoFillBackground(true);
  Panel2 = cover;
  page->installEventFilter(this);

  for (TrackBar* bar : track_bars) tab_chain_.push_back(bar);
  for (QDoubleSpinBox* box : value_boxes) tab_chain_.push_back(box);
  for (QToolButton* reset : reset_buttons) tab_chain_.push_back(reset);
  tab_chain_.push_back(reset_all);
}

QWidget* SliderPage::build_slider_cell(std::size_t i, QWidget* parent) {
  const SliderSpec& s = kSliders[i];
  auto* cell = new QWidget(parent);
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 2, 0, 2);
  column->setSpacing(1);

  auto* caption = new QLabel(to_qstring(kStartCaptions[i].caption), cell);
  caption->setObjectName(to_qstring(s.label));
  caption->setWordWrap(true);
  caption->setToolTip(kPreviousKey);
  captions[i] = caption;

  auto* bar = new TrackBar(cell);
  bar->setObjectName(to_qstring(s.name));
  bar->setMinimumWidth(72);
  bar->setFixedHeight(kSliderHeight);
  bar->set_range(s.min, s.max);
  bar->setValue(s.start);
  track_bars[i] = bar;

  auto* box = new ValueBox(cell);
  box->setObjectName(QStringLiteral("Value") + to_qstring(s.name));
  box->setDecimals(stored_decimals(s));
  const double lo = s.from_position(s.min);
  const double hi = s.from_position(s.max);
  box->setRange(std::min(lo, hi), std::max(lo, hi));
  box->setSingleStep(std::fabs(s.from_position(s.min + 1) - lo));
  box->setSuffix(QString::fromUtf8(kUnits[i]));
  box->setKeyboardTracking(false);
  box->setAccelerated(true);
  box->setToolTip(value_box_tip());
  {
    const QSignalBlocker quiet(box);
    box->setValue(s.from_position(s.start));
  }
  value_boxes[i] = box;

  auto* reset = new QToolButton(cell);
  reset->setObjectName(QStringLiteral("Reset") + to_qstring(s.name));
  reset->setText(QStringLiteral("\u21ba"));
  reset->setToolTip(QStringLiteral("Reset to file value"));
  reset_buttons[i] = reset;

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(bar, 1);
  row->addWidget(box);
  row->addWidget(reset);
  column->addWidget(caption);
  column->addLayout(row);
  return cell;
}

bool SliderPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (Panel2 != nullptr && watched == Panel2->parent()) {
      Panel2->setGeometry(Panel2->parentWidget()->rect());
    }
    if (Panel1 != nullptr && watched == Panel1->parent()) {
      Panel1->setGeometry(Panel1->parentWidget()->rect());
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lignara::ui
