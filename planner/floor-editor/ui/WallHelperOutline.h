#pragma once
// The drawing of the wall being drawn: its rectangle and its length.

#include "GLVectorGeometry.h"

namespace kelmoria {

// The magenta arrow of the object snap, from the cursor to the point
// caught, lying 0.1 m above the plan; Scale sizes its head.
void DrawSnapArrow(const gl::TAffineVector& From, const gl::TAffineVector& To, float Scale);

// Once per process; the floor editor calls it when it is made.
void RegisterWallHelperDrawer();

}  // namespace kelmoria
