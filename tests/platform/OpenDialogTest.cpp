// The file dialogs' filters: the forms' "description|patterns" pairs become
// Qt filters that show the description as written and match any letter case.
#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>

#include "TestSupport.h"
#include "platform/ui/OpenDialog.h"

TEST(OpenDialogFilter, PairsBecomeFiltersThatMatchAnyCase) {
    // Entries between the bars alternate between description and patterns. Each letter of a
    // pattern becomes a pair such as [jJ], and "*.*" becomes "*", which also matches names without
    // a dot.
    const QStringList filters = TOpenDialog::NameFilters(QStringLiteral("Jpeg (*.JPG)|*.JPG;*.JPEG|Alle Dateien|*.*"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("Jpeg (*.JPG) (*.[jJ][pP][gG] *.[jJ][pP][eE][gG])"));
    EXPECT_EQ(filters[1], QStringLiteral("Alle Dateien (*)"));
    const auto matches = [](const QString& pattern, const QString& name) {
        // The expression is anchored and case-sensitive, so a match in another letter case can
        // come only from the bracket pairs.
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch();
    };
    for (const char* name : {"bild.jpg", "BILD.JPG", "Bild.Jpeg"})
        EXPECT_TRUE(matches(TOpenDialog::AnyCasePattern("*.JPG"), name) ||
                    matches(TOpenDialog::AnyCasePattern("*.JPEG"), name))
            << name;
    EXPECT_FALSE(matches(TOpenDialog::AnyCasePattern("*.JPG"), "bild.png"));
    // Qt's own form passes through unchanged.
    EXPECT_EQ(TOpenDialog::NameFilters(QStringLiteral("A (*.a);;B (*.b)")), (QStringList{"A (*.a)", "B (*.b)"}));
}

TEST(OpenDialogFilter, TheDialogShowsTheDescriptionsAsWritten) {
    QFileDialog dialog;
    // Qt's own dialog is required, because the combo box looked up below is one of its child
    // widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // This option cuts the last bracketed part off each filter. The "(*.lvx)" in the description
    // survives because the generated patterns follow it in brackets of their own.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(TOpenDialog::NameFilters(QStringLiteral("Lumivex-Dateien (*.lvx)|*.lvx|Alle Dateien|*.*")));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Lumivex-Dateien (*.lvx)"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Alle Dateien"));
}
