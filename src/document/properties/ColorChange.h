#pragma once
// The colour change of shapes with a filling and an outline (rectangles, ellipses, text
// frames): part 0 changes the filling, part 1 the outline, any other part nothing.

#include "document/objects/DrawObject.h"
#include "graphics/Color.h"

#include <memory>

class TFillProperty;
class TLineProperty;

// Answers the record of the old values, or none when the part is not one the shape has
// (fill or line may be none).
std::unique_ptr<TColorUndoInfo> ChangeShapeColor(TFillProperty* fill, TLineProperty* line, TColor color, int part);
// Puts back what ChangeShapeColor recorded for that part. A record of the wrong kind for the
// part raises EInvalidCast (a programming error).
void RestoreShapeColor(TFillProperty* fill, TLineProperty* line, const TColorUndoInfo& undo, int part);
