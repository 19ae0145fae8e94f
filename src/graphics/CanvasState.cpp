// The stack of saved canvas states, one per thread (pages may be drawn on several threads).

#include "foundation/Exceptions.h"
#include "graphics/Canvas.h"

#include <vector>

namespace {
std::vector<TCanvasStack>& Stack() {
    // A state pushed on one thread can't be popped on another, so a push and its pop must run on
    // the same thread.
    thread_local std::vector<TCanvasStack> stack;
    return stack;
}
}  // namespace

void PushCanvasState(const TCanvas& canvas) {
    Stack().push_back({canvas.Font, canvas.Pen, canvas.Brush, canvas.CopyMode, canvas.PenPos});
}

void PopCanvasState(TCanvas& canvas) {
    auto& stack = Stack();
    if (stack.empty()) throw Exception(QStringLiteral("PopCanvasState"));
    TCanvasStack& top = stack.back();
    // Moved, not copied, because pop_back below discards the entry.
    canvas.Font = std::move(top.Font);
    canvas.Pen = top.Pen;
    canvas.Brush = top.Brush;
    canvas.CopyMode = top.CopyMode;
    canvas.PenPos = top.PenPos;
    stack.pop_back();
}

int CanvasStateDepth() { return static_cast<int>(Stack().size()); }

TCanvasStateSaver::~TCanvasStateSaver() {
    // Popping an empty stack throws, and an exception leaving a destructor ends the program, so
    // the depth is tested first.
    if (CanvasStateDepth() > 0) PopCanvasState(m_canvas);
}
