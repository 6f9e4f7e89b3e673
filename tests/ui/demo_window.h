#pragma once
// The fixture of the window tests: the two windows of the program over a fresh copy of the
// demo site. A test class derives from DemoWindow and declares only its test functions:
// Qt Test finds the fixture's initTestCase, init, cleanup and cleanupTestCase in the base
// class. Each test process works in a folder of its own (so that a sanitizer run beside
// the normal one never clears the other's files), and each test in its own copy of the
// demo.

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "fake_dialogs.h"
#include "test_paths.h"
#include "ui/graphunit.h"
#include "ui/mainunit.h"
#include "ui/open_data_page.h"

namespace lignara::test {

class DemoWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { make_root(); }
  void init() { open_windows(); }
  void cleanup() { close_windows(); }
  void cleanupTestCase() { remove_root(); }

 protected:
  static QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

  // The process's folder, named after the test class and the process.
  void make_root() {
    std::string test = metaObject()->className();
    for (char& c : test) {
      if (c == ':') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() /
            ("lignara_" + test + "_" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // The remembered inputs live in the process' folder, never in the user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, q(root_ / "settings"));
  }
  void remove_root() const { std::filesystem::remove_all(root_); }

  // A new copy of the demo site and both windows, the main window shown.
  void open_windows() {
    site_ = root_ / ("site" + std::to_string(++test_number_));
    std::filesystem::copy(std::filesystem::path(LIGNARA_EXAMPLES_DIR) / "demo", site_,
                          std::filesystem::copy_options::recursive);
    // Every test starts as on a first start of the program, with nothing remembered.
    ui::OpenDataPage::settings()->clear();
    dialogs_ = std::make_unique<FakeDialogs>();
    graph_ = std::make_unique<TGraphform>();
    main_ = std::make_unique<TMainform>(*graph_, *dialogs_);
    // The chart window stays a window of its own unless a test docks it.
    main_->dock_on_narrow_screens(false);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }
  void close_windows() {
    // Hidden while still whole, the main window hands its focus on now: a number box that
    // loses it holding a new value then acts on a complete window. Destroyed with the
    // focus, the window would move it from inside ~QWidget, when TMainform's own members
    // are already gone.
    if (main_) main_->hide();
    main_.reset();
    graph_.reset();
    dialogs_.reset();
  }

  template <class T>
  T* child(const char* name) const {
    T* w = main_->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no control %s", name);
    return w;
  }
  void click(const char* button) const {
    QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
  }
  // The demo's inputs in the fields of "Open Data".
  void fill_demo_fields() const {
    child<QLineEdit>("Edit1")->setText(q(site_ / "demo.par"));
    child<QLineEdit>("Edit2")->setText(q(site_ / "climate" / "demo1961.cli"));
    child<QLineEdit>("Edit5")->setText(q(site_ / "demo.crn"));
    child<QLineEdit>("Edit7")->setText(QStringLiteral("56.0"));
    child<QLineEdit>("Edit8")->setText(QStringLiteral("2005"));
  }
  // CALCULATION of the demo, then the page the test goes on with.
  enum class Then { stay, show_sliders };
  void calculate_demo(Then then = Then::stay) const {
    fill_demo_fields();
    click("Button7");
    if (then == Then::show_sliders) child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  }
  // Types `text` into a number box and confirms it with Enter.
  void type_into(QDoubleSpinBox* box, const QString& text) const {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  }
  // Every message and error box shown so far, "title: text" a line, for a failure's report.
  QString shown_boxes() const {
    QString all;
    for (const auto& b : dialogs_->boxes) all += b.title + QStringLiteral(": ") + b.text + '\n';
    return all;
  }

  std::filesystem::path root_;  // all test folders of the process
  std::filesystem::path site_;  // this test's copy of the demo site
  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<TGraphform> graph_;
  std::unique_ptr<TMainform> main_;
  int test_number_ = 0;
};

}  // namespace lignara::test
