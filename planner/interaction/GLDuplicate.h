#pragma once
// "Duplizieren": a copy of the pick put flush beside it on one of its six
// sides (in the pick's own axes, whatever its rotation and scale), one
// undo step "Objekt duplizieren", the copy picked afterwards.

namespace kelmoria {

class TGLInteractor;
namespace gl {
class TGLBaseSceneObject;
}

// Direction 0 left (-x), 1 right (+x), 2 front (+y), 3 back (-y), 4 top
// (+z), 5 bottom (-z). The copy, or nullptr without a pick or direction.
gl::TGLBaseSceneObject* DuplicateObject(TGLInteractor& Interactor, int Direction);

}  // namespace kelmoria
