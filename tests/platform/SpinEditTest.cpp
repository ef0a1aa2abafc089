#include "platform/ui/SpinEdit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

// The pause edits of the options dialogs: 1 to 999999999 in steps of 500.
struct PauseEdit {
    QWidget window;
    TSpinEdit* edit = new TSpinEdit(&window);
    QPushButton* other = new QPushButton(&window);
    PauseEdit() {
        edit->setRange(1, 999999999);
        edit->setSingleStep(500);
        edit->setValue(2500);
        other->move(0, 40);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));  // focus moves only in the active window
    }
    void Type(const QString& text) {
        auto* line = edit->findChild<QLineEdit*>();
        edit->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(line, text);
    }
};

}  // namespace

TEST(SpinEdit, TheTextIsReadWithinTheRangeAndANonNumberAsItsOwnValue) {
    PauseEdit f;
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 1},         // QSpinBox would still answer 2500
        {"7000", 7000},  //
        {"0", 1},        // below the range: its lower end, also before the field is left
        {"1", 1},       {"999999999", 999999999},
    };
    for (const auto& c : cases) {
        f.Type(QString::fromLatin1(c.text));
        EXPECT_EQ(f.edit->Value(), c.value) << c.text;
    }
    f.Type(QString());
    f.edit->SetNonNumberValue(500);
    EXPECT_EQ(f.edit->Value(), 500);
    f.edit->SetNonNumberValue(-3);  // kept within the range
    EXPECT_EQ(f.edit->Value(), 1);
}

TEST(SpinEdit, LeavingAnEmptiedFieldShowsTheValueItIsReadAs) {
    PauseEdit f;
    f.Type(QString());
    ASSERT_EQ(f.edit->value(), 2500);  // what QSpinBox holds behind the empty field
    f.other->setFocus();
    EXPECT_EQ(f.edit->text(), QStringLiteral("1"));
    EXPECT_EQ(f.edit->value(), 1);
    EXPECT_EQ(f.edit->Value(), 1);
}

TEST(SpinEdit, ArrowsStepAndLargeNumbersShowNoGroupSeparators) {
    PauseEdit f;
    f.edit->setValue(1);
    f.edit->stepUp();
    EXPECT_EQ(f.edit->Value(), 501);
    f.edit->setValue(999999999);
    f.edit->stepUp();
    EXPECT_EQ(f.edit->Value(), 999999999);
    EXPECT_EQ(f.edit->text(), QStringLiteral("999999999"));
}
