/*
 * Checks a label that scrolls its caption to the left, first by calling ScrollStep directly, so
 * that no clock is involved, then through its own timer while the test pumps the event loop. Both
 * tests read back the shown text and the scroll position, which start over with a new caption.
 */
#include "core/ScrollLabel.h"

#include "platform/system/Application.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QThread>

TEST(ScrollLabel, ScrollsOneCharacterPerTickAndStartsAgain) {
    TScrollLabel label;
    EXPECT_EQ(label.Interval(), 100);
    EXPECT_FALSE(label.Active());
    label.SetCaption(QStringLiteral("  ab"));
    EXPECT_EQ(label.text(), QStringLiteral("  ab"));
    EXPECT_EQ(label.ScrollPos(), 0);
    QStringList shown;
    // The first step still shows the whole caption and the next ones drop a character each; after
    // "b" the fifth step starts again, with no empty text in between.
    for (int i = 0; i < 6; ++i) {
        label.ScrollStep();
        shown << label.text();
    }
    EXPECT_EQ(shown, (QStringList{"  ab", " ab", "ab", "b", "  ab", " ab"}));
    EXPECT_EQ(label.Caption(), QStringLiteral("  ab"));

    label.SetCaption(QStringLiteral("xyz"));  // whole text, scrolling from the start
    EXPECT_EQ(label.text(), QStringLiteral("xyz"));
    EXPECT_EQ(label.ScrollPos(), 0);
    label.ScrollStep();
    label.ScrollStep();
    EXPECT_EQ(label.text(), QStringLiteral("yz"));

    label.SetCaption(QString());
    label.ScrollStep();
    EXPECT_EQ(label.text(), QString());

    // A character of two code units is never cut in half.
    label.SetCaption(QStringLiteral("a\U0001F600b"));
    shown.clear();
    for (int i = 0; i < 4; ++i) {
        label.ScrollStep();
        shown << label.text();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a\U0001F600b"), QStringLiteral("\U0001F600b"), "b",
                                  QStringLiteral("a\U0001F600b")}));
}

TEST(ScrollLabel, MovesOnlyWhileActive) {
    TScrollLabel label;
    label.SetCaption(QStringLiteral("Vielen Dank"));
    label.SetInterval(1);
    EXPECT_EQ(label.Interval(), 1);
    const auto spin = [](int ms, auto stop) {
        QDeadlineTimer deadline(ms);
        while (!stop() && !deadline.hasExpired()) {
            Application::ProcessMessages();
            QThread::msleep(1);
        }
    };
    // Inactive at first: 50 ms at an interval of 1 ms must not move the text.
    spin(50, [] { return false; });
    EXPECT_EQ(label.ScrollPos(), 0);
    label.SetActive(true);
    EXPECT_TRUE(label.Active());
    spin(5000, [&] { return label.ScrollPos() >= 2; });
    EXPECT_GE(label.ScrollPos(), 2);
    label.SetActive(false);
    const int pos = label.ScrollPos();
    spin(50, [] { return false; });
    EXPECT_EQ(label.ScrollPos(), pos);
    // The caption must not force its own width on the layout, or there would be nothing to scroll.
    EXPECT_LT(label.minimumSizeHint().width(), 10);
}
