#pragma once
// Drawing of the planner's own scene classes (primitives, extended
// polylines, material proxies) by the renderer of platform/gl/ui. The
// model stays free of OpenGL; these drawers are registered once.

namespace kelmoria {

void RegisterSceneDrawers();

}  // namespace kelmoria
