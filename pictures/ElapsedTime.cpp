#include "pictures/ElapsedTime.h"

#include <QLocale>
#include <QTime>

QString TimeDiffToStr(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
    using namespace std::chrono;
    const long long total = end > start ? duration_cast<milliseconds>(end - start).count() : 0;
    const long long msPerDay = 24LL * 60 * 60 * 1000;
    // Like a time of day, the text wraps after 24 hours.
    const QTime elapsed = QTime(0, 0).addMSecs(int(total % msPerDay));
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale's long format ends in a time zone, which a duration has not.
    QString format = german.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    const QTime whole(elapsed.hour(), elapsed.minute(), elapsed.second());
    return german.toString(whole, format) + QLatin1Char('.') + QString::number(elapsed.msec());
}
