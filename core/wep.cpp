// The exit procedure and the do-nothing export. Neither releases anything: BUTOUT does.
#include "core/tolvex.h"

int WEP(int) {
    return 1;
}

int ___EXPORTEDSTUB(void) {
    return 0;
}
