#pragma once
// The spin edit of the forms: a whole number within a range, arrows that
// step, and a text that is no number (an emptied field too) read as a value
// of its own, the minimum unless set, where QSpinBox would keep the last
// valid value behind an empty field.
#include <QSpinBox>

#include <optional>

class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The value the field's text stands for, within the range; read this,
    // not value(), when the dialog takes the field over.
    int Value() const;
    // What a text that is no number reads as (kept within the range).
    int NonNumberValue() const;
    void SetNonNumberValue(int value) { FNonNumberValue = value; }

protected:
    // Leaving the field shows the value it is read as.
    void fixup(QString& input) const override;

private:
    std::optional<int> FNonNumberValue;
};
