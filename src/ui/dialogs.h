#pragma once
// Every modal dialog of the main window goes through this interface, so that the tests
// can answer the dialogs themselves instead of waiting for a user.

#include <QString>

class QWidget;

namespace lignara::ui {

enum class MessageIcon { warning, information };

// What the user chose when asked about slider changes that were not saved.
enum class UnsavedAnswer { save, discard, cancel };

// What the user chose when CALCULATION reads another parameter file while sliders hold
// tuned values: the file's values, the tuned ones, or no run at all.
enum class TunedAnswer { use_file, keep_tuned, cancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A file-open dialog with the platform's title and file-type filters in Qt's form
  // "description (pattern)", separated by ";;". Returns the chosen file's full name, or an
  // empty text when the user cancels.
  virtual QString open_file(QWidget* parent, const QString& filter) = 0;
  // The same, starting in `folder` (empty: the platform's choice).
  virtual QString open_file_in(QWidget* parent, const QString& folder, const QString& filter) {
    (void)folder;
    return open_file(parent, filter);
  }

  // A file-save dialog that asks nothing before replacing a file. `default_suffix` (no
  // dot) is what a name typed without an extension gets. Empty when cancelled.
  virtual QString save_file(QWidget* parent, const QString& title, const QString& filter,
                            const QString& default_suffix) = 0;

  // A message box with the button OK: a notice, after which the command goes on.
  virtual void message_box(QWidget* parent, const QString& text, const QString& title,
                           MessageIcon icon) = 0;

  // A folder dialog starting in `start`; the chosen folder, or empty when cancelled.
  virtual QString choose_folder(QWidget* parent, const QString& title, const QString& start) {
    (void)parent;
    (void)title;
    (void)start;
    return {};
  }

  // The standard error box that ends a command which failed.
  virtual void error_box(QWidget* parent, const QString& text) = 0;

  // Asks whether to save changes before they would be lost: Save, Discard or Cancel. One
  // that cannot ask keeps the changes: Cancel.
  virtual UnsavedAnswer ask_unsaved(QWidget* parent, const QString& text) {
    (void)parent;
    (void)text;
    return UnsavedAnswer::cancel;
  }

  // Asks whether a run takes the parameter file's values or keeps `count` tuned ones,
  // `text` saying which and `list` naming each (name, file value → tuned value). One that
  // cannot ask keeps them, as the program always has.
  virtual TunedAnswer ask_tuned(QWidget* parent, const QString& text, const QString& list,
                                int count) {
    (void)parent;
    (void)text;
    (void)list;
    (void)count;
    return TunedAnswer::keep_tuned;
  }
};

// A dialog's window in front before the dialog opens over it, so that the dialog is not
// hidden behind another of the program's windows (the chart window over the main window).
void bring_forward(QWidget* parent);

// The real dialogs: QFileDialog and QMessageBox.
class QtDialogs final : public Dialogs {
 public:
  QString open_file(QWidget* parent, const QString& filter) override;
  QString open_file_in(QWidget* parent, const QString& folder, const QString& filter) override;
  QString save_file(QWidget* parent, const QString& title, const QString& filter,
                    const QString& default_suffix) override;
  void message_box(QWidget* parent, const QString& text, const QString& title,
                   MessageIcon icon) override;
  void error_box(QWidget* parent, const QString& text) override;
  QString choose_folder(QWidget* parent, const QString& title, const QString& start) override;
  UnsavedAnswer ask_unsaved(QWidget* parent, const QString& text) override;
  TunedAnswer ask_tuned(QWidget* parent, const QString& text, const QString& list,
                        int count) override;
};

}  // namespace lignara::ui
