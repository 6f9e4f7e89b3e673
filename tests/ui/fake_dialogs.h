#pragma once
// Dialogs answered by the test: queued file names for the file dialogs, and a record of
// every message and error box shown.

#include <QString>

#include <deque>
#include <vector>

#include "ui/dialogs.h"

namespace lignara::test {

struct ShownBox {
  enum class Kind { message, error };
  Kind kind = Kind::message;
  QString text;
  QString title;
};

class FakeDialogs final : public ui::Dialogs {
 public:
  // Answers for the next file dialogs; an empty text cancels.
  std::deque<QString> open_answers;
  std::deque<QString> save_answers;
  // What the file dialogs were asked with.
  std::vector<QString> open_filters;
  std::vector<QString> open_folders;
  QString save_title, save_filter, save_suffix;
  std::vector<ShownBox> boxes;
  // Answers to the question about unsaved changes (Cancel when none is queued), and how
  // often it was asked.
  std::deque<ui::UnsavedAnswer> unsaved_answers;
  int unsaved_questions = 0;
  // Answers to the question about tuned values (keep them when none is queued), and what
  // each question said and listed.
  std::deque<ui::TunedAnswer> tuned_answers;
  struct TunedQuestion {
    QString text, list;
    int count = 0;
  };
  std::vector<TunedQuestion> tuned_questions;
  // Answers to the folder dialog (cancel when none is queued) and how often it opened.
  std::deque<QString> folder_answers;
  int folder_questions = 0;

  QString choose_folder(QWidget*, const QString&, const QString&) override {
    ++folder_questions;
    return take(folder_answers);
  }

  QString open_file(QWidget* parent, const QString& filter) override {
    return open_file_in(parent, QString(), filter);
  }
  QString open_file_in(QWidget*, const QString& folder, const QString& filter) override {
    open_folders.push_back(folder);
    open_filters.push_back(filter);
    return take(open_answers);
  }
  QString save_file(QWidget*, const QString& title, const QString& filter,
                    const QString& default_suffix) override {
    save_title = title;
    save_filter = filter;
    save_suffix = default_suffix;
    return take(save_answers);
  }
  void message_box(QWidget*, const QString& text, const QString& title, ui::MessageIcon) override {
    boxes.push_back({ShownBox::Kind::message, text, title});
  }
  void error_box(QWidget*, const QString& text) override {
    boxes.push_back({ShownBox::Kind::error, text, {}});
  }
  ui::UnsavedAnswer ask_unsaved(QWidget*, const QString&) override {
    ++unsaved_questions;
    if (unsaved_answers.empty()) return ui::UnsavedAnswer::cancel;
    const ui::UnsavedAnswer a = unsaved_answers.front();
    unsaved_answers.pop_front();
    return a;
  }

  ui::TunedAnswer ask_tuned(QWidget*, const QString& text, const QString& list,
                            int count) override {
    tuned_questions.push_back({text, list, count});
    if (tuned_answers.empty()) return ui::TunedAnswer::keep_tuned;
    const ui::TunedAnswer a = tuned_answers.front();
    tuned_answers.pop_front();
    return a;
  }

  std::vector<ShownBox> of_kind(ShownBox::Kind kind) const {
    std::vector<ShownBox> out;
    for (const ShownBox& b : boxes) {
      if (b.kind == kind) out.push_back(b);
    }
    return out;
  }
  std::vector<ShownBox> messages() const { return of_kind(ShownBox::Kind::message); }
  std::vector<ShownBox> errors() const { return of_kind(ShownBox::Kind::error); }

 private:
  static QString take(std::deque<QString>& answers) {
    if (answers.empty()) return {};
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace lignara::test
