// Names shared by every reader and writer of the settings file.
#pragma once

#define SETTINGS_FILE "Tolvex.ini"
#define PANEL_SECTION_FORMAT "user%d"
#define SYSTEM_SECTION "butsys"
#define PANEL_COUNT_KEY "usenum"
