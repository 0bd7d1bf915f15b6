#pragma once
#include <functional>
extern std::function<void()> ProcessWideHook;
using THook = std::function<void()>;
void SetHook(THook hook);
// a test seam the check lets pass
void SetSwapStepHook(THook hook);
