/*
 * Declares an empty slot struct and the accessor returning it by reference.
 */
#pragma once
struct TSceneSlots {};
TSceneSlots& SceneSlots();
