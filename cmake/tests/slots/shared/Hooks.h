#pragma once
#include <functional>
extern std::function<void()> ProcessWideHook;
