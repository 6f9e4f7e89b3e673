#pragma once
// The windows' tests are Qt Test classes of one program, lignara_ui_tests. Each file
// registers its class under the file's name, and CTest runs each class in a process of its
// own (gui.<file>), as a developer does by hand:
//   QT_QPA_PLATFORM=offscreen build/tests/ui/lignara_ui_tests mainform_test [function...]
// after the name come Qt Test's own arguments (test functions, -o, -v2...).

#include <QColor>
#include <QImage>
#include <QObject>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace lignara::test {

using UiTestFactory = std::unique_ptr<QObject> (*)();

// Every registered class by the name of its file ("mainform_test").
inline std::map<std::string, UiTestFactory>& ui_tests() {
  static std::map<std::string, UiTestFactory> tests;
  return tests;
}

struct UiTestRegistration {
  UiTestRegistration(const char* file, UiTestFactory make) {
    ui_tests()[std::filesystem::path(file).stem().string()] = make;
  }
};

// How many pixels of `image` have exactly `colour`.
inline int count_pixels(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
  }
  return n;
}

}  // namespace lignara::test

// Registers the test class of this file; stands where QTEST_MAIN would.
#define LIGNARA_UI_TEST(TestClass)                                                    \
  static const ::lignara::test::UiTestRegistration lignara_ui_test_registration{     \
      __FILE__, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); }}
