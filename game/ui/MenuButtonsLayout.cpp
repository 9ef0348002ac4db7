/*
 * Registers the menu column's layout group under its class name.
 */
#include "game/ui/MenuButtonsLayout.h"

#include "engine/core/ClassRegistry.h"

ENGINE_REGISTER_CLASS(UI::MenuButtonsLayout, "UI.MenuButtonsLayout");
