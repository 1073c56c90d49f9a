// With no icon theme on the machine, every icon the windows use must still
// come from our own pictures, sharp at 100 % and 200 % scaling.

#include "resources/icons.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSize>
#include <gtest/gtest.h>

namespace {

class BundledIcon : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledIcon, HasItsOwnPicturesForBothScales) {
    const QIcon icon = tavorin::ThemedIcon(GetParam());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16))) << GetParam();
    EXPECT_TRUE(sizes.contains(QSize(32, 32))) << GetParam();
    EXPECT_FALSE(icon.pixmap(QSize(16, 16)).toImage().allGray()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Icons, BundledIcon,
                         ::testing::Values("document-edit", "list-add", "list-remove",
                                           "document-save", "dialog-ok", "dialog-cancel"));

TEST(BundledIconMissing, NameWithoutPictureGivesNone) {
    EXPECT_TRUE(tavorin::ThemedIcon("no-such-icon").availableSizes().isEmpty());
}

TEST(AppIcon, HasTheWindowSizes) {
    const QList<QSize> sizes = tavorin::AppIcon().availableSizes();
    for (const int size : {16, 32, 48}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen"); // also when ctest lists the tests at build time
    QGuiApplication app(argc, argv);
    QIcon::setThemeSearchPaths({}); // no desktop theme: only our pictures count
    QIcon::setThemeName(QString());
    return RUN_ALL_TESTS();
}
