#pragma once
// Turns raw button events into press, move, release and double click. A left press is held back
// until it is clear that it is not the first half of a double click: until the double-click time
// has passed or the mouse has moved twice. The click state is one for the whole process (only one
// control is clicked at a time); the timer comes from a clock that tests replace.

#include <Qt>

#include <functional>

// The double-click timer.
class IClickClock {
public:
    virtual ~IClickClock() = default;
    // Calls fire once after ms milliseconds unless stopped; a new start replaces the old one.
    virtual void Start(int ms, std::function<void()> fire) = 0;
    virtual void Stop() = 0;
    virtual int DoubleClickTime() const = 0;
};

class TMouseController {
public:
    TMouseController() = default;
    virtual ~TMouseController();
    TMouseController(const TMouseController&) = delete;
    TMouseController& operator=(const TMouseController&) = delete;

    // What reaches the operators; empty here.
    virtual void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void MouseMove(Qt::KeyboardModifiers, int, int) {}
    virtual void MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void DoubleClick(int, int) {}

    // The raw events (a double-click event of the platform is a press here).
    void HandleMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void HandleMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void HandleMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The double-click time has passed: delivers the held press (and release). Raises Exception
    // "Timer" when no click is pending.
    void TimerFired();
    // Forgets the held button (the editor abandoned an operation).
    static void ResetPress();

    // The clock in use: a Qt timer with the platform's double-click time unless one is installed
    // (not owned; none puts the Qt clock back). Installing also clears the click state.
    static void InstallClock(IClickClock* clock);

private:
    void flushHeldClick();
};
