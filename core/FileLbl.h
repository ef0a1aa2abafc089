#pragma once
// A label that shows a path shortened with "..." so that it fits its width.
#include <QLabel>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

enum TDirection : std::uint8_t { drFromLeft = 0, drFromRight = 1 };

// Appends the parts of text between the separators to list: an empty text
// gives one empty part, a leading or trailing separator an empty first or
// last part, an empty separator the whole text.
void SplitString(const QString& text, const QString& separator, QStringList& list);

class TFileLabel : public QLabel {
public:
    explicit TFileLabel(QWidget* parent = nullptr);

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& fileName);
    QString Separator() const { return FSeparator; }
    void SetSeparator(const QString& separator);
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection direction);

    // The text shown, for the label's current width.
    QString Caption() const;

    // The shortened text of fileName (split into parts) for a width, with tw
    // measuring a text; nothing for a direction it does not know.
    using Measure = std::function<double(const QString&)>;
    static std::optional<QString> ShortCaption(const QString& fileName, const QStringList& parts, bool hasDrive,
                                               const QString& separator, TDirection direction, double width,
                                               const Measure& tw);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SplitFileName();
    void UpdateCaption();

    QString FFileName;
    QString FSeparator = QStringLiteral("\\");
    TDirection FDirection = drFromLeft;
    QStringList FParts;
    bool FHasDrive = false;
    int FCaptionWidth = -1;  // width the caption was made for
};
