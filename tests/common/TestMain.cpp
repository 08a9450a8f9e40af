#include <gtest/gtest.h>
#include <QApplication>

// Every test program runs headless at a fixed 96 dpi so that widget sizes and rendered
// texts are the same on every machine.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_FONT_DPI", "96");
  QApplication app(argc, argv);
  QApplication::setOrganizationName("TarnStockQueryTests");
  QApplication::setApplicationName("tests");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
