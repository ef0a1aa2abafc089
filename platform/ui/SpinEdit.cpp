/*
 * Reads the number from the field's text instead of QSpinBox's stored value. Value and fixup apply
 * the same parsing and clamping.
 */
#include "platform/ui/SpinEdit.h"

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    // The programs' numbers are milliseconds and pixels, never grouped.
    setGroupSeparatorShown(false);
}

// The minimum is looked up on each call, so an unset value follows later range changes.
int TSpinEdit::NonNumberValue() const { return std::clamp(FNonNumberValue.value_or(minimum()), minimum(), maximum()); }

int TSpinEdit::Value() const {
    bool ok = false;
    // Parsing in 64 bits lets "3000000000" clamp to the maximum instead of counting as no number.
    const qlonglong number = cleanText().toLongLong(&ok);
    if (!ok) return NonNumberValue();
    return int(std::clamp<qlonglong>(number, minimum(), maximum()));
}

void TSpinEdit::fixup(QString& input) const {
    bool ok = false;
    const qlonglong number = input.trimmed().toLongLong(&ok);
    const int value = ok ? int(std::clamp<qlonglong>(number, minimum(), maximum())) : NonNumberValue();
    input = textFromValue(value);
}
