// Choosing the button to edit and its argument mode. The radio buttons do not check
// themselves, so every check mark is set here.
#include "config/config_dialog.h"

BOOL ChooseButton(HWND dialog, WORD id) {
    CheckRadioButton(dialog, ID_FIRST_BUTTON_CHOICE, ID_LAST_BUTTON_CHOICE, id);
    g_state.selectedButton = id - ID_FIRST_BUTTON_CHOICE;
    RefreshFields(dialog, g_state.selectedButton);
    return TRUE;
}

// Saved only by "&Set INI".
BOOL ChooseArgMode(HWND dialog, WORD id) {
    CheckRadioButton(dialog, ID_FIRST_ARG_MODE, ID_LAST_ARG_MODE, id);
    g_state.argMode = id - ID_FIRST_ARG_MODE;
    return TRUE;
}
