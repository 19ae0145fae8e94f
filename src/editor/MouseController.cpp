/*
 * Delays left presses so that a double click reaches the virtual handlers as DoubleClick alone,
 * without a preceding MouseDown. HandleMouseDown stores the press and starts the clock; a second
 * press, the timer, a second move or another button then settles what it was. Until then a release
 * is stored as well, and flushHeldClick delivers both in order. All controllers share one state,
 * whose Owner tells which of them the held click belongs to.
 */
#include "editor/MouseController.h"

#include "foundation/Exceptions.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <QDebug>

namespace {

class TQtClickClock : public IClickClock {
public:
    void Start(int ms, std::function<void()> fire) override {
        m_fire = std::move(fire);
        if (!m_timer) {
            m_timer = new QTimer;
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, [this] {
                // Calls a copy, since the callback may call Start again and replace m_fire while
                // it is still running.
                if (auto f = m_fire) f();
            });
        }
        m_timer->start(ms);
    }
    void Stop() override {
        if (m_timer) m_timer->stop();
    }
    int DoubleClickTime() const override { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

private:
    QTimer* m_timer = nullptr;  // lives as long as the process
    std::function<void()> m_fire;
};

struct THeld {
    Qt::KeyboardModifiers shift;
    int x = 0, y = 0;
};

// The one click state of the process.
struct TClickState {
    bool Pressed = false;
    Qt::MouseButton PressButton = Qt::NoButton;
    bool ClickPending = false;
    bool ReleasePending = false;
    THeld Press, Release;
    int MoveCount = 0;
    // Stays set after the click is delivered, until another left press or a reset of the state.
    TMouseController* Owner = nullptr;  // the controller the held click belongs to
};

TClickState& state() {
    static TClickState s;
    return s;
}

IClickClock* g_clock = nullptr;

IClickClock& clickClock() {
    static TQtClickClock qtClock;
    return g_clock ? *g_clock : qtClock;
}

}  // namespace

TMouseController::~TMouseController() {
    TClickState& s = state();
    // The clock's callback captures this controller, so it must not fire after destruction.
    // Another controller's click is left alone.
    if (s.Owner == this) {
        clickClock().Stop();
        s = TClickState{};
    }
}

void TMouseController::InstallClock(IClickClock* c) {
    // Stops the old clock before the switch, since clickClock() answers the new one afterwards.
    clickClock().Stop();
    g_clock = c;
    state() = TClickState{};
}

void TMouseController::ResetPress() {
    // The button's later release is then dropped by HandleMouseUp, and a new press is accepted.
    state().Pressed = false;
}

void TMouseController::flushHeldClick() {
    TClickState& s = state();
    clickClock().Stop();
    // The pending flags are cleared before the handlers run, so an event processed inside
    // MouseDown cannot deliver this click again.
    s.ClickPending = false;
    const THeld press = s.Press;
    const bool release = s.ReleasePending;
    s.ReleasePending = false;
    MouseDown(Qt::LeftButton, press.shift, press.x, press.y);
    if (release) MouseUp(Qt::LeftButton, s.Release.shift, s.Release.x, s.Release.y);
}

void TMouseController::HandleMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TClickState& s = state();
    // While one button is held, presses of others are ignored, and HandleMouseUp drops their
    // releases too.
    if (s.Pressed) return;
    if (button != Qt::LeftButton) {
        // A held left click comes first, so that the operators never see the order inverted.
        if (s.ClickPending && s.Owner == this) flushHeldClick();
        s.Pressed = true;
        s.PressButton = button;
        MouseDown(button, shift, x, y);
        return;
    }
    if (s.ClickPending && s.Owner == this) {
        // Second press in time: the held press and release are discarded. Pressed ends up false,
        // so the release of this second press is ignored as well.
        s.ClickPending = s.ReleasePending = s.Pressed = false;
        clickClock().Stop();
        DoubleClick(s.Press.x, s.Press.y);
        return;
    }
    s.Pressed = true;
    s.PressButton = Qt::LeftButton;
    s.Press = THeld{shift, x, y};
    s.ClickPending = true;
    s.ReleasePending = false;
    s.MoveCount = 0;
    s.Owner = this;
    // The callback runs from the event loop, which exceptions must not pass through, so they are
    // caught and logged here.
    clickClock().Start(clickClock().DoubleClickTime(), [this] {
        try {
            TimerFired();
        } catch (const Exception& e) {
            qWarning() << e.what();
        }
    });
}

void TMouseController::HandleMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TClickState& s = state();
    if (s.ClickPending && s.Owner == this) {
        if (++s.MoveCount < 2) return;  // the first move after a press is swallowed
        // Second move with the button still down: a drag. The press is delivered at its original
        // position and modifiers, so the drag starts where the button went down.
        if (s.Pressed && s.PressButton == Qt::LeftButton) {
            clickClock().Stop();
            s.ClickPending = false;
            MouseDown(Qt::LeftButton, s.Press.shift, s.Press.x, s.Press.y);
            MouseMove(shift, x, y);
            return;
        }
        // The button is already up, so this was a single click: press and release are delivered,
        // but this move is not. MoveCount runs on across the release, so one move before it and
        // one after are enough.
        if (!s.Pressed) {
            if (!s.ReleasePending) throw Exception(QStringLiteral("Program Error"));
            flushHeldClick();
            return;
        }
    }
    MouseMove(shift, x, y);
}

void TMouseController::HandleMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TClickState& s = state();
    if (!s.Pressed || button != s.PressButton) return;
    s.Pressed = false;
    if (button != Qt::LeftButton) {
        MouseUp(button, shift, x, y);
        return;
    }
    // The press has already been delivered, by the timer or a drag, so the release can follow at
    // once.
    if (!s.ClickPending || s.Owner != this) {
        MouseUp(button, shift, x, y);
        return;
    }
    // Still undecided: the release waits with its press for a second press, the timer or further
    // moves.
    s.ReleasePending = true;
    s.Release = THeld{shift, x, y};
}

void TMouseController::TimerFired() {
    TClickState& s = state();
    if (!s.ClickPending) throw Exception(QStringLiteral("Timer"));
    // Passes the call to the controller holding the click, so its own handlers receive it. If the
    // button is still down, only the press is delivered and the release follows later.
    if (s.Owner && s.Owner != this) {
        s.Owner->TimerFired();
        return;
    }
    flushHeldClick();
}
