// The window tests' program: runs the test class named by its first argument with Qt
// Test, in an application set up as QTEST_MAIN sets it up.

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "ui_test.h"

int main(int argc, char** argv) {
  const auto& tests = lignara::test::ui_tests();
  const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
  if (test == tests.end()) {
    std::fprintf(stderr, "usage: %s TEST [Qt Test arguments]\nTEST is one of:\n", argv[0]);
    for (const auto& [name, make] : tests) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setAttribute(Qt::AA_Use96Dpi, true);
  // Qt Test reads its own arguments after the program's name: the test's name is ours.
  std::vector<char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  const auto object = test->second();
  return QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
}
