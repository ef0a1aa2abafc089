#pragma once
// Answering modal windows: a test names the window it expects next and what
// to do in it; that runs in the window's own loop once the window is up and
// must close it.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Checked at every turn of the event loop until a modal window of class
// Form is up; a wait without one (some thousand turns) fails the test.
template <class Form>
void WhenShown(std::function<void(Form&)> during) {
    auto* timer = new QTimer;
    auto turns = std::make_shared<int>(0);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, turns, during] {
        auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget());
        if (!form) {
            if (++*turns > 20000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the expected window did not open";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> shown(form);
        during(*form);
        // A window the test left open would hang the test.
        QWidget* still = shown.data();
        if (still && still->isVisible() && still == QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the window stayed open";
            still->close();
        }
    });
    timer->start();
}

// Shows the form modally; `during` runs once it is up and must close it.
template <class Form>
int RunModal(Form& form, std::function<void(Form&)> during) {
    WhenShown<Form>(std::move(during));
    return form.ShowModal();
}
