#pragma once
// A progress bar with 64-bit maximum and position (files beyond 2 GiB);
// QProgressBar itself counts in int, so the range is scaled down. A maximum
// of 0 is an empty bar: QProgressBar would show a busy indicator for it.
#include <QProgressBar>

#include <cstdint>

class TProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    void SetMax(std::int64_t max) {
        FMax = max < 0 ? 0 : max;
        FShift = 0;
        while ((FMax >> FShift) > 0x7FFFFFFF) ++FShift;
        setRange(0, FMax == 0 ? 1 : int(FMax >> FShift));
        SetPosition(FPosition);
    }
    void SetPosition(std::int64_t position) {
        FPosition = position < 0 ? 0 : (position > FMax ? FMax : position);
        setValue(int(FPosition >> FShift));
    }
    std::int64_t Max() const { return FMax; }
    std::int64_t Position() const { return FPosition; }

private:
    std::int64_t FMax = 100;
    std::int64_t FPosition = 0;
    int FShift = 0;
};
