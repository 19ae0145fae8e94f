#pragma once
// Driving a modal dialog from a test: the step runs on the dialog of that class once its exec()
// has started; a step that failed (or did not close it) rejects it, so the test never waits.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

template <class D>
void OnModal(std::function<void(D&)> step) {
    QTimer::singleShot(0, [step] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal " << D::staticMetaObject.className();
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        step(*d);
        if (d->isVisible()) d->reject();
    });
}
