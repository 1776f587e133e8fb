// main() for Qt tests: one QApplication for the whole program, made before any test and
// destroyed after all of them (a static one would outlive Qt's own globals).
#include <QApplication>
#include <gtest/gtest.h>

// LeakSanitizer: fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
