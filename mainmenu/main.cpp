/*
 * Hands RunMainMenu to the terminal runner and returns its result.
 */
#include "mainmenu/mainmenu.h"
#include "platform/term/run_program.h"

int main() {
    return plat::term::RunProgram("MAINMENU", mainmenu::RunMainMenu);
}
