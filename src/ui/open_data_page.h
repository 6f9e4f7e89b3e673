#pragma once
// The page "Open Data" of the main window: the inputs of a run, one row each with its
// caption, field and, for a file, a Browse button; the chronology series; the two check
// boxes; the commands; and the notice. The inputs are remembered between sessions, with
// the folder each Browse button last used. The window connects the commands; the page
// knows nothing of a run beyond the texts it hands over.

#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

#include "run/run_inputs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSettings;

namespace lignara::ui {

class Dialogs;

class OpenDataPage final : public QWidget {
 public:
  explicit OpenDataPage(QWidget* parent = nullptr);

  // Where the window remembers the last inputs and the Browse folders between sessions.
  static std::unique_ptr<QSettings> settings();

  // The texts of the fields, as a run takes them.
  RunInputs inputs() const;
  // Whether the five fields of the first inputs are all empty.
  bool all_fields_empty() const;
  void clear_fields();

  // The file dialog of input row `row` (of kInputRows), opened over `parent` in the
  // folder of the file in the field, else in the folder last used for that row; the
  // chosen file goes into the field.
  void browse(std::size_t row, Dialogs& dialogs, QWidget* parent);

  void remember_inputs() const;
  void restore_inputs();

  // The fields in the order of kInputRows, and the widgets in the order the keyboard
  // walks them.
  const std::vector<QLineEdit*>& edits() const { return edits_; }
  const std::vector<QWidget*>& tab_chain() const { return tab_chain_; }

  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QLineEdit* EditFirstYear = nullptr;
  QLineEdit* EditResults = nullptr;  // the result folder; empty: beside the parameter file
  QComboBox* ComboSeries = nullptr;
  QComboBox* ComboGrowthStart = nullptr;  // item i is month i + 1
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Button1 = nullptr;   // Browse: parameter file
  QPushButton* Button2 = nullptr;   // Browse: climate
  QPushButton* Button5 = nullptr;   // Browse: chronology
  QPushButton* Button7 = nullptr;   // CALCULATION
  QPushButton* Button8 = nullptr;   // SAVE RESULT
  QPushButton* SaveParameters = nullptr;  // the values the last run started from
  QPushButton* Button9 = nullptr;   // CLEAR ALL
  QPushButton* Button10 = nullptr;  // CLOSE

 private:
  // Fills the series choice from the chronology file in its field and selects `chosen`
  // (or keeps the current choice) when the file holds it.
  void offer_series(const QString& chosen);

  std::vector<QLineEdit*> edits_;  // in the order of kInputRows
  std::vector<QWidget*> tab_chain_;
};

}  // namespace lignara::ui
