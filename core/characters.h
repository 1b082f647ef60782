// Labels and panel names are limited in characters, not bytes (LABEL_CHARACTERS,
// PANEL_NAME_CHARACTERS of the settings schema).
#pragma once

#include "platform/win16.h"
#include "settings/settings_schema.h"

// Ends text after its first `characters` characters; returns text.
LPSTR KeepCharacters(LPSTR text, int characters);
